/*
 * Plain arithmetic, without state, for showing a small screen on a larger output. fit_screen
 * settles the scale and the screen's size, place_screen centres the result, and scale_pixels draws
 * the blocks. The scale given to the last two must be positive.
 */
#include "host/common/scale.h"

#include <algorithm>
#include <cstring>

int auto_scale(int output_width, int output_height, int fixed_width, int fixed_height)
{
    // For 3840, 3840 > 2 * 1280 raises n to 2, but 3840 > 3 * 1280 is false, so it stops there.
    int n = 1;
    while (n < kMaxScale && output_width > (n + 1) * kAutoScaleMinWidth) n++;
    if (fixed_width > 0 && fixed_height > 0)
        n = std::min({n, std::max(1, output_width / fixed_width), std::max(1, output_height / fixed_height)});
    return n;
}

ScreenFit fit_screen(int output_width, int output_height, int scale, int fixed_width, int fixed_height)
{
    ScreenFit f;
    f.scale = scale > 0 ? scale : auto_scale(output_width, output_height, fixed_width, fixed_height);
    // At least one pixel, even when the output is smaller than the scale.
    f.width = fixed_width ? fixed_width : std::max(1, output_width / f.scale);
    f.height = fixed_width ? fixed_height : std::max(1, output_height / f.scale);
    return f;
}

ScreenPlacement place_screen(int output_width, int output_height, int width, int height, int scale)
{
    ScreenPlacement p;
    p.scale = scale;
    p.x = (output_width - width * scale) / 2;
    p.y = (output_height - height * scale) / 2;
    return p;
}

void scale_pixels(const uint32_t* src, int src_pitch, int width, int height, int scale, uint32_t* dst, int dst_pitch)
{
    for (int y = 0; y < height; y++) {
        const uint32_t* s = src + size_t(y) * src_pitch;
        uint32_t* row = dst + size_t(y) * scale * dst_pitch;
        // Widens one row, which the loop below copies into the other scale - 1 rows of the block.
        for (int x = 0; x < width; x++) std::fill_n(row + size_t(x) * scale, scale, s[x]);
        for (int k = 1; k < scale; k++)
            std::memcpy(row + size_t(k) * dst_pitch, row, size_t(width) * scale * sizeof(uint32_t));
    }
}
