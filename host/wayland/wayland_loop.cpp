// The loop: the host sleeps in poll() on the connection and the signal pipe
// (host/common/signals.h) until input comes, a deadline passes or the last
// frame has been shown, and reads the connection now and then while the
// program keeps busy without waiting.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "host/common/clock.h"
#include "host/common/signals.h"
#include "host/wayland/wayland_state.h"

namespace {

using State = WaylandHost::State;

// While the program keeps busy and never waits, the connection is still
// read this often.
constexpr uint64_t kReadEveryMs = 5;

void sync_done(void* data, wl_callback* cb, uint32_t)
{
    *static_cast<bool*>(data) = true;
    wl_callback_destroy(cb);
}
constexpr wl_callback_listener kSyncListener = {sync_done};

bool end_on_signal()
{
    if (!end_signal_caught()) return false;
    platform_end_program();
    return true;
}

void sync_output(State& s)
{
    s.present();
    s.show_pointer();
    s.hand_over_caption_drag();
}

}  // namespace

// Waits until the compositor has answered everything asked so far.
bool WaylandHost::State::sync(uint64_t until, std::string* error)
{
    bool done = false;
    wl_callback* cb = wl_display_sync(display);
    wl_callback_add_listener(cb, &kSyncListener, &done);
    while (!done) {
        const uint64_t now = monotonic_ms();
        if (now >= until)
            *error = "no window could be shown on Wayland within 2 seconds: the compositor does not answer";
        else if (!read_connection(int(until - now)))
            *error = connection_error();
        else if (end_signal_caught())
            *error = "ended by a signal while connecting";
        else
            continue;
        if (!done) wl_callback_destroy(cb);
        return false;
    }
    return true;
}

std::string WaylandHost::State::connection_error() const
{
    const int e = wl_display_get_error(display);
    return std::string("the connection to the compositor broke: ") + std::strerror(e ? e : EPIPE);
}

// Dispatches what came, after waiting for it up to timeout_ms (-1: no limit)
// on the connection and the signal pipe; false when the connection broke.
bool WaylandHost::State::read_connection(int timeout_ms)
{
    while (wl_display_prepare_read(display) != 0)
        if (wl_display_dispatch_pending(display) < 0) return false;
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd p[2] = {{wl_display_get_fd(display), POLLIN, 0}, {end_signal_fd(), POLLIN, 0}};
    const int n = poll(p, p[1].fd >= 0 ? 2 : 1, timeout_ms);
    if (n > 0 && (p[0].revents & POLLIN)) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
        if (n > 0 && (p[0].revents & (POLLERR | POLLHUP))) return false;
    }
    last_read = monotonic_ms();
    if (wl_display_dispatch_pending(display) < 0) return false;
    settle_focus();
    return true;
}

// The compositor went away: said once, and the program ends.
void WaylandHost::State::connection_broke()
{
    if (lost) return;
    lost = true;
    std::fprintf(stderr, "molvane: %s\n", connection_error().c_str());
    platform_end_program();
}

void WaylandHost::State::wait(uint64_t deadline, bool forever)
{
    if (end_on_signal()) return;
    open_windows();
    if (lost) return;
    fed = false;
    for (;;) {
        sync_output(*this);
        repeat_keys();
        if (fed || end_on_signal()) return;
        const uint64_t now = monotonic_ms();
        uint64_t until = forever ? UINT64_MAX : deadline;
        if (repeat_key) until = std::min(until, repeat_due);
        if (!forever && now >= deadline) return;
        const int timeout = until == UINT64_MAX ? -1 : until > now ? int(std::min<uint64_t>(until - now, INT_MAX)) : 0;
        if (!read_connection(timeout)) {
            connection_broke();
            return;
        }
        if (lock_gone()) reopen_windows();
        if (fed) {
            sync_output(*this);
            return;
        }
        if (!forever && monotonic_ms() >= deadline) return;
    }
}

void WaylandHost::State::pump()
{
    end_on_signal();
    open_windows();
    if (lost) return;
    if (monotonic_ms() - last_read >= kReadEveryMs && !read_connection(0)) connection_broke();
    if (lock_gone()) reopen_windows();
    repeat_keys();
    sync_output(*this);
}
