// The X11 front end's host: the platform's screen on an X display through
// plain Xlib, one connection, one loop and one presenter for every mode.
//
//   FullScreen  the saver: an override-redirect window over each X screen
//               whole, the platform's screen on one monitor of XRandR's list
//               (each pixel an N by N block, in the middle on black), every
//               other monitor black; guarded on a second connection
//               (host/x11/x11_guard.h).
//   Window      an ordinary window of the desktop: the saver with --window,
//               or the settings, which show only the platform's windows.
//   Embedded    another program's window (xscreensaver's, its preview's, the
//               root window): only drawn into, never mapped, moved or
//               changed; no input is taken from it.
//
// The loop: when the program waits, what it drew goes out (at most one frame
// a refresh, the packed changed rectangles in shared memory; see
// host/x11/x11_present.h), then one poll() sleeps on the signal pipe, the
// guard's connection and, for a long wait, the display's, until the next
// timer. The display's connection is read with the frames (when the last
// one's completion has surely come) and at least every 20 ms while a timer
// runs, every 100 ms while the guard holds the input, whose events come on
// its own connection; a frame's completion wakes nobody.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

class X11Host {
public:
    enum class Mode { FullScreen, Window, Dialog, Embedded };
    struct Setup {
        Mode mode = Mode::Window;
        int display_index = -1;  // full screen: the monitor, -1 for the pointer's
        int scale = 0;           // 0: auto full screen and embedded, else 1
        int screen_width = 0;    // 0: the monitor's over the scale full screen, else 640x480
        int screen_height = 0;
        // Full screen: say on stderr when the keyboard or the pointer cannot
        // be held (a protected saver's); they are grabbed either way.
        bool report_grab = false;
        unsigned long embed_window = 0;  // embedded: the window, 0 for the root
        std::string visual;              // -visual: for a window of our own; empty for the default
    };

    X11Host();
    ~X11Host();
    X11Host(const X11Host&) = delete;
    X11Host& operator=(const X11Host&) = delete;

    // Opens $DISPLAY; false with the reason.
    bool open(std::string* error);
    // Lays the run out: the platform's screen size and scale, the monitor,
    // the embedded window's size. False with the reason (a window that is
    // gone, one that cannot be drawn into). The windows open at the
    // program's first look at its queue, so a run that ends before (a second
    // saver) shows nothing.
    bool prepare(const Setup& setup, int* screen_width, int* screen_height, std::string* error);
    // Callbacks for platform_start; they live as long as this host.
    PlatformHostCallbacks callbacks();

    // Why an embedded run ended: the window was destroyed, or changed size.
    bool window_gone() const;
    bool window_resized() const;

    struct State;

private:
    std::unique_ptr<State> s_;
};
