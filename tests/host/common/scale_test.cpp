#include "host/common/scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Scale, AutoKeepsTheScreenWiderThan1280)
{
    struct Case {
        int out_w, out_h;
        int fixed_w, fixed_h;  // --screen, 0 when the screen follows the output
        int expect;
    };
    const Case cases[] = {
        {640, 480, 0, 0, 1},
        {1280, 1024, 0, 0, 1},
        {1920, 1080, 0, 0, 1},
        {2560, 1440, 0, 0, 1},  // 1280 at 2: not wider
        {2561, 1440, 0, 0, 2},
        {3840, 2160, 0, 0, 2},
        {5120, 2880, 0, 0, 3},
        {7680, 4320, 0, 0, 5},
        {16384, 8192, 0, 0, 8},  // never beyond 8
        // A screen of a fixed size never grows past the output.
        {3840, 2160, 640, 480, 2},
        {3840, 2160, 1920, 1080, 2},
        {3840, 2160, 2000, 1000, 1},
        {3840, 2160, 800, 1200, 1},
        {1024, 768, 2048, 1536, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(auto_scale(c.out_w, c.out_h, c.fixed_w, c.fixed_h), c.expect)
            << c.out_w << 'x' << c.out_h << " with " << c.fixed_w << 'x' << c.fixed_h;
}

TEST(Scale, PlacementCentresAndMapsBothWays)
{
    ScreenPlacement p = place_screen(1920, 1080, 640, 480, 2);
    EXPECT_EQ(p.x, 320);
    EXPECT_EQ(p.y, 60);
    EXPECT_EQ(p.screen_x(320), 0);
    EXPECT_EQ(p.screen_x(321), 0);
    EXPECT_EQ(p.screen_x(322), 1);
    EXPECT_EQ(p.screen_x(319), -1);  // left of the screen stays left of it
    EXPECT_EQ(p.screen_x(300), -10);
    EXPECT_EQ(p.screen_y(60 + 959), 479);
    EXPECT_EQ(p.screen_y(60 + 960), 480);
    // The middle of a block maps back to its pixel, at every scale.
    for (int n = 1; n <= kMaxScale; n++) {
        ScreenPlacement q = place_screen(1000, 900, 100, 80, n);
        for (int sx : {0, 1, 57, 99}) EXPECT_EQ(q.screen_x(q.output_x(sx)), sx) << n;
        for (int sy : {0, 79}) EXPECT_EQ(q.screen_y(q.output_y(sy)), sy) << n;
    }
    // Larger than the output: centred all the same, overhanging both sides.
    ScreenPlacement big = place_screen(1024, 768, 640, 480, 2);
    EXPECT_EQ(big.x, -128);
    EXPECT_EQ(big.y, -96);
}

TEST(Scale, PixelsBecomeBlocks)
{
    const int w = 3, h = 2, n = 3, pitch = 5, dst_pitch = w * n + 1;
    std::vector<uint32_t> src(size_t(pitch) * h, 0xDEAD);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) src[size_t(y) * pitch + x] = uint32_t(y * 16 + x);
    std::vector<uint32_t> dst(size_t(dst_pitch) * h * n, 0xBEEF);
    scale_pixels(src.data(), pitch, w, h, n, dst.data(), dst_pitch);
    for (int y = 0; y < h * n; y++) {
        for (int x = 0; x < w * n; x++)
            EXPECT_EQ(dst[size_t(y) * dst_pitch + x], uint32_t(y / n * 16 + x / n)) << x << ',' << y;
        EXPECT_EQ(dst[size_t(y) * dst_pitch + w * n], 0xBEEFu) << "beyond the row, at " << y;
    }
}

}  // namespace
