// The screen: the framebuffer every window is drawn into, and the record of
// what changed on it since the host last looked.
#include <algorithm>

#include "platform/internal.h"

namespace plat {

namespace {

// Beyond this many rectangles a new one is merged into the one it grows
// least: the host then copies a little more than changed, never less.
constexpr size_t kMaxDirty = 256;

bool touch(const Rect& a, const Rect& b) { return a.l <= b.r && b.l <= a.r && a.t <= b.b && b.t <= a.b; }

}  // namespace

uint32_t to_pixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

COLORREF to_colorref(uint32_t px) { return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16); }

void mark_dirty(const Rect& r)
{
    if (r.empty()) return;
    auto& d = g->dirty;
    for (const Rect& have : d)
        if (have.contains(r)) return;
    Rect grown = r;
    // Fold in everything the new rectangle touches, and what the union touches.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < d.size(); ++i)
            if (touch(d[i], grown)) {
                grown = unite(grown, d[i]);
                d[i] = d.back();
                d.pop_back();
                merged = true;
                break;
            }
    }
    if (d.size() < kMaxDirty) {
        d.push_back(grown);
        return;
    }
    size_t best = 0;
    long long best_cost = -1;
    for (size_t i = 0; i < d.size(); ++i) {
        long long cost = area(unite(d[i], grown)) - area(d[i]);
        if (best_cost < 0 || cost < best_cost) best = i, best_cost = cost;
    }
    d[best] = unite(d[best], grown);
}

void fill_screen(const Rect& r0, uint32_t px)
{
    Rect r = intersect(r0, {0, 0, g->width, g->height});
    if (r.empty()) return;
    for (int y = r.t; y < r.b; ++y) std::fill_n(&g->fb[(size_t)y * g->width + r.l], r.width(), px);
    mark_dirty(r);
}

}  // namespace plat

using namespace plat;

PlatformScreen platform_screen() { return {g->fb.data(), g->width, g->height, g->width}; }

size_t platform_take_dirty(RECT* out, size_t max)
{
    size_t n = std::min(max, g->dirty.size());
    for (size_t i = 0; i < n; ++i) {
        const Rect& r = g->dirty[i];
        SetRect(&out[i], r.l, r.t, r.r, r.b);
    }
    g->dirty.erase(g->dirty.begin(), g->dirty.begin() + (std::ptrdiff_t)n);
    return n;
}

bool platform_has_dirty() { return !g->dirty.empty(); }
