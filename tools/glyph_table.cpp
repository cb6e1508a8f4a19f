// Writes the glyph table (platform/gdi/glyphs.h) as C++ source: every glyph
// of every size the platform draws text at, rendered by FreeType from the
// face the platform chooses, for builds that have no FreeType.
//
//   glyph_table OUTPUT.cpp
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/glyphs.h"
#include "tools/write_if_changed.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: glyph_table OUTPUT.cpp\n");
        return 2;
    }
    const plat::GlyphSource* ft = plat::freetype_glyphs();
    if (!ft) {
        std::fprintf(stderr, "glyph_table: this build has no FreeType\n");
        return 1;
    }
    // The whole source is built in memory and written last, so an early return leaves the output
    // file as it was.
    std::string out =
        "// Made at build time by tools/glyph_table from the face the platform chooses; not to be edited.\n"
        "#include \"platform/gdi/glyphs.h\"\n\nnamespace plat {\n\n";
    // One bit array serves all sizes; each glyph records the byte offset where its rows start.
    std::vector<uint8_t> bits;
    std::string sizes;
    const std::vector<int> px_list = plat::glyph_sizes();
    for (int px : px_list) {
        int ascent = 0, descent = 0;
        if (!ft->metrics(px, &ascent, &descent)) {
            std::fprintf(stderr, "glyph_table: FreeType has no face to draw %d pixels with\n", px);
            return 1;
        }
        out += "static const GlyphTableEntry kGlyphs" + std::to_string(px) + "[256] = {\n";
        for (int c = 0; c < 256; c++) {
            plat::GlyphImage g;
            // A character without a glyph still gets its entry, marked false, so the character
            // code remains the index into the 256.
            const bool present = ft->glyph(px, static_cast<uint8_t>(c), &g);
            const size_t start = bits.size();
            // Rows are padded to whole bytes, leftmost pixel in the high bit: a glyph 10 wide
            // takes 2 bytes a row, and its pixel 9 is 0x40 in the second.
            const int stride = (g.width + 7) / 8;
            bits.resize(start + size_t(stride) * g.rows, 0);
            for (int y = 0; y < g.rows; y++)
                for (int x = 0; x < g.width; x++)
                    if (g.on[size_t(y) * g.width + x]) bits[start + size_t(y) * stride + x / 8] |= 0x80 >> (x % 8);
            char line[160];
            std::snprintf(line, sizeof line, "    {%d, %d, %d, %d, %d, %zu, %s},\n", g.advance, g.left, g.top, g.width,
                          g.rows, start, present ? "true" : "false");
            out += line;
        }
        out += "};\n\n";
        // Collected apart from out, since these entries name the kGlyphs arrays and must come
        // after all of them.
        sizes += "    {" + std::to_string(px) + ", " + std::to_string(ascent) + ", " + std::to_string(descent) +
                 ", kGlyphs" + std::to_string(px) + "},\n";
    }
    out += "const GlyphTableSize kGlyphTable[] = {\n" + sizes + "};\n";
    out += "const int kGlyphTableSizes = " + std::to_string(px_list.size()) + ";\n\n";
    out += "const uint8_t kGlyphBits[] = {";
    for (size_t i = 0; i < bits.size(); i++) {
        if (i % 24 == 0) out += "\n   ";
        // Appended piece by piece: GCC 12 at -O3 takes " " + std::to_string(...)
        // for an overlapping copy (a false -Wrestrict).
        out.append(" ").append(std::to_string(bits[i])).append(",");
    }
    // The closing 0 follows the last comma and keeps the array from being empty when no glyph has
    // pixels; no glyph's rows include it.
    out += "\n    0};\n\n}  // namespace plat\n";

    return tools::write_if_changed(argv[1], out, "glyph_table");
}
