/*
 * Wraps 32-bit pixel memory as a start address, signed stride and size, then reads, fills or
 * blends through that view. A surface is attached first, from a bitmap or from raw memory; every
 * later address is computed from the stored row 0 and stride, so the memory must stay valid and in
 * place meanwhile. The blend joins two such views and also needs its rectangles and weight set by
 * the caller, since attaching leaves those alone.
 */
#include "skin/render/acFast32.h"

#include <algorithm>

#include "skin/render/acSurface32_Kernels.h"

namespace skin {

// ---------------------------------------------------------------------------------------------------------
// TacFast32

bool TacFast32::Attach(vcl::TBitmap* ABitmap) {
    // Two rows are needed because the stride is measured between rows 0 and 1. A refusal clears
    // Width alone, so Width 0 is the mark of an unusable surface.
    if (!ABitmap || ABitmap->Height() < 2 || ABitmap->Width() < 2) {
        Width = 0;
        return false;
    }
    auto* row0 = static_cast<uint8_t*>(ABitmap->ScanLine(0));
    auto* row1 = static_cast<uint8_t*>(ABitmap->ScanLine(1));
    Bitmap = ABitmap;
    Width = ABitmap->Width();
    Height = ABitmap->Height();
    Start = row0;
    Stride = int32_t(row1 - row0);
    return true;
}

// The stride is taken as given: AStart must be row 0, and AStride negative when row 1 lies at a
// lower address.
bool TacFast32::AttachBits(void* AStart, int32_t AWidth, int32_t AHeight, int32_t AStride) {
    if (!AStart || AWidth < 1 || AHeight < 1) {
        Width = 0;
        return false;
    }
    Bitmap = nullptr;
    Start = static_cast<uint8_t*>(AStart);
    Width = AWidth;
    Height = AHeight;
    Stride = AStride;
    return true;
}

uint32_t TacFast32::ReadPixel(int32_t X, int32_t Y) const {
    const uint8_t* p = PixelAddress(X, Y);
    // Byte 0 lands in bits 16 to 23, the reverse of LoadPixelBytes: bytes 10 20 30 FF (hex) give
    // 0xFF102030 here and 0xFF302010 there.
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

void TacFast32::WritePixel(int32_t X, int32_t Y, uint32_t Value) {
    uint8_t* p = PixelAddress(X, Y);
    p[0] = uint8_t(Value >> 16);
    p[1] = uint8_t(Value >> 8);
    p[2] = uint8_t(Value);
    p[3] = uint8_t(Value >> 24);
}

void TacFast32::FillRect(const vcl::TRect& Rect, uint32_t& Value) {
    // Done before any return, so the caller's Value becomes opaque even when nothing is filled.
    Value |= 0xFF000000u;
    if (Width <= 0)
        return;
    const int32_t left = std::max<int32_t>(Rect.left, 0), right = std::min<int32_t>(Rect.right, Width);
    const int32_t top = std::max<int32_t>(Rect.top, 0), bottom = std::min<int32_t>(Rect.bottom, Height);
    if (right <= left || bottom <= top)
        return;
    // Whole rows lie end to end: one fill.
    if (left == 0 && right == Width && (Stride == 4 * Width || Stride == -4 * Width)) {
        // The fill runs upward in memory, so it starts at the row with the lowest address. With
        // Width 10, Stride -40 and rows 2 to 4, that is row 4, and 30 pixels reach the end of row
        // 2.
        const int32_t first = Stride < 0 ? bottom - 1 : top;
        kernels::Fill32(PixelAddress(0, first), Value, size_t(bottom - top) * size_t(Width));
        return;
    }
    for (int32_t y = top; y < bottom; ++y)
        kernels::Fill32(PixelAddress(left, y), Value, size_t(right - left));
}

// ---------------------------------------------------------------------------------------------------------
// TacFastSum32

bool TacFastSum32::Attach(vcl::TBitmap* Source, vcl::TBitmap* Destination) {
    if (!Source || !Destination || Source->Height() < 2 || Destination->Height() < 2 || Source->Width() < 2 ||
        Destination->Width() < 2)
        return false;
    TacFast32 s, d;
    s.Attach(Source);
    d.Attach(Destination);
    Attach(s, d);
    SourceBitmap = Source;
    DestinationBitmap = Destination;
    return true;
}

bool TacFastSum32::Attach(const TacFast32& Source, const TacFast32& Destination) {
    // On false the fields keep their earlier contents, so the result has to be checked before
    // blending.
    if (Source.Width < 1 || Destination.Width < 1)
        return false;
    SourceBitmap = Source.Bitmap;
    DestinationBitmap = Destination.Bitmap;
    Width = std::min(Source.Width, Destination.Width);
    Height = std::min(Source.Height, Destination.Height);
    SourceStart = Source.Start;
    DestinationStart = Destination.Start;
    SourceStride = Source.Stride;
    DestinationStride = Destination.Stride;
    return true;
}

namespace {

// The first and one-past-last byte that the rows top..bottom-1, columns left..right-1 touch.
std::pair<const uint8_t*, const uint8_t*> Span(const uint8_t* start, int32_t stride, const vcl::TRect& r) {
    // With a negative stride the last row has the lower address, hence the swap below before the
    // row's length is added to the higher one.
    const uint8_t* a = start + intptr_t(r.top) * stride + intptr_t(r.left) * 4;
    const uint8_t* b = start + intptr_t(r.bottom - 1) * stride + intptr_t(r.left) * 4;
    if (b < a)
        std::swap(a, b);
    return {a, b + intptr_t(r.right - r.left) * 4};
}

} // namespace

void TacFastSum32::Blend() {
    const int32_t width = DestinationRect.right - DestinationRect.left;
    if (width <= 0 || DestinationRect.bottom <= DestinationRect.top)
        return;
    const vcl::TRect src(SourceRect.left, SourceRect.bottom - (DestinationRect.bottom - DestinationRect.top),
                         SourceRect.left + width, SourceRect.bottom);
    // The spans include the bytes between rows, so side-by-side rectangles of one surface can
    // count as overlapping without sharing a pixel; that merely selects the scalar loop.
    auto ds = Span(DestinationStart, DestinationStride, DestinationRect);
    auto ss = Span(SourceStart, SourceStride, src);
    // Only the scalar loop keeps the byte order that an overlapping blend depends on.
    const bool overlap = ds.first < ss.second && ss.first < ds.second;
    auto row = overlap ? &kernels::BlendConstScalar : &kernels::BlendConst;
    for (int32_t y = DestinationRect.bottom - 1; y >= DestinationRect.top; --y) {
        // Destination rows 10 to 13 (bottom 14) with a source bottom of 4 read source rows 0 to 3:
        // y 13 gives 3. SourceRect's top and right are not read.
        const int32_t sy = y - DestinationRect.bottom + SourceRect.bottom;
        uint8_t* d = DestinationStart + intptr_t(y) * DestinationStride + intptr_t(DestinationRect.left) * 4;
        const uint8_t* s = SourceStart + intptr_t(sy) * SourceStride + intptr_t(SourceRect.left) * 4;
        row(d, s, width * 4, Alpha);
    }
}

} // namespace skin
