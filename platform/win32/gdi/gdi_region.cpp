// Regions as y-banded rectangle lists, and the region functions.
#include "platform/win32/gdi/gdi_private.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace platform::gdi {

namespace {

// Half-open horizontal span: x0 is inside, x1 is not. Lists handed to AppendBand are sorted and
// free of overlaps, so two lists covering the same pixels compare equal element by element.
struct Interval {
    int x0, x1;
};

// Appends a band [y0,y1) of intervals, merging with the previous band when it has the same intervals
// and touches it.
template <class Rects>
void AppendBand(Rects& out, size_t& lastBandStart, int y0, int y1, const std::vector<Interval>& xs) {
    // A strip with no intervals adds nothing and leaves lastBandStart alone. The gap then shows up
    // as a bottom that differs from the next y0, which keeps bands on either side of it from being
    // joined.
    if (xs.empty() || y0 >= y1)
        return;
    // Callers start with an empty list and lastBandStart at 0, then pass strips from top to
    // bottom. Everything from lastBandStart to the end is the latest band, so this difference is
    // its rectangle count.
    size_t prevCount = out.size() - lastBandStart;
    if (prevCount == xs.size() && prevCount > 0 && out[lastBandStart].bottom == y0) {
        bool same = true;
        for (size_t i = 0; i < xs.size(); ++i) {
            const RECT& r = out[lastBandStart + i];
            if (r.left != xs[i].x0 || r.right != xs[i].x1) {
                same = false;
                break;
            }
        }
        // Growing the old band instead of adding a new one keeps the list minimal: [0,1) and
        // [1,2), both with span 3..7, become one rectangle with top 0 and bottom 2. Region
        // equality and the SIMPLEREGION result depend on this.
        if (same) {
            for (size_t i = 0; i < xs.size(); ++i)
                out[lastBandStart + i].bottom = y1;
            return;
        }
    }
    lastBandStart = out.size();
    for (const Interval& iv : xs)
        out.push_back(RECT{iv.x0, y0, iv.x1, y1});
}

// The intervals of a normalised region's band covering row y, starting the search at `pos`.
void BandAt(const RectList& rects, size_t& pos, int y, std::vector<Interval>& xs) {
    xs.clear();
    // pos only moves forward, so successive calls must pass rising y values. It stops at the first
    // rectangle of a band, not past it, because one band may cover several strips and must then be
    // read again.
    while (pos < rects.size() && rects[pos].bottom <= y)
        ++pos;
    size_t i = pos;
    // The band at pos ends below y but may also start below it. In that case y lies in a gap and
    // xs stays empty.
    if (i < rects.size() && rects[i].top <= y) {
        int top = rects[i].top;
        for (; i < rects.size() && rects[i].top == top; ++i)
            xs.push_back(Interval{int(rects[i].left), int(rects[i].right)});
    }
}

// Combines two sorted, disjoint interval lists with a boolean operation on membership.
template <class Op>
void CombineIntervals(const std::vector<Interval>& a, const std::vector<Interval>& b, Op op,
                      std::vector<Interval>& out) {
    // Each list is read as a row of boundaries: index i stands for interval i / 2, its start when
    // i is even and its end when odd. For op(false, false) the operation must give false, or the
    // last span would never be closed.
    out.clear();
    size_t i = 0, j = 0;
    bool inA = false, inB = false;
    int x = INT_MIN;
    bool inside = false;
    int start = 0;
    // Walk every boundary in order.
    while (i < a.size() * 2 || j < b.size() * 2) {
        // A list that has run out reports INT_MAX, so the other list's boundaries are taken first.
        int xa = i < a.size() * 2 ? (i % 2 ? a[i / 2].x1 : a[i / 2].x0) : INT_MAX;
        int xb = j < b.size() * 2 ? (j % 2 ? b[j / 2].x1 : b[j / 2].x0) : INT_MAX;
        x = std::min(xa, xb);
        if (xa == x) {
            inA = !(i % 2);
            ++i;
            // Touching intervals within a list: an end followed by a start at the same x.
            if (i < a.size() * 2 && !(i % 2) && a[i / 2].x0 == x) {
                inA = true;
                ++i;
            }
        }
        // Both lists are advanced at a shared x before op is asked, so it sees the state to the
        // right of x. For a = 0..5 and b = 5..9, a union goes straight from inA to inB at 5 and
        // yields the single span 0..9.
        if (xb == x) {
            inB = !(j % 2);
            ++j;
            if (j < b.size() * 2 && !(j % 2) && b[j / 2].x0 == x) {
                inB = true;
                ++j;
            }
        }
        bool now = op(inA, inB);
        // Output changes only when the combined membership flips. Subtracting 3..5 from 0..10
        // opens at 0, closes at 3, opens again at 5 and closes at 10, giving 0..3 and 5..10.
        if (now && !inside)
            start = x;
        else if (!now && inside && x > start)
            out.push_back(Interval{start, x});
        inside = now;
    }
}

// Working lists of the sweeps, kept from call to call (a sweep never starts another).
struct Sweep {
    std::vector<int> ys;
    std::vector<Interval> xa, xb, xs;
};
Sweep& Scratch() {
    // One set per thread, so regions can be combined on several threads without sharing these
    // lists. Whoever borrows a list must clear it first, since it still holds the previous
    // contents.
    static thread_local Sweep s;
    return s;
}

// Cuts the plane into horizontal strips at every top and bottom of both regions, combines the
// intervals of each strip, and stacks the results. Both inputs must already be in banded form,
// because BandAt reads a band as a run of rectangles with equal top.
template <class Op> RectList Combine(const RectList& a, const RectList& b, Op op) {
    Sweep& w = Scratch();
    std::vector<int>& ys = w.ys;
    ys.clear();
    ys.reserve((a.size() + b.size()) * 2);
    for (const RECT& r : a) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    for (const RECT& r : b) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    // After duplicates are gone, consecutive values form strips of at least one row. No band
    // begins or ends inside a strip, so its first row speaks for the whole strip.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    RectList out;
    size_t last = 0, pa = 0, pb = 0;
    std::vector<Interval>& xa = w.xa;
    std::vector<Interval>& xb = w.xb;
    std::vector<Interval>& xs = w.xs;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        BandAt(a, pa, ys[k], xa);
        BandAt(b, pb, ys[k], xb);
        // Rows outside both regions stay outside under all four operations used here, so the strip
        // can be skipped.
        if (xa.empty() && xb.empty())
            continue;
        CombineIntervals(xa, xb, op, xs);
        AppendBand(out, last, ys[k], ys[k + 1], xs);
    }
    return out;
}

// Inverted rectangles count as empty as well as those with zero width or height.
bool EmptyRect(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

} // namespace

// An empty or inverted rectangle gives the empty region. Callers whose corners may be swapped have
// to order them first, as Norm does.
Region::Region(const RECT& r) {
    if (!EmptyRect(r))
        rects_.push_back(r);
}

// Accepts rectangles in any order, overlapping or empty, and builds the banded form with the same
// strip method as Combine. Each strip gathers the rectangles crossing it, sorts them by left edge
// and joins them.
Region Region::FromRects(const std::vector<RECT>& rects) {
    std::vector<int> ys;
    std::vector<RECT> live;
    for (const RECT& r : rects)
        if (!EmptyRect(r)) {
            live.push_back(r);
            ys.push_back(r.top);
            ys.push_back(r.bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Ordering by top lets the inner loop stop at the first rectangle that starts below the
    // current strip.
    std::sort(live.begin(), live.end(), [](const RECT& p, const RECT& q) { return p.top < q.top; });
    Region out;
    size_t last = 0;
    std::vector<Interval> xs, merged;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        int y = ys[k];
        xs.clear();
        for (const RECT& r : live) {
            if (r.top > y)
                break;
            if (r.bottom > y)
                xs.push_back(Interval{int(r.left), int(r.right)});
        }
        std::sort(xs.begin(), xs.end(), [](const Interval& p, const Interval& q) { return p.x0 < q.x0; });
        merged.clear();
        for (const Interval& iv : xs) {
            // The test is <= so that touching spans join too: 0..5 and 5..8 become 0..8. The max
            // matters for nested spans, where 0..10 followed by 2..4 must remain 0..10.
            if (!merged.empty() && iv.x0 <= merged.back().x1)
                merged.back().x1 = std::max(merged.back().x1, iv.x1);
            else
                merged.push_back(iv);
        }
        AppendBand(out.rects_, last, y, ys[k + 1], merged);
    }
    return out;
}

// Comparing the lists compares the areas, because banding with maximal spans and merged bands
// leaves one possible list for a given set of pixels. A region built without that normal form
// would break this.
bool Region::operator==(const Region& other) const {
    return std::equal(rects_.begin(), rects_.end(), other.rects_.begin(), other.rects_.end(),
                      [](const RECT& a, const RECT& b) {
                          return a.left == b.left && a.top == b.top && a.right == b.right &&
                                 a.bottom == b.bottom;
                      });
}

RECT Region::Bounds() const {
    if (rects_.empty())
        return RECT{0, 0, 0, 0};
    // Bands run from top to bottom, so the first rectangle has the smallest top and the last has
    // the largest bottom. Left and right edges have no such order across bands and need the full
    // scan.
    RECT b = rects_.front();
    b.bottom = rects_.back().bottom;
    for (const RECT& r : rects_) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
    }
    return b;
}

bool Region::Contains(int x, int y) const {
    for (const RECT& r : rects_) {
        // Tops never decrease along the list, so no later rectangle can reach this row.
        if (r.top > y)
            break;
        if (y < r.bottom && x >= r.left && x < r.right)
            return true;
    }
    return false;
}

// Needs a shared area of at least one pixel: rectangles that merely touch along an edge do not
// intersect, and an empty q intersects nothing.
bool Region::Intersects(const RECT& q) const {
    if (EmptyRect(q))
        return false;
    for (const RECT& r : rects_) {
        if (r.top >= q.bottom)
            break;
        if (r.bottom > q.top && r.left < q.right && r.right > q.left)
            return true;
    }
    return false;
}

Region Region::Union(const Region& o) const {
    Region out;
    out.rects_ = Combine(rects_, o.rects_, [](bool a, bool b) { return a || b; });
    return out;
}
Region Region::Intersect(const Region& o) const {
    Region out;
    if (rects_.empty() || o.rects_.empty())
        return out;
    // The common case: clipping by one rectangle keeps the bands; neighbouring bands that now match
    // merge.
    if (o.rects_.size() == 1 && rects_.size() == 1) {
        const RECT &a = rects_[0], &b = o.rects_[0];
        RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
        if (!EmptyRect(r))
            out.rects_.push_back(r);
        return out;
    }
    // With one side a single rectangle, each band of the other is clipped in place and no strips
    // need to be computed. Intersection is symmetric, so either side may be the single one.
    if (o.rects_.size() == 1 || rects_.size() == 1) {
        const Region& many = o.rects_.size() == 1 ? *this : o;
        const RECT c = o.rects_.size() == 1 ? o.rects_[0] : rects_[0];
        size_t last = 0;
        // Borrows the sweep's output list. This is fine because Combine is not called on this
        // path.
        std::vector<Interval>& xs = Scratch().xs;
        const RectList& in = many.rects_;
        for (size_t i = 0; i < in.size();) {
            size_t j = i;
            xs.clear();
            // Collects one whole band, the run of rectangles sharing a top. Clipping can make
            // neighbours equal: bands 0..10 with 20..30 and, just below, 0..10 alone both become
            // 0..10 under a clip of that width, and AppendBand joins them.
            for (; j < in.size() && in[j].top == in[i].top; ++j) {
                int l = std::max(in[j].left, c.left), r = std::min(in[j].right, c.right);
                if (l < r)
                    xs.push_back(Interval{l, r});
            }
            int top = std::max(in[i].top, c.top), bottom = std::min(in[i].bottom, c.bottom);
            if (top < bottom)
                AppendBand(out.rects_, last, top, bottom, xs);
            i = j;
        }
        return out;
    }
    out.rects_ = Combine(rects_, o.rects_, [](bool a, bool b) { return a && b; });
    return out;
}
Region Region::Subtract(const Region& o) const {
    Region out;
    out.rects_ = Combine(rects_, o.rects_, [](bool a, bool b) { return a && !b; });
    return out;
}
Region Region::Xor(const Region& o) const {
    Region out;
    out.rects_ = Combine(rects_, o.rects_, [](bool a, bool b) { return a != b; });
    return out;
}
// Moving every rectangle by the same amount keeps order, gaps and band matches, so the list stays
// in normal form without being rebuilt.
void Region::Offset(int dx, int dy) {
    for (RECT& r : rects_) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

// ---- shapes as regions ----

namespace {
// Builds a region from one span list per row starting at row `top`.
Region FromRows(int top, const std::vector<std::vector<Interval>>& rows) {
    Region out;
    std::vector<RECT> rects;
    size_t last = 0;
    for (size_t k = 0; k < rows.size(); ++k)
        AppendBand(rects, last, top + int(k), top + int(k) + 1, rows[k]);
    return Region::FromRects(rects);
}

// Span of pixel centres inside the ellipse of box (l,t,r,b) on row y; false when none.
bool EllipseSpan(int l, int t, int r, int b, int y, int& x0, int& x1) {
    // Coordinates are doubled and measured from the box centre, so pixel centres and the ellipse
    // centre are whole numbers. The test (X/w)^2 + (Y/h)^2 <= 1 can then be done in integers.
    int64_t w = r - l, h = b - t;
    if (w <= 0 || h <= 0)
        return false;
    int64_t Y = 2 * int64_t(y) + 1 - t - b;
    int64_t rhs = w * w * h * h - Y * Y * w * w; // X^2 * h^2 <= rhs
    if (rhs < 0)
        return false;
    // Largest X >= 0 with X^2*h^2 <= rhs, X of the same parity as (w) (X = 2x+1-l-r).
    double approx = std::sqrt(double(rhs)) / double(h);
    // The floating-point root is only a first guess. Starting 2 above it and stepping down with
    // the exact integer test removes truncation and rounding errors.
    int64_t X = int64_t(approx) + 2;
    while (X >= 0 && X * X * h * h > rhs)
        --X;
    if (X < 0)
        return false;
    // X = 2x + 1 - l - r must have parity of (1 - l - r).
    int64_t parity = ((1 - l - r) % 2 + 2) % 2;
    // Pixel centres exist only at every second X. In a 4 by 4 box at the origin, row 0 has Y = -3
    // and rhs = 112, so X = 2; the parity must be odd, so X drops to 1 and the row covers pixels 1
    // and 2.
    if ((X % 2) != parity)
        --X;
    if (X < 0)
        return false;
    // x from -X..X: 2x+1-l-r = +-X.
    int64_t xl = (-X - 1 + l + r) / 2, xr = (X - 1 + l + r) / 2;
    x0 = int(xl);
    x1 = int(xr) + 1;
    return x0 < x1;
}
} // namespace

// An inverted box (a pen wider than the shape) holds nothing.
Region EllipseRegion(int l, int t, int r, int b) {
    std::vector<std::vector<Interval>> rows(size_t(std::max(0, b - t)));
    for (int y = t; y < b; ++y) {
        int x0, x1;
        if (EllipseSpan(l, t, r, b, y, x0, x1))
            rows[size_t(y - t)].push_back(Interval{x0, x1});
    }
    return FromRows(t, rows);
}

Region RoundRectRegion(int l, int t, int r, int b, int w, int h) {
    if (r <= l || b <= t)
        return Region();
    // Corner sizes are taken without sign and limited to the box. At the full width and height the
    // straight parts vanish and the shape becomes the ellipse of the box.
    w = std::min(std::abs(w), r - l);
    h = std::min(std::abs(h), b - t);
    if (w <= 1 || h <= 1)
        return Region(RECT{l, t, r, b});
    std::vector<std::vector<Interval>> rows(size_t(b - t));
    for (int y = t; y < b; ++y) {
        int x0 = l, x1 = r;
        int cy; // row inside the corner ellipses' box
        bool corner = false;
        // The top h / 2 rows use the upper part of the corner ellipse and the bottom h - h / 2
        // rows the rest. With h = 5, rows 0 and 1 are used at the top and 2, 3 and 4 at the
        // bottom, so each ellipse row is used once.
        if (y < t + h / 2) {
            cy = y - t;
            corner = true;
        } else if (y >= b - (h - h / 2)) {
            cy = y - (b - h);
            corner = true;
        } else {
            cy = 0;
        }
        if (corner) {
            int e0, e1;
            if (!EllipseSpan(0, 0, w, h, cy, e0, e1))
                continue;
            x0 = l + e0;
            // w - e1 is the gap to the right of the span in the corner box, applied here as the
            // inset from r. A 4 by 4 corner whose first row spans 1..3 trims one pixel from each
            // side.
            x1 = r - (w - e1);
        }
        if (x0 < x1)
            rows[size_t(y - t)].push_back(Interval{x0, x1});
    }
    return FromRows(t, rows);
}

// Pixel centres inside the polygon (even-odd or winding), as Windows fills polygons: a pixel belongs when
// its centre is inside; centres exactly on a left edge are inside, on a right edge outside.
Region PolygonRegion(const POINT* pts, const int* counts, int polys, int mode) {
    // An edge stored with its upper end first; dir remembers whether it was drawn downwards (1) or
    // upwards (-1), which the winding count needs.
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    int ymin = INT_MAX, ymax = INT_MIN;
    const POINT* p = pts;
    for (int k = 0; k < polys; ++k) {
        int n = counts[k];
        // A figure with fewer than two points has no edges, but its points must still be stepped
        // over or later figures would read the wrong ones. A negative count steps over nothing.
        if (n < 2) {
            p += std::max(n, 0);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            // The modulo joins the last point back to the first, so figures are closed whether or
            // not the caller repeats the starting point.
            POINT a = p[i], b = p[(i + 1) % n];
            ymin = std::min<int>(ymin, a.y);
            ymax = std::max<int>(ymax, a.y);
            // Horizontal edges never cross a row's centre line, and leaving them out also avoids
            // dividing by zero in the crossing formula.
            if (a.y == b.y)
                continue;
            if (a.y < b.y)
                edges.push_back(Edge{double(a.x), double(a.y), double(b.x), double(b.y), 1});
            else
                edges.push_back(Edge{double(b.x), double(b.y), double(a.x), double(a.y), -1});
        }
        p += n;
    }
    if (edges.empty() || ymin >= ymax)
        return Region();
    std::vector<std::vector<Interval>> rows(size_t(ymax - ymin));
    std::vector<std::pair<double, int>> xs;
    for (int y = ymin; y < ymax; ++y) {
        // Vertices have whole coordinates and the scan line runs at a half, so it cannot pass
        // through a vertex and no crossing is counted twice or missed there.
        double yc = y + 0.5;
        xs.clear();
        for (const Edge& e : edges)
            if (yc >= e.y0 && yc < e.y1)
                xs.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
        std::sort(xs.begin(), xs.end());
        int wind = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            // Under WINDING the directions add up and any non-zero sum is inside; other modes
            // count crossings and take odd as inside. Two nested squares drawn the same way are
            // solid under WINDING and have a hole otherwise.
            wind += mode == WINDING ? xs[i].second : 1;
            bool in = mode == WINDING ? wind != 0 : (wind % 2) != 0;
            if (!in)
                continue;
            // Pixels whose centre x+0.5 lies in [xa, xb).
            int x0 = int(std::ceil(xs[i].first - 0.5));
            // Crossings at 1.5 and 4.5 give ceil(1.0) = 1 and ceil(4.0) = 4, so pixels 1 to 3 are
            // filled: a centre on the left edge counts, one on the right edge does not.
            int x1 = int(std::ceil(xs[i + 1].first - 0.5));
            if (x0 < x1)
                rows[size_t(y - ymin)].push_back(Interval{x0, x1});
        }
        auto& row = rows[size_t(y - ymin)];
        std::sort(row.begin(), row.end(), [](const Interval& a, const Interval& b) { return a.x0 < b.x0; });
        // Under WINDING an inner crossing splits a filled stretch into spans that share an end.
        // Joining them lets AppendBand recognise equal rows.
        std::vector<Interval> merged;
        for (const Interval& iv : row) {
            if (!merged.empty() && iv.x0 <= merged.back().x1)
                merged.back().x1 = std::max(merged.back().x1, iv.x1);
            else
                merged.push_back(iv);
        }
        row = merged;
    }
    return FromRows(ymin, rows);
}

// The result points into the registered object, not to a copy. The functions below hold TableLock
// from the lookup until they have finished with the pointer.
Region* RegionOf(HRGN rgn) {
    auto* o = As<RegionObject>(rgn, Kind::Region);
    return o ? &o->region : nullptr;
}

// The handle gets its own copy of the region, so later changes through the handle do not reach the
// caller's value.
HRGN NewRegion(const Region& region) {
    auto o = std::make_unique<RegionObject>();
    o->region = region;
    return static_cast<HRGN>(Register(std::move(o)));
}

// Relies on the normal form: a plain rectangle is held as exactly one entry, so the entry count is
// enough to tell the classes apart.
int Complexity(const Region& r) {
    return r.Empty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {
// Puts the corners in order, so a rectangle given as 10..2 becomes 2..10 instead of being taken as
// empty by Region.
RECT Norm(int l, int t, int r, int b) {
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}
} // namespace

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    return NewRegion(Region(Norm(left, top, right, bottom)));
}
HRGN WINAPI CreateRectRgnIndirect(const RECT* r) {
    return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h) {
    RECT r = Norm(left, top, right, bottom);
    return NewRegion(RoundRectRegion(r.left, r.top, r.right, r.bottom, w, h));
}
HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
    RECT r = Norm(left, top, right, bottom);
    return NewRegion(EllipseRegion(r.left, r.top, r.right, r.bottom));
}
HRGN WINAPI CreateEllipticRgnIndirect(const RECT* r) {
    return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}
HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    // Zero or one point still yields a valid handle to an empty region; a negative count or a null
    // array yields no handle.
    if (!points || count < 2)
        return count >= 0 && points ? NewRegion(Region()) : nullptr;
    // The single count is passed as an array of one figure.
    return NewRegion(PolygonRegion(points, &count, 1, fillMode));
}
HRGN WINAPI CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
    if (!points || !counts || polygons <= 0)
        return nullptr;
    return NewRegion(PolygonRegion(points, counts, polygons, fillMode));
}

// dest must already be a region handle and may be the same as a or b, because each operation
// builds a separate result before it is assigned. An unknown mode leaves dest unchanged.
int WINAPI CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    std::lock_guard lock(TableLock());
    Region* d = RegionOf(dest);
    Region* ra = RegionOf(a);
    Region* rb = RegionOf(b);
    // b is needed for every mode except RGN_COPY, which reads only a.
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    switch (mode) {
    case RGN_AND:
        *d = ra->Intersect(*rb);
        break;
    case RGN_OR:
        *d = ra->Union(*rb);
        break;
    case RGN_XOR:
        *d = ra->Xor(*rb);
        break;
    case RGN_DIFF:
        *d = ra->Subtract(*rb);
        break;
    case RGN_COPY:
        *d = Region(*ra);
        break;
    default:
        return ERROR;
    }
    return Complexity(*d);
}

int WINAPI OffsetRgn(HRGN rgn, int dx, int dy) {
    std::lock_guard lock(TableLock());
    Region* r = RegionOf(rgn);
    if (!r)
        return ERROR;
    r->Offset(dx, dy);
    return Complexity(*r);
}

BOOL WINAPI SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
    std::lock_guard lock(TableLock());
    Region* r = RegionOf(rgn);
    if (!r)
        return FALSE;
    *r = Region(Norm(left, top, right, bottom));
    return TRUE;
}

BOOL WINAPI PtInRegion(HRGN rgn, int x, int y) {
    std::lock_guard lock(TableLock());
    Region* r = RegionOf(rgn);
    return r && r->Contains(x, y);
}

BOOL WINAPI RectInRegion(HRGN rgn, const RECT* rc) {
    std::lock_guard lock(TableLock());
    Region* r = RegionOf(rgn);
    if (!r || !rc)
        return FALSE;
    return r->Intersects(Norm(rc->left, rc->top, rc->right, rc->bottom));
}

int WINAPI GetRgnBox(HRGN rgn, LPRECT out) {
    std::lock_guard lock(TableLock());
    Region* r = RegionOf(rgn);
    if (!r || !out)
        return ERROR;
    *out = r->Bounds();
    return Complexity(*r);
}

BOOL WINAPI EqualRgn(HRGN a, HRGN b) {
    std::lock_guard lock(TableLock());
    Region* ra = RegionOf(a);
    Region* rb = RegionOf(b);
    if (!ra || !rb)
        return ERROR;
    // Compares position as well as shape, so two equal shapes at different offsets are not equal.
    return *ra == *rb;
}

DWORD WINAPI GetRegionData(HRGN rgn, DWORD size, LPRGNDATA data) {
    std::lock_guard lock(TableLock());
    Region* r = RegionOf(rgn);
    if (!r)
        return 0;
    // The block is the header followed directly by the rectangles: three of them take 32 + 3 * 16
    // = 80 bytes.
    DWORD need = DWORD(sizeof(RGNDATAHEADER) + r->Rects().size() * sizeof(RECT));
    // A null buffer asks for the size, so callers can query first and then allocate. A buffer that
    // is too small gets 0 and nothing is written to it.
    if (!data)
        return need;
    if (size < need)
        return 0;
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = DWORD(r->Rects().size());
    data->rdh.nRgnSize = DWORD(r->Rects().size() * sizeof(RECT));
    data->rdh.rcBound = r->Bounds();
    if (!r->Rects().empty())
        std::memcpy(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER), r->Rects().data(),
                    r->Rects().size() * sizeof(RECT));
    return need;
}

HRGN WINAPI ExtCreateRegion(const XFORM* xform, DWORD size, const RGNDATA* data) {
    if (!data || size < sizeof(RGNDATAHEADER) || data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
        data->rdh.iType != RDH_RECTANGLES)
        return nullptr;
    // Summed in 64 bits because nCount comes from the caller: 0x10000000 rectangles of 16 bytes
    // would wrap to 0 in 32 bits and pass the size check.
    uint64_t need = uint64_t(data->rdh.dwSize) + uint64_t(data->rdh.nCount) * sizeof(RECT);
    if (need > size)
        return nullptr;
    std::vector<RECT> rects(data->rdh.nCount);
    // The rectangles start at dwSize, which may be larger than the header known here. They are
    // copied out, so the transform below leaves the caller's data untouched.
    if (!rects.empty())
        std::memcpy(rects.data(), reinterpret_cast<const char*>(data) + data->rdh.dwSize,
                    rects.size() * sizeof(RECT));
    if (xform) {
        // Only translations and axis scaling keep a rectangle list; that is all callers use.
        for (RECT& r : rects) {
            double l = r.left * xform->eM11 + xform->eDx, rr = r.right * xform->eM11 + xform->eDx;
            double t = r.top * xform->eM22 + xform->eDy, b = r.bottom * xform->eM22 + xform->eDy;
            // A negative scale swaps the edges, so they are put in order again: 2..5 scaled by -1
            // becomes -5..-2. Rounding edges rather than widths keeps neighbours touching, as a
            // shared edge at 3 scaled by 1.5 goes to 5 in both.
            r = Norm(int(std::lround(l)), int(std::lround(t)), int(std::lround(rr)), int(std::lround(b)));
        }
    }
    // The incoming list may overlap or be unsorted, and scaling may have shrunk entries to
    // nothing; FromRects drops the empty ones and restores the banded form.
    return NewRegion(Region::FromRects(rects));
}
