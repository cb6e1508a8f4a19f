// USER: what a window does with the messages its procedure leaves alone.
#include <cstring>

#include "platform/internal.h"

using namespace plat;

// Gives a message its default effect when a window's own procedure passes it on, and returns the
// answer the sender acts on. Closing runs through several messages: Alt+F4 sends WM_SYSCOMMAND to
// the top-level window, SC_CLOSE there sends WM_CLOSE, and WM_CLOSE destroys the window. Child
// windows let their parent answer activation and cursor messages first. An unknown window, or a
// message with no case here, gives 0.
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    Window* w = win(h);
    if (!w) return 0;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // The name may be a small integer naming a resource, which must not be read as a string
        // pointer.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
        return TRUE;
    }
    // The casts keep the sign, so a point left of the screen, 0xFFFF, becomes -1 and not 65535.
    case WM_NCHITTEST: return nc_hittest(h, (int16_t)LOWORD(lp), (int16_t)HIWORD(lp));
    case WM_NCPAINT: nc_paint(h); return 0;
    case WM_NCACTIVATE:
        // WS_CAPTION is two bits; a window with only a border has one of them, hence the full
        // comparison.
        if ((w->style & WS_CAPTION) == WS_CAPTION) nc_paint(h);
        return TRUE;
    case WM_ACTIVATE:
        if (wp != WA_INACTIVE && !HIWORD(lp)) SetFocus(h);
        return 0;
    case WM_MOUSEACTIVATE:
        if (is_child(*w)) {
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
        if (!brush) return 0;
        RECT rc;
        GetClientRect(h, &rc);
        FillRect((HDC)wp, &rc, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 still means SC_CLOSE, 0xF060.
        if ((wp & 0xFFF0) == SC_CLOSE) send(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held down.
        if (wp == VK_F4 && (lp & (1L << 29))) send(toplevel_of(h), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETTEXT:
        w->text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
        if ((w->style & WS_CAPTION) == WS_CAPTION) nc_paint(h);
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPSTR>(lp);
        if (!buf || wp == 0) return 0;
        // Room is kept for the terminator: with wp 5, "Settings" gives "Sett" and returns 4.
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

void MessageBeep(UINT) {}
