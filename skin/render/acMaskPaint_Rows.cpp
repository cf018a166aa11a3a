// Row loops of the mask painters: the plain rule and the kernel-based twin.
#include "skin/render/acMaskPaint_Rows.h"

#include <algorithm>
#include <cstring>

#include "skin/render/acSurface32_Kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace skin::maskrows {

namespace {

constexpr uint32_t KeyPixel = 0x00FF00FFu;

uint32_t Load(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Pixel I of the row is a key pixel: write what Keys says.
void PutKey(uint8_t* Dst, int I, const KeyPixels& Keys) {
    uint8_t* dp = Dst + 4 * I;
    switch (Keys.kind) {
    case KeyPixels::Leave:
        return;
    case KeyPixels::FillRgb:
        Store(dp, (Load(dp) & 0xFF000000u) | (Keys.fill & 0xFFFFFFu));
        return;
    case KeyPixels::Fill:
        Store(dp, Keys.fill);
        return;
    case KeyPixels::Parent:
    case KeyPixels::ParentOpaque: {
        const int64_t px = Keys.parentX + I;
        if (!Keys.parentRow || px < 0 || px >= Keys.parentWidth)
            return;
        const uint32_t p = Load(Keys.parentRow + 4 * px);
        Store(dp, Keys.kind == KeyPixels::Parent ? p : p | 0xFF000000u);
        return;
    }
    }
}

} // namespace

void LayTiled(uint8_t* Out, const uint8_t* In, int32_t Width, int32_t First, int32_t Count) {
    int32_t n = std::min(Width - First, Count);
    std::memcpy(Out, In + 4 * First, size_t(n) * 4);
    for (int32_t x = n; x < Count; x += n) {
        n = std::min(Width, Count - x);
        std::memcpy(Out + 4 * x, In, size_t(n) * 4);
    }
}

void MaskOverRowScalar(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels,
                       const KeyPixels& Keys) {
    for (int i = 0; i < Pixels; ++i) {
        const uint8_t* sp = Src + 4 * i;
        if (Load(sp) == KeyPixel) {
            PutKey(Dst, i, Keys);
            continue;
        }
        uint8_t* dp = Dst + 4 * i;
        const uint8_t* mp = Opacity + 4 * i;
        for (int c = 0; c < 3; ++c)
            dp[c] = uint8_t(((dp[c] - sp[c]) * mp[c] + sp[c] * 256) >> 8);
    }
}

void MaskOverRow(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels,
                 const KeyPixels& Keys) {
    MaskMixWide(Dst, Src, Opacity, Pixels, true);
    if (Keys.kind == KeyPixels::Leave)
        return;
    for (int i = 0; i < Pixels; ++i)
        if (Load(Src + 4 * i) == KeyPixel)
            PutKey(Dst, i, Keys);
}

void CornerRowScalar(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t SetBits, const KeyPixels& Keys) {
    for (int i = 0; i < Pixels; ++i) {
        const uint32_t v = Load(Src + 4 * i);
        if ((v & 0xFFFFFFu) == (KeyPixel & 0xFFFFFFu))
            PutKey(Dst, i, Keys);
        else
            Store(Dst + 4 * i, v | SetBits);
    }
}

void CornerRow(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t SetBits, const KeyPixels& Keys) {
    kernels::CopyUnlessKey(Dst, Src, Pixels, KeyPixel & 0xFFFFFFu, 0xFFFFFFu, SetBits);
    if (Keys.kind == KeyPixels::Leave)
        return;
    for (int i = 0; i < Pixels; ++i)
        if ((Load(Src + 4 * i) & 0xFFFFFFu) == (KeyPixel & 0xFFFFFFu))
            PutKey(Dst, i, Keys);
}

#if defined(__x86_64__) || defined(__i386__)

bool HaveAvx512Bw() {
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return have;
}

#define AC_AVX512BW __attribute__((target("avx512f,avx512bw")))

// Each colour byte as a 16-bit lane: (d - s) x m + s x 256 wraps in 16 bits to d x m + s x (256 - m),
// which fits, so the high byte is the result; the alpha lanes keep d.
AC_AVX512BW inline __m512i MixLanes512(__m512i d, __m512i s, __m512i m) {
    const __mmask32 alpha = 0x88888888u;
    const __m512i v =
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(d, s), m), _mm512_slli_epi16(s, 8));
    return _mm512_mask_blend_epi16(alpha, _mm512_srli_epi16(v, 8), d);
}

AC_AVX512BW void MaskMixAvx512(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels,
                               bool KeepKeyPixels) {
    const __m512i zero = _mm512_setzero_si512(), key = _mm512_set1_epi32(int32_t(KeyPixel));
    int i = 0;
    for (; i + 16 <= Pixels; i += 16) {
        const __m512i s = _mm512_loadu_si512(Src + 4 * i), d = _mm512_loadu_si512(Dst + 4 * i),
                      m = _mm512_loadu_si512(Opacity + 4 * i);
        const __m512i lo = MixLanes512(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(s, zero),
                                       _mm512_unpacklo_epi8(m, zero));
        const __m512i hi = MixLanes512(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(s, zero),
                                       _mm512_unpackhi_epi8(m, zero));
        const __mmask16 keep = KeepKeyPixels ? _mm512_cmpeq_epi32_mask(s, key) : __mmask16(0);
        _mm512_storeu_si512(Dst + 4 * i, _mm512_mask_blend_epi32(keep, _mm512_packus_epi16(lo, hi), d));
    }
    if (i == Pixels)
        return;
    // The last few pixels through masked loads and stores: short rows cost one step, not a second kernel.
    const __mmask16 tail = __mmask16((1u << (Pixels - i)) - 1u);
    const __m512i s = _mm512_maskz_loadu_epi32(tail, Src + 4 * i),
                  d = _mm512_maskz_loadu_epi32(tail, Dst + 4 * i),
                  m = _mm512_maskz_loadu_epi32(tail, Opacity + 4 * i);
    const __m512i lo = MixLanes512(_mm512_unpacklo_epi8(d, zero), _mm512_unpacklo_epi8(s, zero),
                                   _mm512_unpacklo_epi8(m, zero));
    const __m512i hi = MixLanes512(_mm512_unpackhi_epi8(d, zero), _mm512_unpackhi_epi8(s, zero),
                                   _mm512_unpackhi_epi8(m, zero));
    const __mmask16 keep = KeepKeyPixels ? _mm512_cmpeq_epi32_mask(s, key) : __mmask16(0);
    _mm512_mask_storeu_epi32(Dst + 4 * i, tail,
                             _mm512_mask_blend_epi32(keep, _mm512_packus_epi16(lo, hi), d));
}

#else

bool HaveAvx512Bw() {
    return false;
}

void MaskMixAvx512(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels) {
    kernels::MaskMix(Dst, Src, Opacity, Pixels, KeepKeyPixels);
}

#endif

void MaskMixWide(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels) {
    if (Pixels > 0 && HaveAvx512Bw())
        MaskMixAvx512(Dst, Src, Opacity, Pixels, KeepKeyPixels);
    else
        kernels::MaskMix(Dst, Src, Opacity, Pixels, KeepKeyPixels);
}

} // namespace skin::maskrows
