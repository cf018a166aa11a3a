// Direct access to the pixels of 32-bit surfaces (bytes B, G, R, A) and the constant-weight blend of one
// surface into another. Rows are reached through a start address and a signed stride, so bottom-up
// bitmaps (negative stride) and top-down DIB sections (positive stride) work alike.
#pragma once

#include <cstdint>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

namespace skin {

// A pixel's bytes B, G, R, A as one value 0xAARRGGBB and back, at any address.
inline uint32_t LoadPixelBytes(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StorePixelBytes(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

class TacFast32 {
public:
    vcl::TBitmap* Bitmap = nullptr; // not owned
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Stride = 0;       // address of row 1 minus address of row 0
    uint8_t* Start = nullptr; // row 0

    // False, with Width 0, for a bitmap under 2 pixels high or wide (or none).
    bool Attach(vcl::TBitmap* Bitmap);
    // Raw pixel memory of any size from 1 x 1 (a DIB section, or a row of a bitmap); no bitmap attached.
    bool AttachBits(void* Start, int32_t Width, int32_t Height, int32_t Stride);

    uint8_t* PixelAddress(int32_t X, int32_t Y) const {
        return Start + intptr_t(Y) * Stride + intptr_t(X) * 4;
    }
    // The pixel as 0xAABBGGRR: a colour value with the alpha in the top byte. No bounds check.
    uint32_t ReadPixel(int32_t X, int32_t Y) const;
    // Stores Value = 0xAABBGGRR as the bytes B, G, R, A. No bounds check.
    void WritePixel(int32_t X, int32_t Y, uint32_t Value);
    // Sets the top byte of Value to 255, then writes Value as it is (already in pixel order) into every
    // pixel of Rect, cut to the surface.
    void FillRect(const vcl::TRect& Rect, uint32_t& Value);
};

class TacFastSum32 {
public:
    vcl::TBitmap* SourceBitmap = nullptr; // not owned
    vcl::TBitmap* DestinationBitmap = nullptr;
    int32_t Width = 0; // the smaller of the two widths
    int32_t Height = 0;
    uint8_t* SourceStart = nullptr;
    uint8_t* DestinationStart = nullptr;
    int32_t SourceStride = 0;
    int32_t DestinationStride = 0;
    uint8_t Alpha = 0; // weight of the destination
    vcl::TRect DestinationRect;
    vcl::TRect SourceRect;

    // False when either bitmap is under 2 pixels high or wide.
    bool Attach(vcl::TBitmap* Source, vcl::TBitmap* Destination);
    // Two attached surfaces of any size (they may be one and the same).
    bool Attach(const TacFast32& Source, const TacFast32& Destination);
    // Every byte of DestinationRect, alpha included: d = (d x Alpha + s x (255 - Alpha) + 127) shr 8, s the
    // byte of SourceRect with both rectangles aligned at their left and bottom edges. Rows run bottom to
    // top and bytes right to left, which decides the result when source and destination overlap in
    // memory. Nothing is clipped: both rectangles must lie inside both surfaces.
    void Blend();
};

} // namespace skin
