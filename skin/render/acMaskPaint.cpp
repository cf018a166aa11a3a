// The mask painters and rectangle routines of a control's 32-bit cache.
#include "skin/render/acMaskPaint.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "skin/core/acUtils.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"
#include "skin/render/acBackground.h"
#include "skin/render/acFast32.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint_Rows.h"
#include "skin/render/acMaskTiles.h"
#include "skin/render/acSurface32.h"
#include "skin/render/acSurface32_Kernels.h"

namespace skin {

using vcl::TBitmap;
using vcl::TPoint;
using vcl::TRect;

namespace {

// Compared as a whole 32-bit value, so a magenta pixel with any other alpha is not a key here.
// Tests that should ignore alpha mask the pixel with 0xFFFFFF and compare it with KeyRgb instead.
constexpr uint32_t KeyPixel = 0x00FF00FFu; // the key with alpha 0, as skin images hold it
// Red and blue are both FF, so the number is the same as a colour value and in pixel order. It can
// be compared with FillColor and with masked pixels without exchanging bytes.
constexpr uint32_t KeyRgb = 0xFF00FFu;

// Right and bottom are exclusive, so touching edges count as inside.
bool Inside(const TRect& Inner, const TRect& Outer) {
    return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
           Inner.bottom <= Outer.bottom;
}

TRect Bounds(const TacFast32& F) {
    return TRect(0, 0, F.Width, F.Height);
}

// ((d - s) x m + s x 256) shr 8, limited to a byte.
uint8_t MixThrough(int32_t d, int32_t s, int32_t m) {
    // m is the share of d that stays: 0 gives s exactly, but 255 does not quite give d. With d =
    // 200 and s = 100, m = 128 gives (12800 + 25600) >> 8 = 150, and m = 255 gives 51100 >> 8 =
    // 199.
    return uint8_t(std::clamp(((d - s) * m + s * 256) >> 8, 0, 255));
}

// A copy of W x H pixels from (Sx, Sy) of a source to (Dx, Dy) of a destination, cut to both and to the
// source's allowed area; negative near edges move both sides in step.
struct Block {
    int32_t dx, dy, sx, sy, w, h;
};

// Returns false when nothing is left. The block has been changed by then, so it must not be used
// after a false result.
bool CutBlock(Block& b, const TRect& DestArea, const TRect& SrcArea) {
    auto nearEdge = [](int32_t& d, int32_t& s, int32_t& n, int32_t dMin, int32_t sMin) {
        // One shift has to satisfy both sides, hence the larger one. With d = -3, s = 10, n = 8
        // and minima 0 and 12, the shifts are 3 and 2; taking 3 gives d = 0, s = 13, n = 5.
        const int32_t shift = std::max(dMin - d, sMin - s);
        if (shift > 0) {
            d += shift;
            s += shift;
            n -= shift;
        }
    };
    nearEdge(b.dx, b.sx, b.w, DestArea.left, SrcArea.left);
    nearEdge(b.dy, b.sy, b.h, DestArea.top, SrcArea.top);
    // The far edges come after the near ones because the room left is measured from the moved
    // start points. The result may be zero or negative, which the return value reports.
    b.w = std::min({b.w, DestArea.right - b.dx, SrcArea.right - b.sx});
    b.h = std::min({b.h, DestArea.bottom - b.dy, SrcArea.bottom - b.sy});
    return b.w > 0 && b.h > 0;
}

// Writes Value (pixel order) into Rect of the surface, cut to it.
void FillPixels(const TacFast32& F, TRect Rect, uint32_t Value) {
    // The cut must come before any address is taken, as the row fill below checks no bounds. An
    // empty result runs no rows.
    Rect = CommonRect(Rect, Bounds(F));
    for (int32_t y = Rect.top; y < Rect.bottom; ++y)
        kernels::Fill32(F.PixelAddress(Rect.left, y), Value, size_t(Rect.Width()));
}

// What PaintMaskOver writes into a key pixel, for a row starting at destination column X.
maskrows::KeyPixels OverKeys(const TBgCacheInfo& BgInfo, const TacFast32& Parent, int32_t X) {
    // A FillColor equal to the key stands for "no colour given". With a ready background the key
    // pixels then come from the parent, otherwise they stay as they are; a real colour is written
    // in both cases, as FillRgb or Fill.
    const bool keyFill = BgInfo.FillColor == int32_t(KeyRgb);
    maskrows::KeyPixels keys;
    keys.fill = ReverseColorBytes(uint32_t(BgInfo.FillColor));
    keys.kind = BgInfo.Ready ? (keyFill ? maskrows::KeyPixels::Parent : maskrows::KeyPixels::FillRgb)
                             : (keyFill ? maskrows::KeyPixels::Leave : maskrows::KeyPixels::Fill);
    // Added in 64 bits so that a large offset cannot overflow. parentRow is not set here: it
    // changes with y, and the callers fill it in for each row.
    keys.parentX = int64_t(X) + BgInfo.X;
    keys.parentWidth = Parent.Width;
    return keys;
}

// The parent's row behind destination row Y; nullptr outside the parent.
const uint8_t* ParentRow(const TBgCacheInfo& BgInfo, const TacFast32& Parent, int32_t Y) {
    // With BgInfo.Y = 20, destination row 5 lies over parent row 25. The pointer is to column 0 of
    // that row, so the horizontal offset is still to be added and checked by whoever reads it.
    const int64_t py = int64_t(Y) + BgInfo.Y;
    return Parent.Width > 0 && py >= 0 && py < Parent.Height ? Parent.PixelAddress(0, int32_t(py)) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Rectangle routines

void FillRectOpaque(TBitmap* Bitmap, const TRect& Rect, vcl::TColor Color) {
    // The colour value is turned into pixel order first; the OR then makes alpha 255 whatever the
    // top byte was.
    FillPixels(SurfaceOf(Bitmap), Rect, ReverseColorBytes(uint32_t(Color)) | 0xFF000000u);
}

void FillFrameStrips(TBitmap* Bitmap, const TRect& Rect, int32_t LeftWidth, int32_t TopHeight,
                     int32_t RightWidth, int32_t BottomHeight, vcl::TColor Color) {
    const TRect& r = Rect;
    FillRectOpaque(Bitmap, TRect(r.left, r.top, r.right, r.top + TopHeight), Color);
    FillRectOpaque(Bitmap, TRect(r.left, r.top + TopHeight, r.left + LeftWidth, r.bottom), Color);
    FillRectOpaque(Bitmap, TRect(r.left + LeftWidth, r.bottom - BottomHeight, r.right, r.bottom), Color);
    FillRectOpaque(Bitmap, TRect(r.right - RightWidth, r.top + TopHeight, r.right, r.bottom - BottomHeight),
                   Color);
}

// Percent is the share of the old pixel that stays: 100 changes nothing, 0 writes the plain
// colour, and 50 turns a channel of 200 under a colour channel of 100 into 150. Alpha is left
// alone.
void ApplyColorToRect(TBitmap* Bitmap, const TRect& Rect, int32_t Percent, vcl::TColor Color) {
    const TacFast32 f = SurfaceOf(Bitmap);
    const TRect r = CommonRect(Rect, Bounds(f));
    if (r.IsEmpty())
        return;
    // System colours are resolved to real channel values before they are split.
    const uint32_t colour = uint32_t(vcl::ColorToRGB(Color));
    const double w = Percent / 100.0;
    // Pixel byte c (B, G, R) mixes with the colour's channel in the same place: red and blue exchanged.
    const int32_t k[3] = {int32_t((colour >> 16) & 0xFF), int32_t((colour >> 8) & 0xFF),
                          int32_t(colour & 0xFF)};
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = f.PixelAddress(r.left, y);
        for (int32_t x = r.left; x < r.right; ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t(std::clamp<int64_t>(vcl::Round(w * p[c] + (1 - w) * k[c]), 0, 255));
    }
}

// Green and alpha stay in place: 0x80112233 becomes 0x80332211. Applying it twice restores the
// input, so it converts in both directions.
uint32_t ExchangeRedBlue(uint32_t Color) {
    return (Color & 0xFF00FF00u) | ((Color >> 16) & 0xFFu) | ((Color & 0xFFu) << 16);
}

// With SkipKey, pixels that equal KeyPixel keep alpha 0. Giving them another alpha would make
// later whole-pixel comparisons with KeyPixel fail, and they would be painted as ordinary magenta.
// Magenta that already has another alpha is not spared.
void SetRectAlpha(TBitmap* Bitmap, const TRect& Rect, uint8_t Alpha, bool SkipKey) {
    const TacFast32 f = SurfaceOf(Bitmap);
    const TRect r = CommonRect(Rect, Bounds(f));
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint8_t* p = f.PixelAddress(r.left, y);
        for (int32_t x = r.left; x < r.right; ++x, p += 4)
            if (!SkipKey || LoadPixelBytes(p) != KeyPixel)
                p[3] = Alpha;
    }
}

void ApplyDisabledKind(TBitmap* Bitmap, TsDisabledKind Kind, vcl::TControl* Control,
                       const TBgCacheInfo& BgInfo, TPoint Offset) {
    if (SurfaceOf(Bitmap).Width == 0)
        return;
    // Graying comes before blending, so only the control's own picture loses its colour. In the
    // other order the background mixed in below would turn gray too.
    if (Kind.Contains(dkGrayed))
        BitmapToGray(Bitmap);
    if (!Kind.Contains(dkBlended))
        return;
    const TRect whole(0, 0, Bitmap->Width(), Bitmap->Height());
    if (BgInfo.Ready) {
        // The bitmap's position in the parent picture is the cached offset plus the caller's
        // Offset.
        const int32_t x = BgInfo.X + Offset.x, y = BgInfo.Y + Offset.y;
        // The source rectangle is given with inclusive right and bottom, hence the - 1: a bitmap
        // 16 wide at x = 10 reads columns 10..25.
        BlendBitmapKeyed(Bitmap, 0, 0, KeyPixel, 0.4, TRect(x, y, x + whole.right - 1, y + whole.bottom - 1),
                         BgInfo.Bitmap);
        return;
    }
    // Without a ready picture a flat colour is used. The key as FillColor means none was given,
    // and then the control's own background colour is taken.
    const vcl::TColor colour =
        BgInfo.FillColor != int32_t(KeyRgb) ? vcl::TColor(BgInfo.FillColor) : ControlBackgroundColor(Control);
    ApplyColorToRect(Bitmap, whole, 50, colour);
}

// ---------------------------------------------------------------------------------------------------------
// Parent background into key-coloured corners

void CopyMaskRegion(TBitmap* Dest, TBitmap* Source, TRect DestRect, TPoint SourcePoint, int32_t MaskIndex,
                    TsSkinManager* Manager, int32_t Corner) {
    // A negative source point is refused as a whole; unlike CutBlock, this routine does not shift
    // the copy.
    if (SourcePoint.x < 0 || SourcePoint.y < 0)
        return;
    const TacFast32 d = SurfaceOf(Dest), s = SurfaceOf(Source);
    if (d.Width == 0 || s.Width == 0)
        return;
    // The deciding pixels: Dest's own, or those of the mask's corner.
    TacFast32 m = d;
    // With MaskIndex -1 the decider is Dest itself: its own key-coloured pixels inside DestRect
    // are the ones replaced.
    TRect decider = Bounds(d);
    TPoint origin(DestRect.left, DestRect.top);
    if (MaskIndex != -1) {
        if (!Manager || !Manager->IsValidMaskIndex(MaskIndex))
            return;
        const TsMaskData& mask = Manager->Tables().Masks[size_t(MaskIndex)];
        m = SurfaceOf(MaskImage(mask));
        decider = MaskImageRect(mask);
        // First column of the right-hand corners within the first frame: R.left = 0, a frame 30
        // wide and WR = 5 give 25. No state is added, so the first frame's corner shape decides
        // whatever state was painted.
        const int32_t right = mask.R.left + MaskFrameWidth(mask) - mask.WR;
        const int32_t bottom = mask.R.top + MaskFrameHeight(mask) - mask.WB;
        const bool atRight = Corner == CornerTopRight || Corner == CornerBottomRight;
        const bool atBottom = Corner == CornerBottomLeft || Corner == CornerBottomRight;
        // Any Corner value that is neither right nor bottom ends up at the top-left corner.
        origin = TPoint(atRight ? right : mask.R.left, atBottom ? bottom : mask.R.top);
    }
    if (m.Width == 0)
        return;
    // The size is limited to what Source still holds to the right of and below SourcePoint.
    // Together with the cut to Dest this keeps both addresses in the loop inside their bitmaps,
    // and a negative size gives an empty area.
    const int32_t cols = std::min<int32_t>(DestRect.Width(), s.Width - SourcePoint.x);
    const int32_t rows = std::min<int32_t>(DestRect.Height(), s.Height - SourcePoint.y);
    const TRect area =
        CommonRect(TRect(DestRect.left, DestRect.top, DestRect.left + cols, DestRect.top + rows), Bounds(d));
    for (int32_t y = area.top; y < area.bottom; ++y)
        for (int32_t x = area.left; x < area.right; ++x) {
            const int32_t ox = x - DestRect.left, oy = y - DestRect.top;
            const int32_t mx = (MaskIndex == -1 ? DestRect.left : origin.x) + ox;
            const int32_t my = (MaskIndex == -1 ? DestRect.top : origin.y) + oy;
            // Positions the mask does not cover decide nothing, so the Dest pixel stays. This
            // happens when DestRect is larger than the rest of the mask image.
            if (mx < decider.left || my < decider.top || mx >= decider.right || my >= decider.bottom)
                continue;
            // Alpha is masked off, so a key pixel whose alpha was changed earlier still counts.
            if ((LoadPixelBytes(m.PixelAddress(mx, my)) & 0xFFFFFFu) != KeyRgb)
                continue;
            // The whole pixel is copied, the source's alpha included.
            StorePixelBytes(d.PixelAddress(x, y),
                            LoadPixelBytes(s.PixelAddress(SourcePoint.x + ox, SourcePoint.y + oy)));
        }
}

// ---------------------------------------------------------------------------------------------------------
// Pieces through an opacity row

namespace {

// A piece of a mask with an opacity row OpacityRow rows below the image: each colour channel
// ((d - s) x m + s x 256) shr 8. Key pixels: UseParent with Ready take the parent's pixel (every written
// pixel gets alpha 255); Ready alone mixes them too; UseParent alone writes FillColor; neither leaves them.
void CopyThroughOpacity(const TacFast32& D, const TacFast32& S, Block B, int32_t OpacityRow, bool UseParent,
                        const TBgCacheInfo& BgInfo) {
    const bool ready = BgInfo.Ready;
    // Keys go through the mix like other pixels only when a background is ready but not asked for.
    // In the UseParent cases the mix leaves them alone and the loop below decides what they
    // become.
    const bool keepKeys = !(ready && !UseParent);
    // Equal start addresses mean the piece is painted into the image it is read from. The scalar
    // mix is used then, and the wide one only for separate surfaces.
    const bool aliased = D.Start == S.Start;
    auto mix = aliased ? &kernels::MaskMixScalar : &maskrows::MaskMixWide;
    const uint32_t fill = ReverseColorBytes(uint32_t(BgInfo.FillColor));
    const TacFast32 parent = ready ? SurfaceOf(BgInfo.Bitmap) : TacFast32();
    for (int32_t y = 0; y < B.h; ++y) {
        uint8_t* drow = D.PixelAddress(B.dx, B.dy + y);
        const uint8_t* srow = S.PixelAddress(B.sx, B.sy + y);
        // The opacity row lies in the same column, OpacityRow rows further down in the same image.
        // That distance is the frame height, so it does not change when the block is cut.
        mix(drow, srow, S.PixelAddress(B.sx, B.sy + y + OpacityRow), B.w, keepKeys);
        if (!UseParent)
            continue;
        // Outside the parent this is null, and key pixels of that row keep what the destination
        // already held, alpha included.
        const uint8_t* prow = ready ? ParentRow(BgInfo, parent, B.dy + y) : nullptr;
        const int64_t px0 = int64_t(B.dx) + BgInfo.X;
        for (int32_t x = 0; x < B.w; ++x) {
            uint8_t* dp = drow + 4 * x;
            const bool key = LoadPixelBytes(srow + 4 * x) == KeyPixel;
            if (!ready) {
                if (key)
                    StorePixelBytes(dp, fill);
            } else if (!key) {
                dp[3] = 255;
            } else if (prow && px0 + x >= 0 && px0 + x < parent.Width) {
                StorePixelBytes(dp, LoadPixelBytes(prow + 4 * (px0 + x)) | 0xFF000000u);
            }
        }
    }
}

// Where the nine parts of one state frame come from and go to.
struct NineSource {
    // x0 and y0 are the frame's top-left corner in the image. fh is both the height of the frame
    // and the distance down to its opacity rows. The border widths are those after shrinking to
    // the destination, so midW and midH must be worked out from them afterwards.
    TBitmap* image;
    TRect imageRect; // the copyable source
    int32_t x0, y0, fh;
    int32_t wl, wt, wr, wb, midW, midH;
};

// Paints the parts of one frame: corners with special care for key pixels, edges and centre tiled
// or stretched. It keeps references to the source description, the mask and the background, so
// these must outlive it. The surfaces are looked up once in the constructor and not again per
// piece.
class NinePainter {
public:
    NinePainter(TBitmap* Dest, const NineSource& Src, const TsMaskData& Mask, const TBgCacheInfo& BgInfo,
                bool CornerMode)
        : dest_(Dest), d_(SurfaceOf(Dest)), s_(SurfaceOf(Src.image)), src_(Src), mask_(Mask), bg_(BgInfo),
          cornerMode_(CornerMode), aliased_(d_.Start == s_.Start),
          parent_(cornerMode_ && bg_.Ready && bg_.Bitmap ? SurfaceOf(bg_.Bitmap) : TacFast32()) {}

    bool Ready() const { return d_.Width > 0 && s_.Width > 0; }

    // A corner: key pixels keep (or take) the background.
    void Corner(int32_t Dx, int32_t Dy, int32_t Sx, int32_t Sy, int32_t W, int32_t H) {
        Block b{Dx, Dy, Sx, Sy, W, H};
        if (!CutBlock(b, Bounds(d_), src_.imageRect))
            return;
        // With an opacity row the whole corner, keys included, is handled by CopyThroughOpacity.
        // The rest of this method is for masks without one.
        if (mask_.MaskType > 0) {
            CopyThroughOpacity(d_, s_, b, src_.fh, cornerMode_, bg_);
            return;
        }
        const bool fromParent = cornerMode_ && bg_.Ready;
        const TacFast32& parent = parent_;
        if (fromParent && bg_.Bitmap && parent.Width == 0) {
            // A parent of another pixel format is read through its canvas.
            DrawAlphaGlyph(dest_, src_.image, b.dx, cornerMode_, bg_, vcl::TColor(KeyRgb),
                           TRect(b.sx, b.sy, b.sx + b.w - 1, b.sy + b.h - 1), b.dy);
            return;
        }
        // When the mask's image is itself the parent picture, keys are left alone, as the parent
        // could only supply pixels of that same image. Without corner mode a ready background also
        // leaves them, and otherwise FillColor is written.
        maskrows::KeyPixels keys;
        if (fromParent)
            keys.kind =
                src_.image == bg_.Bitmap ? maskrows::KeyPixels::Leave : maskrows::KeyPixels::ParentOpaque;
        else
            keys.kind = bg_.Ready ? maskrows::KeyPixels::Leave : maskrows::KeyPixels::Fill;
        keys.fill = ReverseColorBytes(uint32_t(bg_.FillColor));
        // Taken from the block after the cut: if the corner was moved right by the bitmap's edge,
        // the parent column has to move with it.
        keys.parentX = int64_t(b.dx) + bg_.X;
        keys.parentWidth = parent.Width;
        // The parent can share pixels with the destination too, not just the mask image. Either
        // overlap selects the scalar row routine.
        const bool overlap = aliased_ || (parent.Width > 0 && parent.Start == d_.Start);
        auto row = overlap ? &maskrows::CornerRowScalar : &maskrows::CornerRow;
        for (int32_t y = 0; y < b.h; ++y) {
            const int64_t py = int64_t(b.dy) + y + bg_.Y;
            keys.parentRow = parent.Width > 0 && py >= 0 && py < parent.Height
                                 ? parent.PixelAddress(0, int32_t(py))
                                 : nullptr;
            // Taking corners from the parent also passes the full alpha bits. PlanNineRows puts
            // the same value into setBits, and the two must agree or a control would look
            // different depending on the path chosen.
            row(d_.PixelAddress(b.dx, b.dy + y), s_.PixelAddress(b.sx, b.sy + y), b.w,
                fromParent ? 0xFF000000u : 0u, keys);
        }
    }

    // A plain copy of an edge or centre piece.
    void Plain(int32_t Dx, int32_t Dy, int32_t Sx, int32_t Sy, int32_t W, int32_t H) {
        Block b{Dx, Dy, Sx, Sy, W, H};
        if (!CutBlock(b, Bounds(d_), src_.imageRect))
            return;
        // Edges and centre take no background even in corner mode, hence the false and the empty
        // info.
        if (mask_.MaskType > 0) {
            CopyThroughOpacity(d_, s_, b, src_.fh, false, EmptyBgCacheInfo);
            return;
        }
        // Four bytes per pixel, so alpha and key pixels are copied just as they are.
        for (int32_t y = 0; y < b.h; ++y)
            std::copy_n(s_.PixelAddress(b.sx, b.sy + y), 4 * b.w, d_.PixelAddress(b.dx, b.dy + y));
    }

    // Piece (Sx, Sy, W x H) repeated over Strip from its top-left corner, the last row and column cut.
    void Tiled(const TRect& Strip, int32_t Sx, int32_t Sy, int32_t W, int32_t H) {
        // A piece of zero size would keep the loops below from advancing and make the modulo in
        // CopyTiled and MixTiled divide by zero.
        if (W <= 0 || H <= 0)
            return;
        // The fast ways read whole piece rows without cutting them, so the piece must lie
        // completely inside the copyable area and the surfaces must differ. Anything else goes
        // piece by piece through Plain, which cuts each one.
        if (!aliased_ && Inside(TRect(Sx, Sy, Sx + W, Sy + H), src_.imageRect)) {
            if (mask_.MaskType == 0)
                CopyTiled(Strip, Sx, Sy, W, H);
            else
                MixTiled(Strip, Sx, Sy, W, H);
            return;
        }
        // The last piece is shortened to stay in the strip: a strip 25 wide with W = 10 gets
        // pieces of 10, 10 and 5.
        for (int32_t y = Strip.top; y < Strip.bottom; y += H)
            for (int32_t x = Strip.left; x < Strip.right; x += W)
                Plain(x, y, Sx, Sy, std::min(W, Strip.right - x), std::min(H, Strip.bottom - y));
    }

    void Stretched(const TRect& Strip, int32_t Sx, int32_t Sy, int32_t W, int32_t H) {
        // Only the source is cut. What remains of it is still spread over the full strip, so a cut
        // changes the scale and leaves no gap.
        const TRect src = CommonRect(TRect(Sx, Sy, Sx + W, Sy + H), src_.imageRect);
        if (src.IsEmpty() || Strip.IsEmpty())
            return;
        StretchBlt(dest_->Canvas()->Handle(), Strip.left, Strip.top, Strip.Width(), Strip.Height(),
                   src_.image->Canvas()->Handle(), src.left, src.top, src.Width(), src.Height(), SRCCOPY);
    }

private:
    // Tiled for whole pieces copied as they are: every pixel of Strip (cut to the bitmap) takes the piece's
    // pixel at its offset from Strip's corner modulo the piece size, row by row with no cutting per piece.
    void CopyTiled(const TRect& Strip, int32_t Sx, int32_t Sy, int32_t W, int32_t H) {
        const TRect area = CommonRect(Strip, Bounds(d_));
        if (area.IsEmpty())
            return;
        // Keeps the pattern anchored at the strip's corner when its left side is cut off: with
        // Strip.left = -3 and W = 5 the first visible column is piece column 3.
        const int32_t first = (area.left - Strip.left) % W;
        // k is the piece row for y. It starts with the rows cut off at the top taken into account
        // and wraps from H - 1 to 0, so one division is enough for the whole strip.
        for (int32_t y = area.top, k = (area.top - Strip.top) % H; y < area.bottom;
             ++y, k = k + 1 == H ? 0 : k + 1)
            maskrows::LayTiled(d_.PixelAddress(area.left, y), s_.PixelAddress(Sx, Sy + k), W, first,
                               area.Width());
    }

    // Tiled for whole pieces through their opacity row: the piece's rows and opacity rows laid out tiled
    // once across the strip, then each row of the strip mixed with the pair for its piece row in one pass.
    void MixTiled(const TRect& Strip, int32_t Sx, int32_t Sy, int32_t W, int32_t H) {
        const TRect area = CommonRect(Strip, Bounds(d_));
        if (area.IsEmpty())
            return;
        // rows counts the different piece rows that can show up, which is less than H when the
        // visible strip is shorter than the piece.
        const int32_t n = area.Width(), rows = std::min(H, area.Height());
        const int32_t first = (area.left - Strip.left) % W;
        if (rows == area.Height()) {
            // No piece row repeats: laying the rows out first would only double the work.
            for (int32_t y = area.top, k = (area.top - Strip.top) % H; y < area.bottom;
                 ++y, k = k + 1 == H ? 0 : k + 1) {
                const uint8_t* image = s_.PixelAddress(Sx, Sy + k);
                const uint8_t* opacity = s_.PixelAddress(Sx, Sy + k + src_.fh);
                uint8_t* drow = d_.PixelAddress(area.left, y);
                // Only the first run can start in the middle of the piece, so from becomes 0 after
                // it. With W = 10, first = 3 and n = 25 the runs are 7, 10 and 8 pixels.
                for (int32_t x = 0, from = first; x < n; from = 0) {
                    const int32_t count = std::min(W - from, n - x);
                    maskrows::MaskMixWide(drow + 4 * x, image + 4 * from, opacity + 4 * from, count, true);
                    x += count;
                }
            }
            return;
        }
        const size_t rowBytes = size_t(n) * 4;
        // Kept between calls: a control repaints its border often, at the same size.
        thread_local std::vector<uint8_t> scratch;
        // The buffer only grows, and each thread has its own. Old contents do no harm because each
        // row used below is laid out before it is read. The first half holds image rows and the
        // second opacity rows: n = 100 and rows = 8 need 3200 bytes each.
        if (scratch.size() < 2 * size_t(rows) * rowBytes)
            scratch.resize(2 * size_t(rows) * rowBytes);
        uint8_t* image = scratch.data();
        uint8_t* opacity = image + size_t(rows) * rowBytes;
        for (int32_t j = 0; j < rows; ++j) {
            // Entry j belongs to visible row j, not to piece row j, so the painting loop can start
            // at 0 even when the top of the strip is cut off.
            const int32_t k = (area.top + j - Strip.top) % H;
            maskrows::LayTiled(image + j * rowBytes, s_.PixelAddress(Sx, Sy + k), W, first, n);
            maskrows::LayTiled(opacity + j * rowBytes, s_.PixelAddress(Sx, Sy + k + src_.fh), W, first, n);
        }
        // rows equals H here, because the case of a strip no taller than the piece has returned
        // above. Wrapping j at rows therefore repeats the piece with its true period.
        for (int32_t y = area.top, j = 0; y < area.bottom; ++y, j = j + 1 == rows ? 0 : j + 1)
            maskrows::MaskMixWide(d_.PixelAddress(area.left, y), image + j * rowBytes, opacity + j * rowBytes,
                                  n, true);
    }

    // Members are initialised in the order declared here, not in that of the constructor's list.
    // aliased_ reads d_ and s_, and parent_ reads cornerMode_ and bg_, so those have to stay in
    // front of them.
    TBitmap* dest_;
    TacFast32 d_, s_;
    const NineSource& src_;
    const TsMaskData& mask_;
    const TBgCacheInfo& bg_;
    bool cornerMode_;
    bool aliased_;     // painting into the mask's own image
    TacFast32 parent_; // the parent's pixels when corners take them
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// The nine-part painter

namespace {

// Shared by the three entry points below so that they refuse the same input. Bit 2 of DrawMode
// leaves state 0 unpainted. A positive ImageCount is also what makes clamping State to
// 0..ImageCount - 1 valid, since std::clamp needs its low bound not above the high one.
bool NothingToPaint(TBitmap* Bitmap, const TRect& Rect, const TsMaskData& Mask, int32_t State) {
    return !Bitmap || (State == 0 && (Mask.DrawMode & 2) != 0) || Rect.Width() < 2 || Rect.Height() < 2 ||
           !Mask.Manager || Mask.ImageCount <= 0;
}

} // namespace

void PaintSkinMask(TBitmap* Bitmap, const TRect& Rect, uint8_t /*BorderMode*/, const TBgCacheInfo& BgInfo,
                   const TsMaskData& Mask, int32_t State, int32_t CornerMode, const void* /*Reserved*/) {
    if (NothingToPaint(Bitmap, Rect, Mask, State))
        return;
    // A control's border is repainted often and mostly small: a row at a time saves the cost per piece.
    maskrows::NineRows rows;
    // False means only that the case does not suit the row painter, not that there is nothing to
    // paint. The piece painter then does the work and makes its own checks.
    if (PlanNineRows(rows, Bitmap, Rect, BgInfo, Mask, State, CornerMode))
        maskrows::PaintNineRows(rows);
    else
        PaintSkinMaskPieces(Bitmap, Rect, BgInfo, Mask, State, CornerMode);
}

// Fills Rows and paints nothing. All tests come before the first write, so Rows is untouched after
// a false result. The plan holds plain addresses into the destination, the mask image and the
// parent, so these bitmaps must not be freed or resized until it has been painted.
bool PlanNineRows(maskrows::NineRows& Rows, TBitmap* Bitmap, const TRect& Rect, const TBgCacheInfo& BgInfo,
                  const TsMaskData& Mask, int32_t State, int32_t CornerMode) {
    using Keys = maskrows::KeyPixels;
    // Stretched edges (bit 1 of DrawMode without an opacity row) have no form in the plan, and
    // negative border widths would put parts outside the frame.
    if (NothingToPaint(Bitmap, Rect, Mask, State) || ((Mask.DrawMode & 1) != 0 && Mask.MaskType == 0) ||
        std::min({Mask.WL, Mask.WT, Mask.WR, Mask.WB}) < 0)
        return false;
    TBitmap* image = MaskImage(Mask);
    const TacFast32 d = SurfaceOf(Bitmap), s = SurfaceOf(image);
    const int32_t fw = MaskFrameWidth(Mask), fh = MaskFrameHeight(Mask);
    // The plan's addresses are not cut later, so Rect has to lie completely inside the bitmap.
    // Painting into the mask's own image is also left to the piece painter.
    if (d.Width == 0 || s.Width == 0 || fw <= 0 || fh <= 0 || d.Start == s.Start || !Inside(Rect, Bounds(d)))
        return false;
    int32_t wl = Mask.WL, wt = Mask.WT, wr = Mask.WR, wb = Mask.WB;
    ShrinkPair(wl, wr, Rect.Width());
    ShrinkPair(wt, wb, Rect.Height());
    // Tested after shrinking, against the frame as well as the destination. This guarantees that
    // midW, midH and the middle of the destination are not negative below.
    if (wl + wr > std::min(fw, Rect.Width()) || wt + wb > std::min(fh, Rect.Height()))
        return false;
    // Frames lie side by side. A state past the end takes the last one: with 3 frames of width 20
    // and State = 5 the column is R.left + 40.
    const int32_t x0 = Mask.R.left + fw * std::clamp<int32_t>(State, 0, Mask.ImageCount - 1);
    if (!Inside(TRect(x0, Mask.R.top, x0 + fw, Mask.R.top + fh), MaskImageRect(Mask)))
        return false;
    const bool ready = BgInfo.Ready, fromParent = CornerMode != 0 && ready;
    const TacFast32 parent = fromParent && BgInfo.Bitmap ? SurfaceOf(BgInfo.Bitmap) : TacFast32();
    // A parent of another pixel format is read through its canvas, piece by piece.
    if ((parent.Width > 0 && parent.Start == d.Start) ||
        (Mask.MaskType == 0 && fromParent && BgInfo.Bitmap && parent.Width == 0))
        return false;

    maskrows::NinePlan& p = Rows.plan;
    p.dst = d.PixelAddress(Rect.left, Rect.top);
    p.dstStride = d.Stride;
    p.frame = s.PixelAddress(x0, Mask.R.top);
    p.frameStride = s.Stride;
    // Distance in bytes from an image row to its opacity row: fh = 20 and a stride of 400 give
    // 8000. It is 0 for a mask without opacity rows.
    p.opacity = Mask.MaskType > 0 ? ptrdiff_t(fh) * s.Stride : 0;
    p.width = Rect.Width();
    p.wl = wl;
    p.wr = wr;
    // Width of the frame's middle, that is, of the piece to repeat, and not of the gap to be
    // filled in the destination.
    p.midW = fw - wl - wr;
    p.centre = (Mask.DrawMode & 4) != 0;
    maskrows::CornerRule& c = p.corner;
    c.keys.fill = ReverseColorBytes(uint32_t(BgInfo.FillColor));
    c.keys.parentX = int64_t(Rect.left) + BgInfo.X;
    c.keys.parentWidth = parent.Width;
    c.keys.parentRow = nullptr;
    c.setBits = fromParent ? 0xFF000000u : 0u;
    if (Mask.MaskType == 0) {
        // The same choice as in NinePainter::Corner; a change to one has to be made in the other.
        c.keys.kind = fromParent ? (image == BgInfo.Bitmap ? Keys::Leave : Keys::ParentOpaque)
                                 : (ready ? Keys::Leave : Keys::Fill);
        c.mixKeys = false;
    } else {
        // Mirrors CopyThroughOpacity: corner mode takes the parent when it is ready and FillColor
        // when it is not, otherwise keys are left. mixKeys is the opposite of keepKeys there, true
        // only for a ready background without corner mode.
        c.keys.kind = CornerMode != 0 ? (ready ? Keys::ParentOpaque : Keys::Fill) : Keys::Leave;
        c.mixKeys = ready && CornerMode == 0;
    }
    p.parent = parent.Width > 0 ? parent.Start : nullptr;
    p.parentStride = parent.Stride;
    // Parent row behind the first row of Rect. It may be negative or past the end, which is why
    // the parent's height goes into the plan too.
    p.parentTop = int64_t(Rect.top) + BgInfo.Y;
    p.parentHeight = parent.Height;
    const int32_t midH = fh - wt - wb;
    // Each band gives its first destination row, its row count, its first frame row, the number of
    // frame rows to repeat and whether corners are in it. Rect height 50, fh = 20 and wt = wb = 4
    // give rows 0..3 from frame row 0, 42 rows from frame row 4 repeating every 12, and rows
    // 46..49 from frame row 16. The max with 1 keeps the repeat count of an empty part from being
    // 0.
    Rows.bands[0] = maskrows::NineBand{0, wt, 0, std::max(wt, 1), true};
    Rows.bands[1] =
        maskrows::NineBand{wt, midH > 0 ? Rect.Height() - wt - wb : 0, wt, std::max(midH, 1), false};
    Rows.bands[2] = maskrows::NineBand{Rect.Height() - wb, wb, fh - wb, std::max(wb, 1), true};
    return true;
}

void PaintSkinMaskPieces(TBitmap* Bitmap, const TRect& Rect, const TBgCacheInfo& BgInfo,
                         const TsMaskData& Mask, int32_t State, int32_t CornerMode) {
    if (NothingToPaint(Bitmap, Rect, Mask, State))
        return;
    // x0, midW and midH start as 0 and are filled in below, once the borders have been shrunk and
    // the frame is known.
    NineSource n{MaskImage(Mask),
                 MaskImageRect(Mask),
                 0,
                 Mask.R.top,
                 MaskFrameHeight(Mask),
                 Mask.WL,
                 Mask.WT,
                 Mask.WR,
                 Mask.WB,
                 0,
                 0};
    ShrinkPair(n.wl, n.wr, Rect.Width());
    ShrinkPair(n.wt, n.wb, Rect.Height());
    const int32_t fw = MaskFrameWidth(Mask);
    // What the shrunken borders leave of the frame: width 30 with borders of 5 and 5 gives 20.
    // Borders given up in shrinking therefore become part of the middle piece. A negative value
    // means the borders do not fit the frame, and nothing is painted.
    n.midW = fw - n.wl - n.wr;
    n.midH = n.fh - n.wt - n.wb;
    if (!n.image || fw <= 0 || n.fh <= 0 || n.midW < 0 || n.midH < 0)
        return;
    n.x0 = Mask.R.left + fw * std::clamp<int32_t>(State, 0, Mask.ImageCount - 1);
    NinePainter paint(Bitmap, n, Mask, BgInfo, CornerMode != 0);
    if (!paint.Ready())
        return;

    const TRect& r = Rect;
    const int32_t right = n.x0 + n.wl + n.midW, bottom = n.y0 + n.fh - n.wb; // source of right, bottom parts
    // May be empty when the borders fill the whole destination; the strips built from it then
    // paint nothing.
    const TRect inner(r.left + n.wl, r.top + n.wt, r.right - n.wr, r.bottom - n.wb);
    // Stretching copies plain pixels and cannot mix through an opacity row, so masks that have one
    // are tiled even when bit 1 is set.
    const bool stretch = (Mask.DrawMode & 1) != 0 && Mask.MaskType == 0;
    auto edge = [&](const TRect& strip, int32_t sx, int32_t sy, int32_t w, int32_t h) {
        if (stretch)
            paint.Stretched(strip, sx, sy, w, h);
        else
            paint.Tiled(strip, sx, sy, w, h);
    };

    paint.Corner(r.left, r.top, n.x0, n.y0, n.wl, n.wt);
    if (n.midH > 0)
        edge(TRect(r.left, inner.top, inner.left, inner.bottom), n.x0, n.y0 + n.wt, n.wl, n.midH);
    if (n.midW > 0)
        edge(TRect(inner.left, r.top, inner.right, inner.top), n.x0 + n.wl, n.y0, n.midW, n.wt);
    paint.Corner(r.left, inner.bottom, n.x0, bottom, n.wl, n.wb);
    if (n.midW > 0)
        edge(TRect(inner.left, inner.bottom, inner.right, r.bottom), n.x0 + n.wl, bottom, n.midW, n.wb);
    paint.Corner(inner.right, inner.bottom, right, bottom, n.wr, n.wb);
    paint.Corner(inner.right, r.top, right, n.y0, n.wr, n.wt);
    if (n.midH > 0)
        edge(TRect(inner.right, inner.top, r.right, inner.bottom), right, n.y0 + n.wt, n.wr, n.midH);
    // The centre is optional: without bit 4 of DrawMode the destination keeps its pixels there. It
    // also needs a middle in both directions, since there is otherwise no piece to repeat.
    if ((Mask.DrawMode & 4) != 0 && n.midW > 0 && n.midH > 0)
        edge(inner, n.x0 + n.wl, n.y0 + n.wt, n.midW, n.midH);
}

// ---------------------------------------------------------------------------------------------------------
// One frame at a point

void DrawMaskPiece(TBitmap* Bitmap, TBitmap* Src, TPoint Point, int32_t State, int32_t Mode,
                   const TsMaskData& Mask) {
    const int32_t fw = MaskFrameWidth(Mask), fh = MaskFrameHeight(Mask);
    const TacFast32 d = SurfaceOf(Bitmap), s = SurfaceOf(Src);
    if (d.Width == 0 || s.Width == 0 || fw <= 0 || fh <= 0 || Mask.ImageCount <= 0)
        return;
    const int32_t frame = fw * std::clamp<int32_t>(State, 0, Mask.ImageCount - 1);
    Block b{Point.x, Point.y, Mask.R.left + frame, Mask.R.top, fw, fh};
    // The cut uses the area of Src, which can be the mask's own bitmap instead of the shared
    // image.
    if (!CutBlock(b, Bounds(d), MaskImageRect(Mask, Src)))
        return;
    if (Mask.MaskType == 0) {
        CopyExceptKeyColor(Bitmap, Src, b.dx, EmptyBgCacheInfo, vcl::TColor(KeyRgb),
                           TRect(b.sx, b.sy, b.sx + b.w - 1, b.sy + b.h - 1), b.dy);
        return;
    }
    // The loop below reads and writes the fourth byte of each pixel as alpha.
    if (Bitmap->PixelFormat() != vcl::pf32bit)
        return;
    // Any mode but 1 adds 100 to the share of the destination, so the piece looks fainter. With d
    // = 200, s = 100 and a mask byte of 128, mode 1 gives 150, while the others mix with 228 and
    // give 189.
    const int32_t lighter = Mode == 1 ? 0 : 100;
    for (int32_t y = 0; y < b.h; ++y)
        for (int32_t x = 0; x < b.w; ++x) {
            const uint8_t* ip = s.PixelAddress(b.sx + x, b.sy + y);
            const uint8_t* mp = s.PixelAddress(b.sx + x, b.sy + y + fh);
            // A mask byte of 255 means the destination shows through fully. Skipping it is more
            // than a shortcut: mixing with 255 could still lower a channel by one, such as 200
            // over 100 to 199.
            if (LoadPixelBytes(ip) == KeyPixel || mp[2] == 255)
                continue;
            uint8_t* dp = d.PixelAddress(b.dx + x, b.dy + y);
            for (int c = 0; c < 3; ++c)
                dp[c] = MixThrough(dp[c], ip[c], std::min(mp[c] + lighter, 255));
            // The piece covers its share of what was still transparent: alpha 100 under a mask
            // byte of 155 becomes 100 + 100 x 155 / 255 = 160. The sum cannot pass 255. The mask
            // byte is used here without the added 100.
            dp[3] = uint8_t(dp[3] + (255 - mp[2]) * (255 - dp[3]) / 255);
        }
}

void DrawSkinMask(TBitmap* Bitmap, TPoint Point, int32_t State, int32_t Mode, const TsMaskData& Mask,
                  const TBgCacheInfo& BgInfo) {
    if (!Bitmap || Mask.ImageCount <= 0)
        return;
    if (Mask.Bmp) {
        // A mask's own bitmap is used only when it holds the whole of R. If it is too small
        // nothing is drawn, and the shared image is not tried in its place.
        if (Mask.Bmp->Width() >= Mask.R.right && Mask.Bmp->Height() >= Mask.R.bottom)
            DrawMaskPiece(Bitmap, Mask.Bmp.get(), Point, State, Mode, Mask);
        return;
    }
    if (!Mask.Manager)
        return;
    TBitmap* master = MaskImage(Mask);
    if (Mask.MaskType > 0) {
        DrawMaskPiece(Bitmap, master, Point, State, Mode, Mask);
        return;
    }
    const int32_t fw = MaskFrameWidth(Mask), fh = MaskFrameHeight(Mask);
    Block b{Point.x,    Point.y, Mask.R.left + fw * std::clamp<int32_t>(State, 0, Mask.ImageCount - 1),
            Mask.R.top, fw,      fh};
    if (!CutBlock(b, Bounds(SurfaceOf(Bitmap)), MaskImageRect(Mask)))
        return;
    // Both drawing routines below get right and bottom as inclusive, hence the - 1 after the cut.
    const TRect src(b.sx, b.sy, b.sx + b.w - 1, b.sy + b.h - 1);
    // BgInfo matters only for mode 1 of a mask without opacity rows; other modes blend the frame
    // with the factor 0.5 and skip the key.
    if (Mode == 1)
        DrawAlphaGlyph(Bitmap, master, b.dx, true, BgInfo, vcl::TColor(KeyRgb), src, b.dy);
    else
        BlendBitmapKeyed(Bitmap, b.dx, b.dy, KeyPixel, 0.5, src, master);
}

// ---------------------------------------------------------------------------------------------------------
// A piece over a background

void PaintMaskOver(const TRect& DestRect, const TRect& SourceRect, TBitmap* Bitmap,
                   const TBgCacheInfo& BgInfo, const TsMaskData& Mask) {
    // Masks without an opacity row are not painted here at all.
    if (Mask.MaskType <= 0)
        return;
    const TacFast32 d = SurfaceOf(Bitmap), s = SurfaceOf(MaskImage(Mask));
    if (d.Width == 0 || s.Width == 0)
        return;
    // The smaller size of the two rectangles counts, so a piece is neither stretched nor repeated;
    // PaintMaskOverTiled does the repeating.
    Block b{DestRect.left,
            DestRect.top,
            SourceRect.left,
            SourceRect.top,
            std::min(DestRect.Width(), SourceRect.Width()),
            std::min(DestRect.Height(), SourceRect.Height())};
    if (!CutBlock(b, Bounds(d), MaskImageRect(Mask)))
        return;
    const int32_t fh = MaskFrameHeight(Mask);
    const TacFast32 parent = BgInfo.Ready ? SurfaceOf(BgInfo.Bitmap) : TacFast32();
    // Built from the column after the cut, so that the parent pixels stay in line with the
    // destination.
    maskrows::KeyPixels keys = OverKeys(BgInfo, parent, b.dx);
    const bool overlap = d.Start == s.Start || (parent.Width > 0 && parent.Start == d.Start);
    auto row = overlap ? &maskrows::MaskOverRowScalar : &maskrows::MaskOverRow;
    for (int32_t y = 0; y < b.h; ++y) {
        keys.parentRow = ParentRow(BgInfo, parent, b.dy + y);
        row(d.PixelAddress(b.dx, b.dy + y), s.PixelAddress(b.sx, b.sy + y),
            s.PixelAddress(b.sx, b.sy + y + fh), b.w, keys);
    }
}

// False means nothing was painted and the caller has to find another way. True is also the answer
// for an area outside the bitmap, where there is nothing to do. The piece is the mask's first
// frame, repeated from the corner of Area.
bool PaintMaskOverTiled(TBitmap* Bitmap, const TRect& Area, const TBgCacheInfo& BgInfo,
                        const TsMaskData& Mask) {
    const TacFast32 d = SurfaceOf(Bitmap), s = SurfaceOf(MaskImage(Mask));
    const int32_t pw = MaskFrameWidth(Mask), ph = MaskFrameHeight(Mask);
    const TacFast32 parent = BgInfo.Ready ? SurfaceOf(BgInfo.Bitmap) : TacFast32();
    // Only the routines for separate surfaces are used below, so any overlap with the mask image
    // or the parent is refused. The frame must also lie completely inside the image, since its
    // rows are read without cutting.
    if (Mask.MaskType <= 0 || d.Width == 0 || s.Width == 0 || pw <= 0 || ph <= 0 || d.Start == s.Start ||
        (parent.Width > 0 && parent.Start == d.Start) ||
        !Inside(TRect(Mask.R.left, Mask.R.top, Mask.R.left + pw, Mask.R.top + ph), MaskImageRect(Mask)))
        return false;
    const TRect area = CommonRect(Area, Bounds(d));
    if (area.IsEmpty())
        return true;
    const int32_t n = area.Width(), rows = std::min(ph, area.Height());
    const size_t rowBytes = size_t(n) * 4;
    thread_local std::vector<uint8_t> scratch; // kept between calls, as in NinePainter::MixTiled
    if (scratch.size() < 2 * size_t(rows) * rowBytes)
        scratch.resize(2 * size_t(rows) * rowBytes);
    uint8_t* image = scratch.data();
    uint8_t* opacity = image + size_t(rows) * rowBytes;
    // Measured from Area before the cut, so the pattern does not shift when part of the area lies
    // outside the bitmap.
    const int32_t first = (area.left - Area.left) % pw;
    // A piece row without the key needs no pass for key pixels.
    thread_local std::vector<uint8_t> keyed;
    // assign resets the flags as well as the size, because the vector still holds those of the
    // last call.
    keyed.assign(size_t(rows), 0);
    for (int32_t j = 0; j < rows; ++j) {
        const int32_t k = (area.top + j - Area.top) % ph;
        const uint8_t* pieceRow = s.PixelAddress(Mask.R.left, Mask.R.top + k);
        // The scan covers the whole piece row, even columns a narrow area does not show. A key
        // found there costs only the slower pass and does not change the result.
        for (int32_t x = 0; x < pw && !keyed[size_t(j)]; ++x)
            keyed[size_t(j)] = LoadPixelBytes(pieceRow + 4 * x) == KeyPixel;
        maskrows::LayTiled(image + j * rowBytes, s.PixelAddress(Mask.R.left, Mask.R.top + k), pw, first, n);
        maskrows::LayTiled(opacity + j * rowBytes, s.PixelAddress(Mask.R.left, Mask.R.top + k + ph), pw,
                           first, n);
    }
    maskrows::KeyPixels keys = OverKeys(BgInfo, parent, area.left);
    // When the area is shorter than the piece, rows is the area's height and the loop ends before
    // j wraps; otherwise rows is the piece height and the wrap repeats the piece.
    for (int32_t y = area.top, j = 0; y < area.bottom; ++y, j = j + 1 == rows ? 0 : j + 1) {
        uint8_t* drow = d.PixelAddress(area.left, y);
        if (!keyed[size_t(j)]) {
            maskrows::MaskMixWide(drow, image + j * rowBytes, opacity + j * rowBytes, n, true);
            continue;
        }
        keys.parentRow = ParentRow(BgInfo, parent, y);
        maskrows::MaskOverRow(drow, image + j * rowBytes, opacity + j * rowBytes, n, keys);
    }
    return true;
}

} // namespace skin

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// The parent through a cache's corners

void PaintBorderCorners(TsCommonData& SkinData, int32_t State) {
    TsSkinManager* manager = SkinData.SkinManager();
    vcl::TControl* owner = SkinData.HostControl();
    const TacFast32 cache = SurfaceOf(SkinData.LookCache.get());
    if (!manager || !manager->IsValidMaskIndex(SkinData.BorderMaskIndex) || !owner || cache.Width == 0)
        return;
    TParentBgRequest answer;
    if (owner->Parent()) {
        RequestCtrlBackground(answer, owner->Parent(), false);
    } else if (auto* windowed = dynamic_cast<vcl::TWinControl*>(owner)) {
        // A control without a VCL parent can still sit in a foreign window. HandleAllocated is
        // asked first because in the VCL reading Handle creates the window when it does not exist
        // yet.
        if (!windowed->HandleAllocated() || !GetParent(windowed->Handle()))
            return;
        RequestWndBackground(answer, GetParent(windowed->Handle()), false);
    } else {
        return;
    }
    // A copy, so the values filled in below stay out of the manager's tables.
    TsMaskData mask = manager->Tables().Masks[size_t(SkinData.BorderMaskIndex)];
    // A mask with its own bitmap but no frame count is read as three frames with opacity rows that
    // take up the whole bitmap. This has to happen before the image, its rectangle and the frame
    // size are asked for.
    if (mask.Bmp && mask.ImageCount == 0) {
        mask.MaskType = 1;
        mask.ImageCount = 3;
        mask.R = TRect(0, 0, mask.Bmp->Width(), mask.Bmp->Height());
    }
    const TacFast32 image = SurfaceOf(MaskImage(mask));
    const TRect imageRect = MaskImageRect(mask);
    const int32_t fw = MaskFrameWidth(mask), fh = MaskFrameHeight(mask);
    if (image.Width == 0 || fw <= 0 || fh <= 0 || mask.ImageCount <= 0)
        return;
    const bool fromParent = answer.AnswerKind == 2 && answer.Bitmap;
    const TacFast32 parent = fromParent ? SurfaceOf(answer.Bitmap) : TacFast32();
    // From cache to parent coordinates: the offset of the parent's answer plus the control's
    // position in it. With OffsetX = 4 and Left = 10, cache column 3 shows parent column 17.
    const int32_t offsetX = answer.OffsetX + owner->Left(), offsetY = answer.OffsetY + owner->Top();
    const uint32_t colour = uint32_t(vcl::ColorToRGB(vcl::TColor(answer.Color)));
    // Filling with the key colour would put the key back where it already is, so there is nothing
    // to gain.
    if (!fromParent && (colour & 0xFFFFFFu) == KeyRgb)
        return;
    // With opacity rows the cache's own alpha stays and only the colour is replaced. Without them
    // the new pixel is written as it is, and one from the parent has alpha 0.
    const bool keepAlpha = mask.MaskType > 0;
    const int32_t x0 = mask.R.left + fw * std::clamp<int32_t>(State, 0, mask.ImageCount - 1), y0 = mask.R.top;
    // The corners are placed by the control's size, but writing must stay inside the cache, which
    // can be smaller.
    const int32_t width = std::min(owner->Width(), cache.Width),
                  height = std::min(owner->Height(), cache.Height);
    // A corner of W x H pixels: frame pixel (Sx + x, Sy + y) decides for cache pixel (Dx + x, Dy + y).
    auto corner = [&](int32_t Sx, int32_t Sy, int32_t Dx, int32_t Dy, int32_t W, int32_t H) {
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                const int32_t sx = Sx + x, sy = Sy + y, dx = Dx + x, dy = Dy + y;
                if (sx < imageRect.left || sy < imageRect.top || sx >= imageRect.right ||
                    sy >= imageRect.bottom)
                    continue;
                if (dx < 0 || dy < 0 || dx >= width || dy >= height)
                    continue;
                if ((LoadPixelBytes(image.PixelAddress(sx, sy)) & 0xFFFFFFu) != KeyRgb)
                    continue;
                uint32_t p; // pixel order
                if (fromParent) {
                    const int32_t px = dx + offsetX, py = dy + offsetY;
                    // Where the parent has no pixel, or its surface cannot be read, the key pixel
                    // stays in the cache.
                    if (parent.Width == 0 || px < 0 || py < 0 || px >= parent.Width || py >= parent.Height)
                        continue;
                    p = LoadPixelBytes(parent.PixelAddress(px, py)) & 0xFFFFFFu; // alpha 0
                } else {
                    p = ReverseColorBytes(colour);
                }
                uint8_t* cp = cache.PixelAddress(dx, dy);
                StorePixelBytes(cp, keepAlpha ? (LoadPixelBytes(cp) & 0xFF000000u) | (p & 0xFFFFFFu) : p);
            }
    };
    // Frame corners go to cache corners pixel for pixel. With a frame 30 wide, WR = 5 and a
    // control 100 wide, the right corners read from column x0 + 25 and write from column 95. The
    // border widths are the mask's own, not shrunk for small controls as in PaintSkinMaskPieces.
    corner(x0, y0, 0, 0, mask.WL, mask.WT);
    corner(x0, y0 + fh - mask.WB, 0, height - mask.WB, mask.WL, mask.WB);
    corner(x0 + fw - mask.WR, y0 + fh - mask.WB, width - mask.WR, height - mask.WB, mask.WR, mask.WB);
    corner(x0 + fw - mask.WR, y0, width - mask.WR, 0, mask.WR, mask.WT);
}

} // namespace skin

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// Captions

namespace {

// One copy of the text in Colour (a colour value) over Rect of Bitmap.
// DirectDraw hands the text over as a C string, otherwise the whole string goes.
void DrawTextCopy(TBitmap* Bitmap, const vcl::AnsiString& Text, TRect Rect, uint32_t Format, uint32_t Colour,
                  bool DirectDraw) {
    const TacFast32 d = SurfaceOf(Bitmap);
    const int32_t w = Rect.Width(), h = Rect.Height();
    if (d.Width == 0 || w <= 0 || h <= 0)
        return;
    // The text is drawn black on white into a bitmap of its own, and its darkness then serves as
    // coverage. This way the text can be mixed into the destination and alpha set just where ink
    // fell.
    std::unique_ptr<TBitmap> ink(CreateBitmap32(w, h));
    const TacFast32 t = SurfaceOf(ink.get());
    FillPixels(t, TRect(0, 0, w, h), 0xFFFFFFFFu);
    vcl::TCanvas* canvas = ink->Canvas();
    canvas->Font()->Assign(Bitmap->Canvas()->Font());
    const HDC dc = canvas->Handle();
    // Set after the font has been assigned, so the ink is black whatever colour the font carries.
    // Any other colour would be taken for partial coverage below.
    SetTextColor(dc, 0);
    SetBkMode(dc, TRANSPARENT);
    if (DirectDraw) {
        RECT r{0, 0, w, h};
        // The length -1 makes DrawTextA read up to the terminating zero, so text after an embedded
        // zero is not drawn.
        DrawTextA(dc, Text.c_str(), -1, &r, Format);
    } else {
        TRect r(0, 0, w, h);
        DrawTextStr(dc, Text, r, Format);
    }
    const uint32_t c = ReverseColorBytes(Colour);
    // A negative origin skips the leading rows and columns.
    const int32_t x0 = std::max(0, -int32_t(Rect.left)), y0 = std::max(0, -int32_t(Rect.top));
    const int32_t x1 = std::min(w, d.Width - int32_t(Rect.left)),
                  y1 = std::min(h, d.Height - int32_t(Rect.top));
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t* ip = t.PixelAddress(x, y);
            // Untouched white means no ink. Alpha is masked off, as GDI text output does not keep
            // it reliably.
            if ((LoadPixelBytes(ip) & 0xFFFFFFu) == 0xFFFFFFu)
                continue;
            // One weight for all three channels: smoothed text can have a different value in each,
            // and the average avoids coloured fringes. 0 is full ink, and the skip above keeps a
            // below 255.
            const int32_t a = (ip[0] + ip[1] + ip[2]) / 3;
            uint8_t* dp = d.PixelAddress(Rect.left + x, Rect.top + y);
            for (int ch = 0; ch < 3; ++ch) {
                const int32_t cc = (c >> (8 * ch)) & 0xFF;
                // The destination keeps a / 256 of itself: 200 under black text with a = 128
                // becomes 100. No clamp is needed, as a is 0..254 and the result stays between 0
                // and 255.
                dp[ch] = uint8_t(((dp[ch] - cc) * a + cc * 256) >> 8);
            }
            dp[3] = 255;
        }
}

TRect Moved(const TRect& R, int32_t Dx, int32_t Dy) {
    return TRect(R.left + Dx, R.top + Dy, R.right + Dx, R.bottom + Dy);
}

} // namespace

void DrawSkinText(TBitmap* Bitmap, const vcl::AnsiString& Text, bool UseEffects, const TRect& Rect,
                  uint32_t Format, int32_t SectionIndex, bool Hot, TsSkinManager* Manager, bool DirectDraw) {
    TsSkinManager* manager = Manager ? Manager : DefaultManager;
    if (Text.empty() || !manager || !Bitmap)
        return;
    // Without a valid section there are no skin colours, so the bitmap's own font colour is used
    // and UseEffects has no effect.
    if (!manager->IsValidSectionIndex(SectionIndex)) {
        DrawTextCopy(Bitmap, Text, Rect, Format, uint32_t(vcl::ColorToRGB(Bitmap->Canvas()->Font()->Color())),
                     DirectDraw);
        return;
    }
    const TsGeneralData& section = manager->Tables().Sections[size_t(SectionIndex)];
    // The second set of properties is used only when the section has more than its normal state;
    // otherwise hot text looks like normal text.
    const TsGenState& look = section.Props[Hot && section.States > 0 ? 1 : 0];
    if (UseEffects) {
        // Each contour is a full copy of the text moved by one pixel to its side, and a colour of
        // -1 leaves that side out.
        const std::pair<int32_t, TRect> contours[] = {{look.TCLeft, Moved(Rect, -1, 0)},
                                                      {look.TCTop, Moved(Rect, 0, -1)},
                                                      {look.TCRight, Moved(Rect, 1, 0)},
                                                      {look.TCBottom, Moved(Rect, 0, 1)}};
        for (const auto& [colour, rect] : contours)
            if (colour != -1)
                DrawTextCopy(Bitmap, Text, rect, Format, uint32_t(colour), DirectDraw);
    }
    // Drawn last so that it covers the contour copies, which then show only as a one-pixel rim
    // around the letters.
    DrawTextCopy(Bitmap, Text, Rect, Format, uint32_t(look.FontColor), DirectDraw);
}

} // namespace skin
