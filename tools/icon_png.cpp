// Writes the program's icon 100 as a PNG for the desktop's icon theme, at a
// size of the theme's. The platform draws it twice, on black and on white:
// where the two differ the icon is transparent, everywhere else the pixel is
// the icon's own. Other sizes than the icon's 32 are scaled by whole pixels:
// every pixel of the PNG is one pixel of the icon (the nearest when
// enlarging, the commonest of its block when halving), so no colour is made
// up and the edges stay sharp.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "host/headless/headless.h"
#include "platform/win16.h"
#include "program/molvane_module.h"
#include "program/resource.h"

namespace {

// The side in pixels of the host's screen, the bitmap and the PNG alike; the loops and row offsets
// below rely on all three agreeing.
constexpr int kSize = 32;

// The icon drawn over a background of one raster operation, as 0xRRGGBB.
std::vector<COLORREF> drawn_on(HICON icon, DWORD background)
{
    HDC screen = GetDC(0);
    HDC mem = CreateCompatibleDC(screen);
    // Matched to the screen and not to mem, because a new memory DC holds a monochrome bitmap and
    // one matched to that would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
    HGDIOBJ old = SelectObject(mem, bitmap);
    PatBlt(mem, 0, 0, kSize, kSize, background);
    DrawIcon(mem, 0, 0, icon);
    std::vector<COLORREF> px;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) px.push_back(GetPixel(mem, x, y));
    // The bitmap has to be out of the DC before it can be deleted.
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    return px;
}

using Rgba = std::vector<png_byte>;

// The icon's pixels at size by size, each one pixel of the icon: a smaller
// size takes the commonest colour of each block (the first such in reading
// order when two are as common), a larger one the nearest pixel.
Rgba scaled(const Rgba& icon, int size)
{
    Rgba out;
    out.reserve((size_t)size * size * 4);
    auto at = [&](int x, int y) { return &icon[((size_t)y * kSize + x) * 4]; };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int x0 = x * kSize / size, x1 = std::max(x0 + 1, (x + 1) * kSize / size);
            const int y0 = y * kSize / size, y1 = std::max(y0 + 1, (y + 1) * kSize / size);
            std::map<uint32_t, int> count;
            const png_byte* best = at(x0, y0);
            int most = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const png_byte* p = at(sx, sy);
                    const int n = ++count[uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]];
                    if (n > most) most = n, best = p;
                }
            out.insert(out.end(), best, best + 4);
        }
    return out;
}

bool write_png(const char* path, const Rgba& rgba, int size)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < size; ++y) png_write_row(png, &rgba[(size_t)y * size * 4]);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    const int size = argc == 3 ? std::atoi(argv[2]) : kSize;
    if ((argc != 2 && argc != 3) || size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: icon_png OUT.png [SIZE]\n");
        return 2;
    }
    HeadlessHost host({.width = kSize, .height = kSize});
    HINSTANCE instance = platform_load_module(molvane_module);
    HICON icon = LoadIcon(instance, MAKEINTRESOURCE(ID_APP));
    if (!icon) {
        std::fprintf(stderr, "icon_png: the program has no icon %d\n", ID_APP);
        return 1;
    }
    std::vector<COLORREF> black = drawn_on(icon, BLACKNESS), white = drawn_on(icon, WHITENESS);
    Rgba rgba;
    for (size_t i = 0; i < black.size(); ++i) {
        COLORREF c = black[i];
        if (c != white[i])
            rgba.insert(rgba.end(), {0, 0, 0, 0});
        else
            rgba.insert(rgba.end(), {GetRValue(c), GetGValue(c), GetBValue(c), 255});
    }
    if (!write_png(argv[1], scaled(rgba, size), size)) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
