// SDL asks the window system for the grabs but does not report whether it
// got them, and lets them go when its window loses the focus; on X11 the
// answer comes from grabbing again ourselves on SDL's connection (a second
// grab by the same client succeeds, one held by another client does not).

#include "host/sdl/input_grab.h"

#include "host/sdl/x11_screens.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef MOLVANE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

// After the request, the window needs a moment to be mapped before the
// grabs can take; failures before then are not reported.
constexpr uint64_t kSettleMs = 1000;
// A grab that was held and is lost is retaken for this long before the loss
// is reported.
constexpr uint64_t kLossGraceMs = 300;
// What is missing is tried again this often, a tick of the default timer.
constexpr uint64_t kRetryMs = 10;
// Even when no event says so, the grabs are confirmed this often.
constexpr uint64_t kConfirmEveryMs = 250;

enum class Verdict { Held, Refused, NotViewable, Unknown };

void say(const char* text)
{
    std::fprintf(stderr, "molvane: %s\n", text);
    std::fflush(stderr);
}

}  // namespace

#ifdef MOLVANE_HAVE_X11

namespace {

// Requests about other clients' windows fail when those windows go at the
// wrong moment; such a failure must not end the program.
int errors_seen = 0;
int count_error(Display*, XErrorEvent*)
{
    errors_seen++;
    return 0;
}

class TrapErrors {
public:
    explicit TrapErrors(Display* d) : d_(d)
    {
        XSync(d_, False);
        errors_seen = 0;
        old_ = XSetErrorHandler(count_error);
    }
    ~TrapErrors()
    {
        XSync(d_, False);
        XSetErrorHandler(old_);
    }

private:
    Display* d_;
    int (*old_)(Display*, XErrorEvent*);
};

Verdict verdict_of(int status)
{
    if (status == GrabSuccess) return Verdict::Held;
    if (status == GrabNotViewable) return Verdict::NotViewable;
    return Verdict::Refused;
}

}  // namespace

struct InputGrab::X11 {
    // A window kept mapped and on top: the grab window first, then the
    // black windows of the other monitors.
    struct Kept {
        Window window;
        Window top = 0;  // its ancestor among the root's children (a window manager's frame)
        bool unmapped = false;
    };

    Display* sdl = nullptr;  // SDL's connection: the grabs must belong to it
    Window window = 0;
    Display* watch = nullptr;  // our own: what happens around the windows
    Window root = 0;
    std::vector<Kept> kept;
    bool covered = true, unfocused = true;

    ~X11()
    {
        if (watch) XCloseDisplay(watch);
    }

    bool open(Display* d, Window w, const std::vector<Window>& others)
    {
        sdl = d;
        window = w;
        watch = XOpenDisplay(DisplayString(d));
        if (!watch) return false;
        XWindowAttributes a;
        TrapErrors trap(watch);
        if (!XGetWindowAttributes(watch, window, &a)) return false;
        root = a.root;
        XWindowAttributes ra;
        XGetWindowAttributes(watch, root, &ra);
        XSelectInput(watch, root, ra.your_event_mask | SubstructureNotifyMask);
        XSelectInput(watch, window, StructureNotifyMask | FocusChangeMask | VisibilityChangeMask);
        kept.push_back({window});
        for (Window o : others) {
            XWindowAttributes oa;
            if (XGetWindowAttributes(watch, o, &oa) && oa.root == root) {
                XSelectInput(watch, o, StructureNotifyMask | VisibilityChangeMask);
                kept.push_back({o});
            }
        }
        return errors_seen == 0;
    }

    Kept* kept_of(Window w)
    {
        for (Kept& k : kept)
            if (k.window == w || k.top == w) return &k;
        return nullptr;
    }

    // Takes in what happened since the last look, without a round trip.
    bool drain()
    {
        bool any = false;
        while (XPending(watch)) {
            XEvent e;
            XNextEvent(watch, &e);
            switch (e.type) {
            case UnmapNotify:
                if (Kept* k = kept_of(e.xunmap.window)) k->unmapped = any = true;
                break;
            case MapNotify:
                if (e.xmap.event == root && !kept_of(e.xmap.window)) covered = any = true;
                break;
            case ConfigureNotify:
                if (e.xconfigure.event == root && !kept_of(e.xconfigure.window)) covered = any = true;
                break;
            case CirculateNotify: covered = any = true; break;
            case ReparentNotify:
                for (Kept& k : kept)
                    if (e.xreparent.window == k.window) {
                        k.top = 0;
                        covered = any = true;
                    }
                break;
            case VisibilityNotify:
                if (e.xvisibility.state != VisibilityUnobscured) covered = any = true;
                break;
            case FocusOut:
                // Whatever its kind: the focus went, or a keyboard grab
                // (perhaps ours) began or ended.
                unfocused = any = true;
                break;
            }
        }
        return any;
    }

    Window find_top(Window w)
    {
        for (;;) {
            Window r, parent, *children = nullptr;
            unsigned n = 0;
            if (!XQueryTree(watch, w, &r, &parent, &children, &n)) return 0;
            if (children) XFree(children);
            if (parent == r || parent == 0) return w;
            w = parent;
        }
    }

    bool viewable(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(watch, w, &a) && a.map_state == IsViewable && a.c_class == InputOutput;
    }

    // Raises each kept window that anything else that shows stands above.
    void raise_if_covered()
    {
        for (Kept& k : kept)
            if (!k.top) k.top = find_top(k.window);
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(watch, root, &r, &parent, &children, &n)) return;
        std::vector<Window> order(children, children + n);  // bottom first
        if (children) XFree(children);
        // The grab window last, so that it ends on top of them all.
        for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
            auto at = std::find(order.begin(), order.end(), k->top);
            if (at == order.end()) continue;
            bool above = false;
            for (auto o = at + 1; o != order.end() && !above; ++o) above = !kept_of(*o) && viewable(*o);
            if (!above) continue;
            // Under a window manager this asks it to restack the frame.
            XRaiseWindow(watch, k->window);
            if (k->top != k->window) XRaiseWindow(watch, k->top);
        }
    }

    // Maps, raises and focuses the window as needed, then grabs again.
    void take_back(Verdict* keyboard, Verdict* pointer)
    {
        {
            TrapErrors trap(watch);
            for (Kept& k : kept)
                if (k.unmapped) {
                    XMapRaised(watch, k.window);
                    k.unmapped = false;
                    covered = unfocused = true;
                }
            if (covered) {
                raise_if_covered();
                covered = false;
            }
        }
        if (unfocused) {
            TrapErrors trap(watch);
            // Fails while the window is not viewable yet: tried again later.
            if (viewable(window)) {
                XSetInputFocus(watch, window, RevertToParent, CurrentTime);
                unfocused = false;
            }
        }
        *keyboard = verdict_of(XGrabKeyboard(sdl, window, True, GrabModeAsync, GrabModeAsync, CurrentTime));
        *pointer = verdict_of(XGrabPointer(sdl, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                           GrabModeAsync, GrabModeAsync, window, None, CurrentTime));
        XFlush(sdl);
    }
};

#else

struct InputGrab::X11 {};

#endif

InputGrab::InputGrab() = default;
InputGrab::~InputGrab() = default;

void InputGrab::request(SDL_Window* window)
{
    window_ = window;
    SDL_SetWindowKeyboardGrab(window, SDL_TRUE);
    SDL_SetWindowMouseGrab(window, SDL_TRUE);
    asked_at_ = SDL_GetTicks64();
    state_ = Holding;
    check_now_ = true;
}

void InputGrab::hold()
{
    if (state_ != Holding) return;
    const uint64_t now = SDL_GetTicks64();
    bool due = check_now_ || now - checked_at_ >= kConfirmEveryMs;
#ifdef MOLVANE_HAVE_X11
    if (x11_ && x11_->drain()) due = true;
#endif
    // While anything is missing (SDL's own view costs nothing to ask), it is
    // tried again every tick.
    const bool missing =
        !held_ || SDL_GetGrabbedWindow() != window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS);
    if (missing && now - checked_at_ >= kRetryMs) due = true;
    if (due) take_back(now);
}

void InputGrab::take_back(uint64_t now)
{
    check_now_ = false;
    checked_at_ = now;
    Verdict keyboard = Verdict::Unknown, pointer = Verdict::Unknown;
#ifdef MOLVANE_HAVE_X11
    Display* sdl = nullptr;
    Window window = 0;
    if (!x11_ && X11Screens::native(window_, &sdl, &window)) {
        auto x = std::make_unique<X11>();
        std::vector<Window> others;
        for (SDL_Window* o : others_) {
            Display* od = nullptr;
            Window ow = 0;
            if (X11Screens::native(o, &od, &ow)) others.push_back(ow);
        }
        if (x->open(sdl, window, others)) x11_ = std::move(x);
    }
    if (x11_) x11_->take_back(&keyboard, &pointer);
#endif
    if (keyboard == Verdict::Unknown && pointer == Verdict::Unknown) {
        report_loss(true, true, true);
        state_ = Unverifiable;
        return;
    }
    const bool was_held = held_;
    held_ = keyboard == Verdict::Held && pointer == Verdict::Held;
    if (held_) {
        ever_held_ = true;
        if (reported_) say("the keyboard and the pointer are held again");
        reported_ = false;
        return;
    }
    // Give the window its moment to appear, and another client that holds a
    // grab its moment to let go, before saying anything.
    if (!ever_held_ && now - asked_at_ < kSettleMs) return;
    // Lost just now: a window manager may need a moment to map the window
    // again, so it is tried on every look for a while before saying so.
    if (was_held) lost_at_ = now;
    if (ever_held_ && now - lost_at_ < kLossGraceMs) return;
    if (!reported_) report_loss(keyboard != Verdict::Held, pointer != Verdict::Held, false);
}

void InputGrab::report_loss(bool keyboard, bool pointer, bool unknown)
{
    reported_ = true;
    if (unknown) {
        say("cannot confirm that the keyboard and the pointer are grabbed on this display; other programs may "
            "still take the input from the password-protected saver");
        return;
    }
    const char* what = keyboard && pointer ? "the keyboard and the pointer" : keyboard ? "the keyboard" : "the pointer";
    std::fprintf(stderr, "molvane: %s %s; other programs can still take that input from the password-protected saver\n",
                 ever_held_ ? "lost and cannot take back" : "could not grab", what);
    std::fflush(stderr);
}
