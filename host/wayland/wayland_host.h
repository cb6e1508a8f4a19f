// Shows the platform's screen on a Wayland compositor and feeds its input
// back in: a small client of the core protocol and xdg-shell, drawing into
// shared memory (wl_shm), with xkbcommon for the keyboard. The libraries are
// loaded when the display is opened (host/wayland/wayland_library.h), so a
// run elsewhere maps none of them.
//
// Full screen, every output gets a full-screen surface of its own: the
// screen's on one, plain black on the others; input on any of them counts,
// the pointer over a black one standing for the same place on the screen in
// proportion. Where the compositor offers wlroots' layer shell, these are
// layer surfaces that take the keyboard: a protected saver's in the overlay
// layer, above every window and panel; an unprotected one's in the top
// layer, above the windows and under a locker. Elsewhere full-screen
// toplevels. Otherwise the screen gets one
// window, which the compositor may make bigger (a tiling one does): the
// screen lies in its middle on black.
// Each platform pixel is an N by N block at scale N, on an output's own
// pixels (its scale factor included).
//
// Frames: the changed rectangles are copied into one of two buffers of
// shared memory and committed with their damage, one frame at a time, the
// next when the compositor says the last was shown; the host sleeps in poll()
// on the connection and the signal pipe (host/common/signals.h).
//
// Keyboard: every key goes in as a key, named by what the layout prints on it
// (see wayland_keys.h); the text xkb makes of a keystroke is typed as Unicode
// (platform_unicode_text) unless the platform makes that character itself.
// Keys repeat at the rate the compositor asks.
//
// A protected saver holds what the compositor lets a client hold: where it
// offers ext-session-lock-v1 the session is locked, its surfaces are lock
// surfaces, and only the accepted password unlocks it (every other end of
// the process leaves it locked); elsewhere, with wlroots' input inhibitor,
// every other client's input is held for the run. What it cannot hold it
// says once on stderr.
#pragma once

#include <string>

#include "platform/host.h"

struct WaylandHostSetup {
    bool fullscreen = false;  // full screen on every output, else a window
    // The settings: a window the size of the dialogs, which shows them alone.
    bool dialog = false;
    int screen_width = 640;
    int screen_height = 480;
    int scale = 1;         // each pixel of the screen as a scale by scale block
    int output = 0;        // full screen: the output that shows the screen
    bool protect = false;  // full screen: lock the session, else hold all input
    const char* title = "Molvane";
};

class WaylandHost {
public:
    WaylandHost();
    ~WaylandHost();
    WaylandHost(const WaylandHost&) = delete;
    WaylandHost& operator=(const WaylandHost&) = delete;

    // Loads the libraries, connects to $WAYLAND_DISPLAY and learns the
    // compositor's globals and outputs; false, with the reason, when any of
    // that fails or the compositor lacks what the host needs.
    bool open_display(std::string* error);
    int output_count() const;
    // An output's size in its own pixels; false when it is not known.
    bool output_size(int index, int* width, int* height) const;
    // The windows open when the program first looks at its queue. When they
    // cannot be shown within 2 seconds, the host says why on stderr and ends
    // the process with status 2.
    void set_window(const WaylandHostSetup& setup);
    // Callbacks for platform_start; they live as long as this host.
    PlatformHostCallbacks callbacks();
    // The compositor closed the connection while the program ran (it was
    // said on stderr and the program ended).
    bool connection_lost() const;
    // The program accepted its password and ended: the session's lock, if
    // the saver holds one, is given back (and the compositor has seen it
    // when this returns true). False, with the reason, when it could not be.
    // Without this call the session stays locked when the process ends.
    bool unlock(std::string* error);

    struct State;  // opaque

private:
    State* s_;
};
