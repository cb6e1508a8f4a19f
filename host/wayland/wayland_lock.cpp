// Holding the session for a protected saver. Where the compositor offers
// ext-session-lock-v1 the session is locked: the compositor shows only the
// saver's lock surfaces and gives them all input, and keeps the session
// locked when the saver's process ends in any way but through unlock(), so
// that a kill or a crash never opens it. Where the lock is refused or not
// offered, wlroots' input inhibitor (where offered) keeps every other
// client's input for the run, and the saver says once what it does not hold.
#include <cstdio>

#include "host/common/clock.h"
#include "host/wayland/wayland_state.h"

namespace {

using State = WaylandHost::State;

void lock_locked(void* data, ext_session_lock_v1*) { static_cast<State*>(data)->lock_state = State::Lock::Locked; }
void lock_finished(void* data, ext_session_lock_v1*)
{
    auto* s = static_cast<State*>(data);
    s->lock_state = s->lock_state == State::Lock::Locked ? State::Lock::Ended : State::Lock::Refused;
}
constexpr ext_session_lock_v1_listener kLockListener = {lock_locked, lock_finished};

}  // namespace

void WaylandHost::State::ask_lock()
{
    if (!lock_manager) {
        hold_without_lock("the compositor offers no session lock (ext-session-lock-v1)");
        return;
    }
    lock = ext_session_lock_manager_v1_lock(lock_manager);
    ext_session_lock_v1_add_listener(lock, &kLockListener, this);
    lock_state = Lock::Asked;
}

// A lock that finished: given up, and the session held as it can be without.
void WaylandHost::State::settle_lock()
{
    if (!lock_gone()) return;
    const bool refused = lock_state == Lock::Refused;
    ext_session_lock_v1_destroy(lock);
    lock = nullptr;
    lock_state = Lock::None;
    hold_without_lock(refused ? "the compositor refused the session lock (another locker holds it)"
                              : "the compositor ended the session lock");
}

void WaylandHost::State::hold_without_lock(const char* why)
{
    if (inhibit_manager && !inhibitor) inhibitor = zwlr_input_inhibit_manager_v1_get_inhibitor(inhibit_manager);
    const char* held = layer_shell && inhibitor
                           ? "it stays above every window and keeps every key while it runs, but not once it is killed"
                       : layer_shell ? "it stays above every window and takes the keyboard, but the compositor's own "
                                       "keys still work and a kill of it ends that"
                       : inhibitor   ? "it keeps every key while it runs, but other windows may cover it"
                                     : "its password only keeps the saver from closing";
    std::fprintf(stderr,
                 "molvane: %s, so this saver does not lock the session: %s; lock with the compositor's locker "
                 "(swaylock)\n",
                 why, held);
}

bool WaylandHost::State::unlock(std::string* error)
{
    if (!lock) return true;
    // What the compositor has said of the lock so far, then the lock given
    // back, and a round trip for the compositor to have seen that.
    const uint64_t until = monotonic_ms() + kShowWithinMs;
    if (!sync(until, error)) return false;
    if (lock_state == Lock::Locked)
        ext_session_lock_v1_unlock_and_destroy(lock);
    else
        ext_session_lock_v1_destroy(lock);
    lock = nullptr;
    lock_state = Lock::None;
    return sync(until, error);
}

void WaylandHost::State::destroy_lock()
{
    // A session locked and not given back stays locked: the lock's object
    // goes on this side only (its destroy request would be an error while
    // locked), and the compositor keeps the session locked once the
    // connection closes.
    if (lock && lock_state == Lock::Locked)
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(lock));
    else if (lock)
        ext_session_lock_v1_destroy(lock);
    if (inhibitor) zwlr_input_inhibitor_v1_destroy(inhibitor);
    if (inhibit_manager) zwlr_input_inhibit_manager_v1_destroy(inhibit_manager);
    if (lock_manager) ext_session_lock_manager_v1_destroy(lock_manager);
    lock = nullptr;
    inhibitor = nullptr;
    inhibit_manager = nullptr;
    lock_manager = nullptr;
}
