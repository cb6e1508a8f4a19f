// USER: message boxes, dialogs the platform lays out for itself.
#include "platform/user/ui.h"

namespace plat {

namespace {

// Builds a message box as a dialog in memory and runs it until a button gives the answer.
// MessageBox picks the buttons, default and icon from the style, measures the text, lays
// everything out in pixels and hands the result to run_dialog. A BoxInfo goes along as the
// dialog's parameter, and box_proc uses it to set the icon and focus and to judge what Esc may do.
// The id passed to EndDialog comes back as MessageBox's result.
constexpr WORD kIconId = 0xFFF0;
constexpr WORD kTextId = 0xFFFF;

// Lives on MessageBox's stack while the dialog runs; box_proc keeps only its address, in the
// dialog's user field.
struct BoxInfo {
    HICON icon = 0;
    WORD focus = IDOK;
    bool has_cancel = false;
    int buttons = 1;
};

BOOL CALLBACK box_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    DialogData* d = dialog_of(h);
    switch (msg) {
    case WM_INITDIALOG: {
        auto* info = reinterpret_cast<BoxInfo*>(lp);
        if (d) d->user = lp;
        if (info->icon) SendDlgItemMessage(h, kIconId, STM_SETICON, info->icon, 0);
        SendMessage(h, WM_NEXTDLGCTL, GetDlgItem(h, info->focus), 1);
        // FALSE tells the dialog manager that the focus has been set here and is to stay there.
        return FALSE;
    }
    case WM_COMMAND: {
        auto* info = d ? reinterpret_cast<BoxInfo*>(d->user) : nullptr;
        if (!info) return FALSE;
        if (wp == IDCANCEL && !info->has_cancel) {
            // Esc and Close answer a lone OK; a box that asks a question
            // without Cancel wants an answer.
            if (info->buttons == 1) EndDialog(h, IDOK);
            return TRUE;
        }
        EndDialog(h, wp);
        return TRUE;
    }
    }
    return FALSE;
}

const char* button_text(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    }
    return "";
}

}  // namespace

}  // namespace plat

using namespace plat;

int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style)
{
    static const int sets[6][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0}};
    // Kinds above 5 have no row in the table and are treated as Retry and Cancel.
    const int kind = std::min<int>(style & 0x0F, 5);
    BoxInfo info;
    std::vector<int> ids;
    for (int id : sets[kind])
        if (id) ids.push_back(id);
    info.buttons = (int)ids.size();
    info.has_cancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
    // The default button's index is in bits 8 to 11, held to the last button: asking for the third
    // of Yes and No gives index 1, No.
    int def = std::min<int>((style >> 8) & 0x0F, (int)ids.size() - 1);
    info.focus = (WORD)ids[(size_t)def];
    switch (style & 0xF0) {
    case MB_ICONHAND: info.icon = LoadIcon(0, IDI_HAND); break;
    case MB_ICONQUESTION: info.icon = LoadIcon(0, IDI_QUESTION); break;
    case MB_ICONEXCLAMATION: info.icon = LoadIcon(0, IDI_EXCLAMATION); break;
    case MB_ICONASTERISK: info.icon = LoadIcon(0, IDI_ASTERISK); break;
    }

    BuiltDialog b;
    b.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
    b.caption = title ? title : "Error";
    b.font = font_for_points(8);
    FontMetrics m = font_metrics(font_pixels(b.font));
    const int bx = m.ave_width, by = m.height;
    const int margin = 2 * bx, gap = 2 * bx;

    // The text in lines no wider than about sixty characters.
    RECT tr;
    SetRect(&tr, 0, 0, std::min(60 * bx, screen_width() * 3 / 5), 0);
    HDC hdc = CreateCompatibleDC(0);
    if (hdc) {
        HGDIOBJ old = SelectObject(hdc, b.font);
        // DT_CALCRECT draws nothing but shrinks or grows tr to the wrapped text. Without a device
        // context tr keeps its full width and a height of 0, and th falls back to one line.
        DrawText(hdc, text ? text : "", -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
        if (old) SelectObject(hdc, old);
        DeleteDC(hdc);
    }
    const int tw = tr.right + 1, th = std::max<int>(tr.bottom, m.height);
    const int icon = info.icon ? 32 : 0;
    // Buttons are 40 by 14 dialog units, a unit being a quarter of the average width and an eighth
    // of the height: a font of 6 by 13 gives 60 by 22 pixels.
    const int bw = std::max(40 * bx / 4, 0), bh = 14 * by / 8;
    const int buttons_w = (int)ids.size() * bw + ((int)ids.size() - 1) * gap;
    const int text_left = margin + (icon ? icon + gap : 0);
    // The widest of text, button row and caption decides.
    int cw = std::max(text_left + tw + margin, buttons_w + 2 * margin);
    cw = std::max(cw, text_width(m.height, b.caption.c_str(), (int)b.caption.size()) + 3 * margin);
    const int body = std::max(th, icon);
    const int ch = margin + body + margin + bh + margin;
    int x = (screen_width() - cw) / 2, y = (screen_height() - ch) / 2;
    b.client = {x, y, x + cw, y + ch};
    if (icon)
        b.items.push_back({"STATIC", "", kIconId, WS_CHILD | WS_VISIBLE | SS_ICON, {margin, margin, margin, margin}});
    // Centres the lower of text and icon on the higher: 13 pixels of text beside a 32 pixel icon
    // start 9 down.
    int text_top = margin + (body - th) / 2;
    b.items.push_back({"STATIC",
                       text ? text : "",
                       kTextId,
                       WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP,
                       {text_left, text_top, text_left + tw, text_top + th}});
    int bxl = (cw - buttons_w) / 2, byt = margin + body + margin;
    for (size_t i = 0; i < ids.size(); ++i) {
        DWORD s = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (ids[i] == info.focus ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        // One group for all the buttons lets the arrow keys move among them.
        if (i == 0) s |= WS_GROUP;
        int l = bxl + (int)i * (bw + gap);
        b.items.push_back({"BUTTON", button_text(ids[i]), (WORD)ids[i], s, {l, byt, l + bw, byt + bh}});
    }
    int r = run_dialog(0, b, owner, box_proc, (LPARAM)&info);
    return r < 0 ? 0 : r;
}
