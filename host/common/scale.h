// How the platform's screen meets a bigger output: each platform pixel shown
// as an N by N block (nearest neighbour), the whole centred on black.
#pragma once

#include <cstdint>

constexpr int kMaxScale = 8;
// Below this width the platform's screen would be cramped: the dialogs and
// the balls were made for screens of about this size.
constexpr int kAutoScaleMinWidth = 1280;

// The N that --scale auto picks for an output of this size: the largest that
// leaves the platform's screen wider than kAutoScaleMinWidth (2 on 3840, 1 on
// 1920 and below). With a screen of a fixed size (fixed_width > 0) N is also
// kept small enough for the blocks to fit the output whole.
int auto_scale(int output_width, int output_height, int fixed_width = 0, int fixed_height = 0);

// The scale and the platform's screen of a saver that fills an output of
// that size: scale as asked (0 or kScaleAuto: auto_scale's), and the screen
// fixed_width by fixed_height when given, else the output's at that scale.
struct ScreenFit {
    int scale = 1;
    int width = 0, height = 0;
};
ScreenFit fit_screen(int output_width, int output_height, int scale, int fixed_width = 0, int fixed_height = 0);

// Where a screen of width by height, at scale n, lies on an output: its
// origin in output pixels, centred (negative when it does not fit).
struct ScreenPlacement {
    int scale = 1;
    int x = 0, y = 0;

    // The screen pixel under an output pixel; beyond the edges it is outside
    // the screen (floor division, so -1 stays -1).
    int screen_x(int output_x) const { return floor_div(output_x - x, scale); }
    int screen_y(int output_y) const { return floor_div(output_y - y, scale); }
    // The output pixel in the middle of a screen pixel's block.
    int output_x(int sx) const { return x + sx * scale + scale / 2; }
    int output_y(int sy) const { return y + sy * scale + scale / 2; }

    static int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
};
ScreenPlacement place_screen(int output_width, int output_height, int width, int height, int scale);

// Copies width by height pixels (0x00RRGGBB, pitches in pixels) into dst,
// each as a scale by scale block.
void scale_pixels(const uint32_t* src, int src_pitch, int width, int height, int scale, uint32_t* dst, int dst_pitch);
