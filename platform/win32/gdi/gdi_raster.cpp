// Raster operations: fills, block transfers, stretching, alpha blending, gradients, pixels.
#include "platform/win32/gdi/gdi_private.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gdi {

// ---- paints ----

uint32_t Paint::At(int x, int y) const {
    if (Solid())
        return solid;
    // The remainder keeps the sign of the dividend in C++, so a point left of or above the origin
    // gives a negative index. With pw 8 and x three pixels left of org.x the remainder is -3, and
    // adding 8 gives column 5.
    int px = (x - org.x) % brush->pw, py = (y - org.y) % brush->ph;
    if (px < 0)
        px += brush->pw;
    if (py < 0)
        py += brush->ph;
    size_t i = size_t(py) * size_t(brush->pw) + size_t(px);
    // A monochrome pattern holds one byte per pixel and takes its colours from fg and bg, which
    // PaintOf read from the DC; a colour pattern holds finished pixels.
    if (!brush->monoPattern.empty())
        return brush->monoPattern[i] ? bg : fg;
    return brush->pattern[i];
}

void Paint::Row(int x, int y, uint32_t* out, int n) const {
    // A paint without a brush also counts as solid, so `none` is tested here and yields a row of
    // zeros. Raster operations can then go on with a null brush.
    if (Solid()) {
        RowFill(out, none ? 0 : solid, n);
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = At(x + i, y);
}

// Turns a brush handle into pixels for one drawing call. The result may keep a raw pointer to the
// brush, so it must not be kept beyond the target whose lock protects that brush.
Paint PaintOf(Target& t, HBRUSH h) {
    Paint p;
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Small values are colour indices plus one rather than handles, so they are sorted out before
    // the handle lookup: a value of 6 asks for ClassicColour(5).
    if (v > 0 && v <= 64) { // (HBRUSH)(COLOR_x + 1)
        p.none = false;
        p.solid = Bgra(ClassicColour(int(v) - 1));
        return p;
    }
    Brush* b = AsHeld<Brush>(h, Kind::Brush); // the target holds the lock
    // An unknown handle and a null brush both leave `none` set, which makes the fill functions
    // return without drawing.
    if (!b || b->style == BS_NULL)
        return p;
    p.none = false;
    // The colour comes from the DC at drawing time, not from the brush. p.brush stays null, so the
    // paint takes the solid paths.
    if (b->dcBrush) {
        p.solid = t.dc ? Bgra(t.dc->state.dcBrushColour) : 0;
        return p;
    }
    if (b->style == BS_SOLID) {
        p.solid = Bgra(b->colour);
        return p;
    }
    p.brush = b;
    // A hatch draws its lines in the brush's own colour, while a monochrome pattern takes the DC's
    // text colour; the background colour fills the rest in both.
    if (b->style == BS_HATCHED) {
        p.fg = Bgra(b->colour);
        p.bg = t.dc ? Bgra(t.dc->state.bkColour) : 0xFFFFFF;
    } else {
        p.fg = t.dc ? Bgra(t.dc->state.textColour) : 0;
        p.bg = t.dc ? Bgra(t.dc->state.bkColour) : 0xFFFFFF;
    }
    // brushOrg is in device coordinates, so adding the DC's origin gives the surface position that
    // At subtracts. The window and viewport origins play no part here.
    if (t.dc)
        p.org = POINT{t.dc->state.brushOrg.x + t.dc->origin.x, t.dc->state.brushOrg.y + t.dc->origin.y};
    return p;
}

namespace {
// Fills one run that the caller has already clipped. The caller must also have called Need for
// these pixels and must call Touch afterwards; neither happens here.
void FillClippedRow(Target& t, int y, int x0, int x1, const Paint& p, int rop2) {
    if (x0 >= x1 || rop2 == R2_NOP)
        return;
    uint32_t* row = t.Px(0, y);
    // Copying the pen does not depend on the old pixels, so whole runs can be written. The other
    // codes mix paint and destination pixel by pixel.
    if (rop2 == R2_COPYPEN && p.Solid()) {
        RowFill(row + x0, p.solid, x1 - x0);
    } else if (rop2 == R2_COPYPEN) {
        p.Row(x0, y, row + x0, x1 - x0);
    } else {
        for (int x = x0; x < x1; ++x)
            row[x] = Rop2(rop2, p.At(x, y), row[x]);
    }
}
} // namespace

void FillSpan(Target& t, int y, int x0, int x1, const Paint& p, int rop2) {
    if (p.none || x0 >= x1)
        return;
    // Comes before any pixel is written: in a partial target the shadow has to be current under
    // the span before it is drawn on.
    t.Need(RECT{x0, y, x1, y + 1});
    for (const RECT& c : t.clip.Rects()) {
        // The early exit relies on the clip rectangles being ordered by their top edge. Several
        // may share a row, so the loop goes on after a hit.
        if (c.top > y)
            break;
        if (c.bottom <= y)
            continue;
        int a = std::max<int>(x0, c.left), b = std::min<int>(x1, c.right);
        if (a < b) {
            FillClippedRow(t, y, a, b, p, rop2);
            // Reports the clipped run rather than the requested span, so the touched area stays
            // limited to what was drawn.
            t.Touch(RECT{a, y, b, y + 1});
        }
    }
}

void FillSurfaceRect(Target& t, RECT r, const Paint& p, int rop2) {
    if (p.none || r.left >= r.right || r.top >= r.bottom)
        return;
    t.Need(r);
    for (const RECT& c : t.clip.Rects()) {
        if (c.top >= r.bottom)
            break;
        RECT x{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
               std::min(r.bottom, c.bottom)};
        if (x.left >= x.right || x.top >= x.bottom)
            continue;
        if (rop2 == R2_COPYPEN && p.Solid()) {
            // The surface stride is in bytes and RectFill counts in pixels, hence the division:
            // 400 bytes are 100 pixels.
            RectFill(t.Px(x.left, x.top), t.surface->stride / 4, x.right - x.left, x.bottom - x.top, p.solid);
        } else {
            for (int y = x.top; y < x.bottom; ++y)
                FillClippedRow(t, y, x.left, x.right, p, rop2);
        }
        t.Touch(x);
    }
}

void FillRegion(Target& t, const Region& r, const Paint& p, int rop2) {
    if (p.none)
        return;
    // Intersecting with the clip first means that the rectangles below need no further cutting
    // before FillClippedRow.
    Region c = r.Intersect(t.clip);
    // One refresh over the bounding box covers every rectangle of the region, gaps between them
    // included.
    t.Need(c.Bounds());
    for (const RECT& x : c.Rects()) {
        for (int y = x.top; y < x.bottom; ++y)
            FillClippedRow(t, y, x.left, x.right, p, rop2);
        t.Touch(x);
    }
}

// ---- block transfers ----

bool Axis::Build(int x, int w, int sx, int sw, bool mirror, int srcLimit, int clip0, int clip1,
                 bool areaAverage) {
    base = x;
    // Equal extents are not averaged, as each output pixel would have a single source pixel
    // anyway. Mirrored ones go through `map`, since the identity formula can't run backwards.
    halftone = areaAverage && sw != w;
    identity = sw == w && !mirror;
    srcStart = sx;
    if (w <= 0 || sw <= 0)
        return false;
    // lo and hi are output indices counted from x, not surface coordinates. With x 10, w 100 and a
    // clip of 30..60 they become 20 and 50.
    int lo = std::max(0, clip0 - x), hi = int(std::min<int64_t>(w, int64_t(clip1) - x));
    if (lo >= hi)
        return false;
    // Mirroring counts from the far end of the source: with sw 4, index 0 takes sx + 3 and index 3
    // takes sx.
    auto srcIndex = [&](int64_t j) { return sx + int(mirror ? sw - 1 - j : j); };
    // Whether everything output pixel i reads lies on the source surface. Transfer indexes the
    // source without a check of its own, so it depends on this test.
    auto inside = [&](int i) {
        if (identity) {
            int s = sx + i;
            return s >= 0 && s < srcLimit;
        }
        if (!halftone) {
            // Samples at the centre of the output pixel. Shrinking 4 to 2 picks source pixels 1
            // and 3; stretching 2 to 4 picks 0, 0, 1, 1.
            int s = srcIndex(int64_t(2 * int64_t(i) + 1) * sw / (int64_t(2) * w));
            return s >= 0 && s < srcLimit;
        }
        // The covered range ends before b, so b - 1 gives the last source pixel; using b would
        // pull in a neighbour whenever the range ends on a pixel boundary.
        int64_t a = int64_t(i) * sw, b = int64_t(i + 1) * sw;
        int s0 = srcIndex(a / w), s1 = srcIndex((b - 1) / w);
        // A mirrored axis gives s0 above s1, so the smaller and the larger are checked rather than
        // the first and the last.
        return std::min(s0, s1) >= 0 && std::max(s0, s1) < srcLimit;
    };
    // The source index moves monotonically with i, so the usable part is one run.
    while (lo < hi && !inside(lo))
        ++lo;
    // Output pixels at the ends are dropped whole, even when an averaged one is just partly off
    // the source, so no weights have to be rescaled.
    while (hi > lo && !inside(hi - 1))
        --hi;
    if (lo >= hi)
        return false;
    // From here two origins are in use: `map` and `tapStart` are indexed from d0, while the
    // identity formula counts from `base`, which keeps the uncut start.
    d0 = x + lo;
    d1 = x + hi;
    map.clear();
    tapStart.clear();
    tapIndex.clear();
    tapWeight.clear();
    // Each output pixel covers sw units of 1/w source pixel, so its weights add up to sw. Transfer
    // also uses this as the single full weight of an axis that is not averaged.
    divisor = uint32_t(sw);
    if (identity)
        return true;
    if (!halftone) {
        map.resize(size_t(hi - lo));
        for (int i = lo; i < hi; ++i)
            map[size_t(i - lo)] = srcIndex(int64_t(2 * int64_t(i) + 1) * sw / (int64_t(2) * w));
        return true;
    }
    // Output pixel i covers [i*sw, (i+1)*sw) in units of 1/w source pixel.
    for (int i = lo; i < hi; ++i) {
        // The taps of all pixels lie in one list, and tapStart says where each pixel's begin. For
        // sw 3 and w 2 the indices are 0, 1, 1, 2 with weights 2, 1, 1, 2, and tapStart is 0, 2,
        // 4.
        tapStart.push_back(int(tapIndex.size()));
        int64_t a = int64_t(i) * sw, b = int64_t(i + 1) * sw;
        for (int64_t j = a / w; j <= (b - 1) / w; ++j) {
            // The part of source pixel j that the output pixel covers. In the case of 3 to 2,
            // output 0 covers 0..3: two units of source pixel 0 and one of pixel 1.
            int64_t from = std::max(a, j * w), to = std::min(b, (j + 1) * w);
            tapIndex.push_back(srcIndex(j));
            tapWeight.push_back(uint32_t(to - from));
        }
    }
    // A closing entry, so that the last pixel's taps also end at tapStart[i + 1].
    tapStart.push_back(int(tapIndex.size()));
    return true;
}

namespace {

// Source pixels converted for the destination, as monochrome device bitmaps require: a monochrome
// source drawn on colour takes the destination's text colour for 0 bits and its background colour for
// 1 bits; colour drawn on monochrome becomes white where it equals the source DC's background colour.
struct Conversion {
    enum Kind { None, MonoToColour, ColourToMono } kind = None;
    uint32_t fg = 0, bg = 0, srcBk = 0;
    // The alpha byte is masked out of both tests, so a 32-bit source with alpha set still matches
    // the background colour.
    uint32_t operator()(uint32_t p) const {
        switch (kind) {
        case MonoToColour:
            return (p & 0xFFFFFF) ? bg : fg;
        case ColourToMono:
            return (p & 0xFFFFFF) == srcBk ? 0x00FFFFFF : 0;
        default:
            return p;
        }
    }
};

// Picks the conversion once per transfer. Two monochrome bitmaps, like two colour ones, need none.
// Both targets must have a DC, which the callers check beforehand.
Conversion ConversionFor(const Target& ts, const Target& td) {
    Conversion c;
    bool monoSrc = ts.bitmap && ts.bitmap->monoDdb;
    bool monoDst = td.bitmap && td.bitmap->monoDdb;
    if (monoSrc && !monoDst) {
        c.kind = Conversion::MonoToColour;
        c.fg = Bgra(td.dc->state.textColour);
        c.bg = Bgra(td.dc->state.bkColour);
    } else if (monoDst && !monoSrc) {
        c.kind = Conversion::ColourToMono;
        c.srcBk = Bgra(ts.dc->state.bkColour);
    }
    return c;
}

} // namespace

void Transfer(Target& td, Target& ts, const Axis& ax, const Axis& ay, const TransferRow& fn) {
    Conversion conv = ConversionFor(ts, td);
    // Drawing a surface onto itself reads a snapshot of the source, so overlapping rectangles work.
    std::vector<uint32_t> snapshot;
    int snapX = 0, snapY = 0, snapW = 0;
    // The half-open range of source pixels an axis reads. It searches for both extremes because a
    // mirrored axis descends. The tables must not be empty, so the axes must come from a Build
    // that returned true.
    auto srcRange = [](const Axis& a, int& s0, int& s1) {
        if (a.identity) {
            s0 = a.srcStart + (a.d0 - a.base);
            s1 = a.srcStart + (a.d1 - a.base);
        } else if (!a.halftone) {
            auto [mn, mx] = std::minmax_element(a.map.begin(), a.map.end());
            s0 = *mn;
            s1 = *mx + 1;
        } else {
            auto [mn, mx] = std::minmax_element(a.tapIndex.begin(), a.tapIndex.end());
            s0 = *mn;
            s1 = *mx + 1;
        }
    };
    // The destination is refreshed as well as written, because the row callback may read it:
    // raster operations and blends combine with the old pixels, and a keyed copy leaves some
    // alone.
    td.Need(RECT{ax.d0, ay.d0, ax.d1, ay.d1});
    // A partial source that is not the destination is read row by row straight from its bits.
    std::vector<uint32_t> converted;
    // Source rows are not negative, so this start value matches none of them and the first request
    // converts its row.
    int convertedRow = INT32_MIN, convX = 0;
    if (td.surface == ts.surface) {
        int sx0, sx1, sy0, sy1;
        srcRange(ax, sx0, sx1);
        srcRange(ay, sy0, sy1);
        // The snapshot is taken from the surface, so for a shadowed bitmap the source part must be
        // made current before the copy below.
        ts.Need(RECT{sx0, sy0, sx1, sy1});
        snapX = sx0;
        snapY = sy0;
        snapW = sx1 - sx0;
        snapshot.resize(size_t(snapW) * size_t(sy1 - sy0));
        for (int y = sy0; y < sy1; ++y)
            std::memcpy(snapshot.data() + size_t(y - sy0) * size_t(snapW), ts.Px(sx0, y), size_t(snapW) * 4);
    } else if (ts.partial) {
        int sx1;
        // Just the columns that the transfer reads are converted; convX remembers where they
        // begin.
        srcRange(ax, convX, sx1);
        converted.resize(size_t(sx1 - convX));
    }
    // Returns a pointer shifted so that it is indexed by surface x whichever storage is behind it.
    // Only columns inside the source range may be read through it, and a converted row lasts until
    // another row is asked for.
    auto srcRow = [&](int sy) -> const uint32_t* {
        if (!snapshot.empty())
            return snapshot.data() + size_t(sy - snapY) * size_t(snapW) - snapX;
        if (!converted.empty()) {
            // Stretching upward asks for the same source row several times in succession; keeping
            // the last one avoids converting it again.
            if (sy != convertedRow) {
                ts.bitmap->ReadRow(sy, convX, convX + int(converted.size()), converted.data());
                convertedRow = sy;
            }
            return converted.data() - convX;
        }
        return ts.Px(0, sy);
    };
    std::vector<uint32_t> row;
    std::vector<uint64_t> acc;
    // With area averaging, the taps of every destination column: an axis that is not averaged gives one
    // tap of full weight.
    std::vector<int> xTapStart, xTapIndex;
    std::vector<uint32_t> xTapWeight;
    if (ax.halftone) {
        xTapStart = ax.tapStart;
        xTapIndex = ax.tapIndex;
        xTapWeight = ax.tapWeight;
    } else if (ay.halftone) {
        // Builds taps for an x axis that is not averaged while y is, so one summing loop serves
        // both cases. The full weight keeps the total at ax.divisor * ay.divisor.
        for (int d = ax.d0; d < ax.d1; ++d) {
            xTapStart.push_back(int(xTapIndex.size()));
            xTapIndex.push_back(ax.identity ? ax.srcStart + (d - ax.base) : ax.map[size_t(d - ax.d0)]);
            xTapWeight.push_back(ax.divisor);
        }
        xTapStart.push_back(int(xTapIndex.size()));
    }

    for (const RECT& c : td.clip.Rects()) {
        if (c.top >= ay.d1)
            break;
        RECT r{std::max<LONG>(ax.d0, c.left), std::max<LONG>(ay.d0, c.top), std::min<LONG>(ax.d1, c.right),
               std::min<LONG>(ay.d1, c.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        int n = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y) {
            const uint32_t* s = nullptr;
            // Index into the y tables, counted from d0 and not from the top of this clip
            // rectangle.
            int iy = y - ay.d0;
            if (!ax.halftone && !ay.halftone) {
                int sy = ay.identity ? ay.srcStart + (y - ay.base) : ay.map[size_t(iy)];
                const uint32_t* in = srcRow(sy);
                // Without mapping or conversion the callback reads the source row in place. With
                // srcStart 5, base 100 and r.left 120 it starts at source column 25.
                if (ax.identity && conv.kind == Conversion::None) {
                    s = in + ax.srcStart + (r.left - ax.base);
                } else {
                    row.resize(size_t(n));
                    for (int i = 0; i < n; ++i) {
                        int x = r.left + i;
                        int sx = ax.identity ? ax.srcStart + (x - ax.base) : ax.map[size_t(x - ax.d0)];
                        row[size_t(i)] = conv(in[sx]);
                    }
                    s = row.data();
                }
            } else {
                // Area average, one source row at a time: the row's horizontal sums, weighted by the
                // row's share.
                row.resize(size_t(n));
                // Clears the four channel sums of each column for every destination row; otherwise
                // the previous row would be added in.
                acc.assign(size_t(n) * 4, 0);
                // These defaults give one pass of the loop when y is not averaged; the row then
                // comes from the identity formula or the map, with weight ay.divisor.
                int fy = 0, ly = 1;
                if (ay.halftone) {
                    fy = ay.tapStart[size_t(iy)];
                    ly = ay.tapStart[size_t(iy) + 1];
                }
                for (int ky = fy; ky < ly; ++ky) {
                    int sy = ay.halftone   ? ay.tapIndex[size_t(ky)]
                             : ay.identity ? ay.srcStart + (y - ay.base)
                                           : ay.map[size_t(iy)];
                    uint64_t wy = ay.halftone ? ay.tapWeight[size_t(ky)] : ay.divisor;
                    const uint32_t* in = srcRow(sy);
                    for (int i = 0; i < n; ++i) {
                        // Tap tables start at ax.d0, but this clip rectangle may start further
                        // right.
                        size_t xi = size_t(r.left - ax.d0 + i);
                        uint32_t sb = 0, sg = 0, sr = 0, sa = 0;
                        for (int k = xTapStart[xi]; k < xTapStart[xi + 1]; ++k) {
                            // Pixels are converted before they are weighted, so a shrunken
                            // monochrome source gives blends of the text and background colours.
                            // Converting the average instead would turn every mixture into plain
                            // background colour.
                            uint32_t p = conv(in[xTapIndex[size_t(k)]]), w = xTapWeight[size_t(k)];
                            sb += w * (p & 255);
                            sg += w * ((p >> 8) & 255);
                            sr += w * ((p >> 16) & 255);
                            sa += w * (p >> 24);
                        }
                        // The horizontal sums are widened to 64 bits here, as multiplying by the
                        // row weight can exceed 32.
                        uint64_t* a = acc.data() + size_t(i) * 4;
                        a[0] += wy * sb;
                        a[1] += wy * sg;
                        a[2] += wy * sr;
                        a[3] += wy * sa;
                    }
                }
                // Rounded to nearest: (sum + total/2) / total, through the reciprocal (exact here: the
                // quotient is below 256 and the total below 2^35).
                uint64_t total = uint64_t(ax.divisor) * ay.divisor, half = total / 2;
                // Shrinking 4x4 to 2x2 gives a total of 16 and a weight of 4 per source pixel.
                // Values 10, 20, 30 and 42 sum to 408; adding 8 and dividing by 16 gives 26, the
                // mean 25.5 rounded up.
                double inverse = 1.0 / double(total);
                for (int i = 0; i < n; ++i) {
                    const uint64_t* a = acc.data() + size_t(i) * 4;
                    uint32_t p = 0;
                    for (int ch = 0; ch < 4; ++ch)
                        p |= uint32_t(double(a[ch] + half) * inverse) << (8 * ch);
                    row[size_t(i)] = p;
                }
                s = row.data();
            }
            // `s` may point into the source surface, the snapshot or a buffer reused for the next
            // row, so the callback must not keep it.
            fn(td.Px(r.left, y), s, n, r.left, y);
        }
        td.Touch(r);
    }
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {

// Bits 16 to 23 are a truth table indexed by pattern, source and destination. Shifting by 2
// compares the entries that differ in the source alone: 0xCC gives a difference, 0xF0 does not.
bool UsesSource(DWORD rop) {
    return (((rop >> 2) ^ rop) & 0x330000) != 0;
}
// The same comparison for the pattern, whose entries lie 4 bits apart: 0xF0 differs, 0xCC does
// not.
bool UsesPattern(DWORD rop) {
    return (((rop >> 4) ^ rop) & 0x0F0000) != 0;
}

// A negative extent runs leftward (upward) from the given pixel, which stays included.
bool Normalise(int& x, int& w) {
    // The result says whether the axis was flipped, which Geometry uses to find mirroring. A zero
    // extent passes through unchanged.
    if (w >= 0)
        return false;
    // The smallest int has no positive counterpart, so it is shortened by one pixel before the
    // negation.
    if (w == INT32_MIN)
        w = INT32_MIN + 1;
    // With x 10 and w -3 this gives x 8 and w 3: pixels 8, 9 and 10, the start pixel included.
    x = x + w + 1;
    w = -w;
    return true;
}

// One unstretched, unmirrored axis of a copy: destination pixels d0..d1-1 take source pixel
// srcStart + (d - base).
struct Shift {
    int d0 = 0, d1 = 0, base = 0, srcStart = 0;
};

// The destination pixels of x..x+w-1 inside [clip0, clip1) whose source sx + (d - x) lies on a surface of
// srcLimit pixels (as Axis::Build finds them for equal extents); false when there are none.
bool ShiftOf(int x, int w, int sx, int srcLimit, int clip0, int clip1, Shift& out) {
    // The three bounds are the start of the rectangle, the clip and the first source pixel. For x
    // 10, w 50, sx -5, a clip of 0..100 and 30 source pixels, lo is 5 and hi 35: destination
    // 15..44 takes source 0..29.
    int64_t lo = std::max<int64_t>({0, int64_t(clip0) - x, -int64_t(sx)});
    int64_t hi = std::min<int64_t>({w, int64_t(clip1) - x, int64_t(srcLimit) - sx});
    if (lo >= hi)
        return false;
    // base and srcStart stay uncut, since the mapping from destination to source is relative to
    // them.
    out = Shift{int(x + lo), int(x + hi), x, sx};
    return true;
}

bool Copyable(const Target& td, const Target& ts) {
    // A surface copied onto itself needs the snapshot in Transfer, and monochrome device bitmaps
    // may need colour conversion, so both are kept off the direct path.
    return td.surface != ts.surface && !(ts.bitmap && ts.bitmap->monoDdb) &&
           !(td.bitmap && td.bitmap->monoDdb);
}

// SRCCOPY without stretching between two different surfaces (Copyable): rectangles copied in one call
// each, or from a source of fewer than 32 bits converted row by row straight into the destination.
void CopyRects(Target& td, Target& ts, const Shift& ax, const Shift& ay) {
    td.Need(RECT{ax.d0, ay.d0, ax.d1, ay.d1});
    for (const RECT& c : td.clip.Rects()) {
        if (c.top >= ay.d1)
            break;
        RECT r{std::max<LONG>(ax.d0, c.left), std::max<LONG>(ay.d0, c.top), std::min<LONG>(ax.d1, c.right),
               std::min<LONG>(ay.d1, c.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        int sx = ax.srcStart + (r.left - ax.base), sy = ay.srcStart + (r.top - ay.base);
        // A partial source's shadow may be stale, as Need is not called for it here. Its rows are
        // therefore decoded from the bits, with the destination pixels as the output buffer.
        if (ts.partial) {
            for (int y = r.top; y < r.bottom; ++y)
                ts.bitmap->ReadRow(sy + (y - r.top), sx, sx + (r.right - r.left), td.Px(r.left, y));
        } else {
            // RectCopy forbids overlap, which the callers rule out by asking Copyable for two
            // different surfaces.
            RectCopy(td.Px(r.left, r.top), td.surface->stride / 4, ts.Px(sx, sy), ts.surface->stride / 4,
                     r.right - r.left, r.bottom - r.top);
        }
        td.Touch(r);
    }
}

// The two axes of a transfer from logical coordinates; false when nothing is drawn.
bool Geometry(Target& td, Target& ts, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
              bool areaAverage, Axis& ax, Axis& ay) {
    // Mirrors when exactly one of the two extents is negative; two negative ones cancel out. The
    // comparison also evaluates both calls, and each must run because it corrects its own
    // coordinates.
    bool fx = Normalise(x, w) != Normalise(sx, sw);
    bool fy = Normalise(y, h) != Normalise(sy, sh);
    // Build cuts the axes to the bounding box of the clip; the exact shape is applied later,
    // rectangle by rectangle.
    RECT bounds = td.clip.Bounds();
    return ax.Build(x + td.offset.x, w, sx + ts.offset.x, sw, fx, ts.surface->width, bounds.left,
                    bounds.right, areaAverage) &&
           ay.Build(y + td.offset.y, h, sy + ts.offset.y, sh, fy, ts.surface->height, bounds.top,
                    bounds.bottom, areaAverage);
}

} // namespace

BOOL WINAPI PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
    rop &= 0x00FFFFFF;
    Target t(dc, Target::Partial);
    if (!t.dc)
        return FALSE;
    // There is no source DC here, and RowRop3 is handed a null source row below, so codes that
    // depend on one are refused.
    if (UsesSource(rop))
        return FALSE;
    // An invalid DC fails, but a DC with nothing visible counts as success.
    if (!t.Ok())
        return TRUE;
    // The flip result is ignored: patterns are anchored to the brush origin and not to the
    // rectangle, so direction makes no difference.
    Normalise(x, w);
    Normalise(y, h);
    RECT dr{x + t.offset.x, y + t.offset.y, x + t.offset.x + w, y + t.offset.y + h};
    t.Need(dr);
    uint8_t code = uint8_t(rop >> 16);
    Paint p = PaintOf(t, t.dc->state.brush);
    std::vector<uint32_t> prow;
    for (const RECT& c : t.clip.Rects()) {
        if (c.top >= dr.bottom)
            break;
        RECT r{std::max(dr.left, c.left), std::max(dr.top, c.top), std::min(dr.right, c.right),
               std::min(dr.bottom, c.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        int n = r.right - r.left;
        // A null brush does not take this shortcut; it goes through the general path, where Row
        // supplies zeros as the pattern.
        if (code == 0xF0 && !p.none && p.Solid()) { // solid PATCOPY: a fill
            RectFill(t.Px(r.left, r.top), t.surface->stride / 4, n, r.bottom - r.top, p.solid);
            t.Touch(r);
            continue;
        }
        prow.resize(size_t(n));
        for (int yy = r.top; yy < r.bottom; ++yy) {
            // For codes that ignore the pattern the buffer is left unfilled, since its contents
            // can't affect the result.
            if (UsesPattern(rop))
                p.Row(r.left, yy, prow.data(), n);
            RowRop3(code, t.Px(r.left, yy), nullptr, prow.data(), n);
        }
        t.Touch(r);
    }
    return TRUE;
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                       DWORD rop) {
    rop &= 0x00FFFFFF;
    // Without a source term the source arguments are unused, so `src` may be null for such codes.
    if (!UsesSource(rop))
        return PatBlt(dest, x, y, w, h, rop);
    Target td(dest, Target::Partial);
    Target ts(src, Target::Partial);
    if (!td.dc || !ts.dc || !ts.surface)
        return FALSE;
    // Checked after the DCs, so a bad handle still fails while a fully clipped destination
    // succeeds.
    if (!td.Ok())
        return TRUE;
    uint8_t code = uint8_t(rop >> 16);
    // Positive equal extents can't be mirrored, so ShiftOf finds the same pixels as Build without
    // its per-pixel trimming.
    if (code == 0xCC && w == sw && h == sh && w > 0 && h > 0 && Copyable(td, ts)) {
        // The common copy: no stretching tables.
        RECT bounds = td.clip.Bounds();
        Shift cx, cy;
        if (ShiftOf(x + td.offset.x, w, sx + ts.offset.x, ts.surface->width, bounds.left, bounds.right, cx) &&
            ShiftOf(y + td.offset.y, h, sy + ts.offset.y, ts.surface->height, bounds.top, bounds.bottom, cy))
            CopyRects(td, ts, cx, cy);
        return TRUE;
    }
    Axis ax, ay;
    // Averaging depends on the destination DC's stretch mode; modes other than HALFTONE take the
    // nearest pixel.
    if (!Geometry(td, ts, x, y, w, h, sx, sy, sw, sh, td.dc->state.stretchMode == HALFTONE, ax, ay))
        return TRUE;
    // Still reached by plain copies whose extents are equal and negative: the flips cancel out and
    // the axes end up as identity.
    if (code == 0xCC && ax.identity && ay.identity && Copyable(td, ts)) {
        CopyRects(td, ts, Shift{ax.d0, ax.d1, ax.base, ax.srcStart},
                  Shift{ay.d0, ay.d1, ay.base, ay.srcStart});
        return TRUE;
    }
    // The brush is resolved just when the code uses it; otherwise prow stays empty and the kernel
    // gets no pattern row to read.
    Paint p = UsesPattern(rop) ? PaintOf(td, td.dc->state.brush) : Paint{};
    std::vector<uint32_t> prow;
    Transfer(td, ts, ax, ay, [&](uint32_t* d, const uint32_t* s, int n, int dx, int dy) {
        if (UsesPattern(rop)) {
            prow.resize(size_t(n));
            p.Row(dx, dy, prow.data(), n);
        }
        RowRop3(code, d, s, prow.data(), n);
    });
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    rop &= 0x00FFFFFF;
    // StretchBlt would draw negative extents leftward or upward, so they are stopped here.
    if (w < 0 || h < 0)
        return TRUE; // nothing
    return StretchBlt(dest, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL WINAPI MaskBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx,
                    int my, DWORD rop) {
    if (!mask)
        return BitBlt(dest, x, y, w, h, src, sx, sy, rop & 0x00FFFFFF);
    // The top byte holds the code for pixels where the mask is 0 and is moved to where the other
    // code sits. 0xAACC0020 gives 0xCC for mask bits of 1 and 0xAA, which keeps the destination,
    // for 0.
    DWORD fore = rop & 0x00FFFFFF, back = (rop >> 8) & 0x00FF0000;
    // Neither code reads the source, so the destination stands in for it and `src` may be null.
    if (!UsesSource(fore) && !UsesSource(back))
        src = dest;
    Target td(dest, Target::Partial);
    Target ts(src, Target::Partial);
    if (!td.dc || !ts.dc || !ts.surface)
        return FALSE;
    Bitmap* m = BitmapOf(mask);
    // The mask has to be a 1-bit bitmap; other depths are refused before anything is drawn.
    if (!m || m->bpp != 1)
        return FALSE;
    if (!td.Ok() || w <= 0 || h <= 0)
        return TRUE;
    Axis ax, ay;
    if (!Geometry(td, ts, x, y, w, h, sx, sy, w, h, false, ax, ay))
        return TRUE;
    int ox = x + td.offset.x, oy = y + td.offset.y;
    Paint pat = PaintOf(td, td.dc->state.brush);
    Transfer(td, ts, ax, ay, [&](uint32_t* d, const uint32_t* s, int n, int dx, int dy) {
        for (int i = 0; i < n; ++i) {
            // Mask coordinates follow the distance from the unclipped corner, so clipping does not
            // shift the mask. With ox 20, mx 3 and surface column 25 the mask column is 8.
            int bx = dx + i - ox + mx, by = dy - oy + my;
            // Positions outside the mask count as 0 and take the background code.
            bool bit = bx >= 0 && by >= 0 && bx < m->width && by < m->height && (m->Read(bx, by) & 0xFFFFFF);
            d[i] = Rop3(uint8_t((bit ? fore : back) >> 16), pat.none ? 0 : pat.At(dx + i, dy), s[i], d[i]);
        }
    });
    return TRUE;
}

BOOL WINAPI AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                       BLENDFUNCTION blend) {
    // Negative extents are refused, so blending does not mirror.
    if (blend.BlendOp != AC_SRC_OVER || w < 0 || h < 0 || sw < 0 || sh < 0)
        return FALSE;
    Target td(dest, Target::Partial);
    Target ts(src, Target::Partial);
    if (!td.dc || !ts.dc || !ts.surface)
        return FALSE;
    // The source rectangle must lie inside the source surface.
    int64_t sl = int64_t(sx) + ts.offset.x, st = int64_t(sy) + ts.offset.y;
    // A source rectangle that leaves the surface fails outright, where StretchBlt would trim it.
    // The sums are 64-bit so that large coordinates can't wrap past the test, which runs before
    // the early success below.
    if (sl < 0 || st < 0 || sl + sw > ts.surface->width || st + sh > ts.surface->height)
        return FALSE;
    if (!td.Ok() || w == 0 || h == 0 || sw == 0 || sh == 0)
        return TRUE;
    Axis ax, ay;
    // Scaling takes the nearest pixel whatever the DC's stretch mode is.
    if (!Geometry(td, ts, x, y, w, h, sx, sy, sw, sh, false, ax, ay))
        return TRUE;
    // Selects the blend: with the flag the source's own alpha counts along with the constant one,
    // without it the constant alone.
    bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
    int k = blend.SourceConstantAlpha;
    Transfer(td, ts, ax, ay, [&](uint32_t* d, const uint32_t* s, int n, int, int) {
        if (perPixel)
            RowAlphaPremul(d, s, n, k);
        else
            RowAlphaConst(d, s, n, k);
    });
    return TRUE;
}

BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                           UINT key) {
    if (w < 0 || h < 0 || sw < 0 || sh < 0)
        return FALSE;
    Target td(dest, Target::Partial);
    Target ts(src, Target::Partial);
    if (!td.dc || !ts.dc || !ts.surface)
        return FALSE;
    if (!td.Ok() || w == 0 || h == 0 || sw == 0 || sh == 0)
        return TRUE;
    Axis ax, ay;
    // Nearest sampling matters here: averaging would mix the key colour with its neighbours, and
    // the blended edge pixels would no longer match it.
    if (!Geometry(td, ts, x, y, w, h, sx, sy, sw, sh, false, ax, ay))
        return TRUE;
    // Converted once into the surface's byte order. The comparison sees pixels after the
    // monochrome conversion, so a monochrome source is matched by its text or background colour.
    uint32_t k = Bgra(key);
    Transfer(td, ts, ax, ay, [&](uint32_t* d, const uint32_t* s, int n, int, int) { RowKeyed(d, s, n, k); });
    return TRUE;
}

namespace {
// Interpolates 16-bit channels and keeps the high byte. Signed arithmetic lets the colour fall as
// well as rise: from 0xFF00 to 0 at 1/4 it gives 48960, which is 191. `den` must not be zero.
inline uint32_t Lerp16(uint32_t a, uint32_t b, int64_t num, int64_t den) {
    int64_t v = int64_t(a) + (int64_t(b) - int64_t(a)) * num / den;
    return uint32_t(v >> 8) & 255;
}
} // namespace

BOOL WINAPI GradientFill(HDC dc, PTRIVERTEX vertices, ULONG nVertices, PVOID mesh, ULONG nMesh, ULONG mode) {
    // Uses the default whole scope, since the loops below write pixels without calling Need.
    Target t(dc);
    if (!t.dc || !vertices || !mesh)
        return FALSE;
    RECT bounds = t.clip.Bounds();
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        auto* rects = static_cast<GRADIENT_RECT*>(mesh);
        for (ULONG m = 0; m < nMesh; ++m) {
            // Indices are checked entry by entry, so the entries before a bad one are already
            // drawn when this fails.
            if (rects[m].UpperLeft >= nVertices || rects[m].LowerRight >= nVertices)
                return FALSE;
            TRIVERTEX a = vertices[rects[m].UpperLeft], b = vertices[rects[m].LowerRight];
            // The rectangle spans the two vertices whatever their order; colours follow the vertices.
            int64_t x0 = int64_t(std::min(a.x, b.x)) + t.offset.x,
                    x1 = int64_t(std::max(a.x, b.x)) + t.offset.x;
            int64_t y0 = int64_t(std::min(a.y, b.y)) + t.offset.y,
                    y1 = int64_t(std::max(a.y, b.y)) + t.offset.y;
            // Puts the vertex where the gradient starts into `a`. Both are copies, so the caller's
            // array stays as it was.
            if (mode == GRADIENT_FILL_RECT_H ? a.x > b.x : a.y > b.y)
                std::swap(a, b);
            for (const RECT& c : t.clip.Rects()) {
                RECT r{LONG(std::max<int64_t>(x0, c.left)), LONG(std::max<int64_t>(y0, c.top)),
                       LONG(std::min<int64_t>(x1, c.right)), LONG(std::min<int64_t>(y1, c.bottom))};
                // Passing this test also proves x0 < x1 and y0 < y1, so the divisor below is
                // positive.
                if (r.left >= r.right || r.top >= r.bottom)
                    continue;
                for (int y = r.top; y < r.bottom; ++y) {
                    uint32_t* row = t.Px(0, y);
                    for (int x = r.left; x < r.right; ++x) {
                        // The position is measured from the unclipped edge, so clipping does not
                        // shift the colours. A width of 4 gives steps 0/4 to 3/4, and the last
                        // column stops short of the end colour.
                        int64_t num = mode == GRADIENT_FILL_RECT_H ? x - x0 : y - y0;
                        int64_t den = mode == GRADIENT_FILL_RECT_H ? x1 - x0 : y1 - y0;
                        row[x] = Lerp16(a.Blue, b.Blue, num, den) | Lerp16(a.Green, b.Green, num, den) << 8 |
                                 Lerp16(a.Red, b.Red, num, den) << 16 |
                                 Lerp16(a.Alpha, b.Alpha, num, den) << 24;
                    }
                }
                t.Touch(r);
            }
        }
        return TRUE;
    }
    if (mode != GRADIENT_FILL_TRIANGLE)
        return FALSE;
    auto* tris = static_cast<GRADIENT_TRIANGLE*>(mesh);
    for (ULONG m = 0; m < nMesh; ++m) {
        if (tris[m].Vertex1 >= nVertices || tris[m].Vertex2 >= nVertices || tris[m].Vertex3 >= nVertices)
            return FALSE;
        const TRIVERTEX& a = vertices[tris[m].Vertex1];
        const TRIVERTEX& b = vertices[tris[m].Vertex2];
        const TRIVERTEX& c = vertices[tris[m].Vertex3];
        double ax = double(a.x) + t.offset.x, ay = double(a.y) + t.offset.y;
        double bx = double(b.x) + t.offset.x, by = double(b.y) + t.offset.y;
        double cx = double(c.x) + t.offset.x, cy = double(c.y) + t.offset.y;
        // Twice the signed area. Its sign follows the winding and cancels out in the weights, so
        // both directions work; zero means the corners lie on one line and there is nothing to
        // fill.
        double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (area == 0)
            continue;
        int y0 = int(std::max<double>(bounds.top, std::min({ay, by, cy})));
        int y1 = int(std::min<double>(bounds.bottom, std::max({ay, by, cy})));
        int x0 = int(std::max<double>(bounds.left, std::min({ax, bx, cx})));
        int x1 = int(std::min<double>(bounds.right, std::max({ax, bx, cx})));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                // The loops cover a bounding box, so a clip of several rectangles has to be tested
                // for each pixel.
                if (!t.clip.Contains(x, y))
                    continue;
                double px = x + 0.5, py = y + 0.5;
                // Each weight is the area opposite its vertex as a share of the whole. For corners
                // (0,0), (4,0), (0,4) the centre (0.5, 0.5) gives 0.75, 0.125 and 0.125.
                double wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
                double wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
                double wc = 1 - wa - wb;
                // A negative weight puts the centre outside the triangle. Zero is accepted, so a
                // centre on an edge shared by two triangles is drawn by both and the later one
                // wins.
                if (wa < 0 || wb < 0 || wc < 0)
                    continue;
                auto ch = [&](COLOR16 va, COLOR16 vb, COLOR16 vc) {
                    double v = va * wa + vb * wb + vc * wc;
                    // Clamping absorbs small floating-point overshoot before the high byte is
                    // taken.
                    return uint32_t(std::lround(std::min(65535.0, std::max(0.0, v)))) >> 8;
                };
                *t.Px(x, y) = ch(a.Blue, b.Blue, c.Blue) | ch(a.Green, b.Green, c.Green) << 8 |
                              ch(a.Red, b.Red, c.Red) << 16 | ch(a.Alpha, b.Alpha, c.Alpha) << 24;
                t.Touch(RECT{x, y, x + 1, y + 1});
            }
    }
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) {
    Target t(dc);
    if (!t.dc || !t.surface)
        return CLR_INVALID;
    int64_t px = int64_t(x) + t.offset.x, py = int64_t(y) + t.offset.y;
    // The 64-bit sums are checked against the int range before the casts, which could otherwise
    // wrap a far point into the clip.
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX ||
        !t.clip.Contains(int(px), int(py)))
        return CLR_INVALID;
    *t.Px(int(px), int(py)) = Bgra(colour);
    t.Touch(RECT{LONG(px), LONG(py), LONG(px + 1), LONG(py + 1)});
    // Returns the requested colour, not the one a bitmap of lower depth can store. Clearing the
    // top byte keeps it different from CLR_INVALID, which SetPixelV relies on.
    return colour & 0xFFFFFF;
}

BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour) {
    return SetPixel(dc, x, y, colour) != CLR_INVALID;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    Target t(dc);
    if (!t.dc || !t.surface)
        return CLR_INVALID;
    int64_t px = int64_t(x) + t.offset.x, py = int64_t(y) + t.offset.y;
    // A clipped point is reported as invalid even when the surface has a pixel there.
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX ||
        !t.clip.Contains(int(px), int(py)))
        return CLR_INVALID;
    // Colorref drops the alpha byte, so a valid pixel can't be mistaken for CLR_INVALID.
    return Colorref(*t.Px(int(px), int(py)));
}
