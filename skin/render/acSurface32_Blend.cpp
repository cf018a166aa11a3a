// The blenders of acSurface32: keyed, constant-weight, per-pixel alpha and mask-driven copies.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "platform/rtl/SysUtils.h"
#include "skin/render/acFast32.h"
#include "skin/render/acSurface32.h"
#include "skin/render/acSurface32_Kernels.h"

namespace skin {

namespace {

// Compared against all 32 bits, so an opaque magenta pixel, 0xFFFF00FF, is drawn like any other
// colour. The copies that take their key as a TColor build their own value with red and blue
// exchanged instead.
constexpr uint32_t KeyPixel = 0x00FF00FFu; // the key with alpha 0, as skin images hold it

// d += ((s - d) x w) shr 8 on B, G, R (the shift floors, as the byte store of the original does).
void MixColour(uint8_t* d, uint32_t s, int32_t w) {
    for (int c = 0; c < 3; ++c) {
        const int32_t sc = (s >> (8 * c)) & 0xFF;
        // The signed shift floors, so the result stays in 0..255 for weights 0..255, but rising
        // and falling channels differ. With d 200, s 100, w 128, -12800 shr 8 is -50 and d becomes
        // 150. At w 255, a d of 0 climbs only to 254 for s 255, while a d of 255 falls all the way
        // to 0 for s 0.
        d[c] = uint8_t(d[c] + (((sc - d[c]) * w) >> 8));
    }
}

// The parent's painted background behind the destination: every read stays inside it.
class ParentPixels {
public:
    // Keeps a reference to bg, which must outlive this object. The surface is looked up once here
    // so that Read need not do it for each pixel.
    explicit ParentPixels(const TBgCacheInfo& bg) : bg_(bg) {
        if (bg.Ready && bg.Bitmap)
            surface_ = SurfaceOf(bg.Bitmap);
    }
    // The parent's pixel behind destination pixel (x, y), as pixel bytes; false outside the parent.
    bool Read(int32_t x, int32_t y, uint32_t& pixel) const {
        if (!bg_.Ready || !bg_.Bitmap)
            return false;
        // bg_.X and bg_.Y are where the destination's origin lies in the parent. The sums are
        // 64-bit so that a large offset cannot wrap round and pass the range test.
        const int64_t px = int64_t(x) + bg_.X, py = int64_t(y) + bg_.Y;
        if (px < 0 || py < 0 || px >= bg_.Bitmap->Width() || py >= bg_.Bitmap->Height())
            return false;
        // Width 0 means the parent is not pf32bit, so its pixels cannot be addressed as four
        // bytes.
        if (surface_.Width > 0) {
            pixel = LoadPixelBytes(surface_.PixelAddress(int32_t(px), int32_t(py)));
        } else {
            // Other formats through the canvas: a colour value, so red and blue are exchanged.
            pixel = SwapRedBlue(uint32_t(vcl::ColorToRGB(bg_.Bitmap->Canvas()->Pixels(int(px), int(py)))));
        }
        return true;
    }

private:
    const TBgCacheInfo& bg_;
    TacFast32 surface_;
};

// Two rectangles of equal copied size: negative near edges move both in step, then the size is the
// smallest of both rectangles and of the room left in both surfaces.
struct Copy {
    // Top left corners in destination and source, then the common size. Valid only after CutPair
    // has returned true, as it may return early without filling them.
    int32_t dx, dy, sx, sy, w, h;
};

// Takes the rectangles by value, so the edges moved here do not change the caller's copies.
bool CutPair(TRect d, TRect s, const TacFast32& dst, const TacFast32& src, Copy& c) {
    if (dst.Width <= 0 || src.Width <= 0)
        return false;
    // When a is negative, b moves inward by the same distance, which keeps the pairing of source
    // and destination pixels.
    auto shift = [](LONG& a, LONG& b) {
        if (a < 0) {
            b -= a;
            a = 0;
        }
    };
    // The destination goes first, then whatever is still negative in the source. With d.left -3
    // and s.left -5, the first call gives 0 and -2, the second 2 and 0. The second call can only
    // raise d.left, so neither ends below zero.
    shift(d.left, s.left);
    shift(s.left, d.left);
    shift(d.top, s.top);
    shift(s.top, d.top);
    c.dx = d.left;
    c.dy = d.top;
    c.sx = s.left;
    c.sy = s.top;
    // The right edges were not moved, so an edge pushed inward already shortens its rectangle. A
    // start beyond its surface makes the room zero or negative, which the final test rejects.
    c.w = std::min({d.right - d.left, s.right - s.left, dst.Width - d.left, src.Width - s.left});
    c.h = std::min({d.bottom - d.top, s.bottom - s.top, dst.Height - d.top, src.Height - s.top});
    return c.w >= 1 && c.h >= 1;
}

// A source rectangle whose Right and Bottom are inclusive, cut to the source; the destination of source
// pixel (x, y) is (X + x - Rect.left, Y + y - Rect.top) with the rectangle as given.
struct InclusiveCopy {
    int32_t sx0, sy0, sx1, sy1; // inclusive
    int32_t ox, oy;             // destination minus source
};

// Works out one range in source coordinates. Callers loop over it and add ox and oy to reach the
// destination, so both surfaces are respected without a second range.
bool CutInclusive(const TRect& r, int32_t X, int32_t Y, const TacFast32& src, const TacFast32& dst,
                  InclusiveCopy& c) {
    if (src.Width <= 0 || dst.Width <= 0)
        return false;
    c.ox = X - r.left;
    c.oy = Y - r.top;
    // -ox is the source column that lands on destination column 0. With X -2 and r.left 5, ox is
    // -7 and the copy starts at source column 7.
    c.sx0 = std::max<int32_t>({r.left, 0, -c.ox});
    c.sy0 = std::max<int32_t>({r.top, 0, -c.oy});
    // The last source column whose destination is still inside: with ox -7 and a destination 10
    // wide it is 16, since 16 - 7 = 9. The subtraction is 64-bit because a strongly negative ox
    // would overflow an int.
    c.sx1 = std::min<int64_t>({r.right, src.Width - 1, int64_t(dst.Width) - 1 - c.ox});
    c.sy1 = std::min<int64_t>({r.bottom, src.Height - 1, int64_t(dst.Height) - 1 - c.oy});
    // Both ends are inclusive, so equal ends still mean one pixel.
    return c.sx0 <= c.sx1 && c.sy0 <= c.sy1;
}

// Whether w x h pixels at column x of a surface are whole rows lying end to end in memory.
bool Contiguous(const TacFast32& f, int32_t x, int32_t w) {
    // A negative stride means the rows are stored bottom-up. Either sign will do as long as there
    // is no gap between rows, which the 4 bytes per pixel test proves.
    return x == 0 && w == f.Width && (f.Stride == 4 * f.Width || f.Stride == -4 * f.Width);
}

// row(d, s, count) for each of h rows of w pixels from (dx, dy) of d and (sx, sy) of s; once for the
// whole block when the rows of two distinct surfaces lie end to end alike (the kernels treat every
// pixel on its own).
template <typename Row>
void ForRows(const TacFast32& d, int32_t dx, int32_t dy, const TacFast32& s, int32_t sx, int32_t sy,
             int32_t w, int32_t h, Row row) {
    // Equal strides are needed as well as gapless rows: with opposite row directions, the same
    // offset in the two blocks would belong to different rows.
    if (h > 1 && d.Start != s.Start && Contiguous(d, dx, w) && Contiguous(s, sx, w) && d.Stride == s.Stride) {
        // In a bottom-up surface the last row has the lowest address, so the block must start
        // there to run forward through memory.
        const int32_t last = d.Stride < 0 ? h - 1 : 0;
        row(d.PixelAddress(0, dy + last), s.PixelAddress(0, sy + last), w * h);
        return;
    }
    for (int32_t y = 0; y < h; ++y)
        row(d.PixelAddress(dx, dy + y), s.PixelAddress(sx, sy + y), w);
}

// Reads both bitmaps without a nil test, so callers first check that SurfaceOf gave each a width.
bool SameSize(TBitmap* a, TBitmap* b) {
    return a->Width() == b->Width() && a->Height() == b->Height();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Constant weight

void BlendEqualBitmaps(TBitmap* Dest, TBitmap* Src, uint8_t W) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src);
    if (d.Width == 0 || s.Width == 0 || !SameSize(Dest, Src))
        return;
    TacFastSum32 sum;
    // Attach takes the source first, the reverse of the parameter order of the blenders here.
    sum.Attach(s, d);
    sum.Alpha = W;
    sum.DestinationRect = TRect(0, 0, d.Width, d.Height);
    sum.SourceRect = sum.DestinationRect;
    sum.Blend();
}

void BlendBitmapRect(TBitmap* Dest, TBitmap* Src, uint8_t W, TPoint DestPoint, TRect SrcRect) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src);
    if (d.Width == 0 || s.Width == 0)
        return;
    // Only the near edge of SrcRect moves, so the piece also gets smaller: DestPoint.x -4 with
    // columns 0 to 10 becomes columns 4 to 10 drawn at 0.
    if (DestPoint.x < 0) {
        SrcRect.left -= DestPoint.x;
        DestPoint.x = 0;
    }
    if (DestPoint.y < 0) {
        SrcRect.top -= DestPoint.y;
        DestPoint.y = 0;
    }
    // Done after the destination shift, which may already have brought a negative source edge
    // inside. Whatever remains negative moves the destination point inward.
    if (SrcRect.left < 0) {
        DestPoint.x -= SrcRect.left;
        SrcRect.left = 0;
    }
    if (SrcRect.top < 0) {
        DestPoint.y -= SrcRect.top;
        SrcRect.top = 0;
    }
    // Must come before the far edges are cut, because a start beyond either surface would leave
    // negative room there.
    if (SrcRect.IsEmpty() || SrcRect.left >= s.Width || SrcRect.top >= s.Height || DestPoint.x >= d.Width ||
        DestPoint.y >= d.Height)
        return;
    // The third limit is the source column at which the destination is full: with SrcRect.left 4,
    // a destination 20 wide and DestPoint.x 15, it is 9, leaving 5 columns.
    SrcRect.right = std::min<LONG>({SrcRect.right, s.Width, SrcRect.left + d.Width - DestPoint.x});
    SrcRect.bottom = std::min<LONG>({SrcRect.bottom, s.Height, SrcRect.top + d.Height - DestPoint.y});
    TacFastSum32 sum;
    sum.Attach(s, d);
    sum.Alpha = W;
    sum.DestinationRect =
        TRect(DestPoint.x, DestPoint.y, DestPoint.x + SrcRect.Width(), DestPoint.y + SrcRect.Height());
    sum.SourceRect = SrcRect;
    sum.Blend();
}

void BlendBitmapKeyed(TBitmap* Dest, int32_t X, int32_t Y, uint32_t Key, double F, TRect SrcRect,
                      TBitmap* Src) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src);
    InclusiveCopy c;
    if (!CutInclusive(SrcRect, X, Y, s, d, c))
        return;
    // round(s - (s - d) x F) is s + round(-(s - d) x F) unless the product lies on a half: the rounded
    // products of every difference are made once, and only those on a half (or too large for an int) go
    // through Round with s itself.
    constexpr int32_t kThroughRound = INT32_MIN;
    // Indexed by s - d + 255, so differences from -255 to 255 fill entries 0 to 510.
    std::array<int32_t, 511> offset;
    for (int diff = -255; diff <= 255; ++diff) {
        const double p = diff * F;
        // On an exact half the rounding can depend on s, not just on the difference. With F 0.5
        // and a difference of 1, s 10 gives 9.5 and s 11 gives 10.5; rounding halves to even makes
        // both 10, so no single offset fits.
        const bool half =
            !std::isfinite(p) || std::fabs(p) > 1e9 || std::fabs(p - std::floor(p) - 0.5) < 1e-9;
        offset[size_t(diff + 255)] = half ? kThroughRound : int32_t(-vcl::Round(p));
    }
    const auto mix = [&](int sv, int dv) {
        const int32_t add = offset[size_t(sv - dv + 255)];
        // F 0 gives the source and F 1 leaves the destination. An F outside 0..1 can overshoot, as
        // s 100, d 0 and F 2 give -100, hence the clamp.
        const int64_t v = add != kThroughRound ? int64_t(sv) + add : vcl::Round(sv - (sv - dv) * F);
        return uint8_t(std::clamp<int64_t>(v, 0, 255));
    };
    for (int32_t y = c.sy0; y <= c.sy1; ++y)
        for (int32_t x = c.sx0; x <= c.sx1; ++x) {
            const uint8_t* sp = s.PixelAddress(x, y);
            // Key is compared as given, in pixel order and with its alpha byte; it is not a TColor
            // and gets no exchange of red and blue.
            if (LoadPixelBytes(sp) == Key)
                continue;
            uint8_t* dp = d.PixelAddress(x + c.ox, y + c.oy);
            for (int ch = 0; ch < 3; ++ch)
                dp[ch] = mix(sp[ch], dp[ch]);
        }
}

// ---------------------------------------------------------------------------------------------------------
// Per-pixel alpha

void DrawAlphaImage(TRect DestRect, TRect SrcRect, TBitmap* Dest, bool UseParent, const TBgCacheInfo& BgInfo,
                    TBitmap* Src) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src);
    Copy c;
    if (!CutPair(DestRect, SrcRect, d, s, c))
        return;
    // Without a ready parent the key has no meaning, so whole rows go to the kernel. A bitmap
    // drawn onto itself uses the scalar kernel, as its source and destination pixels may overlap.
    if (!BgInfo.Ready) {
        auto row = Dest == Src ? &kernels::AlphaOverScalar : &kernels::AlphaOver;
        ForRows(d, c.dx, c.dy, s, c.sx, c.sy, c.w, c.h, row);
        return;
    }
    ParentPixels parent(BgInfo);
    for (int32_t y = 0; y < c.h; ++y)
        for (int32_t x = 0; x < c.w; ++x) {
            const uint8_t* sp = s.PixelAddress(c.sx + x, c.sy + y);
            uint8_t* dp = d.PixelAddress(c.dx + x, c.dy + y);
            // The key test has to come before blending, so pixels are handed to the kernel one at
            // a time here.
            if (LoadPixelBytes(sp) != KeyPixel) {
                kernels::AlphaOverScalar(dp, sp, 1);
                continue;
            }
            uint32_t p;
            // Where the parent has no pixel, the destination is left as it was.
            if (UseParent && parent.Read(c.dx + x, c.dy + y, p))
                StorePixelBytes(dp, p | 0xFF000000u);
        }
}

namespace {

// A source pixel turned grey and coloured with the tint (pixel order), alpha kept.
uint32_t Tinted(uint32_t s, uint32_t tint) {
    // A pixel with channels 200, 100 and 60 has grey 120, and a tint channel of 128 then gives 120
    // x 128 / 255, rounded to 60. A white tint therefore yields plain grey.
    const int32_t g = int32_t(((s & 0xFF) + ((s >> 8) & 0xFF) + ((s >> 16) & 0xFF)) / 3);
    uint32_t v = s & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const int32_t k = (tint >> (8 * c)) & 0xFF;
        v |= uint32_t(std::min<int64_t>(255, vcl::Round(double(g) * k / 255))) << (8 * c);
    }
    return v;
}

// Holds references to the caller's surfaces and cut rectangle, so it must not outlive them.
// percent 0 means full strength, and tintPixel counts only when tint is set.
struct MaskImageCopy {
    const TacFast32& d;
    const TacFast32& s;
    const Copy& c;
    int32_t percent;
    bool tint;
    uint32_t tintPixel;

    uint32_t Value(const uint8_t* sp) const {
        return tint ? Tinted(LoadPixelBytes(sp), tintPixel) : LoadPixelBytes(sp);
    }

    void Piece(bool useParent, const TBgCacheInfo& bg) const {
        // With no key, tint or fading to handle, whole rows can go through the kernel.
        if (!bg.Ready && !tint && percent == 0) {
            auto row = d.Start == s.Start ? &kernels::AlphaMixScalar : &kernels::AlphaMix;
            ForRows(d, c.dx, c.dy, s, c.sx, c.sy, c.w, c.h, row);
            return;
        }
        ParentPixels parent(bg);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                const uint8_t* sp = s.PixelAddress(c.sx + x, c.sy + y);
                uint8_t* dp = d.PixelAddress(c.dx + x, c.dy + y);
                // Unlike DrawAlphaImage, a key pixel takes only the parent's colour and keeps the
                // destination's alpha. It is never blended, even when the parent has nothing to
                // offer.
                if (bg.Ready && LoadPixelBytes(sp) == KeyPixel) {
                    uint32_t p;
                    if (useParent && parent.Read(c.dx + x, c.dy + y, p))
                        StorePixelBytes(dp, (p & 0xFFFFFFu) | (LoadPixelBytes(dp) & 0xFF000000u));
                    continue;
                }
                const int32_t a = sp[3];
                // The weight comes from the source's own alpha, which the tint does not touch.
                // BlendPercent 40 with alpha 200 gives 60 x 200 / 100 = 120.
                MixColour(dp, Value(sp), percent != 0 ? (100 - percent) * a / 100 : a);
                if (percent == 0 && bg.Ready)
                    dp[3] = std::max(dp[3], sp[3]);
            }
    }

    // A fading mirror image below the piece.
    void Reflection() const {
        // Half the height after cutting, so a piece cut to one row has no reflection.
        const int32_t half = c.h / 2;
        if (half == 0)
            return;
        const int32_t destBottom = c.dy + c.h, srcBottom = c.sy + c.h;
        // Painting starts one row below destBottom, so the last row used is destBottom + rows; the
        // extra 1 keeps that inside the surface. Without room the count is zero or negative and
        // the loop does not run.
        const int32_t rows = std::min(half, d.Height - destBottom - 1);
        int32_t level = 255;
        // The fade falls in equal integer steps: a half of 10 steps by 25, from 255 in the first
        // row to 30 in the tenth.
        for (int32_t row = 1; row <= rows; ++row, level -= 255 / half) {
            for (int32_t x = 0; x < c.w; ++x) {
                const uint8_t* sp = s.PixelAddress(c.sx + x, srcBottom - row - 1);
                // Key pixels are skipped here even without a ready parent, whereas Piece tests the
                // key only with one.
                if (LoadPixelBytes(sp) == KeyPixel)
                    continue;
                const int32_t a = sp[3];
                // The mirror has a third of the piece's strength before fading. Alpha 240 gives
                // 80, and at level 230 that becomes 80 x 230 / 255 = 72.
                const int32_t w = percent != 0 ? (100 - percent) * a / 300 : a / 3;
                MixColour(d.PixelAddress(c.dx + x, destBottom + row), Value(sp), w * level / 255);
            }
        }
    }
};

} // namespace

void CopyByMaskImage(TRect DestRect, TRect SrcRect, TBitmap* Dest, bool Reflect, int32_t BlendPercent,
                     TColor Colour, bool UseParent, const TBgCacheInfo& BgInfo, TBitmap* Src) {
    if (!Src || !Dest)
        return;
    // Converts the caller's bitmap in place. It must precede SurfaceOf, which gives no surface for
    // other formats.
    Src->SetPixelFormat(vcl::pf32bit);
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src);
    Copy c;
    if (!CutPair(DestRect, SrcRect, d, s, c))
        return;
    const bool tint = Colour != vcl::clNone;
    MaskImageCopy copy{d, s, c, BlendPercent, tint, SwapRedBlue(uint32_t(Colour))};
    copy.Piece(UseParent, BgInfo);
    if (Reflect)
        copy.Reflection();
}

// ---------------------------------------------------------------------------------------------------------
// Opacity masks

void CopyByMaskAlpha(TRect DestRect, TRect SrcRect, TBitmap* Dest, TBitmap* Mask, bool UseParent,
                     const TBgCacheInfo& BgInfo, TBitmap* Src) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src), m = SurfaceOf(Mask);
    Copy c;
    if (m.Width == 0 || !CutPair(DestRect, SrcRect, d, s, c))
        return;
    // The opacity rows start here. An odd mask height gives the extra row to the lower part: 7
    // rows split into 3 and 4.
    const int32_t half = m.Height / 2;
    // CutPair knows only two surfaces, so the mask's limits are applied afterwards. They can bring
    // the size below 1, hence the second test.
    c.w = std::min(c.w, m.Width - c.sx);
    c.h = std::min(c.h, m.Height - half - c.sy);
    if (c.w < 1 || c.h < 1)
        return;
    const bool ready = BgInfo.Ready;
    // The mask counts too: if the destination shares memory with either input, the scalar kernel
    // is used and the single block pass is ruled out.
    const bool aliased = d.Start == s.Start || d.Start == m.Start;
    auto mix = aliased ? &kernels::MaskMixScalar : &kernels::MaskMix;
    const uint32_t fill = SwapRedBlue(uint32_t(BgInfo.FillColor));
    // Ready alone mixes key pixels like any other; only Ready with UseParent and UseParent alone have
    // more to do per pixel afterwards.
    const bool keepKeys = !(ready && !UseParent);
    const bool mixOnly = !UseParent;
    // The same shortcut as in ForRows, written out because three surfaces must agree in layout and
    // row direction.
    if (mixOnly && !aliased && c.h > 1 && Contiguous(d, c.dx, c.w) && Contiguous(s, c.sx, c.w) &&
        Contiguous(m, c.sx, c.w) && d.Stride == s.Stride && s.Stride == m.Stride) {
        const int32_t last = d.Stride < 0 ? c.h - 1 : 0;
        mix(d.PixelAddress(0, c.dy + last), s.PixelAddress(0, c.sy + last),
            m.PixelAddress(0, c.sy + half + last), c.w * c.h, keepKeys);
        return;
    }
    ParentPixels parent(BgInfo);
    for (int32_t y = 0; y < c.h; ++y) {
        uint8_t* drow = d.PixelAddress(c.dx, c.dy + y);
        const uint8_t* srow = s.PixelAddress(c.sx, c.sy + y);
        mix(drow, srow, m.PixelAddress(c.sx, c.sy + y + half), c.w, keepKeys);
        if (mixOnly)
            continue;
        // Reached only with UseParent, when keepKeys is true: the kernel has left key pixels alone
        // and this pass completes them.
        for (int32_t x = 0; x < c.w; ++x) {
            uint8_t* dp = drow + 4 * x;
            const bool key = LoadPixelBytes(srow + 4 * x) == KeyPixel;
            if (!ready) {
                if (key)
                    StorePixelBytes(dp, fill);
                continue;
            }
            uint32_t p;
            // The mix keeps the destination's alpha, so mixed pixels are made opaque here. A key
            // pixel outside the parent keeps both its colour and its alpha.
            if (!key)
                dp[3] = 255;
            else if (parent.Read(c.dx + x, c.dy + y, p))
                StorePixelBytes(dp, p | 0xFF000000u);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Keyed copies

void DrawMaskColored(TBitmap* Dest, TBitmap* Src, int32_t X, TColor Key, int32_t Y) {
    if (!Dest || !Src || Src->Width() < 1 || Src->Height() < 1)
        return;
    TacFast32 d = SurfaceOf(Dest);
    if (d.Width == 0)
        return;
    const bool wide = Src->PixelFormat() == vcl::pf32bit;
    // Changes the caller's bitmap, but only once Dest is known to be usable. Anything not pf32bit
    // is then read as three bytes per pixel.
    if (!wide)
        Src->SetPixelFormat(vcl::pf24bit);
    // Against a 32-bit source the top byte counts too, so a key with top byte 0 matches only
    // pixels of alpha 0. For a 24-bit source that byte is masked off.
    const uint32_t key = SwapRedBlue(uint32_t(Key));
    // Source columns from x0 up to but not including x1: an X of -3 starts at column 3, which
    // lands on destination column 0.
    const int32_t x0 = std::max(0, -X), x1 = std::min<int64_t>(Src->Width(), int64_t(d.Width) - X);
    const int32_t y0 = std::max(0, -Y), y1 = std::min<int64_t>(Src->Height(), int64_t(d.Height) - Y);
    if (x1 <= x0 || y1 <= y0)
        return;
    if (wide) {
        ForRows(d, X + x0, Y + y0, SurfaceOf(Src), x0, y0, x1 - x0, y1 - y0,
                [key](uint8_t* dr, const uint8_t* sr, int n) {
                    kernels::CopyUnlessKey(dr, sr, n, key, 0xFFFFFFFFu, 0xFF000000u);
                });
        return;
    }
    for (int32_t y = y0; y < y1; ++y) {
        const auto* srow = static_cast<const uint8_t*>(Src->ScanLine(y));
        uint8_t* drow = d.PixelAddress(X + x0, Y + y);
        for (int32_t x = x0; x < x1; ++x, drow += 4) {
            const uint8_t* sp = srow + 3 * x;
            // Put together byte by byte, because a four-byte load would take in part of the next
            // pixel and could run past the end of the row.
            const uint32_t v = uint32_t(sp[0]) | uint32_t(sp[1]) << 8 | uint32_t(sp[2]) << 16;
            if (v != (key & 0xFFFFFFu))
                StorePixelBytes(drow, v | 0xFF000000u);
        }
    }
}

void DrawAlphaGlyph(TBitmap* Dest, TBitmap* Src, int32_t X, bool UseParent, const TBgCacheInfo& BgInfo,
                    TColor Key, TRect SrcRect, int32_t Y) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src);
    InclusiveCopy c;
    if (!CutInclusive(SrcRect, X, Y, s, d, c))
        return;
    const uint32_t key = SwapRedBlue(uint32_t(Key)) & 0xFFFFFFu;
    const uint32_t fill = SwapRedBlue(uint32_t(BgInfo.FillColor));
    const bool fromParent = UseParent && BgInfo.Ready;
    // When the parent itself is being drawn, its key pixels have no other background to take, so
    // they are skipped.
    const bool srcIsParent = Src == BgInfo.Bitmap;
    ParentPixels parent(BgInfo);
    for (int32_t y = c.sy0; y <= c.sy1; ++y)
        for (int32_t x = c.sx0; x <= c.sx1; ++x) {
            const uint32_t v = LoadPixelBytes(s.PixelAddress(x, y));
            const bool isKey = (v & 0xFFFFFFu) == key;
            const int32_t dx = x + c.ox, dy = y + c.oy;
            uint8_t* dp = d.PixelAddress(dx, dy);
            uint32_t p;
            if (fromParent) {
                if (!isKey)
                    StorePixelBytes(dp, v | 0xFF000000u);
                else if (!srcIsParent && parent.Read(dx, dy, p))
                    StorePixelBytes(dp, p | 0xFF000000u);
            } else if (BgInfo.Ready) {
                // The source's alpha goes along with the colour here, while the parent branch
                // forces 255.
                if (!isKey)
                    StorePixelBytes(dp, v);
            } else {
                // The only branch that writes every pixel, and it also serves UseParent when the
                // parent is not ready.
                StorePixelBytes(dp, isKey ? fill : v);
            }
        }
}

void CopyExceptKeyColor(TBitmap* Dest, TBitmap* Src, int32_t X, const TBgCacheInfo& /*BgInfo*/, TColor Key,
                        TRect SrcRect, int32_t Y) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src);
    InclusiveCopy c;
    if (!CutInclusive(SrcRect, X, Y, s, d, c))
        return;
    const uint32_t key = SwapRedBlue(uint32_t(Key)) & 0xFFFFFFu;
    auto row = Dest == Src ? &kernels::CopyUnlessKeyScalar : &kernels::CopyUnlessKey;
    // The cut bounds are inclusive, hence the + 1 on both sizes.
    ForRows(d, c.sx0 + c.ox, c.sy0 + c.oy, s, c.sx0, c.sy0, c.sx1 - c.sx0 + 1, c.sy1 - c.sy0 + 1,
            [&](uint8_t* dr, const uint8_t* sr, int n) { row(dr, sr, n, key, 0xFFFFFFu, 0); });
}

// ---------------------------------------------------------------------------------------------------------
// Mask-driven blends

void BlendByMaskBitmap(TBitmap* Dest, TBitmap* Src1, TBitmap* Src2, uint8_t W, TBitmap* Mask) {
    // A nil mask and an unusable one both give Width 0, so Mask itself is tested to tell constant
    // weight from an error.
    TacFast32 d = SurfaceOf(Dest), s1 = SurfaceOf(Src1), s2 = SurfaceOf(Src2), m = SurfaceOf(Mask);
    if (d.Width == 0 || s1.Width == 0 || s2.Width == 0 || (Mask && m.Width == 0))
        return;
    if (!SameSize(Dest, Src1) || !SameSize(Src1, Src2) || (Mask && !SameSize(Dest, Mask)))
        return;
    for (int32_t y = 0; y < d.Height; ++y)
        for (int32_t x = 0; x < d.Width; ++x) {
            uint8_t* dp = d.PixelAddress(x, y);
            const uint8_t *a = s1.PixelAddress(x, y), *b = s2.PixelAddress(x, y);
            for (int ch = 0; ch < 3; ++ch) {
                const uint32_t w = Mask ? m.PixelAddress(x, y)[ch] : W;
                // A negative difference wraps as unsigned, but adding b x 256 brings the sum back
                // to its true value, which is never negative. With a 10, b 200 and w 128, -24320 +
                // 51200 = 26880, and shr 8 gives 105.
                dp[ch] = uint8_t((uint32_t(a[ch] - b[ch]) * w + b[ch] * 256u) >> 8);
            }
        }
}

void BlendAlphaByMask(TBitmap* Dest, TBitmap* Src, TBitmap* Mask, TRect Rect) {
    TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Src), m = SurfaceOf(Mask);
    // A Rect larger than Dest in either direction draws nothing; one that merely lies partly
    // outside is cut below.
    if (d.Width == 0 || s.Width == 0 || m.Width == 0 || Rect.Width() > d.Width || Rect.Height() > d.Height)
        return;
    const int32_t left = std::max<int32_t>(Rect.left, 0), top = std::max<int32_t>(Rect.top, 0);
    // One set of coordinates serves all three bitmaps, so the smallest of them limits the area.
    const int32_t right = std::min<int32_t>({Rect.right, d.Width, s.Width, m.Width});
    const int32_t bottom = std::min<int32_t>({Rect.bottom, d.Height, s.Height, m.Height});
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            const int32_t mk = m.PixelAddress(x, y)[2];
            if (mk == 255)
                continue;
            const uint8_t* sp = s.PixelAddress(x, y);
            const int32_t a = sp[3];
            // Mask 0 is handled apart because the formula would weaken it slightly: alpha 255
            // would become 254. In between, mask 55 and alpha 128 give 200 x 128 shr 8 = 100.
            MixColour(d.PixelAddress(x, y), LoadPixelBytes(sp), mk == 0 ? a : ((255 - mk) * a) >> 8);
        }
}

void BlendColorByMask(TBitmap* Dest, TBitmap* Mask, TColor Colour) {
    TacFast32 d = SurfaceOf(Dest), m = SurfaceOf(Mask);
    if (d.Width == 0 || m.Width == 0 || !SameSize(Dest, Mask))
        return;
    const uint32_t k = SwapRedBlue(uint32_t(Colour));
    const int32_t kb = k & 0xFF, kg = (k >> 8) & 0xFF, kr = (k >> 16) & 0xFF;
    for (int32_t y = 0; y < d.Height; ++y)
        for (int32_t x = 0; x < d.Width; ++x) {
            uint8_t* dp = d.PixelAddress(x, y);
            const uint8_t* mp = m.PixelAddress(x, y);
            // Mask 0 gives the colour itself. Mask 255 nearly keeps the pixel: d 200 over colour 0
            // becomes 200 x 255 / 256 = 199.
            dp[0] = uint8_t(kb + (dp[0] - kb) * mp[0] / 256);
            dp[1] = uint8_t(kg + (dp[1] - kg) * mp[1] / 256);
            // Rounds differently from B and G when the pixel is below the colour. With colour 200,
            // d 0 and mask 255, the line for blue gives 1, while here (51000 + 255) shr 8 is 200
            // and red stays 0. Sharing one formula would change the output.
            dp[2] = uint8_t(kr - ((mp[2] * (kr - dp[2]) + 255) >> 8));
        }
}

} // namespace skin
