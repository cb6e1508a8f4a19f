// The ball and the icon, drawn as rows of palette indices (top row first) and
// packed at compile time into the bottom-up layout of a DIB.

#include "program/bitmaps.h"

namespace {

// The standard 16-colour palette, red, green, blue.
constexpr uint8_t palette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

constexpr int nibble(char c) { return c >= 'A' ? c - 'A' + 10 : c - '0'; }

template <size_t N> constexpr void put32(std::array<uint8_t, N>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

template <size_t N> constexpr void put16(std::array<uint8_t, N>& out, size_t at, uint16_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Header and palette of a 4-bit DIB; returns the offset of the pixel rows.
template <size_t N>
constexpr size_t header(std::array<uint8_t, N>& out, int32_t width, int32_t height, uint32_t image_size)
{
    put32(out, 0, 40);
    put32(out, 4, static_cast<uint32_t>(width));
    put32(out, 8, static_cast<uint32_t>(height));
    put16(out, 12, 1);
    put16(out, 14, 4);
    put32(out, 16, 0);
    put32(out, 20, image_size);
    // Resolutions, colours used and important colours stay 0.
    for (int i = 0; i < 16; i++) {
        out[40 + 4 * i + 0] = palette[i][2];
        out[40 + 4 * i + 1] = palette[i][1];
        out[40 + 4 * i + 2] = palette[i][0];
        out[40 + 4 * i + 3] = 0;
    }
    return 104;
}

// The ball: a shaded disc, cyan toward the top left, dark blue toward the
// bottom right, on black corners.
constexpr const char* ball[11] = {
    "00004E4C000", "00EEE4EC400", "0E4EEE4E4E0", "CEEEEEEEE40", "4EEEEE4E444", "E4EEE4E4E44",
    "4E4E4E4E444", "0EEEEEE444C", "0E444E44E40", "00E4E444400", "000C4440000",
};

constexpr std::array<uint8_t, 192> make_ball()
{
    std::array<uint8_t, 192> out{};
    const size_t bits = header(out, 11, 11, 88);
    for (int row = 0; row < 11; row++) {
        const size_t at = bits + 8 * (10 - row);
        for (int col = 0; col < 11; col++) {
            const int v = nibble(ball[row][col]);
            out[at + col / 2] |= static_cast<uint8_t>(col % 2 ? v : v << 4);
        }
        // Row filler beyond the 11th pixel: any value, never read.
        out[at + 5] |= 0x0A;
        out[at + 6] = static_cast<uint8_t>(0x5A ^ row);
        out[at + 7] = 0xA5;
    }
    return out;
}

// The icon: three blue discs and a trail of red dots on a dark cyan field.
// '.' is transparent (the top two rows and stretches of the left edge).
constexpr const char* icon[32] = {
    "................................", "................................", ".....666666666666666666666666666",
    "....6666666666666666666666666666", "...666666666666666666CCCCC666666", "..666666666666666666CCCCCCC66666",
    ".666666666666666666CCEECCC446666", "6666666666666666666CCEECCCC46666", "6666669666666666666CCCCCCCC46666",
    "6666666666669666666CCCCCCCC46666", "6666666666666666666CCCCCCC446666", "66666666666666666666C4CCC4466666",
    ".6666666666666696666644444666666", "..66666CCCCC66666666666666666666", ".66666CCCCCCC6666966666666669666",
    "66666CCEECCC44666666666666666666", "66666CCEECCCC4666666666666666666", "66666CCCCCCCC4666696666666666666",
    "66666CCCCCCCC4666666666666966666", "66666CCCCCCC44666666666666666666", ".66666C4CCC446666966666666666666",
    "...66664444466666666CCCCC6666666", ".....66666666669666CCCCCCC666666", ".....6666666666666CCEECCC4466666",
    "....66696666666666CCEECCCC466666", "..6666666666669666CCCCCCCC466666", "666666666666666666CCCCCCCC466666",
    "666666666696666666CCCCCCC4466666", "6666666666666666666C4CCC44666666", ".6666666666666666666444446666666",
    "...66666666666666666666666666666", ".....666666666666666666666666666",
};

constexpr std::array<uint8_t, 744> make_icon()
{
    std::array<uint8_t, 744> out{};
    // An icon's header counts the colour rows and the mask rows together.
    const size_t bits = header(out, 32, 64, 512 + 128);
    const size_t mask = bits + 512;
    for (int row = 0; row < 32; row++) {
        const size_t colour_at = bits + 16 * (31 - row);
        const size_t mask_at = mask + 4 * (31 - row);
        for (int col = 0; col < 32; col++) {
            const char c = icon[row][col];
            if (c == '.') {
                out[mask_at + col / 8] |= static_cast<uint8_t>(0x80 >> (col % 8));
                continue;
            }
            const int v = nibble(c);
            out[colour_at + col / 2] |= static_cast<uint8_t>(col % 2 ? v : v << 4);
        }
    }
    return out;
}

}  // namespace

const std::array<uint8_t, 192> balldib = make_ball();
const std::array<uint8_t, 744> icon100 = make_icon();
