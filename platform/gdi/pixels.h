// GDI: filling and copying blocks of one-byte pixels. Most of what the
// platform draws is small (an 11-pixel ball, a glyph, a frame edge), so
// short rows are done with two fixed-size stores inline, overlapping where
// the width is not their size, rather than a library call per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plat {

// Rows narrower than 4 or wider than 32 pixels.
[[gnu::noinline]] inline void fill_pixels_other(uint8_t* row, size_t pitch, int w, int h, uint8_t px)
{
    if (w <= 0) return;
    if (w < 4) {
        for (; h > 0; --h, row += pitch)
            for (int x = 0; x < w; ++x) row[x] = px;
        return;
    }
    if (pitch == (size_t)w) {
        std::memset(row, px, (size_t)w * (size_t)h);
        return;
    }
    for (; h > 0; --h, row += pitch) std::memset(row, px, (size_t)w);
}

[[gnu::always_inline]] inline void fill_pixels(uint8_t* row, size_t pitch, int w, int h, uint8_t px)
{
    if (w < 4 || w > 32) {
        fill_pixels_other(row, pitch, w, h, px);
        return;
    }
    // The value stays in a register: reloading it from memory for every row
    // can wait on the stores before it.
    const uint64_t eight = px * 0x0101010101010101ull;
    if (w < 8) {
        const uint32_t four = (uint32_t)eight;
        for (; h > 0; --h, row += pitch) {
            std::memcpy(row, &four, 4);
            std::memcpy(row + w - 4, &four, 4);
        }
    } else if (w <= 16) {
        // An 11-pixel ball's row: two stores, the second ending at the row's end.
        for (; h > 0; --h, row += pitch) {
            std::memcpy(row, &eight, 8);
            std::memcpy(row + w - 8, &eight, 8);
        }
    } else {
        const uint64_t sixteen[2] = {eight, eight};
        for (; h > 0; --h, row += pitch) {
            std::memcpy(row, sixteen, 16);
            std::memcpy(row + w - 16, sixteen, 16);
        }
    }
}

// Rows narrower than 4 or wider than 32 pixels.
[[gnu::noinline]] inline void copy_pixels_other(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch,
                                                int w, int h)
{
    if (w <= 0) return;
    for (; h > 0; --h, dst += dst_pitch, src += src_pitch) std::memcpy(dst, src, (size_t)w);
}

// Source and destination must not overlap.
[[gnu::always_inline]] inline void copy_pixels(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch,
                                               int w, int h)
{
    if (w < 4 || w > 32) {
        copy_pixels_other(dst, dst_pitch, src, src_pitch, w, h);
        return;
    }
    // As for fills: two moves a row, overlapping where the width is not
    // their size. Both are read before either is stored.
    auto rows = [&]<size_t N>() {
        for (; h > 0; --h, dst += dst_pitch, src += src_pitch) {
            unsigned char a[N], b[N];
            std::memcpy(a, src, N);
            std::memcpy(b, src + w - N, N);
            std::memcpy(dst, a, N);
            std::memcpy(dst + w - N, b, N);
        }
    };
    if (w < 8)
        rows.template operator()<4>();
    else if (w <= 16)
        rows.template operator()<8>();
    else
        rows.template operator()<16>();
}

}  // namespace plat
