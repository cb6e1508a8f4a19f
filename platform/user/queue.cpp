// USER: the message queue, sent and posted messages, and timers.
#include "platform/host.h"
#include "platform/user/user_state.h"

namespace plat {

namespace {

// Keeps the posted messages, the quit flag and the timers in the shared user state, and hands them
// to the program one at a time. GetMessage, PeekMessage and WaitMessage all go through peek, which
// tries its sources in a fixed order: posted messages, quit, input, painting, then timers. When
// peek finds nothing, wait_for_work lets the host sleep until the next timer is due, and the
// caller looks again. DispatchMessage then passes a message to its window or to a timer's
// procedure, while SendMessage skips the queue altogether.
constexpr size_t kMaxTimers = 32;

// A range of 0 to 0 means no range at all, so every message passes.
bool in_range(UINT msg, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (msg >= lo && msg <= hi); }

bool for_window(HWND msg_hwnd, HWND filter) { return !filter || msg_hwnd == filter || is_descendant(filter, msg_hwnd); }

// Milliseconds since the start, cut to 32 bits, so the value wraps to 0 after about 49.7 days.
DWORD message_time(uint64_t t) { return (DWORD)(t - g->start_ms); }

MSG make_msg(HWND h, UINT m, WPARAM w, LPARAM l, uint64_t now)
{
    MSG msg{};
    msg.hwnd = h;
    msg.message = m;
    msg.wParam = w;
    msg.lParam = l;
    msg.time = message_time(now);
    msg.pt.x = (int16_t)user->pointer_x;
    msg.pt.y = (int16_t)user->pointer_y;
    return msg;
}

MSG make_msg(HWND h, UINT m, WPARAM w, LPARAM l) { return make_msg(h, m, w, l, now_ms()); }

// Runs for messages that are merely peeked at as well as for removed ones, so GetMessagePos and
// GetMessageTime describe the last message seen. The position packs x in the low word and y in the
// high word.
void note_taken(const MSG& m)
{
    user->last_msg_time = (LONG)m.time;
    user->last_msg_pos = (DWORD)MAKELONG(m.pt.x, m.pt.y);
}

// With due_only false, now is ignored and timers still in the future count too; wait_for_work uses
// it that way. Of two timers due at the same moment, the one set first wins. The pointer goes into
// user->timers, so it must not be kept across a call that adds or removes timers.
Timer* earliest_due(HWND filter, uint64_t now, bool due_only)
{
    Timer* best = nullptr;
    for (Timer& t : user->timers) {
        if (!for_window(t.hwnd, filter)) continue;
        if (due_only && t.due > now) continue;
        if (!best || t.due < best->due) best = &t;
    }
    return best;
}

// Never waits: it returns false when no source has a match. With remove false, a posted message,
// the quit flag or a due timer stays as it was and is found again by the next call.
bool peek(MSG* out, HWND filter, UINT lo, UINT hi, bool remove)
{
    frame_rate_look();
    // The host is pumped before the checks below, so whatever it changes in the user state counts
    // in this same call.
    if (g->host.pump) g->host.pump(g->host.ctx);
    if (user->end_requested) end_program_now();
    if (user->pointer_check) {
        user->pointer_check = false;
        if (user->pointer_lost)
            user->last_pointer_window = 0;  // the pointer is over none of them
        else if (window_at(user->pointer_x, user->pointer_y) != user->last_pointer_window)
            queue_pointer_move();
    }

    // Posted messages are appended at the back and searched from the front, so they come out in
    // posting order; those the filter rejects keep their place.
    for (auto it = user->posted.begin(); it != user->posted.end(); ++it) {
        if (!for_window(it->hwnd, filter) || !in_range(it->message, lo, hi)) continue;
        *out = *it;
        // The message has been copied out by now, since erasing makes the iterator useless.
        if (remove) user->posted.erase(it);
        note_taken(*out);
        return true;
    }

    // The quit message passes every filter, so that no loop can miss it.
    if (user->quit) {
        *out = make_msg(0, WM_QUIT, (WPARAM)user->quit_code, 0);
        if (remove) user->quit = false;
        note_taken(*out);
        return true;
    }

    if (take_input(out, filter, lo, hi, remove)) {
        note_taken(*out);
        return true;
    }

    paint_frames();
    if (in_range(WM_PAINT, lo, hi))
        if (HWND p = next_window_to_paint(filter)) {
            *out = make_msg(p, WM_PAINT, 0, 0);
            // The remove flag plays no part for paint messages; nothing is taken off a queue here.
            note_taken(*out);
            return true;
        }

    if (in_range(WM_TIMER, lo, hi)) {
        uint64_t now = now_ms();
        // For a due time of 1000, an interval of 100 and a clock at 1250, removal moves the due
        // time on by 100 * (250 / 100 + 1) = 300 to 1300, which is the first beat after now.
        if (Timer* t = earliest_due(filter, now, true)) {
            *out = make_msg(t->hwnd, WM_TIMER, t->id, (LPARAM)t->proc, now);
            // The timer keeps its beat; periods that passed while the program
            // was busy are one message, not a backlog.
            if (remove) t->due += t->interval * ((now - t->due) / t->interval + 1);
            note_taken(*out);
            return true;
        }
    }
    return false;
}

void wait_for_work(HWND filter, UINT lo, UINT hi)
{
    if (!g->host.wait) return;
    // A timer matters only if the caller's range lets WM_TIMER through; otherwise the host is
    // told, by the last argument, that there is no due time to wake for.
    Timer* t = in_range(WM_TIMER, lo, hi) ? earliest_due(filter, 0, false) : nullptr;
    g->host.wait(g->host.ctx, t ? t->due : 0, t == nullptr);
}

}  // namespace

void drop_window_messages(HWND h)
{
    // Matches this one handle; messages for child windows stay until they are dropped for their
    // own handles.
    std::erase_if(user->posted, [h](const MSG& m) { return m.hwnd == h; });
}

void kill_window_timers(HWND h)
{
    std::erase_if(user->timers, [h](const Timer& t) { return t.hwnd == h; });
}

}  // namespace plat

using namespace plat;

LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return send(h, msg, wp, lp); }

BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (h == HWND_BROADCAST) {
        // Each top-level window gets its own copy, and the call succeeds even if there are none.
        for (HWND t : user->toplevel) user->posted.push_back(make_msg(t, msg, wp, lp));
        return TRUE;
    }
    // A null window is allowed: the message is queued for the program's own loop, and
    // DispatchMessage ignores it.
    if (h && !win(h)) return FALSE;
    user->posted.push_back(make_msg(h, msg, wp, lp));
    return TRUE;
}

void PostQuitMessage(int code)
{
    // Sets a flag instead of queueing a message, so posted messages that match the filter still
    // come out before the quit.
    user->quit = true;
    user->quit_code = code;
}

BOOL GetMessage(LPMSG msg, HWND filter, UINT lo, UINT hi)
{
    if (!msg) return FALSE;
    for (;;) {
        if (peek(msg, filter, lo, hi, true)) return msg->message != WM_QUIT;
        if (!g->host.wait) {
            // No host to wait on: nothing will ever come, so end the loop.
            *msg = make_msg(0, WM_QUIT, 0, 0);
            return FALSE;
        }
        wait_for_work(filter, lo, hi);
    }
}

BOOL PeekMessage(LPMSG msg, HWND filter, UINT lo, UINT hi, UINT flags)
{
    if (!msg) return FALSE;
    // Any flag bits other than PM_REMOVE have no effect.
    return peek(msg, filter, lo, hi, (flags & PM_REMOVE) != 0);
}

void WaitMessage(void)
{
    MSG m;
    // Looks without removing, so the message that ends the wait is still there for the next
    // GetMessage.
    while (!peek(&m, 0, 0, 0, false)) {
        if (!g->host.wait) return;
        wait_for_work(0, 0, 0);
    }
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a timer that still runs with this procedure is called.
        for (const Timer& t : user->timers)
            if (t.hwnd == msg->hwnd && t.id == msg->wParam && (LPARAM)t.proc == msg->lParam) {
                // Return straight after the call: the procedure may set or kill timers, and that
                // can leave the loop's reference and iterators dangling.
                t.proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
                return 0;
            }
        return 0;
    }
    // Comes after the timer case, because a timer without a window still has a procedure to call.
    if (!msg->hwnd) return 0;
    return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessagePos(void) { return user->last_msg_pos; }
LONG GetMessageTime(void) { return user->last_msg_time; }
BOOL InSendMessage(void) { return FALSE; }

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) { return proc ? proc(h, msg, wp, lp) : 0; }

UINT SetTimer(HWND h, UINT id, UINT ms, TIMERPROC proc)
{
    if (h && !win(h)) return 0;
    if (fault(PlatformFault::SetTimer)) return 0;
    uint32_t interval = std::max<uint32_t>(ms, kMinTimerInterval);
    if (!h) {
        // A timer without a window gets an id of its own.
        do {
            // Zero is skipped when the counter wraps, since SetTimer returns 0 for failure.
            id = user->next_system_timer_id++;
        } while (!id);
    }
    // Setting a timer again under the same window and id restarts it in place, so it works even
    // when all 32 places are taken.
    for (Timer& t : user->timers)
        if (t.hwnd == h && t.id == id) {
            t.interval = interval;
            t.proc = proc;
            t.due = now_ms() + interval;
            return id ? id : 1;
        }
    if (user->timers.size() >= kMaxTimers) return 0;
    user->timers.push_back({h, id, interval, proc, now_ms() + interval});
    // The result must be nonzero on success, so id 0 is reported as 1. The timer is still stored
    // under 0, and KillTimer needs that 0 to find it.
    return id ? id : 1;
}

BOOL KillTimer(HWND h, UINT id)
{
    auto it = std::find_if(user->timers.begin(), user->timers.end(),
                           [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == user->timers.end()) return FALSE;
    user->timers.erase(it);
    return TRUE;
}

// Looks at the timers of all windows, with no filter. The caller may pass null to learn just
// whether a timer exists; with no timers, due is left unchanged.
bool platform_next_timer_due(uint64_t* due)
{
    Timer* best = nullptr;
    for (Timer& t : user->timers)
        if (!best || t.due < best->due) best = &t;
    if (best && due) *due = best->due;
    return best != nullptr;
}

int platform_live_timers() { return (int)user->timers.size(); }
