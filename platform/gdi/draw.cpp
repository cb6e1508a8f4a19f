// GDI: the drawing operations, all of them clipped to the context and, on
// the screen, noted as changed for the host.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_state.h"

namespace plat {

namespace {

// The result of a ternary raster operation on colours (0x00RRGGBB): bit
// (p<<2 | s<<1 | d) of the code says what a pattern bit p, source bit s and
// destination bit d give.
inline uint32_t rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d)
{
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

bool uses_source(BYTE code) { return ((code >> 2) ^ code) & 0x33; }

// A colour as a monochrome surface holds it.
uint32_t to_mono(uint32_t rgb) { return rgb_at(mono_of(rgb)); }

template <class F> void each_piece(DC& dc, const Surface& s, const Rect& r, F&& f)
{
    Rect bounds{0, 0, s.width, s.height};
    for (const Rect& c : dc.clip.rects()) {
        Rect piece = intersect(intersect(r, c), bounds);
        if (piece.empty()) continue;
        f(piece);
        if (s.screen) mark_dirty(piece);
    }
}

void pattern_blt(DC& dc, const Rect& r, BYTE code)
{
    Surface s = surface_of(dc);
    if (!s.px) return;
    bool ok = true;
    uint32_t pat = rgb_of(brush_color(dc.brush, &ok));
    if (s.mono) pat = to_mono(pat);
    // What the operation makes of each index, worked out when first met:
    // the result depends on the destination's colour alone.
    int16_t made[256];
    if (code != 0xF0) std::fill(std::begin(made), std::end(made), (int16_t)-1);
    each_piece(dc, s, r, [&](const Rect& p) {
        if (code == 0xF0) {
            fill_pixels(s.px + (size_t)p.t * s.pitch + p.l, (size_t)s.pitch, p.width(), p.height(), index_of(pat));
            return;
        }
        for (int y = p.t; y < p.b; ++y) {
            uint8_t* row = s.px + (size_t)y * s.pitch;
            for (int x = p.l; x < p.r; ++x) {
                int16_t& to = made[row[x]];
                if (to < 0) to = index_of(rop3(code, pat, 0, rgb_at(row[x])));
                row[x] = (uint8_t)to;
            }
        }
    });
}

[[gnu::always_inline]] inline void fill_device(DC& dc, const Rect& r, uint8_t px)
{
    ensure_clip(dc);
    Surface s = surface_of(dc);
    if (!s.px) return;
    if (s.mono) px = mono_of(rgb_at(px));
    const auto& clip = dc.clip.rects();
    if (clip.size() == 1) {
        // Mostly: a window that nothing covers, whose context's region is one
        // rectangle.
        const Rect piece = intersect(intersect(r, clip[0]), {0, 0, s.width, s.height});
        if (piece.empty()) return;
        fill_pixels(s.px + (size_t)piece.t * s.pitch + piece.l, (size_t)s.pitch, piece.width(), piece.height(), px);
        if (s.screen) mark_dirty(piece);
        return;
    }
    each_piece(dc, s, r, [&](const Rect& p) {
        fill_pixels(s.px + (size_t)p.t * s.pitch + p.l, (size_t)s.pitch, p.width(), p.height(), px);
    });
}

}  // namespace

void fill_solid(DC& dc, const Rect& r, uint8_t px) { fill_device(dc, r, px); }

void fill_on(HDC hdc, const Rect& r, uint8_t px)
{
    if (DC* dc = get<DC>(hdc)) fill_device(*dc, r, px);
}

}  // namespace plat

using namespace plat;

int FillRect(HDC hdc, LPCRECT rc, HBRUSH hbr)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !rc) return 0;
    bool ok = true;
    COLORREF c = brush_color(hbr, &ok);
    if (!ok) return 1;
    fill_device(*dc, to_device(*dc, rc->left, rc->top, rc->right, rc->bottom), to_pixel(c));
    return 1;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return FALSE;
    BYTE code = (BYTE)(rop >> 16);
    if (uses_source(code)) return FALSE;
    ensure_clip(*dc);
    pattern_blt(*dc, to_device(*dc, x, y, x + w, y + h), code);
    return TRUE;
}

void InvertRect(HDC hdc, LPCRECT rc)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !rc) return;
    ensure_clip(*dc);
    pattern_blt(*dc, to_device(*dc, rc->left, rc->top, rc->right, rc->bottom), 0x55);
}

namespace {

// A piece of the destination copied from src, where the source pixel of
// destination (x, y) is src[(y + dy) * src_pitch + x + dx].
[[gnu::always_inline]] inline void copy_piece(const Surface& ds, const Rect& p, const uint8_t* src, int src_pitch,
                                              int dx, int dy)
{
    copy_pixels(ds.px + (size_t)p.t * ds.pitch + p.l, (size_t)ds.pitch,
                src + (std::ptrdiff_t)(p.t + dy) * src_pitch + p.l + dx, (size_t)src_pitch, p.width(), p.height());
}

// Every copy but the plain one between two surfaces of one kind: through a
// raster operation, to or from monochrome, or within one surface. The source
// pixel of destination (x, y) is at (x + dx, y + dy), in sr. All but a plain
// copy work on the pixels' colours, and the result takes its index.
[[gnu::noinline]] void blt_other(DC& d, DC& s, const Surface& ds, const Surface& ss, const Rect& dr, const Rect& sr,
                                 int dx, int dy, BYTE code)
{
    const bool src_mono = ss.mono, dst_mono = ds.mono;
    const bool plain = code == 0xCC && src_mono == dst_mono;
    // The colours matter only to a copy that is not plain.
    uint32_t fg = 0, bg = 0, pat = 0;
    int src_bg = -1;
    if (!plain) {
        fg = rgb_of(d.text_color), bg = rgb_of(d.bk_color), src_bg = held_index(rgb_of(s.bk_color));
        bool ok = true;
        pat = rgb_of(brush_color(d.brush, &ok));
    }
    // A source pixel's colour as the operation takes it.
    auto convert = [&](uint8_t px) {
        if (src_mono && !dst_mono) return px != kBlackIndex ? bg : fg;
        if (!src_mono && dst_mono) return px == src_bg ? 0xFFFFFFu : 0u;
        return rgb_at(px);
    };

    // Copying within one surface reads from a snapshot, so overlap cannot smear.
    std::vector<uint8_t> snapshot;
    const uint8_t* src = ss.px;
    int src_pitch = ss.pitch;
    if (ss.px == ds.px) {
        snapshot.resize((size_t)sr.width() * sr.height());
        copy_pixels(snapshot.data(), (size_t)sr.width(), ss.px + (size_t)sr.t * ss.pitch + sr.l, (size_t)ss.pitch,
                    sr.width(), sr.height());
        src = snapshot.data();
        src_pitch = sr.width();
        dx -= sr.l;
        dy -= sr.t;
    }
    each_piece(d, ds, dr, [&](const Rect& p) {
        if (plain) {
            copy_piece(ds, p, src, src_pitch, dx, dy);
            return;
        }
        for (int yy = p.t; yy < p.b; ++yy) {
            uint8_t* drow = ds.px + (size_t)yy * ds.pitch;
            std::ptrdiff_t base = (std::ptrdiff_t)(yy + dy) * src_pitch + dx;
            for (int xx = p.l; xx < p.r; ++xx)
                drow[xx] = index_of(rop3(code, pat, convert(src[base + xx]), rgb_at(drow[xx])));
        }
    });
}

}  // namespace

BOOL BitBlt(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int xs, int ys, DWORD rop)
{
    DC* d = get<DC>(hdcDest);
    if (!d) return FALSE;
    BYTE code = (BYTE)(rop >> 16);
    ensure_clip(*d);
    if (!uses_source(code)) {
        pattern_blt(*d, to_device(*d, x, y, x + w, y + h), code);
        return TRUE;
    }
    DC* s = get<DC>(hdcSrc);
    if (!s) return FALSE;
    ensure_clip(*s);
    if (w <= 0 || h <= 0) return TRUE;
    Surface ds = surface_of(*d), ss = surface_of(*s);
    if (!ds.px || !ss.px) return FALSE;

    Rect dr = to_device(*d, x, y, x + w, y + h);
    int sx = xs, sy = ys;
    to_device(*s, sx, sy);
    // Only what the source has can be copied.
    Rect sr = intersect({sx, sy, sx + dr.width(), sy + dr.height()}, {0, 0, ss.width, ss.height});
    if (sr.empty()) return TRUE;
    dr = {dr.l + (sr.l - sx), dr.t + (sr.t - sy), dr.l + (sr.r - sx), dr.t + (sr.b - sy)};
    int dx = sr.l - dr.l, dy = sr.t - dr.t;  // source = destination + (dx, dy)

    // Mostly a bitmap put on the screen as it is.
    if (code == 0xCC && ss.mono == ds.mono && ss.px != ds.px)
        each_piece(*d, ds, dr, [&](const Rect& p) { copy_piece(ds, p, ss.px, ss.pitch, dx, dy); });
    else
        blt_other(*d, *s, ds, ss, dr, sr, dx, dy, code);
    return TRUE;
}

namespace {

// The pixel at logical (x, y) of a context, or nullptr where it is clipped
// away; x and y come back in device coordinates.
uint8_t* device_pixel(DC& dc, Surface& s, int& x, int& y)
{
    ensure_clip(dc);
    s = surface_of(dc);
    to_device(dc, x, y);
    if (!s.px || !dc.clip.contains(x, y) || x < 0 || y < 0 || x >= s.width || y >= s.height) return nullptr;
    return &s.px[(size_t)y * s.pitch + x];
}

}  // namespace

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c)
{
    DC* dc = get<DC>(hdc);
    Surface s;
    uint8_t* at = dc ? device_pixel(*dc, s, x, y) : nullptr;
    if (!at) return CLR_INVALID;
    uint8_t px = to_pixel(c);
    if (s.mono) px = mono_of(rgb_at(px));
    *at = px;
    if (s.screen) mark_dirty({x, y, x + 1, y + 1});
    return to_colorref(px);
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    DC* dc = get<DC>(hdc);
    Surface s;
    uint8_t* at = dc ? device_pixel(*dc, s, x, y) : nullptr;
    return at ? to_colorref(*at) : CLR_INVALID;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON hicon)
{
    DC* dc = get<DC>(hdc);
    Icon* icon = get<Icon>(hicon);
    if (!dc || !icon) return FALSE;
    ensure_clip(*dc);
    Surface s = surface_of(*dc);
    if (!s.px) return FALSE;
    to_device(*dc, x, y);
    // An icon has few colours, mostly in runs: the last one's index is kept.
    uint32_t last = 0;
    uint8_t last_px = kBlackIndex;
    bool have = false;
    each_piece(*dc, s, {x, y, x + icon->width, y + icon->height}, [&](const Rect& p) {
        for (int yy = p.t; yy < p.b; ++yy)
            for (int xx = p.l; xx < p.r; ++xx) {
                uint32_t v = icon->argb[(size_t)(yy - y) * icon->width + (xx - x)];
                if (!(v >> 24)) continue;
                if (!have || v != last) {
                    last = v;
                    last_px = s.mono ? mono_of(v & 0xFFFFFF) : index_of(v & 0xFFFFFF);
                    have = true;
                }
                s.px[(size_t)yy * s.pitch + xx] = last_px;
            }
    });
    return TRUE;
}

// ---- Rectangles ---------------------------------------------------------------------------------
void SetRect(LPRECT rc, int l, int t, int r, int b)
{
    if (!rc) return;
    rc->left = (int16_t)l;
    rc->top = (int16_t)t;
    rc->right = (int16_t)r;
    rc->bottom = (int16_t)b;
}

void SetRectEmpty(LPRECT rc) { SetRect(rc, 0, 0, 0, 0); }

void CopyRect(LPRECT d, LPCRECT s)
{
    if (d && s) *d = *s;
}

BOOL IsRectEmpty(LPCRECT rc) { return !rc || rc->right <= rc->left || rc->bottom <= rc->top; }

BOOL EqualRect(LPCRECT a, LPCRECT b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL PtInRect(LPCRECT rc, POINT pt)
{
    return rc && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top && pt.y < rc->bottom;
}

void OffsetRect(LPRECT rc, int x, int y)
{
    if (rc) SetRect(rc, rc->left + x, rc->top + y, rc->right + x, rc->bottom + y);
}

void InflateRect(LPRECT rc, int x, int y)
{
    if (rc) SetRect(rc, rc->left - x, rc->top - y, rc->right + x, rc->bottom + y);
}

BOOL IntersectRect(LPRECT d, LPCRECT a, LPCRECT b)
{
    if (!d || !a || !b) return FALSE;
    Rect r = intersect({a->left, a->top, a->right, a->bottom}, {b->left, b->top, b->right, b->bottom});
    SetRect(d, r.l, r.t, r.r, r.b);
    return !r.empty();
}

BOOL UnionRect(LPRECT d, LPCRECT a, LPCRECT b)
{
    if (!d || !a || !b) return FALSE;
    Rect r = unite({a->left, a->top, a->right, a->bottom}, {b->left, b->top, b->right, b->bottom});
    SetRect(d, r.l, r.t, r.r, r.b);
    return !r.empty();
}
