// The X11 host's windows: the covers of the full-screen saver, the window of
// the desktop that the saver in a window or the settings take, their visual,
// properties and icon, and where the platform's screen lies in them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/common/clock.h"
#include "host/x11/x11_state.h"
#include "host/x11/x11_visual.h"

namespace {

constexpr const char* kTitle = "Molvane";

}  // namespace

// Where the platform's screen lies in the gas window, and the frame
// size that follows.
void X11Host::State::lay_out()
{
    if (setup.mode == Mode::FullScreen) {
        monitors = x11_monitors(dpy);
        const int g = std::clamp(gas_monitor, 0, int(monitors.size()) - 1);
        const X11Monitor& m = monitors[size_t(g)];
        ScreenPlacement p = place_screen(m.width, m.height, screen_w, screen_h, scale);
        p.x += m.x;
        p.y += m.y;
        place = p;
        Window root;
        int x, y;
        unsigned w = 0, h = 0, border, depth;
        if (XGetGeometry(dpy, RootWindow(dpy, m.screen), &root, &x, &y, &w, &h, &border, &depth))
            presenter.resize(int(w), int(h));
    } else if (setup.mode == Mode::Embedded) {
        place = place_screen(presenter.width(), presenter.height(), screen_w, screen_h, scale);
    } else if (setup.mode == Mode::Dialog) {
        place = ScreenPlacement{scale, -view.left * scale, -view.top * scale};
    } else {
        place = ScreenPlacement{scale, 0, 0};
    }
    presenter.set_placement(place);
    presenter.show_all();
}

void X11Host::State::set_common_properties(Window w)
{
    XStoreName(dpy, w, kTitle);
    XClassHint cls{const_cast<char*>("molvane"), const_cast<char*>("molvane")};
    XSetClassHint(dpy, w, &cls);
    const long pid = long(getpid());
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    // The machine the process id is of.
    char host[256] = {};
    char* names[] = {host};
    XTextProperty machine{};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] && XStringListToTextProperty(names, 1, &machine)) {
        XSetWMClientMachine(dpy, w, &machine);
        XFree(machine.value);
    }
    XSetWMProtocols(dpy, w, &wm_delete, 1);
}

X11Host::State::Look X11Host::State::look_for(int screen)
{
    auto found = looks.find(screen);
    if (found != looks.end()) return found->second;
    Look look;
    if (!setup.visual.empty()) {
        const VisualChoice v = choose_x11_visual(dpy, screen, setup.visual);
        if (!v.note.empty() && !visual_said) {
            visual_said = true;
            std::fprintf(stderr, "molvane: %s\n", v.note.c_str());
        }
        XVisualInfo tmpl{};
        tmpl.visualid = v.id;
        tmpl.screen = screen;
        int n = 0;
        XVisualInfo* info = XGetVisualInfo(dpy, VisualIDMask | VisualScreenMask, &tmpl, &n);
        if (info && n > 0 && info[0].visual != DefaultVisual(dpy, screen)) {
            look.visual = info[0].visual;
            look.depth = info[0].depth;
            const bool direct = info[0].c_class == DirectColor;
            look.colormap = XCreateColormap(dpy, RootWindow(dpy, screen), look.visual, direct ? AllocAll : AllocNone);
            // Direct colour shows what its colour map says: each channel
            // as it is.
            if (direct) {
                const int entries = info[0].colormap_size;
                std::vector<XColor> ramp(size_t(std::max(entries, 1)));
                for (int i = 0; i < entries; i++) {
                    const unsigned short level = uint16_t(entries > 1 ? i * 65535 / (entries - 1) : 0);
                    auto spread = [&](unsigned long mask) { return (unsigned long)(i) << __builtin_ctzl(mask) & mask; };
                    ramp[size_t(i)].pixel =
                        spread(info[0].red_mask) | spread(info[0].green_mask) | spread(info[0].blue_mask);
                    ramp[size_t(i)].red = ramp[size_t(i)].green = ramp[size_t(i)].blue = level;
                    ramp[size_t(i)].flags = DoRed | DoGreen | DoBlue;
                }
                XStoreColors(dpy, look.colormap, ramp.data(), entries);
            }
        }
        if (info) XFree(info);
    }
    looks[screen] = look;
    return look;
}

// Creates a window of our own on a screen's root, black, in the look.
Window X11Host::State::create(int screen, int x, int y, int w, int h, bool override_redirect)
{
    const Look look = look_for(screen);
    XSetWindowAttributes a{};
    a.override_redirect = override_redirect ? True : False;
    a.background_pixel = BlackPixel(dpy, screen);
    a.border_pixel = 0;
    a.event_mask = kInput;
    unsigned long mask = CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask;
    if (look.colormap) {
        a.background_pixel = 0;
        a.colormap = look.colormap;
        mask |= CWColormap;
    }
    return XCreateWindow(dpy, RootWindow(dpy, screen), x, y, unsigned(w), unsigned(h), 0, look.depth, InputOutput,
                         look.visual, mask, &a);
}

// Full screen: each X screen covered whole by a window no window
// manager touches, black where the platform's screen is not.
// A window over a screen whole.
Window X11Host::State::make_cover(int s)
{
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(dpy, RootWindow(dpy, s), &root, &x, &y, &w, &h, &border, &depth)) {
        w = unsigned(DisplayWidth(dpy, s));
        h = unsigned(DisplayHeight(dpy, s));
    }
    Window win = create(s, 0, 0, int(w), int(h), true);
    set_common_properties(win);
    Atom state[2] = {XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False),
                     XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False)};
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
    return win;
}

// Another client destroyed one of the windows: a new one covers its
// screen again, the guard keeps it, and a frame shows all of it.
void X11Host::State::replace(Window old)
{
    for (size_t i = 0; i < outs.size(); i++) {
        if (outs[i].window != old) continue;
        const Window w = make_cover(outs[i].screen);
        outs[i].window = w;
        XMapRaised(dpy, w);
        XSync(dpy, False);
        if (i == gas) {
            presenter.detach();
            std::string why;
            if (!presenter.attach(dpy, w, &why)) return;
            presenter.set_frame_ms(kX11FrameMs);
            lay_out();
        }
        cursor_known = false;
        guard.replace(old, w);
        return;
    }
}

void X11Host::State::open_full_screen()
{
    std::vector<unsigned long> windows;
    for (int s = 0; s < ScreenCount(dpy); s++) {
        Window w = make_cover(s);
        if (s == monitors[size_t(gas_monitor)].screen) gas = outs.size();
        outs.push_back({w, s});
        windows.push_back(w);
    }
    // The others first, so that the screen's own is mapped last, on top.
    for (size_t i = 0; i < outs.size(); i++)
        if (i != gas) XMapRaised(dpy, outs[i].window);
    XMapRaised(dpy, gas_window());
    std::swap(windows[0], windows[gas]);  // the one that keeps the focus first
    XSync(dpy, False);                    // mapped before the guard looks
    std::string why;
    X11Guard::Callbacks cb;
    cb.ctx = this;
    cb.input = [](void* ctx, const XEvent& e) { static_cast<State*>(ctx)->input(e); };
    cb.layout = [](void* ctx) { static_cast<State*>(ctx)->lay_out(); };
    cb.destroyed = [](void* ctx, unsigned long w) { static_cast<State*>(ctx)->replace(w); };
    guarded = guard.start(DisplayString(dpy), windows, outs[gas].screen, setup.report_grab, cb, &why);
    if (!guarded) std::fprintf(stderr, "molvane: %s; the saver is not guarded\n", why.c_str());
}

// The monitor with the pointer, of the screen DISPLAY names.
X11Monitor X11Host::State::pointer_monitor()
{
    const int s = DefaultScreen(dpy);
    Window root_return, child;
    int px = 0, py = 0, wx, wy;
    unsigned mask;
    XQueryPointer(dpy, RootWindow(dpy, s), &root_return, &child, &px, &py, &wx, &wy, &mask);
    const std::vector<X11Monitor> all = x11_monitors(dpy);
    const int m = x11_monitor_at(all, s, px, py);
    if (m >= 0) return all[size_t(m)];
    for (const X11Monitor& mon : all)
        if (mon.screen == s) return mon;
    return X11Monitor{s, 0, 0, DisplayWidth(dpy, s), DisplayHeight(dpy, s)};
}

// Keeps a window manager from resizing it: its size is the screen's.
void X11Host::State::fix_size(Window win, int x, int y, int w, int h)
{
    XSizeHints hints{};
    hints.flags = PPosition | PSize | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.width = hints.min_width = hints.max_width = w;
    hints.height = hints.min_height = hints.max_height = h;
    XSetWMNormalHints(dpy, win, &hints);
}

// The program's icon as the window manager takes it: width, height,
// then the pixels, each a long.
void X11Host::State::set_icon(Window win)
{
    uint32_t argb[64 * 64];
    int w = 0, h = 0;
    if (!platform_program_icon(argb, 64 * 64, &w, &h)) return;
    std::vector<long> data = {w, h};
    for (int i = 0; i < w * h; i++) data.push_back(long(argb[i]));
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
}

// A window of the desktop, centred on the pointer's monitor.
void X11Host::State::open_window()
{
    const int s = DefaultScreen(dpy);
    const int w = window_width(), h = window_height();
    const X11Monitor mon = pointer_monitor();
    const int x = mon.x + (mon.width - w) / 2, y = mon.y + (mon.height - h) / 2;
    Window win = create(s, x, y, w, h, false);
    set_common_properties(win);
    fix_size(win, x, y, w, h);
    XWMHints wm{};
    wm.flags = InputHint | StateHint;
    wm.input = True;
    wm.initial_state = NormalState;
    XSetWMHints(dpy, win, &wm);
    set_icon(win);
    if (setup.mode == Mode::Dialog) {
        Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
        // The dialog's caption and frame are the window's: no window
        // manager's around them (Motif's hints: the decorations field, none).
        const long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(dpy, win, XInternAtom(dpy, "_MOTIF_WM_HINTS", False),
                        XInternAtom(dpy, "_MOTIF_WM_HINTS", False), 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    }
    outs.push_back({win, s});
    gas = 0;
    XMapRaised(dpy, win);
}

// A dialog over the first that reaches beyond it (or one that goes)
// grows (or shrinks) the window, which keeps the rest where it was.
void X11Host::State::follow_view()
{
    RECT v;
    if (!opened || setup.mode != Mode::Dialog || !platform_windows_bounds(&v)) return;
    // The desktop between and around them does not show.
    RECT rects[16];
    presenter.show_only(rects, platform_windows_rects(rects, 16));
    if (v.left == view.left && v.top == view.top && v.right == view.right && v.bottom == view.bottom) return;
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(dpy, gas_window(), RootWindow(dpy, outs[gas].screen), 0, 0, &x, &y, &child);
    x += (v.left - view.left) * scale;
    y += (v.top - view.top) * scale;
    view = v;
    const int w = window_width(), h = window_height();
    fix_size(gas_window(), x, y, w, h);
    XMoveResizeWindow(dpy, gas_window(), x, y, unsigned(w), unsigned(h));
    presenter.resize(w, h);
    lay_out();
}

[[noreturn]] void X11Host::State::cannot_open()
{
    std::fprintf(stderr, "molvane: cannot open a window\n");
    std::fflush(stderr);
    _exit(2);
}

void X11Host::State::open_windows()
{
    if (opened || setup.mode == Mode::Embedded) return;
    // A dialog's window opens at the size of the dialog, once there is one.
    if (setup.mode == Mode::Dialog && !platform_windows_bounds(&view)) return;
    opened = true;
    if (setup.mode == Mode::FullScreen)
        open_full_screen();
    else
        open_window();
    std::string why;
    if (!presenter.attach(dpy, gas_window(), &why)) cannot_open();
    presenter.set_frame_ms(kX11FrameMs);
    // A whole frame to a server that a flood of requests keeps busy takes
    // tens of milliseconds to write: the guard keeps restoring the windows
    // meanwhile.
    if (guarded) presenter.set_between_bands([this] { guard.service(monotonic_ms(), true); });
    if (setup.mode != Mode::FullScreen) presenter.resize(window_width(), window_height());
    lay_out();
    place_pointer();
    XFlush(dpy);
}
