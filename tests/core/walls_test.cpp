#include <gtest/gtest.h>

#include <cmath>

#include "tests/core/draw_stub.h"
#include "tests/rows.h"

namespace {

struct Ball {
    extended t0, x0, y0, vx, vy;
};

void standard_screen_at(extended clock)
{
    reset_core();
    maxx = 635;
    maxy = 475;
    maxmol = 1;
    t = clock;
}

extended x_at(const molekyle& m, extended tau) { return m.x0 + m.vx * (tau - m.t0); }
extended y_at(const molekyle& m, extended tau) { return m.y0 + m.vy * (tau - m.t0); }

}  // namespace

namespace {

struct WallCase {
    const char* name;
    Ball before, after;
    extended x, y;  // position at the clock value afterwards
};
const WallCase kWalls[] = {
    {"bottom", {0, 300, 470, 50, 100}, {0.05, 302.5, 475, 50, -100}, 305, 470},
    {"corner: bottom then right", {0, 632, 472, 100, 60}, {0.03, 635, 476.2, -100, -60}, 628, 472},
    {"left", {0, 8, 100, -100, 0}, {0.03, 5, 100, 100, 0}, 12, 100},
    {"top", {0, 100, 8, 0, -100}, {0.03, 100, 5, 0, 100}, 100, 12},
    {"beyond the bottom but moving up", {0, 300, 490, 0, -100}, {0, 300, 490, 0, -100}, 300, 480},
    {"exactly on the bound", {0.1, 300, 475, 0, 100}, {0.1, 300, 475, 0, 100}, 300, 475},
    {"inside", {0, 300, 300, 50, 50}, {0, 300, 300, 50, 50}, 305, 305},
};
struct NoFixture : testing::Test {};
using WallsReflection = Rows<NoFixture, WallCase>;

TEST_P(WallsReflection, MeetsTheTable)
{
    const WallCase& c = GetParam();
    const extended tick = 0.1;
    standard_screen_at(tick);
    place(0, c.before.x0, c.before.y0, c.before.vx, c.before.vy, c.before.t0);
    testkant(&a[0]);
    const double tol = 1e-12;
    EXPECT_NEAR(double(a[0].t0), double(c.after.t0), tol);
    EXPECT_NEAR(double(a[0].x0), double(c.after.x0), tol);
    EXPECT_NEAR(double(a[0].y0), double(c.after.y0), tol);
    EXPECT_EQ(a[0].vx, c.after.vx);
    EXPECT_EQ(a[0].vy, c.after.vy);
    EXPECT_NEAR(double(x_at(a[0], t)), double(c.x), tol);
    EXPECT_NEAR(double(y_at(a[0], t)), double(c.y), tol);
}
INSTANTIATE_TEST_SUITE_P(, WallsReflection, testing::ValuesIn(kWalls), row_name);

}  // namespace

TEST(Walls, AFastBallIsFoldedBackUntilItIsHome)
{
    // 100 by 100 pixels and a ball that covers 2000 pixels in one tick: one
    // reflection per axis would leave it far outside.
    reset_core();
    maxx = 95;
    maxy = 95;
    maxmol = 1;
    t = 0.1;
    place(0, 50, 50, 20000, -13000);
    testkant(&a[0]);
    const extended x = x_at(a[0], t), y = y_at(a[0], t);
    EXPECT_GE(x, 5 - 1e-9);
    EXPECT_LE(x, 95 + 1e-9);
    EXPECT_GE(y, 5 - 1e-9);
    EXPECT_LE(y, 95 + 1e-9);
    // The path unfolded: 50 + 2000 = 2050 on a span of 90 with period 180.
    const extended ux = std::fmod(2050.0L - 5, 180);
    EXPECT_NEAR(double(x), double(5 + (ux <= 90 ? ux : 180 - ux)), 1e-6);
    const extended uy = std::fmod(50.0L - 1300 - 5, 180) + 180;
    EXPECT_NEAR(double(y), double(5 + (uy <= 90 ? uy : 180 - uy)), 1e-6);
    EXPECT_EQ(std::fabs(static_cast<double>(a[0].vx)), 20000);
    EXPECT_EQ(std::fabs(static_cast<double>(a[0].vy)), 13000);
}

TEST(Walls, AxisWithoutRoomStopsTheBalls)
{
    // 10 pixels high: maxy = 5 = radius. 30 pixels wide: room across.
    reset_core();
    maxx = 25;
    maxy = 5;
    maxmol = 1;
    t = 0.1;
    place(0, 10, 3, 50, 80);
    testkant(&a[0]);
    EXPECT_EQ(a[0].vy, 0);
    EXPECT_EQ(y_at(a[0], t), 5);  // kept between the two bounds
    EXPECT_EQ(a[0].vx, 50);
}

TEST(Walls, BorderPassVisitsEachBorderCellOnce)
{
    reset_core();
    maxx = 635;
    maxy = 475;
    t = 1;
    // One ball in each border cell, each beyond the bottom and moving down:
    // every visit reflects it, so a second visit would reflect it back.
    int n = 0;
    for (int c = 0; c < 25; c++)
        for (int r = 0; r < 25; r++) {
            if (c != 0 && c != 24 && r != 0 && r != 24) continue;
            place(n, 300, 480, 0, 10);
            grid[c][r] = &a[n];
            a[n].next = nullptr;
            n++;
        }
    ASSERT_EQ(n, 96);
    maxmol = 96;
    // An interior cell is never visited.
    place(96, 300, 480, 0, 10);
    grid[5][5] = &a[96];
    a[96].next = nullptr;
    kant();
    for (int i = 0; i < 96; i++) EXPECT_EQ(a[i].vy, -10) << i;
    EXPECT_EQ(a[96].vy, 10);
}

TEST(Walls, BorderCellWithSeveralBallsTestsEach)
{
    reset_core();
    maxx = 635;
    maxy = 475;
    t = 1;
    kantfelt(nullptr);  // an empty list does nothing
    for (int i : {3, 7, 9}) {
        place(i, 300, 480, 0, 10);
        a[i].gammelx = 3;
        a[i].gammely = 3;
        tilfgrid(&a[i]);
    }
    kant();
    for (int i : {3, 7, 9}) EXPECT_EQ(a[i].vy, -10) << i;
}
