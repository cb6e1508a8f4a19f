#include "host/common/pixels.h"

#include "tests/rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The sixteen colours of the old displays, which every screen starts with,
// then colours of every kind up to a full palette: greys, each channel's
// extremes alone and in pairs, and values that differ only in the bits a
// narrow channel drops.
std::vector<uint32_t> full_palette()
{
    std::vector<uint32_t> p = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                               0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (uint32_t v : {0x01u, 0x07u, 0x08u, 0x7Fu, 0xF8u, 0xFCu, 0xFEu})
        for (int shift : {0, 8, 16}) p.push_back(v << shift);
    uint32_t x = 0x12345678;
    while (p.size() < 256) {
        x = x * 1103515245 + 12345;  // any spread of colours will do
        p.push_back((x >> 4) & 0xFFFFFF);
    }
    return p;
}

// One channel of an 8-bit colour in a field of bits at shift: its top bits.
uint32_t field(uint32_t c8, int bits, int shift) { return (c8 >> (8 - bits)) << shift; }

struct Depth {
    const char* name;
    PixelFormat format;
    int red_bits, red_shift, green_bits, green_shift, blue_bits, blue_shift;
};
// The visuals an X server offers a saver (true or direct colour alike:
// the same masks), the shared memory of a compositor, and a server of the
// other byte order.
const Depth kDepths[] = {
    {"15 bits", {0x7C00, 0x03E0, 0x001F, 0, 2, false}, 5, 10, 5, 5, 5, 0},
    {"16 bits", {0xF800, 0x07E0, 0x001F, 0, 2, false}, 5, 11, 6, 5, 5, 0},
    {"24 bits", {0xFF0000, 0x00FF00, 0x0000FF, 0, 4, false}, 8, 16, 8, 8, 8, 0},
    {"24 bits blue first", {0x0000FF, 0x00FF00, 0xFF0000, 0, 4, false}, 8, 0, 8, 8, 8, 16},
    {"web bytes with alpha", {0x0000FF, 0x00FF00, 0xFF0000, 0xFF000000, 4, false}, 8, 0, 8, 8, 8, 16},
    {"16 bits other byte order", {0xF800, 0x07E0, 0x001F, 0, 2, true}, 5, 11, 6, 5, 5, 0},
    {"24 bits other byte order", {0xFF0000, 0x00FF00, 0x0000FF, 0, 4, true}, 8, 16, 8, 8, 8, 0},
};

using PaletteDepth = Rows<testing::Test, Depth>;

TEST_P(PaletteDepth, EveryEntryIsThePlainFormula)
{
    const Depth& d = GetParam();
    const std::vector<uint32_t> palette = full_palette();
    PlatformScreen screen{};
    screen.palette = palette.data();
    screen.colours = 256;
    screen.palette_serial = 7;
    PixelTable table(d.format);
    const uint32_t* t = table.follow(screen);
    for (int i = 0; i < 256; i++) {
        const uint32_t c = palette[size_t(i)];
        uint32_t want = field(c >> 16 & 0xFF, d.red_bits, d.red_shift) |
                        field(c >> 8 & 0xFF, d.green_bits, d.green_shift) | field(c & 0xFF, d.blue_bits, d.blue_shift) |
                        d.format.fixed_bits;
        if (d.format.swapped)
            want = d.format.bytes == 2 ? ((want & 0xFF) << 8 | want >> 8)
                                       : (want >> 24 | (want >> 8 & 0xFF00) | (want << 8 & 0xFF0000) | want << 24);
        EXPECT_EQ(t[i], want) << "entry " << i << " 0x" << std::hex << c;
    }
}
INSTANTIATE_TEST_SUITE_P(, PaletteDepth, testing::ValuesIn(kDepths), row_name);

TEST(PixelTable, FollowsThePaletteSerial)
{
    uint32_t palette[256] = {0x000000, 0xFF0000};
    PlatformScreen screen{};
    screen.palette = palette;
    screen.colours = 2;
    screen.palette_serial = 1;
    PixelTable table;
    EXPECT_EQ(table.follow(screen)[1], 0xFF0000u);
    palette[2] = 0x00FF00;  // a colour gained: the serial moves with it
    screen.colours = 3;
    screen.palette_serial = 2;
    EXPECT_EQ(table.follow(screen)[2], 0x00FF00u);
    // A new format is made at the next look, for the same palette.
    table.set_format(PixelFormat{0xF800, 0x07E0, 0x001F, 0, 2, false});
    EXPECT_EQ(table.follow(screen)[2], 0x07E0u);
}

struct Block {
    const char* name;
    int width, height, scale;
};
// A ball's box and others of any width and scale.
const Block kBlocks[] = {
    {"one pixel", 1, 1, 1}, {"a ball's box", 11, 11, 1}, {"a ball's box at 2", 11, 11, 2}, {"wide at 2", 37, 3, 2},
    {"at 3", 5, 4, 3},      {"at 8", 3, 2, 8},           {"a screen's row", 1920, 1, 1},
};
using Conversion = Rows<testing::Test, Block>;

// Each index becomes its table word as a block of the scale, in 32 and 16
// bits, and nothing beyond the blocks is written.
TEST_P(Conversion, IndicesBecomeBlocksOfTheirWords)
{
    const Block& c = GetParam();
    uint32_t table[256];
    for (int i = 0; i < 256; i++) table[i] = 0x10000u * uint32_t(i) + uint32_t(255 - i);
    const int pitch = c.width + 3, dst_pitch = c.width * c.scale + 2;
    std::vector<uint8_t> src(size_t(pitch) * size_t(c.height));
    for (size_t i = 0; i < src.size(); i++) src[i] = uint8_t(i * 37 + 11);
    std::vector<uint32_t> wide(size_t(dst_pitch) * size_t(c.height * c.scale), 0xDEADBEEF);
    std::vector<uint16_t> narrow(wide.size(), 0xBEEF);
    convert_pixels(src.data(), pitch, c.width, c.height, c.scale, table, wide.data(), dst_pitch);
    convert_pixels(src.data(), pitch, c.width, c.height, c.scale, table, narrow.data(), dst_pitch);
    for (int y = 0; y < c.height * c.scale; y++)
        for (int x = 0; x < dst_pitch; x++) {
            const size_t at = size_t(y) * size_t(dst_pitch) + size_t(x);
            const bool inside = x < c.width * c.scale;
            const uint32_t word = table[src[size_t(y / c.scale) * size_t(pitch) + size_t(x / c.scale)]];
            EXPECT_EQ(wide[at], inside ? word : 0xDEADBEEFu) << x << ',' << y;
            EXPECT_EQ(narrow[at], inside ? uint16_t(word) : 0xBEEF) << x << ',' << y;
        }
}
INSTANTIATE_TEST_SUITE_P(, Conversion, testing::ValuesIn(kBlocks), row_name);

}  // namespace
