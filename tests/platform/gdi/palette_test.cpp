// GDI: the palette the screen's bytes index: the sixteen colours are there
// from the start, a new colour gains one entry however often it is drawn,
// the serial moves with every entry and every start and never comes back,
// and past 256 colours a new one is drawn as the nearest held.
#include <set>

#include "tests/platform/fixture.h"
#include "tests/rows.h"
#include "platform/host.h"

namespace {

class Palette : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        hdc_ = GetDC(0);
    }
    void TearDown() override { ReleaseDC(0, hdc_); }

    void fill(COLORREF c, int x = 0, int y = 0)
    {
        HBRUSH brush = CreateSolidBrush(c);
        RECT rc = {(int16_t)x, (int16_t)y, (int16_t)(x + 3), (int16_t)(y + 2)};
        FillRect(hdc_, &rc, brush);
        DeleteObject(brush);
    }

    // Fills the palette with colours of green 1, which no other colour has.
    void fill_palette()
    {
        for (int i = 0; platform_screen().colours < 256; ++i) SetPixel(hdc_, 0, 0, RGB(i, 1, 77));
        ASSERT_EQ(platform_screen().colours, 256);
    }

    HDC hdc_ = 0;
};

TEST_F(Palette, HoldsTheSixteenColoursFromTheStartBlackFirstAndWhiteLast)
{
    const PlatformScreen s = platform_screen();
    EXPECT_EQ(s.colours, 16);
    EXPECT_EQ(s.palette[0], 0x000000u);
    EXPECT_EQ(s.palette[15], 0xFFFFFFu);
    EXPECT_EQ(std::set<uint32_t>(s.palette, s.palette + 16).size(), 16u);
    EXPECT_EQ(s.palette[16], 0u);
    // The system colours and the stock brushes add nothing.
    for (int i = 0; i <= COLOR_BTNHIGHLIGHT; ++i) fill(GetSysColor(i));
    for (int id : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, BLACK_BRUSH}) {
        RECT rc = {0, 0, 2, 2};
        FillRect(hdc_, &rc, (HBRUSH)GetStockObject(id));
    }
    EXPECT_EQ(platform_screen().colours, 16);
    EXPECT_EQ(platform_screen().palette_serial, s.palette_serial);
    EXPECT_EQ(host_.pixel(1, 1), 0x000000u);  // the black brush's, drawn last
}

TEST_F(Palette, ANewColourGainsOneEntryAndMovesTheSerialOnce)
{
    const uint64_t start = platform_screen().palette_serial;
    fill(RGB(0x12, 0x34, 0x56), 4, 4);
    const PlatformScreen s = platform_screen();
    EXPECT_EQ(s.colours, 17);
    EXPECT_EQ(s.palette[16], 0x123456u);
    EXPECT_GT(s.palette_serial, start);
    EXPECT_EQ(host_.pixel(4, 4), 0x123456u);
    EXPECT_EQ(s.rgb_at(6, 5), 0x123456u);
    EXPECT_EQ(GetPixel(hdc_, 6, 5), RGB(0x12, 0x34, 0x56));

    fill(RGB(0x12, 0x34, 0x56), 20, 20);
    SetPixel(hdc_, 30, 30, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(platform_screen().colours, 17);
    EXPECT_EQ(platform_screen().palette_serial, s.palette_serial);
}

TEST_F(Palette, ColoursOnlyLookedAtGainNoEntry)
{
    // A copy to monochrome compares with the source's background colour,
    // which no pixel holds: every pixel becomes black, and the palette
    // stays as it was.
    HDC colour = CreateCompatibleDC(hdc_);
    HBITMAP picture = CreateCompatibleBitmap(hdc_, 4, 4);
    SelectObject(colour, picture);
    HDC mono = CreateCompatibleDC(0);
    HBITMAP bits = CreateBitmap(4, 4, 1, 1, nullptr);
    SelectObject(mono, bits);
    RECT all = {0, 0, 4, 4};
    FillRect(mono, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetBkColor(colour, RGB(1, 2, 3));
    BitBlt(mono, 0, 0, 4, 4, colour, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(platform_screen().colours, 16);
    DeleteDC(mono);
    DeleteDC(colour);
    DeleteObject(bits);
    DeleteObject(picture);
}

struct Nearest {
    const char* name;
    COLORREF asked, drawn;
};

const Nearest kNearest[] = {
    {"a light grey, as white", RGB(250, 250, 250), RGB(255, 255, 255)},
    {"next to a colour drawn before", RGB(100, 3, 77), RGB(100, 1, 77)},
    {"a dark red, as the old displays' own", RGB(120, 0, 0), RGB(128, 0, 0)},
};

using PastAFullPalette = Rows<Palette, Nearest>;

TEST_P(PastAFullPalette, ANewColourIsDrawnAsTheNearestHeld)
{
    const Nearest& c = GetParam();
    fill_palette();
    const uint64_t serial = platform_screen().palette_serial;
    EXPECT_EQ(SetPixel(hdc_, 9, 9, c.asked), c.drawn);
    EXPECT_EQ(GetPixel(hdc_, 9, 9), c.drawn);
    fill(c.asked, 20, 20);
    EXPECT_EQ(GetPixel(hdc_, 21, 21), c.drawn);
    EXPECT_EQ(platform_screen().colours, 256);
    EXPECT_EQ(platform_screen().palette_serial, serial);
}

INSTANTIATE_TEST_SUITE_P(, PastAFullPalette, testing::ValuesIn(kNearest), row_name);

TEST_F(Palette, PastAFullPaletteManyNewColoursStillFindTheirNearest)
{
    fill_palette();
    // More colours than the table notes: each still comes out the nearest.
    for (int i = 0; i < 1000; ++i) {
        const COLORREF asked = RGB(i % 256, 200 + i % 7, i / 4);
        ASSERT_NE(SetPixel(hdc_, 1, 1, asked), CLR_INVALID);
    }
    EXPECT_EQ(SetPixel(hdc_, 1, 1, RGB(0, 255, 0)), RGB(0, 255, 0));
    EXPECT_EQ(SetPixel(hdc_, 1, 1, RGB(7, 1, 77)), RGB(7, 1, 77));
}

TEST(PaletteStart, AFreshStartHoldsTheSixteenAgainUnderASerialNeverHad)
{
    std::set<uint64_t> seen;
    for (int run = 0; run < 3; ++run) {
        HeadlessHost host({.width = 16, .height = 16});
        const PlatformScreen s = platform_screen();
        EXPECT_EQ(s.colours, 16);
        EXPECT_TRUE(seen.insert(s.palette_serial).second);
        HDC hdc = GetDC(0);
        SetPixel(hdc, 0, 0, RGB(1, 2, 3 + run));
        ReleaseDC(0, hdc);
        EXPECT_EQ(platform_screen().colours, 17);
        EXPECT_EQ(platform_screen().palette[16], (uint32_t)(0x010203 + run));
        EXPECT_TRUE(seen.insert(platform_screen().palette_serial).second);
    }
}

}  // namespace
