// The X11 host's own calls: the connection, the run's layout before the
// windows open, and the callbacks that the platform's loop takes.
#include "host/x11/x11_host.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/common/clock.h"
#include "host/common/scale.h"
#include "host/x11/x11_errors.h"
#include "host/x11/x11_monitors.h"
#include "host/x11/x11_state.h"

// Holds one shared State that the methods here and the loop's callbacks work on. The calls go in
// order: open() makes the connection, prepare() uses it to settle the scale and the screen's size,
// and callbacks() then hands out a bare pointer to that State, so the host must outlive the run.
// In embedded mode prepare() also ties the presenter to the other program's window; in the other
// modes it only computes sizes. The two flags at the end tell the front end how the run ended.
X11Host::X11Host() : s_(std::make_unique<State>()) {}

X11Host::~X11Host()
{
    State& s = *s_;
    // After a failed open() there is no connection, and nothing below may be called.
    if (!s.dpy) return;
    s.presenter.detach();  // lets go of the image while the connection is open
    // Embedded, outs holds another program's window, which must outlive this host.
    if (s.setup.mode != Mode::Embedded)
        for (const State::Out& o : s.outs) XDestroyWindow(s.dpy, o.window);
    for (auto& [screen, look] : s.looks)
        if (look.colormap) XFreeColormap(s.dpy, look.colormap);
    XCloseDisplay(s.dpy);
}

bool X11Host::open(std::string* error)
{
    State& s = *s_;
    x11_errors_install();
    s.dpy = XOpenDisplay(nullptr);
    if (!s.dpy) {
        const char* name = std::getenv("DISPLAY");
        *error = std::string("no display: cannot open \"") + (name ? name : "") + "\"";
        return false;
    }
    s.wm_protocols = XInternAtom(s.dpy, "WM_PROTOCOLS", False);
    s.wm_delete = XInternAtom(s.dpy, "WM_DELETE_WINDOW", False);
    // A held key then sends repeated presses without a release between them. The setting belongs
    // to one connection, so the guard makes it again on its own.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(s.dpy, True, &detectable);
    return true;
}

// Needs a successful open(). On failure width and height stay as the caller had them.
bool X11Host::prepare(const Setup& setup, int* width, int* height, std::string* error)
{
    State& s = *s_;
    s.setup = setup;
    if (setup.mode == Mode::Embedded) {
        const Window w = setup.embed_window ? Window(setup.embed_window) : DefaultRootWindow(s.dpy);
        XWindowAttributes a;
        bool ok;
        {
            // The id comes from outside and may name no window. The scope keeps that error off
            // stderr, so that the caller's message is the only one.
            X11ErrorScope scope(s.dpy);
            ok = XGetWindowAttributes(s.dpy, w, &a) && scope.errors() == 0;
        }
        if (!ok) {
            char id[32];
            std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(w));
            *error = std::string("no window ") + id + " on this display";
            return false;
        }
        if (!s.presenter.attach(s.dpy, w, error)) return false;
        s.presenter.set_frame_ms(kX11FrameMs);
        // Event masks are kept per client, so this leaves the other program's own selection on its
        // window alone.
        XSelectInput(s.dpy, w, StructureNotifyMask | ExposureMask);
        s.outs.push_back({w, 0});
        if (!s.presenter.resize(a.width, a.height)) {
            *error = "cannot make an image of the window's size";
            return false;
        }
        // A monitor's window is scaled as full screen is; a preview comes out at 1.
        s.scale = setup.scale > 0 ? setup.scale : auto_scale(a.width, a.height);
        // The platform's coordinates are 16-bit; a larger window shows its top left.
        s.screen_w = std::max(1, s.presenter.width() / s.scale);
        // The division drops the remainder: 601 rows at scale 2 give 300. A single row would give
        // 0, so the size is held at 1.
        s.screen_h = std::max(1, s.presenter.height() / s.scale);
        s.lay_out();
    } else if (setup.mode == Mode::FullScreen) {
        s.monitors = x11_monitors(s.dpy);
        Window root_return, child;
        int px = 0, py = 0, wx, wy;
        unsigned mask;
        int pointer_screen = DefaultScreen(s.dpy);
        // XQueryPointer returns False for a root on a screen the pointer is not on, so the first
        // True names its screen; with none, the default screen stays.
        for (int i = 0; i < ScreenCount(s.dpy); i++)
            if (XQueryPointer(s.dpy, RootWindow(s.dpy, i), &root_return, &child, &px, &py, &wx, &wy, &mask)) {
                pointer_screen = i;
                break;
            }
        std::string note;
        s.gas_monitor =
            x11_choose_monitor(s.monitors, setup.display_index, DefaultScreen(s.dpy), pointer_screen, px, py, &note);
        // A note is no failure: it is said, and the run goes on with the monitor chosen.
        if (!note.empty()) std::fprintf(stderr, "molvane: %s\n", note.c_str());
        const X11Monitor& m = s.monitors[size_t(s.gas_monitor)];
        const ScreenFit fit = fit_screen(m.width, m.height, setup.scale, setup.screen_width, setup.screen_height);
        s.scale = fit.scale;
        s.screen_w = fit.width;
        s.screen_h = fit.height;
    } else {
        // A dialog of the desktop is readable on any monitor: auto unless
        // told; the saver in a window is the screen's size at 1.
        if (setup.scale > 0) {
            s.scale = setup.scale;
        } else if (setup.mode == Mode::Dialog) {
            const X11Monitor m = s.pointer_monitor();
            s.scale = auto_scale(m.width, m.height);
        } else {
            s.scale = 1;
        }
        // The width decides for both: at 0 the size is 640 by 480, whatever height was set.
        s.screen_w = setup.screen_width ? setup.screen_width : 640;
        s.screen_h = setup.screen_width ? setup.screen_height : 480;
    }
    *width = s.screen_w;
    *height = s.screen_h;
    return true;
}

PlatformHostCallbacks X11Host::callbacks()
{
    PlatformHostCallbacks cb;
    // The lambdas capture nothing and find the state through ctx alone.
    cb.ctx = s_.get();
    cb.now_ms = [](void*) { return monotonic_ms(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}

// Also read after a failed prepare(), where a window that is gone ends the run quietly with 0.
bool X11Host::window_gone() const { return s_->gone; }
bool X11Host::window_resized() const { return s_->resized; }
