#include <cmath>
#include <set>

#include "platform/host.h"
#include "tests/program/saver_fixture.h"

namespace {

// Palette indices of the ball bitmap, top row first, as the screen shows them.
const char* const kBall[11] = {
    "00004E4C000", "00EEE4EC400", "0E4EEE4E4E0", "CEEEEEEEE40", "4EEEEE4E444", "E4EEE4E4E44",
    "4E4E4E4E444", "0EEEEEE444C", "0E444E44E40", "00E4E444400", "000C4440000",
};

uint32_t colour(char index)
{
    switch (index) {
    case '4': return 0x000080;
    case 'C': return 0x0000FF;
    case 'E': return 0x00FFFF;
    default: return 0;
    }
}

int ticks() { return static_cast<int>(std::lround(static_cast<double>(t / 0.1L))); }

}  // namespace

TEST_F(SaverTest, BallsAtRestStandOnTheLatticeOnBlack)
{
    settings("NumberOfBalls=50\nBallSpeed=0");
    std::vector<uint32_t> before_first_tick, after;
    host().at(5, [&] { before_first_tick = host().screenshot(); });
    host().at(35, [&] { after = host().screenshot(); });
    EXPECT_EQ(run("/s", 50), 0);

    // The balls drawn while the window was being created never reach the
    // screen: the window shows itself black after its creation message.
    for (uint32_t p : before_first_tick) ASSERT_EQ(p, 0u);

    const int xs[] = {79, 158, 238, 317, 396, 476, 555};
    const int ys[] = {52, 105, 158, 211, 263, 316, 369, 422};
    std::vector<bool> ball_pixel(kWidth * kHeight);
    for (int n = 0; n < 50; n++) {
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
            ASSERT_EQ(after[i], 0u) << i % kWidth << "," << i / kWidth;
        }
}

TEST_F(SaverTest, SettingsComeFromControlIni)
{
    struct Case {
        const char* lines;
        int interval, balls, speed;
    } cases[] = {
        {"", 10, 50, 201},
        {"NumberOfBalls=250", 10, 100, 201},
        {"NumberOfBalls=100", 10, 100, 201},
        {"NumberOfBalls=0\nTimerInteval=0\nBallSpeed=0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        settings(c.lines);
        EXPECT_EQ(run("/s", 100), 0) << c.lines;
        EXPECT_EQ(wTimerInteval, c.interval) << c.lines;
        EXPECT_EQ(wNrBalls, c.balls) << c.lines;
        EXPECT_EQ(wBallSpeed, c.speed) << c.lines;
        EXPECT_EQ(maxmol, c.balls) << c.lines;
        TearDown();
    }
}

TEST_F(SaverTest, AnimationRunsAtTheConfiguredInterval)
{
    struct Case {
        int interval, ticks_in_a_second;
    } cases[] = {{10, 100}, {50, 20}, {0, 100}, {3, 100}, {1000, 1}};
    for (const Case& c : cases) {
        SetUp();
        settings("TimerInteval=" + std::to_string(c.interval));
        int seen = -1;
        host().at(1005, [&] { seen = ticks(); });
        run("/s", 1010);
        EXPECT_EQ(seen, c.ticks_in_a_second) << "interval " << c.interval;
        TearDown();
    }
}

TEST_F(SaverTest, NoBallsIsABlackScreen)
{
    settings("NumberOfBalls=0");
    std::vector<uint32_t> shot;
    host().at(200, [&] { shot = host().screenshot(); });
    EXPECT_EQ(run("/s", 300), 0);
    EXPECT_EQ(std::set<uint32_t>(shot.begin(), shot.end()), std::set<uint32_t>{0});
}

TEST_F(SaverTest, PointerMovementsBeyondThreePixelsClose)
{
    struct Case {
        int dx, dy;
        bool closes;
    } cases[] = {{3, 0, false}, {2, 1, false}, {0, -3, false}, {1, 1, false},
                 {2, 2, true},  {4, 0, true},  {-4, 0, true},  {-1, 3, true}};
    for (const Case& c : cases) {
        SetUp();
        // The window appearing under the pointer is the first movement: it
        // only takes the baseline.
        pointer_at(300, 200);
        host().move_at(200, 300 + c.dx, 200 + c.dy);
        EXPECT_EQ(run("/s", 1000), 0);
        EXPECT_EQ(ended_at < 1000, c.closes) << c.dx << "," << c.dy;
        TearDown();
    }
}

TEST_F(SaverTest, SmallMovementsAddUpFromTheBaseline)
{
    pointer_at(300, 200);
    for (int i = 1; i <= 6; i++) host().move_at(100 + 100 * i, 300 + i, 200);
    EXPECT_EQ(run("/s", 2000), 0);
    EXPECT_EQ(ended_at, 500u);  // the fourth move, 4 pixels away
}

TEST_F(SaverTest, KeysAndButtonsClose)
{
    struct Case {
        const char* what;
        std::function<void(HeadlessHost&)> input;
        bool closes;
    } cases[] = {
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
    for (const Case& c : cases) {
        SetUp();
        c.input(host());
        EXPECT_EQ(run("/s", 1000), 0) << c.what;
        EXPECT_EQ(ended_at < 1000, c.closes) << c.what;
        TearDown();
    }
}

TEST_F(SaverTest, TheFirstMovementNeverCloses)
{
    // The pointer starts in the top left corner; the saver window appearing
    // under it takes the baseline there, so a later jump across the screen
    // closes, but the first one alone does not.
    pointer_at(0, 0);
    EXPECT_EQ(run("/s", 300), 0);
    EXPECT_EQ(ended_at, 300u);
    TearDown();
    SetUp();
    host().move_at(100, 600, 400);
    EXPECT_EQ(run("/s", 300), 0);
    EXPECT_EQ(ended_at, 100u);
}

TEST_F(SaverTest, SystemCommandsThatWouldEndTheSaverAreSwallowed)
{
    struct Case {
        WPARAM command;
        bool closes;
    } cases[] = {{SC_SCREENSAVE, false}, {SC_CLOSE, false}, {SC_CLOSE + 1, true}};
    for (const Case& c : cases) {
        SetUp();
        host().at(100, [&] { PostMessage(hMainWindow, WM_SYSCOMMAND, c.command, 0); });
        EXPECT_EQ(run("/s", 1000), 0);
        EXPECT_EQ(ended_at < 1000, c.closes) << std::hex << c.command;
        TearDown();
    }
}

TEST_F(SaverTest, AButtonPressNudgesTheCursor)
{
    struct Case {
        int x, y, end_x, end_y;
    } cases[] = {{300, 200, 301, 199}, {639, 479, 638, 478}, {639, 0, 639, 0}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        SetUp();
        pointer_at(c.x, c.y);
        host().button_at(100, PLATFORM_BUTTON_LEFT, true);
        EXPECT_EQ(run("/s", 1000), 0);
        const PlatformCursor cursor = platform_cursor();
        EXPECT_EQ(cursor.x, c.end_x) << c.x << "," << c.y;
        EXPECT_EQ(cursor.y, c.end_y) << c.x << "," << c.y;
        TearDown();
    }
}

TEST_F(SaverTest, TheCursorIsHiddenAndEverythingIsReleasedAtTheEnd)
{
    bool hidden = false;
    pointer_at(300, 200);
    host().at(100, [&] { hidden = !platform_cursor().visible; });
    EXPECT_EQ(run("/s", 500), 0);
    EXPECT_TRUE(hidden);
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
    EXPECT_GE(ticks_at_second_key, 39);
    EXPECT_FALSE(bClosing);
}

TEST_F(SaverTest, APreviousInstanceEndsSaverModeAtOnce)
{
    host();
    EXPECT_EQ(run("/s", 1000, platform_other_instance()), 0);
    EXPECT_EQ(ended_at, 0u);
    EXPECT_EQ(hMainWindow, 0);
}

TEST_F(SaverTest, ArgumentsSelectTheMode)
{
    struct Case {
        const char* cmdline;
        bool saver;
    } cases[] = {{"/s", true},  {"-S", true}, {"s", true},    {"/s ", false},
                 {"/c", false}, {"", false},  {"/cx", false}, {"--anything", false}};
    for (const Case& c : cases) {
        SetUp();
        const int code = run(c.cmdline, 100);
        EXPECT_EQ(code, c.saver ? 0 : 1) << '"' << c.cmdline << '"';
        EXPECT_EQ(hMainWindow != 0, c.saver) << '"' << c.cmdline << '"';
        TearDown();
    }
}

namespace {
std::vector<std::pair<WORD, BOOL>> pen_calls;
void fake_register_pen_app(WORD flags, BOOL reg) { pen_calls.push_back({flags, reg}); }
}  // namespace

TEST_F(SaverTest, PenServicesAreToldOfTheStartAndTheEnd)
{
    pen_calls.clear();
    host();
    platform_install_pen_module(fake_register_pen_app);
    EXPECT_EQ(run("/s", 100), 0);
    EXPECT_EQ(pen_calls, (std::vector<std::pair<WORD, BOOL>>{{1, TRUE}, {1, FALSE}}));
}

TEST_F(SaverTest, FailuresAreSilent)
{
    struct Case {
        PlatformFault fault;
        int ticks_in_half_a_second;  // -1: no window at all
    } cases[] = {
        {PlatformFault::SetTimer, 0},       {PlatformFault::RegisterWindowMessage, 50}, {PlatformFault::LoadBitmap, 50},
        {PlatformFault::RegisterClass, -1}, {PlatformFault::CreateWindow, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        host();
        t = 0;
        platform_fail(c.fault, -1);
        int seen = -2;
        host().at(505, [&] { seen = ticks(); });
        EXPECT_EQ(run("/s", 510), 0);
        if (c.ticks_in_half_a_second < 0) {
            EXPECT_EQ(ended_at, 0u) << int(c.fault);
        } else {
            EXPECT_EQ(seen, c.ticks_in_half_a_second) << int(c.fault);
        }
        EXPECT_EQ(platform_live_dcs(), 0);
        EXPECT_EQ(platform_live_proc_instances(), 0);
        TearDown();
    }
}
