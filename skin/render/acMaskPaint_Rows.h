// Row loops of the mask painters, each twice: a plain loop that states the rule pixel by pixel and a fast
// one built on the surface kernels that must give the same bytes (the tests compare them on random rows).
// The fast ones need rows that do not overlap; the painters use the plain ones when they might.
//
// Pixels are the bytes B, G, R, A; the key is 0x00FF00FF (the whole value).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "skin/core/sMaskData.h"
#include "skin/render/sSectionBg.h"

namespace skin::maskrows {

// What a key pixel of the source becomes.
struct KeyPixels {
    enum Kind : uint8_t {
        Leave,        // the destination stays
        Parent,       // the parent's pixel, all four bytes, where the parent has one
        FillRgb,      // the fill's colour bytes, the destination's alpha kept
        Fill,         // the fill, all four bytes
        ParentOpaque, // the parent's pixel with alpha 255, where the parent has one
    };
    Kind kind = Leave;
    uint32_t fill = 0; // pixel order
    // The parent's row behind the destination row (nullptr: the row lies outside the parent), the parent
    // column behind the row's first pixel, and the parent's width.
    const uint8_t* parentRow = nullptr;
    int64_t parentX = 0;
    int32_t parentWidth = 0;
};

// Count pixels of a row tiled with the Width pixels at In, starting at the piece's column First.
void LayTiled(uint8_t* Out, const uint8_t* In, int32_t Width, int32_t First, int32_t Count);

// A piece through its opacity row: a pixel that is not the key mixes each colour byte as
// ((d - s) x m + s x 256) shr 8, m the opacity pixel's byte, alpha kept; a key pixel follows Keys.
void MaskOverRowScalar(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels,
                       const KeyPixels& Keys);
void MaskOverRow(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, const KeyPixels& Keys);

// A corner without an opacity row: a pixel whose low 24 bits are not the key's is copied with its top byte
// ORed with SetBits; a key pixel follows Keys.
void CornerRowScalar(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t SetBits, const KeyPixels& Keys);
void CornerRow(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t SetBits, const KeyPixels& Keys);

// kernels::MaskMix (its scalar twin kernels::MaskMixScalar), sixteen pixels a step with AVX-512BW where
// the processor has it. MaskMixAvx512 runs the AVX-512 loop itself: only where HaveAvx512Bw.
void MaskMixWide(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels);
void MaskMixAvx512(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels);
bool HaveAvx512Bw();

// What a nine-part corner's pixels become. Without an opacity row a pixel whose low 24 bits are not the
// key's is copied; with one, a pixel that is not the key (whole value) mixes as MaskOverRow does, and with
// MixKeys the key pixels mix too. Every copied or mixed pixel has SetBits ORed in; the other key pixels
// follow Keys (its parentRow is set row by row, its parentX is the column behind the rectangle's left edge).
struct CornerRule {
    KeyPixels keys;
    uint32_t setBits;
    bool mixKeys;
};

// A nine-part border laid out a row at a time. Every row of the rectangle is a left part (WL pixels), a
// middle part repeating its piece (MidW pixels wide) from the piece's first column over the pixels between,
// and a right part (WR pixels), all read from one row of the frame. In the bands of the top and bottom
// borders the ends are corners; in the band between they are edges, copied (or mixed, with an opacity row,
// key pixels kept) like the middle, which there is the centre. A middle of width 0 is left alone.
//
// PlanNineRows sets every field; the plan is left without initial values because clearing it costs more
// than painting a small border's corners.
struct NinePlan {
    uint8_t* dst; // the rectangle's top-left pixel
    ptrdiff_t dstStride;
    const uint8_t* frame; // the frame's top-left pixel
    ptrdiff_t frameStride;
    ptrdiff_t opacity; // bytes from an image pixel to its opacity pixel; 0: no opacity row
    int32_t width;     // of the rectangle
    int32_t wl, wr, midW;
    bool centre; // the band between the borders paints its middle
    CornerRule corner;
    // The parent's rows for the corners' key pixels: row 0, the stride, the row behind the rectangle's top
    // and the parent's height; nullptr where corners do not read the parent.
    const uint8_t* parent;
    ptrdiff_t parentStride;
    int64_t parentTop;
    int32_t parentHeight;
};

// Rows Rows of the rectangle from row Top, painted from the frame rows FrameTop, FrameTop + 1 ... repeating
// every Period rows.
struct NineBand {
    int32_t top, rows, frameTop, period;
    bool corners;
};

// A whole border: its plan and its three bands (top border, between, bottom border).
struct NineRows {
    NinePlan plan;
    NineBand bands[3];
};

// The plain rule and its twin with AVX-512 (only where HaveAvx512Bw); PaintNineRows picks one.
void PaintNineRowsScalar(const NineRows& Rows);
void PaintNineRowsAvx512(const NineRows& Rows);
void PaintNineRows(const NineRows& Rows);

} // namespace skin::maskrows

namespace skin {

// PaintMaskOver of the mask's first frame tiled over Area from its corner, the last row and column cut
// (Area cut to the bitmap), a whole row at a time; the same pixels as PaintMaskOver piece by piece. False,
// with nothing painted, where it does not apply: a mask without an opacity row, the frame not wholly in the
// image, or bitmaps that share pixels.
bool PaintMaskOverTiled(vcl::TBitmap* Bitmap, const vcl::TRect& Area, const TBgCacheInfo& BgInfo,
                        const TsMaskData& Mask);

// PaintSkinMask's two ways to the same pixels. The row plan applies where the frame lies wholly in the
// image, the rectangle wholly in the bitmap, the borders fit the rectangle, nothing is stretched and no
// two bitmaps share pixels; false where it does not (or where nothing is to be painted). The piece by
// piece painter takes every case.
bool PlanNineRows(maskrows::NineRows& Rows, vcl::TBitmap* Bitmap, const vcl::TRect& Rect,
                  const TBgCacheInfo& BgInfo, const TsMaskData& Mask, int32_t State, int32_t CornerMode);
void PaintSkinMaskPieces(vcl::TBitmap* Bitmap, const vcl::TRect& Rect, const TBgCacheInfo& BgInfo,
                         const TsMaskData& Mask, int32_t State, int32_t CornerMode);

} // namespace skin
