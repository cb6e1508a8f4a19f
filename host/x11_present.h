// Shows the platform's screen in an X window with Xlib.
//
// The rectangles that changed since the last frame are packed one after the
// other into an image the server shares with us (MIT-SHM), and each is put
// at its place. A frame's image is a few dozen kilobytes in one run, which
// both sides find in their caches, rather than scattered rows of a
// window-sized image. The server says with a completion event when it has
// read them, and the next frame waits for that: no round trip per frame.
// Without shared memory (a remote display) the same packed image is sent
// with the requests.
//
// The presenter only sends requests. Whoever reads the connection's events
// hands it the completion events (take_event) and keeps it informed of the
// window's size.
#pragma once

#include "host/scale.h"

#include <cstdint>
#include <memory>
#include <string>

struct _XDisplay;
union _XEvent;

class X11Presenter {
public:
    X11Presenter();
    ~X11Presenter();  // while the connection is still open
    X11Presenter(const X11Presenter&) = delete;
    X11Presenter& operator=(const X11Presenter&) = delete;

    // Draws into window on display from now on; false (with the reason) for
    // a window that is gone or has no true-colour visual.
    bool attach(_XDisplay* display, unsigned long window, std::string* error);
    bool attached() const;
    // Lets go of the window and of the image the server shares.
    void detach();
    // The window's size in pixels. A change makes the image again and
    // shows everything; false when no image of that size can be made.
    bool resize(int width, int height);
    int width() const;
    int height() const;
    // Where the screen lies in the window, at which scale.
    void set_placement(const ScreenPlacement& place);
    // No more than one frame this often.
    void set_frame_ms(uint64_t ms);

    // Everything is shown again with the next frame (an exposure).
    void show_all();
    // Something waits to be shown.
    bool has_work() const;
    // Milliseconds until a frame may go out, 0 when one may now; UINT64_MAX
    // while there is nothing to show or the server still reads the last.
    uint64_t ms_until_frame(uint64_t now_ms) const;
    // A frame is due, but the server has not yet said it read the last one:
    // its completion should be read.
    bool frame_waits(uint64_t now_ms) const;
    // Shortens a wait of *timeout_ms (UINT64_MAX: none) to wake for a frame
    // held back to keep the rate, unless the wait ends within a frame of it
    // anyway: a program that draws on a timer gets its frames on its ticks.
    void limit_wait(uint64_t now_ms, uint64_t* timeout_ms) const;
    // Sends what changed, when a frame is due.
    void present(uint64_t now_ms);
    // When the last frame went out (0: none yet).
    uint64_t last_present() const;

    // Sleeps until timeout_ms passed (-1: no limit), a signal ends the
    // program or, when watch_display, the display has something to read.
    // What was asked of the server goes out first; whatever Xlib holds
    // already is not waited for. The caller reads the events.
    void sleep(int timeout_ms, bool watch_display);

    // True when e was the completion of this presenter's last frame.
    bool take_event(const _XEvent& e);
    // The event type of completions, -1 without shared memory.
    int completion_type() const;
    bool shared_memory() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

