// Resampling of bitmaps with a separable filter: every row to the new width, then every column to the
// new height, with precomputed contribution lists and 16.16 fixed-point weights.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vcl/Graphics.h"

namespace skin {

// Filters by index: 0 box, 1 triangle, 2 Hermite, 3 bell, 4 B-spline, 5 windowed sine, 6 Mitchell.
constexpr int32_t ResampleFilterCount = 7;
// The filter's support and its weight at distance X (signed for the box, whose window is -0.5 < X <= 0.5).
float FilterSupport(int32_t Filter);
float FilterWeight(int32_t Filter, float X);

struct TContributor {
    int32_t Pixel;  // byte offset of the source pixel from the start of its line
    int32_t Weight; // 16.16 fixed point
};

// The contributions of every output index of one pass, in one block.
struct TContributions {
    std::vector<TContributor> Entries;
    std::vector<int32_t> First; // NewSize + 1 indexes into Entries
    int32_t Count(int32_t i) const { return First[size_t(i) + 1] - First[size_t(i)]; }
    const TContributor* List(int32_t i) const { return Entries.data() + First[size_t(i)]; }
};

// Source indexes beyond an edge are mirrored back and kept inside the source; Stride turns an index into
// a byte offset (the bytes per pixel across a row, the row distance down a column).
void BuildContributions(TContributions& Lists, int32_t NewSize, int32_t OldSize, int32_t Stride,
                        int32_t Filter);
void FreeContributions(TContributions& Lists);
// Count output pixels from Lists (one list each): weighted sums of B, G, R (and A) of the source; a
// negative sum gives 0, a sum of 0xFF0001 or more 255, else sum shr 16. The output advances by DstStride.
void ApplyContributions24(int32_t DstStride, uint8_t* Dst, const uint8_t* Src, const TContributions& Lists,
                          int32_t Count);
void ApplyContributions32(int32_t DstStride, uint8_t* Dst, const uint8_t* Src, const TContributions& Lists,
                          int32_t Count);

// Dst gets Src resampled to NewWidth x NewHeight in pf32bit (a pf32bit source) or pf24bit (any other,
// and Src itself is switched to it). The same size copies Src (nothing when Dst is Src); NewHeight 0
// does nothing. A source under 2 x 2 raises vcl::Exception "Source bitmap is too small", changing nothing.
void ResampleBitmap(vcl::TBitmap* Src, vcl::TBitmap* Dst, int32_t NewWidth, int32_t Filter,
                    int32_t NewHeight);

} // namespace skin
