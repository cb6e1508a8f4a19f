// GDI: text. One face, Liberation Sans, found by name through fontconfig and
// read with FreeType, drawn in one colour without smoothing as the screens of
// the time showed it; TextOut, DrawText and the measurements the controls
// need. The face and its size are chosen here and nowhere else.
#ifndef MOLVANE_GLYPH_TABLE
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#endif

#include <errno.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/gdi/glyphs.h"
#include "platform/gdi/gdi_state.h"

namespace plat {

namespace {

// Marks a slot as already asked for, even when the source had no image for it, so a failed lookup
// is kept as a blank and not repeated.
struct Glyph : GlyphImage {
    bool loaded = false;
};

// One pixel size: its metrics and one slot for each byte value. sized() fills the slots from 0x20
// up while it measures; those below stay unloaded until a text uses them.
struct Sized {
    FontMetrics metrics;
    std::array<Glyph, 256> glyphs;
};

// Keyed by the clamped pixel size. References handed out by sized() and glyph() point into these
// entries and hold until use_glyphs() empties the map.
std::map<int, std::unique_ptr<Sized>>& all_sizes()
{
    static std::map<int, std::unique_ptr<Sized>> sizes;
    return sizes;
}

#ifndef MOLVANE_GLYPH_TABLE
// One FreeType face serves every size, so its current size is shared state: whoever reads metrics
// or loads a glyph goes through set_size() first.
struct Face {
    bool tried = false;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    int current = 0;  // the pixel size set on the face
};

// The dialogs were laid out for a Helvetica-like face ("Helv", "MS Sans
// Serif") whose 8-point text stands in a 13-pixel cell: Liberation Sans has
// Helvetica's widths, and at 13 pixels every label and button text of every
// dialog stays inside its control, away from the dialog's edges (the
// text-fit test measures each one). DejaVu Sans, wider, does not: the
// password prompt's text ran into the dialog's right edge.
constexpr char kDialogFamily[] = "Liberation Sans";
constexpr char kDialogFontFile[] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
// Tried last, when the chosen file is missing or cannot be opened.
constexpr char kFallbackFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A font may list several family names, so the index runs on until fontconfig has no more. The
// comparison ignores case.
bool has_family(FcPattern* pattern, const char* family)
{
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (name && !lstrcmpi(reinterpret_cast<const char*>(name), family)) return true;
    return false;
}

// Opens the face on first use and keeps the outcome. When nothing opens, face stays null,
// set_size() then returns false, and sized() and glyph() fall back on made-up measurements.
Face& the_face()
{
    static Face f;
    if (f.tried) return f;
    // Set before the work starts, so a failure is not tried again, and the note not printed again,
    // for every glyph.
    f.tried = true;
    if (FT_Init_FreeType(&f.lib)) {
        f.lib = nullptr;
        return f;
    }
    // The dialogs are laid out in this face's metrics, so it is asked for by
    // name rather than as whatever "sans-serif" means on this machine.
    FontChoice choice = find_font_file(kDialogFamily, {kDialogFontFile});
    if (!choice.note.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, choice.note.c_str());
    std::vector<std::string> paths;
    if (!choice.file.empty()) paths.push_back(choice.file);
    paths.emplace_back(kFallbackFontFile);
    // FT_New_Face returns 0 on success: the first file that opens ends the loop, and a failed one
    // leaves the pointer null for the next.
    for (const std::string& p : paths)
        if (!FT_New_Face(f.lib, p.c_str(), 0, &f.face))
            break;
        else
            f.face = nullptr;
    return f;
}

// Sets the shared face to px unless it is there already. The size is remembered only after
// FreeType accepts it, so a failed call does not pass for done the next time.
bool set_size(Face& f, int px)
{
    if (!f.face) return false;
    if (f.current == px) return true;
    // A width of 0 tells FreeType to use the height for both.
    if (FT_Set_Pixel_Sizes(f.face, 0, (FT_UInt)px)) return false;
    f.current = px;
    return true;
}

bool freetype_metrics(int px, int* ascent, int* descent)
{
    Face& f = the_face();
    if (!set_size(f, px)) return false;
    // FreeType counts in 1/64 pixel, with the descender negative below the baseline. Both are
    // rounded up so that no part of a letter leaves its cell: 754 gives (754 + 63) >> 6 = 12, and
    // -177 gives (177 + 63) >> 6 = 3.
    const FT_Size_Metrics& sm = f.face->size->metrics;
    *ascent = (int)((sm.ascender + 63) >> 6);
    *descent = (int)((-sm.descender + 63) >> 6);
    return true;
}

// Fills out with one byte per pixel, whatever form FreeType rendered. It returns false for a byte
// without a Unicode value or one that fails to load, and glyph() then puts a blank in its place.
bool freetype_glyph(int px, BYTE c, GlyphImage* out)
{
    Face& f = the_face();
    unsigned u = unicode_of(c);
    if (!u || !set_size(f, px)) return false;
    // The target flag fits the outline to a one-bit grid and the monochrome flag renders it so;
    // together they give whole pixels without grey edges.
    if (FT_Load_Char(f.face, u, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME)) return false;
    FT_GlyphSlot slot = f.face->glyph;
    // From 1/64 pixel to the nearest whole one: 480, which is 7.5 pixels, becomes (480 + 32) >> 6
    // = 8.
    out->advance = (int)((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->width = (int)bm.width;
    out->rows = (int)bm.rows;
    out->on.assign((size_t)out->width * out->rows, 0);
    for (int y = 0; y < out->rows; ++y) {
        // Rows lie pitch bytes apart, which can be more than the width needs.
        const unsigned char* row = bm.buffer + (std::ptrdiff_t)y * bm.pitch;
        for (int x = 0; x < out->width; ++x) {
            // A one-bit row packs eight pixels to the byte, leftmost in the top bit: x = 10 is
            // byte 1, shifted right by 5. In another pixel mode a byte is one pixel, on from 128
            // up.
            bool set = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x] >= 128;
            out->on[(size_t)y * out->width + x] = set;
        }
    }
    return true;
}

const GlyphSource kFreeType = {freetype_metrics, freetype_glyph};
#endif  // MOLVANE_GLYPH_TABLE

const GlyphSource* default_source()
{
#ifdef MOLVANE_GLYPH_TABLE
    return table_glyphs();
#else
    return &kFreeType;
#endif
}

// Gives the pointer itself by reference, so use_glyphs() can replace it. The default is chosen on
// the first call, not at program start.
const GlyphSource*& current_source()
{
    static const GlyphSource* source = default_source();
    return source;
}

// px must be the clamped size that s was made for, since it goes to the source as it is and
// nothing here compares the two. The callers repeat the clamp of sized() for this reason.
const Glyph& glyph(Sized& s, int px, BYTE c)
{
    Glyph& gl = s.glyphs[c];
    if (gl.loaded) return gl;
    gl.loaded = true;
    if (!current_source()->glyph(px, c, &gl)) {
        // Clears whatever the source filled in before it failed. Only the base part is assigned,
        // so loaded stays true. The blank still moves the pen by half the size: 6 pixels at 13.
        static_cast<GlyphImage&>(gl) = GlyphImage{};
        gl.advance = std::max(1, px / 2);
    }
    return gl;
}

// Finds or builds the entry for a size, held between 4 and 200. Building measures every glyph from
// 0x20 up, so the first use of a size costs far more than later ones.
Sized& sized(int px)
{
    px = std::clamp(px, 4, 200);
    auto& sizes = all_sizes();
    auto it = sizes.find(px);
    if (it != sizes.end()) return *it->second;
    auto s = std::make_unique<Sized>();
    Sized& ref = *s;
    sizes[px] = std::move(s);
    FontMetrics& m = ref.metrics;
    if (current_source()->metrics(px, &m.ascent, &m.descent)) {
        m.height = m.ascent + m.descent;
    } else {
        // Without metrics from the source the cell is made up from the size: 13 gives an ascent of
        // 13, a descent of 4 and a height of 17.
        m.ascent = px;
        m.descent = px / 4 + 1;
        m.height = m.ascent + m.descent;
    }
    // The average width of the letters, as the dialog units take it.
    int sum = 0;
    // Each lower-case letter with its capital, 32 below it in ASCII: 52 letters. Adding 26 before
    // the division rounds to the nearest, so a sum of 350 gives 376 / 52 = 7.
    for (int c = 'a'; c <= 'z'; ++c) sum += glyph(ref, px, (BYTE)c).advance + glyph(ref, px, (BYTE)(c - 32)).advance;
    m.ave_width = std::max(1, (sum + 26) / 52);
    m.max_width = 1;
    for (int c = 0x20; c < 0x100; ++c) m.max_width = std::max(m.max_width, glyph(ref, px, (BYTE)c).advance);
    return ref;
}

// From a clamped point size to the font made for it. The map holds handles, not objects, so an
// entry can outlive its font.
std::map<int, HFONT>& point_fonts()
{
    static std::map<int, HFONT> fonts;
    return fonts;
}

// A window's context counts as colour, and so does a memory context whose bitmap handle no longer
// names a bitmap.
bool is_mono_dc(DC& dc)
{
    if (!dc.memory) return false;
    Bitmap* b = get<Bitmap>(dc.bitmap);
    return b && b->mono;
}

}  // namespace

// Also the size of a font that names none, and the one that 8 points comes to in
// pixels_for_points().
const int kStandardPixels = 13;

#ifndef MOLVANE_GLYPH_TABLE
// Looks in three steps: the family through fontconfig, then the first readable known file, then
// whatever fontconfig offered in its place. The note is filled only in the last case, and file may
// then be empty, so the caller needs a fallback of its own.
FontChoice find_font_file(const char* family, const std::vector<std::string>& known_files)
{
    FontChoice out;
    std::string substitute;
    if (FcInit()) {
        if (FcPattern* pat = FcPatternCreate()) {
            FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
            // Both substitutions complete the pattern and have to come before FcFontMatch.
            FcConfigSubstitute(nullptr, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult result;
            // Fontconfig answers with its closest font even when the family is not installed, so a
            // match alone proves nothing; has_family() tells the real one from a substitute.
            if (FcPattern* match = FcFontMatch(nullptr, pat, &result)) {
                FcChar8* file = nullptr;
                // The string belongs to the match. It is copied into out or substitute before the
                // pattern is destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
                    if (has_family(match, family))
                        out.file = reinterpret_cast<const char*>(file);
                    else
                        substitute = reinterpret_cast<const char*>(file);
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pat);
        }
        // Only the file was wanted: fontconfig lets go of all it holds.
        FcFini();
    }
    if (!out.file.empty()) return out;
    // Fontconfig may not know a face that is there all the same.
    for (const std::string& f : known_files)
        if (access(f.c_str(), R_OK) == 0) {
            out.file = f;
            return out;
        }
    out.file = substitute;
    out.note = std::string("the font ") + family + " is not installed; the dialogs use " +
               (substitute.empty() ? "another face" : substitute) + " instead and may be laid out differently";
    return out;
}
#else
// Without fontconfig the glyphs come from the table made at build time.
FontChoice find_font_file(const char* family, const std::vector<std::string>&)
{
    return {"", std::string("the font ") + family + " is not looked for: this build draws its glyphs from a table"};
}
#endif

// Forgets the handles without freeing any font; font_for_points() makes new ones when asked.
void fonts_start() { point_fonts().clear(); }

// 13 pixels to 8 points, to the nearest: 8 gives 108 / 8 = 13, and 10 gives 134 / 8 = 16. The ends
// of the range, 2 and 234 pixels, are brought within 4 to 200 later by sized().
int pixels_for_points(int points) { return (std::clamp(points, 1, 144) * kStandardPixels + 4) / 8; }

std::vector<int> glyph_sizes()
{
    // The standard size, and the points asked for: 8 by dialogs, message
    // boxes, the system menu and the help window's text, 10 by its title.
    std::vector<int> sizes = {kStandardPixels};
    // 8 points come to 13 pixels, which is in the list already, so the result is 13 and 16.
    for (int points : {8, 10})
        if (std::find(sizes.begin(), sizes.end(), pixels_for_points(points)) == sizes.end())
            sizes.push_back(pixels_for_points(points));
    return sizes;
}

// A null source brings back the build's default. The cache is emptied because it holds the former
// source's images, so no reference from sized() or glyph() may be kept across this call.
void use_glyphs(const GlyphSource* source)
{
    current_source() = source ? source : default_source();
    all_sizes().clear();
}

// Null in a build that draws from the table, so a caller has to test it.
const GlyphSource* freetype_glyphs()
{
#ifdef MOLVANE_GLYPH_TABLE
    return nullptr;
#else
    return &kFreeType;
#endif
}

int font_pixels(HGDIOBJ font)
{
    Font* f = get<Font>(font);
    return f && f->pixels ? f->pixels : kStandardPixels;
}

// Makes one font per point size and hands the same handle out again. The remembered handle is
// looked up first, and a dead one is replaced by a new font.
HFONT font_for_points(int points)
{
    points = std::clamp(points, 1, 144);
    auto& fonts = point_fonts();
    auto it = fonts.find(points);
    if (it != fonts.end() && get<Font>(it->second)) return it->second;
    HFONT h = 0;
    Font* f = make<Font>(&h);
    if (!f) return 0;
    f->stock = true;  // lives as long as the platform; DeleteObject leaves it
    f->pixels = pixels_for_points(points);
    fonts[points] = h;
    return h;
}

FontMetrics font_metrics(int pixels) { return sized(pixels).metrics; }

// Clamps on its own because glyph() does not; both arguments must name the same size.
int char_advance(int pixels, BYTE ch) { return glyph(sized(pixels), std::clamp(pixels, 4, 200), ch).advance; }

// The sum of whole-pixel advances, without kerning, and 0 when n is not positive. The cast to BYTE
// keeps characters above 0x7F from becoming negative indexes.
int text_width(int pixels, const char* s, int n)
{
    Sized& z = sized(pixels);
    int px = std::clamp(pixels, 4, 200), w = 0;
    for (int i = 0; i < n; ++i) w += glyph(z, px, (BYTE)s[i]).advance;
    return w;
}

// Draws only the set pixels, with x, y as the top left of the text cell in device coordinates; a
// background is the caller's work. The optional clip, also in device coordinates, narrows the
// context's own.
void draw_text_run(DC& dc, int x, int y, const char* s, int n, uint8_t colour, int pixels, const Rect* clip)
{
    ensure_clip(dc);
    Surface surf = surface_of(dc);
    if (!surf.px || n <= 0) return;
    // A monochrome surface holds two indexes only, so the colour is reduced to one of them before
    // anything is written.
    if (is_mono_dc(dc)) colour = mono_of(rgb_at(colour));
    Sized& z = sized(pixels);
    int px = std::clamp(pixels, 4, 200);
    // Glyph tops count upwards from the baseline: with y = 100 and an ascent of 12 the baseline is
    // 112, and a glyph with top 9 starts at row 103.
    int baseline = y + z.metrics.ascent;
    Rect bounds{0, 0, surf.width, surf.height};
    if (clip) bounds = intersect(bounds, *clip);
    int pen = x;
    for (int i = 0; i < n; ++i) {
        const Glyph& gl = glyph(z, px, (BYTE)s[i]);
        Rect gr{pen + gl.left, baseline - gl.top, pen + gl.left + gl.width, baseline - gl.top + gl.rows};
        // The pen moves before the empty test, so a space, which has no pixels, still takes its
        // width.
        pen += gl.advance;
        if (gr.empty()) continue;
        for (const Rect& c : dc.clip.rects()) {
            Rect piece = intersect(intersect(gr, c), bounds);
            if (piece.empty()) continue;
            for (int yy = piece.t; yy < piece.b; ++yy) {
                // Rows and columns count from the whole glyph's box, not from the clipped piece,
                // so a glyph cut at its left or top still shows the right part.
                const uint8_t* src = &gl.on[(size_t)(yy - gr.t) * gl.width];
                uint8_t* row = surf.px + (size_t)yy * surf.pitch;
                for (int xx = piece.l; xx < piece.r; ++xx)
                    if (src[xx - gr.l]) row[xx] = colour;
            }
            // Marks the whole piece, including pixels the glyph leaves alone.
            if (surf.screen) mark_dirty(piece);
        }
    }
}

namespace {

// A text as it shows: the characters without their "&" marks, and which of
// them is underlined.
struct Shown {
    std::string chars;
    int underline = -1;
};

// With prefix set, "&&" becomes one "&", a single "&" disappears and underlines what follows, and
// one at the very end is dropped. "&Save && e&xit" gives "Save & exit" with index 0 underlined:
// the first mark wins.
Shown strip_prefix(const char* s, int n, bool prefix)
{
    Shown out;
    for (int i = 0; i < n; ++i) {
        if (prefix && s[i] == '&') {
            if (i + 1 < n && s[i + 1] == '&') {
                out.chars += '&';
                ++i;
                continue;
            }
            // The next character is not appended yet, so the current length is the index it will
            // have.
            if (i + 1 < n && out.underline < 0) out.underline = (int)out.chars.size();
            continue;
        }
        out.chars += s[i];
    }
    return out;
}

struct Line {
    int start, len;  // in Shown::chars
};

// Gives at least one line, empty for an empty text, and a break at the very end adds an empty last
// line. With DT_SINGLELINE line breaks are ordinary characters and words are not wrapped.
std::vector<Line> break_lines(const std::string& t, int px, UINT fmt, int width)
{
    std::vector<Line> lines;
    const int n = (int)t.size();
    int i = 0;
    bool single = fmt & DT_SINGLELINE;
    while (i <= n) {
        int end = i;
        while (end < n && (single || (t[end] != '\n' && t[end] != '\r'))) ++end;
        if ((fmt & DT_WORDBREAK) && !single) {
            // Greedy: as many words as fit; a word too long stands alone.
            int s = i;
            // For "aa bb cc" where only "aa bb" fits, best moves to 2, then 5; the third word is
            // too wide, so the line is start 0, length 5. The space is skipped and the next line
            // starts at 6.
            while (true) {
                int best = -1, j = s;
                while (j < end) {
                    int k = j;
                    while (k < end && t[k] != ' ') ++k;
                    // Measured from the line's start to the word's end, without the spaces after
                    // it. The first word is taken whatever its width; otherwise a word wider than
                    // the space would never be placed.
                    if (text_width(px, &t[s], k - s) > width && best >= 0) break;
                    best = k;
                    while (k < end && t[k] == ' ') ++k;
                    j = k;
                    if (j >= end) best = end;
                }
                if (best < 0) best = end;
                int len = best - s;
                while (len > 0 && t[s + len - 1] == ' ') --len;
                lines.push_back({s, len});
                s = best;
                while (s < end && t[s] == ' ') ++s;
                if (s >= end) break;
            }
        } else {
            lines.push_back({i, end - i});
        }
        if (end >= n) break;
        i = end + 1;
        // A "\r\n" pair is one break, not two.
        if (t[end] == '\r' && i < n && t[i] == '\n') ++i;
    }
    return lines;
}

}  // namespace

void draw_text_on(HDC hdc, int x, int y, const char* s, int n, uint8_t colour, int pixels, const Rect* clip)
{
    if (DC* dc = get<DC>(hdc)) draw_text_run(*dc, x, y, s, n, colour, pixels, clip);
}

void draw_text_on_screen(const Rect& clip, int x, int y, const char* s, int n, uint8_t colour, int pixels)
{
    // A context of its own: the windows' contexts may leave this part out.
    DC dc;
    // The clip is set by hand and stamped with the current layout generation, as recompute_clip()
    // stamps the ones it makes.
    dc.clip = Region(intersect(clip, {0, 0, gdi->width, gdi->height}));
    dc.clip_gen = layout_generation();
    draw_text_run(dc, x, y, s, n, colour, pixels, nullptr);
}

}  // namespace plat

using namespace plat;

// A negative n means the text runs to its terminating zero. The position goes through the mapping
// mode, but the letters keep their pixel size. TRUE does not mean that anything was visible.
BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int n)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !s) return FALSE;
    if (n < 0) n = lstrlen(s);
    int px = font_pixels(dc->font);
    to_device(*dc, x, y);
    if (dc->bk_mode == OPAQUE)
        fill_solid(*dc, {x, y, x + text_width(px, s, n), y + font_metrics(px).height}, to_pixel(dc->bk_color));
    draw_text_run(*dc, x, y, s, n, to_pixel(dc->text_color), px, nullptr);
    return TRUE;
}

// Width in the low word, height in the high one, both in pixels whatever the mapping mode. An
// empty text still has the font's height.
DWORD GetTextExtent(HDC hdc, LPCSTR s, int n)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !s) return 0;
    if (n < 0) n = lstrlen(s);
    int px = font_pixels(dc->font);
    return (DWORD)MAKELONG(text_width(px, s, n), font_metrics(px).height);
}

// The record is cleared first, so fields not set below read as zero.
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !tm) return FALSE;
    FontMetrics m = font_metrics(font_pixels(dc->font));
    *tm = TEXTMETRIC{};
    tm->tmHeight = (int16_t)m.height;
    tm->tmAscent = (int16_t)m.ascent;
    tm->tmDescent = (int16_t)m.descent;
    tm->tmAveCharWidth = (int16_t)m.ave_width;
    tm->tmMaxCharWidth = (int16_t)m.max_width;
    tm->tmWeight = 400;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x80;
    tm->tmBreakChar = 0x20;
    tm->tmPitchAndFamily = 0x22;  // variable pitch, swiss
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

// Marks are stripped, tabs expanded, the text cut into lines, and these are then either measured
// or drawn. Returns the height of all lines, also when some fall outside the rectangle, or 0 when
// an argument is missing.
int DrawText(HDC hdc, LPCSTR s, int n, LPRECT rc, UINT fmt)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !s || !rc) return 0;
    if (n < 0) n = lstrlen(s);
    int px = font_pixels(dc->font);
    FontMetrics m = font_metrics(px);
    Shown shown = strip_prefix(s, n, !(fmt & DT_NOPREFIX));
    if (fmt & DT_EXPANDTABS) {
        std::string expanded;
        for (char c : shown.chars) {
            if (c != '\t') {
                expanded += c;
                continue;
            }
            // At least one space, then on to the next multiple of 8: a tab after 2 characters adds
            // 6, one after 8 characters adds 8.
            do expanded += ' ';
            while (expanded.size() % 8);
        }
        shown.chars = expanded;
    }
    int width = rc->right - rc->left;
    std::vector<Line> lines = break_lines(shown.chars, px, fmt, width);
    int height = (int)lines.size() * m.height;
    // Measures and draws nothing. The left and top stay, while right and bottom move to fit; the
    // width passed in has already decided where words wrap.
    if (fmt & DT_CALCRECT) {
        int w = 0;
        for (const Line& l : lines) w = std::max(w, text_width(px, &shown.chars[l.start], l.len));
        rc->right = (int16_t)(rc->left + w);
        rc->bottom = (int16_t)(rc->top + height);
        return height;
    }
    int top = rc->top;
    // Vertical placement applies to a single line only; several lines start at the top.
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            top = rc->top + (rc->bottom - rc->top - m.height) / 2;
        else if (fmt & DT_BOTTOM)
            top = rc->bottom - m.height;
    }
    Rect clip = to_device(*dc, rc->left, rc->top, rc->right, rc->bottom);
    const Rect* cl = (fmt & DT_NOCLIP) ? nullptr : &clip;
    uint8_t fg = to_pixel(dc->text_color);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        int w = text_width(px, &shown.chars[l.start], l.len);
        int x = rc->left;
        if (fmt & DT_CENTER)
            x = rc->left + (width - w) / 2;
        else if (fmt & DT_RIGHT)
            x = rc->right - w;
        int y = top + (int)i * m.height;
        to_device(*dc, x, y);
        // The background covers just this line's text, not the whole rectangle, and is cut to the
        // same clip as the letters.
        if (dc->bk_mode == OPAQUE) {
            Rect back = intersect({x, y, x + w, y + m.height}, cl ? *cl : Rect{x, y, x + w, y + m.height});
            fill_solid(*dc, back, to_pixel(dc->bk_color));
        }
        draw_text_run(*dc, x, y, &shown.chars[l.start], l.len, fg, px, cl);
        // The index counts from the start of the text, so it is made relative to this line.
        // Without a mark it is -1 and fails the test on every line.
        int u = shown.underline - l.start;
        if (u >= 0 && u < l.len) {
            int ux = x + text_width(px, &shown.chars[l.start], u);
            int uw = char_advance(px, (BYTE)shown.chars[shown.underline]);
            Rect line{ux, y + m.ascent + 1, ux + uw, y + m.ascent + 2};
            fill_solid(*dc, cl ? intersect(line, *cl) : line, fg);
        }
    }
    return height;
}
