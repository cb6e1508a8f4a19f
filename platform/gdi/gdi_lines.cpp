// GDI: lines and polygons, drawn with the context's pen and brush through
// its mapping mode.
#include <cmath>
#include <cstdlib>

#include "platform/gdi/gdi_state.h"

namespace plat {

namespace {

uint8_t device_colour(DC& dc, COLORREF c)
{
    Bitmap* b = dc.memory ? get<Bitmap>(dc.bitmap) : nullptr;
    return b && b->mono ? mono_of(rgb_of(c)) : to_pixel(c);
}

// Paints device rectangles in one colour where the context may draw; the
// host hears of the whole once, when the painter goes.
class Painter {
public:
    Painter(DC& dc, COLORREF c) : dc_(dc), s_(surface_of(dc)), px_(device_colour(dc, c)) {}
    ~Painter()
    {
        if (s_.screen) mark_dirty(touched_);
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void fill(const Rect& r)
    {
        if (!s_.px) return;
        const Rect bounds{0, 0, s_.width, s_.height};
        for (const Rect& c : dc_.clip.rects()) {
            Rect p = intersect(intersect(r, c), bounds);
            if (p.empty()) continue;
            fill_pixels(s_.px + (size_t)p.t * s_.pitch + p.l, (size_t)s_.pitch, p.width(), p.height(), px_);
            touched_ = unite(touched_, p);
        }
    }

private:
    DC& dc_;
    Surface s_;
    uint8_t px_;
    Rect touched_;
};

struct Pt {
    int x, y;
};

// How many device pixels wide the selected pen draws; 0 for none.
int pen_width(const DC& dc, const Pen* pen)
{
    if (!pen || pen->style == PS_NULL) return 0;
    if (pen->width <= 1 || !dc.win_ext_x) return 1;
    long long num = std::llabs((long long)pen->width * dc.vp_ext_x), den = std::llabs((long long)dc.win_ext_x);
    return std::max(1, (int)((num + den / 2) / den));
}

// From a to b without b itself, so that lines joined end to start draw
// every point once.
void line(Painter& painter, int width, Pt a, Pt b)
{
    const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    const int half = (width - 1) / 2;
    int err = dx - dy;
    while (a.x != b.x || a.y != b.y) {
        painter.fill({a.x - half, a.y - half, a.x - half + width, a.y - half + width});
        const int e2 = 2 * err;
        if (e2 > -dy) err -= dy, a.x += sx;
        if (e2 < dx) err += dx, a.y += sy;
    }
}

// Device points are pixel centres. A pixel is inside when an odd number of
// edges cross its row to its left; of the boundary only the left and top
// edges are taken, so that the outline, drawn next, meets the inside.
void fill_polygon(Painter& painter, const std::vector<Pt>& pts)
{
    int top = pts[0].y, bottom = pts[0].y;
    for (const Pt& p : pts) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    std::vector<double> xs;
    for (int y = top; y < bottom; ++y) {
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const Pt& a = pts[i];
            const Pt& b = pts[(i + 1) % pts.size()];
            if (y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
            xs.push_back(a.x + (double)(y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int l = (int)std::ceil(xs[i]), r = (int)std::ceil(xs[i + 1]);
            if (r > l) painter.fill({l, y, r, y + 1});
        }
    }
}

Pt device(const DC& dc, int x, int y)
{
    to_device(dc, x, y);
    return {x, y};
}

}  // namespace

}  // namespace plat

using namespace plat;

DWORD MoveTo(HDC hdc, int x, int y)
{
    DC* dc = get<DC>(hdc);
    return dc ? exchange_pair(dc->cur_x, dc->cur_y, x, y) : 0;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = {(int16_t)dc->cur_x, (int16_t)dc->cur_y};
    MoveTo(hdc, x, y);
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc)
{
    DC* dc = get<DC>(hdc);
    return dc ? (DWORD)MAKELONG(dc->cur_x, dc->cur_y) : 0;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    DC* dc = get<DC>(hdc);
    if (!dc) return FALSE;
    ensure_clip(*dc);
    Pen* pen = get<Pen>(dc->pen);
    if (int width = pen_width(*dc, pen)) {
        Painter painter(*dc, pen->color);
        line(painter, width, device(*dc, dc->cur_x, dc->cur_y), device(*dc, x, y));
    }
    dc->cur_x = x;
    dc->cur_y = y;
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT FAR* lppt, int count)
{
    DC* dc = get<DC>(hdc);
    if (!dc || !lppt || count < 2) return FALSE;
    ensure_clip(*dc);
    std::vector<Pt> pts;
    for (int i = 0; i < count; ++i) pts.push_back(device(*dc, lppt[i].x, lppt[i].y));

    bool solid = true;
    COLORREF inside = brush_color(dc->brush, &solid);
    if (solid) {
        Painter painter(*dc, inside);
        fill_polygon(painter, pts);
    }
    Pen* pen = get<Pen>(dc->pen);
    if (int width = pen_width(*dc, pen)) {
        Painter painter(*dc, pen->color);
        for (size_t i = 0; i < pts.size(); ++i) line(painter, width, pts[i], pts[(i + 1) % pts.size()]);
    }
    return TRUE;
}
