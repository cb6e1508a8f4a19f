#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/core/draw_stub.h"
#include "tests/rows.h"

namespace {

// Checks that no coordinate is NaN and that every centre lies on the screen
// (0 to the client size; on an axis without room for a ball, the span between
// the two bounds that the balls are kept in), give or take `slack` pixels.
::testing::AssertionResult all_on_screen(extended slack)
{
    const extended R = cirkelradius;
    // A negative maxx becomes the lower limit: maxx -5 with R 5 gives -5 to 5.
    const extended lox = std::min<extended>(0, maxx), hix = std::max<extended>(maxx + R, R);
    const extended loy = std::min<extended>(0, maxy), hiy = std::max<extended>(maxy + R, R);
    for (int i = 0; i < maxmol; i++) {
        // Each ball is stored as of its own stamp t0, so it is carried forward to the common time
        // t.
        const extended x = a[i].x0 + a[i].vx * (t - a[i].t0);
        const extended y = a[i].y0 + a[i].vy * (t - a[i].t0);
        // NaN fails every ordered comparison, so the range test below would let it pass.
        if (x != x || y != y || a[i].vx != a[i].vx || a[i].vy != a[i].vy)
            return ::testing::AssertionFailure() << "ball " << i << " is NaN at t=" << t;
        if (x < lox - slack || x > hix + slack || y < loy - slack || y > hiy + slack)
            return ::testing::AssertionFailure()
                   << "ball " << i << " at (" << x << ", " << y << ") at t=" << t << ", region [" << lox << ", " << hix
                   << "] x [" << loy << ", " << hiy << "], slack " << slack;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(LongRun, EnergyIsKeptOverAMillionTicks)
{
    reset_core();
    // Otherwise the call list would keep growing through a million ticks.
    FakeScreen::recording = false;
    pin_time_of_day(700000000, 500);
    gas_initialiser(100, 201);
    const extended e0 = energy();
    ASSERT_GT(e0, 0);
    double worst = 0;
    for (int tick = 1; tick <= 1000000; tick++) {
        gas_iterer();
        if (tick % 1000 == 0) {
            worst = std::max(worst, std::fabs(static_cast<double>((energy() - e0) / e0)));
            // Energy is a sum of squared velocities, so its root bounds the speed of any ball. An
            // energy of 10000 gives a slack of 11 pixels.
            ASSERT_TRUE(all_on_screen(0.1L * std::sqrt(static_cast<double>(e0)) + 1)) << "tick " << tick;
        }
    }
    EXPECT_LT(worst, 1e-15);
}

// Every size of screen, the empty and the too narrow among them, with every
// kind of speed: a row each, so that they run side by side.
struct Field {
    std::string name;
    int16_t width, height;
    uint16_t speed;
};

std::vector<Field> fields()
{
    const int16_t sizes[][2] = {{0, 0},   {1, 1},   {5, 7},     {10, 10},   {11, 11},     {12, 300},
                                {300, 9}, {20, 20}, {100, 100}, {640, 480}, {1920, 1080}, {4000, 3000}};
    const uint16_t speeds[] = {0, 1, 201, 5000, 65535};
    std::vector<Field> rows;
    for (const auto& size : sizes)
        for (uint16_t speed : speeds)
            rows.push_back(
                {std::to_string(size[0]) + "x" + std::to_string(size[1]) + " at speed " + std::to_string(speed),
                 size[0], size[1], speed});
    return rows;
}

struct NoFixture : testing::Test {};
using LongRunField = Rows<NoFixture, Field>;

TEST_P(LongRunField, EveryBallStaysOnTheScreen)
{
    const Field& f = GetParam();
    reset_core();
    FakeScreen::reset(f.width, f.height);
    FakeScreen::recording = false;
    gas_initialiser(100, f.speed);
    const extended slack = 0.1L * std::sqrt(static_cast<double>(energy())) + 1;
    for (int tick = 1; tick <= 2000; tick++) {
        gas_iterer();
        ASSERT_TRUE(all_on_screen(slack)) << f.name << ", tick " << tick;
    }
}
INSTANTIATE_TEST_SUITE_P(, LongRunField, testing::ValuesIn(fields()), row_name);
