// The platform's screen in a display's own pixels. The screen holds one byte
// a pixel, an index into its palette; a display wants 16- or 32-bit words
// with the channels where its format puts them. A table of the display's
// word for each palette entry, made again when the palette gains a colour,
// turns a row of indices into a row of the display's pixels at one look-up
// each, at any scale.
#pragma once

#include <cstdint>

#include "platform/host.h"

// Where a display keeps a colour in a 16- or 32-bit word: each channel's
// mask (contiguous bits; a channel narrower than 8 bits keeps the colour's
// top bits), bits always set (an opaque alpha, say), and whether the word
// is stored in the other byte order than this machine's.
struct PixelFormat {
    uint32_t red_mask = 0xFF0000, green_mask = 0xFF00, blue_mask = 0xFF;
    uint32_t fixed_bits = 0;
    int bytes = 4;  // 2 or 4
    bool swapped = false;
};

// The display's word for one colour 0x00RRGGBB (in the low 16 bits for a
// 2-byte format).
uint32_t pixel_of(uint32_t rgb, const PixelFormat& format);

// The display's word for each of the screen's palette entries. It follows
// the palette: made again whenever the screen's palette_serial is not the
// one it was made from.
class PixelTable {
public:
    explicit PixelTable(const PixelFormat& format = PixelFormat{}) : format_(format) {}
    // A new format: the table is made again at the next follow().
    void set_format(const PixelFormat& format);
    // The table for the screen's palette as it is now.
    const uint32_t* follow(const PlatformScreen& screen);

private:
    PixelFormat format_;
    bool made_ = false;
    uint64_t serial_ = 0;
    uint32_t entries_[256] = {};
};

// Writes width by height screen pixels (indices, src_pitch apart) into dst
// as the table's words, each as a scale by scale block (dst_pitch in
// destination pixels).
void convert_pixels(const uint8_t* src, int src_pitch, int width, int height, int scale, const uint32_t* table,
                    uint32_t* dst, int dst_pitch);
void convert_pixels(const uint8_t* src, int src_pitch, int width, int height, int scale, const uint32_t* table,
                    uint16_t* dst, int dst_pitch);
