// Writes the program's icon 100 as a PNG for the desktop's icon theme. The
// platform draws it twice, on black and on white: where the two differ the
// icon is transparent, everywhere else the pixel is the icon's own.
#include <png.h>

#include <cstdio>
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

// Takes kSize rows from the top, four bytes a pixel in the order R, G, B, A. Returns false when
// the file cannot be opened, libpng reports an error or the close fails.
bool write_png(const char* path, const std::vector<png_byte>& rgba)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    // libpng reports an error by jumping back here, where setjmp then returns nonzero; the writing
    // is abandoned and the cleanup below still runs.
    if (ok && setjmp(png_jmpbuf(png)))
        ok = false;
    else if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kSize; ++y) png_write_row(png, &rgba[(size_t)y * kSize * 4]);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    // The close comes first in the test so that it happens even when ok is already false.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_png OUT.png\n");
        return 2;
    }
    HeadlessHost host({.width = kSize, .height = kSize});
    HINSTANCE instance = platform_load_module(molvane_module);
    HICON icon = LoadIcon(instance, MAKEINTRESOURCE(ID_APP));
    if (!icon) {
        std::fprintf(stderr, "icon_png: the program has no icon %d\n", ID_APP);
        return 1;
    }
    // Both lists run row by row over the same square, so one index means the same pixel in each.
    std::vector<COLORREF> black = drawn_on(icon, BLACKNESS), white = drawn_on(icon, WHITENESS);
    std::vector<png_byte> rgba;
    for (size_t i = 0; i < black.size(); ++i) {
        COLORREF c = black[i];
        // A see-through pixel reads as black in one list and white in the other, while a solid one
        // is the same in both. A pixel that inverts its background differs as well and so becomes
        // transparent. Alpha is thus either 0 or 255.
        if (c != white[i])
            rgba.insert(rgba.end(), {0, 0, 0, 0});
        else
            rgba.insert(rgba.end(), {GetRValue(c), GetGValue(c), GetBValue(c), 255});
    }
    if (!write_png(argv[1], rgba)) {
        std::fprintf(stderr, "icon_png: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
