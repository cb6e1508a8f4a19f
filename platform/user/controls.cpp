// USER: what the standard controls "BUTTON", "STATIC" and "EDIT" share, and
// the registration of the platform's own window classes.
#include "platform/user/controls.h"

namespace plat {

// ---- What the controls share -----------------------------------------------------------
void fill_sys_colour(HDC hdc, int l, int t, int r, int b, int colour)
{
    RECT rc;
    SetRect(&rc, l, t, r, b);
    // A system colour passes as a brush in the form index plus one, so that index 0 does not turn
    // into a null handle.
    FillRect(hdc, &rc, (HBRUSH)(colour + 1));
}

void notify_parent(HWND h, WORD code)
{
    Window* w = win(h);
    if (!w || !is_child(*w)) return;
    // In the 16-bit packing the control's id is wParam, with the handle in the low word of lParam
    // and the code in the high word.
    send(w->parent, WM_COMMAND, w->id, MAKELONG(h, code));
}

ControlData& attach_control(HWND h, CtlType type)
{
    // Data from an earlier call is replaced, so a reference returned before then must not be kept.
    ensure_ext(h).control = std::make_unique<ControlData>();
    ControlData* c = control_of(h);
    c->type = type;
    return *c;
}

LRESULT paint_with(HWND h, void (*paint)(HWND, HDC))
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    if (!hdc) return 0;
    ControlData* c = control_of(h);
    HGDIOBJ old_font = c && c->font ? SelectObject(hdc, c->font) : 0;
    SetBkMode(hdc, TRANSPARENT);
    paint(h, hdc);
    // The old font goes back before EndPaint, while the context is still held; 0 means that no
    // font was selected.
    if (old_font) SelectObject(ps.hdc, old_font);
    EndPaint(h, &ps);
    return 0;
}

bool answer_shared_message(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r)
{
    ControlData* c = control_of(h);
    *r = 0;
    // Without control data even WM_SETFONT and WM_GETFONT go to DefWindowProc, so the callers can
    // rely on data once this returns false.
    if (!c) {
        *r = DefWindowProc(h, msg, wp, lp);
        return true;
    }
    switch (msg) {
    case WM_SETFONT:
        c->font = wp;
        if (lp) InvalidateRect(h, nullptr, TRUE);
        return true;
    case WM_GETFONT: *r = c->font; return true;
    case WM_ENABLE: InvalidateRect(h, nullptr, TRUE); return true;
    }
    return false;
}

bool lets_pointer_through(HWND h)
{
    ControlData* c = control_of(h);
    if (!c) return false;
    // The low four bits of a button's style hold its kind; flags above them must be masked off
    // before comparing.
    return c->type == CtlType::Static || (c->type == CtlType::Button && (win(h)->style & 0x0F) == BS_GROUPBOX);
}

// ---- Labels -----------------------------------------------------------------------------
BYTE mnemonic_of(const char* text)
{
    if (!text) return 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '&') continue;
        // A doubled ampersand stands for a literal one and is skipped whole: "A && &b" gives 'B'.
        if (p[1] == '&') {
            ++p;
            continue;
        }
        // An ampersand at the very end marks nothing.
        if (!p[1]) return 0;
        char c[2] = {p[1], 0};
        AnsiUpper(c);
        return (BYTE)c[0];
    }
    return 0;
}

int draw_label(HDC hdc, const char* text, RECT* rc, UINT fmt) { return DrawText(hdc, text, -1, rc, fmt); }

// ---- Registration ----------------------------------------------------------------------
namespace {

void register_builtin_class(const char* name, WNDPROC proc, HCURSOR cursor, HBRUSH background, UINT style)
{
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    if (!RegisterClass(&wc)) return;
    // The instance is 0 here because wc starts zeroed; a class of the same name registered with
    // another instance is left unmarked.
    for (auto& cls : user->classes)
        if (cls->name == name && cls->wc.hInstance == 0) cls->system = true;
}

}  // namespace

void register_control_classes()
{
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    // With no background brush, WM_ERASEBKGND in DefWindowProc fills nothing for buttons and
    // labels.
    register_builtin_class("BUTTON", button_proc, arrow, 0, CS_DBLCLKS);
    register_builtin_class("STATIC", static_proc, arrow, 0, 0);
    register_builtin_class("EDIT", edit_proc, LoadCursor(0, IDC_IBEAM), (HBRUSH)(COLOR_WINDOW + 1), CS_DBLCLKS);
}

void register_system_class(const char* name, WNDPROC proc, HBRUSH background, UINT style)
{
    register_builtin_class(name, proc, LoadCursor(0, IDC_ARROW), background, style);
}

}  // namespace plat
