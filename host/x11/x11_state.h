// The X11 host's state, shared by its files and by nothing else: the
// windows and their looks (x11_windows.cpp), the cursor, the pointer and the
// keys (x11_input.cpp), the loop (x11_loop.cpp), and the host's own calls
// (x11_host.cpp). Frames go through the presenter (x11_present.h).
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <vector>

#include "host/common/scale.h"
#include "host/x11/x11_guard.h"
#include "host/x11/x11_host.h"
#include "host/x11/x11_monitors.h"
#include "host/x11/x11_present.h"

// No display shows more than this many frames a second worth the work.
constexpr uint64_t kX11FrameMs = 16;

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
    std::map<unsigned, WORD> pressed;  // the virtual key each held key (by keycode) went down as
    bool cursor_known = false, cursor_visible = true;
    int cursor_shape = -1;

    uint64_t last_read = 0;
    bool gone = false, resized = false;
    // A dialog shows the part of the screen where the program's windows
    // are, at this scale.
    RECT view{};
    // Where the left button last went down, on the root window.
    int press_root_x = 0, press_root_y = 0;

    // The visual -visual names for our own windows on a screen, with the
    // colour map it needs; the screen's default one otherwise.
    struct Look {
        Visual* visual = CopyFromParent;
        int depth = CopyFromParent;
        Colormap colormap = 0;
    };
    std::map<int, Look> looks;
    bool visual_said = false;

    static constexpr long kInput = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                                   PointerMotionMask | ExposureMask | StructureNotifyMask | FocusChangeMask;

    Window gas_window() const { return outs.empty() ? 0 : outs[gas].window; }
    // The window's size: the dialogs' part of the screen, or all of it.
    int window_width() const { return (setup.mode == Mode::Dialog ? view.right - view.left : screen_w) * scale; }
    int window_height() const { return (setup.mode == Mode::Dialog ? view.bottom - view.top : screen_h) * scale; }

    // ---- layout and windows (x11_windows.cpp) ----
    void lay_out();
    void set_common_properties(Window w);
    Look look_for(int screen);
    Window create(int screen, int x, int y, int w, int h, bool override_redirect);
    Window make_cover(int s);
    void replace(Window old);
    void open_full_screen();
    X11Monitor pointer_monitor();
    void fix_size(Window win, int x, int y, int w, int h);
    void set_icon(Window win);
    void open_window();
    void follow_view();
    [[noreturn]] static void cannot_open();
    void open_windows();

    // ---- the cursor, the pointer and the keys (x11_input.cpp) ----
    Cursor cursor_for(const PlatformCursor& c);
    void show_pointer();
    void pointer_at_root(Window root, int rx, int ry, bool placement = false);
    void place_pointer();
    void pointer_from(Window window, Window root, int x, int y, int rx, int ry);
    void key(XKeyEvent e, bool down);
    void input(const XEvent& e);
    bool window_manager_supports(const char* name);
    void hand_over_caption_drag();

    // ---- the loop (x11_loop.cpp) ----
    void end_run() { platform_end_program(); }
    void sync_output(uint64_t now);
    void event(XEvent& e);
    uint64_t read_latency() const;
    void events(uint64_t now);
    bool ended();
    void pump();
    void wait(uint64_t deadline, bool forever);
};
