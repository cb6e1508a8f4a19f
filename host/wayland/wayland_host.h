// Shows the platform's screen on a Wayland compositor and feeds its input
// back in: a small client of the core protocol and xdg-shell, drawing into
// shared memory (wl_shm), with xkbcommon for the keyboard. The libraries are
// loaded when the display is opened (host/wayland/wayland_library.h), so a
// run elsewhere maps none of them.
//
// Full screen, every output gets a full-screen window of its own: the
// screen's on one, plain black on the others; input on any of them counts,
// the pointer over a black one standing for the same place on the screen in
// proportion. Otherwise the screen gets one window, which the compositor may
// make bigger (a tiling one does): the screen lies in its middle on black.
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
// A client of Wayland cannot keep the keyboard or stay above other windows
// against the compositor: a protected saver here guards nothing, and the
// front end says so (host/wayland/wayland_front_end.h).
#pragma once

#include <string>

#include "platform/host.h"

struct WaylandHostSetup {
    bool fullscreen = false;  // full screen on every output, else a window
    // The settings: a window the size of the dialogs, which shows them alone.
    bool dialog = false;
    int screen_width = 640;
    int screen_height = 480;
    int scale = 1;   // each pixel of the screen as a scale by scale block
    int output = 0;  // full screen: the output that shows the screen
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

    struct State;  // opaque

private:
    State* s_;
};
