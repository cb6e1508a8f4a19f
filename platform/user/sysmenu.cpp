// USER: the system menu of a window (Move, Close) with its modal loop.
#include <cstring>

#include "platform/user/ui.h"

namespace plat {

namespace {

// Draws a window's system menu as a popup and runs a message loop of its own until an item is
// picked or the menu is closed. The items live with the window and are created on first use;
// GetSystemMenu and EnableMenuItem work on that list, with the window handle serving as the menu
// handle. track_system_menu copies the list into a Tracking on its stack and publishes it through
// the tracking pointer, which the painting and selection code read. The choice goes to the
// top-level window as WM_SYSCOMMAND once the popup is gone.
constexpr char kMenuClass[] = "#32768";

// In the text, & marks the mnemonic letter and a tab separates the label from the shortcut shown
// at the right.
std::vector<MenuItem> standard_menu() { return {{SC_MOVE, "&Move", 0}, {SC_CLOSE, "&Close\tAlt+F4", 0}}; }

// An empty list means not yet made. The reference is to the window's own list, so changes made
// through it last until the menu is reverted.
std::vector<MenuItem>& items_of(HWND h)
{
    WinExt& e = ensure_ext(h);
    if (e.sysmenu.empty()) e.sysmenu = standard_menu();
    return e.sysmenu;
}

bool usable(const MenuItem& it) { return !(it.flags & (MF_GRAYED | MF_DISABLED)); }

// The items are a copy, so enabling or greying one while the menu is open shows up the next time
// it opens. A sel of -1 means nothing is highlighted.
struct Tracking {
    HWND popup = 0;
    std::vector<MenuItem> items;
    int sel = -1;
    int item_height = 18;
};
// Set while a menu is open, and points at a local of track_system_menu, so it must be cleared
// before that function returns.
Tracking* tracking = nullptr;

void paint_menu(HWND h, HDC hdc)
{
    RECT rc;
    GetClientRect(h, &rc);
    // A system colour passed as a brush is its index plus one, so that colour 0 is not mistaken
    // for a null brush.
    FillRect(hdc, &rc, (HBRUSH)(COLOR_MENU + 1));
    if (!tracking) return;
    SetBkMode(hdc, TRANSPARENT);
    for (size_t i = 0; i < tracking->items.size(); ++i) {
        const MenuItem& it = tracking->items[i];
        RECT r;
        SetRect(&r, 0, (int)i * tracking->item_height, rc.right, (int)(i + 1) * tracking->item_height);
        bool sel = (int)i == tracking->sel;
        if (sel) FillRect(hdc, &r, (HBRUSH)(COLOR_HIGHLIGHT + 1));
        // A greyed item keeps its grey text even while it is highlighted.
        SetTextColor(hdc, GetSysColor(!usable(it) ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        std::string text = it.text, accel;
        // "&Close\tAlt+F4" becomes "&Close" at the left and "Alt+F4" at the right of the same row.
        if (size_t tab = text.find('\t'); tab != std::string::npos) {
            accel = text.substr(tab + 1);
            text.resize(tab);
        }
        RECT tr = r;
        tr.left += 12;
        tr.right -= 8;
        DrawText(hdc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER);
        // DT_NOPREFIX draws an & in the shortcut as it is, where the label turns it into an
        // underline.
        if (!accel.empty()) DrawText(hdc, accel.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
}

LRESULT CALLBACK menu_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    // A click on the menu must not take the activation away from the window it belongs to.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC hdc = BeginPaint(h, &ps)) {
            paint_menu(h, hdc);
            EndPaint(h, &ps);
        }
        return 0;
    }
    }
    return DefWindowProc(h, msg, wp, lp);
}

void select(int sel)
{
    // Mouse moves call this again and again, so an unchanged selection returns before causing a
    // repaint.
    if (!tracking || sel == tracking->sel) return;
    tracking->sel = sel;
    InvalidateRect(tracking->popup, nullptr, TRUE);
}

// Needs an open menu, as tracking is read without a check. Moves past greyed items and wraps at
// the ends: with two items, going up from 0 gives (0 - 1 + 2) % 2 = 1. After n tries it gives up,
// so a menu with no usable item keeps its selection.
void step(int dir)
{
    const int n = (int)tracking->items.size();
    int s = tracking->sel;
    for (int k = 0; k < n; ++k) {
        s = s < 0 ? (dir > 0 ? 0 : n - 1) : (s + dir + n) % n;
        if (usable(tracking->items[(size_t)s])) {
            select(s);
            return;
        }
    }
}

bool is_mouse(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK);
}

bool is_button_down(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_NCLBUTTONDOWN ||
           m == WM_NCRBUTTONDOWN || m == WM_NCMBUTTONDOWN;
}

}  // namespace

void register_menu_classes() { register_system_class(kMenuClass, menu_proc, (HBRUSH)(COLOR_MENU + 1), CS_SAVEBITS); }

void dialogs_start()
{
    fonts_start();
    // While this pointer is set track_system_menu refuses to open a menu, so a new start has to
    // clear it.
    tracking = nullptr;
    register_control_classes();
    register_dialog_class();
    register_menu_classes();
    help_start();
}

void track_system_menu(HWND h, bool by_mouse)
{
    HWND top = toplevel_of(h);
    Window* w = win(top);
    // One menu at a time: the loop below dispatches messages, and a handler could ask for a menu
    // again.
    if (!w || !(w->style & WS_SYSMENU) || tracking) return;
    Tracking t;
    t.items = items_of(top);
    HFONT font = font_for_points(8);
    FontMetrics m = font_metrics(font_pixels(font));
    t.item_height = m.height + 4;
    int width = 0;
    for (const MenuItem& it : t.items) {
        // Measures roughly what is drawn: the & is left out and the tab counts as four spaces, so
        // "&Close\tAlt+F4" is measured as "Close    Alt+F4".
        std::string s;
        for (const char* p = it.text; *p; ++p)
            if (*p == '\t')
                s += "    ";
            else if (*p != '&')
                s += *p;
        width = std::max(width, text_width(m.height, s.c_str(), (int)s.size()));
    }
    // The 12 and 8 are the left and right margins used in paint_menu; change them together.
    width += 12 + 8 + 2 * m.ave_width;
    int height = (int)t.items.size() * t.item_height;
    Frame f = frame_of(w->style, w->exstyle);
    // Opens at the top left of the client area; the 2 extra pixels leave room for the border.
    Rect r{w->rect.l + f.left, w->client.t, w->rect.l + f.left + width + 2, w->client.t + height + 2};
    if (r.r > screen_width()) r = r.offset(screen_width() - r.r, 0);
    if (r.b > screen_height()) r = r.offset(0, screen_height() - r.b);
    HWND popup = CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP | WS_BORDER, r.l, r.t, r.width(), r.height(), 0,
                                0, 0, nullptr);
    if (!popup) return;
    t.popup = popup;
    // Must come before step, which reads it, and before the popup is shown, since painting without
    // it gives an empty menu.
    tracking = &t;
    // Opened from the keyboard, the menu starts with its first usable item highlighted.
    if (!by_mouse) step(1);
    ShowWindow(popup, SW_SHOWNA);

    WORD chosen = 0;
    // Dispatched messages can destroy the popup, so its existence is tested on every round.
    for (bool done = false; !done && IsWindow(popup);) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            // This loop has taken the quit message meant for the program's main loop, so it is
            // posted again with the same code.
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (CallMsgFilter(&msg, MSGF_MENU)) continue;
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (msg.wParam) {
            case VK_UP: step(-1); break;
            case VK_DOWN: step(1); break;
            case VK_RETURN:
                // With no usable item highlighted, Return just closes the menu and chosen stays 0.
                if (t.sel >= 0 && usable(t.items[(size_t)t.sel])) chosen = t.items[(size_t)t.sel].id;
                done = true;
                break;
            case VK_ESCAPE:
            case VK_MENU: done = true; break;
            // Other keys are translated so that letters come back as WM_CHAR, where the mnemonics
            // are matched.
            default: TranslateMessage(&msg); break;
            }
            continue;
        case WM_CHAR:
        case WM_SYSCHAR:
            for (const MenuItem& it : t.items)
                if (mnemonic_of(it.text) &&
                    mnemonic_of(it.text) == mnemonic_of(std::string{'&', (char)msg.wParam}.c_str())) {
                    // The letter of a greyed item does nothing and leaves the menu open.
                    if (usable(it)) {
                        chosen = it.id;
                        done = true;
                    }
                    break;
                }
            continue;
        case WM_KEYUP:
        // Key releases are swallowed, so the window behind does not see them while the menu is
        // open.
        case WM_SYSKEYUP: continue;
        }
        if (is_mouse(msg.message)) {
            if (msg.hwnd == popup && msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
                int y = (int16_t)HIWORD(msg.lParam);
                int i = y / t.item_height;
                bool inside = i >= 0 && i < (int)t.items.size();
                select(inside ? i : -1);
                // The release of the button picks, not the press. Over a greyed item it does
                // nothing and the menu stays.
                if (msg.message == WM_LBUTTONUP && inside && usable(t.items[(size_t)i])) {
                    chosen = t.items[(size_t)i].id;
                    done = true;
                }
            } else if (is_button_down(msg.message)) {
                done = true;  // a click elsewhere closes the menu and is spent
            }
            continue;
        }
        // What is left, such as paint messages and timers, goes on as usual; the popup's own
        // painting depends on this too.
        DispatchMessage(&msg);
    }
    // Cleared before the popup is destroyed and before the command is sent, so a handler of the
    // command can open a menu again.
    tracking = nullptr;
    DestroyWindow(popup);
    // The window may have been destroyed while the loop ran, so it is checked before the command
    // goes out.
    if (chosen && IsWindow(top)) SendMessage(top, WM_SYSCOMMAND, chosen, 0);
}

}  // namespace plat

using namespace plat;

HMENU GetSystemMenu(HWND h, BOOL revert)
{
    Window* w = win(h);
    if (!w || !(w->style & WS_SYSMENU)) return 0;
    if (revert) {
        // Puts the standard items back, undoing earlier changes, and returns no handle, so 0 is
        // not an error here.
        ensure_ext(h).sysmenu = standard_menu();
        return 0;
    }
    items_of(h);
    // The window stands for its system menu.
    return (HMENU)h;
}

// Returns the earlier greyed and disabled bits, where 0 means the item was enabled, or -1 if there
// is no such menu or item.
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    HWND h = (HWND)menu;
    Window* w = win(h);
    if (!w || !(w->style & WS_SYSMENU)) return -1;
    std::vector<MenuItem>& items = items_of(h);
    MenuItem* it = nullptr;
    // By position, id counts from 0 and must be below the number of items; otherwise it is
    // compared with the command ids.
    if (flags & MF_BYPOSITION) {
        if (id < items.size()) it = &items[id];
    } else {
        for (MenuItem& m : items)
            if (m.id == id) it = &m;
    }
    if (!it) return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Replaces these two bits and keeps the others, so flags with neither bit set enable the item.
    it->flags = (it->flags & ~(UINT)(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return (BOOL)old;
}
