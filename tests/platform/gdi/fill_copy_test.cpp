// GDI: a solid fill and a plain copy draw exactly the pixels that setting
// them one at a time draws, whatever the context's visible region is (one
// rectangle, several, none, partly off the surface) and whatever the width
// (around the sizes of the stores a row is made of): the whole surface is
// compared, and what changed on the screen is among what the host is told.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/rows.h"
#include "host/headless/headless.h"
#include "platform/host.h"
#include "platform/win16.h"

namespace {

constexpr int kScreenW = 64, kScreenH = 48;
constexpr COLORREF kFill = RGB(0x12, 0x9A, 0x56);

struct Box {
    int x, y, w, h;
};

// Where the drawing goes: a window (with windows over it) or a bitmap.
struct Shape {
    const char* name;
    Box window;
    std::vector<Box> over;  // windows above it
    int bitmap_bits = 0;    // a bitmap of this depth instead of a window
    // The rectangle's top left in the target.
    int x = 2, y = 1;
};

const Shape kShapes[] = {
    {"one rectangle", {10, 10, 44, 30}, {}},
    {"two rectangles", {10, 10, 44, 30}, {{6, 6, 12, 7}}},
    {"several rectangles", {10, 10, 44, 30}, {{15, 13, 3, 3}, {22, 9, 2, 9}, {30, 10, 4, 2}}},
    {"none", {10, 10, 44, 30}, {{5, 5, 54, 40}}},
    {"partly off the screen", {-4, -3, 30, 20}, {}},
    {"a colour bitmap", {0, 0, 24, 12}, {}, 32, 0, 0},
    {"a monochrome bitmap partly off it", {0, 0, 24, 12}, {}, 1, -3, -1},
};

struct Case {
    std::string name;
    const Shape* shape;
    int w, h;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (const Shape& s : kShapes)
        for (int w : {1, 3, 4, 7, 8, 9, 11, 12, 15, 16, 17, 33})
            for (int h : {1, 2, 11})
                out.push_back({std::string(s.name) + " " + std::to_string(w) + " by " + std::to_string(h), &s, w, h});
    return out;
}

uint32_t rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

enum class Way { Fill, FillByPixel, Copy, CopyByPixel };

// The source of the copies: a few colours in a pattern that shows any shift.
COLORREF source_colour(int x, int y, bool mono)
{
    static const COLORREF kColours[] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200), RGB(250, 250, 250),
                                        RGB(5, 5, 5)};
    const COLORREF c = kColours[(x * 3 + y * 5) % 5];
    return mono ? ((x + 2 * y) % 3 ? RGB(255, 255, 255) : RGB(0, 0, 0)) : c;
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The surface after drawing the case's rectangle, which starts a little
// before the target's top left, one way; the whole screen, or the bitmap.
std::vector<uint32_t> draw(const Case& c, Way way)
{
    HeadlessHost host({.width = kScreenW, .height = kScreenH});
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    wc.lpszClassName = "Plain";
    EXPECT_NE(RegisterClass(&wc), 0);
    const Shape& s = *c.shape;
    HWND target = 0;
    HBITMAP picture = 0;
    HDC mem_target = 0;
    HDC hdc = 0;
    if (s.bitmap_bits) {
        picture = CreateBitmap(s.window.w, s.window.h, 1, s.bitmap_bits, nullptr);
        mem_target = CreateCompatibleDC(0);
        SelectObject(mem_target, picture);
        RECT all = {0, 0, (int16_t)s.window.w, (int16_t)s.window.h};
        FillRect(mem_target, &all, (HBRUSH)GetStockObject(GRAY_BRUSH));
        hdc = mem_target;
    } else {
        target = CreateWindow("Plain", "", WS_POPUP | WS_VISIBLE, s.window.x, s.window.y, s.window.w, s.window.h, 0, 0,
                              0, nullptr);
        for (const Box& b : s.over)
            CreateWindowEx(WS_EX_TOPMOST, "Plain", "", WS_POPUP | WS_VISIBLE, b.x, b.y, b.w, b.h, 0, 0, 0, nullptr);
        host.dispatch_pending();
        hdc = GetDC(target);
    }
    RECT taken[64];
    while (platform_take_dirty(taken, 64)) {}
    const std::vector<uint32_t> before = host.screenshot();

    // The source: a bitmap of the target's depth.
    const bool mono = s.bitmap_bits == 1;
    const int sw = c.w + 3, sh = c.h + 2, sx = 2, sy = 1;
    HBITMAP source = CreateBitmap(sw, sh, 1, mono ? 1 : 32, nullptr);
    HDC src = CreateCompatibleDC(0);
    SelectObject(src, source);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) SetPixel(src, x, y, source_colour(x, y, mono));

    const int l = s.x, t = s.y;
    switch (way) {
    case Way::Fill: {
        HBRUSH brush = CreateSolidBrush(kFill);
        RECT rc = {(int16_t)l, (int16_t)t, (int16_t)(l + c.w), (int16_t)(t + c.h)};
        FillRect(hdc, &rc, brush);
        DeleteObject(brush);
        break;
    }
    case Way::FillByPixel:
        for (int y = t; y < t + c.h; ++y)
            for (int x = l; x < l + c.w; ++x) SetPixel(hdc, x, y, kFill);
        break;
    case Way::Copy: BitBlt(hdc, l, t, c.w, c.h, src, sx, sy, SRCCOPY); break;
    case Way::CopyByPixel:
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) SetPixel(hdc, l + x, t + y, GetPixel(src, sx + x, sy + y));
        break;
    }

    std::vector<uint32_t> out;
    if (mem_target) {
        for (int y = 0; y < s.window.h; ++y)
            for (int x = 0; x < s.window.w; ++x) out.push_back(rgb(GetPixel(mem_target, x, y)));
        EXPECT_FALSE(platform_has_dirty());
    } else {
        out = host.screenshot();
        // Every changed pixel lies in a rectangle the host is told of.
        std::vector<RECT> dirty;
        for (size_t n; (n = platform_take_dirty(taken, 64)) > 0;) dirty.insert(dirty.end(), taken, taken + n);
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) {
                const size_t i = (size_t)y * kScreenW + x;
                if (out[i] == before[i]) continue;
                bool told = false;
                for (const RECT& r : dirty) told |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                EXPECT_TRUE(told) << "changed at " << x << "," << y;
            }
        ReleaseDC(target, hdc);
    }
    DeleteDC(src);
    DeleteObject(source);
    if (mem_target) {
        DeleteDC(mem_target);
        DeleteObject(picture);
    }
    return out;
}

using FillAndCopy = Rows<testing::Test, Case>;

TEST_P(FillAndCopy, DrawWhatSettingEachPixelDraws)
{
    const Case& c = GetParam();
    const std::vector<uint32_t> filled = draw(c, Way::Fill);
    EXPECT_EQ(filled, draw(c, Way::FillByPixel));
    EXPECT_EQ(draw(c, Way::Copy), draw(c, Way::CopyByPixel));
    // With nothing over the target, the brush's colour (or on a monochrome
    // bitmap black, as the colour is dark) shows where the rectangle lies on
    // the target and the surface; with the target covered whole, nowhere.
    const Shape& s = *c.shape;
    const uint32_t want = s.bitmap_bits == 1 ? 0 : rgb(kFill);
    const bool drawn = std::find(filled.begin(), filled.end(), want) != filled.end();
    if (s.over.empty()) {
        const int x = s.bitmap_bits ? s.x : s.window.x + s.x, y = s.bitmap_bits ? s.y : s.window.y + s.y;
        const int l = std::max({x, s.window.x, 0}), r = std::min({x + c.w, s.window.x + s.window.w, kScreenW});
        const int t = std::max({y, s.window.y, 0}), b = std::min({y + c.h, s.window.y + s.window.h, kScreenH});
        EXPECT_EQ(drawn, l < r && t < b);
    } else if (std::string(s.name) == "none") {
        EXPECT_FALSE(drawn);
    }
}

INSTANTIATE_TEST_SUITE_P(, FillAndCopy, testing::ValuesIn(cases()), row_name);

}  // namespace
