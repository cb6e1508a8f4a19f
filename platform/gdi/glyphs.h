// GDI: where text's glyphs come from: FreeType reading the face that font.cpp
// chooses, or a table of the same glyphs that FreeType made from that face at
// build time, for builds without FreeType (WebAssembly, cross builds). Both
// give the same glyphs, so text is drawn the same pixels either way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct GlyphImage {
    int advance = 0, left = 0, top = 0, width = 0, rows = 0;
    std::vector<uint8_t> on;  // one byte a pixel, row after row
};

struct GlyphSource {
    // The face's ascent and descent at px pixels; false without a face.
    bool (*metrics)(int px, int* ascent, int* descent);
    // The Windows-1252 character c at px pixels; false when there is none.
    bool (*glyph)(int px, uint8_t c, GlyphImage* out);
};

// Every pixel size the platform draws text at: all the table needs to hold.
std::vector<int> glyph_sizes();
int pixels_for_points(int points);

const GlyphSource* freetype_glyphs();  // nullptr in a build without FreeType
const GlyphSource* table_glyphs();     // in the table's library (font_table.cpp)
// Text from now on comes from this source (nullptr: the build's own);
// glyphs and metrics taken before are forgotten.
void use_glyphs(const GlyphSource* source);

// The file of a font family as fontconfig finds it, else the first readable
// one of the known files, else fontconfig's substitute with a note saying so.
struct FontChoice {
    std::string file;  // empty: none at all
    std::string note;  // why the family itself is not used; empty when it is
};
FontChoice find_font_file(const char* family, const std::vector<std::string>& known_files);

// The table, as the generated source defines it.
struct GlyphTableEntry {
    int16_t advance, left, top;
    uint8_t width, rows;  // 0 by 0: a glyph with no pixels
    uint32_t bits;        // first byte in kGlyphBits; rows padded to bytes, the leftmost pixel in the top bit
    bool present;         // false: the face has no such character
};
struct GlyphTableSize {
    int px, ascent, descent;
    const GlyphTableEntry* glyphs;  // 256 of them
};
extern const GlyphTableSize kGlyphTable[];
extern const int kGlyphTableSizes;
extern const uint8_t kGlyphBits[];

}  // namespace plat
