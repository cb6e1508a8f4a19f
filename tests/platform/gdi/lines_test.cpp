// GDI: lines and polygons with the context's pen and brush, through the
// mapping mode, clipped like every other drawing.
#include <string>

#include "tests/platform/fixture.h"
#include "platform/host.h"
#include "tests/rows.h"

namespace {

class PlatformLines : public PlatformTest {
protected:
    // A white colour bitmap of w x h in a memory context.
    HDC canvas(int w, int h)
    {
        HDC screen = GetDC(0);
        mem_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(0, screen);
        SelectObject(mem_, bitmap_);
        RECT all = {0, 0, (int16_t)w, (int16_t)h};
        FillRect(mem_, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return mem_;
    }

    // The canvas a letter per pixel: W white, K black, R red, B blue.
    std::vector<std::string> picture(int w, int h)
    {
        SetMapMode(mem_, MM_TEXT);
        SetViewportOrg(mem_, 0, 0);
        SetWindowOrg(mem_, 0, 0);
        std::vector<std::string> rows;
        for (int y = 0; y < h; ++y) {
            std::string row;
            for (int x = 0; x < w; ++x) switch (GetPixel(mem_, x, y)) {
                case RGB(255, 255, 255): row += 'W'; break;
                case RGB(0, 0, 0): row += 'K'; break;
                case RGB(255, 0, 0): row += 'R'; break;
                case RGB(0, 0, 255): row += 'B'; break;
                default: row += '?';
                }
            rows.push_back(row);
        }
        return rows;
    }

    // Everything the canvas and the drawing made is gone again.
    void release()
    {
        DeleteDC(mem_);
        DeleteObject(bitmap_);
        mem_ = 0;
        bitmap_ = 0;
        EXPECT_EQ(platform_live_dcs(), 0);
        EXPECT_EQ(platform_live_gdi_objects(), 0);
    }

    void TearDown() override { release(); }

    HDC mem_ = 0;
    HBITMAP bitmap_ = 0;
};

TEST_F(PlatformLines, PolygonIsFilledThenOutlinedThroughTheMapping)
{
    HDC dc = canvas(10, 10);
    // Two device pixels to the logical unit, logical (0, 0) at device (1, 1).
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrg(dc, 1, 1);
    SetViewportExt(dc, 8, 8);
    SetWindowExt(dc, 4, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ old_brush = SelectObject(dc, red);
    HGDIOBJ own_pen = SelectObject(dc, blue);
    POINT triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_TRUE(Polygon(dc, triangle, 3));
    EXPECT_EQ(GetCurrentPosition(dc), 0u);  // a polygon does not move it

    // The context's own pen is black; the line leaves out its end and is
    // cut at the bitmap's edge.
    SelectObject(dc, own_pen);
    EXPECT_EQ(MoveTo(dc, 2, 4), 0u);
    EXPECT_TRUE(LineTo(dc, 6, 4));
    EXPECT_EQ(GetCurrentPosition(dc), (DWORD)MAKELONG(6, 4));

    EXPECT_EQ(picture(10, 10), (std::vector<std::string>{
                                   "WWWWWWWWWW",
                                   "WBBBBBBBBB",
                                   "WBRRRRRRBW",
                                   "WBRRRRRBWW",
                                   "WBRRRRBWWW",
                                   "WBRRRBWWWW",
                                   "WBRRBWWWWW",
                                   "WBRBWWWWWW",
                                   "WBBWWWWWWW",
                                   "WBWWWKKKKK",
                               }));
    SelectObject(dc, old_brush);
    DeleteObject(red);
    DeleteObject(blue);
}

struct Outline {
    const char* name;
    int brush;      // stock brush, or -1 for red
    int pen_width;  // 0 for the null pen; blue otherwise
    int x_scale;    // device pixels per logical unit across
    bool line;      // a line from (0, 2) to (6 / x_scale, 2) instead of a square
    std::vector<std::string> want;
};

const Outline kOutlines[] = {
    {"fill only", -1, 0, 1, false, {"WWWWWW", "WRRRRW", "WRRRRW", "WRRRRW", "WRRRRW", "WWWWWW"}},
    {"outline only", NULL_BRUSH, 1, 1, false, {"WWWWWW", "WBBBBB", "WBWWWB", "WBWWWB", "WBWWWB", "WBBBBB"}},
    {"three wide", NULL_BRUSH, 3, 1, true, {"WWWWWW", "BBBBBB", "BBBBBB", "BBBBBB", "WWWWWW", "WWWWWW"}},
    {"two wide, doubled", NULL_BRUSH, 2, 2, true, {"WWWWWW", "BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "WWWWWW"}},
};

using LinesOutline = Rows<PlatformLines, Outline>;

TEST_P(LinesOutline, NullObjectsLeaveOutTheirPartAndWidePensScaleWithX)
{
    const Outline& c = GetParam();
    HDC dc = canvas(6, 6);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExt(dc, 6 * c.x_scale, 6);
    SetWindowExt(dc, 6, 6);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN blue = c.pen_width ? CreatePen(PS_SOLID, c.pen_width, RGB(0, 0, 255)) : 0;
    SelectObject(dc, c.brush < 0 ? red : GetStockObject(c.brush));
    SelectObject(dc, blue ? blue : GetStockObject(NULL_PEN));
    if (c.line) {
        MoveTo(dc, 0, 2);
        LineTo(dc, 6 / c.x_scale, 2);
    } else {
        POINT square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
        Polygon(dc, square, 4);
    }
    EXPECT_EQ(picture(6, 6), c.want) << c.name;
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    DeleteObject(blue);
    release();
}

INSTANTIATE_TEST_SUITE_P(, LinesOutline, testing::ValuesIn(kOutlines), row_name);

TEST_F(PlatformLines, LinesOnTheScreenStayInTheClientAreaAndAreReported)
{
    HWND h = make(WS_POPUP | WS_VISIBLE, 10, 10, 20, 10);
    host_.dispatch_pending();
    RECT r[64];
    while (platform_take_dirty(r, 64)) {}
    std::vector<uint32_t> before = host_.screenshot();
    HDC hdc = GetDC(h);
    MoveTo(hdc, -5, 3);
    LineTo(hdc, 40, 3);
    ReleaseDC(h, hdc);
    std::vector<uint32_t> after = host_.screenshot();
    for (size_t i = 0; i < after.size(); ++i) {
        int x = (int)(i % kWidth), y = (int)(i / kWidth);
        bool on = y == 13 && x >= 10 && x < 30;
        ASSERT_EQ(after[i], on ? 0u : before[i]) << x << "," << y;
    }
    size_t n = platform_take_dirty(r, 64);
    ASSERT_EQ(n, 1u);
    EXPECT_TRUE(r[0].left <= 10 && r[0].right >= 30 && r[0].top <= 13 && r[0].bottom >= 14);
}

}  // namespace
