// The screen: the framebuffer every window is drawn into, and the record of
// what changed on it since the host last looked.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/internal.h"

namespace plat {

namespace {

// A host is handed at most this many rectangles at a time; beyond it the
// closest ones are merged, so the host copies a little more than changed,
// never less.
constexpr size_t kMaxDirty = 256;
// A host that never looks (the headless one) still keeps the list short:
// it is merged whenever it grows to this length.
constexpr size_t kMergeAt = 4 * kMaxDirty;

bool touch(const Rect& a, const Rect& b) { return a.l <= b.r && b.l <= a.r && a.t <= b.b && b.t <= a.b; }

// Folds together every pair of rectangles that overlap or touch, until none
// do. A pass sorts by top edge and sweeps down, holding the rectangles that
// still reach the current top edge. Within a pass a rectangle that grows
// downwards meets whatever comes below it; only one that grew sideways, or
// two held ones joined through a third, can have come to touch one the sweep
// had already left behind, and then another pass looks again.
void merge_touching(std::vector<Rect>& d)
{
    // Kept between calls, so that taking the list allocates nothing.
    static std::vector<uint64_t> order;  // top edge above, index below
    static std::vector<Rect> sorted;
    static std::vector<size_t> active;
    while (d.size() > 1) {
        // A pass after the first finds the list in order already.
        bool in_order = true;
        for (size_t i = 1; i < d.size() && in_order; ++i) in_order = d[i - 1].t <= d[i].t;
        if (!in_order) {
            order.clear();
            for (size_t i = 0; i < d.size(); ++i) order.push_back((uint64_t)((uint32_t)d[i].t ^ 0x80000000u) << 32 | i);
            std::sort(order.begin(), order.end());
            sorted.clear();
            for (uint64_t o : order) sorted.push_back(d[(uint32_t)o]);
            d.swap(sorted);
        }
        size_t out = 0;
        bool again = false;
        active.clear();
        for (size_t i = 0; i < d.size(); ++i) {
            Rect cur = d[i];
            size_t into = SIZE_MAX;
            for (size_t j = 0; j < active.size();) {
                const size_t k = active[j];
                if (d[k].b < cur.t) {  // ends above: done with
                    active[j] = active.back();
                    active.pop_back();
                    continue;
                }
                if (k == into || !touch(d[k], cur)) {
                    ++j;
                    continue;
                }
                const Rect before = into == SIZE_MAX ? d[k] : d[into];
                if (into == SIZE_MAX) {
                    into = k;
                    d[k] = unite(d[k], cur);
                    ++j;
                } else {
                    // Two held ones joined through this one: the later goes.
                    again = true;
                    d[into] = unite(d[into], d[k]);
                    d[k] = Rect{};
                    active[j] = active.back();
                    active.pop_back();
                    j = 0;  // the grown one may touch those looked at already
                }
                cur = d[into];
                if (cur.l < before.l || cur.r > before.r) again = true;
            }
            if (into == SIZE_MAX) {
                d[out] = cur;
                active.push_back(out++);
            }
        }
        d.resize(out);
        std::erase_if(d, [](const Rect& r) { return r.empty(); });
        if (!again) return;
    }
}

// Interleaves the bits of x and y: rectangles near each other on the screen
// come near each other in this order.
uint64_t morton(int x, int y)
{
    auto spread = [](uint32_t v) {
        uint64_t r = v & 0xFFFF;
        r = (r | (r << 8)) & 0x00FF00FF;
        r = (r | (r << 4)) & 0x0F0F0F0F;
        r = (r | (r << 2)) & 0x33333333;
        r = (r | (r << 1)) & 0x55555555;
        return r;
    };
    return spread((uint32_t)std::clamp(x, 0, 0xFFFF)) | spread((uint32_t)std::clamp(y, 0, 0xFFFF)) << 1;
}

// Brings the list down to max rectangles by merging neighbours in screen
// order, the pairs that add the least area first.
void merge_closest(std::vector<Rect>& d, size_t max)
{
    struct Pair {
        long long cost;
        size_t first;
    };
    std::vector<Pair> pairs;
    std::vector<bool> taken;
    while (d.size() > max) {
        std::sort(d.begin(), d.end(), [](const Rect& a, const Rect& b) {
            return morton((a.l + a.r) / 2, (a.t + a.b) / 2) < morton((b.l + b.r) / 2, (b.t + b.b) / 2);
        });
        pairs.clear();
        for (size_t i = 0; i + 1 < d.size(); ++i)
            pairs.push_back({area(unite(d[i], d[i + 1])) - area(d[i]) - area(d[i + 1]), i});
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.cost < b.cost; });
        taken.assign(d.size(), false);
        size_t excess = d.size() - max;
        for (const Pair& p : pairs) {
            if (!excess) break;
            if (taken[p.first] || taken[p.first + 1]) continue;
            taken[p.first] = taken[p.first + 1] = true;
            d[p.first] = unite(d[p.first], d[p.first + 1]);
            d[p.first + 1] = Rect{};
            --excess;
        }
        std::erase_if(d, [](const Rect& r) { return r.empty(); });
    }
}

// ---- The changed rectangles kept apart as they come ----------------------------------------
// The list a tick leaves is a hundred or two small rectangles of which hardly
// any touch. Rather than sort it at every take, each new rectangle is joined
// at once with those it touches, found through a grid of 64-pixel cells: a
// rectangle is noted in every cell its edges reach, the pixel just past its
// right and bottom edges included, so two that touch share a cell. Joining
// what touches until nothing does ends in the same rectangles whatever the
// order, so the list taken is the one merge_touching would give. A rectangle
// that reaches many cells (a window painted whole) gives the grid up until
// the list is next emptied; the list then grows as before and is merged when
// taken.
constexpr int kCellShift = 6;
constexpr int kMaxCellsPerRect = 16;
// A rectangle joined into another: empty, and touching nothing.
constexpr Rect kGone{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

struct CellRange {
    int x0, y0, x1, y1;
    int count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
    bool has(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool operator==(const CellRange&) const = default;
};

CellRange cells_of(const Rect& r)
{
    const auto& c = g->dirty_cells;
    return {std::clamp(r.l >> kCellShift, 0, c.cols - 1), std::clamp(r.t >> kCellShift, 0, c.rows - 1),
            std::clamp(r.r >> kCellShift, 0, c.cols - 1), std::clamp(r.b >> kCellShift, 0, c.rows - 1)};
}

// Notes dirty[slot] in the cells of range that are not in before.
void note(int32_t slot, const CellRange& range, const CellRange* before)
{
    auto& c = g->dirty_cells;
    for (int y = range.y0; y <= range.y1; ++y)
        for (int x = range.x0; x <= range.x1; ++x) {
            if (before && before->has(x, y)) continue;
            const int32_t cell = y * c.cols + x;
            if (c.head[cell] < 0) c.used.push_back(cell);
            c.entries.push_back({slot, c.head[cell]});
            c.head[cell] = (int32_t)c.entries.size() - 1;
        }
}

// An empty list: the grid starts again.
void cells_start()
{
    auto& c = g->dirty_cells;
    const int cols = (g->width >> kCellShift) + 1, rows = (g->height >> kCellShift) + 1;
    if (c.cols != cols || c.rows != rows) {
        c.cols = cols;
        c.rows = rows;
        c.head.assign((size_t)cols * rows, -1);
    } else {
        for (int32_t cell : c.used) c.head[cell] = -1;
    }
    c.used.clear();
    c.entries.clear();
    c.on = true;
}

// From here on the list is merged when taken.
void cells_stop()
{
    g->dirty_cells.on = false;
    g->dirty_merged = false;
    std::erase_if(g->dirty, [](const Rect& r) { return r == kGone; });
}

// dirty[slot] grown to take in r; false when the grid was given up.
bool grow(int32_t slot, const Rect& r)
{
    Rect& s = g->dirty[(size_t)slot];
    const CellRange before = cells_of(s);
    s = unite(s, r);
    const CellRange after = cells_of(s);
    if (after == before) return true;
    if (after.count() > kMaxCellsPerRect) {
        cells_stop();
        return false;
    }
    note(slot, after, &before);
    return true;
}

// Adds r to a list in which no two touch, keeping it so; false when the
// grid is given up before r is in the list.
bool mark_in_cells(const Rect& r)
{
    auto& d = g->dirty;
    const auto& c = g->dirty_cells;
    int32_t slot = -1;  // the rectangle that took r in
    // Mostly the one marked just before: a ball's erase and its draw.
    if (!d.empty() && touch(d.back(), r)) {
        slot = (int32_t)d.size() - 1;
        if (d.back().contains(r)) return true;
        if (!grow(slot, r)) return true;
    }
    // Whatever the grown one touches joins it in turn, until nothing does.
    for (bool joined = true; joined;) {
        joined = false;
        const Rect cur = slot < 0 ? r : d[(size_t)slot];
        const CellRange range = cells_of(cur);
        if (slot < 0 && range.count() > kMaxCellsPerRect) {
            cells_stop();
            return false;
        }
        for (int y = range.y0; y <= range.y1 && !joined; ++y)
            for (int x = range.x0; x <= range.x1 && !joined; ++x)
                for (int32_t e = c.head[(size_t)(y * c.cols + x)]; e >= 0; e = c.entries[(size_t)e].next) {
                    const int32_t other = c.entries[(size_t)e].slot;
                    if (other == slot || !touch(d[(size_t)other], cur)) continue;
                    if (slot < 0) {
                        slot = other;
                        if (!grow(slot, r)) return true;
                    } else {
                        const Rect gone = d[(size_t)other];
                        d[(size_t)other] = kGone;
                        if (!grow(slot, gone)) return true;
                    }
                    joined = true;
                    break;
                }
    }
    if (slot < 0) {
        d.push_back(r);
        note((int32_t)d.size() - 1, cells_of(r), nullptr);
    }
    return true;
}

void merge_dirty()
{
    if (g->dirty_cells.on) {
        // Nothing touches: only the number may be too high.
        cells_stop();
        if (g->dirty.size() > kMaxDirty) merge_closest(g->dirty, kMaxDirty);
        g->dirty_merged = true;
        return;
    }
    if (g->dirty_merged) return;
    merge_touching(g->dirty);
    merge_closest(g->dirty, kMaxDirty);
    g->dirty_merged = true;
}

}  // namespace

uint32_t to_pixel(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

COLORREF to_colorref(uint32_t px) { return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16); }

void mark_dirty(const Rect& r)
{
    if (r.empty()) return;
    auto& d = g->dirty;
    if (d.empty() && !g->dirty_cells.on) cells_start();
    if (g->dirty_cells.on && mark_in_cells(r)) {
        if (d.size() >= kMergeAt) merge_dirty();
        return;
    }
    // An erase followed by a draw close by, or a run of pieces of one row:
    // the last rectangle takes the new one when their union wastes nothing.
    if (!d.empty()) {
        Rect& last = d.back();
        if (last.contains(r)) return;
        Rect u = unite(last, r);
        if (area(u) <= area(last) + area(r)) {
            last = u;
            g->dirty_merged = false;
            return;
        }
    }
    d.push_back(r);
    g->dirty_merged = false;
    if (d.size() >= kMergeAt) merge_dirty();
}

void fill_screen(const Rect& r0, uint32_t px)
{
    Rect r = intersect(r0, {0, 0, g->width, g->height});
    if (r.empty()) return;
    fill_pixels(g->px + (size_t)r.t * g->pitch + r.l, (size_t)g->pitch, r.width(), r.height(), px);
    mark_dirty(r);
}

}  // namespace plat

using namespace plat;

PlatformScreen platform_screen() { return {g->px, g->width, g->height, g->pitch}; }

void platform_set_screen_pixels(uint32_t* pixels, int pitch, bool keep)
{
    uint32_t* to = pixels ? pixels : g->fb.data();
    const int to_pitch = pixels ? pitch : g->width;
    if (to == g->px && to_pitch == g->pitch) return;
    if (pixels && pitch < g->width) return;
    uint32_t* from = g->px;
    const int from_pitch = g->pitch;
    g->px = to;
    g->pitch = to_pitch;
    if (keep) {
        copy_pixels(to, (size_t)to_pitch, from, (size_t)from_pitch, g->width, g->height);
        mark_dirty({0, 0, g->width, g->height});
    } else {
        // Whatever was on the screen is gone: the desktop and every window
        // are painted again.
        expose({0, 0, g->width, g->height});
    }
}

size_t platform_take_dirty(RECT* out, size_t max)
{
    merge_dirty();
    size_t n = std::min(max, g->dirty.size());
    for (size_t i = 0; i < n; ++i) {
        const Rect& r = g->dirty[i];
        SetRect(&out[i], r.l, r.t, r.r, r.b);
    }
    g->dirty.erase(g->dirty.begin(), g->dirty.begin() + (std::ptrdiff_t)n);
    if (g->dirty.empty()) cells_start();
    frame_rate_taken(out, n, g->dirty.empty());
    return n;
}

bool platform_has_dirty() { return !g->dirty.empty(); }
