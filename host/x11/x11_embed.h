// Shows the platform's screen inside an X window that another program owns:
// xscreensaver's window for its hack, its preview pane, or the root window.
//
// The window is only drawn into. It is never mapped, moved, raised, given a
// new parent or changed in any other way; the host only listens to its
// structure (size, destruction) and exposures. No input is taken from it and
// the pointer is left alone: that program owns input, blanking and locking.
//
// Drawing: through host/x11/x11_present.h, the changed rectangles packed into
// shared memory (MIT-SHM), the next frame waiting for the server's
// completion event rather than a round trip; without shared memory (a
// remote display) the packed image goes with the requests. At most one
// frame goes out per kFrameMs, and the connection is read at least every
// 20 ms.
//
// The run ends, through the program's own end (platform_end_program), when
// a signal comes, when the window is destroyed, or when it changes size;
// after a change of size the caller starts the program again at the new one.
// One run per host.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host.h"

class X11EmbedHost {
public:
    enum class Target { Root, Window };

    X11EmbedHost();
    ~X11EmbedHost();
    X11EmbedHost(const X11EmbedHost&) = delete;
    X11EmbedHost& operator=(const X11EmbedHost&) = delete;

    // Opens the display ($DISPLAY) and takes the window: the default
    // screen's root window, or the one with that id. False with the reason:
    // no display, no such window, or one that cannot be drawn into.
    bool open(Target target, uint32_t window, std::string* error);
    // Makes the image for the run at the window's size as it is now, which it
    // gives back. False, with the reason, when the window is gone.
    bool begin_run(int* width, int* height, std::string* error);
    // The run shows a screen of that size, each pixel as a scale by scale
    // block, in the middle of the window (1 and the window's size unless
    // told).
    void set_scale(int scale, int screen_width, int screen_height);
    // Callbacks for platform_start; they live as long as this host.
    PlatformHostCallbacks callbacks();

    // Why the last run ended: the window was destroyed, or changed its size.
    bool window_gone() const;
    bool window_resized() const;
    // Whether frames go through shared memory (for the tests' and the
    // benchmark's information).
    bool shared_memory() const;

    struct State;  // opaque

private:
    std::unique_ptr<State> s_;
};
