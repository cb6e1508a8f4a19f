// The queue: the order in which messages come out, and timers on the
// virtual clock.
#include "tests/platform/fixture.h"
#include "tests/rows.h"

namespace {

using PlatformQueue = PlatformTest;

TEST_F(PlatformQueue, PostedThenQuitThenInputThenPaintThenTimer)
{
    // Away from the pointer, so that its appearance makes no mouse message.
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // Nothing is left to paint, so the WM_PAINT below can only come from the InvalidateRect at 20
    // ms.
    ValidateRect(h, nullptr);
    ASSERT_NE(SetTimer(h, 7, 20, nullptr), 0);
    // At 20 ms everything falls due together.
    host_.at(20, [h] {
        // The calls are deliberately in a different order from the one expected, so the result
        // shows the ranking of the kinds and not the order of arrival.
        platform_key_down('A');
        InvalidateRect(h, nullptr, FALSE);
        PostMessage(h, WM_USER + 1, 0, 0);
        // Posted between two messages yet delivered after both: the quit waits until no posted
        // message is left.
        PostQuitMessage(3);
        PostMessage(h, WM_USER + 2, 0, 0);
    });
    MSG m;
    std::vector<UINT> order;
    for (int i = 0; i < 6; ++i) {
        BOOL more = GetMessage(&m, 0, 0, 0);
        order.push_back(m.message);
        // WM_PAINT keeps coming while part of the window is invalid; without this it would take
        // the place of the timer message.
        if (m.message == WM_PAINT) ValidateRect(h, nullptr);
        if (m.message == WM_QUIT) {
            // WM_QUIT makes GetMessage return zero, and wParam carries the exit code. The loop
            // goes on, as input, paint and timer are still due.
            EXPECT_FALSE(more);
            EXPECT_EQ(m.wParam, 3);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_QUIT, WM_KEYDOWN, WM_PAINT, WM_TIMER}));
    // `m` still holds the last message, the timer's: wParam is its id and the time is that of the
    // virtual clock.
    EXPECT_EQ(m.wParam, 7);
    EXPECT_EQ(m.time, 20u);
}

TEST_F(PlatformQueue, FilteredGetMessageLeavesOtherWindowsMessages)
{
    HWND a = make(WS_POPUP, 0, 0, 10, 10);
    HWND b = make(WS_POPUP, 0, 0, 10, 10);
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER, 2, 0);
    MSG m;
    // The message for `a` is older, but the filter passes over it and leaves it queued.
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2);
    // Any window, but a range of one message. PM_NOREMOVE leaves it in place for the next call to
    // find.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER, WM_USER, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
}

struct Interval {
    const char* name;
    UINT interval;
    // Ticks in ms after SetTimer, up to and including 30.
    std::vector<DWORD> times;
};

// Intervals under 10 ms, 0 included, are raised to 10. 15 is kept and not rounded to a multiple of
// 10, so it ticks twice in 30 ms.
const Interval kIntervals[] = {
    {"0 ms", 0, {10, 20, 30}},   {"1 ms", 1, {10, 20, 30}}, {"9 ms", 9, {10, 20, 30}},
    {"10 ms", 10, {10, 20, 30}}, {"15 ms", 15, {15, 30}},
};

using TimerInterval = Rows<PlatformQueue, Interval>;

TEST_P(TimerInterval, ShortIntervalsRunAtTenMilliseconds)
{
    const Interval& c = GetParam();
    HWND h = make(WS_POPUP, 0, 0, 10, 10);
    std::vector<DWORD> times;
    answer_ = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_TIMER) times.push_back(GetTickCount());
        return std::nullopt;
    };
    uint64_t start = host_.now();
    ASSERT_NE(SetTimer(h, 1, c.interval, nullptr), 0);
    host_.run_until(start + 30);
    // The reference changes the entries in place, from clock readings to times since the start.
    for (DWORD& t : times) t -= (DWORD)start;
    EXPECT_EQ(times, c.times) << "interval " << c.interval;
    DestroyWindow(h);
    // The handler refers to the local `times`, so it is removed before that goes away.
    answer_ = nullptr;
}

INSTANTIATE_TEST_SUITE_P(, TimerInterval, testing::ValuesIn(kIntervals), row_name);

TEST_F(PlatformQueue, ASlowProgramGetsOneTimerMessageNotABacklog)
{
    HWND h = make(WS_POPUP, 0, 0, 10, 10);
    std::vector<DWORD> times;
    answer_ = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_TIMER) return std::nullopt;
        times.push_back(GetTickCount());
        // Moves the clock on from inside the handler: entered at 10, it returns at 45.
        if (times.size() == 1) host_.advance(35);  // the first tick takes 35 ms
        return 0;
    };
    SetTimer(h, 1, 10, nullptr);
    host_.run_until(80);
    // Due at 20, 30 and 40 while the first tick ran: one message at 45, then
    // the beat of 10 ms goes on.
    EXPECT_EQ(times, (std::vector<DWORD>{10, 45, 50, 60, 70, 80}));
}

TEST_F(PlatformQueue, KillTimerStopsItAndSetTimerAgainReplacesIt)
{
    HWND h = make(WS_POPUP, 0, 0, 10, 10);
    std::vector<std::pair<DWORD, WPARAM>> ticks;
    answer_ = [&](HWND, UINT msg, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_TIMER) ticks.emplace_back(GetTickCount(), wp);
        return std::nullopt;
    };
    EXPECT_EQ(SetTimer(h, 200, 10, nullptr), 200);
    // Same window and id, so no second timer arises.
    EXPECT_EQ(SetTimer(h, 200, 25, nullptr), 200);  // the same timer, a new interval
    EXPECT_EQ(platform_live_timers(), 1);
    host_.run_until(50);
    // Only the new interval of 25 shows; the old one of 10 would have ticked at 10, 20 and so on.
    EXPECT_EQ(ticks, (std::vector<std::pair<DWORD, WPARAM>>{{25, 200}, {50, 200}}));
    EXPECT_TRUE(KillTimer(h, 200));
    // Already gone, so there is nothing to stop; the id 201 was never set.
    EXPECT_FALSE(KillTimer(h, 200));
    EXPECT_FALSE(KillTimer(h, 201));
    host_.run_until(200);
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_EQ(platform_live_timers(), 0);

    SetTimer(h, 1, 10, nullptr);
    DestroyWindow(h);
    // Timers end with their window, and a destroyed window cannot get a new one.
    EXPECT_EQ(platform_live_timers(), 0);
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0);
}

// At namespace scope because a timer procedure is a plain function and cannot capture; the test
// empties it first.
std::vector<std::pair<HWND, UINT>> proc_ticks;
void CALLBACK TickProc(HWND h, UINT, UINT id, DWORD) { proc_ticks.emplace_back(h, id); }

TEST_F(PlatformQueue, TimerProcedureIsCalledInsteadOfTheWindow)
{
    proc_ticks.clear();
    HWND h = make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(h, 5, 10, &TickProc);
    // Without a window the id passed in is ignored and a new one is returned, which KillTimer
    // needs later.
    UINT anon = SetTimer(0, 0, 10, &TickProc);
    EXPECT_NE(anon, 0);
    host_.run_until(10);
    EXPECT_EQ(proc_ticks, (std::vector<std::pair<HWND, UINT>>{{h, 5}, {0, anon}}));
    EXPECT_TRUE(of(WM_TIMER).empty());
    // This timer belongs to no window, so destroying `h` would not end it.
    KillTimer(0, anon);
}

std::vector<DWORD> rearmed_ticks;
void CALLBACK RearmingProc(HWND h, UINT, UINT id, DWORD)
{
    rearmed_ticks.push_back(GetTickCount());
    // Replaces the timer that is just being served, with its next tick 50 ms from now: set for
    // 200, it then comes at 250, 300 and on.
    SetTimer(h, id, 50, &RearmingProc);
}

TEST_F(PlatformQueue, ATimerProcedureMaySetItsOwnTimerAnew)
{
    rearmed_ticks.clear();
    HWND h = make(WS_POPUP, 0, 0, 10, 10);
    SetTimer(h, 7, 200, &RearmingProc);
    host_.run_until(400);
    // The first period is the one set from outside, every later one its own.
    EXPECT_EQ(rearmed_ticks, (std::vector<DWORD>{200, 250, 300, 350, 400}));
    EXPECT_EQ(platform_live_timers(), 1);
    EXPECT_TRUE(of(WM_TIMER).empty());
}

TEST_F(PlatformQueue, GetMessageWithNothingToWaitForEndsTheRun)
{
    MSG m;
    // Zero without a WM_QUIT: no message, timer or host event could ever end the wait, so the host
    // notes a stall.
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_TRUE(host_.stalled());
}

}  // namespace
