#include "host/x11/x11_guard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdio>

#include "host/x11/x11_errors.h"

namespace {

// The window needs a moment to be mapped, and another client that holds a
// grab its moment to let go, before a grab that does not take is reported.
constexpr uint64_t kSettleMs = 1000;
// What is missing is tried again this often.
constexpr uint64_t kRetryMs = 10;

void say(const char* text)
{
    std::fprintf(stderr, "molvane: %s\n", text);
    std::fflush(stderr);
}

}  // namespace

struct X11Guard::State {
    Display* dpy = nullptr;
    Callbacks cb;
    struct Kept {
        Window window;
        Window root;
        bool mapped = false;
        // The root's size, as its own events tell it, which the window is to
        // cover; and whether what came since the last answer left the window
        // elsewhere, smaller or unmapped.
        unsigned root_w = 0, root_h = 0;
        bool astray = false;
    };
    // Never empty after a successful start(); the first entry is the one that gets the focus.
    std::vector<Kept> kept;
    Window grab_root = 0;
    // First event number of the RandR extension, -1 when the server has none.
    int randr_event = -1;
    bool report = false;
    bool keyboard = false, pointer = false;
    bool reported = false;
    bool raise = false;
    // started is set by the first service() call, 0 until then; tried is the time of the last grab
    // attempt.
    uint64_t started = 0, tried = 0;
    unsigned long flushed_at = 0;  // the request number the last flush sent up to

    Kept* kept_of(Window w)
    {
        for (Kept& k : kept)
            if (k.window == w) return &k;
        return nullptr;
    }

    // The keyboard's focus on the saver's window too, though the grab makes
    // it carry no keys: what has the focus is what others see as active.
    void focus()
    {
        // The server refuses the focus to a window that is not viewable, so this waits for the
        // map; MapNotify calls it again.
        if (kept.empty() || !kept[0].mapped) return;
        XSetInputFocus(dpy, kept[0].window, RevertToParent, CurrentTime);
    }
    bool is_root(Window w) const
    {
        for (const Kept& k : kept)
            if (k.root == w) return true;
        return false;
    }

    // The root's size, asked of the server: once at the start, and when a
    // window is handed over.
    void learn_root(Kept& k)
    {
        Window root_return;
        int x, y;
        unsigned w = 0, h = 0, border, depth;
        if (XGetGeometry(dpy, k.root, &root_return, &x, &y, &w, &h, &border, &depth)) {
            k.root_w = w;
            k.root_h = h;
        }
    }

    // Over the whole root, mapped, on top: from what is known, without a
    // round trip, so that a flood of moves costs one answer per batch of
    // them rather than a wait for the server on each.
    void restore(Kept& k)
    {
        k.astray = false;
        if (k.root_w && k.root_h) XMoveResizeWindow(dpy, k.window, 0, 0, k.root_w, k.root_h);
        XMapRaised(dpy, k.window);
    }

    void restore_astray()
    {
        for (Kept& k : kept)
            if (k.astray) restore(k);
    }

    // Asks only for the grab that is missing, so one already held is kept while the other is
    // retried.
    void grab(uint64_t now)
    {
        tried = now;
        if (!keyboard)
            keyboard = XGrabKeyboard(dpy, grab_root, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!pointer)
            pointer = XGrabPointer(dpy, grab_root, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                   GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
        if (keyboard && pointer) {
            if (reported) say("the keyboard and the pointer are held again");
            reported = false;
            return;
        }
        // Said once per loss, and only after the settling time: with started at 5000, failures up
        // to 5999 stay silent and one at 6000 is reported.
        if (!report || reported || now - started < kSettleMs) return;
        reported = true;
        const char* what = !keyboard && !pointer ? "the keyboard and the pointer"
                           : !keyboard           ? "the keyboard"
                                                 : "the pointer";
        std::fprintf(stderr,
                     "molvane: could not grab %s; other programs can still take that input from the "
                     "password-protected saver\n",
                     what);
        std::fflush(stderr);
    }

    void handle(const XEvent& e)
    {
        switch (e.type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify: cb.input(cb.ctx, e); break;
        case MapNotify:
            if (Kept* k = kept_of(e.xmap.window)) {
                if (e.xmap.event == k->window) {
                    k->mapped = true;
                    if (k == &kept[0]) focus();
                }
            } else {
                raise = true;
            }
            break;
        case FocusOut:
            if (e.xfocus.window == kept[0].window && e.xfocus.detail != NotifyInferior &&
                (e.xfocus.mode == NotifyNormal || e.xfocus.mode == NotifyWhileGrabbed))
                focus();
            break;
        case CirculateNotify:
            if (!kept_of(e.xcirculate.window)) raise = true;
            break;
        case ConfigureNotify: {
            const XConfigureEvent& c = e.xconfigure;
            if (is_root(c.window)) {
                for (Kept& k : kept)
                    if (k.root == c.window) {
                        k.root_w = unsigned(c.width);
                        k.root_h = unsigned(c.height);
                        k.astray = true;
                    }
                cb.layout(cb.ctx);
            } else if (Kept* k = kept_of(c.window)) {
                // Put back once the batch is read, however many moves it holds.
                if (c.event == c.window && (c.x != 0 || c.y != 0 || c.border_width != 0 ||
                                            unsigned(c.width) != k->root_w || unsigned(c.height) != k->root_h))
                    k->astray = true;
            } else {
                raise = true;  // something else moved or restacked
            }
            break;
        }
        case UnmapNotify:
            if (Kept* k = kept_of(e.xunmap.window)) {
                if (e.xunmap.event == k->window) k->mapped = false;
                k->astray = true;
            }
            break;
        case ReparentNotify:
            if (Kept* k = kept_of(e.xreparent.window)) {
                if (e.xreparent.parent != k->root) {
                    XReparentWindow(dpy, k->window, k->root, 0, 0);
                    k->astray = true;
                }
            }
            break;
        case DestroyNotify:
            if (kept_of(e.xdestroywindow.window) && e.xdestroywindow.event == e.xdestroywindow.window)
                cb.destroyed(cb.ctx, e.xdestroywindow.window);
            break;
        case VisibilityNotify:
            if (kept_of(e.xvisibility.window) && e.xvisibility.state != VisibilityUnobscured) raise = true;
            break;
        default:
            if (randr_event >= 0 && e.type == randr_event + RRScreenChangeNotify) {
                XRRUpdateConfiguration(const_cast<XEvent*>(&e));
                for (Kept& k : kept) {
                    learn_root(k);
                    k.astray = true;
                }
                cb.layout(cb.ctx);
            }
            break;
        }
    }
};

X11Guard::X11Guard() : s_(std::make_unique<State>()) {}

X11Guard::~X11Guard()
{
    if (s_->dpy) XCloseDisplay(s_->dpy);
}

bool X11Guard::start(const char* display_name, const std::vector<unsigned long>& windows, int grab_screen, bool report,
                     const Callbacks& callbacks, std::string* error)
{
    State& s = *s_;
    x11_errors_install();
    s.dpy = XOpenDisplay(display_name);
    if (!s.dpy) {
        *error = "cannot open a second connection to the display";
        return false;
    }
    s.cb = callbacks;
    s.report = report;
    int error_base = 0;
    if (!XRRQueryExtension(s.dpy, &s.randr_event, &error_base)) s.randr_event = -1;
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(s.dpy, True, &detectable);
    for (unsigned long w : windows) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(s.dpy, w, &a)) continue;
        s.kept.push_back({w, a.root});
        XSelectInput(s.dpy, w, StructureNotifyMask | VisibilityChangeMask | FocusChangeMask);
        s.kept.back().mapped = a.map_state == IsViewable;
        s.learn_root(s.kept.back());
        XWindowAttributes ra;
        XGetWindowAttributes(s.dpy, a.root, &ra);
        XSelectInput(s.dpy, a.root, ra.your_event_mask | SubstructureNotifyMask | StructureNotifyMask);
        if (s.randr_event >= 0) XRRSelectInput(s.dpy, a.root, RRScreenChangeNotifyMask);
    }
    if (s.kept.empty()) {
        *error = "the saver's windows are gone";
        return false;
    }
    s.grab_root = RootWindow(s.dpy, std::clamp(grab_screen, 0, ScreenCount(s.dpy) - 1));
    s.started = 0;
    s.focus();
    XFlush(s.dpy);
    return true;
}

void X11Guard::replace(unsigned long old, unsigned long window)
{
    State& s = *s_;
    State::Kept* k = s.kept_of(old);
    if (!k) return;
    k->window = window;
    XWindowAttributes a;
    k->mapped = XGetWindowAttributes(s.dpy, window, &a) && a.map_state == IsViewable;
    s.learn_root(*k);
    XSelectInput(s.dpy, window, StructureNotifyMask | VisibilityChangeMask | FocusChangeMask);
    if (k == &s.kept[0]) s.focus();
    XFlush(s.dpy);
}

int X11Guard::fd() const { return s_->dpy ? ConnectionNumber(s_->dpy) : -1; }

bool X11Guard::held() const { return s_->keyboard && s_->pointer; }

uint64_t X11Guard::due(uint64_t now) const
{
    // With everything held there is nothing to retry. Otherwise, with the last try at 2000, a call
    // at 2004 gives 2010 and one at 2015 gives 2015.
    if (!s_->dpy || held()) return UINT64_MAX;
    return std::max(now, s_->tried + kRetryMs);
}

void X11Guard::service(uint64_t now, bool readable)
{
    State& s = *s_;
    if (!s.dpy) return;
    if (s.started == 0) s.started = now ? now : 1;
    // What Xlib holds already, counted without its lock (one thread).
    if (readable || QLength(s.dpy) > 0) {
        for (int n = XEventsQueued(s.dpy, QueuedAfterReading); n > 0; n = QLength(s.dpy)) {
            XEvent e;
            XNextEvent(s.dpy, &e);
            s.handle(e);
        }
        s.restore_astray();
    }
    if (s.raise) {
        s.raise = false;
        for (const State::Kept& k : s.kept) XRaiseWindow(s.dpy, k.window);
    }
    if (!held() && now - s.tried >= kRetryMs) s.grab(now);
    // Xlib's flush reads the connection too: left out when nothing was asked.
    if (NextRequest(s.dpy) != s.flushed_at) {
        XFlush(s.dpy);
        s.flushed_at = NextRequest(s.dpy);
    }
}
