/*
 * Checks the time brag predicts for two balls to touch and the velocities and anchors spejl leaves
 * after a collision. Each test resets the shared core, places balls 0 and 1, then calls one or
 * both. Times are absolute, on the same clock as t and the balls' t0 stamps.
 */
#include <gtest/gtest.h>

#include "tests/core/draw_stub.h"
#include "tests/rows.h"

namespace {

// The b fields place ball 1; ball 0 rests at (100, 100).
struct PairCase {
    const char* name;
    extended clock;
    extended bx, by, bvx, bvy, bt0;
    double expected;
};
// Centres touch at distance 10, so a gap of 30 closing at 10 gives 2. 999999 is the answer when no
// contact is predicted.
const PairCase kPairs[] = {
    {"approaching: first contact", 0, 130, 100, -10, 0, 0, 2},
    {"same line anchored elsewhere", 0, 120, 100, -10, 0, 1, 2},
    {"receding: both roots behind", 0, 130, 100, 10, 0, 0, 999999},
    {"passing 20 pixels away", 0, 130, 120, -10, 0, 0, 999999},
    {"equal velocities", 0, 130, 100, 0, 0, 0, 999999},
    {"overlapping after a missed contact", 2.5, 130, 100, -10, 0, 0, 999999},
    {"overlapping and approaching", 0, 105, 100, -10, 0, 0, 999999},
    {"overlapping and receding: separation", 0, 105, 100, 10, 0, 0, 0.5},
    {"grazing: touching tangentially ahead", 0, 130, 110, -10, 0, 0, 3},
    {"contact exactly at the clock is behind", 2, 130, 100, -10, 0, 0, 999999},
};
struct NoFixture : testing::Test {};
using PairsCollision = Rows<NoFixture, PairCase>;

TEST_P(PairsCollision, TimeIsInTheTable)
{
    const PairCase& c = GetParam();
    reset_core();
    // Set after reset_core, which would put the clock back.
    t = c.clock;
    place(0, 100, 100, 0, 0, 0);
    place(1, c.bx, c.by, c.bvx, c.bvy, c.bt0);
    EXPECT_EQ(brag(&a[0], &a[1]), c.expected);
}
INSTANTIATE_TEST_SUITE_P(, PairsCollision, testing::ValuesIn(kPairs), row_name);

}  // namespace

TEST(Pairs, CoefficientsOfTheFirstCase)
{
    // c1 = 100, c2 = -600, c3 = 800: the roots 2 and 4 come out exactly.
    reset_core();
    place(0, 100, 100, 0, 0);
    place(1, 130, 100, -10, 0);
    EXPECT_EQ(brag(&a[1], &a[0]), 2);  // symmetric in its arguments
    t = 3;
    EXPECT_EQ(brag(&a[0], &a[1]), 999999);  // overlapping now, c2 < 0
}

TEST(Pairs, HeadOnExchangesVelocities)
{
    reset_core();
    // Both stamps equal the collision time, so neither ball moves before the exchange.
    place(0, 100, 100, 10, 0, 1);
    place(1, 110, 100, -10, 0, 1);
    spejl(&a[0], &a[1], 1);
    EXPECT_EQ(a[0].vx, -10);
    EXPECT_EQ(a[0].vy, 0);
    EXPECT_EQ(a[1].vx, 10);
    EXPECT_EQ(a[1].vy, 0);
}

TEST(Pairs, GlancingKeepsTheTangentialPart)
{
    reset_core();
    place(0, 0, 0, 10, 0, 2);
    place(1, 6, 8, 0, 0, 2);
    // The line of centres is (0.6, 0.8). Ball 0's speed along it is 6, so (3.6, 4.8) passes to
    // ball 1 and (6.4, -4.8) stays.
    spejl(&a[0], &a[1], 2);
    EXPECT_NEAR(double(a[0].vx), double(6.4), 1e-15);
    EXPECT_NEAR(double(a[0].vy), double(-4.8), 1e-15);
    EXPECT_NEAR(double(a[1].vx), double(3.6), 1e-15);
    EXPECT_NEAR(double(a[1].vy), double(4.8), 1e-15);
    const extended e = a[0].vx * a[0].vx + a[0].vy * a[0].vy + a[1].vx * a[1].vx + a[1].vy * a[1].vy;
    EXPECT_NEAR(double(e), double(100), 1e-14);
}

TEST(Pairs, CollisionMovesBothToTheContactAndReanchors)
{
    reset_core();
    place(0, 100, 100, 0, 0);
    place(1, 130, 100, -10, 0);
    const double tid = brag(&a[0], &a[1]);
    spejl(&a[0], &a[1], tid);
    EXPECT_EQ(a[0].t0, 2);
    EXPECT_EQ(a[1].t0, 2);
    EXPECT_EQ(a[0].x0, 100);
    EXPECT_EQ(a[1].x0, 110);
    EXPECT_EQ(a[0].vx, -10);  // the moving ball hands its speed on
    EXPECT_EQ(a[1].vx, 0);
}
