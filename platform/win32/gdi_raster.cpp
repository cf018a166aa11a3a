// Raster operations: fills, block transfers, stretching, alpha blending, gradients, pixels.
#include "platform/win32/gdi_private.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

// ---- row kernels: plain loops over 32-bit pixels the compiler vectorises ----

void RowCopy(uint32_t* d, const uint32_t* s, int n) {
    // memmove copes with rows that overlap. The test keeps a negative count from turning into a
    // huge size.
    if (n > 0)
        std::memmove(d, s, size_t(n) * 4);
}

void RowFill(uint32_t* __restrict d, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        d[i] = v;
}

// Bit number p * 4 + s * 2 + d of the code holds the result for that combination of input bits,
// and the terms work on all 32 bits at once. 0xCC has bits 2, 3, 6 and 7 set, those where s is 1,
// so it returns s.
uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    if (code & 0x01)
        r |= ~p & ~s & ~d;
    if (code & 0x02)
        r |= ~p & ~s & d;
    if (code & 0x04)
        r |= ~p & s & ~d;
    if (code & 0x08)
        r |= ~p & s & d;
    if (code & 0x10)
        r |= p & ~s & ~d;
    if (code & 0x20)
        r |= p & ~s & d;
    if (code & 0x40)
        r |= p & s & ~d;
    if (code & 0x80)
        r |= p & s & d;
    return r;
}

// `s` and `p` may be null when the operation does not use them.
void RowRop3(uint8_t code, uint32_t* d, const uint32_t* s, const uint32_t* p, int n) {
    // Direct loops for frequent codes; the others go through Rop3 pixel by pixel. Apart from 0xFF,
    // which leaves the alpha byte 0, both ways give the same pixels.
    switch (code) {
    case 0xCC:
        RowCopy(d, s, n);
        return;
    case 0xEE:
        for (int i = 0; i < n; ++i)
            d[i] |= s[i];
        return;
    case 0x88:
        for (int i = 0; i < n; ++i)
            d[i] &= s[i];
        return;
    case 0x66:
        for (int i = 0; i < n; ++i)
            d[i] ^= s[i];
        return;
    case 0x44:
        for (int i = 0; i < n; ++i)
            d[i] = s[i] & ~d[i];
        return;
    case 0x33:
        for (int i = 0; i < n; ++i)
            d[i] = ~s[i];
        return;
    case 0x11:
        for (int i = 0; i < n; ++i)
            d[i] = ~(s[i] | d[i]);
        return;
    case 0xBB:
        for (int i = 0; i < n; ++i)
            d[i] |= ~s[i];
        return;
    case 0x55:
        for (int i = 0; i < n; ++i)
            d[i] = ~d[i];
        return;
    case 0x00:
        RowFill(d, 0, n);
        return;
    case 0xFF:
        RowFill(d, 0x00FFFFFF, n);
        return; // a fill: alpha 0
    case 0xF0:
        RowCopy(d, p, n);
        return;
    case 0x5A:
        for (int i = 0; i < n; ++i)
            d[i] ^= p[i];
        return;
    case 0xC0:
        for (int i = 0; i < n; ++i)
            d[i] = p[i] & s[i];
        return;
    case 0xAA:
        return;
    }
    static const uint32_t none = 0;
    // An operand is unused when flipping it changes no result. Shifting by 2 lines up entries that
    // differ only in s, and shifting by 4 those that differ only in p. Code 0x05 gives 0x01 ^ 0x05
    // = 0x04, which 0x33 masks away, so s is not read and may be null.
    bool usesS = ((code >> 2) ^ code) & 0x33;
    bool usesP = ((code >> 4) ^ code) & 0x0F;
    for (int i = 0; i < n; ++i)
        d[i] = Rop3(code, usesP ? p[i] : none, usesS ? s[i] : none, d[i]);
}

namespace {
// x / 255 rounded to nearest, for 0 <= x <= 255 * 255.
inline uint32_t Div255(uint32_t x) {
    // Adding x >> 8 corrects a division by 256 into one by 255: 65025 becomes 65153, plus 254 is
    // 65407, and the shift gives 255.
    x += 128;
    return (x + (x >> 8)) >> 8;
}
} // namespace

// The source colours are already multiplied by their alpha, so the source is scaled by k only and
// added to the destination times 255 minus the scaled alpha. With k 255, a channel of 100 at alpha
// 128 over 60 gives 100 + 30 = 130.
void RowAlphaPremul(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
    const uint32_t kk = uint32_t(k);
    for (int i = 0; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        uint32_t sb = Div255((sp & 255) * kk), sg = Div255(((sp >> 8) & 255) * kk);
        uint32_t sr = Div255(((sp >> 16) & 255) * kk), sa = Div255((sp >> 24) * kk);
        uint32_t inv = 255 - sa;
        uint32_t b = sb + Div255((dp & 255) * inv), g = sg + Div255(((dp >> 8) & 255) * inv);
        uint32_t r = sr + Div255(((dp >> 16) & 255) * inv), a = sa + Div255((dp >> 24) * inv);
        // A source colour larger than its alpha can push the sum past 255; without the cap the
        // excess would spill into the next channel.
        b = b > 255 ? 255 : b;
        g = g > 255 ? 255 : g;
        r = r > 255 ? 255 : r;
        a = a > 255 ? 255 : a;
        d[i] = b | g << 8 | r << 16 | a << 24;
    }
}

// Mixes all four channels by k / 255. The source's alpha is mixed like a colour and not used as a
// weight. The two weights add up to 255, so no cap is needed.
void RowAlphaConst(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
    const uint32_t kk = uint32_t(k), inv = 255 - kk;
    for (int i = 0; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        uint32_t b = Div255((sp & 255) * kk + (dp & 255) * inv);
        uint32_t g = Div255(((sp >> 8) & 255) * kk + ((dp >> 8) & 255) * inv);
        uint32_t r = Div255(((sp >> 16) & 255) * kk + ((dp >> 16) & 255) * inv);
        uint32_t a = Div255((sp >> 24) * kk + (dp >> 24) * inv);
        d[i] = b | g << 8 | r << 16 | a << 24;
    }
}

// The R2_ codes run from 1 to 16, and the code less one is a truth table indexed by pen * 2 +
// dest. R2_COPYPEN is 13, and 12 has bits 2 and 3 set, where the pen is 1. The alpha byte of the
// result is always 0.
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dest) {
    unsigned t = unsigned(rop2 - 1) & 15;
    uint32_t r = 0;
    if (t & 1)
        r |= ~pen & ~dest;
    if (t & 2)
        r |= ~pen & dest;
    if (t & 4)
        r |= pen & ~dest;
    if (t & 8)
        r |= pen & dest;
    return r & 0xFFFFFF;
}

// ---- paints ----

uint32_t Paint::At(int x, int y) const {
    if (Solid())
        return solid;
    // Repeats the pattern from org. The remainder is negative left of or above the origin and is
    // moved up by one period: -3 with a pattern 8 wide becomes 5.
    int px = (x - org.x) % brush->pw, py = (y - org.y) % brush->ph;
    if (px < 0)
        px += brush->pw;
    if (py < 0)
        py += brush->ph;
    size_t i = size_t(py) * size_t(brush->pw) + size_t(px);
    // A set bit takes the background colour and a clear one the foreground, the same way round as
    // ReadSource converts monochrome bitmaps.
    if (!brush->monoPattern.empty())
        return brush->monoPattern[i] ? bg : fg;
    return brush->pattern[i];
}

// Resolves a brush against the DC as it is now. The result holds copies of the DC's colours and,
// for patterns, a pointer to the brush, so it is good only while the brush exists and the DC state
// stays the same.
Paint PaintOf(Target& t, HBRUSH h) {
    Paint p;
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // These small values are colour numbers plus one and not real handles, so they are caught
    // before BrushOf looks the handle up: 6 stands for colour 5.
    if (v > 0 && v <= 64) { // (HBRUSH)(COLOR_x + 1)
        p.none = false;
        p.solid = Bgra(ClassicColour(int(v) - 1));
        return p;
    }
    Brush* b = BrushOf(h);
    // An unknown handle or a null brush leaves none at its default.
    if (!b || b->style == BS_NULL)
        return p;
    p.none = false;
    if (b->dcBrush) {
        p.solid = t.dc ? Bgra(t.dc->state.dcBrushColour) : 0;
        return p;
    }
    if (b->style == BS_SOLID) {
        p.solid = Bgra(b->colour);
        return p;
    }
    p.brush = b;
    // A hatch takes its lines from the brush's own colour; other patterns take both colours from
    // the DC. Without a DC the background is white.
    if (b->style == BS_HATCHED) {
        p.fg = Bgra(b->colour);
        p.bg = t.dc ? Bgra(t.dc->state.bkColour) : 0xFFFFFF;
    } else {
        p.fg = t.dc ? Bgra(t.dc->state.textColour) : 0;
        p.bg = t.dc ? Bgra(t.dc->state.bkColour) : 0xFFFFFF;
    }
    // Moves the brush origin into surface coordinates, since At is called with surface pixels.
    if (t.dc)
        p.org = POINT{t.dc->state.brushOrg.x + t.dc->origin.x, t.dc->state.brushOrg.y + t.dc->origin.y};
    return p;
}

namespace {
// Expects a range already cut to the clip and reports nothing; the callers do the clipping and
// call Touch. R2_COPYPEN stores the paint as it is, while the other operations go through Rop2 and
// clear the alpha byte.
void FillClippedRow(Target& t, int y, int x0, int x1, const Paint& p, int rop2) {
    if (x0 >= x1)
        return;
    uint32_t* row = t.Px(0, y);
    if (rop2 == R2_COPYPEN && p.Solid()) {
        RowFill(row + x0, p.solid, x1 - x0);
    } else if (rop2 == R2_COPYPEN) {
        for (int x = x0; x < x1; ++x)
            row[x] = p.At(x, y);
    } else if (rop2 != R2_NOP) {
        for (int x = x0; x < x1; ++x)
            row[x] = Rop2(rop2, p.At(x, y), row[x]);
    }
}
} // namespace

// Fills x0 up to but not including x1 on one surface row, split over the clip rectangles.
void FillSpan(Target& t, int y, int x0, int x1, const Paint& p, int rop2) {
    if (p.none || x0 >= x1)
        return;
    for (const RECT& c : t.clip.Rects()) {
        // Ending the search here relies on the clip rectangles being ordered by their top edge.
        if (c.top > y)
            break;
        if (c.bottom <= y)
            continue;
        int a = std::max<int>(x0, c.left), b = std::min<int>(x1, c.right);
        if (a < b) {
            FillClippedRow(t, y, a, b, p, rop2);
            t.Touch(RECT{a, y, b, y + 1});
        }
    }
}

// Takes surface coordinates, so the caller must have added the target's offset. A paint with none
// set or an empty rectangle changes nothing.
void FillSurfaceRect(Target& t, RECT r, const Paint& p, int rop2) {
    if (p.none || r.left >= r.right || r.top >= r.bottom)
        return;
    for (const RECT& c : t.clip.Rects()) {
        // Relies on the same ordering by top edge as FillSpan.
        if (c.top >= r.bottom)
            break;
        RECT x{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
               std::min(r.bottom, c.bottom)};
        if (x.left >= x.right || x.top >= x.bottom)
            continue;
        for (int y = x.top; y < x.bottom; ++y)
            FillClippedRow(t, y, x.left, x.right, p, rop2);
        t.Touch(x);
    }
}

// The region is in surface coordinates. It is cut to the clip once, so its rectangles can be
// filled without further tests.
void FillRegion(Target& t, const Region& r, const Paint& p, int rop2) {
    Region c = r.Intersect(t.clip);
    for (const RECT& x : c.Rects()) {
        for (int y = x.top; y < x.bottom; ++y)
            FillClippedRow(t, y, x.left, x.right, p, rop2);
        t.Touch(x);
    }
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The same test as in RowRop3, applied where the code sits in bits 16 to 23. For 0xCC, 0x33 ^ 0xCC
// is 0xFF, which leaves 0x33 under the mask: the source is needed.
bool UsesSource(DWORD rop) {
    return (((rop >> 2) ^ rop) & 0x330000) != 0;
}
bool UsesPattern(DWORD rop) {
    return (((rop >> 4) ^ rop) & 0x0F0000) != 0;
}

// A source image in memory, already converted for the destination, `stride` in pixels.
struct SrcImage {
    // Null when the operation reads no source; RowRop3 then gets a null row.
    const uint32_t* px = nullptr;
    int stride = 0;
};

// Applies `rop` from a buffer covering the destination surface rectangle `dr` (buffer pixel (0,0) is
// dr's top-left), clipped to the destination's clip.
void BlitBuffer(Target& td, const RECT& dr, const SrcImage& src, DWORD rop, const Paint& pat) {
    uint8_t code = uint8_t(rop >> 16);
    std::vector<uint32_t> prow;
    for (const RECT& c : td.clip.Rects()) {
        if (c.top >= dr.bottom)
            break;
        RECT x{std::max(dr.left, c.left), std::max(dr.top, c.top), std::min(dr.right, c.right),
               std::min(dr.bottom, c.bottom)};
        if (x.left >= x.right || x.top >= x.bottom)
            continue;
        int n = x.right - x.left;
        prow.resize(size_t(n));
        for (int y = x.top; y < x.bottom; ++y) {
            // The buffer is laid out for all of dr, clipped parts included, so the row pointer
            // skips to where this piece begins.
            const uint32_t* s =
                src.px ? src.px + ptrdiff_t(y - dr.top) * src.stride + (x.left - dr.left) : nullptr;
            // When the code does not depend on the pattern, the row is left unfilled and RowRop3
            // does not read it. A paint with none set counts as 0 here.
            if (UsesPattern(rop)) {
                if (pat.Solid())
                    RowFill(prow.data(), pat.none ? 0 : pat.solid, n);
                else
                    for (int i = 0; i < n; ++i)
                        prow[size_t(i)] = pat.At(x.left + i, y);
            }
            RowRop3(code, td.Px(x.left, y), s, prow.data(), n);
        }
        td.Touch(x);
    }
}

// Reads the source rectangle (surface coordinates of `ts`) into a buffer, converting monochrome
// device bitmaps the documented way: to colour, 0 bits become the destination's text colour and 1 bits
// its background colour; from colour to monochrome, the source's background colour becomes white and
// everything else black.
std::vector<uint32_t> ReadSource(Target& ts, Target& td, const RECT& sr) {
    // Copies the whole rectangle before anything is drawn, so a transfer within one surface may
    // overlap itself. There is no bounds check: sr must lie inside the source surface, which the
    // callers see to first.
    int w = sr.right - sr.left, h = sr.bottom - sr.top;
    std::vector<uint32_t> buf(size_t(w) * size_t(h));
    bool monoSrc = ts.bitmap && ts.bitmap->monoDdb;
    bool monoDst = td.bitmap && td.bitmap->monoDdb;
    uint32_t fg = td.dc ? Bgra(td.dc->state.textColour) : 0,
             bg = td.dc ? Bgra(td.dc->state.bkColour) : 0xFFFFFF;
    uint32_t srcBk = ts.dc ? Bgra(ts.dc->state.bkColour) : 0xFFFFFF;
    for (int y = 0; y < h; ++y) {
        uint32_t* out = buf.data() + size_t(y) * size_t(w);
        const uint32_t* in = ts.Px(sr.left, sr.top + y);
        if (monoSrc && !monoDst) {
            for (int x = 0; x < w; ++x)
                out[x] = (in[x] & 0xFFFFFF) ? bg : fg;
        } else if (monoDst && !monoSrc) {
            for (int x = 0; x < w; ++x)
                out[x] = (in[x] & 0xFFFFFF) == srcBk ? 0xFFFFFF : 0;
        } else {
            // With the same kind of bitmap on both sides the pixels go over unchanged, alpha byte
            // included.
            std::memcpy(out, in, size_t(w) * 4);
        }
    }
    return buf;
}

// Destination index -> source index of nearest-neighbour stretching.
inline int NearestIndex(int d, int sw, int dw) {
    // Takes the source pixel under the centre of the destination pixel, (d + 0.5) * sw / dw in
    // whole numbers. From 4 to 2 pixels, index 0 gives 4 / 4 = 1 and index 1 gives 12 / 4 = 3. For
    // d below dw the result stays below sw.
    return int((int64_t(2 * d + 1) * sw) / (int64_t(2) * dw));
}

// Stretches buffer `src` (sw x sh) to dw x dh. Area average when `halftone`, else nearest.
std::vector<uint32_t> Stretch(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh, bool halftone,
                              bool flipX, bool flipY) {
    std::vector<uint32_t> out(size_t(dw) * size_t(dh));
    if (!halftone) {
        // The column map is the same for each row, so it is worked out once.
        std::vector<int> xs(static_cast<size_t>(dw));
        for (int x = 0; x < dw; ++x) {
            int sx = NearestIndex(x, sw, dw);
            xs[size_t(x)] = flipX ? sw - 1 - sx : sx;
        }
        for (int y = 0; y < dh; ++y) {
            int sy = NearestIndex(y, sh, dh);
            if (flipY)
                sy = sh - 1 - sy;
            const uint32_t* in = src.data() + size_t(sy) * size_t(sw);
            uint32_t* o = out.data() + size_t(y) * size_t(dw);
            for (int x = 0; x < dw; ++x)
                o[x] = in[xs[size_t(x)]];
        }
        return out;
    }
    // Area average: destination pixel d covers [d*sw, (d+1)*sw) in units of 1/dw source pixel.
    struct Tap {
        // The first source pixel that a destination pixel touches; w then holds one weight for
        // this pixel and each one after it.
        int first;
        std::vector<uint32_t> w;
    };
    // Whole numbers leave no gaps: the weights of one destination pixel add up to exactly sn. From
    // 3 to 2, pixel 0 covers [0, 3), which is source pixel 0 with weight 2 and source pixel 1 with
    // weight 1.
    auto taps = [](int sn, int dn) {
        std::vector<Tap> t(static_cast<size_t>(dn));
        for (int d = 0; d < dn; ++d) {
            int64_t a = int64_t(d) * sn, b = int64_t(d + 1) * sn;
            // b is exclusive, hence b - 1. Without it a range ending on a pixel edge would take in
            // one more pixel with weight 0, and the last range would reach past the source.
            int first = int(a / dn), last = int((b - 1) / dn);
            t[size_t(d)].first = first;
            for (int i = first; i <= last; ++i) {
                int64_t lo = std::max<int64_t>(a, int64_t(i) * dn),
                        hi = std::min<int64_t>(b, int64_t(i + 1) * dn);
                t[size_t(d)].w.push_back(uint32_t(hi - lo));
            }
        }
        return t;
    };
    std::vector<Tap> tx = taps(sw, dw), ty = taps(sh, dh);
    // The weights sum to sw across and sh down, so their product is the divisor for every output
    // pixel.
    uint64_t total = uint64_t(sw) * uint64_t(sh);
    for (int y = 0; y < dh; ++y) {
        const Tap& vy = ty[size_t(y)];
        for (int x = 0; x < dw; ++x) {
            const Tap& vx = tx[size_t(x)];
            // 64 bits, since a sum can reach 255 * sw * sh.
            uint64_t acc[4] = {0, 0, 0, 0};
            for (size_t j = 0; j < vy.w.size(); ++j) {
                int sy = vy.first + int(j);
                // Only the index is mirrored; the weights keep their order, so the picture turns
                // while the coverage stays that of the destination pixel.
                if (flipY)
                    sy = sh - 1 - sy;
                const uint32_t* in = src.data() + size_t(sy) * size_t(sw);
                for (size_t i = 0; i < vx.w.size(); ++i) {
                    int sx = vx.first + int(i);
                    if (flipX)
                        sx = sw - 1 - sx;
                    uint64_t wgt = uint64_t(vx.w[i]) * vy.w[j];
                    uint32_t p = in[sx];
                    for (int c = 0; c < 4; ++c)
                        acc[c] += wgt * ((p >> (8 * c)) & 255);
                }
            }
            uint32_t p = 0;
            // Half the divisor is added to round to nearest. Alpha is averaged like the colours.
            for (int c = 0; c < 4; ++c)
                p |= uint32_t((acc[c] + total / 2) / total) << (8 * c);
            out[size_t(y) * size_t(dw) + size_t(x)] = p;
        }
    }
    return out;
}

// Normalises a possibly negative extent: a negative extent runs leftward (upward) from the given
// coordinate, which stays included.
bool Normalise(int& x, int& w) {
    // Returns true when the direction was turned, so that the caller can mirror. x 10 with width
    // -4 becomes x 7 with width 4, the pixels 7 to 10.
    if (w >= 0)
        return false;
    x = x + w + 1;
    w = -w;
    return true;
}

// Source pixels of a stretch as a buffer of exactly dw x dh for dest surface rect `dr`, or empty when
// the source rectangle leaves the source surface.
struct Prepared {
    RECT dr{};
    std::vector<uint32_t> px;
};

// Turns extents positive, cuts the source, reads it and scales it. False means that there is
// nothing to draw, which the callers report as success.
bool PrepareStretch(Target& td, Target& ts, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                    bool halftone, Prepared& out) {
    // Two reversals cancel out, so the picture is mirrored only if one side alone runs backwards.
    // Both calls must run in any case, because they also rewrite the coordinates.
    bool fx = Normalise(x, w) != Normalise(sx, sw);
    bool fy = Normalise(y, h) != Normalise(sy, sh);
    if (w == 0 || h == 0 || sw == 0 || sh == 0)
        return false;
    RECT sr{sx + ts.offset.x, sy + ts.offset.y, sx + ts.offset.x + sw, sy + ts.offset.y + sh};
    if (sr.left < 0 || sr.top < 0 || sr.right > ts.surface->width || sr.bottom > ts.surface->height) {
        // Cut the source to the surface, shrinking the destination in proportion.
        RECT c{std::max<LONG>(sr.left, 0), std::max<LONG>(sr.top, 0),
               std::min<LONG>(sr.right, ts.surface->width), std::min<LONG>(sr.bottom, ts.surface->height)};
        if (c.left >= c.right || c.top >= c.bottom)
            return false;
        // Only a copy at equal size and without mirroring is cut: a source that begins 5 pixels
        // left of its surface moves x right by 5 and makes w 5 smaller. A stretched or mirrored
        // one that leaves the surface is not drawn.
        if (sw == w && sh == h && !fx && !fy) {
            x += c.left - sr.left;
            y += c.top - sr.top;
            w = c.right - c.left;
            h = c.bottom - c.top;
            sw = w;
            sh = h;
            sr = c;
        } else {
            return false;
        }
    }
    out.dr = RECT{x + td.offset.x, y + td.offset.y, x + td.offset.x + w, y + td.offset.y + h};
    // Monochrome conversion happens before the scaling, so an averaged stretch mixes final
    // colours.
    std::vector<uint32_t> src = ReadSource(ts, td, sr);
    if (sw == w && sh == h && !fx && !fy)
        out.px = std::move(src);
    else
        out.px = Stretch(src, sw, sh, w, h, halftone, fx, fy);
    return true;
}

} // namespace

BOOL WINAPI PatBlt(HDC dc, int x, int y, int w, int h, DWORD rop) {
    Target t(dc);
    if (!t.dc)
        return FALSE;
    // There is no source DC here, so a code that needs one fails. This comes before the t.Ok()
    // test and fails even when nothing could be drawn.
    if (UsesSource(rop))
        return FALSE;
    if (!t.Ok())
        return TRUE;
    // The results are ignored, because a fill looks the same in either direction.
    Normalise(x, w);
    Normalise(y, h);
    RECT dr{x + t.offset.x, y + t.offset.y, x + t.offset.x + w, y + t.offset.y + h};
    Paint p = PaintOf(t, t.dc->state.brush);
    BlitBuffer(t, dr, SrcImage{}, rop, p);
    return TRUE;
}

BOOL WINAPI StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                       DWORD rop) {
    // Keeps the operation code and drops flags in the top byte such as CAPTUREBLT.
    rop &= 0x00FFFFFF;
    // Without a source in the operation src is not looked at and may be null.
    if (!UsesSource(rop))
        return PatBlt(dest, x, y, w, h, rop);
    Target td(dest);
    Target ts(src);
    if (!td.dc || !ts.dc || !ts.surface)
        return FALSE;
    if (!td.Ok())
        return TRUE;
    Prepared prep;
    // HALFTONE averages; the other stretch modes take the nearest pixel.
    bool halftone = td.dc->state.stretchMode == HALFTONE;
    if (!PrepareStretch(td, ts, x, y, w, h, sx, sy, sw, sh, halftone, prep))
        return TRUE;
    Paint p = UsesPattern(rop) ? PaintOf(td, td.dc->state.brush) : Paint{};
    int bw = prep.dr.right - prep.dr.left;
    // The row length comes from prep.dr and not from w, since the width may have been turned
    // positive or cut.
    BlitBuffer(td, prep.dr, SrcImage{prep.px.data(), bw}, rop, p);
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    rop &= 0x00FFFFFF;
    if (w < 0 || h < 0)
        return TRUE; // nothing
    // Passing the same size twice makes PrepareStretch skip the scaling.
    return StretchBlt(dest, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL WINAPI MaskBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, HBITMAP mask, int mx,
                    int my, DWORD rop) {
    // A missing mask leaves a plain copy with the foreground operation; the background one in the
    // top byte is dropped.
    if (!mask)
        return BitBlt(dest, x, y, w, h, src, sx, sy, rop & 0x00FFFFFF);
    Target td(dest);
    if (!td.dc)
        return FALSE;
    Bitmap* m = BitmapOf(mask);
    if (!m || m->bpp != 1)
        return FALSE;
    if (!td.Ok() || w <= 0 || h <= 0)
        return TRUE;
    // The foreground operation lies in bits 16 to 23 and the background one in bits 24 to 31. The
    // latter is moved down for UsesSource, which looks only at bits 16 to 23.
    uint8_t fore = uint8_t(rop >> 16), back = uint8_t(rop >> 24);
    DWORD foreRop = DWORD(fore) << 16;
    std::vector<uint32_t> sbuf;
    RECT dr{x + td.offset.x, y + td.offset.y, x + td.offset.x + w, y + td.offset.y + h};
    if (UsesSource(foreRop) || UsesSource(DWORD(back) << 16)) {
        Target ts(src);
        if (!ts.dc || !ts.surface)
            return FALSE;
        RECT sr{sx + ts.offset.x, sy + ts.offset.y, sx + ts.offset.x + w, sy + ts.offset.y + h};
        // The source is not cut here: leaving the surface on any side fails the call.
        if (sr.left < 0 || sr.top < 0 || sr.right > ts.surface->width || sr.bottom > ts.surface->height)
            return FALSE;
        sbuf = ReadSource(ts, td, sr);
    }
    Paint pat = PaintOf(td, td.dc->state.brush);
    for (const RECT& c : td.clip.Rects()) {
        RECT r{std::max(dr.left, c.left), std::max(dr.top, c.top), std::min(dr.right, c.right),
               std::min(dr.bottom, c.bottom)};
        for (int yy = r.top; yy < r.bottom; ++yy)
            for (int xx = r.left; xx < r.right; ++xx) {
                // Mask coordinates count from the unclipped destination corner, so clipping does
                // not shift the mask. Pixels beyond the mask's edges count as 0 bits and get the
                // background operation.
                int bx = xx - dr.left + mx, by = yy - dr.top + my;
                bool bit =
                    bx >= 0 && by >= 0 && bx < m->width && by < m->height && (m->Read(bx, by) & 0xFFFFFF);
                // The buffer stays empty when neither operation reads a source, and 0 stands in
                // for it.
                uint32_t s = sbuf.empty() ? 0 : sbuf[size_t(yy - dr.top) * size_t(w) + size_t(xx - dr.left)];
                uint32_t* d = td.Px(xx, yy);
                *d = Rop3(bit ? fore : back, pat.none ? 0 : pat.At(xx, yy), s, *d);
            }
        td.Touch(r);
    }
    return TRUE;
}

BOOL WINAPI AlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                       BLENDFUNCTION blend) {
    // Negative sizes fail, so no mirroring reaches the blend.
    if (blend.BlendOp != AC_SRC_OVER || w < 0 || h < 0 || sw < 0 || sh < 0)
        return FALSE;
    Target td(dest);
    Target ts(src);
    if (!td.dc || !ts.dc || !ts.surface)
        return FALSE;
    // The source must lie wholly inside its surface. As this is tested first, the cutting in
    // PrepareStretch does not come into play, and w is still the buffer's row length below.
    if (sx < 0 || sy < 0 || sx + ts.offset.x + sw > ts.surface->width ||
        sy + ts.offset.y + sh > ts.surface->height || sx + ts.offset.x < 0 || sy + ts.offset.y < 0)
        return FALSE;
    if (!td.Ok() || w == 0 || h == 0 || sw == 0 || sh == 0)
        return TRUE;
    Prepared prep;
    if (!PrepareStretch(td, ts, x, y, w, h, sx, sy, sw, sh, td.dc->state.stretchMode == HALFTONE, prep))
        return TRUE;
    // With AC_SRC_ALPHA the source is taken as premultiplied and k scales it further; without it k
    // alone decides the mix.
    bool perPixel = blend.AlphaFormat & AC_SRC_ALPHA;
    int k = blend.SourceConstantAlpha;
    for (const RECT& c : td.clip.Rects()) {
        RECT r{std::max(prep.dr.left, c.left), std::max(prep.dr.top, c.top), std::min(prep.dr.right, c.right),
               std::min(prep.dr.bottom, c.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        for (int yy = r.top; yy < r.bottom; ++yy) {
            const uint32_t* s =
                prep.px.data() + size_t(yy - prep.dr.top) * size_t(w) + size_t(r.left - prep.dr.left);
            if (perPixel)
                RowAlphaPremul(td.Px(r.left, yy), s, r.right - r.left, k);
            else
                RowAlphaConst(td.Px(r.left, yy), s, r.right - r.left, k);
        }
        td.Touch(r);
    }
    return TRUE;
}

BOOL WINAPI TransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                           UINT key) {
    if (w < 0 || h < 0 || sw < 0 || sh < 0)
        return FALSE;
    Target td(dest);
    Target ts(src);
    if (!td.dc || !ts.dc || !ts.surface)
        return FALSE;
    if (!td.Ok() || w == 0 || h == 0)
        return TRUE;
    Prepared prep;
    // Nearest pixels whatever the stretch mode. Averaging would blend the key colour into its
    // neighbours and leave a fringe that no longer equals the key.
    if (!PrepareStretch(td, ts, x, y, w, h, sx, sy, sw, sh, false, prep))
        return TRUE;
    uint32_t k = Bgra(key);
    // Not w, because cutting the source may have narrowed the picture.
    int bw = prep.dr.right - prep.dr.left;
    for (const RECT& c : td.clip.Rects()) {
        RECT r{std::max(prep.dr.left, c.left), std::max(prep.dr.top, c.top), std::min(prep.dr.right, c.right),
               std::min(prep.dr.bottom, c.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        for (int yy = r.top; yy < r.bottom; ++yy) {
            const uint32_t* s =
                prep.px.data() + size_t(yy - prep.dr.top) * size_t(bw) + size_t(r.left - prep.dr.left);
            uint32_t* d = td.Px(r.left, yy);
            // The alpha byte is left out of the comparison but copied with the pixels that are
            // kept.
            for (int i = 0; i < r.right - r.left; ++i)
                if ((s[i] & 0xFFFFFF) != k)
                    d[i] = s[i];
        }
        td.Touch(r);
    }
    return TRUE;
}

namespace {
// Vertex colours have 16 bits per channel, and the upper byte of the mix is kept. The difference
// is signed, so falling gradients work: from 0xFF00 to 0, half way gives 0x7F80 and so 0x7F. den
// must not be zero.
inline uint32_t Lerp16(uint32_t a, uint32_t b, int64_t num, int64_t den) {
    int64_t v = int64_t(a) + (int64_t(b) - int64_t(a)) * num / den;
    return uint32_t(v >> 8) & 255;
}
} // namespace

BOOL WINAPI GradientFill(HDC dc, PTRIVERTEX vertices, ULONG nVertices, PVOID mesh, ULONG nMesh, ULONG mode) {
    Target t(dc);
    if (!t.dc || !vertices || !mesh)
        return FALSE;
    if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
        auto* rects = static_cast<GRADIENT_RECT*>(mesh);
        for (ULONG m = 0; m < nMesh; ++m) {
            // Indexes are checked entry by entry, so entries before a bad one are already drawn
            // when the call fails.
            if (rects[m].UpperLeft >= nVertices || rects[m].LowerRight >= nVertices)
                return FALSE;
            TRIVERTEX a = vertices[rects[m].UpperLeft], b = vertices[rects[m].LowerRight];
            // The rectangle spans the two vertices whatever their order; colours follow the vertices.
            int x0 = std::min(a.x, b.x) + t.offset.x, x1 = std::max(a.x, b.x) + t.offset.x;
            int y0 = std::min(a.y, b.y) + t.offset.y, y1 = std::max(a.y, b.y) + t.offset.y;
            // After the swap a is the left or upper vertex along the gradient's axis, which is
            // where num counts from.
            if (mode == GRADIENT_FILL_RECT_H ? a.x > b.x : a.y > b.y)
                std::swap(a, b);
            for (const RECT& c : t.clip.Rects()) {
                RECT r{std::max<LONG>(x0, c.left), std::max<LONG>(y0, c.top), std::min<LONG>(x1, c.right),
                       std::min<LONG>(y1, c.bottom)};
                if (r.left >= r.right || r.top >= r.bottom)
                    continue;
                for (int y = r.top; y < r.bottom; ++y) {
                    uint32_t* row = t.Px(0, y);
                    for (int x = r.left; x < r.right; ++x) {
                        // Counted from the full rectangle and not from the clipped piece, so
                        // clipping does not change the colours. The far edge is excluded: a width
                        // of 4 ends at 3/4 and not at b's own colour. den cannot be zero here, as
                        // an empty rectangle was skipped above.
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
        double ax = a.x + t.offset.x, ay = a.y + t.offset.y, bx = b.x + t.offset.x, by = b.y + t.offset.y;
        double cx = c.x + t.offset.x, cy = c.y + t.offset.y;
        // Twice the signed area, its sign given by the order of the vertices. Dividing the weights
        // by it makes them positive inside for either order. Zero means that the points lie on one
        // line.
        double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        if (area == 0)
            continue;
        int y0 = int(std::min({ay, by, cy})), y1 = int(std::max({ay, by, cy}));
        int x0 = int(std::min({ax, bx, cx})), x1 = int(std::max({ax, bx, cx}));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (!t.clip.Contains(x, y))
                    continue;
                double px = x + 0.5, py = y + 0.5;
                // Each weight is the share of the area opposite its vertex, measured at the pixel
                // centre: wa is 1 at a and 0 on the edge from b to c. One negative weight puts the
                // centre outside. A centre exactly on an edge counts as inside.
                double wa = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
                double wb = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
                double wc = 1 - wa - wb;
                if (wa < 0 || wb < 0 || wc < 0)
                    continue;
                auto ch = [&](COLOR16 va, COLOR16 vb, COLOR16 vc) {
                    // The weights add up to 1, so this is a weighted mean; the clamp catches
                    // rounding that carries it slightly out of the 16-bit range.
                    double v = va * wa + vb * wb + vc * wc;
                    return uint32_t(std::min(65535.0, std::max(0.0, v))) >> 8;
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
    if (!t.dc)
        return CLR_INVALID;
    int px = x + t.offset.x, py = y + t.offset.y;
    // The clip test comes before Px, so a pixel outside the clip is neither written nor reported.
    if (!t.surface || !t.clip.Contains(px, py))
        return CLR_INVALID;
    *t.Px(px, py) = Bgra(colour);
    t.Touch(RECT{px, py, px + 1, py + 1});
    // Returns the colour asked for without its top byte, not a value read back from the surface.
    return colour & 0xFFFFFF;
}

BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour) {
    // A successful result has a zero top byte and so cannot equal CLR_INVALID, which has all bits
    // set.
    return SetPixel(dc, x, y, colour) != CLR_INVALID;
}

COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    Target t(dc);
    if (!t.dc || !t.surface)
        return CLR_INVALID;
    int px = x + t.offset.x, py = y + t.offset.y;
    // A pixel outside the clip gives the same CLR_INVALID as a bad DC, so the caller cannot tell
    // the two apart.
    if (!t.clip.Contains(px, py))
        return CLR_INVALID;
    return Colorref(*t.Px(px, py));
}
