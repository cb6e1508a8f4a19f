// Shows the platform's screen in an X window with Xlib.
//
// The rectangles that changed since the last frame are packed one after the
// other into an image the server shares with us (MIT-SHM), and each is put
// at its place. A frame's image is a few dozen kilobytes in one run, which
// both sides find in their caches, rather than scattered rows of a
// window-sized image. The server says with a completion event when it has
// read them, and the next frame waits for that: no round trip per frame.
// Without shared memory (a remote display) the same packed image is sent
// with the requests. The platform's pixels are indices into its palette:
// packing turns them into the visual's pixels through a table of the
// palette. A whole frame, any rectangle too large to be worth packing and
// whatever does not fit the shared image go out converted a band at a time,
// so the shared image holds no more memory than a frame's small rectangles
// take; parts of the window that show nothing of the screen are filled black
// by the server.
//
// The presenter only sends requests. Whoever reads the connection's events
// hands it the completion events (take_event) and keeps it informed of the
// window's size.
#pragma once

#include "host/common/scale.h"
#include "platform/win16.h"

#include <cstdint>
#include <functional>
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
    // Only these rectangles of the screen show from now on, black around
    // them (none: all of it).
    void show_only(const RECT* rects, size_t n);
    // No more than one frame this often.
    void set_frame_ms(uint64_t ms);
    // Called between the bands of a large rectangle or a whole frame, whose
    // writes may wait long for a busy server: whatever must not wait that
    // long (the guard's restoring of the windows) is done there.
    void set_between_bands(std::function<void()> f);

    // Everything is shown again with the next frame (an exposure).
    void show_all();
    // Something waits to be shown.
    bool has_work() const;
    // Sends what changed, when a frame is due.
    void present(uint64_t now_ms);
    // When the last frame went out (0: none yet).
    uint64_t last_present() const;

    // The host's sleep: until timeout_ms from now (UINT64_MAX: no limit), a
    // frame held back to keep the rate falls due (unless the wait ends
    // within a frame of it anyway, so that a program drawing on a timer
    // gets its frames on its ticks), or a signal ends the program (over a
    // short wait, one that came just before it is seen as it ends). Only a
    // wait longer than latency_ms also watches the display: after a shorter
    // one the events are read when it ends (read_due), and a frame's
    // completion wakes nobody. The host's latency is what its events may
    // wait: while another connection brings the input, a timer of up to
    // that interval wakes the saver once a tick.
    // What was asked of the server goes out first; whatever Xlib holds
    // already is not waited for. True when the display was watched.
    // Another descriptor (a second connection) may be watched all along;
    // *extra_ready then says whether it woke the rest.
    bool rest(uint64_t now_ms, uint64_t timeout_ms, uint64_t latency_ms = kReadLatencyMs, int extra_fd = -1,
              bool* extra_ready = nullptr);
    // Whether the host should read the connection now, after a rest: when
    // the display was watched, when it was last read latency_ms ago or more
    // (kReadLatencyMs: with a 10 ms timer, every other tick), when a frame
    // waits for the last one's completion, or when Xlib holds events
    // already.
    bool read_due(uint64_t now_ms, uint64_t last_read_ms, bool watched, uint64_t latency_ms = kReadLatencyMs) const;
    static constexpr uint64_t kReadLatencyMs = 20;
    // A frame is due but waits for the last one's completion, which has
    // most likely come by now.
    bool frame_waits(uint64_t now_ms) const;

    // True when e was the completion of this presenter's last frame.
    bool take_event(const _XEvent& e);
    // The server may still read the last frame's shared image: its
    // completion is still to come. A whole frame goes without one.
    bool in_flight() const;
    bool shared_memory() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};
