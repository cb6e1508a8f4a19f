/*
 * Turns the platform's 8-bit palette pixels into the pixels of a display's own format, enlarged by
 * a whole factor. PixelTable keeps one ready-made pixel for each of the 256 palette entries, built
 * by pixel_of, and convert_pixels then only looks bytes up in that table.
 */
#include "host/common/pixels.h"

#include <algorithm>
#include <cstring>

namespace {

// One 8-bit channel into the bits of a mask.
uint32_t to_mask(uint32_t c8, uint32_t mask)
{
    // __builtin_ctz is undefined for 0, so an absent channel leaves here. With the mask 0x07E0 the
    // shift is 5 and the width 6 bits: 0xFF becomes 0x3F, then 0x07E0.
    if (!mask) return 0;
    const int shift = __builtin_ctz(mask);
    const int bits = __builtin_popcount(mask);
    const uint32_t c = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (c << shift) & mask;
}

template <class Pixel>
void convert(const uint8_t* src, int src_pitch, int width, int height, int scale, const uint32_t* table, Pixel* dst,
             int dst_pitch)
{
    for (int y = 0; y < height; y++) {
        const uint8_t* s = src + size_t(y) * size_t(src_pitch);
        Pixel* row = dst + size_t(y) * size_t(scale) * size_t(dst_pitch);
        if (scale == 1) {
            for (int x = 0; x < width; x++) row[x] = Pixel(table[s[x]]);
            continue;
        }
        for (int x = 0; x < width; x++) std::fill_n(row + size_t(x) * size_t(scale), scale, Pixel(table[s[x]]));
        // The first row of each block is finished, so the others are copies of it. dst_pitch
        // counts pixels, not bytes, while src_pitch counts bytes.
        for (int k = 1; k < scale; k++)
            std::memcpy(row + size_t(k) * size_t(dst_pitch), row, size_t(width) * size_t(scale) * sizeof(Pixel));
    }
}

}  // namespace

uint32_t pixel_of(uint32_t rgb, const PixelFormat& f)
{
    uint32_t v = to_mask((rgb >> 16) & 0xFF, f.red_mask) | to_mask((rgb >> 8) & 0xFF, f.green_mask) |
                 to_mask(rgb & 0xFF, f.blue_mask) | f.fixed_bits;
    if (f.bytes == 2) {
        // Cut to 16 bits before the swap, which would otherwise work on the wrong bytes.
        v &= 0xFFFF;
        if (f.swapped) v = __builtin_bswap16(uint16_t(v));
    } else if (f.swapped) {
        v = __builtin_bswap32(v);
    }
    return v;
}

void PixelTable::set_format(const PixelFormat& format)
{
    format_ = format;
    made_ = false;
}

const uint32_t* PixelTable::follow(const PlatformScreen& screen)
{
    // The table is rebuilt only after set_format or when the palette's serial changes. The pointer
    // returned is to the object's own array, which a later rebuild overwrites.
    if (made_ && screen.palette_serial == serial_) return entries_;
    for (int i = 0; i < 256; i++) entries_[i] = pixel_of(screen.palette ? screen.palette[i] : 0, format_);
    made_ = true;
    serial_ = screen.palette_serial;
    return entries_;
}

void convert_pixels(const uint8_t* src, int src_pitch, int width, int height, int scale, const uint32_t* table,
                    uint32_t* dst, int dst_pitch)
{
    convert(src, src_pitch, width, height, scale, table, dst, dst_pitch);
}

void convert_pixels(const uint8_t* src, int src_pitch, int width, int height, int scale, const uint32_t* table,
                    uint16_t* dst, int dst_pitch)
{
    convert(src, src_pitch, width, height, scale, table, dst, dst_pitch);
}
