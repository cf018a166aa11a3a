/*
 * Resizes a bitmap in two passes: source rows go into a temporary bitmap of the new width, then
 * that bitmap's columns go into the destination. Each pass first builds a list of weighted source
 * offsets per output index, so the filter is not evaluated again for every pixel. FilterWeight
 * picks the filter and cuts it off at its support, so the filter functions see only distances
 * within their range. Clip turns the integer sums back into bytes.
 */
#include "skin/render/acResample.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/rtl/SysUtils.h"

namespace skin {

namespace {

constexpr float Pi = 3.14159265358979323846f;

// A tie picks one pixel: with centre 0.5, pixel 0 (X = 0.5) counts and pixel 1 (X = -0.5) does
// not.
float Box(float x) {
    return x > -0.5f && x <= 0.5f ? 1.0f : 0.0f;
}

float Triangle(float x) {
    return 1.0f - x;
}

float Hermite(float x) {
    return x * x * (2 * x - 3) + 1;
}

float Bell(float x) {
    if (x < 0.5f)
        return 0.75f - x * x;
    x = x - 1.5f;
    return 0.5f * x * x;
}

float BSpline(float x) {
    if (x < 1) {
        return x * x * (x / 2 - 1) + 2.0f / 3.0f;
    }
    x = 2 - x;
    return x * x * x / 6;
}

float WindowedSine(float x) {
    // The formula would be 0/0 here; its limit is 1.
    if (x == 0)
        return 1;
    return std::sin(Pi * x) * std::sin(x) / (Pi * x * x);
}

// The branches meet at 1/18 where x is 1. The outer one dips below zero further out, so a weighted
// sum can leave the byte range.
float Mitchell(float x) {
    if (x < 1)
        return x * x * (7 * x / 6 - 2) + 8.0f / 9.0f;
    return x * x * (-7 * x / 18 + 2) - 10 * x / 3 + 16.0f / 9.0f;
}

} // namespace

float FilterSupport(int32_t Filter) {
    // 0.51 for the box lets a distance of exactly 0.5 past the cut-off in FilterWeight, so that
    // Box can decide by sign.
    static const float supports[ResampleFilterCount] = {0.51f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
    return Filter >= 0 && Filter < ResampleFilterCount ? supports[Filter] : 0.0f;
}

float FilterWeight(int32_t Filter, float X) {
    const float x = std::fabs(X);
    // An unknown index has support 0, so it ends here.
    if (x >= FilterSupport(Filter))
        return 0;
    switch (Filter) {
    case 0:
        return Box(X);
    case 1:
        return Triangle(x);
    case 2:
        return Hermite(x);
    case 3:
        return Bell(x);
    case 4:
        return BSpline(x);
    case 5:
        return WindowedSine(x);
    case 6:
        return Mitchell(x);
    default:
        return 0;
    }
}

void BuildContributions(TContributions& Lists, int32_t NewSize, int32_t OldSize, int32_t Stride,
                        int32_t Filter) {
    FreeContributions(Lists);
    if (NewSize <= 0 || OldSize <= 0)
        return;
    const float support = FilterSupport(Filter);
    // When shrinking, the filter spans more source pixels and its weights are scaled down to
    // match. From 100 to 50 with the triangle, scale is 0.5 and width 2: output 10 has centre 20,
    // and pixels 19, 20 and 21 get 16384, 32768 and 16384, together 65536.
    const float scale = NewSize < OldSize ? float(NewSize) / float(OldSize) : 1.0f;
    const float width = support / scale;
    Lists.First.reserve(size_t(NewSize) + 1);
    for (int32_t i = 0; i < NewSize; ++i) {
        Lists.First.push_back(int32_t(Lists.Entries.size()));
        const float centre = float(OldSize) * float(i) / float(NewSize);
        const int32_t from = int32_t(std::floor(centre - width)), to = int32_t(std::ceil(centre + width));
        for (int32_t j = from; j <= to; ++j) {
            const float w = FilterWeight(Filter, (centre - float(j)) * scale);
            if (w == 0)
                continue;
            // With ten source pixels, -1 becomes 1 and 10 becomes 9. In a source narrower than the
            // filter, the mirrored index can pass the opposite edge, hence the clamp.
            int32_t k = j < 0 ? -j : j >= OldSize ? 2 * OldSize - 1 - j : j;
            k = std::clamp(k, 0, OldSize - 1);
            const int32_t weight = int32_t(vcl::Round(double(w * scale * 65536.0f)));
            Lists.Entries.push_back(TContributor{k * Stride, weight});
        }
    }
    // Closes the last list, since Count(i) reads First[i + 1]. After the early return First is
    // empty, so Count and List must not be called.
    Lists.First.push_back(int32_t(Lists.Entries.size()));
}

void FreeContributions(TContributions& Lists) {
    Lists.Entries.clear();
    Lists.First.clear();
}

namespace {

// Saturates before narrowing: 0x1000000 shifted down is 256, which would wrap to 0 in a byte. The
// fraction is dropped, not rounded.
uint8_t Clip(int32_t sum) {
    if (sum < 0)
        return 0;
    return sum < 0xFF0001 ? uint8_t(sum >> 16) : 255;
}

template <int Channels>
void Apply(int32_t dstStride, uint8_t* dst, const uint8_t* src, const TContributions& lists, int32_t count) {
    for (int32_t i = 0; i < count; ++i, dst += dstStride) {
        int32_t sum[Channels] = {};
        const TContributor* c = lists.List(i);
        for (int32_t n = lists.Count(i); n > 0; --n, ++c) {
            const uint8_t* p = src + c->Pixel;
            for (int ch = 0; ch < Channels; ++ch)
                sum[ch] += p[ch] * c->Weight;
        }
        for (int ch = 0; ch < Channels; ++ch)
            dst[ch] = Clip(sum[ch]);
    }
}

// Down the columns a whole destination row at a time: the integer sums do not depend on the order.
void VerticalPass(vcl::TBitmap* tmp, vcl::TBitmap* dst, int32_t filter, int32_t bpp) {
    const int32_t height = dst->Height(), oldHeight = tmp->Height();
    const auto* base = static_cast<const uint8_t*>(tmp->ScanLine(0));
    // Signed, because the rows of a bottom-up bitmap lie at falling addresses; the list offsets
    // from row 0 are then negative.
    const int32_t rowStride =
        oldHeight > 1 ? int32_t(static_cast<const uint8_t*>(tmp->ScanLine(1)) - base) : -tmp->RowStride();
    TContributions lists;
    BuildContributions(lists, height, oldHeight, rowStride, filter);
    const size_t bytes = size_t(dst->Width()) * size_t(bpp);
    std::vector<int32_t> acc(bytes);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const TContributor* c = lists.List(y);
        for (int32_t n = lists.Count(y); n > 0; --n, ++c) {
            const uint8_t* row = base + c->Pixel;
            for (size_t b = 0; b < bytes; ++b)
                acc[b] += row[b] * c->Weight;
        }
        auto* out = static_cast<uint8_t*>(dst->ScanLine(y));
        for (size_t b = 0; b < bytes; ++b)
            out[b] = Clip(acc[b]);
    }
}

} // namespace

void ApplyContributions24(int32_t DstStride, uint8_t* Dst, const uint8_t* Src, const TContributions& Lists,
                          int32_t Count) {
    Apply<3>(DstStride, Dst, Src, Lists, Count);
}

void ApplyContributions32(int32_t DstStride, uint8_t* Dst, const uint8_t* Src, const TContributions& Lists,
                          int32_t Count) {
    Apply<4>(DstStride, Dst, Src, Lists, Count);
}

void ResampleBitmap(vcl::TBitmap* Src, vcl::TBitmap* Dst, int32_t NewWidth, int32_t Filter,
                    int32_t NewHeight) {
    // Tested first, so a height of 0 returns even with a null source, which otherwise raises the
    // exception.
    if (NewHeight == 0)
        return;
    if (!Src || Src->Width() < 2 || Src->Height() < 2)
        throw vcl::Exception("Source bitmap is too small");
    if (!Dst)
        return;
    if (NewWidth == Src->Width() && NewHeight == Src->Height()) {
        if (Dst != Src)
            Dst->Assign(Src);
        return;
    }
    if (NewWidth <= 0 || NewHeight < 0 || Filter < 0 || Filter >= ResampleFilterCount)
        return;
    const vcl::TPixelFormat format = Src->PixelFormat() == vcl::pf32bit ? vcl::pf32bit : vcl::pf24bit;
    const int32_t bpp = format == vcl::pf32bit ? 4 : 3;
    Src->SetPixelFormat(format);
    auto tmp = std::make_unique<vcl::TBitmap>();
    tmp->SetPixelFormat(format);
    tmp->SetSize(NewWidth, Src->Height());
    TContributions lists;
    BuildContributions(lists, NewWidth, Src->Width(), bpp, Filter);
    for (int32_t y = 0; y < Src->Height(); ++y) {
        const auto* in = static_cast<const uint8_t*>(Src->ScanLine(y));
        auto* out = static_cast<uint8_t*>(tmp->ScanLine(y));
        if (bpp == 4)
            ApplyContributions32(bpp, out, in, lists, NewWidth);
        else
            ApplyContributions24(bpp, out, in, lists, NewWidth);
    }
    FreeContributions(lists);
    // Dst is first changed after the row pass has read all of Src, so both may be the same bitmap.
    Dst->SetPixelFormat(format);
    Dst->SetSize(NewWidth, NewHeight);
    VerticalPass(tmp.get(), Dst, Filter, bpp);
}

} // namespace skin
