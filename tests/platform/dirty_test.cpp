// What the host is told has changed on the screen: every changed pixel in
// some rectangle, and few rectangles however much was drawn.
#include <gtest/gtest.h>

#include <vector>

#include "host/headless/headless.h"
#include "platform/host.h"
#include "platform/win16.h"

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

}  // namespace
