/*
 * Runs gas_initialiser with chosen ball counts and checks the lattice, draw calls, kicks and clock
 * it leaves behind, then steps gas_iterer to check the first ticks. The balls, bounds, clock and
 * generator are globals, and FakeScreen records the drawing, so each test starts with reset_core.
 * A test that needs particular kicks pins the time of day before gas_initialiser, which seeds the
 * generator from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/core/draw_stub.h"
#include "tests/rows.h"

namespace {

// The balls that received a kick, with the velocity they got.
std::set<int> kicked()
{
    std::set<int> k;
    // A kick is recognised by its non-zero velocity, so this must run before a collision can pass
    // velocity to another ball.
    for (int i = 0; i < maxmol; i++)
        if (a[i].vx != 0 || a[i].vy != 0) k.insert(i);
    return k;
}

}  // namespace

TEST(Startup, FiftyBallsOnTheStandardScreen)
{
    reset_core();
    gas_initialiser(50, 201);
    EXPECT_EQ(maxmol, 50);
    EXPECT_EQ(maxx, 635);
    EXPECT_EQ(maxy, 475);
    EXPECT_EQ(t, 0);

    // Seven columns, the truncated root of 50, split the width into eight parts: 635 * 2 / 8 =
    // 158.75 gives 158. Heights divide by m + 2 = 9, so 475 / 9 gives 52.
    const int xs[] = {79, 158, 238, 317, 396, 476, 555};
    const int ys[] = {52, 105, 158, 211, 263, 316, 369, 422};
    ASSERT_EQ(FakeScreen::calls.size(), 50u);
    for (int n = 0; n < 50; n++) {
        EXPECT_EQ(a[n].x0, xs[n % 7]) << n;
        EXPECT_EQ(a[n].y0, ys[n / 7]) << n;
        EXPECT_EQ(a[n].t0, 0);
        EXPECT_EQ(a[n].gammelx, xs[n % 7]);
        EXPECT_EQ(a[n].gammely, ys[n / 7]);
        // Drawn at its lattice point, in index order, before any kick.
        EXPECT_EQ(FakeScreen::calls[n], (DrawCall{DrawCall::Draw, int16_t(xs[n % 7] - 5), int16_t(ys[n / 7] - 5)}));
    }
    EXPECT_EQ(a[49].x0, 79);
    EXPECT_EQ(a[49].y0, 422);

    // The kick speed grows with the ball count: 50 * 201 = 10050.
    const double v = std::sqrt(10050.0);
    const std::set<int> k = kicked();
    EXPECT_GE(k.size(), 1u);
    // Four draws are made and may repeat, so between one and four balls move.
    EXPECT_LE(k.size(), 4u);
    for (int i : k) {
        EXPECT_EQ(a[i].vx, v);
        EXPECT_EQ(a[i].vy, v);
    }
}

TEST(Startup, KicksFollowTheSeed)
{
    // Seed 700000500: the four draws of random(50) from the published sequence.
    reset_core();
    pin_time_of_day(700000000, 500);
    // The seed is the seconds plus the milliseconds.
    int32_t s = 700000500;
    std::set<int> expected;
    for (int i = 0; i < 4; i++) expected.insert(static_cast<int>(static_cast<extended>(ran0(&s)) * 50));
    gas_initialiser(50, 201);
    EXPECT_EQ(kicked(), expected);
    // Equal states show that start-up drew exactly four numbers.
    EXPECT_EQ(idum, s);
}

namespace {

struct BallCount {
    uint16_t mol;
    int maxmol, m, rows;
};
// m is the truncated root of the capped count. For 99 balls m is 9, and the last index gives 98 /
// 9 = 10, hence 11 rows.
const BallCount kBallCounts[] = {{0, 0, 0, 0},       {1, 1, 1, 1},       {3, 3, 1, 3},
                                 {7, 7, 2, 4},       {99, 99, 9, 11},    {100, 100, 10, 10},
                                 {101, 100, 10, 10}, {250, 100, 10, 10}, {65535, 100, 10, 10}};
struct NoFixture : testing::Test {};
using StartupBalls = Rows<NoFixture, BallCount>;

TEST_P(StartupBalls, CountsAndRows)
{
    const BallCount& c = GetParam();
    reset_core();
    gas_initialiser(c.mol, 201);
    EXPECT_EQ(maxmol, c.maxmol);
    EXPECT_EQ(FakeScreen::calls.size(), size_t(c.maxmol));
    int lastrow = 0;
    // With zero balls the loop never runs, so m = 0 is not divided by.
    for (int n = 0; n < maxmol; n++) lastrow = std::max(lastrow, n / c.m);
    if (c.maxmol) {
        EXPECT_EQ(lastrow + 1, c.rows);
    }
    // With m + 2 rows the last one lies on the bottom bound.
    if (c.rows == c.m + 2) {
        EXPECT_EQ(a[maxmol - 1].y0, maxy);
    }
}
INSTANTIATE_TEST_SUITE_P(, StartupBalls, testing::ValuesIn(kBallCounts),
                         [](const auto& info) { return std::to_string(info.param.mol) + "Asked"; });

}  // namespace

TEST(Startup, OneBallTakesEveryKick)
{
    reset_core();
    gas_initialiser(1, 201);
    EXPECT_EQ(a[0].x0, 635 / 2);
    EXPECT_EQ(a[0].y0, 475 / 3);
    // Repeated kicks set the velocity rather than add to it: four hits still give sqrt(201).
    EXPECT_EQ(a[0].vx, std::sqrt(201.0));
    EXPECT_EQ(a[0].vy, std::sqrt(201.0));
}

TEST(Startup, NoBallsKickBallZeroOnlyAndTicksOnlyAdvanceTheClock)
{
    reset_core();
    gas_initialiser(0, 201);
    EXPECT_EQ(a[0].vx, 0);  // sqrt(0 * 201)
    EXPECT_TRUE(FakeScreen::calls.empty());
    for (int i = 0; i < 10; i++) gas_iterer();
    EXPECT_TRUE(FakeScreen::calls.empty());
    extended clock = 0;
    // Summed step by step, because ten rounded additions need not equal one multiplication.
    for (int i = 0; i < 10; i++) clock = clock + 0.1;
    EXPECT_EQ(t, clock);
}

TEST(Startup, AKickEqualToTheBallCountIsTheLastBall)
{
    // Seed the generator so that the first draw yields exactly 1.0.
    reset_core();
    pin_time_of_day(static_cast<uint32_t>(stored_state_before(2147483646)), 0);
    gas_initialiser(50, 201);
    EXPECT_EQ(a[49].vx, std::sqrt(10050.0));
    // 1.0 * 50 is index 50, one past the last ball; these slots must stay untouched.
    for (int i = 50; i < 100; i++) EXPECT_EQ(a[i].vx, 0) << i;
}

TEST(Startup, ARestartBeginsTheClockAgain)
{
    reset_core();
    gas_initialiser(10, 201);
    for (int i = 0; i < 25; i++) gas_iterer();
    // Proves the clock had moved, so the zero below comes from the restart.
    EXPECT_GT(t, 2);
    gas_initialiser(10, 201);
    EXPECT_EQ(t, 0);
    for (int i = 0; i < 10; i++) EXPECT_EQ(a[i].t0, 0);
}

TEST(Startup, FirstTickMovesOnlyTheKickedBalls)
{
    reset_core();
    gas_initialiser(50, 201);
    // Drops the 50 start-up draws, leaving one erase and one draw per ball.
    FakeScreen::calls.clear();
    gas_iterer();
    EXPECT_EQ(t, static_cast<extended>(0.1));
    ASSERT_EQ(FakeScreen::calls.size(), 100u);
    const double v = std::sqrt(10050.0);
    const std::set<int> k = kicked();
    const int xs[] = {79, 158, 238, 317, 396, 476, 555};
    const int ys[] = {52, 105, 158, 211, 263, 316, 369, 422};
    for (int n = 0; n < 50; n++) {
        // Every ball is erased at its old square and drawn at its new one.
        const DrawCall erase{DrawCall::Erase, int16_t(xs[n % 7] - 5), int16_t(ys[n / 7] - 5)};
        EXPECT_EQ(FakeScreen::calls[2 * n], erase) << n;
        // A kicked ball moves about 10.02 pixels, so 79 becomes 89 and is drawn at 84. Lattice
        // gaps of at least 52 rule out contacts in this tick.
        const int dx = k.count(n) ? static_cast<int>(xs[n % 7] + v * static_cast<extended>(0.1)) : xs[n % 7];
        const int dy = k.count(n) ? static_cast<int>(ys[n / 7] + v * static_cast<extended>(0.1)) : ys[n / 7];
        EXPECT_EQ(FakeScreen::calls[2 * n + 1], (DrawCall{DrawCall::Draw, int16_t(dx - 5), int16_t(dy - 5)})) << n;
    }
}
