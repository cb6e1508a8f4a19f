#include "host/x11/x11_host.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "host/common/clock.h"
#include "host/common/scale.h"
#include "host/common/signals.h"
#include "host/x11/x11_errors.h"
#include "host/x11/x11_guard.h"
#include "host/x11/x11_keys.h"
#include "host/x11/x11_monitors.h"
#include "host/x11/x11_present.h"
#include "host/x11/x11_visual.h"

namespace {

// No display shows more than this many frames a second worth the work.
constexpr uint64_t kFrameMs = 16;
// While the program keeps too busy to wait, what it drew is shown this often.
constexpr uint64_t kPresentAtLeastEveryMs = 100;
// The display's connection is read at least this often while the guard
// holds the input.
constexpr uint64_t kGuardedReadMs = 100;
constexpr const char* kTitle = "Molvane";

// The X cursor font's shape for the platform's cursor numbers (IDC_ARROW
// and its neighbours); the program's own cursors look like the arrow here.
unsigned font_cursor_for(int shape)
{
    switch (shape) {
    case 32513: return XC_xterm;
    case 32514: return XC_watch;
    case 32515: return XC_crosshair;
    case 32640: return XC_fleur;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644: return XC_sb_h_double_arrow;
    case 32645: return XC_sb_v_double_arrow;
    default: return XC_left_ptr;
    }
}

}  // namespace

struct X11Host::State {
    Display* dpy = nullptr;
    Setup setup;
    std::vector<X11Monitor> monitors;
    int gas_monitor = 0;
    int scale = 1;
    int screen_w = 0, screen_h = 0;

    struct Out {
        Window window = 0;
        int screen = 0;
    };
    std::vector<Out> outs;  // full screen: one per X screen; else one
    size_t gas = 0;         // the one that shows the platform's screen
    bool opened = false;
    X11Presenter presenter;
    ScreenPlacement place;
    X11Guard guard;
    bool guarded = false;

    Atom wm_protocols = 0, wm_delete = 0;
    Cursor blank = 0;
    std::map<unsigned, Cursor> cursors;
    bool cursor_known = false, cursor_visible = true;
    int cursor_shape = -1;

    uint64_t last_read = 0;
    bool gone = false, resized = false;
    // A dialog shows the part of the screen where the program's windows
    // are, at this scale.
    RECT view{};

    Window gas_window() const { return outs.empty() ? 0 : outs[gas].window; }

    // ---- layout ----
    // Where the platform's screen lies in the gas window, and the frame
    // size that follows.
    void lay_out()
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

    // ---- windows ----
    void set_common_properties(Window w)
    {
        XStoreName(dpy, w, kTitle);
        XClassHint cls{const_cast<char*>("molvane"), const_cast<char*>("molvane")};
        XSetClassHint(dpy, w, &cls);
        const long pid = long(getpid());
        XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XSetWMProtocols(dpy, w, &wm_delete, 1);
    }

    // The visual -visual names for our own windows on a screen, with the
    // colour map it needs; the screen's default one otherwise.
    struct Look {
        Visual* visual = CopyFromParent;
        int depth = CopyFromParent;
        Colormap colormap = 0;
    };
    std::map<int, Look> looks;
    bool visual_said = false;

    Look look_for(int screen)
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
                look.colormap =
                    XCreateColormap(dpy, RootWindow(dpy, screen), look.visual, direct ? AllocAll : AllocNone);
                // Direct colour shows what its colour map says: each channel
                // as it is.
                if (direct) {
                    const int entries = info[0].colormap_size;
                    std::vector<XColor> ramp(size_t(std::max(entries, 1)));
                    for (int i = 0; i < entries; i++) {
                        const unsigned short level = uint16_t(entries > 1 ? i * 65535 / (entries - 1) : 0);
                        auto spread = [&](unsigned long mask) {
                            return (unsigned long)(i) << __builtin_ctzl(mask) & mask;
                        };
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
    Window create(int screen, int x, int y, int w, int h, bool override_redirect)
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

    static constexpr long kInput = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                   PointerMotionMask | ExposureMask | StructureNotifyMask | FocusChangeMask;

    // Full screen: each X screen covered whole by a window no window
    // manager touches, black where the platform's screen is not.
    // A window over a screen whole.
    Window make_cover(int s)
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
    void replace(Window old)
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
                presenter.set_frame_ms(kFrameMs);
                lay_out();
            }
            cursor_known = false;
            guard.replace(old, w);
            return;
        }
    }

    void open_full_screen()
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
    X11Monitor pointer_monitor()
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

    // The window's size: the dialogs' part of the screen, or all of it.
    int window_width() const { return (setup.mode == Mode::Dialog ? view.right - view.left : screen_w) * scale; }
    int window_height() const { return (setup.mode == Mode::Dialog ? view.bottom - view.top : screen_h) * scale; }

    // Keeps a window manager from resizing it: its size is the screen's.
    void fix_size(Window win, int x, int y, int w, int h)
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
    void set_icon(Window win)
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
    void open_window()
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
        }
        outs.push_back({win, s});
        gas = 0;
        XMapRaised(dpy, win);
    }

    // A dialog over the first that reaches beyond it (or one that goes)
    // grows (or shrinks) the window, which keeps the rest where it was.
    void follow_view()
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

    [[noreturn]] static void cannot_open()
    {
        std::fprintf(stderr, "molvane: cannot open a window\n");
        std::fflush(stderr);
        _exit(2);
    }

    void open_windows()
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
        presenter.set_frame_ms(kFrameMs);
        if (setup.mode != Mode::FullScreen) presenter.resize(window_width(), window_height());
        lay_out();
        XFlush(dpy);
    }

    // ---- output ----
    Cursor cursor_for(const PlatformCursor& c)
    {
        if (!c.visible) {
            if (!blank) {
                char bits[1] = {0};
                Pixmap p = XCreateBitmapFromData(dpy, gas_window(), bits, 1, 1);
                XColor black{};
                blank = XCreatePixmapCursor(dpy, p, p, &black, &black, 0, 0);
                XFreePixmap(dpy, p);
            }
            return blank;
        }
        const unsigned shape = font_cursor_for(c.shape);
        Cursor& cursor = cursors[shape];
        if (!cursor) cursor = XCreateFontCursor(dpy, shape);
        return cursor;
    }

    void show_pointer()
    {
        int x, y;
        if (platform_take_pointer_warp(&x, &y))
            XWarpPointer(dpy, None, gas_window(), 0, 0, 0, 0, place.output_x(x), place.output_y(y));
        const PlatformCursor c = platform_cursor();
        if (cursor_known && c.visible == cursor_visible && (!c.visible || c.shape == cursor_shape)) return;
        const Cursor cursor = cursor_for(c);
        for (const Out& o : outs) XDefineCursor(dpy, o.window, cursor);
        cursor_known = true;
        cursor_visible = c.visible;
        cursor_shape = c.shape;
    }

    void sync_output()
    {
        if (gone) return;
        follow_view();
        presenter.present(monotonic_ms());
        if (setup.mode == Mode::Embedded) return;
        show_pointer();
        for (int n = platform_take_beeps(); n > 0; n--) XBell(dpy, 0);
    }

    // ---- input ----
    // A point of a screen's root window as the platform's pointer: on the
    // screen's own monitor through its blocks, on any other monitor in
    // proportion, so that a movement there is one the saver sees.
    void pointer_at_root(Window root, int rx, int ry)
    {
        int screen = 0;
        for (int s = 0; s < ScreenCount(dpy); s++)
            if (RootWindow(dpy, s) == root) screen = s;
        const int m = x11_monitor_at(monitors, screen, rx, ry);
        if (m >= 0 && m != gas_monitor) {
            const X11Monitor& mon = monitors[size_t(m)];
            platform_mouse_move(int(int64_t(rx - mon.x) * screen_w / mon.width),
                                int(int64_t(ry - mon.y) * screen_h / mon.height));
            return;
        }
        platform_mouse_move(place.screen_x(rx), place.screen_y(ry));
    }

    void pointer_from(Window window, Window root, int x, int y, int rx, int ry)
    {
        if (setup.mode == Mode::FullScreen)
            pointer_at_root(root, rx, ry);
        else if (window == gas_window())
            platform_mouse_move(place.screen_x(x), place.screen_y(y));
    }

    void key(XKeyEvent e, bool down)
    {
        const unsigned long base = XLookupKeysym(&e, 0);
        KeySym typed = NoSymbol;
        char text[16];
        XLookupString(&e, text, sizeof text, &typed, nullptr);
        const X11KeyPress k = x11_key_press(base, typed, (e.state & ShiftMask) != 0, (e.state & LockMask) != 0);
        if (!down) {
            platform_key_up(k.vk);
            return;
        }
        platform_key_down(k.vk);
        if (k.text) platform_unicode_char(k.text);
    }

    void input(const XEvent& e)
    {
        if (setup.mode == Mode::Embedded) return;
        switch (e.type) {
        case KeyPress: key(e.xkey, true); break;
        case KeyRelease: key(e.xkey, false); break;
        case MotionNotify:
            pointer_from(e.xmotion.window, e.xmotion.root, e.xmotion.x, e.xmotion.y, e.xmotion.x_root,
                         e.xmotion.y_root);
            break;
        case ButtonPress:
        case ButtonRelease: {
            PlatformButton b;
            switch (e.xbutton.button) {
            case Button1: b = PLATFORM_BUTTON_LEFT; break;
            case Button2: b = PLATFORM_BUTTON_MIDDLE; break;
            case Button3: b = PLATFORM_BUTTON_RIGHT; break;
            default: return;
            }
            pointer_from(e.xbutton.window, e.xbutton.root, e.xbutton.x, e.xbutton.y, e.xbutton.x_root,
                         e.xbutton.y_root);
            platform_mouse_button(b, e.type == ButtonPress);
            break;
        }
        default: break;
        }
    }

    void end_run() { platform_end_program(); }

    void event(XEvent& e)
    {
        if (presenter.take_event(e)) return;
        switch (e.type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify: input(e); break;
        case Expose:
            if (e.xexpose.window == gas_window() && e.xexpose.count == 0) presenter.show_all();
            break;
        case FocusIn:
        case FocusOut:
            // The saver stays active whoever takes the focus; a window of
            // the desktop is active while it has it.
            if ((setup.mode == Mode::Window || setup.mode == Mode::Dialog) && e.xfocus.detail != NotifyInferior &&
                e.xfocus.mode == NotifyNormal)
                platform_app_activate(e.type == FocusIn);
            break;
        case ClientMessage:
            if (e.xclient.message_type == wm_protocols && Atom(e.xclient.data.l[0]) == wm_delete)
                platform_request_close();
            break;
        case ConfigureNotify:
            if (setup.mode == Mode::Embedded && e.xconfigure.window == gas_window() &&
                (e.xconfigure.width != presenter.width() || e.xconfigure.height != presenter.height())) {
                resized = true;
                end_run();
            }
            break;
        case DestroyNotify:
            if (setup.mode == Mode::Embedded && e.xdestroywindow.window == gas_window()) {
                gone = true;
                end_run();
            }
            break;
        case MappingNotify: XRefreshKeyboardMapping(&e.xmapping); break;
        default: break;
        }
    }

    // How long the display's events may wait: while the guard holds the
    // grabs, input comes on its connection, and this one brings little
    // besides the frames' completions, read with the frames.
    uint64_t read_latency() const { return guarded && guard.held() ? kGuardedReadMs : X11Presenter::kReadLatencyMs; }

    // Reads what the display sent: one read when something is there (a
    // frame's completion is, when the frame waits for it), and no further
    // read once its events are taken.
    void events()
    {
        last_read = monotonic_ms();
        if (XEventsQueued(dpy, QueuedAlready) == 0 && !presenter.frame_waits(last_read)) {
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return;
        }
        for (int n = XEventsQueued(dpy, QueuedAfterReading); n > 0; n = XEventsQueued(dpy, QueuedAlready)) {
            XEvent e;
            XNextEvent(dpy, &e);
            event(e);
        }
        if (setup.mode == Mode::Embedded && x11_take_window_gone(gas_window())) {
            gone = true;
            end_run();
        }
    }

    bool ended()
    {
        if (end_signal_caught()) end_run();
        return end_signal_caught() || gone || resized;
    }

    void pump()
    {
        if (ended()) return;
        open_windows();
        const uint64_t now = monotonic_ms();
        if (guarded) guard.service(now, false);
        if (now - last_read >= read_latency() || presenter.frame_waits(now)) events();
        if (now - presenter.last_present() >= kPresentAtLeastEveryMs) sync_output();
    }

    void wait(uint64_t deadline, bool forever)
    {
        if (ended()) return;
        open_windows();
        sync_output();
        uint64_t now = monotonic_ms();
        if (guarded) {
            guard.service(now, false);
            const uint64_t due = guard.due(now);
            if (due != UINT64_MAX && (forever || due < deadline)) {
                deadline = due;
                forever = false;
            }
        }
        const uint64_t timeout = forever ? UINT64_MAX : deadline > now ? deadline - now : 0;
        bool guard_ready = false;
        const bool watched = presenter.rest(now, timeout, guarded ? guard.fd() : -1, &guard_ready);
        if (ended()) return;
        now = monotonic_ms();
        if (guarded && guard_ready) guard.service(now, true);
        if (presenter.read_due(now, last_read, watched, read_latency())) events();
    }
};

X11Host::X11Host() : s_(std::make_unique<State>()) {}

X11Host::~X11Host()
{
    State& s = *s_;
    if (!s.dpy) return;
    s.presenter.detach();  // lets go of the image while the connection is open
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
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(s.dpy, True, &detectable);
    return true;
}

bool X11Host::prepare(const Setup& setup, int* width, int* height, std::string* error)
{
    State& s = *s_;
    s.setup = setup;
    if (setup.mode == Mode::Embedded) {
        const Window w = setup.embed_window ? Window(setup.embed_window) : DefaultRootWindow(s.dpy);
        XWindowAttributes a;
        bool ok;
        {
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
        s.presenter.set_frame_ms(kFrameMs);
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
        s.screen_h = std::max(1, s.presenter.height() / s.scale);
        s.lay_out();
    } else if (setup.mode == Mode::FullScreen) {
        s.monitors = x11_monitors(s.dpy);
        Window root_return, child;
        int px = 0, py = 0, wx, wy;
        unsigned mask;
        int pointer_screen = DefaultScreen(s.dpy);
        for (int i = 0; i < ScreenCount(s.dpy); i++)
            if (XQueryPointer(s.dpy, RootWindow(s.dpy, i), &root_return, &child, &px, &py, &wx, &wy, &mask)) {
                pointer_screen = i;
                break;
            }
        std::string note;
        s.gas_monitor =
            x11_choose_monitor(s.monitors, setup.display_index, DefaultScreen(s.dpy), pointer_screen, px, py, &note);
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
    cb.ctx = s_.get();
    cb.now_ms = [](void*) { return monotonic_ms(); };
    cb.wait = [](void* ctx, uint64_t deadline, bool forever) { static_cast<State*>(ctx)->wait(deadline, forever); };
    cb.pump = [](void* ctx) { static_cast<State*>(ctx)->pump(); };
    return cb;
}

bool X11Host::window_gone() const { return s_->gone; }
bool X11Host::window_resized() const { return s_->resized; }
