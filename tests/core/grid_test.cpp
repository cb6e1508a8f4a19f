#include <gtest/gtest.h>

#include "tests/core/draw_stub.h"

namespace {

// Column (or row) in which a ball drawn at `g` on a span ending at `max` is filed.
int column_of(int16_t g, int16_t max)
{
    reset_core();
    maxx = max;
    maxy = 475;
    a[0].gammelx = g;
    a[0].gammely = 100;
    tilfgrid(&a[0]);
    for (int c = 0; c < 25; c++)
        for (int r = 0; r < 25; r++)
            if (grid[c][r] == &a[0]) return c;
    return -1;
}

}  // namespace

TEST(Grid, ColumnOfADrawnCentre)
{
    struct Case {
        int16_t g, maxx;
        int column;
    } cases[] = {
        {5, 635, 0},      {635, 635, 24},  // the two bounds of a 640-pixel area
        {25, 635, 0},     {26, 635, 1},    // cells are 25.6 pixels wide
        {119, 119, 23},   {114, 114, 23},  // the right bound reaches column 24 only from maxx 120 on
        {120, 120, 24},   {-1, 635, 0},    // small negative centres truncate toward zero
        {-500, 635, 0},   {640, 635, 24},  // anywhere outside: the nearest border cell
        {32767, 635, 24}, {-32768, 635, 0}, {3, -5, 0}, {0, -5, 0},  // a span of no pixels: everything in cell 0
    };
    for (const Case& c : cases) EXPECT_EQ(column_of(c.g, c.maxx), c.column) << c.g << " on maxx " << c.maxx;
}

TEST(Grid, RowUsesTheHeight)
{
    reset_core();
    maxx = 635;
    maxy = 475;
    a[0].gammelx = 5;
    a[0].gammely = 475;
    tilfgrid(&a[0]);
    EXPECT_EQ(grid[0][24], &a[0]);
}

TEST(Grid, ListsHoldTheLastFiledFirst)
{
    reset_core();
    maxx = 635;
    maxy = 475;
    for (int i : {3, 7, 9}) {
        a[i].gammelx = 100;
        a[i].gammely = 100;
        tilfgrid(&a[i]);
    }
    molekyle* head = grid[3][5];
    ASSERT_EQ(head, &a[9]);
    EXPECT_EQ(head->next, &a[7]);
    EXPECT_EQ(head->next->next, &a[3]);
    EXPECT_EQ(head->next->next->next, nullptr);

    sletgrid();
    for (auto& column : grid)
        for (molekyle* cell : column) EXPECT_EQ(cell, nullptr);
    EXPECT_EQ(a[9].next, &a[7]);  // the links themselves are left as they were
}
