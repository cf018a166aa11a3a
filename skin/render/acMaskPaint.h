// The mask painters every skinned paint goes through: pieces of skin images (masks) put into a control's
// 32-bit cache (nine-part borders, single frames, pieces over a background, the key-coloured corners of a
// parent), and the rectangle routines (opaque fill, frame strips, colour wash, alpha set, disabled look).
//
// Pixels are the bytes B, G, R, A; a colour value (0x00BBGGRR) written into pixels has red and blue
// exchanged first. A key pixel is one whose low 24 bits are 0xFF00FF. Nothing here raises: missing
// bitmaps, masks without frames or manager, empty, inverted or outside rectangles and out-of-range states
// draw nothing. Every copy is cut to the mask's image rows (the image half of a mask with an opacity row)
// and to both bitmaps.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "skin/core/sConst.h"
#include "skin/core/sMaskData.h"
#include "skin/render/sSectionBg.h"

namespace skin {

// ---- Rectangle routines ----

// Rect, cut to the bitmap (pf32bit, any size from 1 x 1), takes the colour at alpha 255.
void FillRectOpaque(vcl::TBitmap* Bitmap, const vcl::TRect& Rect, vcl::TColor Color);
// Four opaque strips inside Rect: top (full width), left (below the top strip), bottom (right of the left
// strip), right (between top and bottom strips).
void FillFrameStrips(vcl::TBitmap* Bitmap, const vcl::TRect& Rect, int32_t LeftWidth, int32_t TopHeight,
                     int32_t RightWidth, int32_t BottomHeight, vcl::TColor Color);
// Each colour channel of Rect (Right and Bottom exclusive, cut to the bitmap) becomes
// round(f x c + (1 - f) x colour), f = Percent / 100, halves to even; alpha kept.
void ApplyColorToRect(vcl::TBitmap* Bitmap, const vcl::TRect& Rect, int32_t Percent, vcl::TColor Color);
// 0xAABBGGRR <-> 0xAARRGGBB.
uint32_t ExchangeRedBlue(uint32_t Color);
// The same mapping under the name the colouring painters use.
inline uint32_t ReverseColorBytes(uint32_t Color) {
    return ExchangeRedBlue(Color);
}
// Alpha into every pixel of Rect (cut to the bitmap, any size from 1 x 1); with SkipKey, pixels whose whole
// value is 0x00FF00FF keep theirs.
void SetRectAlpha(vcl::TBitmap* Bitmap, const vcl::TRect& Rect, uint8_t Alpha, bool SkipKey);
// dkGrayed turns the bitmap grey; then dkBlended mixes it 40 % toward the parent's pixels at BgInfo's
// origin plus Offset (Ready), else 50 % toward BgInfo.FillColor, or toward Control's background colour
// when that is the key.
void ApplyDisabledKind(vcl::TBitmap* Bitmap, TsDisabledKind Kind, vcl::TControl* Control,
                       const TBgCacheInfo& BgInfo, vcl::TPoint Offset);

// ---- Corner codes of CopyMaskRegion ----
inline constexpr int32_t CornerTopLeft = 13;
inline constexpr int32_t CornerTopRight = 14;
inline constexpr int32_t CornerBottomLeft = 16;
inline constexpr int32_t CornerBottomRight = 17;

class TsSkinManager;
class TsCommonData;

// Pixels of Source from SourcePoint into DestRect of Dest (cut to Dest; nothing for a negative
// SourcePoint) where a key pixel says so: Dest's own pixel with MaskIndex -1, else the pixel of the mask's
// corner (Corner: one of the codes above, anything else the top-left) at the same offset.
void CopyMaskRegion(vcl::TBitmap* Dest, vcl::TBitmap* Source, vcl::TRect DestRect, vcl::TPoint SourcePoint,
                    int32_t MaskIndex, TsSkinManager* Manager, int32_t Corner);

// ---- Mask painters ----

// The nine-part border of state State over Rect. Corners keep the background of BgInfo behind their key
// pixels (CornerMode not 0: the parent's pixels or BgInfo's colour). DrawMode's bit value 1 stretches the
// edges and centre (masks without an opacity row only), 4 paints the centre, 2 paints nothing in state
// 0. Narrow rectangles shrink the border widths; the odd pixel comes off the right (bottom) one.
// BorderMode and Reserved are not read.
void PaintSkinMask(vcl::TBitmap* Bitmap, const vcl::TRect& Rect, uint8_t BorderMode,
                   const TBgCacheInfo& BgInfo, const TsMaskData& Mask, int32_t State, int32_t CornerMode,
                   const void* Reserved = nullptr);
// One state frame of the mask with its top-left at Point; Mode 1 the normal look, any other a dimmed one.
void DrawSkinMask(vcl::TBitmap* Bitmap, vcl::TPoint Point, int32_t State, int32_t Mode,
                  const TsMaskData& Mask, const TBgCacheInfo& BgInfo);
// The inner step of DrawSkinMask for a source bitmap Src (the mask's own or the master bitmap).
void DrawMaskPiece(vcl::TBitmap* Bitmap, vcl::TBitmap* Src, vcl::TPoint Point, int32_t State, int32_t Mode,
                   const TsMaskData& Mask);
// SourceRect of the mask's image through its opacity row onto DestRect of Bitmap; key pixels of the image
// take BgInfo's background (parent pixel or colour) or are left.
void PaintMaskOver(const vcl::TRect& DestRect, const vcl::TRect& SourceRect, vcl::TBitmap* Bitmap,
                   const TBgCacheInfo& BgInfo, const TsMaskData& Mask);

// Text in the colours of a section (the hot ones with Hot on a section whose STATES is above 0): with
// UseEffects first the contour copies one pixel left, up, right and down in their colours (-1: none),
// then the text in the font colour; without a valid section once in the canvas's font colour. Each copy
// is drawn black on white in a temporary bitmap with the target canvas's font and the DrawText Format;
// a covered pixel mixes the colour in by its darkness, alpha 255. Manager nullptr: the default manager.
void DrawSkinText(vcl::TBitmap* Bitmap, const vcl::AnsiString& Text, bool UseEffects, const vcl::TRect& Rect,
                  uint32_t Format, int32_t SectionIndex, bool Hot, TsSkinManager* Manager, bool DirectDraw);

// Lets the parent show through the key pixels of the four corners of SkinData's border mask (frame
// State) in its cache: the parent's pixels when the parent answers with a bitmap, else its colour (none
// for the key colour). A mask with an opacity row keeps the cache's alpha; one without writes alpha 0 for
// a parent's pixel and the colour's top byte for a colour.
void PaintBorderCorners(TsCommonData& SkinData, int32_t State);

} // namespace skin
