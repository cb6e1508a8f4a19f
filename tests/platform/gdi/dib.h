// Device-independent bitmaps built in the tests, as a resource holds them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win16.h"

// width x height pixels given top row first: palette indices, or 0xRRGGBB for
// 24 bits. Rows are stored bottom row first and padded with filler.
inline std::vector<BYTE> make_dib(int width, int height, int bpp, const std::vector<uint32_t>& palette,
                                  const std::vector<uint32_t>& pixels, BYTE filler = 0xA5)
{
    std::vector<BYTE> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back((BYTE)(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back((BYTE)v);
        out.push_back((BYTE)(v >> 8));
    };
    int stride = (width * bpp + 31) / 32 * 4;
    u32(40);
    u32((uint32_t)width);
    u32((uint32_t)height);
    u16(1);
    u16((uint16_t)bpp);
    u32(0);
    u32((uint32_t)(stride * height));
    u32(0);
    u32(0);
    u32((uint32_t)palette.size());  // colours used; 0 would mean all 2^bpp
    u32(0);
    for (uint32_t c : palette) {
        out.push_back((BYTE)c);
        out.push_back((BYTE)(c >> 8));
        out.push_back((BYTE)(c >> 16));
        out.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        std::vector<BYTE> row((size_t)stride, filler);
        int used_bits = width * bpp;
        for (int b = 0; b < (used_bits + 7) / 8; ++b) row[(size_t)b] = 0;
        for (int x = 0; x < width; ++x) {
            uint32_t v = pixels[(size_t)y * width + x];
            switch (bpp) {
            case 1: row[x / 8] |= (BYTE)((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= (BYTE)((v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = (BYTE)v; break;
            case 24:
                row[3 * x] = (BYTE)v;
                row[3 * x + 1] = (BYTE)(v >> 8);
                row[3 * x + 2] = (BYTE)(v >> 16);
                break;
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}
