// GDI: the drawing part's objects and state: contexts, bitmaps, brushes,
// pens and fonts, the screen and its record of what changed. Only the drawing
// part's files and the platform, which composes the parts, include it; the
// other parts ask through gdi/gdi.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/screen_memory.h"
#include "platform/kernel/kernel.h"
#include "platform/user/user.h"

namespace plat {

// What bitmaps, brushes, pens and fonts share: a stock object lives as long
// as the platform, and DeleteObject leaves it alone.
struct GdiObject : Object {
    bool stock = false;
};

struct Bitmap : GdiObject {
    static constexpr Kind kKind = Kind::Bitmap;
    int width = 0, height = 0;
    bool mono = false;
    std::vector<uint8_t> px;  // palette indices; a monochrome one's are black's and white's
    HDC selected_in = 0;
};

struct Brush : GdiObject {
    static constexpr Kind kKind = Kind::Brush;
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct Pen : GdiObject {
    static constexpr Kind kKind = Kind::Pen;
    UINT style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// A font is a size of the platform's one sans-serif face, drawn by
// platform/gdi/font.cpp.
struct Font : GdiObject {
    static constexpr Kind kKind = Kind::Font;
    int stock_id = 0;
    int pixels = 0;  // glyph size; 0: the platform's standard size
};

// Replaces a coordinate pair of a context and returns the old one packed as
// the platform's setters return it.
inline DWORD exchange_pair(int& x, int& y, int new_x, int new_y)
{
    DWORD old = (DWORD)MAKELONG(x, y);
    x = new_x;
    y = new_y;
    return old;
}

struct DC : Object {
    static constexpr Kind kKind = Kind::DC;
    bool memory = false;
    HWND hwnd = 0;  // window contexts; 0 with !memory is the whole screen
    bool whole_window = false;
    HBITMAP bitmap = 0;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HGDIOBJ font = 0;
    COLORREF text_color = 0x000000;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int map_mode = MM_TEXT;
    int vp_org_x = 0, vp_org_y = 0, vp_ext_x = 1, vp_ext_y = 1;
    int win_org_x = 0, win_org_y = 0, win_ext_x = 1, win_ext_y = 1;
    int cur_x = 0, cur_y = 0;
    // Device: the surface point of logical (0, 0) under MM_TEXT, and the
    // part of the surface that may be drawn on.
    int org_x = 0, org_y = 0;
    Region clip;
    uint64_t clip_gen = 0;
    bool paint = false;
    Region paint_region;  // BeginPaint's part, surface coordinates
};

// Where a context's pixels live.
struct Surface {
    uint8_t* px = nullptr;
    int width = 0, height = 0, pitch = 0;
    bool screen = false;
    bool mono = false;  // a monochrome bitmap's: black and white only
};
inline Surface surface_of(DC& dc);
void recompute_clip(DC& dc);
inline void ensure_clip(DC& dc);
// v * num / den to the nearest, halves away from zero; most contexts do
// not scale at all.
int scale_ratio(int v, int num, int den);
inline int scale(int v, int num, int den) { return num == den ? v : scale_ratio(v, num, den); }

// Logical to device (surface) coordinates.
inline void to_device(const DC& dc, int& x, int& y)
{
    x = scale(x - dc.win_org_x, dc.vp_ext_x, dc.win_ext_x) + dc.vp_org_x + dc.org_x;
    y = scale(y - dc.win_org_y, dc.vp_ext_y, dc.win_ext_y) + dc.vp_org_y + dc.org_y;
}

inline Rect to_device(const DC& dc, int l, int t, int r, int b)
{
    to_device(dc, l, t);
    to_device(dc, r, b);
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}
// Notes a part of the screen as changed for the host.
[[gnu::always_inline]] inline void mark_dirty(const Rect& r);
void add_dirty(const Rect& r);
// A brush's colour; *ok false for none (a null brush, or no brush at all).
inline COLORREF brush_color(HBRUSH hbr, bool* ok);
COLORREF system_brush_color(HBRUSH hbr, bool* ok);
void fill_solid(DC& dc, const Rect& device_rect, uint8_t px);
void init_stock_objects();

// Glyphs with their cell's top left at the device point, in the colour,
// within the context's clip and, when given, the device rectangle.
void draw_text_run(DC& dc, int x, int y, const char* s, int n, uint8_t colour, int pixels, const Rect* clip);

// The colours the surfaces' bytes stand for. Entries are only ever added:
// a colour's first drawing gives it the next one, found again through a
// small open-addressing table keyed by the colour. The sixteen colours of
// the old 16-colour displays are there from the start, black first (so
// that zeroed memory is black) and white last.
constexpr uint8_t kBlackIndex = 0;
constexpr uint8_t kWhiteIndex = 15;

struct Palette {
    static constexpr int kEntries = 256;
    // Twice the entries and room for as many nearest colours found past a
    // full palette: a probe rarely goes far.
    static constexpr uint32_t kSlots = 1024;
    static constexpr uint32_t kHeld = 0x1000000;  // marks a slot's key in use
    std::array<uint32_t, kEntries> rgb{};
    int colours = 0;
    uint64_t serial = 0;
    uint32_t keys = 0;                    // slots in use
    std::array<uint32_t, kSlots> key{};   // colour | kHeld, or 0
    std::array<uint8_t, kSlots> index{};  // the colour's entry
    static uint32_t slot_of(uint32_t rgb) { return (rgb * 0x9E3779B1u) >> 22; }
};
// The palette's first entries, and a fresh serial (palette.cpp).
void palette_start();
// A colour not yet in the table: its new entry, or past a full palette the
// nearest one's.
uint8_t add_colour(uint32_t rgb);

struct GdiState {
    // screen
    int width = 0, height = 0;
    ScreenMemory fb;
    // Where the screen's pixels are: fb, or a buffer of the host's.
    uint8_t* px = nullptr;
    int pitch = 0;  // in pixels
    std::vector<Rect> dirty;
    bool dirty_merged = true;  // no two in dirty touch, and there are few enough
    // The grid that joins what touches in dirty (screen.cpp), kept between
    // takes so that taking the list allocates nothing.
    struct {
        int cols = 0, rows = 0;
        std::vector<int32_t> head;  // per cell: its latest entry, or -1
        struct Entry {
            int32_t slot, next, cell;  // an index into dirty; the cell's entry before
        };
        std::vector<Entry> entries;
        std::vector<Rect> pending;  // the list being joined
    } dirty_cells;

    // objects
    std::array<HGDIOBJ, 17> stock{};
    HBITMAP default_bitmap = 0;
    int live_dcs = 0;
    int window_dcs = 0;
    // The last window context's visible region, for the next context of the
    // same window while nothing moved (a program that draws on a timer gets
    // one every tick).
    struct {
        HWND hwnd = 0;
        bool whole = false;
        uint64_t layout_gen = 0;
        Region region;
    } last_clip;
    // Contexts given back, parked in their handles' places (which name
    // nothing meanwhile) for the next of their kind.
    std::vector<HDC> parked_dcs;
    int live_gdi = 0;

    Palette palette;
};

extern GdiState* gdi;

// A colour's index (0x00RRGGBB in), and an index's colour.
[[gnu::always_inline]] inline uint8_t index_of(uint32_t rgb)
{
    const Palette& p = gdi->palette;
    const uint32_t key = rgb | Palette::kHeld;
    for (uint32_t s = Palette::slot_of(rgb);; s = (s + 1) & (Palette::kSlots - 1)) {
        if (p.key[s] == key) return p.index[s];
        if (!p.key[s]) return add_colour(rgb);
    }
}
// The index a colour is drawn with, without giving it an entry: -1 for a
// colour nothing holds (and that no pixel can be) while there is room.
inline int held_index(uint32_t rgb)
{
    const Palette& p = gdi->palette;
    if (p.colours == Palette::kEntries) return index_of(rgb);
    const uint32_t key = rgb | Palette::kHeld;
    for (uint32_t s = Palette::slot_of(rgb); p.key[s]; s = (s + 1) & (Palette::kSlots - 1))
        if (p.key[s] == key) return p.index[s];
    return -1;
}
inline uint32_t rgb_at(uint8_t px) { return gdi->palette.rgb[px]; }
// What a monochrome surface makes of a colour: white where it is light.
inline uint8_t mono_of(uint32_t rgb)
{
    return (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) >= 384 ? kWhiteIndex : kBlackIndex;
}

// A window context's clip follows the windows: recomputed when they changed.
inline void ensure_clip(DC& dc)
{
    if (!dc.memory && dc.clip_gen != layout_generation()) recompute_clip(dc);
}

// These come with every drawing call: inline.
inline Surface surface_of(DC& dc)
{
    if (dc.memory) {
        Bitmap* b = get<Bitmap>(dc.bitmap);
        if (!b) return {};
        return {b->px.data(), b->width, b->height, b->width, false, b->mono};
    }
    if (dc.hwnd && !lookup(dc.hwnd, Kind::Window)) return {};
    return {gdi->px, gdi->width, gdi->height, gdi->pitch, true, false};
}

inline COLORREF brush_color(HBRUSH hbr, bool* ok)
{
    if (hbr < kFirstHandle) return system_brush_color(hbr, ok);
    const Brush* b = get<Brush>(hbr);
    *ok = b && b->style != BS_NULL;
    return *ok ? b->color : 0;
}

[[gnu::always_inline]] inline void mark_dirty(const Rect& r)
{
    // An erase followed by a draw close by, or a run of pieces of one row:
    // the last rectangle takes in one that touches it, as taking the list
    // would join them anyway.
    auto& d = gdi->dirty;
    if (!d.empty() && !r.empty() && d.back().touches(r)) {
        Rect& last = d.back();
        const Rect u = unite(last, r);
        if (u != last) {
            last = u;
            gdi->dirty_merged = false;
        }
        return;
    }
    add_dirty(r);
}

}  // namespace plat
