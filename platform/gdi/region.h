// GDI: rectangles and rectangle-list regions in plain ints, for clipping and for
// the bookkeeping of what needs repainting.
#pragma once

#include <algorithm>
#include <vector>

namespace plat {

// Rectangles are half-open: l and t are inside, r and b just outside, so neighbours can share an
// edge value without sharing a pixel. A Region keeps a list of such rectangles that are never
// empty and never overlap. Adding and subtracting both go through cut, which splits a rectangle
// around another, while intersecting clips the list pairwise. The list can fragment, as pieces are
// not joined again.
struct Rect {
    int l = 0, t = 0, r = 0, b = 0;

    bool empty() const { return r <= l || b <= t; }
    int width() const { return r - l; }
    int height() const { return b - t; }
    bool contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
    bool contains(const Rect& o) const { return o.l >= l && o.r <= r && o.t >= t && o.b <= b; }
    bool overlaps(const Rect& o) const { return o.l < r && l < o.r && o.t < b && t < o.b; }
    // Overlaps, or shares an edge or a corner.
    bool touches(const Rect& o) const { return l <= o.r && o.l <= r && t <= o.b && o.t <= b; }
    Rect offset(int dx, int dy) const { return {l + dx, t + dy, r + dx, b + dy}; }
    bool operator==(const Rect&) const = default;
};

inline Rect intersect(const Rect& a, const Rect& b)
{
    // Without an overlap the edges cross: x spans 0 to 10 and 20 to 30 give l = 20, r = 10. Every
    // such result becomes the all-zero Rect.
    Rect r{std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
    return r.empty() ? Rect{} : r;
}

inline Rect unite(const Rect& a, const Rect& b)
{
    // An empty operand is skipped, not measured; otherwise bounds(), which starts from an all-zero
    // Rect, would always stretch to the origin.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.l, b.l), std::min(a.t, b.t), std::max(a.r, b.r), std::max(a.b, b.b)};
}

inline long long area(const Rect& r) { return r.empty() ? 0 : (long long)r.width() * r.height(); }

// A set of pixels as disjoint rectangles. Small by nature here: a window's
// visible part with a few windows above it, or what awaits repainting.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r) { add(r); }

    bool empty() const { return rects_.empty(); }
    const std::vector<Rect>& rects() const { return rects_; }
    void clear() { rects_.clear(); }

    Rect bounds() const
    {
        Rect u;
        for (const Rect& r : rects_) u = unite(u, r);
        return u;
    }

    void add(const Rect& r)
    {
        if (r.empty()) return;
        if (rects_.empty()) {
            rects_.push_back(r);
            return;
        }
        // What is held stays as it is; r is whittled down by each held rectangle in turn, and only
        // the uncovered remainder is appended.
        std::vector<Rect> pieces{r};
        for (const Rect& have : rects_) {
            std::vector<Rect> next;
            for (const Rect& p : pieces) cut(p, have, next);
            pieces.swap(next);
            if (pieces.empty()) return;
        }
        rects_.insert(rects_.end(), pieces.begin(), pieces.end());
    }

    void add(const Region& o)
    {
        for (const Rect& r : o.rects_) add(r);
    }

    void subtract(const Rect& r)
    {
        // An empty r strictly inside a held rectangle would still pass overlaps, and cut would
        // split around it and store empty pieces.
        if (r.empty()) return;
        std::vector<Rect> next;
        for (const Rect& have : rects_) cut(have, r, next);
        rects_.swap(next);
    }

    void intersect(const Rect& r)
    {
        std::vector<Rect> next;
        for (const Rect& have : rects_) {
            // Qualified because the member functions named intersect hide the free one here.
            Rect i = plat::intersect(have, r);
            if (!i.empty()) next.push_back(i);
        }
        rects_.swap(next);
    }

    void intersect(const Region& o)
    {
        std::vector<Rect> next;
        for (const Rect& a : rects_)
            for (const Rect& b : o.rects_) {
                // Results stay disjoint because each of the two lists is.
                Rect i = plat::intersect(a, b);
                if (!i.empty()) next.push_back(i);
            }
        rects_.swap(next);
    }

    void offset(int dx, int dy)
    {
        for (Rect& r : rects_) r = r.offset(dx, dy);
    }

    bool contains(int x, int y) const
    {
        for (const Rect& r : rects_)
            if (r.contains(x, y)) return true;
        return false;
    }

private:
    // The parts of a outside b, appended to out.
    static void cut(const Rect& a, const Rect& b, std::vector<Rect>& out)
    {
        if (!a.overlaps(b)) {
            out.push_back(a);
            return;
        }
        // Full-width strips above and below b come first, then the sides between them. Cutting
        // {3,3,6,6} from {0,0,10,10} leaves {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}: 91
        // pixels, 100 less 9.
        if (a.t < b.t) out.push_back({a.l, a.t, a.r, b.t});
        if (b.b < a.b) out.push_back({a.l, b.b, a.r, a.b});
        int t = std::max(a.t, b.t), bot = std::min(a.b, b.b);
        if (a.l < b.l) out.push_back({a.l, t, b.l, bot});
        if (b.r < a.r) out.push_back({b.r, t, a.r, bot});
    }

    std::vector<Rect> rects_;
};

}  // namespace plat
