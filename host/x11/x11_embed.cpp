#include "host/x11/x11_embed.h"

#include "host/common/scale.h"
#include "host/common/signals.h"
#include "host/x11/x11_present.h"

#include <X11/Xlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// No display shows more than this many frames a second worth the work.
constexpr uint64_t kFrameMs = 16;
// While the program keeps too busy to wait, what it drew is shown this often.
constexpr uint64_t kPresentAtLeastEveryMs = 100;

uint64_t monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
}

}  // namespace

struct X11EmbedHost::State {
    Display* dpy = nullptr;
    Window win = 0;
    X11Presenter presenter;
    bool gone = false;
    bool resized = false;
    bool other_error_said = false;
    uint64_t last_events = 0;

    static State* current;  // for the error handler, which gets no context

    static int on_error(Display*, XErrorEvent* e)
    {
        State* s = current;
        if (!s) return 0;
        if (e->error_code == BadWindow || e->error_code == BadDrawable) {
            s->gone = true;  // our only drawable is the window: it went
        } else if (!s->other_error_said) {
            s->other_error_said = true;
            std::fprintf(stderr, "molvane: X error %d on request %d.%d\n", e->error_code, e->request_code,
                         e->minor_code);
        }
        return 0;
    }

    void present()
    {
        if (!gone) presenter.present(monotonic_ms());
    }

    // ---- events ----
    void end_run() { platform_end_program(); }

    // Reads what the server sent: one look at the connection, and no
    // further read once its events are taken.
    void events()
    {
        last_events = monotonic_ms();
        for (int n = XEventsQueued(dpy, QueuedAfterReading); n > 0; n = XEventsQueued(dpy, QueuedAlready)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (presenter.take_event(e)) continue;
            switch (e.type) {
            case ConfigureNotify:
                if (e.xconfigure.window == win &&
                    (e.xconfigure.width != presenter.width() || e.xconfigure.height != presenter.height())) {
                    resized = true;
                    end_run();
                }
                break;
            case DestroyNotify:
                if (e.xdestroywindow.window == win) {
                    gone = true;
                    end_run();
                }
                break;
            case Expose:
                if (e.xexpose.window == win) presenter.show_all();
                break;
            default: break;
            }
        }
        if (gone) end_run();
    }

    bool ended()
    {
        if (end_signal_caught()) end_run();
        return end_signal_caught() || gone || resized;
    }

    // While the program keeps busy its events are still read, and what it
    // drew is shown now and then.
    void pump()
    {
        if (ended()) return;
        const uint64_t now = monotonic_ms();
        if (now - last_events >= X11Presenter::kReadLatencyMs) events();
        if (now - presenter.last_present() >= kPresentAtLeastEveryMs) present();
    }

    // The program has drawn all it has to: that goes out (when a frame is
    // due), then the host sleeps until the program's next timer, a frame held
    // back to keep the rate, or an event.
    void wait(uint64_t deadline, bool forever)
    {
        if (ended()) return;
        present();
        const uint64_t now = monotonic_ms();
        const bool watched = presenter.rest(now, forever ? UINT64_MAX : deadline > now ? deadline - now : 0);
        if (!ended() && presenter.read_due(monotonic_ms(), last_events, watched)) events();
    }
};

X11EmbedHost::State* X11EmbedHost::State::current = nullptr;

X11EmbedHost::X11EmbedHost() : s_(std::make_unique<State>()) {}

X11EmbedHost::~X11EmbedHost()
{
    if (s_->dpy) {
        s_->presenter.detach();  // lets go of the image while the connection is open
        XCloseDisplay(s_->dpy);
    }
    if (State::current == s_.get()) State::current = nullptr;
}

bool X11EmbedHost::open(Target target, uint32_t window, std::string* error)
{
    State& s = *s_;
    s.dpy = XOpenDisplay(nullptr);
    if (!s.dpy) {
        const char* name = std::getenv("DISPLAY");
        *error = std::string("no display: cannot open \"") + (name ? name : "") + "\"";
        return false;
    }
    State::current = &s;
    XSetErrorHandler(&State::on_error);
    s.win = target == Target::Root ? DefaultRootWindow(s.dpy) : Window(window);
    XWindowAttributes a;
    if (!XGetWindowAttributes(s.dpy, s.win, &a) || s.gone) {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(s.win));
        *error = std::string("no window ") + id + " on this display";
        return false;
    }
    if (!s.presenter.attach(s.dpy, s.win, error)) return false;
    s.presenter.set_frame_ms(kFrameMs);
    XSelectInput(s.dpy, s.win, StructureNotifyMask | ExposureMask);
    return true;
}

bool X11EmbedHost::begin_run(int* width, int* height, std::string* error)
{
    State& s = *s_;
    s.resized = false;
    XWindowAttributes a;
    if (s.gone || !XGetWindowAttributes(s.dpy, s.win, &a) || s.gone) {
        s.gone = true;
        *error = "the window is gone";
        return false;
    }
    if (!s.presenter.resize(a.width, a.height)) {
        *error = "cannot make an image of the window's size";
        return false;
    }
    s.presenter.set_placement(ScreenPlacement{});
    s.presenter.show_all();
    // The platform's coordinates are 16-bit; a larger window shows its top left.
    *width = s.presenter.width();
    *height = s.presenter.height();
    return true;
}

PlatformHostCallbacks X11EmbedHost::callbacks()
{
    PlatformHostCallbacks cb;
    cb.ctx = s_.get();
    cb.now_ms = [](void*) { return monotonic_ms(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}

bool X11EmbedHost::window_gone() const { return s_->gone; }
void X11EmbedHost::set_scale(int scale, int screen_width, int screen_height)
{
    s_->presenter.set_placement(
        place_screen(s_->presenter.width(), s_->presenter.height(), screen_width, screen_height, std::max(scale, 1)));
}

bool X11EmbedHost::window_resized() const { return s_->resized; }
bool X11EmbedHost::shared_memory() const { return s_->presenter.shared_memory(); }
