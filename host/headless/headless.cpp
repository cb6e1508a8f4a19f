// The headless host: a virtual clock, scripted input and a readable screen.
#include "host/headless/headless.h"

#include <string>

#include "host/common/signals.h"

HeadlessHost::HeadlessHost(const Options& o)
{
    PlatformConfig config;
    config.screen_width = o.width;
    config.screen_height = o.height;
    config.windows_directory = o.windows_directory.c_str();
    PlatformHostCallbacks cb;
    // The static callbacks get the host back through this pointer, so it must stay at the same
    // address until platform_stop().
    cb.ctx = this;
    cb.now_ms = &HeadlessHost::now_cb;
    cb.wait = &HeadlessHost::wait_cb;
    cb.pump = &HeadlessHost::pump_cb;
    platform_start(config, cb);
    if (o.pin_time_of_day) platform_pin_time_of_day(o.time_of_day_sec, o.time_of_day_ms);
}

HeadlessHost::~HeadlessHost() { platform_stop(); }

// Reading the clock does not move it: a program that polls the time without waiting sees it stand
// still.
uint64_t HeadlessHost::now_cb(void* ctx) { return static_cast<HeadlessHost*>(ctx)->now_; }

void HeadlessHost::pump_cb(void* ctx)
{
    if (end_signal_caught()) platform_end_program();
    static_cast<HeadlessHost*>(ctx)->run_due();
}

// Jumps the clock to whichever comes first, the deadline or the next scripted event, and returns.
// At 100 with an event at 250 and a deadline of 400, the clock goes to 250 and the event runs; the
// rest of the wait is left to the caller.
void HeadlessHost::wait_cb(void* ctx, uint64_t deadline, bool forever)
{
    auto* self = static_cast<HeadlessHost*>(ctx);
    if (end_signal_caught()) {
        platform_end_program();
        return;
    }
    uint64_t t;
    bool scripted = self->next_event(&t);
    if (scripted && (forever || t <= deadline)) {
        // An event scheduled in the past runs now; the clock does not go back.
        if (t > self->now_) self->now_ = t;
        self->run_due();
        return;
    }
    if (!forever) {
        if (deadline > self->now_) self->now_ = deadline;
        self->run_due();
        return;
    }
    // Nothing would ever wake the program: end the run rather than hang.
    self->stalled_ = true;
    PostQuitMessage(0);
}

bool HeadlessHost::next_event(uint64_t* t) const
{
    if (events_.empty()) return false;
    *t = events_.begin()->first.first;
    return true;
}

void HeadlessHost::run_due()
{
    while (!events_.empty() && events_.begin()->first.first <= now_) {
        // Taken out of the queue before it runs, because an action may schedule others. One that
        // is due already runs in this same loop.
        auto action = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        action();
    }
}

void HeadlessHost::at(uint64_t t, std::function<void()> action)
{
    // The sequence number keeps actions of the same time in the order they were added, so key_at's
    // press comes before its release.
    events_.emplace(std::make_pair(t, seq_++), std::move(action));
}

void HeadlessHost::key_down_at(uint64_t t, WORD vk)
{
    at(t, [vk] { platform_key_down(vk); });
}

void HeadlessHost::key_up_at(uint64_t t, WORD vk)
{
    at(t, [vk] { platform_key_up(vk); });
}

void HeadlessHost::key_at(uint64_t t, WORD vk)
{
    key_down_at(t, vk);
    key_up_at(t, vk);
}

void HeadlessHost::char_at(uint64_t t, BYTE ch)
{
    at(t, [ch] { platform_char(ch); });
}

void HeadlessHost::move_at(uint64_t t, int x, int y)
{
    at(t, [x, y] { platform_mouse_move(x, y); });
}

void HeadlessHost::button_at(uint64_t t, PlatformButton b, bool down)
{
    at(t, [b, down] { platform_mouse_button(b, down); });
}

void HeadlessHost::click_at(uint64_t t, PlatformButton b)
{
    button_at(t, b, true);
    button_at(t, b, false);
}

void HeadlessHost::stop_at(uint64_t t, std::function<void()> action)
{
    if (!action) action = [] { platform_end_program(); };
    at(t, std::move(action));
}

void HeadlessHost::close_at(uint64_t t)
{
    at(t, [] { platform_request_close(); });
}

int HeadlessHost::run_winmain(int (*winmain)(HINSTANCE, HINSTANCE, LPSTR, int), HINSTANCE instance, const char* cmdline,
                              HINSTANCE previous, int show)
{
    // A writable copy for WinMain's LPSTR; a null command line becomes an empty one.
    std::string line = cmdline ? cmdline : "";
    return winmain(instance, previous, line.data(), show);
}

// Empties the message queue before each step of the clock, so everything due at a moment is
// handled before time goes on. False means WM_QUIT came first, with its code kept in quit_code_.
bool HeadlessHost::run_until(uint64_t t)
{
    for (;;) {
        MSG m;
        if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                quit_code_ = (int)m.wParam;
                return false;
            }
            TranslateMessage(&m);
            DispatchMessage(&m);
            continue;
        }
        if (now_ >= t) return true;
        // The nearest of the target, the next timer and the next event: with 1000, 300 and 200 the
        // clock goes to 200.
        uint64_t next = t, e;
        uint64_t due;
        if (platform_next_timer_due(&due) && due < next) next = due;
        if (next_event(&e) && e < next) next = e;
        if (next > now_) now_ = next;
        run_due();
    }
}

// Moves the clock in one jump: events passed over run in order but all see the new time, and
// messages are left in the queue.
void HeadlessHost::advance(uint64_t ms)
{
    now_ += ms;
    run_due();
}

void HeadlessHost::dispatch_pending()
{
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            quit_code_ = (int)m.wParam;
            PostQuitMessage(quit_code_);  // left for the loop that owns it
            return;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

uint32_t HeadlessHost::pixel(int x, int y) const
{
    PlatformScreen s = platform_screen();
    // Outside the screen the answer is 0, the same as for a black pixel.
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
    return s.rgb_at(x, y);
}

std::vector<uint32_t> HeadlessHost::screenshot() const
{
    PlatformScreen s = platform_screen();
    // Row by row from the top, without padding: pixel (x, y) is at y * width + x.
    std::vector<uint32_t> out;
    out.reserve((size_t)s.width * s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) out.push_back(s.rgb_at(x, y));
    return out;
}
