// GDI: the screen: the framebuffer every window is drawn into, and the record of
// what changed on it since the host last looked.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/gdi/gdi_state.h"

namespace plat {

namespace {

// A host is handed at most this many rectangles at a time; beyond it the
// closest ones are merged, so the host copies a little more than changed,
// never less.
constexpr size_t kMaxDirty = 256;
// A host that never looks (the headless one) still keeps the list short:
// it is merged whenever it grows to this length.
constexpr size_t kMergeAt = 4 * kMaxDirty;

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
                if (k == into || !d[k].touches(cur)) {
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

// ---- Joining through a grid ---------------------------------------------------------------
// The list a tick leaves is a hundred or two small rectangles of which hardly
// any touch. Rather than sort it, each rectangle in turn is joined with those
// before it that it touches, found through a grid of 64-pixel cells: each is
// noted in every cell its edges reach, the pixel just past its right and
// bottom edges included, so two that touch share a cell. Joining what touches
// until nothing does ends in the same rectangles whatever the order, those
// merge_touching gives. A rectangle that reaches many cells (a window painted
// whole) is left to merge_touching.
constexpr int kCellShift = 6;
constexpr int kMaxCellsPerRect = 16;
// A rectangle joined into another: empty, and touching nothing.
constexpr Rect kGone{INT_MAX, INT_MAX, INT_MIN, INT_MIN};

class CellJoin {
public:
    // Starts from an empty list, out.
    CellJoin(std::vector<Rect>& out) : d_(out), c_(gdi->dirty_cells)
    {
        const int cols = (gdi->width >> kCellShift) + 1, rows = (gdi->height >> kCellShift) + 1;
        if (c_.cols != cols || c_.rows != rows) {
            c_.cols = cols;
            c_.rows = rows;
            c_.head.assign((size_t)cols * rows, -1);
        } else {
            for (const auto& e : c_.entries) c_.head[(size_t)e.cell] = -1;
        }
        c_.entries.clear();
        cols_ = c_.cols;
        rows_ = c_.rows;
        head_ = c_.head.data();
        d_.clear();
    }

    // Adds r, joining it with whatever it comes to touch; false when it
    // reaches too many cells, r then being in the list or not.
    bool add(const Rect& r)
    {
        Range range = cells_of(r);
        if (range.count() > kMaxCellsPerRect) return false;
        int32_t slot = -1;  // the one that took r in
        for (;;) {
            const Rect cur = slot < 0 ? r : d_[(size_t)slot];
            const int32_t other = touching(range, cur, slot);
            if (other < 0) break;
            if (slot < 0) {
                slot = other;
                if (!grow(slot, r, range)) return false;
            } else {
                const Rect gone = d_[(size_t)other];
                d_[(size_t)other] = kGone;
                gone_ = true;
                if (!grow(slot, gone, range)) return false;
            }
        }
        if (slot < 0) {
            d_.push_back(r);
            note((int32_t)d_.size() - 1, range, nullptr);
        }
        return true;
    }

    // The list without the rectangles joined into others.
    void finish()
    {
        if (gone_) std::erase(d_, kGone);
    }

private:
    struct Range {
        int x0, y0, x1, y1;
        int count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
        bool has(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
        bool operator==(const Range&) const = default;
    };

    Range cells_of(const Rect& r) const
    {
        return {std::clamp(r.l >> kCellShift, 0, cols_ - 1), std::clamp(r.t >> kCellShift, 0, rows_ - 1),
                std::clamp(r.r >> kCellShift, 0, cols_ - 1), std::clamp(r.b >> kCellShift, 0, rows_ - 1)};
    }

    // A rectangle in range's cells, not skip, that touches r; or -1.
    int32_t touching(const Range& range, const Rect& r, int32_t skip) const
    {
        const auto* entries = c_.entries.data();
        for (int y = range.y0; y <= range.y1; ++y)
            for (int x = range.x0; x <= range.x1; ++x)
                for (int32_t e = head_[y * cols_ + x]; e >= 0; e = entries[e].next) {
                    const int32_t other = entries[e].slot;
                    if (other != skip && d_[(size_t)other].touches(r)) return other;
                }
        return -1;
    }

    // Notes the rectangle in slot in the cells of range that are not in before.
    void note(int32_t slot, const Range& range, const Range* before)
    {
        for (int y = range.y0; y <= range.y1; ++y)
            for (int x = range.x0; x <= range.x1; ++x) {
                if (before && before->has(x, y)) continue;
                const int32_t cell = y * cols_ + x;
                c_.entries.push_back({slot, head_[cell], cell});
                head_[cell] = (int32_t)c_.entries.size() - 1;
            }
    }

    // The rectangle in slot grown to take in r; range becomes its cells.
    bool grow(int32_t slot, const Rect& r, Range& range)
    {
        Rect& s = d_[(size_t)slot];
        const Range before = cells_of(s);
        s = unite(s, r);
        range = cells_of(s);
        if (range == before) return true;
        if (range.count() > kMaxCellsPerRect) return false;
        note(slot, range, &before);
        return true;
    }

    std::vector<Rect>& d_;
    decltype(GdiState::dirty_cells)& c_;
    int cols_ = 0, rows_ = 0;
    int32_t* head_ = nullptr;
    bool gone_ = false;  // some were joined into others
};

// Joins what touches in the list through the grid; false when it was left
// to merge_touching.
bool join_through_cells(std::vector<Rect>& d)
{
    auto& pending = gdi->dirty_cells.pending;
    pending.swap(d);
    CellJoin join(d);
    for (size_t i = 0; i < pending.size(); ++i)
        if (!join.add(pending[i])) {
            // Whatever the list holds and what is still to come cover every
            // pixel: the sort sweeps them.
            d.insert(d.end(), pending.begin() + (std::ptrdiff_t)i, pending.end());
            return false;
        }
    join.finish();
    return true;
}

// A short list (a frame of a few balls) is joined by looking through what
// it has joined so far: after a sleep that touches fewer lines of memory
// than the grid's cells and their entries.
constexpr size_t kScanJoinAt = 32;

void join_by_scan(std::vector<Rect>& d)
{
    size_t kept = 0;  // d[0, kept) touch no two
    for (size_t i = 0; i < d.size(); ++i) {
        Rect r = d[i];
        for (size_t j = 0; j < kept;) {
            if (!d[j].touches(r)) {
                ++j;
                continue;
            }
            // Taken in; grown, r may now touch one passed already.
            r = unite(r, d[j]);
            d[j] = d[--kept];
            j = 0;
        }
        d[kept++] = r;
    }
    d.resize(kept);
}

void merge_dirty()
{
    if (gdi->dirty_merged) return;
    if (gdi->dirty.size() <= kScanJoinAt)
        join_by_scan(gdi->dirty);
    else if (!join_through_cells(gdi->dirty))
        merge_touching(gdi->dirty);
    merge_closest(gdi->dirty, kMaxDirty);
    gdi->dirty_merged = true;
}

}  // namespace

void add_dirty(const Rect& r)
{
    if (r.empty()) return;
    gdi->dirty.push_back(r);
    gdi->dirty_merged = false;
    if (gdi->dirty.size() >= kMergeAt) merge_dirty();
}

int screen_width() { return gdi->width; }
int screen_height() { return gdi->height; }

void fill_screen(const Rect& r0, uint8_t px)
{
    Rect r = intersect(r0, {0, 0, gdi->width, gdi->height});
    if (r.empty()) return;
    fill_pixels(gdi->px + (size_t)r.t * gdi->pitch + r.l, (size_t)gdi->pitch, r.width(), r.height(), px);
    mark_dirty(r);
}

}  // namespace plat

using namespace plat;

PlatformScreen platform_screen()
{
    const Palette& p = gdi->palette;
    return {gdi->px, gdi->width, gdi->height, gdi->pitch, p.rgb.data(), p.colours, p.serial};
}

void platform_set_screen_pixels(uint8_t* pixels, int pitch, bool keep)
{
    if (pixels && (pitch < gdi->width || (pixels == gdi->px && pitch == gdi->pitch))) return;
    if (!pixels && gdi->px == gdi->fb.data()) return;
    // The platform's own memory is there only while no host's buffer is:
    // made again (zeroed) when the pixels come back to it.
    if (!pixels) gdi->fb.assign((size_t)gdi->width * gdi->height);
    uint8_t* to = pixels ? pixels : gdi->fb.data();
    const int to_pitch = pixels ? pitch : gdi->width;
    uint8_t* from = gdi->px;
    const int from_pitch = gdi->pitch;
    gdi->px = to;
    gdi->pitch = to_pitch;
    if (keep) copy_pixels(to, (size_t)to_pitch, from, (size_t)from_pitch, gdi->width, gdi->height);
    if (pixels) gdi->fb.release();
    if (keep) {
        mark_dirty({0, 0, gdi->width, gdi->height});
    } else {
        // Whatever was on the screen is gone: the desktop and every window
        // are painted again.
        expose({0, 0, gdi->width, gdi->height});
    }
}

size_t platform_take_dirty(RECT* out, size_t max)
{
    merge_dirty();
    size_t n = std::min(max, gdi->dirty.size());
    for (size_t i = 0; i < n; ++i) {
        const Rect& r = gdi->dirty[i];
        out[i].left = (int16_t)r.l;
        out[i].top = (int16_t)r.t;
        out[i].right = (int16_t)r.r;
        out[i].bottom = (int16_t)r.b;
    }
    gdi->dirty.erase(gdi->dirty.begin(), gdi->dirty.begin() + (std::ptrdiff_t)n);
    frame_rate_taken(out, n, gdi->dirty.empty());
    return n;
}

bool platform_has_dirty() { return !gdi->dirty.empty(); }
