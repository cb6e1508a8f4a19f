// USER: what a window does with the messages its procedure leaves alone.
#include <cstring>

#include "platform/user/ui.h"

using namespace plat;

namespace {

// Alt+Esc and Alt+Shift+Esc: the next window below the active one, or the
// one at the bottom.
void switch_window(HWND from, bool next)
{
    // Hidden, disabled and dying windows are left out, so the switch cannot land on the disabled
    // owner of a modal dialog.
    std::vector<HWND> order;
    for (HWND t : user->toplevel) {
        Window* w = win(t);
        if (w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !w->destroying) order.push_back(t);
    }
    if (order.size() < 2) return;
    HWND target = order.back();
    // With A, B and C from top to bottom, next from B gives C and next from C wraps to A; the
    // other direction takes C whatever `from` is.
    if (next) {
        auto it = std::find(order.begin(), order.end(), toplevel_of(from));
        target = (it == order.end() || it + 1 == order.end()) ? order.front() : *(it + 1);
    }
    if (target != user->active) SetActiveWindow(target);
}

HWND active_or_top(HWND h) { return user->active ? user->active : toplevel_of(h); }

}  // namespace

LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Window* w = win(h);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // A name that is really a resource number is no pointer to text and must not be read as a
        // string.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    // The casts keep the sign: a low word of 0xFFFF is the coordinate -1, not 65535.
    case WM_NCHITTEST: return nc_hittest(h, (int16_t)LOWORD(lp), (int16_t)HIWORD(lp));
    case WM_NCPAINT: nc_paint(h); return 0;
    case WM_NCACTIVATE:
        ensure_ext(h).frame_active = wp != 0;
        // WS_CAPTION is made of two bits, one of them WS_BORDER, so a plain bit test would take a
        // merely bordered window for one with a caption.
        if ((w->style & WS_CAPTION) == WS_CAPTION) nc_paint(h);
        return TRUE;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimized, and then it does not take the focus.
        if (wp != WA_INACTIVE && !HIWORD(lp)) SetFocus(h);
        return 0;
    case WM_MOUSEACTIVATE:
        if (is_child(*w)) {
            // The parent decides first, and its own default asks the next parent up; only a zero
            // answer leaves the choice here.
            LRESULT r = send(w->parent, WM_MOUSEACTIVATE, wp, lp);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_SETCURSOR: {
        int hit = (int16_t)LOWORD(lp);
        if (is_child(*w) && send(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
        if (hit == HTERROR) {
            UINT mouse = HIWORD(lp);
            if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) {
                // A click on a window that a modal dialog disabled brings the dialog forward.
                if (HWND popup = enabled_popup_for(h)) SetActiveWindow(popup);
                // The beep sounds whether or not there was a dialog to bring forward.
                MessageBeep(0);
            }
            return FALSE;
        }
        if (hit == HTCLIENT) {
            if (w->cls && w->cls->wc.hCursor) {
                SetCursor(w->cls->wc.hCursor);
                return TRUE;
            }
            return FALSE;
        }
        SetCursor(LoadCursor(0, IDC_ARROW));
        return FALSE;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls ? w->cls->wc.hbrBackground : 0;
        // Zero tells the sender that the background has not been erased.
        if (!brush) return 0;
        RECT rc;
        GetClientRect(h, &rc);
        FillRect((HDC)wp, &rc, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The empty pair marks the window as painted; without it WM_PAINT would keep coming back.
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are not part of its number and are masked off.
        switch (wp & 0xFFF0) {
        case SC_CLOSE: send(h, WM_CLOSE, 0, 0); break;
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW: switch_window(h, (wp & 0xFFF0) == SC_NEXTWINDOW); break;
        case SC_KEYMENU:
            if (LOWORD(lp) == ' ') track_system_menu(h, false);
            break;
        case SC_MOUSEMENU: track_system_menu(h, true); break;
        }
        // SC_TASKLIST: there is no task list; SC_MOVE: windows stay put.
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held. The close goes to the top-level window, so
        // Alt+F4 works from within a child too.
        if (wp == VK_F4 && (lp & (1L << 29))) send(toplevel_of(h), WM_SYSCOMMAND, SC_CLOSE, 0);
        if (wp == VK_ESCAPE && (lp & (1L << 29)))
            send(active_or_top(h), WM_SYSCOMMAND, GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW, 0);
        return 0;
    case WM_KEYDOWN:
        // Ctrl+Esc counts only without Alt. The command has no case under WM_SYSCOMMAND above, so
        // by default it does nothing.
        if (wp == VK_ESCAPE && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)
            send(active_or_top(h), WM_SYSCOMMAND, SC_TASKLIST, 0);
        return 0;
    case WM_SYSCHAR:
        if (wp == ' ') send(toplevel_of(h), WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return 0;
    case WM_NCLBUTTONDOWN:
        if ((int16_t)wp == HTSYSMENU) send(toplevel_of(h), WM_SYSCOMMAND, SC_MOUSEMENU, lp);
        // The window itself stays where it is; a host whose window is the
        // dialog's frame lets the window manager move that instead.
        if ((int16_t)wp == HTCAPTION && toplevel_of(h) == h) user->caption_drag = true;
        return 0;
    case WM_SETTEXT:
        // A null pointer empties the text.
        w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        if ((w->style & WS_CAPTION) == WS_CAPTION) nc_paint(h);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lp);
        if (!buf || wp == 0) return 0;
        // wp counts the closing zero: "Hello" with wp 5 is cut to "Hell" and the answer is 4,
        // while wp 6 gives all of it and 5.
        int n = std::min<int>((int)w->text.size(), (int)wp - 1);
        std::memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return n;
    }
    case WM_GETTEXTLENGTH: return (LRESULT)w->text.size();
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    }
    return 0;
}
