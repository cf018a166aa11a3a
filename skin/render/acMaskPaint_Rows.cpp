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

// ---------------------------------------------------------------------------------------------------------
// Nine-part rows

namespace {

// The rows of one band: where each goes, the frame row it is read from and the parent's row behind it.
class BandCursor {
public:
    BandCursor(const NinePlan& Plan, const NineBand& Band) : p_(Plan), b_(Band) {}

    bool More() const { return i_ < b_.rows; }
    void Next() {
        ++i_;
        k_ = k_ + 1 == b_.period ? 0 : k_ + 1;
    }
    uint8_t* Dst() const { return p_.dst + ptrdiff_t(b_.top + i_) * p_.dstStride; }
    const uint8_t* Frame() const { return p_.frame + ptrdiff_t(b_.frameTop + k_) * p_.frameStride; }
    const uint8_t* Parent() const {
        const int64_t y = p_.parentTop + b_.top + i_;
        return p_.parent && y >= 0 && y < p_.parentHeight ? p_.parent + ptrdiff_t(y) * p_.parentStride
                                                          : nullptr;
    }

private:
    const NinePlan& p_;
    const NineBand& b_;
    int32_t i_ = 0, k_ = 0;
};

// Count pixels repeating the W pixels at In from the first: copied, or mixed through the opacity pixels
// Opacity bytes on with key pixels kept.
void LayScalar(uint8_t* Out, const uint8_t* In, ptrdiff_t Opacity, int32_t W, int32_t Count) {
    if (Count <= 0)
        return;
    if (Opacity == 0) {
        LayTiled(Out, In, W, 0, Count);
        return;
    }
    for (int32_t x = 0; x < Count; x += W)
        kernels::MaskMixScalar(Out + 4 * x, In, In + Opacity, std::min(W, Count - x), true);
}

void NineCornerScalar(uint8_t* Dst, const uint8_t* Src, ptrdiff_t Opacity, int32_t Pixels,
                      const CornerRule& Rule, const KeyPixels& Keys) {
    if (Opacity == 0) {
        CornerRowScalar(Dst, Src, Pixels, Rule.setBits, Keys);
        return;
    }
    for (int32_t i = 0; i < Pixels; ++i) {
        const uint8_t* sp = Src + 4 * i;
        if (Load(sp) == KeyPixel && !Rule.mixKeys) {
            PutKey(Dst, i, Keys);
            continue;
        }
        uint8_t* dp = Dst + 4 * i;
        const uint8_t* mp = sp + Opacity;
        for (int c = 0; c < 3; ++c)
            dp[c] = uint8_t(((dp[c] - sp[c]) * mp[c] + sp[c] * 256) >> 8);
        Store(dp, Load(dp) | Rule.setBits);
    }
}

} // namespace

void PaintNineRowsScalar(const NineRows& Rows) {
    const NinePlan& p = Rows.plan;
    const int32_t middle = p.width - p.wl - p.wr, right = p.width - p.wr;
    KeyPixels keys = p.corner.keys;
    for (const NineBand& band : Rows.bands)
        for (BandCursor row(p, band); row.More(); row.Next()) {
            uint8_t* d = row.Dst();
            const uint8_t* s = row.Frame();
            if (band.corners) {
                keys.parentRow = row.Parent();
                keys.parentX = p.corner.keys.parentX;
                NineCornerScalar(d, s, p.opacity, p.wl, p.corner, keys);
                if (p.midW > 0)
                    LayScalar(d + 4 * p.wl, s + 4 * p.wl, p.opacity, p.midW, middle);
                keys.parentX += right;
                NineCornerScalar(d + 4 * right, s + 4 * (p.wl + p.midW), p.opacity, p.wr, p.corner, keys);
                continue;
            }
            LayScalar(d, s, p.opacity, p.wl, p.wl);
            if (p.centre && p.midW > 0)
                LayScalar(d + 4 * p.wl, s + 4 * p.wl, p.opacity, p.midW, middle);
            LayScalar(d + 4 * right, s + 4 * (p.wl + p.midW), p.opacity, p.wr, p.wr);
        }
}

#if defined(__x86_64__) || defined(__i386__)

bool HaveAvx512Bw() {
    static const bool have = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return have;
}

#define AC_AVX512BW __attribute__((target("avx512f,avx512bw")))
#define AC_INLINE inline __attribute__((always_inline))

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

// The first N pixels (up to 16).
AC_AVX512BW inline __mmask16 Lanes(int32_t N) {
    return N >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << N) - 1u);
}

// Sixteen pixels mixed through their opacity, alpha kept: ((d - s) x m + s x 256) shr 8 on the even bytes
// (blue, red) and the odd ones (green, alpha) as 16-bit lanes, in place; an alpha lane weighs 256.
AC_AVX512BW inline __m512i Mix512(__m512i d, __m512i s, __m512i m) {
    const __m512i low = _mm512_set1_epi16(0x00FF), high = _mm512_set1_epi16(int16_t(0xFF00));
    const __m512i se = _mm512_and_si512(s, low);
    const __m512i even = _mm512_add_epi16(
        _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_and_si512(d, low), se), _mm512_and_si512(m, low)),
        _mm512_slli_epi16(se, 8));
    const __m512i mo = _mm512_mask_mov_epi16(_mm512_srli_epi16(m, 8), 0xAAAAAAAAu, _mm512_set1_epi16(256));
    const __m512i odd = _mm512_add_epi16(
        _mm512_mullo_epi16(_mm512_sub_epi16(_mm512_srli_epi16(d, 8), _mm512_srli_epi16(s, 8)), mo),
        _mm512_and_si512(s, high));
    return _mm512_ternarylogic_epi32(_mm512_srli_epi16(even, 8), odd, high, 0xF8);
}

// N pixels (below 16) copied by two whole stores each, the second overlapping the first.
AC_AVX512BW AC_INLINE void PutShort(uint8_t* Out, const uint8_t* In, int32_t N) {
    if (N == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In)));
    } else if (N >= 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In)),
                      b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(In + 4 * (N - 8)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + 4 * (N - 8)), b);
    } else if (N >= 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In)),
                      b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + 4 * (N - 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 4 * (N - 4)), b);
    } else {
        for (int32_t i = 0; i < N; ++i)
            Store(Out + 4 * i, Load(In + 4 * i));
    }
}

// N pixels copied by whole stores, the last one overlapping the one before: masked stores cost twice as
// much, and a border is mostly short runs.
AC_AVX512BW AC_INLINE void PutPixels(uint8_t* Out, const uint8_t* In, int32_t N) {
    if (N < 16) {
        PutShort(Out, In, N);
        return;
    }
    int32_t i = 0;
    for (; i + 16 <= N; i += 16)
        _mm512_storeu_si512(Out + 4 * i, _mm512_loadu_si512(In + 4 * i));
    if (i < N)
        _mm512_storeu_si512(Out + 4 * (N - 16), _mm512_loadu_si512(In + 4 * (N - 16)));
}

// The first N (below 16) of sixteen pixels in a register, by whole stores where N allows (a round trip
// through memory would stall on the narrower reloads).
AC_AVX512BW AC_INLINE void PutLanes(uint8_t* Out, __m512i V, int32_t N) {
    if (N == 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), _mm512_maskz_extracti64x4_epi64(0xF, V, 0));
    } else if (N >= 8) {
        const __m512i tail = _mm512_maskz_permutexvar_epi32(
            0xFFFF,
            _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0),
                             _mm512_set1_epi32(N - 8)),
            V);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out), _mm512_maskz_extracti64x4_epi64(0xF, V, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(Out + 4 * (N - 8)),
                            _mm512_maskz_extracti64x4_epi64(0xF, tail, 0));
    } else if (N >= 4) {
        const __m512i tail = _mm512_maskz_permutexvar_epi32(
            0xFFFF,
            _mm512_add_epi32(_mm512_setr_epi32(0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                             _mm512_set1_epi32(N - 4)),
            V);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out), _mm512_maskz_extracti32x4_epi32(0xF, V, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + 4 * (N - 4)),
                         _mm512_maskz_extracti32x4_epi32(0xF, tail, 0));
    } else {
        _mm512_mask_storeu_epi32(Out, Lanes(N), V);
    }
}

// N pixels of a piece, copied or mixed (key pixels kept).
AC_AVX512BW AC_INLINE void Part512(uint8_t* Out, const uint8_t* In, ptrdiff_t Opacity, int32_t N) {
    if (Opacity == 0) {
        PutPixels(Out, In, N);
        return;
    }
    const __m512i key = _mm512_set1_epi32(int32_t(KeyPixel));
    int32_t i = 0;
    for (; i + 16 <= N; i += 16) {
        const __m512i s = _mm512_loadu_si512(In + 4 * i), d = _mm512_loadu_si512(Out + 4 * i),
                      o = _mm512_loadu_si512(In + Opacity + 4 * i);
        const __mmask16 keep = _mm512_cmpeq_epi32_mask(s, key);
        _mm512_storeu_si512(Out + 4 * i, _mm512_mask_blend_epi32(keep, Mix512(d, s, o), d));
    }
    if (i == N)
        return;
    const __mmask16 m = Lanes(N - i);
    const __m512i s = _mm512_maskz_loadu_epi32(m, In + 4 * i), d = _mm512_maskz_loadu_epi32(m, Out + 4 * i),
                  o = _mm512_maskz_loadu_epi32(m, In + Opacity + 4 * i);
    const __mmask16 keep = _mm512_cmpeq_epi32_mask(s, key);
    PutLanes(Out + 4 * i, _mm512_mask_blend_epi32(keep, Mix512(d, s, o), d), N - i);
}

// Sixteen pixels of the piece of W pixels (at least 16) at In from its column At (below W), wrapping to
// its first column.
AC_AVX512BW AC_INLINE __m512i Wrapped(const uint8_t* In, int32_t W, int32_t At) {
    const int32_t left = W - At;
    if (left >= 16)
        return _mm512_loadu_si512(In + 4 * At);
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i from =
        _mm512_mask_add_epi32(lanes, __mmask16(~Lanes(left)), lanes, _mm512_set1_epi32(16 - left));
    return _mm512_permutex2var_epi32(_mm512_maskz_loadu_epi32(Lanes(left), In + 4 * At), from,
                                     _mm512_loadu_si512(In));
}

// How a middle piece of Width pixels repeats, worked out once for all rows (divisions cost more than a
// row's copy): a narrow piece is first repeated into a run of RunWidth pixels (at least 16), and the steps
// of sixteen pixels repeat every Period pixels.
struct Tiling {
    int32_t width, runWidth, period;
};

Tiling TilingOf(int32_t Width) {
    int32_t run = Width;
    while (run < 16)
        run += Width;
    // lcm(run, 16): 16 / gcd(run, 16) runs, the gcd being the lowest set bit of run up to 16.
    const int32_t gcd = std::min(16, run & -run);
    return Tiling{Width, run, run * (16 / gcd)};
}

// One step of sixteen pixels at Out: S copied, or mixed through O over Out's pixels, key pixels kept.
AC_AVX512BW AC_INLINE void PutStep(uint8_t* Out, __m512i S, __m512i O, bool Mix) {
    if (!Mix) {
        _mm512_storeu_si512(Out, S);
        return;
    }
    const __m512i d = _mm512_loadu_si512(Out);
    const __mmask16 keep = _mm512_cmpeq_epi32_mask(S, _mm512_set1_epi32(int32_t(KeyPixel)));
    _mm512_storeu_si512(Out, _mm512_mask_blend_epi32(keep, Mix512(d, S, O), d));
}

// The same for the first N (below 16) pixels of the step.
AC_AVX512BW AC_INLINE void PutPartStep(uint8_t* Out, __m512i S, __m512i O, bool Mix, int32_t N) {
    if (!Mix) {
        PutLanes(Out, S, N);
        return;
    }
    const __m512i d = _mm512_maskz_loadu_epi32(Lanes(N), Out);
    const __mmask16 keep = _mm512_cmpeq_epi32_mask(S, _mm512_set1_epi32(int32_t(KeyPixel)));
    PutLanes(Out, _mm512_mask_blend_epi32(keep, Mix512(d, S, O), d), N);
}

// A step of piece pixels S and their opacity O made ready to mix into many rows, as 16-bit lanes of the
// even bytes (blue, red) and the odd ones (green, alpha): the destination's weight M (the opacity byte;
// 256 where the destination stays, its alpha bytes and the key pixels) and the piece's part
// S x (256 - M). A step then costs d x M + C, shr 8, the same as ((d - s) x m + s x 256) shr 8, with no
// unpacking.
struct MixReady {
    __m512i me, mo, ce, co;
};

AC_AVX512BW AC_INLINE MixReady ReadyMix(__m512i S, __m512i O) {
    const __m512i low = _mm512_set1_epi16(0x00FF), whole = _mm512_set1_epi16(256);
    const __mmask16 keys = _mm512_cmpeq_epi32_mask(S, _mm512_set1_epi32(int32_t(KeyPixel)));
    const __mmask32 keyLanes = _mm512_movepi16_mask(_mm512_maskz_mov_epi32(keys, _mm512_set1_epi32(-1)));
    const __mmask32 alphaLanes = 0xAAAAAAAAu;
    MixReady r;
    r.me = _mm512_mask_mov_epi16(_mm512_and_si512(O, low), keyLanes, whole);
    r.mo = _mm512_mask_mov_epi16(_mm512_srli_epi16(O, 8), keyLanes | alphaLanes, whole);
    r.ce = _mm512_mullo_epi16(_mm512_and_si512(S, low), _mm512_sub_epi16(whole, r.me));
    r.co = _mm512_mullo_epi16(_mm512_srli_epi16(S, 8), _mm512_sub_epi16(whole, r.mo));
    return r;
}

AC_AVX512BW AC_INLINE __m512i MixReadyStep(__m512i D, const MixReady& R) {
    const __m512i even =
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(D, _mm512_set1_epi16(0x00FF)), R.me), R.ce);
    const __m512i odd = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(D, 8), R.mo), R.co);
    // The even results' high bytes moved down, with the odd results' high bytes in place: even | (odd &
    // 0xFF00).
    return _mm512_ternarylogic_epi32(_mm512_srli_epi16(even, 8), odd, _mm512_set1_epi16(int16_t(0xFF00)),
                                     0xF8);
}

// Count pixels repeating the piece of W pixels (at least 16) at In whose steps of sixteen repeat every K
// steps: the K steps are read once into registers (made ready to mix, with an opacity row). Steps that read
// the same few addresses over and over, or what a step just stored, run at a fraction of the speed.
template <int K>
AC_AVX512BW AC_INLINE void RepeatCopy(uint8_t* Out, const uint8_t* In, int32_t W, int32_t Count) {
    __m512i s[K];
    for (int32_t k = 0, at = 0; k < K; ++k) {
        s[k] = Wrapped(In, W, at);
        at += 16;
        if (at >= W)
            at -= W;
    }
    int32_t x = 0;
    for (; x + 16 * K <= Count; x += 16 * K)
        for (int32_t k = 0; k < K; ++k)
            _mm512_storeu_si512(Out + 4 * (x + 16 * k), s[k]);
            // Fewer than K steps are left; indexes known while compiling keep the steps in registers.
#pragma GCC unroll 4
    for (int32_t k = 0; k < K && x < Count; ++k, x += 16) {
        if (x + 16 <= Count)
            _mm512_storeu_si512(Out + 4 * x, s[k]);
        else
            PutLanes(Out + 4 * x, s[k], Count - x);
    }
}

template <int K>
AC_AVX512BW AC_INLINE void RepeatMix(uint8_t* Out, const uint8_t* In, ptrdiff_t Opacity, int32_t W,
                                     int32_t Count) {
    MixReady r[K];
    for (int32_t k = 0, at = 0; k < K; ++k) {
        r[k] = ReadyMix(Wrapped(In, W, at), Wrapped(In + Opacity, W, at));
        at += 16;
        if (at >= W)
            at -= W;
    }
    int32_t x = 0;
    for (; x + 16 * K <= Count; x += 16 * K)
        for (int32_t k = 0; k < K; ++k) {
            uint8_t* out = Out + 4 * (x + 16 * k);
            _mm512_storeu_si512(out, MixReadyStep(_mm512_loadu_si512(out), r[k]));
        }
#pragma GCC unroll 4
    for (int32_t k = 0; k < K && x < Count; ++k, x += 16) {
        uint8_t* out = Out + 4 * x;
        if (x + 16 <= Count) {
            _mm512_storeu_si512(out, MixReadyStep(_mm512_loadu_si512(out), r[k]));
        } else {
            const int32_t n = Count - x;
            PutLanes(out, MixReadyStep(_mm512_maskz_loadu_epi32(Lanes(n), out), r[k]), n);
        }
    }
}

// K steps, copied or mixed.
template <int K>
AC_AVX512BW AC_INLINE void RepeatSteps(uint8_t* Out, const uint8_t* In, ptrdiff_t Opacity, int32_t W,
                                       int32_t Count) {
    if (Opacity == 0)
        RepeatCopy<K>(Out, In, W, Count);
    else
        RepeatMix<K>(Out, In, Opacity, W, Count);
}

// Count pixels repeating the piece of W pixels at In, copied or mixed (key pixels kept): one step of
// sixteen pixels after another whatever the piece's width, the steps reading across the piece's end.
AC_AVX512BW AC_INLINE void LayAvx512(uint8_t* Out, const uint8_t* In, ptrdiff_t Opacity, const Tiling& T,
                                     int32_t Count) {
    int32_t W = T.width;
    if (Count <= 0)
        return;
    // A narrow piece is first repeated into a run of at least sixteen pixels (its opacity pixels 32 on).
    alignas(64) uint8_t run[64 * 4];
    if (W < 16) {
        const int32_t n = T.runWidth;
        for (int32_t x = 0, k = 0; x < n; ++x, k = k + 1 == W ? 0 : k + 1) {
            std::memcpy(run + 4 * x, In + 4 * k, 4);
            if (Opacity != 0)
                std::memcpy(run + 128 + 4 * x, In + Opacity + 4 * k, 4);
        }
        In = run;
        Opacity = Opacity != 0 ? 128 : 0;
        W = n;
    }
    switch (T.period / 16) {
    case 1:
        RepeatSteps<1>(Out, In, Opacity, W, Count);
        return;
    case 2:
        RepeatSteps<2>(Out, In, Opacity, W, Count);
        return;
    case 3:
        RepeatSteps<3>(Out, In, Opacity, W, Count);
        return;
    case 4:
        RepeatSteps<4>(Out, In, Opacity, W, Count);
        return;
    default:
        break;
    }
    const bool mix = Opacity != 0;
    int32_t x = 0, at = 0;
    for (; x + 16 <= Count; x += 16) {
        PutStep(Out + 4 * x, Wrapped(In, W, at), mix ? Wrapped(In + Opacity, W, at) : __m512i(), mix);
        at += 16;
        if (at >= W)
            at -= W;
    }
    if (x < Count)
        PutPartStep(Out + 4 * x, Wrapped(In, W, at), mix ? Wrapped(In + Opacity, W, at) : __m512i(), mix,
                    Count - x);
}

// Whether the key pixels of lanes First .. First + N of a row take their value in the vector: always but
// for a parent's pixels, which only where the parent has every one of them.
inline bool KeysInLanes(const KeyPixels& Keys, int32_t First, int32_t N) {
    if (Keys.kind != KeyPixels::Parent && Keys.kind != KeyPixels::ParentOpaque)
        return true;
    const int64_t from = Keys.parentX + First;
    return Keys.parentRow && from >= 0 && from + N <= Keys.parentWidth;
}

// What the key pixels among N lanes from First become, the destination's D where they stay (or where the
// pixels go one by one after the store, see KeysInLanes).
AC_AVX512BW AC_INLINE __m512i KeyLanes(__m512i D, __mmask16 Keys, int32_t First, int32_t N,
                                       const KeyPixels& K) {
    if (Keys == 0 || K.kind == KeyPixels::Leave || !KeysInLanes(K, First, N))
        return D;
    const __m512i fill = _mm512_set1_epi32(int32_t(K.fill));
    switch (K.kind) {
    case KeyPixels::Fill:
        return fill;
    case KeyPixels::FillRgb:
        return _mm512_ternarylogic_epi32(D, fill, _mm512_set1_epi32(int32_t(0xFF000000u)), 0xE4);
    case KeyPixels::Parent:
    case KeyPixels::ParentOpaque: {
        const __m512i p = _mm512_maskz_loadu_epi32(Keys, K.parentRow + 4 * (K.parentX + First));
        return K.kind == KeyPixels::Parent ? p : _mm512_or_si512(p, _mm512_set1_epi32(int32_t(0xFF000000u)));
    }
    default:
        return D;
    }
}

AC_AVX512BW AC_INLINE void NineCornerAvx512(uint8_t* Dst, const uint8_t* Src, ptrdiff_t Opacity,
                                            int32_t Pixels, const CornerRule& Rule, const KeyPixels& Keys) {
    const __m512i setBits = _mm512_set1_epi32(int32_t(Rule.setBits));
    for (int32_t i = 0; i < Pixels; i += 16) {
        const int32_t n = std::min(16, Pixels - i);
        const __mmask16 m = Lanes(n);
        const __m512i s = _mm512_maskz_loadu_epi32(m, Src + 4 * i);
        __mmask16 keys;
        __m512i out;
        if (Opacity == 0) {
            // Without an opacity row the destination is read only behind key pixels.
            keys = _mm512_mask_cmpeq_epi32_mask(m, _mm512_and_si512(s, _mm512_set1_epi32(0xFFFFFF)),
                                                _mm512_set1_epi32(int32_t(KeyPixel & 0xFFFFFFu)));
            out = _mm512_or_si512(s, setBits);
            if (keys != 0)
                out = _mm512_mask_blend_epi32(
                    keys, out, KeyLanes(_mm512_maskz_loadu_epi32(keys, Dst + 4 * i), keys, i, n, Keys));
        } else {
            keys = Rule.mixKeys ? __mmask16(0)
                                : _mm512_mask_cmpeq_epi32_mask(m, s, _mm512_set1_epi32(int32_t(KeyPixel)));
            const __m512i d = _mm512_maskz_loadu_epi32(m, Dst + 4 * i),
                          o = _mm512_maskz_loadu_epi32(m, Src + Opacity + 4 * i);
            out = _mm512_mask_blend_epi32(keys, _mm512_or_si512(Mix512(d, s, o), setBits),
                                          KeyLanes(d, keys, i, n, Keys));
        }
        if (n == 16)
            _mm512_storeu_si512(Dst + 4 * i, out);
        else
            PutLanes(Dst + 4 * i, out, n);
        if (Keys.kind == KeyPixels::Leave || keys == 0 || KeysInLanes(Keys, i, n))
            continue;
        const KeyPixels each = Keys; // the caller's copy stays out of memory
        for (uint32_t k = keys; k != 0; k &= k - 1)
            PutKey(Dst, i + __builtin_ctz(k), each);
    }
}

// The two ends of a row, each at most 8 pixels, side by side in one register: the left one from lane 0,
// the right one from lane 8. Short ends cost as much as long ones, so a pair costs as much as one.
AC_AVX512BW AC_INLINE __m512i Ends(const uint8_t* Left, int32_t Wl, const uint8_t* Right, int32_t Wr) {
    return _mm512_maskz_shuffle_i64x2(0xFF, _mm512_maskz_loadu_epi32(Lanes(Wl), Left),
                                      _mm512_maskz_loadu_epi32(Lanes(Wr), Right), 0x44);
}

AC_AVX512BW AC_INLINE void PutEnds(uint8_t* Left, int32_t Wl, uint8_t* Right, int32_t Wr, __m512i V) {
    PutLanes(Left, V, Wl);
    PutLanes(Right, _mm512_maskz_shuffle_i64x2(0xFF, V, V, 0xEE), Wr);
}

// Both corners of a row at once (Dst and Src the row's first pixels, the right corner Right and SrcRight
// pixels on); false, with nothing written, where key pixels are to take something: those go one corner at
// a time.
AC_AVX512BW AC_INLINE bool CornersTogether(uint8_t* Dst, const uint8_t* Src, int32_t Right, int32_t SrcRight,
                                           ptrdiff_t Opacity, int32_t Wl, int32_t Wr,
                                           const CornerRule& Rule) {
    const __mmask16 m = __mmask16(Lanes(Wl) | Lanes(Wr) << 8);
    const __m512i s = Ends(Src, Wl, Src + 4 * SrcRight, Wr),
                  setBits = _mm512_set1_epi32(int32_t(Rule.setBits));
    __mmask16 keys;
    __m512i out;
    if (Opacity == 0) {
        keys = _mm512_mask_cmpeq_epi32_mask(m, _mm512_and_si512(s, _mm512_set1_epi32(0xFFFFFF)),
                                            _mm512_set1_epi32(int32_t(KeyPixel & 0xFFFFFFu)));
        if (keys != 0 && Rule.keys.kind != KeyPixels::Leave)
            return false;
        out = _mm512_or_si512(s, setBits);
        if (keys != 0)
            out = _mm512_mask_blend_epi32(keys, out, Ends(Dst, Wl, Dst + 4 * Right, Wr));
    } else {
        keys = Rule.mixKeys ? __mmask16(0)
                            : _mm512_mask_cmpeq_epi32_mask(m, s, _mm512_set1_epi32(int32_t(KeyPixel)));
        if (keys != 0 && Rule.keys.kind != KeyPixels::Leave)
            return false;
        const __m512i d = Ends(Dst, Wl, Dst + 4 * Right, Wr),
                      o = Ends(Src + Opacity, Wl, Src + Opacity + 4 * SrcRight, Wr);
        out = _mm512_mask_blend_epi32(keys, _mm512_or_si512(Mix512(d, s, o), setBits), d);
    }
    PutEnds(Dst, Wl, Dst + 4 * Right, Wr, out);
    return true;
}

// Both edges of a row through their opacity at once, key pixels kept.
AC_AVX512BW AC_INLINE void MixEdgesTogether(uint8_t* Dst, const uint8_t* Src, int32_t Right, int32_t SrcRight,
                                            ptrdiff_t Opacity, int32_t Wl, int32_t Wr) {
    const __m512i s = Ends(Src, Wl, Src + 4 * SrcRight, Wr), d = Ends(Dst, Wl, Dst + 4 * Right, Wr),
                  o = Ends(Src + Opacity, Wl, Src + Opacity + 4 * SrcRight, Wr);
    const __mmask16 keep = _mm512_cmpeq_epi32_mask(s, _mm512_set1_epi32(int32_t(KeyPixel)));
    PutEnds(Dst, Wl, Dst + 4 * Right, Wr, _mm512_mask_blend_epi32(keep, Mix512(d, s, o), d));
}

AC_AVX512BW void PaintNineRowsAvx512(const NineRows& Rows) {
    // Copies: the pixel stores could alias the caller's plan, which would then be read again after each.
    const NinePlan p = Rows.plan;
    const int32_t middle = p.width - p.wl - p.wr, right = p.width - p.wr;
    const Tiling tiling = TilingOf(std::max(p.midW, 1));
    const int32_t srcRight = p.wl + p.midW;
    const bool endsTogether = p.wl <= 8 && p.wr <= 8; // the parts touch nothing of each other
    KeyPixels keys = p.corner.keys;
    for (const NineBand band : Rows.bands) {
        for (BandCursor row(p, band); row.More(); row.Next()) {
            uint8_t* d = row.Dst();
            const uint8_t* s = row.Frame();
            if (band.corners) {
                if (!endsTogether ||
                    !CornersTogether(d, s, right, srcRight, p.opacity, p.wl, p.wr, p.corner)) {
                    keys.parentRow = row.Parent();
                    keys.parentX = p.corner.keys.parentX;
                    NineCornerAvx512(d, s, p.opacity, p.wl, p.corner, keys);
                    keys.parentX += right;
                    NineCornerAvx512(d + 4 * right, s + 4 * srcRight, p.opacity, p.wr, p.corner, keys);
                }
                if (p.midW > 0)
                    LayAvx512(d + 4 * p.wl, s + 4 * p.wl, p.opacity, tiling, middle);
                continue;
            }
            if (endsTogether && p.opacity != 0) {
                MixEdgesTogether(d, s, right, srcRight, p.opacity, p.wl, p.wr);
            } else {
                Part512(d, s, p.opacity, p.wl);
                Part512(d + 4 * right, s + 4 * srcRight, p.opacity, p.wr);
            }
            if (p.centre && p.midW > 0)
                LayAvx512(d + 4 * p.wl, s + 4 * p.wl, p.opacity, tiling, middle);
        }
    }
}

#else

bool HaveAvx512Bw() {
    return false;
}

void PaintNineRowsAvx512(const NineRows& Rows) {
    PaintNineRowsScalar(Rows);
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

void PaintNineRows(const NineRows& Rows) {
    if (HaveAvx512Bw())
        PaintNineRowsAvx512(Rows);
    else
        PaintNineRowsScalar(Rows);
}

} // namespace skin::maskrows
