// Textures repeated over an area by a drawing mode, borders drawn in nine parts, and the key-colour runs of
// border corners that become holes in window regions.
//
// Drawing modes of the texture painters (the mask's DrawMode value):
//   0 tile the whole rectangle, the last row and column cut;   1 stretch over the rectangle;
//   2 one row along the top;   3 one column down the left;   4 stretched across the top, piece high;
//   5 stretched down the left, piece wide;   6 one row along the bottom;   7 one column down the right;
//   10 whole pieces while they fit (the canvas painter cuts the last column and paints no final row;
//      the bitmap painter gives the remainder the background).
// Other values have nothing of their own: the canvas painter paints as mode 7 and reports the right-hand
// piece column as uncovered; the bitmap painter paints nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win32/win32.h"
#include "skin/core/sMaskData.h"
#include "skin/render/sSectionBg.h"

namespace skin {

class TsCommonData;

// The bitmap a mask's rectangle lies in: its own image, else its manager's master bitmap; nullptr when
// neither is there.
vcl::TBitmap* MaskImage(const TsMaskData& Mask);
// The rows of R that hold the picture (all of R, or its image half for a mask with an opacity row), cut to
// MaskImage; empty when there is none.
vcl::TRect MaskImageRect(const TsMaskData& Mask);
// The same rows in a given image (a caller's choice of the mask's own or the master bitmap).
vcl::TRect MaskImageRect(const TsMaskData& Mask, vcl::TBitmap* Image);

// Paints a texture over Rect of the canvas: Graphic when it is not empty, else the mask's whole rectangle
// by Mode. Rect comes back as the part left uncovered (Left -1 for none; the whole Rect when nothing was
// painted). Painting stays inside the Rect passed in.
void DrawMaskPieceOnCanvas(vcl::TCanvas* Canvas, vcl::TRect& Rect, vcl::TGraphic* Graphic, int32_t Mode,
                           const TsMaskData& Mask);
// Tiles Graphic from Rect's top-left corner, cut to Rect: a bitmap by block transfers, any other graphic
// by the canvas's Draw.
void TileGraphic(vcl::TCanvas* Canvas, const vcl::TRect& Rect, vcl::TGraphic* Graphic);
// For a texture with an opacity row: modes 0 (tiled, cut at the right and bottom) and 10 (whole pieces,
// the remainder from BgInfo's bitmap when Ready, else its FillColor). Rect comes back with Left -1 when
// painted and unchanged otherwise.
void DrawMaskPieceToBitmap(vcl::TBitmap* Bitmap, vcl::TRect& Rect, const TBgCacheInfo& BgInfo, int32_t Mode,
                           const TsMaskData& Mask);

// Copies the source rectangle (SrcLeft..SrcRight, SrcTop..SrcBottom, inclusive) of the mask's image to
// (DstX, DstY) of Dest, up to DstRight and DstBottom (inclusive). A mask with an opacity row mixes through
// it. With Transparent the key pixels are skipped, and each run of them in a row is cut out of Region
// (when given) in Dest's coordinates.
void SkinBorderRegion(int32_t DstX, int32_t DstY, int32_t DstRight, bool Transparent, const TsMaskData& Mask,
                      HRGN Region, vcl::TBitmap* Dest, int32_t SrcBottom, int32_t SrcRight, int32_t SrcTop,
                      int32_t SrcLeft, int32_t DstBottom);
// The nine-part border of state State over the whole of Dest; corners are transparent and cut Region.
// Edges (and the centre, with FillCentre and DrawMode bit value 4) are stretched with DrawMode bit value 1
// unless the mask has an opacity row, else tiled.
void PaintBorderStretched(vcl::TBitmap* Dest, HRGN Region, bool FillCentre, int32_t State,
                          const TsMaskData& Mask);

// A control's border into its cache: the border mask of Data in state State (limited to the section's
// states) over Rect, the corners over the parent's background; the band out to BorderWidth filled with the
// state's colour and, when DC is not the cache's, that frame copied to DC. InnerRect: Rect without the
// border. Without a border mask a BorderWidth frame of the colour goes straight to DC and InnerRect is not
// written.
void PaintSkinBorder(HDC DC, const vcl::TRect& Rect, int32_t BorderWidth, vcl::TRect& InnerRect,
                     int32_t State, TsCommonData& Data);

// One mode per side (0 tile, 1 stretch), in the order left, top, right, bottom.
using TacEdgeModes = std::array<int32_t, 4>;
// SrcRect of Src into DestRect of Dest in nine parts. Corners take the smaller of Margins and Margins2
// per side (left, top, right, bottom in the rectangle's fields); where Margins is larger the rest of its
// strip beside the corner follows. CentreMode 1 stretches the centre, 0 tiles it.
void DrawNineSlice(vcl::TBitmap* Dest, vcl::TBitmap* Src, const vcl::TRect& DestRect, bool FillCentre,
                   int32_t CentreMode, const TacEdgeModes& EdgeModes, const vcl::TRect& Margins2,
                   const vcl::TRect& Margins, const vcl::TRect& SrcRect);

// Border widths shrunk to fit Size when both together are wider: each loses half the excess, the far one
// the odd pixel; neither goes below 0.
void ShrinkPair(int32_t& Near, int32_t& Far, int32_t Size);

// A list of rectangles.
using TAOR = std::vector<vcl::TRect>;
// Appends one rectangle one pixel high per run of key pixels in the corners of the mask's first frame: the
// top WT rows (Bottom false) or the bottom WB rows, left corner from x 0, right corner ending at
// WindowWidth, rows from Y.
void CollectKeyColorRects(TAOR& Rects, int32_t WindowWidth, const TsMaskData& Mask, bool Bottom, int32_t Y);

} // namespace skin
