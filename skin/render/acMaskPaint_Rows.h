// Row loops of the mask painters, each twice: a plain loop that states the rule pixel by pixel and a fast
// one built on the surface kernels that must give the same bytes (the tests compare them on random rows).
// The fast ones need rows that do not overlap; the painters use the plain ones when they might.
//
// Pixels are the bytes B, G, R, A; the key is 0x00FF00FF (the whole value).
#pragma once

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

} // namespace skin::maskrows

namespace skin {

// PaintMaskOver of the mask's first frame tiled over Area from its corner, the last row and column cut
// (Area cut to the bitmap), a whole row at a time; the same pixels as PaintMaskOver piece by piece. False,
// with nothing painted, where it does not apply: a mask without an opacity row, the frame not wholly in the
// image, or bitmaps that share pixels.
bool PaintMaskOverTiled(vcl::TBitmap* Bitmap, const vcl::TRect& Area, const TBgCacheInfo& BgInfo,
                        const TsMaskData& Mask);

} // namespace skin
