// GDI: filling and copying blocks of 32-bit pixels. Most of what the platform
// draws is small (an 11-pixel ball, a glyph, a frame edge), so short rows are
// done with a few wide stores inline rather than a library call per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plat {

// Rows narrower than 4 or wider than 16 pixels.
[[gnu::noinline]] inline void fill_pixels_other(uint32_t* row, size_t pitch, int w, int h, uint32_t px)
{
    if (w <= 0) return;
    if (w < 4) {
        for (; h > 0; --h, row += pitch)
            for (int x = 0; x < w; ++x) row[x] = px;
        return;
    }
    const size_t bytes = (size_t)w * 4;
    if (px == 0) {
        if (pitch == (size_t)w) {
            std::memset(row, 0, bytes * (size_t)h);
            return;
        }
        for (; h > 0; --h, row += pitch) std::memset(row, 0, bytes);
        return;
    }
    const uint64_t two = px * 0x100000001ull;
    for (; h > 0; --h, row += pitch) {
        int x = 0;
        for (; x + 2 <= w; x += 2) std::memcpy(row + x, &two, 8);
        if (x < w) row[x] = px;
    }
}

[[gnu::always_inline]] inline void fill_pixels(uint32_t* row, size_t pitch, int w, int h, uint32_t px)
{
    if (w <= 16 && w >= 4) {
        // Fixed-size stores that overlap where the width is no multiple of
        // four cover any width in their range. The value stays in a
        // register: reloading it from memory for every row can wait on the
        // stores before it.
#ifdef __SSE2__
        const __m128i v = _mm_set1_epi32((int)px);
        auto put = [&](uint32_t* at) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
#else
        const uint32_t run[4] = {px, px, px, px};
        auto put = [&](uint32_t* at) { std::memcpy(at, run, 16); };
#endif
        // Up to 12 pixels (an 11-pixel ball) take three stores, the last
        // ending at the row's end; up to 16 take four.
        for (; h > 0; --h, row += pitch) {
            put(row);
            if (w > 8) {
                put(row + 4);
                if (w > 12) put(row + w - 8);
            }
            if (w > 4) put(row + w - 4);
        }
        return;
    }
    fill_pixels_other(row, pitch, w, h, px);
}

// Rows narrower than 4 or wider than 16 pixels.
[[gnu::noinline]] inline void copy_pixels_other(uint32_t* dst, size_t dst_pitch, const uint32_t* src, size_t src_pitch,
                                                int w, int h)
{
    if (w <= 0) return;
    for (; h > 0; --h, dst += dst_pitch, src += src_pitch) std::memcpy(dst, src, (size_t)w * 4);
}

// Source and destination must not overlap.
[[gnu::always_inline]] inline void copy_pixels(uint32_t* dst, size_t dst_pitch, const uint32_t* src, size_t src_pitch,
                                               int w, int h)
{
    if (w > 16 || w < 4) {
        copy_pixels_other(dst, dst_pitch, src, src_pitch, w, h);
        return;
    }
    // As for fills: four-pixel moves, overlapping where the width is not a
    // multiple of four.
#ifdef __SSE2__
    auto move = [](uint32_t* to, const uint32_t* from) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    };
#else
    auto move = [](uint32_t* to, const uint32_t* from) { std::memcpy(to, from, 16); };
#endif
    for (; h > 0; --h, dst += dst_pitch, src += src_pitch) {
        move(dst, src);
        if (w > 8) {
            move(dst + 4, src + 4);
            if (w > 12) move(dst + w - 8, src + w - 8);
        }
        if (w > 4) move(dst + w - 4, src + w - 4);
    }
}

}  // namespace plat
