// GDI: glyphs from the table made at build time (see glyphs.h). A size the table
// does not hold is drawn at the nearest one it does.
#include <cstdlib>

#include "platform/gdi/glyphs.h"

namespace plat {

namespace {

const GlyphTableSize* nearest(int px)
{
    const GlyphTableSize* best = nullptr;
    for (int i = 0; i < kGlyphTableSizes; i++)
        if (!best || std::abs(kGlyphTable[i].px - px) < std::abs(best->px - px)) best = &kGlyphTable[i];
    return best;
}

bool table_metrics(int px, int* ascent, int* descent)
{
    const GlyphTableSize* s = nearest(px);
    if (!s) return false;
    *ascent = s->ascent;
    *descent = s->descent;
    return true;
}

bool table_glyph(int px, uint8_t c, GlyphImage* out)
{
    const GlyphTableSize* s = nearest(px);
    if (!s || !s->glyphs[c].present) return false;
    const GlyphTableEntry& e = s->glyphs[c];
    out->advance = e.advance;
    out->left = e.left;
    out->top = e.top;
    out->width = e.width;
    out->rows = e.rows;
    out->on.assign(size_t(e.width) * e.rows, 0);
    const int stride = (e.width + 7) / 8;
    for (int y = 0; y < e.rows; y++)
        for (int x = 0; x < e.width; x++)
            out->on[size_t(y) * e.width + x] = (kGlyphBits[e.bits + size_t(y) * stride + x / 8] >> (7 - x % 8)) & 1;
    return true;
}

const GlyphSource kTable = {table_metrics, table_glyph};

}  // namespace

const GlyphSource* table_glyphs() { return &kTable; }

}  // namespace plat
