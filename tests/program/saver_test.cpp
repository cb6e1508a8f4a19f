/*
 * Runs the whole saver on a virtual clock and checks what can be seen from outside: pixels, tick
 * counts, the time of the end, the cursor, the exit code and what is left unreleased. A test
 * writes its settings if it needs any, creates the host, queues input and sampling callbacks at
 * fixed milliseconds, and then calls run(), which returns when the program ends or the stop time
 * comes. The callbacks fill captured locals, so those are read after run(). Whether the saver
 * closed shows in ended_at, which equals the stop time when nothing ended the run sooner.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "tests/program/saver_fixture.h"
#include "tests/rows.h"

namespace {

// Palette indices of the ball bitmap, top row first, as the screen shows them.
const char* const kBall[11] = {
    "00004E4C000", "00EEE4EC400", "0E4EEE4E4E0", "CEEEEEEEE40", "4EEEEE4E444", "E4EEE4E4E44",
    "4E4E4E4E444", "0EEEEEE444C", "0E444E44E40", "00E4E444400", "000C4440000",
};

// The '0' of the bitmap falls to the default and is black like the background, so a ball's corners
// are compared as part of its square.
uint32_t colour(char index)
{
    switch (index) {
    case '4': return 0x000080;
    case 'C': return 0x0000FF;
    case 'E': return 0x00FFFF;
    default: return 0;
    }
}

// The program's clock t advances by 0.1 a tick. Sums of 0.1 are not exact in binary, so the
// quotient is rounded, not truncated: a t a hair under 5.0 still counts as 50 ticks.
int ticks() { return static_cast<int>(std::lround(static_cast<double>(t / 0.1L))); }

TEST_F(SaverTest, BallsAtRestStandOnTheLatticeOnBlack)
{
    // At speed 0 the balls keep their starting places, so the exact pixels are known whatever
    // number of ticks has passed. The interval is left at its default of 10 ms, which puts 5
    // before the first tick and 35 after the third.
    settings("NumberOfBalls=50\nBallSpeed=0");
    std::vector<uint32_t> before_first_tick, after;
    host().at(5, [&] { before_first_tick = host().screenshot(); });
    host().at(35, [&] { after = host().screenshot(); });
    EXPECT_EQ(run("/s", 50), 0);

    // The balls drawn while the window was being created never reach the
    // screen: the window shows itself black after its creation message.
    for (uint32_t p : before_first_tick) ASSERT_EQ(p, 0u);

    // Ball centres. They agree with k * 635 / 8 across and k * 475 / 9 down, rounded down, with k
    // from 1: the third column is 1905 / 8 = 238.
    const int xs[] = {79, 158, 238, 317, 396, 476, 555};
    const int ys[] = {52, 105, 158, 211, 263, 316, 369, 422};
    std::vector<bool> ball_pixel(kWidth * kHeight);
    for (int n = 0; n < 50; n++) {
        // Balls fill the lattice row by row, seven to a row, and 5 is half of the 11-pixel bitmap.
        // Ball 49 is in column 0 of row 7, so its square starts at 74,417.
        const int left = xs[n % 7] - 5, top = ys[n / 7] - 5;
        for (int r = 0; r < 11; r++)
            for (int c = 0; c < 11; c++) {
                ASSERT_EQ(after[(top + r) * kWidth + left + c], colour(kBall[r][c]))
                    << "ball " << n << " " << c << "," << r;
                ball_pixel[(top + r) * kWidth + left + c] = true;
            }
    }
    for (int i = 0; i < kWidth * kHeight; i++)
        if (!ball_pixel[i]) {
            // A fatal check, because a wrong background could otherwise report some 300,000 pixels
            // one by one.
            ASSERT_EQ(after[i], 0u) << i % kWidth << "," << i / kWidth;
        }
}

struct SettingsCase {
    const char* name;
    const char* lines;
    int interval, balls, speed;
};
// A missing key gives the default, a count above 100 is cut to 100, and a 0 is kept as a value in
// its own right, not replaced by the default.
const SettingsCase kSettings[] = {
    {"none", "", 10, 50, 201},
    {"250 balls", "NumberOfBalls=250", 10, 100, 201},
    {"100 balls", "NumberOfBalls=100", 10, 100, 201},
    {"all zero", "NumberOfBalls=0\nTimerInteval=0\nBallSpeed=0", 0, 0, 0},
};
using SaverSettings = Rows<SaverTest, SettingsCase>;

TEST_P(SaverSettings, ComeFromControlIni)
{
    const SettingsCase& c = GetParam();
    settings(c.lines);
    EXPECT_EQ(run("/s", 100), 0) << c.lines;
    // The program's globals keep their values after WinMain returns, until the next SetUp resets
    // them, so they can be read here.
    EXPECT_EQ(wTimerInteval, c.interval) << c.lines;
    EXPECT_EQ(wNrBalls, c.balls) << c.lines;
    EXPECT_EQ(wBallSpeed, c.speed) << c.lines;
    EXPECT_EQ(maxmol, c.balls) << c.lines;
}
INSTANTIATE_TEST_SUITE_P(, SaverSettings, testing::ValuesIn(kSettings), row_name);

// The period seen on the virtual clock: an interval below the platform's
// shortest timer, 0 among them, runs at that.
struct IntervalCase {
    const char* name;
    // Whole periods in 1005 ms: 1005 / 55 gives 18, and an interval of 3 runs at 10 and gives 100.
    int interval, ticks_in_a_second;
};
const IntervalCase kIntervals[] = {
    {"10 ms", 10, 100}, {"50 ms", 50, 20}, {"0 ms", 0, 100},     {"3 ms", 3, 100},
    {"5 ms", 5, 100},   {"55 ms", 55, 18}, {"1000 ms", 1000, 1},
};
using SaverAnimation = Rows<SaverTest, IntervalCase>;

TEST_P(SaverAnimation, RunsAtTheConfiguredInterval)
{
    const IntervalCase& c = GetParam();
    settings("TimerInteval=" + std::to_string(c.interval));
    // No tick count is negative, so a callback that never ran cannot pass for a result.
    int seen = -1;
    // Sampling 5 ms past the full second counts the tick due at 1000 and stays clear of the one
    // due at 1010, so the result does not hang on which of two events at the same moment runs
    // first.
    host().at(1005, [&] { seen = ticks(); });
    run("/s", 1010);
    EXPECT_EQ(seen, c.ticks_in_a_second) << "interval " << c.interval;
    // Ties the table to the platform's constant: if the shortest timer changes, the rows have to
    // change with it.
    EXPECT_EQ(1005 / std::max<int>(c.interval, kMinTimerInterval), c.ticks_in_a_second);
}
INSTANTIATE_TEST_SUITE_P(, SaverAnimation, testing::ValuesIn(kIntervals), row_name);

TEST_F(SaverTest, NoBallsIsABlackScreen)
{
    settings("NumberOfBalls=0");
    std::vector<uint32_t> shot;
    host().at(200, [&] { shot = host().screenshot(); });
    EXPECT_EQ(run("/s", 300), 0);
    // The set of distinct colours must be exactly black. An empty screenshot gives an empty set
    // and fails too.
    EXPECT_EQ(std::set<uint32_t>(shot.begin(), shot.end()), std::set<uint32_t>{0});
}

struct MovementCase {
    const char* name;
    int dx, dy;
    bool closes;
};
const MovementCase kMovements[] = {
    {"3 right", 3, 0, false},        {"2 right 1 down", 2, 1, false}, {"3 up", 0, -3, false},
    {"1 right 1 down", 1, 1, false}, {"2 right 2 down", 2, 2, true},  {"4 right", 4, 0, true},
    {"4 left", -4, 0, true},         {"1 left 3 down", -1, 3, true},
};
using SaverPointer = Rows<SaverTest, MovementCase>;

TEST_P(SaverPointer, MovementsBeyondThreePixelsClose)
{
    const MovementCase& c = GetParam();
    // The window appearing under the pointer is the first movement: it
    // only takes the baseline.
    pointer_at(300, 200);
    host().move_at(200, 300 + c.dx, 200 + c.dy);
    EXPECT_EQ(run("/s", 1000), 0);
    EXPECT_EQ(ended_at < 1000, c.closes) << c.dx << "," << c.dy;
}
INSTANTIATE_TEST_SUITE_P(, SaverPointer, testing::ValuesIn(kMovements), row_name);

// Wherever the pointer rests when the saver starts, a jitter of a pixel or
// two keeps it running and a real movement ends it (or opens the prompt):
// the baseline is where the pointer really is, whether the host knew that
// before the window appeared or learnt it only afterwards.
struct JitterCase {
    // Owned text, unlike the other tables' names, because jitter_rows() puts each name together at
    // run time.
    std::string name;
    int x, y, dx, dy;
    // With protection on, this means that the prompt opens, not that the run ends.
    bool ends;
    bool late = false;  // the host learns where the pointer is only after the window shows
    bool protect = false;
};
std::vector<JitterCase> jitter_rows()
{
    const JitterCase base[] = {
        {"at 100,100, 1 right", 100, 100, 1, 0, false},        {"at 100,100, 1 down", 100, 100, 0, 1, false},
        {"at 900,700, 1 right 1 down", 900, 700, 1, 1, false}, {"at the centre, 1 right", 512, 384, 1, 0, false},
        {"at 100,100, no length", 100, 100, 0, 0, false},      {"at 100,100, 4 right", 100, 100, 4, 0, true},
        {"at 900,700, 2 right 2 down", 900, 700, 2, 2, true},
    };
    // Seven base rows, each early or late and with or without protection, make 28. The suffixes
    // keep their names distinct.
    std::vector<JitterCase> rows;
    for (bool late : {false, true})
        for (bool protect : {false, true})
            for (JitterCase c : base) {
                c.name += late ? ", seen after the start" : ", placed before the start";
                if (protect) c.name += ", protected";
                c.late = late;
                c.protect = protect;
                rows.push_back(c);
            }
    return rows;
}
using SaverJitter = Rows<SaverTest, JitterCase>;

TEST_P(SaverJitter, EndsOnlyOnARealMovement)
{
    const JitterCase& c = GetParam();
    if (c.protect)
        protect("secret");
    else
        settings("NumberOfBalls=10");
    // The size counts only in the call that creates the host, so this has to come before any other
    // use of host() or pointer_at(). The points at 900,700 would lie outside the default 640 by
    // 480.
    host(1024, 768);
    if (c.late) {
        // The move at 100 is then the first the host hears of the pointer. It must set the
        // baseline and no more, however far it seems to jump; the move at 500 is the one under
        // test.
        platform_lose_pointer();
        host().move_at(100, c.x, c.y);
    } else {
        pointer_at(c.x, c.y);
    }
    host().move_at(500, c.x + c.dx, c.y + c.dy);
    bool prompt = false;
    // Nobody answers the prompt, so a protected run goes on to its stop time either way and
    // ended_at tells nothing. The active window does: while the prompt is up it is not the
    // saver's.
    host().at(900, [&] { prompt = GetActiveWindow() != hMainWindow; });
    EXPECT_EQ(run("/s", 1000), 0);
    if (c.protect)
        EXPECT_EQ(prompt, c.ends);
    else
        EXPECT_EQ(ended_at < 1000, c.ends);
}
INSTANTIATE_TEST_SUITE_P(, SaverJitter, testing::ValuesIn(jitter_rows()), row_name);

TEST_F(SaverTest, SmallMovementsAddUpFromTheBaseline)
{
    pointer_at(300, 200);
    // One pixel every 100 ms from 200 on. If each move became the new baseline, no step would ever
    // exceed one pixel and the saver would run to 2000.
    for (int i = 1; i <= 6; i++) host().move_at(100 + 100 * i, 300 + i, 200);
    EXPECT_EQ(run("/s", 2000), 0);
    EXPECT_EQ(ended_at, 500u);  // the fourth move, 4 pixels away
}

struct InputCase {
    const char* name;
    std::function<void(HeadlessHost&)> input;
    bool closes;
};
// Presses close and releases do not. A character without its key press does not count either.
const InputCase kInputs[] = {
    {"key down", [](HeadlessHost& h) { h.key_down_at(100, 'A'); }, true},
    {"Alt down", [](HeadlessHost& h) { h.key_down_at(100, VK_MENU); }, true},
    {"key up alone", [](HeadlessHost& h) { h.key_up_at(100, 'A'); }, false},
    {"character alone", [](HeadlessHost& h) { h.char_at(100, 'a'); }, false},
    {"left button", [](HeadlessHost& h) { h.button_at(100, PLATFORM_BUTTON_LEFT, true); }, true},
    {"right button", [](HeadlessHost& h) { h.button_at(100, PLATFORM_BUTTON_RIGHT, true); }, true},
    {"middle button", [](HeadlessHost& h) { h.button_at(100, PLATFORM_BUTTON_MIDDLE, true); }, true},
    {"button up alone", [](HeadlessHost& h) { h.button_at(100, PLATFORM_BUTTON_LEFT, false); }, false},
    {"deactivation before any movement", [](HeadlessHost& h) { h.at(100, [] { platform_app_activate(false); }); },
     false},
};
using SaverInput = Rows<SaverTest, InputCase>;

TEST_P(SaverInput, KeysAndButtonsClose)
{
    const InputCase& c = GetParam();
    // The input is queued before the run starts, and host() creates the platform it is queued on.
    c.input(host());
    EXPECT_EQ(run("/s", 1000), 0) << c.name;
    EXPECT_EQ(ended_at < 1000, c.closes) << c.name;
}
INSTANTIATE_TEST_SUITE_P(, SaverInput, testing::ValuesIn(kInputs), row_name);

// The pointer starts in the top left corner; the saver window appearing
// under it takes the baseline there, so a later jump across the screen
// closes, but the first one alone does not.
TEST_F(SaverTest, TheFirstMovementNeverCloses)
{
    pointer_at(0, 0);
    EXPECT_EQ(run("/s", 300), 0);
    EXPECT_EQ(ended_at, 300u);
}

TEST_F(SaverTest, AJumpAfterTheFirstMovementCloses)
{
    host().move_at(100, 600, 400);
    EXPECT_EQ(run("/s", 300), 0);
    EXPECT_EQ(ended_at, 100u);
}

struct SystemCommandCase {
    const char* name;
    WPARAM command;
    bool closes;
};
// Windows keeps the low four bits of a system command for its own use, so default handling takes
// SC_CLOSE + 1 for a close as well. The rows expect the exact SC_CLOSE to be ignored and its
// neighbour to end the run.
const SystemCommandCase kSystemCommands[] = {
    {"SC_SCREENSAVE", SC_SCREENSAVE, false},
    {"SC_CLOSE", SC_CLOSE, false},
    {"the one after SC_CLOSE", SC_CLOSE + 1, true},
};
using SaverSystemCommands = Rows<SaverTest, SystemCommandCase>;

TEST_P(SaverSystemCommands, ThoseThatWouldEndTheSaverAreSwallowed)
{
    const SystemCommandCase& c = GetParam();
    // hMainWindow is read when the callback runs, because the window does not exist yet when it is
    // queued.
    host().at(100, [&] { PostMessage(hMainWindow, WM_SYSCOMMAND, c.command, 0); });
    EXPECT_EQ(run("/s", 1000), 0);
    EXPECT_EQ(ended_at < 1000, c.closes) << std::hex << c.command;
}
INSTANTIATE_TEST_SUITE_P(, SaverSystemCommands, testing::ValuesIn(kSystemCommands), row_name);

struct NudgeCase {
    const char* name;
    int x, y, end_x, end_y;
};
// The nudge is not one fixed offset: 300,200 goes one right and one up, 639,479 one left and one
// up, and 639,0 stays where it is.
const NudgeCase kNudges[] = {
    {"inside", 300, 200, 301, 199},
    {"bottom right corner", 639, 479, 638, 478},
    {"top right corner", 639, 0, 639, 0},
    {"top left corner", 0, 0, 1, 0},
};
using SaverCursor = Rows<SaverTest, NudgeCase>;

TEST_P(SaverCursor, AButtonPressNudgesIt)
{
    const NudgeCase& c = GetParam();
    pointer_at(c.x, c.y);
    host().button_at(100, PLATFORM_BUTTON_LEFT, true);
    EXPECT_EQ(run("/s", 1000), 0);
    const PlatformCursor cursor = platform_cursor();
    EXPECT_EQ(cursor.x, c.end_x) << c.x << "," << c.y;
    EXPECT_EQ(cursor.y, c.end_y) << c.x << "," << c.y;
}
INSTANTIATE_TEST_SUITE_P(, SaverCursor, testing::ValuesIn(kNudges), row_name);

TEST_F(SaverTest, TheCursorIsHiddenAndEverythingIsReleasedAtTheEnd)
{
    bool hidden = false;
    pointer_at(300, 200);
    host().at(100, [&] { hidden = !platform_cursor().visible; });
    EXPECT_EQ(run("/s", 500), 0);
    EXPECT_TRUE(hidden);
    // Counted while the host still exists, before TearDown drops it, so whatever is left over is
    // the program's own.
    EXPECT_EQ(platform_live_dcs(), 0);
    EXPECT_EQ(platform_live_gdi_objects(), 0);
    EXPECT_EQ(platform_live_proc_instances(), 0);
    EXPECT_EQ(platform_live_windows(), 0);
    EXPECT_EQ(platform_live_timers(), 0);
    EXPECT_EQ(platform_live_hooks(), 0);
}

TEST_F(SaverTest, ProtectionWithoutAPromptKeepsTheSaverRunning)
{
    // When the prompt cannot be shown, the gate refuses: the saver goes on
    // and the next trigger asks again.
    settings("PWProtected=1");
    host();
    platform_fail(PlatformFault::DialogBox, -1);
    int ticks_at_second_key = 0;
    host().key_down_at(100, 'A');
    host().key_down_at(300, 'B');
    host().at(400, [&] { ticks_at_second_key = ticks(); });
    EXPECT_EQ(run("/s", 500), 0);
    EXPECT_EQ(ended_at, 500u);
    // At 10 ms a tick, about 40 have run by 400; 39 allows for the tick due at that very moment.
    // An animation stopped by the first key would show about 10, by the second about 30.
    EXPECT_GE(ticks_at_second_key, 39);
    EXPECT_FALSE(bClosing);
}

TEST_F(SaverTest, APreviousInstanceEndsSaverModeAtOnce)
{
    host();
    EXPECT_EQ(run("/s", 1000, platform_other_instance()), 0);
    // The program returns before any virtual time passes and without having created a window.
    EXPECT_EQ(ended_at, 0u);
    EXPECT_EQ(hMainWindow, 0);
}

struct ArgumentsCase {
    const char* name;
    const char* cmdline;
    bool saver;
};
// Either case of the letter and a missing slash or dash are accepted, but a trailing blank is
// enough to leave saver mode.
const ArgumentsCase kArguments[] = {
    {"slash s", "/s", true},    {"dash capital S", "-S", true},
    {"s alone", "s", true},     {"slash s and a blank", "/s ", false},
    {"slash c", "/c", false},   {"none", "", false},
    {"slash cx", "/cx", false}, {"a long option", "--anything", false},
};
using SaverArguments = Rows<SaverTest, ArgumentsCase>;

TEST_P(SaverArguments, SelectTheMode)
{
    const ArgumentsCase& c = GetParam();
    const int code = run(c.cmdline, 100);
    EXPECT_EQ(code, c.saver ? 0 : 1) << '"' << c.cmdline << '"';
    // The handle keeps its value after the window is gone, so it tells whether the saver window
    // was ever created.
    EXPECT_EQ(hMainWindow != 0, c.saver) << '"' << c.cmdline << '"';
}
INSTANTIATE_TEST_SUITE_P(, SaverArguments, testing::ValuesIn(kArguments), row_name);

// The platform takes a plain function pointer, which cannot capture, so the calls are recorded in
// a global. It outlives a test and is cleared before use.
std::vector<std::pair<WORD, BOOL>> pen_calls;
void fake_register_pen_app(WORD flags, BOOL reg) { pen_calls.push_back({flags, reg}); }

TEST_F(SaverTest, PenServicesAreToldOfTheStartAndTheEnd)
{
    pen_calls.clear();
    host();
    platform_install_pen_module(fake_register_pen_app);
    EXPECT_EQ(run("/s", 100), 0);
    EXPECT_EQ(pen_calls, (std::vector<std::pair<WORD, BOOL>>{{1, TRUE}, {1, FALSE}}));
}

struct FailureCase {
    const char* name;
    PlatformFault fault;
    int ticks_in_half_a_second;  // -1: no window at all
};
const FailureCase kFailures[] = {
    {"SetTimer", PlatformFault::SetTimer, 0},
    {"RegisterWindowMessage", PlatformFault::RegisterWindowMessage, 50},
    {"LoadBitmap", PlatformFault::LoadBitmap, 50},
    {"RegisterClass", PlatformFault::RegisterClass, -1},
    {"CreateWindow", PlatformFault::CreateWindow, -1},
};
using SaverFailures = Rows<SaverTest, FailureCase>;

TEST_P(SaverFailures, AreSilent)
{
    const FailureCase& c = GetParam();
    host();
    t = 0;
    platform_fail(c.fault, -1);
    // Neither a tick count nor the table's -1, so a callback that never ran is told apart from
    // both.
    int seen = -2;
    host().at(505, [&] { seen = ticks(); });
    EXPECT_EQ(run("/s", 510), 0);
    // Without a window the program ends at time 0 and the callback at 505 never runs, so there are
    // no ticks to compare.
    if (c.ticks_in_half_a_second < 0) {
        EXPECT_EQ(ended_at, 0u) << int(c.fault);
    } else {
        EXPECT_EQ(seen, c.ticks_in_half_a_second) << int(c.fault);
    }
    EXPECT_EQ(platform_live_dcs(), 0);
    EXPECT_EQ(platform_live_proc_instances(), 0);
}
INSTANTIATE_TEST_SUITE_P(, SaverFailures, testing::ValuesIn(kFailures), row_name);

}  // namespace
