// The X11 host's loop: what goes out when the program waits, the display's
// events read and handed on, and the sleep until the next timer, a signal or
// the guard's connection.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <climits>
#include <cstdint>

#include "host/common/clock.h"
#include "host/common/signals.h"
#include "host/x11/x11_errors.h"
#include "host/x11/x11_state.h"

namespace {

// While the program keeps too busy to wait, what it drew is shown this often.
constexpr uint64_t kPresentAtLeastEveryMs = 100;
// The display's connection is read at least this often while the guard
// holds the input.
constexpr uint64_t kGuardedReadMs = 100;

}  // namespace

void X11Host::State::sync_output(uint64_t now)
{
    if (gone) return;
    follow_view();
    presenter.present(now);
    if (setup.mode == Mode::Embedded) return;
    show_pointer();
    hand_over_caption_drag();
    for (int n = platform_take_beeps(); n > 0; n--) XBell(dpy, 0);
}

void X11Host::State::event(XEvent& e)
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
        if (e.xclient.message_type == wm_protocols && Atom(e.xclient.data.l[0]) == wm_delete) platform_request_close();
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
uint64_t X11Host::State::read_latency() const
{
    return guarded && guard.held() ? kGuardedReadMs : X11Presenter::kReadLatencyMs;
}

// Reads what the display sent: one read when something is there (a
// frame's completion is, when the frame waits for it), and no further
// read once its events are taken. What Xlib holds already is counted
// without its lock (QLength): this runs on every tick, on one thread.
void X11Host::State::events(uint64_t now)
{
    last_read = now;
    if (QLength(dpy) == 0 && !presenter.frame_waits(now)) {
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return;
    }
    for (int n = XEventsQueued(dpy, QueuedAfterReading); n > 0; n = QLength(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        event(e);
    }
    if (setup.mode == Mode::Embedded && x11_take_window_gone(gas_window())) {
        gone = true;
        end_run();
    }
}

bool X11Host::State::ended()
{
    if (end_signal_caught()) end_run();
    return end_signal_caught() || gone || resized;
}

void X11Host::State::pump()
{
    if (ended()) return;
    open_windows();
    const uint64_t now = monotonic_ms();
    if (guarded) guard.service(now, false);
    if (now - last_read >= read_latency() || presenter.frame_waits(now)) events(now);
    if (now - presenter.last_present() >= kPresentAtLeastEveryMs) sync_output(now);
}

void X11Host::State::wait(uint64_t deadline, bool forever)
{
    if (ended()) return;
    open_windows();
    // One reading of the clock before the sleep and one after it: what
    // goes out in between takes microseconds.
    uint64_t now = monotonic_ms();
    sync_output(now);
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
    const bool watched = presenter.rest(now, timeout, read_latency(), guarded ? guard.fd() : -1, &guard_ready);
    if (ended()) return;
    now = monotonic_ms();
    if (guarded && guard_ready) guard.service(now, true);
    if (presenter.read_due(now, last_read, watched, read_latency())) events(now);
}
