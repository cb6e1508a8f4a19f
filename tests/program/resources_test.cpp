/*
 * Checks resources built into the program against fixed facts: the bytes of the ball bitmap and
 * the icon, and the names, strings and exports of the module. The images are read as raw DIBs,
 * with a 40-byte header, 16 colours of 4 bytes and then the pixels, which therefore start at byte
 * 104. Small helpers read little-endian numbers and single 4-bit pixels, so the tests need no
 * drawing code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "program/bitmaps.h"
#include "program/molvane_module.h"

namespace {

// The top byte is cast first, since shifting a value of 128 or more by 24 would not fit an int.
uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Palette index of pixel (x, y), top row first, in a 4-bit DIB with rows of
// `stride` bytes stored bottom up.
int pixel(const uint8_t* bits, int stride, int height, int x, int y)
{
    // Pixel (10, 7) of the 11-pixel ball lies in stored row 11 - 1 - 7 = 3, at byte 3 * 8 + 5 =
    // 29; x is even, so it is the high half.
    const uint8_t b = bits[(height - 1 - y) * stride + x / 2];
    return x % 2 ? b & 0x0F : b >> 4;
}

}  // namespace

TEST(Resources, BallBitmapIsTheElevenPixelDisc)
{
    const uint8_t* d = balldib.data();
    EXPECT_EQ(u32(d), 40u);
    EXPECT_EQ(u32(d + 4), 11u);
    EXPECT_EQ(u32(d + 8), 11u);
    EXPECT_EQ(u16(d + 12), 1);
    EXPECT_EQ(u16(d + 14), 4);
    EXPECT_EQ(u32(d + 16), 0u);
    // A row of 11 pixels takes 6 bytes, padded to 8; 11 rows make 88.
    EXPECT_EQ(u32(d + 20), 88u);
    for (int off : {24, 28, 32, 36}) EXPECT_EQ(u32(d + off), 0u);
    // Blue, green, red, 0: dark blue is index 4, cyan 14.
    EXPECT_EQ(u32(d + 40 + 4 * 4), 0x00000080u);
    EXPECT_EQ(u32(d + 40 + 4 * 14), 0x0000FFFFu);

    std::map<int, int> count;
    for (int y = 0; y < 11; y++)
        for (int x = 0; x < 11; x++) count[pixel(d + 104, 8, 11, x, y)]++;
    // The counts add up to 121, the whole 11 by 11 square, without the padding.
    EXPECT_EQ(count, (std::map<int, int>{{0, 28}, {4, 42}, {12, 5}, {14, 46}}));
    EXPECT_EQ(pixel(d + 104, 8, 11, 5, 0), 14);   // top row: 0 0 0 0 4 E 4 C 0 0 0
    EXPECT_EQ(pixel(d + 104, 8, 11, 10, 7), 12);  // the rim at the right of row 7
}

TEST(Resources, IconIsThirtyTwoPixelsInSixteenColoursWithTransparentCorners)
{
    const uint8_t* d = icon100.data();
    EXPECT_EQ(u32(d + 4), 32u);
    EXPECT_EQ(u32(d + 8), 64u);  // colour rows and mask rows
    EXPECT_EQ(u16(d + 14), 4);
    // The mask follows 32 colour rows of 16 bytes.
    const uint8_t* mask = d + 104 + 512;
    auto transparent = [&](int x, int y) { return (mask[(31 - y) * 4 + x / 8] >> (7 - x % 8)) & 1; };
    for (int x = 0; x < 32; x++) {
        EXPECT_TRUE(transparent(x, 0));
        EXPECT_TRUE(transparent(x, 1));
    }
    EXPECT_TRUE(transparent(0, 2));
    EXPECT_FALSE(transparent(31, 31));
}

TEST(Resources, ModuleNamesAndStrings)
{
    EXPECT_STREQ(molvane_module.name, "Molvane");
    EXPECT_STREQ(molvane_module.description, "SCRNSAVE :Molvane");
    std::map<UINT, std::string> strings;
    for (const ModuleString& s : molvane_module.strings) strings[s.id] = s.text;
    // Strings sharing an id would fall together in the map and make it smaller.
    ASSERT_EQ(strings.size(), 10u);
    EXPECT_EQ(strings[1007], "ScreenSaver.Molvane");
    EXPECT_EQ(strings[1001], "control.ini");
    EXPECT_EQ(strings[1004], "The values for New Password and Retype New Password do not match.\n\nTry again.");
    for (const ModuleExport& e : molvane_module.exports) {
        EXPECT_NE(e.proc, nullptr) << e.name;
        for (const char* c = e.name; *c; c++) EXPECT_FALSE(*c >= 'a' && *c <= 'z') << e.name;
    }
}
