#include <gtest/gtest.h>

#include "tests/core/draw_stub.h"
#include "tests/rows.h"

namespace {

// A 640 by 480 area, clock at `clock`, no balls filed.
void empty_area(extended clock = 0)
{
    reset_core();
    maxx = 635;
    maxy = 475;
    t = clock;
}

// Places ball i and files it in the cell of its position.
void file_at(int i, extended x, extended y, extended vx, extended vy)
{
    place(i, x, y, vx, vy, t);
    a[i].gammelx = static_cast<int16_t>(x);
    a[i].gammely = static_cast<int16_t>(y);
    tilfgrid(&a[i]);
    if (i >= maxmol) maxmol = i + 1;
}

molekyle* cell_of(int i)
{
    for (auto& column : grid)
        for (molekyle* head : column)
            for (molekyle* m = head; m; m = m->next)
                if (m == &a[i]) return head;
    return nullptr;
}

bool collided(int i, extended since) { return a[i].t0 != since; }

}  // namespace

TEST(Sweep, NothingFiledNothingHappens)
{
    empty_area();
    slag();
    SUCCEED();
}

TEST(Sweep, PairInOneCellCollidesWithinTheTick)
{
    empty_area(3);
    file_at(1, 60, 65, 0, 0);
    file_at(4, 70.5, 65, -10, 0);  // contact at t + 0.05
    ASSERT_EQ(cell_of(1), &a[4]);  // the higher index heads the list
    slag();
    EXPECT_NEAR(double(a[1].t0), double(3.05), 1e-12);
    EXPECT_EQ(a[4].t0, a[1].t0);
    EXPECT_NEAR(double(a[1].vx), double(-10), 1e-9);
    EXPECT_NEAR(double(a[4].vx), double(0), 1e-9);
}

TEST(Sweep, TieGoesToTheCandidateScannedFirst)
{
    // Ball 9 moving right meets ball 5 (its own cell) and ball 7 (the cell to
    // its right) at exactly the same time, 1/16: its own cell comes first.
    empty_area();
    file_at(5, 67.5, 60, 0, 0);
    file_at(7, 77.5, 70, 0, 0);
    file_at(9, 67, 70, 8, 0);
    ASSERT_EQ(cell_of(9), cell_of(5));
    ASSERT_NE(cell_of(9), cell_of(7));
    ASSERT_EQ(brag(&a[9], &a[5]), 0.0625);
    ASSERT_EQ(brag(&a[9], &a[7]), 0.0625);
    slag();
    EXPECT_EQ(a[5].t0, 0.0625);
    EXPECT_EQ(a[7].t0, 0);
    EXPECT_EQ(a[7].vx, 0);
}

TEST(Sweep, ContactAtTheWindowsEndIsNeverCarriedOut)
{
    empty_area();
    file_at(1, 100, 100, 0, 0);
    file_at(2, 111, 100, -10, 0);
    ASSERT_EQ(brag(&a[2], &a[1]), 0.1);
    slag();
    EXPECT_FALSE(collided(1, 0));
    t = t + 0.1;
    slag();  // now it lies just behind the window's lower end
    EXPECT_FALSE(collided(1, 0));
    EXPECT_EQ(a[2].vx, -10);
}

struct Neighbours {
    const char* name;
    extended ax, ay, bx, by, bvx, bvy;
    bool tested;
};
const Neighbours kNeighbours[] = {
    {"(2,3) with (3,4), below right", 70, 75, 80, 80, -20, -10, true},
    {"(3,3) with (2,4), below left", 78, 75, 68, 82, 20, -14, true},
    {"(2,3) with (4,3), two apart", 76, 65, 103, 65, -200, 0, false},
};
struct NoFixture : testing::Test {};
using SweepCells = Rows<NoFixture, Neighbours>;

TEST_P(SweepCells, WhichNeighbourCellsAreTested)
{
    const Neighbours& c = GetParam();
    empty_area();
    file_at(0, c.ax, c.ay, 0, 0);
    file_at(1, c.bx, c.by, c.bvx, c.bvy);
    ASSERT_LT(brag(&a[0], &a[1]), 0.1);  // they would meet within the tick
    slag();
    EXPECT_EQ(collided(0, 0), c.tested);
}
INSTANTIATE_TEST_SUITE_P(, SweepCells, testing::ValuesIn(kNeighbours), row_name);

TEST(Sweep, NoCollisionIsNeverCarriedOutHoweverLateTheClock)
{
    // With the clock past 999998.9 the "no collision" time 999999 lies
    // inside the window.
    empty_area(999998.95L);
    file_at(1, 100, 100, 0, 0);
    file_at(2, 130, 100, 0, 0);
    file_at(3, 100, 130, 5, 0);
    slag();
    for (int i : {1, 2, 3}) EXPECT_EQ(a[i].t0, 999998.95L) << i;
    EXPECT_EQ(a[3].vx, 5);
}
