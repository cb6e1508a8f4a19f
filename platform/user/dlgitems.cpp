// USER: the dialog-item helpers, which work on any window and its children.
#include <cstdio>
#include <cstring>

#include "platform/user/user_state.h"

using namespace plat;

// The search covers direct children only and stops at the first match, so a duplicate id hides the
// later child. Only the low 16 bits of id count: -1 finds a child whose id is 65535.
HWND GetDlgItem(HWND dlg, int id)
{
    Window* w = win(dlg);
    if (!w) return 0;
    for (HWND c : w->children)
        if (Window* cw = win(c); cw && cw->id == (WORD)id) return c;
    return 0;
}

int GetDlgCtrlID(HWND h)
{
    Window* w = win(h);
    return w ? w->id : 0;
}

void SetDlgItemText(HWND dlg, int id, LPCSTR text) { SetWindowText(GetDlgItem(dlg, id), text); }

int GetDlgItemText(HWND dlg, int id, LPSTR buf, int size)
{
    HWND h = GetDlgItem(dlg, id);
    if (!h) {
        // A missing item still leaves the caller an empty string rather than stale bytes.
        if (buf && size > 0) buf[0] = 0;
        return 0;
    }
    return GetWindowText(h, buf, size);
}

void SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed)
{
    char text[8];
    // A signed value is read from the low 16 bits, so 65535 is written as "-1".
    if (is_signed)
        std::snprintf(text, sizeof text, "%d", (int)(int16_t)value);
    else
        std::snprintf(text, sizeof text, "%u", (unsigned)value);
    SetDlgItemText(dlg, id, text);
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL FAR* translated, BOOL is_signed)
{
    // This stays FALSE on each early return, which tells a failed reading from a real 0.
    if (translated) *translated = FALSE;
    char text[64];
    if (!GetDlgItem(dlg, id)) return 0;
    GetDlgItemText(dlg, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (is_signed && *p == '-') negative = true, ++p;
    if (*p < '0' || *p > '9') return 0;
    long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // Checked after each digit, so a long run of digits cannot overflow v.
        if (v > 65535) return 0;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (negative) v = -v;
    // The sign is already applied, so "-32768" passes as signed while "32768" does not.
    if (is_signed ? (v < -32768 || v > 32767) : v > 65535) return 0;
    if (translated) *translated = TRUE;
    return (UINT)v;
}

LRESULT SendDlgItemMessage(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    HWND h = GetDlgItem(dlg, id);
    return h ? SendMessage(h, msg, wp, lp) : 0;
}

void CheckDlgButton(HWND dlg, int id, UINT check) { SendDlgItemMessage(dlg, id, BM_SETCHECK, check, 0); }

UINT IsDlgButtonChecked(HWND dlg, int id) { return (UINT)SendDlgItemMessage(dlg, id, BM_GETCHECK, 0, 0); }
