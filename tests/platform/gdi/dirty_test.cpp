// What the host is told has changed on the screen: every changed pixel in
// some rectangle, and few rectangles however much was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "host/headless/headless.h"
#include "platform/host.h"
#include "platform/win16.h"
#include "tests/rows.h"

namespace {

class ScreenDirty : public ::testing::Test {
protected:
    static constexpr int kWidth = 2000, kHeight = 1500;

    ScreenDirty() : host_({.width = kWidth, .height = kHeight}) {}

    void SetUp() override
    {
        hdc_ = GetDC(0);  // the whole screen
        ASSERT_NE(hdc_, 0);
        take_all();
    }
    void TearDown() override { ReleaseDC(0, hdc_); }

    void fill(int l, int t, int r, int b)
    {
        RECT rc = {(int16_t)l, (int16_t)t, (int16_t)r, (int16_t)b};
        FillRect(hdc_, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
        drawn_.push_back(rc);
    }

    std::vector<RECT> take_all()
    {
        std::vector<RECT> all;
        RECT out[64];
        while (size_t n = platform_take_dirty(out, 64)) all.insert(all.end(), out, out + n);
        EXPECT_FALSE(platform_has_dirty());
        return all;
    }

    void expect_covered(const std::vector<RECT>& got) const
    {
        for (const RECT& s : drawn_) {
            bool covered = false;
            for (const RECT& r : got)
                covered |= s.left >= r.left && s.right <= r.right && s.top >= r.top && s.bottom <= r.bottom;
            EXPECT_TRUE(covered) << s.left << "," << s.top << " " << s.right << "," << s.bottom;
        }
    }

    HeadlessHost host_;
    HDC hdc_ = 0;
    std::vector<RECT> drawn_;
};

TEST_F(ScreenDirty, RectanglesApartStayApartAndExact)
{
    fill(10, 10, 21, 21);
    fill(1500, 1000, 1511, 1011);
    std::vector<RECT> got = take_all();
    ASSERT_EQ(got.size(), 2u);
    expect_covered(got);
    for (const RECT& r : got) EXPECT_EQ((r.right - r.left) * (r.bottom - r.top), 121);
}

TEST_F(ScreenDirty, WhatTouchesIsJoinedWhateverTheOrder)
{
    // A staircase drawn from both ends towards the middle: each step touches
    // its neighbours at a corner, never the one drawn just before it.
    const int steps = 40;
    for (int i = 0; i < steps / 2; ++i) {
        fill(i * 10, i * 10, i * 10 + 10, i * 10 + 10);
        int j = steps - 1 - i;
        fill(j * 10, j * 10, j * 10 + 10, j * 10 + 10);
    }
    // Two apart, joined by a third drawn last.
    fill(1000, 100, 1010, 110);
    fill(1020, 100, 1030, 110);
    fill(1010, 105, 1020, 106);
    std::vector<RECT> got = take_all();
    ASSERT_EQ(got.size(), 2u);
    expect_covered(got);
}

TEST_F(ScreenDirty, ScatteredSquaresBeyondTheLimitAreMergedNotLost)
{
    // A gas of 11-pixel balls, each erased and drawn a little further on,
    // more of them than the list holds.
    for (int i = 0; i < 3000; ++i) {
        int x = (i * 7919) % (kWidth - 20), y = (i * 104729) % (kHeight - 20);
        fill(x, y, x + 11, y + 11);
        fill(x + 2, y + 1, x + 13, y + 12);
    }
    std::vector<RECT> got = take_all();
    EXPECT_LE(got.size(), 256u);
    expect_covered(got);
}

TEST_F(ScreenDirty, AHostThatNeverLooksKeepsTheListShort)
{
    for (int tick = 0; tick < 200; ++tick)
        for (int i = 0; i < 100; ++i) {
            int x = (i * 193 + tick * 3) % (kWidth - 11), y = (i * 149 + tick) % (kHeight - 11);
            fill(x, y, x + 11, y + 11);
        }
    RECT out[300];
    size_t n = platform_take_dirty(out, 300);
    EXPECT_LE(n, 256u);
    EXPECT_FALSE(platform_has_dirty());
    expect_covered(std::vector<RECT>(out, out + n));
}

// What the list must come to while it stays short: every two rectangles that
// overlap or touch (a shared edge or corner) folded into their bounding box,
// until none do. The result does not depend on the order of the folds.
std::vector<RECT> folded(std::vector<RECT> d)
{
    auto touch = [](const RECT& a, const RECT& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < d.size() && !again; ++i)
            for (size_t j = i + 1; j < d.size() && !again; ++j)
                if (touch(d[i], d[j])) {
                    d[i] = {std::min(d[i].left, d[j].left), std::min(d[i].top, d[j].top),
                            std::max(d[i].right, d[j].right), std::max(d[i].bottom, d[j].bottom)};
                    d.erase(d.begin() + (std::ptrdiff_t)j);
                    again = true;
                }
    }
    return d;
}

void sort_rects(std::vector<RECT>& d)
{
    std::sort(d.begin(), d.end(), [](const RECT& a, const RECT& b) {
        return std::tie(a.top, a.left, a.bottom, a.right) < std::tie(b.top, b.left, b.bottom, b.right);
    });
}

struct Drawing {
    const char* name;
    int balls;      // erased and drawn a few pixels on, at random
    int long_at;    // -1, or after how many balls a long thin bar comes
    bool at_edges;  // balls against the screen's right and bottom edges too
    uint32_t seed;  // of the balls' places
};

const Drawing kDrawings[] = {
    {"a gas of balls", 120, -1, false, 12345},
    {"balls in a crowd", 120, -1, true, 23456},
    {"a bar across many cells first", 60, 0, false, 34567},
    {"a bar across many cells midway", 60, 30, false, 45678},
    {"a few balls", 10, -1, false, 56789},
    {"a few balls in a crowd", 14, -1, true, 67890},
};

using DirtyDrawing = Rows<ScreenDirty, Drawing>;

TEST_P(DirtyDrawing, TheListTakenIsThePlainFoldOfWhatWasDrawn)
{
    const Drawing& c = GetParam();
    uint32_t seed = c.seed;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return (int)((seed >> 8) % (uint32_t)n);
    };
    // Crowded: all in a corner a few cells wide, so that many touch and
    // joins run on from cell to cell.
    const int span_x = c.at_edges ? 300 : kWidth - 14, span_y = c.at_edges ? 200 : kHeight - 13;
    for (int i = 0; i < c.balls; ++i) {
        if (i == c.long_at) fill(5, 400 + i, kWidth - 5, 401 + i);
        int x = next(span_x), y = next(span_y);
        if (c.at_edges) x = kWidth - 13 - x, y = kHeight - 12 - y;
        fill(x, y, x + 11, y + 11);
        int dx = next(5) - 2, dy = next(5) - 2;
        if (i % 7 == 0) dx *= 6;  // now and then a jump: the two apart
        x = std::clamp(x + dx, 0, kWidth - 11);
        y = std::clamp(y + dy, 0, kHeight - 11);
        fill(x, y, x + 11, y + 11);
    }
    std::vector<RECT> want = folded(drawn_), got = take_all();
    ASSERT_LE(want.size(), 256u);
    sort_rects(want);
    sort_rects(got);
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        EXPECT_TRUE(got[i].left == want[i].left && got[i].top == want[i].top && got[i].right == want[i].right &&
                    got[i].bottom == want[i].bottom)
            << i << ": " << got[i].left << "," << got[i].top << " " << got[i].right << "," << got[i].bottom;
}

INSTANTIATE_TEST_SUITE_P(, DirtyDrawing, testing::ValuesIn(kDrawings), row_name);

TEST_F(ScreenDirty, AJoinThatReachesNewCellsMeetsWhatWaitsThere)
{
    // Three squares a cell or more apart, then bars that join the first two
    // and reach down: their box grows into the cells where the third waits,
    // which touches the box but none of the bars.
    fill(0, 0, 10, 10);
    fill(130, 0, 140, 10);
    fill(20, 200, 30, 210);
    fill(10, 5, 130, 6);      // the first two become one
    fill(139, 10, 140, 200);  // and down past the third's top
    std::vector<RECT> got = take_all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].left == 0 && got[0].top == 0 && got[0].right == 140 && got[0].bottom == 210);
}

}  // namespace
