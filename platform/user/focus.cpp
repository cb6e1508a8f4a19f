// USER: activation of top-level windows, the keyboard focus and the capture.
#include "platform/user/user_state.h"

namespace plat {

namespace {

// Packs the lParam of WM_ACTIVATE: the other window in the low word, and in the high word whether
// self is minimized.
LPARAM other_window(HWND other, HWND self)
{
    Window* w = win(self);
    return MAKELONG(other, w && w->minimized ? 1 : 0);
}

void tell_app(bool active)
{
    // Handlers may create or destroy windows, so the loop walks a copy and skips handles that have
    // died.
    std::vector<HWND> tops = user->toplevel;
    for (HWND t : tops)
        if (win(t)) send(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

bool can_take_activation(HWND h, HWND leaving)
{
    Window* w = win(h);
    return w && h != leaving && !w->destroying && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) && !is_child(*w);
}

}  // namespace

// Returns false when the old window refuses or a handler sends activation elsewhere at one of the
// checks. h may be 0, which leaves no window active and keeps last_active.
bool activate(HWND h, bool by_mouse)
{
    HWND old = user->active;
    if (h == old) {
        if (h) zorder_to_top(h);
        return true;
    }
    if (old) {
        // The window about to lose activation may refuse.
        if (!send(old, WM_NCACTIVATE, FALSE, 0) && win(old) && !win(old)->destroying) return false;
        send(old, WM_ACTIVATE, WA_INACTIVE, other_window(h, old));
        // The handler has already moved the activation, so the result is just whether it went to
        // h.
        if (user->active != old) return user->active == h;
    }
    // Set before the messages below, so that a handler calling SetFocus on a child of h finds its
    // top-level window active and does not activate again.
    user->active = h;
    if (!h) return true;
    user->last_active = h;
    if (!user->app_active) {
        user->app_active = true;
        tell_app(true);
        if (user->active != h) return false;
    }
    zorder_to_top(h);
    if (really_visible(h)) {
        if (Window* w = win(h); w && w->rect != w->client) {
            w->nc_dirty = true;
            mark_frame();
        }
    }
    send(h, WM_NCACTIVATE, TRUE, 0);
    send(h, WM_ACTIVATE, by_mouse ? WA_CLICKACTIVE : WA_ACTIVE, other_window(old, h));
    return true;
}

// The active window is being hidden or destroyed: it loses activation,
// without a say, and the next window in line takes it.
void window_gone_from_activation(HWND h)
{
    if (user->active != h) return;
    Window* w = win(h);
    HWND next = 0;
    // The owner comes first, then the first suitable window in toplevel order. Windows owned by h
    // are passed over.
    if (w && can_take_activation(w->owner, h)) next = w->owner;
    if (!next)
        for (HWND t : user->toplevel) {
            Window* tw = win(t);
            if (can_take_activation(t, h) && tw->owner != h) {
                next = t;
                break;
            }
        }
    send(h, WM_NCACTIVATE, FALSE, 0);
    send(h, WM_ACTIVATE, WA_INACTIVE, other_window(next, h));
    if (user->active != h) return;
    // Cleared first, so that activate sees no old window and does not send h its deactivation a
    // second time.
    user->active = 0;
    if (next) {
        activate(next, false);
        return;
    }
    if (user->app_active) {
        user->app_active = false;
        tell_app(false);
    }
}

}  // namespace plat

using namespace plat;

// Returns the window active before, or 0 for a dead handle, a child or a refused activation; 0 can
// also mean that none was active.
HWND SetActiveWindow(HWND h)
{
    Window* w = win(h);
    if (!w || is_child(*w)) return 0;
    HWND old = user->active;
    if (!activate(h, false)) return 0;
    return old;
}

HWND GetActiveWindow(void) { return user->active; }

HWND SetFocus(HWND h)
{
    HWND prev = user->focus;
    if (!h) {
        if (prev) {
            // Cleared before the message, so the handler already finds no focus.
            user->focus = 0;
            send(prev, WM_KILLFOCUS, 0, 0);
        }
        return prev;
    }
    Window* w = win(h);
    if (!w) return 0;
    if (h == prev) return prev;
    HWND top = toplevel_of(h);
    if (top != user->active) {
        if (!activate(top, false)) return 0;
        // A handler run by the activation may have given h the focus itself; going on would repeat
        // the messages.
        if (user->focus == h) return prev;
    }
    // Read again, since activation may have moved the focus.
    prev = user->focus;
    if (prev) {
        send(prev, WM_KILLFOCUS, h, 0);
        if (user->focus != prev) return prev;  // someone moved the focus meanwhile
    }
    // The handler of WM_KILLFOCUS may have destroyed h.
    if (!win(h)) return prev;
    user->focus = h;
    send(h, WM_SETFOCUS, prev, 0);
    return prev;
}

HWND GetFocus(void) { return user->focus; }

HWND SetCapture(HWND h)
{
    HWND prev = user->capture;
    // A dead handle leaves the present capture in place.
    if (win(h)) user->capture = h;
    return prev;
}

void ReleaseCapture(void) { user->capture = 0; }

HWND GetCapture(void) { return user->capture; }

void platform_app_activate(bool active)
{
    if (active) {
        if (user->active) return;
        HWND target = 0;
        Window* last = win(user->last_active);
        // The window active last returns if it is still visible and enabled; otherwise the first
        // such top-level window is taken.
        if (last && (last->style & WS_VISIBLE) && !(last->style & WS_DISABLED)) target = user->last_active;
        if (!target)
            for (HWND t : user->toplevel) {
                Window* tw = win(t);
                if (tw && (tw->style & WS_VISIBLE) && !(tw->style & WS_DISABLED)) {
                    target = t;
                    break;
                }
            }
        if (target) activate(target, false);
        return;
    }
    HWND h = user->active;
    if (!h) return;
    // A living window that refuses keeps its activation and the focus.
    if (!send(h, WM_NCACTIVATE, FALSE, 0) && win(h)) return;
    send(h, WM_ACTIVATE, WA_INACTIVE, MAKELONG(0, 0));
    if (user->active != h) return;
    // last_active is left alone, so a later activation can come back to this window.
    user->active = 0;
    if (user->app_active) {
        user->app_active = false;
        tell_app(false);
    }
    if (user->focus) {
        HWND f = user->focus;
        user->focus = 0;
        send(f, WM_KILLFOCUS, 0, 0);
    }
}
