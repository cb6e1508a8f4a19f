// GDI: bitmaps from resources, copies and fills, clipping to what a window
// shows, the bookkeeping of contexts and objects, and what reaches the host.
#include <cstring>

#include "tests/platform/gdi/dib.h"
#include "tests/platform/fixture.h"
#include "tests/rows.h"
#include "platform/host.h"
#include "platform/module.h"

namespace {

// The 16-colour palette, 0xRRGGBB; the DIB stores it blue first.
const std::vector<uint32_t> kVga = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// Adds to the logging window class a loaded module that holds one small bitmap, BALLDIB. The
// bytes, the resource list and the definition are members rather than locals of SetUp, so they
// stay alive through the test body.
class PlatformGdi : public PlatformTest {
protected:
    void SetUp() override
    {
        // Registers the Logger class that make() needs, so it has to run even though SetUp is
        // overridden here.
        PlatformTest::SetUp();
        // 3 x 2, top row first: a picture that shows row order and nibble order.
        ball_ = make_dib(3, 2, 4, kVga, {14, 4, 12, 0, 9, 15});
        resources_ = {{RT_BITMAP, 0, "BALLDIB", ball_}};
        def_ = {"Molvane", "SCRNSAVE :Molvane", {}, {}, resources_};
        inst_ = platform_load_module(def_);
        ASSERT_NE(inst_, 0);
    }

    // Call it once the test has given back its contexts and deleted its bitmaps and brushes. Stock
    // objects and loaded icons do not show in these counts, so they need no cleaning up first.
    void expect_zero_counts()
    {
        EXPECT_EQ(platform_live_dcs(), 0);
        EXPECT_EQ(platform_live_gdi_objects(), 0);
    }

    std::vector<BYTE> ball_;
    std::vector<ModuleResource> resources_;
    ModuleDefinition def_{};
    HINSTANCE inst_ = 0;
};

// A picture that shows row order and bit order, stored at each depth.
const std::vector<uint32_t> kPictureRgb = {0x00FFFF, 0x000080, 0x0000FF, 0x000000, 0xFF0000, 0xFFFFFF};

// One stored form of a 3 x 2 picture. pixels is what make_dib takes, palette indexes or 0xRRGGBB
// at 24 bits, while want is the colour each pixel must read back as, in 0xRRGGBB and top row
// first.
struct Depth {
    const char* name;
    int bpp;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> want;
};

// The first three rows must give the same picture. Index 14 of kVga is 0x00FFFF, for example,
// which is also the first pixel of kPictureRgb. One bit cannot hold these colours, so that row has
// a black and white picture of its own.
const Depth kDepths[] = {
    {"4 bits", 4, kVga, {14, 4, 12, 0, 9, 15}, kPictureRgb},
    {"8 bits", 8, kVga, {14, 4, 12, 0, 9, 15}, kPictureRgb},
    {"24 bits", 24, {}, kPictureRgb, kPictureRgb},
    {"1 bit", 1, {0x000000, 0xFFFFFF}, {1, 0, 1, 0, 0, 1}, {0xFFFFFF, 0, 0xFFFFFF, 0, 0, 0xFFFFFF}},
};

using BitmapDepth = Rows<PlatformGdi, Depth>;

// make_dib stores the bottom row first, and the pixels are compared top row first, so a loader
// that forgot to turn the rows round would swap y 0 and y 1.
TEST_P(BitmapDepth, LoadBitmapReadsBottomUpRows)
{
    const Depth& c = GetParam();
    std::vector<BYTE> bytes = make_dib(3, 2, c.bpp, c.palette, c.pixels);
    std::vector<ModuleResource> res = {{RT_BITMAP, 7, nullptr, bytes}};
    ModuleDefinition def{"Depth", "", {}, {}, res};
    HINSTANCE inst = platform_load_module(def);
    HBITMAP hbm = LoadBitmap(inst, MAKEINTRESOURCE(7));
    ASSERT_NE(hbm, 0) << c.bpp << " bits";
    HDC mem = CreateCompatibleDC(0);
    ASSERT_NE(SelectObject(mem, hbm), 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            uint32_t px = c.want[(size_t)y * 3 + x];
            // A COLORREF has red in its low byte, the reverse of 0xRRGGBB, so the channels are
            // taken apart and put together again: 0x000080 becomes RGB(0, 0, 128).
            COLORREF c_ref = RGB(px >> 16, (px >> 8) & 0xFF, px & 0xFF);
            EXPECT_EQ(GetPixel(mem, x, y), c_ref) << c.bpp << " bits at " << x << "," << y;
        }
    // The context goes first, because DeleteObject refuses a bitmap that is still selected.
    DeleteDC(mem);
    DeleteObject(hbm);
    expect_zero_counts();
}

INSTANTIATE_TEST_SUITE_P(, BitmapDepth, testing::ValuesIn(kDepths), row_name);

// Each damaged copy differs from the good bitmap in one respect, so a refusal can be put down to
// that alone.
TEST_F(PlatformGdi, BadBitmapResourcesAreRefused)
{
    // One byte short of the pixel data that the header's width, height and depth call for.
    std::vector<BYTE> truncated(ball_.begin(), ball_.end() - 1);
    std::vector<BYTE> compressed = ball_;
    // Byte 16 is the low byte of the header's compression field, which make_dib writes as 0 for
    // plain rows.
    compressed[16] = 2;
    std::vector<BYTE> sixteen = ball_;
    // Byte 14 is the low byte of the bit count, here made a depth the loader does not take.
    sixteen[14] = 16;
    std::vector<ModuleResource> res = {{RT_BITMAP, 1, nullptr, truncated},
                                       {RT_BITMAP, 2, nullptr, compressed},
                                       {RT_BITMAP, 3, nullptr, sixteen},
                                       {RT_ICON, 4, nullptr, ball_}};
    ModuleDefinition def{"Bad", "", {}, {}, res};
    HINSTANCE inst = platform_load_module(def);
    // Number 4 holds good bitmap bytes but is filed as an icon, and number 5 is not in the module
    // at all. Both must give 0 like the damaged ones.
    for (int id = 1; id <= 5; ++id) EXPECT_EQ(LoadBitmap(inst, MAKEINTRESOURCE(id)), 0) << id;
    EXPECT_EQ(LoadBitmap(inst_, "NOSUCH"), 0);
    EXPECT_NE(LoadBitmap(inst_, "balldib"), 0) << "names are found in any letter case";
    // The same name loaded just above, so the 0 that follows comes from the armed failure and not
    // from the lookup.
    platform_fail(PlatformFault::LoadBitmap, 1);
    EXPECT_EQ(LoadBitmap(inst_, "BALLDIB"), 0);
}

// With a null buffer the count does not matter: 0 and 1000 both give the size of a BITMAP.
TEST_F(PlatformGdi, GetObjectWithoutABufferTellsTheSize)
{
    HBITMAP hbm = LoadBitmap(inst_, "BALLDIB");
    ASSERT_NE(hbm, 0);
    EXPECT_EQ(GetObject(hbm, 0, nullptr), (int)sizeof(BITMAP));
    EXPECT_EQ(GetObject(hbm, 1000, nullptr), (int)sizeof(BITMAP));
    DeleteObject(hbm);
}

// bytes is the count passed to GetObject and also the result expected back, since no row asks for
// more than a BITMAP holds.
struct Asked {
    const char* name;
    int bytes;
};

const Asked kAsked[] = {
    {"none", 0},      {"2 bytes", 2},
    {"4 bytes", 4},   {"13 bytes, short of the planes", 13},
    {"14 bytes", 14}, {"the whole BITMAP", (int)sizeof(BITMAP)},
};

using GetObjectBytes = Rows<PlatformGdi, Asked>;

// The buffer is filled with a marker and is 8 bytes longer than a BITMAP, so a write past the
// count shows in every row, even the one that asks for the whole structure. With a real buffer a
// count of 0 returns 0, unlike the null buffer, which returns the size.
TEST_P(GetObjectBytes, FillsAtMostTheBytesAskedFor)
{
    const int n = GetParam().bytes;
    HBITMAP hbm = LoadBitmap(inst_, "BALLDIB");
    ASSERT_NE(hbm, 0);
    BYTE buf[sizeof(BITMAP) + 8];
    std::memset(buf, 0xAB, sizeof buf);
    EXPECT_EQ(GetObject(hbm, n, buf), n);
    for (size_t i = (size_t)n; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xAB) << "byte " << i << " of " << n;
    // Shorter rows do not reach through bmPlanes. The bytes are copied into a real BITMAP, and
    // just the fields within those 14 bytes are read, as the rest of bm is not set.
    if (n >= 14) {
        BITMAP bm;
        std::memcpy(&bm, buf, 14);
        EXPECT_EQ(bm.bmWidth, 3);
        EXPECT_EQ(bm.bmHeight, 2);
        EXPECT_EQ(bm.bmPlanes, 1);
    }
    DeleteObject(hbm);
}

INSTANTIATE_TEST_SUITE_P(, GetObjectBytes, testing::ValuesIn(kAsked), row_name);

// The right and bottom edges of a RECT are exclusive: {1, 1, 4, 3} paints columns 1 to 3 and rows
// 1 and 2, six pixels in all.
TEST_F(PlatformGdi, FillRectLeavesTheRightColumnAndBottomRow)
{
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP hbm = CreateCompatibleBitmap(screen, 6, 5);
    // The screen's context was needed just to make the other two compatible with it, so it can go
    // back before any drawing.
    ReleaseDC(0, screen);
    SelectObject(mem, hbm);
    RECT all = {0, 0, 6, 5}, r = {1, 1, 4, 3};
    FillRect(mem, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    FillRect(mem, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    const char* want[] = {"WWWWWW", "WBBBWW", "WBBBWW", "WWWWWW", "WWWWWW"};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(mem, x, y), want[y][x] == 'B' ? RGB(0, 0, 0) : RGB(255, 255, 255)) << x << "," << y;
    DeleteDC(mem);
    DeleteObject(hbm);
    expect_zero_counts();
}

// Every pixel of the screen: those inside the rectangle have changed to
// colour, all others are as before.
void expect_only_changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int width,
                         RECT inside, uint32_t colour)
{
    // Pixels are stored row by row, so the index gives the place: at width 64, index 130 is x 2, y
    // 2. Both shots must be of the same screen and width.
    for (size_t i = 0; i < after.size(); ++i) {
        int x = (int)(i % width), y = (int)(i / width);
        bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
        ASSERT_EQ(after[i], in ? colour : before[i]) << x << "," << y;
    }
}

// The border takes one pixel, so the client area starts at 51,41. The screen ends at 64 x 48,
// which leaves 13 x 7 pixels that may change.
TEST_F(PlatformGdi, WindowContextsDrawOnlyOnTheClientAreaOnTheScreen)
{
    // Partly off the screen, with a one-pixel border.
    HWND h = make(WS_POPUP | WS_VISIBLE | WS_BORDER, 50, 40, 30, 20);
    // Lets the window's first painting happen now, so that it is part of the picture taken before
    // and not counted as a change.
    host_.dispatch_pending();
    std::vector<uint32_t> before = host_.screenshot();
    HDC hdc = GetDC(h);
    // In client coordinates, and past the client area on all four sides, so that clipping alone
    // keeps the border and the desktop unchanged.
    RECT huge = {-100, -100, 200, 200};
    FillRect(hdc, &huge, (HBRUSH)GetStockObject(BLACK_BRUSH));
    ReleaseDC(h, hdc);
    expect_only_changed(before, host_.screenshot(), kWidth, {51, 41, kWidth, kHeight}, 0x000000);

    // A copy is clipped the same way, and is opaque.
    HBITMAP big = CreateBitmap(100, 100, 1, 1, nullptr);  // all black bits: drawn in the text colour
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, big);
    hdc = GetDC(h);
    // Black bits of a monochrome source come out in the destination's text colour. Red tells this
    // copy apart from the black fill before it.
    SetTextColor(hdc, RGB(255, 0, 0));
    BitBlt(hdc, -10, -10, 100, 100, mem, 0, 0, SRCCOPY);
    ReleaseDC(h, hdc);
    // Still compared with the shot from before the fill: the copy covers the whole visible client
    // area, so no black may be left.
    expect_only_changed(before, host_.screenshot(), kWidth, {51, 41, kWidth, kHeight}, 0xFF0000);
    DeleteDC(mem);
    DeleteObject(big);
    expect_zero_counts();
}

// Drawing in a window must leave out the windows above it, and what they covered must be erased
// when they go.
TEST_F(PlatformGdi, WindowsAboveAreNotDrawnOver)
{
    HWND saver = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, WS_EX_TOPMOST);
    // Not topmost itself, but owned by the saver, and an owned window stands above its owner.
    HWND prompt = make(WS_POPUP | WS_VISIBLE, 10, 10, 20, 20, 0, saver);
    host_.dispatch_pending();
    std::vector<uint32_t> before = host_.screenshot();
    HDC hdc = GetDC(saver);
    RECT all = {0, 0, kWidth, kHeight};
    // Gray differs from the white class brush, so pixels drawn here can be told from pixels erased
    // later.
    FillRect(hdc, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
    ReleaseDC(saver, hdc);
    std::vector<uint32_t> after = host_.screenshot();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool under = x >= 10 && x < 30 && y >= 10 && y < 30;
            ASSERT_EQ(after[(size_t)y * kWidth + x], under ? before[(size_t)y * kWidth + x] : 0x808080u)
                << x << "," << y;
        }

    // When the window above goes, what it covered is to be repainted.
    log_.clear();
    // The log was emptied just before, so the erase found below can come only from this window
    // going away.
    DestroyWindow(prompt);
    host_.dispatch_pending();
    auto erases = of(WM_ERASEBKGND);
    // One erase, sent to the saver. The pixel checks then show that it was clipped to the
    // uncovered part: 15,15 was under the prompt and turns white, while 5,5 keeps its gray.
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0].hwnd, saver);
    EXPECT_EQ(host_.pixel(15, 15), 0xFFFFFFu);  // the class brush
    EXPECT_EQ(host_.pixel(5, 5), 0x808080u);    // the rest was not touched
}

// Raster operations from a colour source onto colour, bit by bit.
struct Rop {
    const char* name;
    DWORD rop;
    // Gives the expected pixel from the source s and the destination d. The operations work bit by
    // bit, so the order of the colour channels makes no difference.
    COLORREF (*want)(COLORREF s, COLORREF d);
};

// Inverting also sets the top byte, which a COLORREF read back from a pixel has clear, hence the
// mask in the last row.
const Rop kRops[] = {
    {"plain", SRCCOPY, [](COLORREF s, COLORREF) { return s; }},
    {"and", SRCAND, [](COLORREF s, COLORREF d) { return s & d; }},
    {"exclusive or", SRCINVERT, [](COLORREF s, COLORREF d) { return s ^ d; }},
    {"inverted source", NOTSRCCOPY, [](COLORREF s, COLORREF) { return ~s & 0xFFFFFF; }},
};

using RasterOperation = Rows<PlatformGdi, Rop>;

TEST_P(RasterOperation, CombinesSourceAndDestinationBitByBit)
{
    const Rop& c = GetParam();
    HDC screen = GetDC(0);
    HBITMAP src_bm = CreateCompatibleBitmap(screen, 4, 1), dst_bm = CreateCompatibleBitmap(screen, 4, 1);
    HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
    SelectObject(src, src_bm);
    SelectObject(dst, dst_bm);
    const COLORREF row[4] = {RGB(10, 20, 30), RGB(200, 0, 5), RGB(0, 255, 0), RGB(255, 255, 255)};
    // Has set and clear bits in each channel, so the operations give different results. RGB(200,
    // 0, 5) and this colour, combined with SRCAND, make RGB(72, 0, 5).
    const COLORREF under = RGB(0x5A, 0xC3, 0x0F);
    for (int x = 0; x < 4; ++x) SetPixel(src, x, 0, row[x]);
    for (int x = 0; x < 4; ++x) SetPixel(dst, x, 0, under);
    EXPECT_TRUE(BitBlt(dst, 0, 0, 4, 1, src, 0, 0, c.rop));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dst, x, 0), c.want(row[x], under)) << c.name << " at " << x;
    // Both contexts go before the bitmaps selected into them, which could not be deleted
    // otherwise.
    DeleteDC(src);
    DeleteDC(dst);
    DeleteObject(src_bm);
    DeleteObject(dst_bm);
    ReleaseDC(0, screen);
    expect_zero_counts();
}

INSTANTIATE_TEST_SUITE_P(, RasterOperation, testing::ValuesIn(kRops), row_name);

// Covers copies between depths and a copy within one surface. The steps build on each other: the
// monochrome bitmap made first is the source of the copy back, and src is overwritten only at the
// end.
TEST_F(PlatformGdi, CopiesOtherThanPlainKeepTheirRules)
{
    HDC screen = GetDC(0);
    std::vector<HDC> dcs;
    std::vector<HBITMAP> bitmaps;
    // Makes a memory context with bm selected and notes both, so that the end of the test can free
    // them in the right order.
    auto context = [&](HBITMAP bm) {
        HDC dc = CreateCompatibleDC(screen);
        SelectObject(dc, bm);
        dcs.push_back(dc);
        bitmaps.push_back(bm);
        return dc;
    };
    const COLORREF row[4] = {RGB(10, 20, 30), RGB(200, 0, 5), RGB(0, 255, 0), RGB(255, 255, 255)};
    HDC src = context(CreateCompatibleBitmap(screen, 4, 1));
    for (int x = 0; x < 4; ++x) SetPixel(src, x, 0, row[x]);

    // Colour to monochrome: the source's background colour is white, the rest black.
    HDC mono = context(CreateBitmap(4, 1, 1, 1, nullptr));
    // The second pixel's colour becomes the background colour, so only x 1 may turn white in the
    // monochrome copy.
    SetBkColor(src, row[1]);
    BitBlt(mono, 0, 0, 4, 1, src, 0, 0, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(mono, x, 0), x == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x;
    // And back: white bits take the destination's background colour, black
    // ones its text colour.
    HDC back = context(CreateCompatibleBitmap(screen, 4, 1));
    // Two colours that are neither black nor white, so a copy that ignored the context's colours
    // would show. x 1 is white in mono and turns blue, the others turn red.
    SetTextColor(back, RGB(255, 0, 0));
    SetBkColor(back, RGB(0, 0, 255));
    BitBlt(back, 0, 0, 4, 1, mono, 0, 0, SRCCOPY);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(back, x, 0), x == 1 ? RGB(0, 0, 255) : RGB(255, 0, 0)) << x;

    // Within one surface, overlapping: each pixel moves as it was before the copy began.
    BitBlt(src, 1, 0, 3, 1, src, 0, 0, SRCCOPY);
    // Pixels 0 to 2 end up at 1 to 3. A copy that went from left to right in place would read what
    // it had just written and spread the first colour over the whole row.
    for (int x = 1; x < 4; ++x) EXPECT_EQ(GetPixel(src, x, 0), row[x - 1]) << x;

    // All contexts first, then the bitmaps they held.
    for (HDC dc : dcs) DeleteDC(dc);
    for (HBITMAP bm : bitmaps) DeleteObject(bm);
    ReleaseDC(0, screen);
    expect_zero_counts();
}

// Follows a bitmap through two contexts, the way a program does that keeps it loaded and makes a
// new memory context for each drawing.
TEST_F(PlatformGdi, DeleteDCLeavesTheSelectedBitmapAlive)
{
    HBITMAP hbm = LoadBitmap(inst_, "BALLDIB");
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    // SelectObject returns what was selected before, which in a new memory context is a default
    // bitmap and not 0.
    HBITMAP first = (HBITMAP)SelectObject(mem, hbm);
    EXPECT_NE(first, 0) << "the default bitmap";
    EXPECT_NE(first, hbm);
    EXPECT_FALSE(DeleteObject(hbm)) << "selected into a context";
    EXPECT_TRUE(DeleteDC(mem));
    // The next bracket selects it again and finds its pixels.
    mem = CreateCompatibleDC(screen);
    EXPECT_NE(SelectObject(mem, hbm), 0);
    // Top left is palette index 14, and the middle of the second row is index 9. Reading both
    // shows that the pixels outlived the first context.
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 255, 255));
    EXPECT_EQ(GetPixel(mem, 1, 1), RGB(255, 0, 0));
    DeleteDC(mem);
    ReleaseDC(0, screen);
    // Refused earlier while a context held it, and accepted now that none does.
    EXPECT_TRUE(DeleteObject(hbm));
    expect_zero_counts();
}

TEST_F(PlatformGdi, ABitmapIsSelectedIntoOneMemoryContextAtATime)
{
    HBITMAP hbm = LoadBitmap(inst_, "BALLDIB");
    HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    HDC win = GetDC(0);
    EXPECT_NE(SelectObject(a, hbm), 0);
    // Refused because a still holds the bitmap. A 0 here means that nothing was selected.
    EXPECT_EQ(SelectObject(b, hbm), 0);
    EXPECT_EQ(SelectObject(win, hbm), 0);
    // The object returned as the previous one is the bitmap itself, so this is a success and not a
    // refusal.
    EXPECT_EQ(SelectObject(a, hbm), hbm) << "selecting it again where it is";
    // The next select fails although it would repeat one that just worked. The brush selected
    // after it goes in again, so the failure does not last.
    platform_fail(PlatformFault::SelectObject, 1);
    EXPECT_EQ(SelectObject(a, hbm), 0);
    EXPECT_NE(SelectObject(a, GetStockObject(BLACK_BRUSH)), 0);
    DeleteDC(a);
    DeleteDC(b);
    ReleaseDC(0, win);
    DeleteObject(hbm);
    // Deleting a stock object reports success and does not upset the counts.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    expect_zero_counts();
}

// Window contexts come from a pool of five. The sixth request gives 0 and is not counted, giving
// one back twice returns 0 the second time, and a released place can be used again.
TEST_F(PlatformGdi, ThereAreFiveWindowContexts)
{
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    std::vector<HDC> dcs;
    for (int i = 0; i < 5; ++i) dcs.push_back(GetDC(h));
    for (HDC d : dcs) EXPECT_NE(d, 0);
    EXPECT_EQ(GetDC(h), 0);
    EXPECT_EQ(platform_live_dcs(), 5);
    for (HDC d : dcs) EXPECT_EQ(ReleaseDC(h, d), 1);
    EXPECT_EQ(ReleaseDC(h, dcs[0]), 0);
    EXPECT_NE(GetDC(h), 0);
}

// A window's context, given back and got again tick after tick, draws
// where the window shows now, whatever came between the two.
struct Between {
    const char* name;
    // Takes the window under test and runs while no context of it is out.
    void (*between)(HWND h);
    // Pixels that must and must not be red at the end. A not_drawn of 0,0 means there is nothing
    // to check, so that corner itself cannot be tested.
    POINT drawn, not_drawn;  // screen points
};

// The points follow from the windows' places. Moved to 32,24, the window still holds 40,30 but no
// longer 5,5. A 10 x 10 window in the corner covers 5,5 and leaves 40,30 open.
const Between kBetweens[] = {
    {"nothing", [](HWND) {}, {40, 30}, {}},
    {"the window moved", [](HWND h) { MoveWindow(h, 32, 24, 64, 48, FALSE); }, {40, 30}, {5, 5}},
    {"a window above it appeared",
     [](HWND) { CreateWindow("Logger", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr); },
     {40, 30},
     {5, 5}},
    {"a paint of part of it",
     [](HWND h) {
         // The paint is limited to this corner. 40,30 lies outside it, so a limit that stayed on
         // for the next context would leave that pixel undrawn.
         RECT part = {0, 0, 4, 4};
         InvalidateRect(h, &part, FALSE);
         PAINTSTRUCT ps;
         BeginPaint(h, &ps);
         EndPaint(h, &ps);
     },
     {40, 30},
     {}},
    {"another window's context",
     [](HWND) {
         // Covers 50,40 to the screen's corner, so 55,45 must be kept clear. Its own context is
         // got and released too, which must not leave its region behind for the window under test.
         HWND other = CreateWindow("Logger", "", WS_POPUP | WS_VISIBLE, 50, 40, 14, 8, 0, 0, 0, nullptr);
         ReleaseDC(other, GetDC(other));
     },
     {40, 30},
     {55, 45}},
};

using ContextAgain = Rows<PlatformGdi, Between>;

// A context is got and released once before the change, so a visible region remembered from that
// time would be out of date when the second one draws.
TEST_P(ContextAgain, DrawsWhereTheWindowShowsNow)
{
    const Between& c = GetParam();
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    host_.dispatch_pending();
    HDC first = GetDC(h);
    ASSERT_NE(first, 0);
    ReleaseDC(h, first);
    RECT all = {0, 0, kWidth, kHeight};
    // The fill must fail, and return 0, as the handle was released on the line before.
    EXPECT_EQ(FillRect(first, &all, (HBRUSH)GetStockObject(BLACK_BRUSH)), 0) << "a context given back names nothing";
    c.between(h);
    // A colour that neither the windows nor the desktop use, so a red pixel can come only from
    // this fill.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HDC hdc = GetDC(h);
    ASSERT_NE(hdc, 0);
    FillRect(hdc, &all, red);
    ReleaseDC(h, hdc);
    DeleteObject(red);
    EXPECT_EQ(host_.pixel(c.drawn.x, c.drawn.y), 0xFF0000u);
    if (c.not_drawn.x || c.not_drawn.y) {
        EXPECT_NE(host_.pixel(c.not_drawn.x, c.not_drawn.y), 0xFF0000u);
    }
    EXPECT_EQ(platform_live_dcs(), 0);
}

INSTANTIATE_TEST_SUITE_P(, ContextAgain, testing::ValuesIn(kBetweens), row_name);

TEST_F(PlatformGdi, DirtyRectanglesCoverWhatWasDrawnAndStayFew)
{
    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight);
    host_.dispatch_pending();
    RECT out[256];
    // Empties the list of what creating and painting the window left in it, until a call returns
    // 0. Without this the exact count of 1 below would not hold.
    while (platform_take_dirty(out, 256)) {}
    EXPECT_FALSE(platform_has_dirty());

    HBITMAP hbm = LoadBitmap(inst_, "BALLDIB");
    HDC hdc = GetDC(h), mem = CreateCompatibleDC(hdc);
    SelectObject(mem, hbm);
    BitBlt(hdc, 20, 10, 3, 2, mem, 0, 0, SRCCOPY);
    ASSERT_EQ(platform_take_dirty(out, 256), 1u);
    // The picture is 3 x 2 and drawn at 20,10, so the edges are 23 and 12, with right and bottom
    // exclusive.
    EXPECT_TRUE(out[0].left == 20 && out[0].top == 10 && out[0].right == 23 && out[0].bottom == 12);
    // Taking rectangles removes them: the same change is not told twice.
    EXPECT_EQ(platform_take_dirty(out, 256), 0u);

    // Many small scattered squares: few rectangles, and each square in one.
    std::vector<RECT> squares;
    for (int i = 0; i < 200; ++i) {
        // The steps make the squares jump about: 0,0, then 37,23, then 12,0. Taking 2 off the
        // modulus keeps each 2 x 2 square whole on the screen.
        int x = (i * 37) % (kWidth - 2), y = (i * 23) % (kHeight - 2);
        RECT r = {(int16_t)x, (int16_t)y, (int16_t)(x + 2), (int16_t)(y + 2)};
        FillRect(hdc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
        squares.push_back(r);
    }
    // One call has to fetch the whole list, because each square is looked for in this batch alone.
    size_t n = platform_take_dirty(out, 256);
    EXPECT_LE(n, 64u);
    for (const RECT& s : squares) {
        // A square counts as covered when a single rectangle holds all of it, not when several do
        // so between them.
        bool covered = false;
        for (size_t i = 0; i < n; ++i)
            covered |=
                s.left >= out[i].left && s.right <= out[i].right && s.top >= out[i].top && s.bottom <= out[i].bottom;
        EXPECT_TRUE(covered) << s.left << "," << s.top;
    }
    DeleteDC(mem);
    ReleaseDC(h, hdc);
    DeleteObject(hbm);
}

// An icon is found through its group: LoadIcon is given the number of the group, 100, while the
// image is filed under a number of its own.
TEST_F(PlatformGdi, IconsComeFromTheirGroupAndDrawThroughTheirMask)
{
    // A 4 x 2 image: the colour picture, then the mask (1 = transparent), with
    // the stored height counting both.
    std::vector<BYTE> image = make_dib(4, 2, 4, kVga, {12, 12, 9, 9, 14, 14, 14, 14});
    // Byte 8 is the low byte of the header's height, raised from 2 to 4 to count the colour rows
    // and the mask rows together.
    image[8] = 4;
    const BYTE mask_rows[] = {0x00, 0, 0, 0, 0x30, 0, 0, 0};  // bottom row first
    image.insert(image.end(), std::begin(mask_rows), std::end(mask_rows));
    const BYTE group[] = {0, 0, 1, 0, 1, 0, 4, 2, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 9, 0};
    std::vector<ModuleResource> res = {{RT_GROUP_ICON, 100, nullptr, group}, {RT_ICON, 9, nullptr, image}};
    ModuleDefinition def{"Icons", "", {}, {}, res};
    HINSTANCE inst = platform_load_module(def);
    HICON icon = LoadIcon(inst, MAKEINTRESOURCE(100));
    ASSERT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(inst, MAKEINTRESOURCE(100)), icon) << "loaded once, shared";
    EXPECT_EQ(LoadIcon(inst, MAKEINTRESOURCE(101)), 0);

    HWND h = make(WS_POPUP | WS_VISIBLE, 0, 0, 20, 20);
    host_.dispatch_pending();
    HDC hdc = GetDC(h);
    EXPECT_TRUE(DrawIcon(hdc, 5, 5, icon));
    ReleaseDC(h, hdc);
    EXPECT_EQ(host_.pixel(5, 5), 0x0000FFu);
    EXPECT_EQ(host_.pixel(6, 5), 0x0000FFu);
    // The third pixel of the image's top row is index 9, red, yet the white of the window must
    // show. A masked pixel is left alone, not mixed with the colour stored for it.
    EXPECT_EQ(host_.pixel(7, 5), 0xFFFFFFu) << "transparent";
    // Column 3 of the second row, which is index 14 throughout.
    EXPECT_EQ(host_.pixel(8, 6), 0x00FFFFu);

    // With instance 0 the icons come from the system and not from a module.
    HICON hand = LoadIcon(0, IDI_HAND), bang = LoadIcon(0, IDI_EXCLAMATION);
    EXPECT_NE(hand, 0);
    EXPECT_NE(bang, 0);
    EXPECT_NE(hand, bang);
    EXPECT_EQ(LoadIcon(0, IDI_HAND), hand);
    // None of the icons was destroyed, and the counts are still zero.
    expect_zero_counts();
}

// A small program in the saver's manner: a bitmap held from creation to
// destruction, a timer, a drawing bracket per tick, and an end on request.
HBITMAP ball;
UINT tick_timer;
// Counts the timer messages and is also the column at which the next picture is drawn.
int ticks;
// Set before the window is created, because WM_CREATE arrives during CreateWindowEx and loads the
// bitmap from it.
HINSTANCE mini_instance;

// Keeps its state in the globals above from WM_CREATE to WM_DESTROY. Apart from the erase,
// messages also go on to DefWindowProc.
LRESULT CALLBACK MiniSaverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        ball = LoadBitmap(mini_instance, "BALLDIB");
        tick_timer = SetTimer(h, 200, 10, nullptr);
        break;
    case WM_TIMER: {
        HDC hdc = GetDC(h);
        HDC mem = CreateCompatibleDC(hdc);
        // If the bitmap cannot be selected, this tick draws nothing but is still counted.
        if (SelectObject(mem, ball)) BitBlt(hdc, ticks, 5, 3, 2, mem, 0, 0, SRCCOPY);
        ++ticks;
        // Frees the bitmap for the next tick, as it can be in one memory context at a time, and
        // lets WM_DESTROY delete it.
        DeleteDC(mem);
        ReleaseDC(h, hdc);
        break;
    }
    // wp carries the context to erase in, so it is not released here. Returning at once keeps
    // DefWindowProc from erasing a second time.
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(h, &rc);
        FillRect((HDC)wp, &rc, (HBRUSH)GetStockObject(BLACK_BRUSH));
        return 0;
    }
    case WM_DESTROY:
        DeleteObject(ball);
        if (tick_timer) KillTimer(h, 200);
        // Makes GetMessage return 0 and so ends the loop in MiniWinMain. The 0 given here comes
        // back as the program's result.
        PostQuitMessage(0);
        break;
    }
    return DefWindowProc(h, msg, wp, lp);
}

int PASCAL MiniWinMain(HINSTANCE inst, HINSTANCE, LPSTR, int)
{
    mini_instance = inst;
    // The class is registered with this instance of the procedure, so it must last as long as the
    // window does. It is freed after the message loop has ended.
    FARPROC proc = MakeProcInstance((FARPROC)MiniSaverProc, inst);
    WNDCLASS wc{};
    wc.lpfnWndProc = (WNDPROC)proc;
    wc.hInstance = inst;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "MiniSaver";
    RegisterClass(&wc);
    CreateWindowEx(WS_EX_TOPMOST, "MiniSaver", "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                   GetSystemMetrics(SM_CYSCREEN), 0, 0, inst, nullptr);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    FreeProcInstance(proc);
    // wParam of the quit message is the value that was given to PostQuitMessage.
    return (int)m.wParam;
}

TEST_F(PlatformGdi, AProgramRunToItsEndLeavesNothingBehind)
{
    // A global, so it has to start from 0 here for the columns checked below to be right.
    ticks = 0;
    std::vector<uint32_t> shot;
    // The timer runs every 10, so time 105 falls between the tenth tick and the eleventh. The
    // picture is taken before the program is told to end, as the window is gone by the time
    // run_winmain returns.
    host_.stop_at(105, [&] {
        shot = host_.screenshot();
        platform_end_program();
    });
    EXPECT_EQ(host_.run_winmain(MiniWinMain, inst_, "/s"), 0);
    EXPECT_FALSE(host_.stalled());
    // The ticks draw at columns 0 to 9, before the count goes up each time, so ten ticks end with
    // a picture at column 9.
    EXPECT_EQ(ticks, 10);
    // The last tick drew the picture at column 9 over the earlier ones, on black.
    ASSERT_EQ(shot.size(), (size_t)kWidth * kHeight);
    EXPECT_EQ(shot[5 * kWidth + 9], 0x00FFFFu);
    EXPECT_EQ(shot[6 * kWidth + 10], 0xFF0000u);
    // Left by the ninth tick, which drew at column 8. The last picture starts one column further
    // on and does not cover it.
    EXPECT_EQ(shot[5 * kWidth + 8], 0x00FFFFu);
    EXPECT_EQ(shot[30 * kWidth + 40], 0u);
    // Gone, the window leaves the desktop behind.
    EXPECT_EQ(host_.pixel(40, 30), 0x008080u);
    // The program frees its bitmap, timer and procedure instance itself on the way out, and each
    // kind has a count that must be back at zero.
    expect_zero_counts();
    EXPECT_EQ(platform_live_windows(), 0);
    EXPECT_EQ(platform_live_timers(), 0);
    EXPECT_EQ(platform_live_proc_instances(), 0);
    EXPECT_EQ(platform_live_hooks(), 0);
}

}  // namespace
