// Off-screen 32-bit surfaces and the colour arithmetic and blenders every painter shares.
//
// Pixels are the bytes B, G, R, A (0xAARRGGBB read as a value); colour values are 0x00BBGGRR, so a colour
// compared with or written into pixels has red and blue exchanged first. The transparent key is the
// magenta 0xFF00FF. Blending is integer arithmetic on 8-bit channels with a shift by 8. Nothing here
// raises: nil bitmaps, size mismatches and empty or outside rectangles draw nothing. Unless a routine
// says otherwise, right and bottom edges of rectangles are exclusive and the routines expect pf32bit.
#pragma once

#include <cstdint>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"
#include "platform/win32/win32.h"
#include "skin/render/acFast32.h"
#include "skin/render/sSectionBg.h"

namespace skin {

using vcl::TBitmap;
using vcl::TColor;
using vcl::TPoint;
using vcl::TRect;

// ---------------------------------------------------------------------------------------------------------
// Unit state

using TUpdateLayeredWindowProc = BOOL(WINAPI*)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                               BLENDFUNCTION*, DWORD);
using TSetLayeredWindowAttributesProc = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// Bound at start-up from "user32.dll"; nullptr where the system has no layered windows.
extern TUpdateLayeredWindowProc UpdateLayeredWindowProc;
extern TSetLayeredWindowAttributesProc SetLayeredWindowAttributesProc;
// One glyph of the system's check-box image, measured at start-up (0 until then).
extern int32_t CheckBoxWidth;
extern int32_t CheckBoxHeight;

bool SkinLayeredAvailable();

// The first start-up binds the globals, the last finalisation frees the library; calls nest.
void acSurface32Startup();
void acSurface32Finalize();

// ---------------------------------------------------------------------------------------------------------
// Surfaces (the caller owns what these return)

// A colour value as pixel bytes and back: red and blue exchanged, the top byte kept.
constexpr uint32_t SwapRedBlue(uint32_t Value) {
    return (Value & 0xFF00FF00u) | ((Value >> 16) & 0xFFu) | ((Value & 0xFFu) << 16);
}
// The pixels of a pf32bit bitmap of any size from 1 x 1; Width 0 for anything else.
TacFast32 SurfaceOf(TBitmap* Bitmap);

// A pf32bit DIB of the given size; its content is not cleared.
TBitmap* CreateBitmap32(int32_t Width, int32_t Height);
// An empty bitmap of the same size and pixel format.
TBitmap* CreateBitmapLike(TBitmap* Bitmap);
// A new bitmap with width and height exchanged; clockwise, source (x, y) goes to (H - 1 - y, x), else to
// (y, W - 1 - x). Only a pf32bit source; anything else gives nullptr. FreeSource frees Bitmap and clears
// the reference whatever the result.
TBitmap* RotateBitmap90(TBitmap*& Bitmap, bool Clockwise, bool FreeSource);

// ---------------------------------------------------------------------------------------------------------
// Colour arithmetic (colour values in and out)

// Each channel round(F x c1 + (1 - F) x c2), limited to 0..255; top byte 0.
TColor BlendTwoColors(TColor C1, TColor C2, double F);
// Each channel moved away from the channels' mean by Amount percent, limited to 0..255; top byte kept.
TColor AdjustColorSaturation(int32_t Amount, TColor Colour);
TColor AdjustColorSaturationIf(TColor Colour, int32_t Amount);
// Hue rotation of a pixel value 0xAARRGGBB by Offset degrees (hexcone model); grey pixels and the alpha
// byte are kept.
uint32_t RotatePixelHue(uint32_t Pixel, int32_t Offset);
// The same for a colour value.
TColor RotateBgrHue(int32_t Offset, TColor Colour);

// ---------------------------------------------------------------------------------------------------------
// Whole-bitmap transforms (pf32bit)

// R = G = B = (R + G + B) div 3; alpha kept.
void BitmapToGray(TBitmap* Bitmap);
// The same except for pixels whose full 32-bit value equals Key.
void BitmapToGrayExceptKey(TBitmap* Bitmap, uint32_t Key);
// Skips pixels whose low 24 bits are the key and grey pixels.
void BitmapRotateHue(TBitmap* Bitmap, int32_t Offset);
void BitmapAdjustSaturation(TBitmap* Bitmap, int32_t Amount);
// Every pixel whose low 24 bits are not the key: each channel round(F x (c - k) + k), k the colour's
// channel (red and blue exchanged); alpha kept.
void TintBitmapToColor(TBitmap* Bitmap, TColor Colour, double F);
// Channel 0 B, 1 G, 2 R, 3 A. ToGray: that byte of every pixel goes to the 8-bit bitmap (made pf8bit of
// the same size, with the 256 greys as its colour table); otherwise the 8-bit bitmap's bytes (of the
// same size) go into that channel.
void CopyChannel8(TBitmap* Bitmap32, TBitmap* Bitmap8, int32_t Channel, bool ToGray);
// Gives the bitmap the 256 greys as its colour table (index i is grey i), so an 8-bit bitmap's bytes read
// as grey levels: the default 8-bit table is a colour table.
void SetGreyPalette(TBitmap& Bitmap);

// ---------------------------------------------------------------------------------------------------------
// Blenders (destination first)

// Both bitmaps of one size: every byte d = (d x W + s x (255 - W) + 127) shr 8.
void BlendEqualBitmaps(TBitmap* Dest, TBitmap* Src, uint8_t W);
// The same for SrcRect of Src onto Dest at DestPoint; a negative DestPoint coordinate moves SrcRect's near
// edge inward; SrcRect is cut to Src and to the room left in Dest.
void BlendBitmapRect(TBitmap* Dest, TBitmap* Src, uint8_t W, TPoint DestPoint, TRect SrcRect);
// SrcRect (Right and Bottom inclusive) of Src onto Dest at (X, Y): each source pixel whose full 32-bit
// value is not Key mixes its colour channels d = round(s - (s - d) x F); the destination keeps its alpha.
void BlendBitmapKeyed(TBitmap* Dest, int32_t X, int32_t Y, uint32_t Key, double F, TRect SrcRect,
                      TBitmap* Src);
// Per-pixel alpha a: B, G, R = ((s - d) x a + d x 256) shr 8, A += a x (255 - A) div 255. With
// BgInfo.Ready, pixels whose full value is 0x00FF00FF take the parent's pixel with alpha 255 (UseParent)
// or are skipped.
void DrawAlphaImage(TRect DestRect, TRect SrcRect, TBitmap* Dest, bool UseParent, const TBgCacheInfo& BgInfo,
                    TBitmap* Src);
// A skin piece with per-pixel alpha, optionally tinted with Colour (clNone for none) and mirrored below
// itself. Weight a, or (100 - BlendPercent) x a div 100; B, G, R mixed, alpha kept except that with
// BlendPercent 0 and BgInfo.Ready it becomes max(destination, source). With Ready, source pixels whose
// full value is 0x00FF00FF take the parent's B, G, R (UseParent) or are skipped; without Ready the key
// is not tested.
void CopyByMaskImage(TRect DestRect, TRect SrcRect, TBitmap* Dest, bool Reflect, int32_t BlendPercent,
                     TColor Colour, bool UseParent, const TBgCacheInfo& BgInfo, TBitmap* Src);
// A piece of a mask whose lower half holds the opacity: each colour channel d = ((d - s) x m + s x 256)
// shr 8, m the opacity pixel's same channel, the destination keeps its alpha. Key pixels (full value
// 0x00FF00FF): Ready and UseParent take the parent's pixel (every written pixel gets alpha 255); Ready
// alone mixes them like any other; UseParent alone writes FillColor (red and blue exchanged, all 32
// bits); neither leaves them.
void CopyByMaskAlpha(TRect DestRect, TRect SrcRect, TBitmap* Dest, TBitmap* Mask, bool UseParent,
                     const TBgCacheInfo& BgInfo, TBitmap* Src);
// Copies, with alpha 255, every source pixel whose full value (32 bits; 24 for a non-32-bit source,
// which is switched to pf24bit) differs from Key (red and blue exchanged).
void DrawMaskColored(TBitmap* Dest, TBitmap* Src, int32_t X, TColor Key, int32_t Y);
// SrcRect (Right and Bottom inclusive) of Src at (X, Y); Key (red and blue exchanged) compares the low 24
// bits. UseParent with Ready: key pixels take the parent's pixel, others are copied, alpha 255 (only
// the others when Src is the parent bitmap); Ready alone: others copied as they are; without Ready: key
// pixels get FillColor (red and blue exchanged, all 32 bits), others copied.
void DrawAlphaGlyph(TBitmap* Dest, TBitmap* Src, int32_t X, bool UseParent, const TBgCacheInfo& BgInfo,
                    TColor Key, TRect SrcRect, int32_t Y);
// SrcRect (Right and Bottom inclusive) of Src at (X, Y): pixels whose low 24 bits differ from Key (red
// and blue exchanged) are copied whole; alpha is not changed.
void CopyExceptKeyColor(TBitmap* Dest, TBitmap* Src, int32_t X, const TBgCacheInfo& BgInfo, TColor Key,
                        TRect SrcRect, int32_t Y);
// Dest, Src1, Src2 and Mask (when given) of one size: each colour channel ((s1 - s2) x m + s2 x 256) shr
// 8, m the mask's same channel or W without a mask; the destination keeps its alpha.
void BlendByMaskBitmap(TBitmap* Dest, TBitmap* Src1, TBitmap* Src2, uint8_t W, TBitmap* Mask);
// Rect cut to Dest, Src and Mask; m the mask's R byte, a the source alpha: m 0 mixes with weight a, 255
// leaves the pixel, else weight ((255 - m) x a) shr 8; colour channels only.
void BlendAlphaByMask(TBitmap* Dest, TBitmap* Src, TBitmap* Mask, TRect Rect);
// Dest and Mask of one size: B and G d = k + (d - k) x m div 256 (toward zero), R k - ((m x (k - d) + 255)
// shr 8), k the colour's channel, m the mask's; alpha kept.
void BlendColorByMask(TBitmap* Dest, TBitmap* Mask, TColor Colour);

// ---------------------------------------------------------------------------------------------------------
// Device-context routines

void FillRectDC(HDC DC, const TRect& Rect, TColor Colour);
// Four strips inside Rect: top, left (below the top one), bottom (right of the left one), right.
void FillFrameDC(HDC DC, const TRect& Rect, int32_t Left, TColor Colour, int32_t Bottom, int32_t Right,
                 int32_t Top);
// The frame, Width thick, of the FullWidth x Height area at (SrcX, SrcY) of Src, to (X, Y) of Dest.
void CopyFrameDC(HDC Dest, int32_t X, int32_t Y, int32_t Width, int32_t SrcY, int32_t SrcX, HDC Src,
                 int32_t Height, int32_t FullWidth);
// Takes the bounds (moved by DX, DY) of every visible graphic child of Control out of the DC's clip.
void ExcludeGraphicChildren(HDC DC, vcl::TWinControl* Control, int32_t DY, int32_t DX);
// Width nested one-pixel frames, light top and left, dark bottom and right; Width ends at 0.
void DrawBevelFrame(HDC DC, TRect Rect, TColor LightColour, int32_t& Width, TColor DarkColour);
// Every third pixel of the edges in Colour1, the one before it in Colour2.
void DrawDottedFrame(vcl::TCanvas* Canvas, const TRect& Rect, TColor Colour2, TColor Colour1);
// A soft shadow of Colour over Rect of Bitmap: round rectangles from Percent x 255 div 100 outside to
// darker inside, Blur rings deep, blended through BlendColorByMask.
void DrawSoftRoundShadow(TBitmap* Bitmap, TRect Rect, int32_t Percent, int32_t Radius, int32_t Blur,
                         TColor Colour);

} // namespace skin
