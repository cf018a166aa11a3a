/*
 * Blends, copies and fills rows of 8-bit pixels, and draws gradient rows of 3 or 4 bytes per
 * pixel. For the blends and the keyed copy a scalar loop sets the arithmetic; the SSE2 and AVX2
 * versions give the same bytes in whole blocks and hand what is left of the row to the next
 * narrower version, ending at the scalar one. The short functions at the end are the dispatchers:
 * they ask HaveAvx512 and HaveAvx2 and choose a version. Code built for AVX2 or AVX-512 may run
 * only after the matching check has returned true. Apart from the cached processor checks and a
 * constant mask, nothing is kept between calls, so a row's result depends on its arguments and the
 * pixels in memory alone.
 */
#include "skin/render/acSurface32_Kernels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>

#include "platform/rtl/SysUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace skin::kernels {

namespace {

// Goes through memcpy so that p needs no alignment and no uint32_t object has to live there; a
// plain pointer cast would need both.
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

#if defined(__SSE2__)
// The unaligned forms are needed because rows and the places where a block starts inside them have
// no promised 16-byte alignment.
__m128i Load128(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void Store128(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The alpha of each of two pixels spread over its four 16-bit lanes.
__m128i SpreadAlpha(__m128i pixels16) {
    // Each shuffle reorders just one 64-bit half of the register, and a widened pixel fills
    // exactly one half, so two shuffles cover both pixels.
    __m128i lo = _mm_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

// (s x w + d x (256 - w)) shr 8 on 16-bit lanes; the sum stays below 65536 for w <= 255.
__m128i MixLanes(__m128i s, __m128i d, __m128i w) {
    // The sum is unsigned and can pass 32767, so the shift must be the logical one. With s = 200,
    // d = 100 and w = 128 it is 25600 + 12800 = 38400, and shr 8 gives 150; an arithmetic shift
    // would take it for a negative number.
    const __m128i k256 = _mm_set1_epi16(256);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(s, w), _mm_mullo_epi16(d, _mm_sub_epi16(k256, w)));
    return _mm_srli_epi16(sum, 8);
}

// The alpha lanes (the fourth of each pixel) of 16-bit pixels.
const __m128i& AlphaLanes() {
    static const __m128i mask = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    return mask;
}

// Takes the bits of a where mask is set and those of b elsewhere. Masks must therefore be all ones
// or all zeros across a lane, as the compares and AlphaLanes give them.
__m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
#endif

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Constant weight

void BlendConstScalar(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha) {
    // Alpha weights what is already in Dst, not Src: 255 keeps nearly all of Dst and 0 takes Src.
    // All bytes are treated alike, the fourth of a pixel included, which is why the length is in
    // bytes. The weights add up to 255 and the shift divides by 256, so 255 over 255 gives (65025
    // + 127) shr 8 = 254.
    const uint32_t a = Alpha, b = 255u - Alpha;
    for (int i = Bytes - 1; i >= 0; --i)
        Dst[i] = uint8_t((Dst[i] * a + Src[i] * b + 127u) >> 8);
}

void BlendConstSse2(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha) {
#if defined(__SSE2__)
    // Bytes are widened to 16 bits by interleaving them with zero. The largest sum, 255 x 255 +
    // 127 = 65152, still fits an unsigned lane, so this matches the scalar loop bit for bit.
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(Alpha), b = _mm_set1_epi16(int16_t(255 - Alpha));
    const __m128i round = _mm_set1_epi16(127);
    int i = 0;
    for (; i + 16 <= Bytes; i += 16) {
        __m128i d = Load128(Dst + i), s = Load128(Src + i);
        __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
        __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        dl = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dl, a), _mm_mullo_epi16(sl, b)), round), 8);
        dh = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(dh, a), _mm_mullo_epi16(sh, b)), round), 8);
        // The lanes are at most 254 here, so the saturating pack only narrows and never clamps.
        Store128(Dst + i, _mm_packus_epi16(dl, dh));
    }
    // The last 0 to 15 bytes. The block loop stops before a load or store could pass the end of
    // the row.
    BlendConstScalar(Dst + i, Src + i, Bytes - i, Alpha);
#else
    BlendConstScalar(Dst, Src, Bytes, Alpha);
#endif
}

// ---------------------------------------------------------------------------------------------------------
// Per-pixel alpha

void AlphaOverScalar(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    for (int i = 0; i < Pixels; ++i, Dst += 4, Src += 4) {
        // Colour uses weights a and 256 - a, so a = 0 leaves Dst exactly as it was, while a = 255
        // still lets 1/256 of Dst through: 255 over 0 gives 65025 shr 8 = 254. Src colours are
        // multiplied by a here, so they are expected not to be premultiplied.
        const uint32_t a = Src[3];
        for (int c = 0; c < 3; ++c)
            Dst[c] = uint8_t((Src[c] * a + Dst[c] * (256u - a)) >> 8);
        // Destination alpha grows by the source's share of what is missing to 255, so it cannot
        // overflow. With a = 128 over 128 it grows by 128 x 127 / 255 = 63, to 191.
        if (a > 0)
            Dst[3] = uint8_t(Dst[3] + a * (255u - Dst[3]) / 255u);
    }
}

void AlphaOverSse2(uint8_t* Dst, const uint8_t* Src, int Pixels) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i div255 = _mm_set1_epi16(int16_t(0x8081));
    int i = 0;
    // Works on two widened pixels. Both the colour mix and the alpha growth are computed in all
    // lanes, and Select then keeps the growth in the alpha lanes and the mix in the other three.
    auto half = [&](__m128i s, __m128i d) {
        __m128i a = SpreadAlpha(s);
        __m128i mixed = MixLanes(s, d, a);
        // a x (255 - A) div 255 as (x x 0x8081) shr 23, exact for every 16-bit x.
        __m128i grow = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(a, _mm_sub_epi16(k255, d)), div255), 7);
        // Lane 3 of d holds the destination alpha, so only there is grow the wanted value; in the
        // colour lanes it is discarded.
        return Select(AlphaLanes(), _mm_add_epi16(d, grow), mixed);
    };
    for (; i + 4 <= Pixels; i += 4) {
        __m128i s = Load128(Src + 4 * i), d = Load128(Dst + 4 * i);
        __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        // Low and high halves must be packed in the order they were unpacked, or pixels 0-1 and
        // 2-3 would change places.
        Store128(Dst + 4 * i, _mm_packus_epi16(lo, hi));
    }
    AlphaOverScalar(Dst + 4 * i, Src + 4 * i, Pixels - i);
#else
    AlphaOverScalar(Dst, Src, Pixels);
#endif
}

void AlphaMixScalar(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    for (int i = 0; i < Pixels; ++i, Dst += 4, Src += 4) {
        // The difference can be negative, so a is signed and the shift rounds down. That makes the
        // result equal to (s x a + d x (256 - a)) shr 8 as MixLanes has it: s = 0, d = 255, a =
        // 128 gives -32640 shr 8 = -128, so 127, and MixLanes gives 32640 shr 8 = 127. Unlike
        // AlphaOverScalar, this leaves the destination alpha untouched.
        const int32_t a = Src[3];
        for (int c = 0; c < 3; ++c)
            Dst[c] = uint8_t(Dst[c] + (((Src[c] - Dst[c]) * a) >> 8));
    }
}

void AlphaMixSse2(uint8_t* Dst, const uint8_t* Src, int Pixels) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    // Puts the old alpha lanes of d back over the mix, as the scalar loop never writes the fourth
    // byte.
    auto half = [](__m128i s, __m128i d) { return Select(AlphaLanes(), d, MixLanes(s, d, SpreadAlpha(s))); };
    for (; i + 4 <= Pixels; i += 4) {
        __m128i s = Load128(Src + 4 * i), d = Load128(Dst + 4 * i);
        __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        Store128(Dst + 4 * i, _mm_packus_epi16(lo, hi));
    }
    AlphaMixScalar(Dst + 4 * i, Src + 4 * i, Pixels - i);
#else
    AlphaMixScalar(Dst, Src, Pixels);
#endif
}

// ---------------------------------------------------------------------------------------------------------
// Opacity mask

void MaskMixScalar(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels) {
    for (int i = 0; i < Pixels; ++i, Dst += 4, Src += 4, Opacity += 4) {
        // The comparison takes in all 32 bits, so a pixel with the same colour but a nonzero
        // fourth byte is not a key pixel and is mixed as usual. A key pixel leaves Dst as it was.
        if (KeepKeyPixels && Load32(Src) == 0x00FF00FFu)
            continue;
        // Opacity holds a weight for each channel, and it weights Dst: 0 gives Src exactly, 255
        // keeps Dst but for 1/256. A negative difference wraps as unsigned, but adding Src x 256
        // wraps it back, since the true sum d x w + s x (256 - w) is never negative. For d = 0, s
        // = 200, w = 128 it is 51200 - 25600 = 25600, giving 100.
        for (int c = 0; c < 3; ++c)
            Dst[c] = uint8_t((uint32_t(Dst[c] - Src[c]) * Opacity[c] + Src[c] * 256u) >> 8);
    }
}

void MaskMixSse2(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i key = _mm_set1_epi32(0x00FF00FF);
    int i = 0;
    // MixLanes gets d first here, the other way round from AlphaMix, because the mask is the
    // weight of the destination.
    auto half = [](__m128i s, __m128i d, __m128i m) { return Select(AlphaLanes(), d, MixLanes(d, s, m)); };
    for (; i + 4 <= Pixels; i += 4) {
        __m128i s = Load128(Src + 4 * i), d = Load128(Dst + 4 * i), m = Load128(Opacity + 4 * i);
        __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(m, zero));
        __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(m, zero));
        // The key is tested on the packed 32-bit pixels, before widening, so that one compare
        // covers the whole pixel. With KeepKeyPixels off the zero mask selects the mix everywhere.
        __m128i keep = KeepKeyPixels ? _mm_cmpeq_epi32(s, key) : _mm_setzero_si128();
        Store128(Dst + 4 * i, Select(keep, d, _mm_packus_epi16(lo, hi)));
    }
    MaskMixScalar(Dst + 4 * i, Src + 4 * i, Opacity + 4 * i, Pixels - i, KeepKeyPixels);
#else
    MaskMixScalar(Dst, Src, Opacity, Pixels, KeepKeyPixels);
#endif
}

// ---------------------------------------------------------------------------------------------------------
// Keyed copy

void CopyUnlessKeyScalar(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                         uint32_t SetBits) {
    for (int i = 0; i < Pixels; ++i) {
        // CompareMask is applied to the source only, so Key must have no bits outside it;
        // otherwise no pixel can match and all are copied. With Key 0x00FF00FF and CompareMask
        // 0x00FFFFFF, the pixel 0x80FF00FF is skipped whatever its top byte. SetBits is added
        // after the test and has no part in it.
        const uint32_t s = Load32(Src + 4 * i);
        if ((s & CompareMask) != Key)
            Store32(Dst + 4 * i, s | SetBits);
    }
}

void CopyUnlessKeySse2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                       uint32_t SetBits) {
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi32(int32_t(Key)), mask = _mm_set1_epi32(int32_t(CompareMask));
    const __m128i set = _mm_set1_epi32(int32_t(SetBits));
    int i = 0;
    for (; i + 4 <= Pixels; i += 4) {
        __m128i s = Load128(Src + 4 * i), d = Load128(Dst + 4 * i);
        __m128i keyed = _mm_cmpeq_epi32(_mm_and_si128(s, mask), key);
        // Skipped pixels are written back with the value just read. Dst must therefore be
        // readable, and a change made to a skipped pixel by another thread in between would be
        // lost.
        Store128(Dst + 4 * i, Select(keyed, d, _mm_or_si128(s, set)));
    }
    CopyUnlessKeyScalar(Dst + 4 * i, Src + 4 * i, Pixels - i, Key, CompareMask, SetBits);
#else
    CopyUnlessKeyScalar(Dst, Src, Pixels, Key, CompareMask, SetBits);
#endif
}

// ---------------------------------------------------------------------------------------------------------
// AVX2: the SSE2 loops on twice the width, for processors that have it (checked at run time)

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Lets a single function use AVX2 while the rest of the file is built for the baseline processor.
// Running such a function without AVX2 would stop on an illegal instruction.
#define AC_AVX2 __attribute__((target("avx2")))

AC_AVX2 __m256i Load256(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

AC_AVX2 void Store256(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

AC_AVX2 __m256i SpreadAlpha256(__m256i pixels16) {
    // The 256-bit shuffles act within each 128-bit half just as the SSE2 ones do, so four pixels
    // are served by the same two steps.
    __m256i lo = _mm256_shufflelo_epi16(pixels16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm256_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

AC_AVX2 __m256i MixLanes256(__m256i s, __m256i d, __m256i w) {
    const __m256i k256 = _mm256_set1_epi16(256);
    __m256i sum =
        _mm256_add_epi16(_mm256_mullo_epi16(s, w), _mm256_mullo_epi16(d, _mm256_sub_epi16(k256, w)));
    return _mm256_srli_epi16(sum, 8);
}

AC_AVX2 __m256i AlphaLanes256() {
    return _mm256_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0);
}

AC_AVX2 __m256i Select256(__m256i mask, __m256i a, __m256i b) {
    return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
}

} // namespace

AC_AVX2 void BlendConstAvx2(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_set1_epi16(Alpha), b = _mm256_set1_epi16(int16_t(255 - Alpha));
    const __m256i round = _mm256_set1_epi16(127);
    int i = 0;
    // The 256-bit unpack and pack both work within 128-bit halves. Unpacking mixes up the order
    // (dl holds bytes 0-7 and 16-23), and packing undoes it, so no permute is needed as long as
    // the two stay paired.
    for (; i + 32 <= Bytes; i += 32) {
        __m256i d = Load256(Dst + i), s = Load256(Src + i);
        __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
        __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        dl = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dl, a), _mm256_mullo_epi16(sl, b)), round),
            8);
        dh = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dh, a), _mm256_mullo_epi16(sh, b)), round),
            8);
        Store256(Dst + i, _mm256_packus_epi16(dl, dh));
    }
    // Up to 31 bytes are left for the narrower loops. A row of 60 bytes is done as 32 here, 16 in
    // SSE2 and 12 in the scalar loop.
    BlendConstSse2(Dst + i, Src + i, Bytes - i, Alpha);
}

AC_AVX2 void AlphaOverAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i div255 = _mm256_set1_epi16(int16_t(0x8081));
    const __m256i alphaLanes = AlphaLanes256();
    int i = 0;
    for (; i + 8 <= Pixels; i += 8) {
        __m256i s = Load256(Src + 4 * i), d = Load256(Dst + 4 * i);
        __m256i out[2];
        // Pass 0 takes the low four bytes-to-words groups of pixels (0, 1, 4, 5) and pass 1 the
        // high ones (2, 3, 6, 7); the pack below restores the row order.
        for (int h = 0; h < 2; ++h) {
            __m256i sh = h ? _mm256_unpackhi_epi8(s, zero) : _mm256_unpacklo_epi8(s, zero);
            __m256i dh = h ? _mm256_unpackhi_epi8(d, zero) : _mm256_unpacklo_epi8(d, zero);
            __m256i a = SpreadAlpha256(sh);
            __m256i mixed = MixLanes256(sh, dh, a);
            __m256i grow = _mm256_srli_epi16(
                _mm256_mulhi_epu16(_mm256_mullo_epi16(a, _mm256_sub_epi16(k255, dh)), div255), 7);
            out[h] = Select256(alphaLanes, _mm256_add_epi16(dh, grow), mixed);
        }
        Store256(Dst + 4 * i, _mm256_packus_epi16(out[0], out[1]));
    }
    AlphaOverSse2(Dst + 4 * i, Src + 4 * i, Pixels - i);
}

// The same steps as AlphaMixSse2 on eight pixels; the results must stay equal, because the end of
// a row is finished by the narrower versions and a difference would show as a seam.
AC_AVX2 void AlphaMixAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaLanes = AlphaLanes256();
    int i = 0;
    for (; i + 8 <= Pixels; i += 8) {
        __m256i s = Load256(Src + 4 * i), d = Load256(Dst + 4 * i);
        __m256i sl = _mm256_unpacklo_epi8(s, zero), dl = _mm256_unpacklo_epi8(d, zero);
        __m256i sh = _mm256_unpackhi_epi8(s, zero), dh = _mm256_unpackhi_epi8(d, zero);
        __m256i lo = Select256(alphaLanes, dl, MixLanes256(sl, dl, SpreadAlpha256(sl)));
        __m256i hi = Select256(alphaLanes, dh, MixLanes256(sh, dh, SpreadAlpha256(sh)));
        Store256(Dst + 4 * i, _mm256_packus_epi16(lo, hi));
    }
    AlphaMixSse2(Dst + 4 * i, Src + 4 * i, Pixels - i);
}

AC_AVX2 void MaskMixAvx2(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels,
                         bool KeepKeyPixels) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i key = _mm256_set1_epi32(0x00FF00FF);
    const __m256i alphaLanes = AlphaLanes256();
    int i = 0;
    for (; i + 8 <= Pixels; i += 8) {
        __m256i s = Load256(Src + 4 * i), d = Load256(Dst + 4 * i), m = Load256(Opacity + 4 * i);
        __m256i sl = _mm256_unpacklo_epi8(s, zero), dl = _mm256_unpacklo_epi8(d, zero);
        __m256i sh = _mm256_unpackhi_epi8(s, zero), dh = _mm256_unpackhi_epi8(d, zero);
        __m256i ml = _mm256_unpacklo_epi8(m, zero), mh = _mm256_unpackhi_epi8(m, zero);
        __m256i lo = Select256(alphaLanes, dl, MixLanes256(dl, sl, ml));
        __m256i hi = Select256(alphaLanes, dh, MixLanes256(dh, sh, mh));
        // A cleared mask turns the key test off without a second loop, as in the SSE2 version.
        __m256i keep = KeepKeyPixels ? _mm256_cmpeq_epi32(s, key) : _mm256_setzero_si256();
        Store256(Dst + 4 * i, Select256(keep, d, _mm256_packus_epi16(lo, hi)));
    }
    MaskMixSse2(Dst + 4 * i, Src + 4 * i, Opacity + 4 * i, Pixels - i, KeepKeyPixels);
}

AC_AVX2 void CopyUnlessKeyAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key,
                               uint32_t CompareMask, uint32_t SetBits) {
    const __m256i key = _mm256_set1_epi32(int32_t(Key)), mask = _mm256_set1_epi32(int32_t(CompareMask));
    const __m256i set = _mm256_set1_epi32(int32_t(SetBits));
    int i = 0;
    for (; i + 8 <= Pixels; i += 8) {
        const __m256i s = Load256(Src + 4 * i), d = Load256(Dst + 4 * i);
        const __m256i keyed = _mm256_cmpeq_epi32(_mm256_and_si256(s, mask), key);
        // Read, select, write back rather than a masked store: the AVX2 masked store is microcoded on
        // some processors.
        Store256(Dst + 4 * i, _mm256_blendv_epi8(_mm256_or_si256(s, set), d, keyed));
    }
    CopyUnlessKeySse2(Dst + 4 * i, Src + 4 * i, Pixels - i, Key, CompareMask, SetBits);
}

// The source row stays in the first-level cache, so each row costs its stores alone, with no call per row.
AC_AVX2 void PutRowsAvx2(uint8_t* Dst, ptrdiff_t Stride, int Rows, const uint8_t* Src, size_t Count) {
    // The tail step below backs up 32 bytes from the end of the row, so a shorter row would be
    // read and written before its start.
    if (Count < 32)
        return PutRowsScalar(Dst, Stride, Rows, Src, Count);
    // Every row is a copy of the one row at Src; only Dst moves, and Stride may be negative for
    // rows stored bottom up.
    for (int y = 0; y < Rows; ++y, Dst += Stride) {
        size_t i = 0;
        for (; i + 128 <= Count; i += 128) {
            const __m256i a = Load256(Src + i), b = Load256(Src + i + 32), c = Load256(Src + i + 64),
                          d = Load256(Src + i + 96);
            Store256(Dst + i, a);
            Store256(Dst + i + 32, b);
            Store256(Dst + i + 64, c);
            Store256(Dst + i + 96, d);
        }
        for (; i + 32 <= Count; i += 32)
            Store256(Dst + i, Load256(Src + i));
        // For Count = 100 the loop above covers bytes 0 to 95 and this store covers 68 to 99.
        // Bytes 68 to 95 are written twice with the same values. An exact multiple of 32 skips it.
        if (i < Count) // the last 32 bytes, overlapping what is done
            Store256(Dst + Count - 32, Load256(Src + Count - 32));
    }
}

#define AC_AVX512 __attribute__((target("avx512f")))

// The AVX-512 masked store is a plain store that skips lanes, so the destination need not be read; the
// masked load and store also take the tail.
AC_AVX512 void CopyUnlessKeyAvx512(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key,
                                   uint32_t CompareMask, uint32_t SetBits) {
    const __m512i key = _mm512_set1_epi32(int32_t(Key)), mask = _mm512_set1_epi32(int32_t(CompareMask));
    const __m512i set = _mm512_set1_epi32(int32_t(SetBits));
    for (int i = 0; i < Pixels; i += 16) {
        // One bit for each pixel still in the row: 5 pixels left give (1 shl 5) - 1 = 0x1F. Lanes
        // without a bit are neither loaded nor stored, and a masked-off lane cannot fault, so the
        // last step may reach past the row.
        const __mmask16 lanes = Pixels - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (Pixels - i)) - 1);
        const __m512i s = _mm512_maskz_loadu_epi32(lanes, Src + 4 * i);
        // Compared under lanes, so the zeros that the load put past the end of the row never count
        // as pixels to write.
        const __mmask16 write = _mm512_mask_cmpneq_epi32_mask(lanes, _mm512_and_si512(s, mask), key);
        _mm512_mask_storeu_epi32(Dst + 4 * i, write, _mm512_or_si512(s, set));
    }
}

bool HaveAvx2() {
    // The processor is asked once, on the first call; later calls read the stored answer.
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

bool HaveAvx512() {
    static const bool have = __builtin_cpu_supports("avx512f");
    return have;
}

#else

// On other processors the AVX names still exist, so the dispatchers need no conditionals of their
// own. The checks answer false, and a direct call ends up in the SSE2 or scalar code.
bool HaveAvx2() {
    return false;
}
void BlendConstAvx2(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha) {
    BlendConstSse2(Dst, Src, Bytes, Alpha);
}
void AlphaOverAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    AlphaOverSse2(Dst, Src, Pixels);
}
void AlphaMixAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    AlphaMixSse2(Dst, Src, Pixels);
}
void MaskMixAvx2(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels) {
    MaskMixSse2(Dst, Src, Opacity, Pixels, KeepKeyPixels);
}
void CopyUnlessKeyAvx2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                       uint32_t SetBits) {
    CopyUnlessKeySse2(Dst, Src, Pixels, Key, CompareMask, SetBits);
}
void PutRowsAvx2(uint8_t* Dst, ptrdiff_t Stride, int Rows, const uint8_t* Src, size_t Count) {
    PutRowsScalar(Dst, Stride, Rows, Src, Count);
}
bool HaveAvx512() {
    return false;
}
void CopyUnlessKeyAvx512(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                         uint32_t SetBits) {
    CopyUnlessKeySse2(Dst, Src, Pixels, Key, CompareMask, SetBits);
}
#endif

// ---------------------------------------------------------------------------------------------------------
// Gradient row

void GradientRowScalar(uint8_t* Dst, int Bpp, int Count, const float* Start, const float* Step) {
    // The channels are in the byte order of Dst. Each pixel adds Step to the running value instead
    // of computing Start + k x Step, and the SSE2 loops add in the same sequence so that float
    // error builds up alike.
    float v[3] = {Start[0], Start[1], Start[2]};
    for (int k = 0; k < Count; ++k, Dst += Bpp) {
        for (int c = 0; c < 3; ++c) {
            // Clamped after rounding and only for the stored byte; v itself may run outside 0 to
            // 255 and come back in.
            Dst[c] = uint8_t(std::clamp<int64_t>(vcl::Round(v[c]), 0, 255));
            v[c] += Step[c];
        }
        if (Bpp == 4)
            Dst[3] = 255;
    }
}

#if defined(__SSE2__)
namespace {

// One gradient pixel from channels v (see GradientRowSse2).
inline void PutGradientPixel(uint8_t* Dst, int Bpp, __m128 v) {
    const __m128 magic = _mm_set1_ps(12582912.0f);
    const __m128i whole = _mm_cvtps_epi32(_mm_sub_ps(_mm_add_ps(v, magic), magic));
    // Both packs saturate, which does the clamping: 300 becomes 255 and -5 becomes 0. The fourth
    // channel is zero, so the top byte is free for the opaque alpha set below.
    const __m128i words = _mm_packs_epi32(whole, whole);
    const uint32_t bgr = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    if (Bpp == 4) {
        Store32(Dst, bgr | 0xFF000000u);
    } else {
        // Three single bytes, since a 4-byte store would touch the next pixel, or memory past the
        // end of the row for the last one.
        Dst[0] = uint8_t(bgr);
        Dst[1] = uint8_t(bgr >> 8);
        Dst[2] = uint8_t(bgr >> 16);
    }
}

// Four 4-byte gradient pixels from channels v, v + dv, ... in one store; returns the channels after them.
inline __m128 PutGradientQuad(uint8_t* Dst, __m128 v, __m128 dv) {
    const __m128 magic = _mm_set1_ps(12582912.0f);
    __m128 q[4];
    // The four positions come from successive additions, not from v + 4 x dv, so that a row gives
    // the same pixels whether it is drawn in fours or singly.
    for (int i = 0; i < 4; ++i, v = _mm_add_ps(v, dv))
        q[i] = v;
    auto whole = [&](int i) { return _mm_cvtps_epi32(_mm_sub_ps(_mm_add_ps(q[i], magic), magic)); };
    const __m128i words01 = _mm_packs_epi32(whole(0), whole(1)),
                  words23 = _mm_packs_epi32(whole(2), whole(3));
    Store128(Dst, _mm_or_si128(_mm_packus_epi16(words01, words23), _mm_set1_epi32(int32_t(0xFF000000u))));
    return v;
}

// The four lanes of v.
inline std::array<float, 4> Lanes(__m128 v) {
    // Brings running channels out of the register so the rest of a run can be passed on as the
    // Start and Step of GradientRowSse2.
    std::array<float, 4> f;
    _mm_storeu_ps(f.data(), v);
    return f;
}

} // namespace
#endif

void GradientRowSse2(uint8_t* Dst, int Bpp, int Count, const float* Start, const float* Step) {
#if defined(__SSE2__)
    __m128 v = _mm_setr_ps(Start[0], Start[1], Start[2], 0.0f);
    const __m128 dv = _mm_setr_ps(Step[0], Step[1], Step[2], 0.0f);
    // Adding and taking away 1.5 x 2^23 rounds a float far below 2^22 half to even (the default mode).
    const __m128 magic = _mm_set1_ps(12582912.0f);
    int k = 0;
    // Only 4-byte pixels fill a 16-byte store evenly; 3-byte rows go through the single-pixel loop
    // from the start. Ten 4-byte pixels make two quads and two singles.
    if (Bpp == 4)
        for (; k + 4 <= Count; k += 4, Dst += 16)
            v = PutGradientQuad(Dst, v, dv);
    for (; k < Count; ++k, Dst += Bpp) {
        const __m128i whole = _mm_cvtps_epi32(_mm_sub_ps(_mm_add_ps(v, magic), magic));
        const __m128i words = _mm_packs_epi32(whole, whole);
        const uint32_t bgr = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
        if (Bpp == 4) {
            Store32(Dst, bgr | 0xFF000000u);
        } else {
            Dst[0] = uint8_t(bgr);
            Dst[1] = uint8_t(bgr >> 8);
            Dst[2] = uint8_t(bgr >> 16);
        }
        v = _mm_add_ps(v, dv);
    }
#else
    GradientRowScalar(Dst, Bpp, Count, Start, Step);
#endif
}

void GradientRowPairScalar(int Bpp, const GradientRun& A, const GradientRun& B) {
    GradientRowScalar(A.Dst, Bpp, A.Count, A.Start, A.Step);
    GradientRowScalar(B.Dst, Bpp, B.Count, B.Start, B.Step);
}

void GradientRowPairSse2(int Bpp, const GradientRun& A, const GradientRun& B) {
#if defined(__SSE2__)
    // Advances both runs together. Within a run each addition waits for the one before, but the
    // two chains are independent, so the processor can overlap them. The runs should not share
    // pixels: writes alternate here, while the scalar version finishes A before it begins B.
    __m128 va = _mm_setr_ps(A.Start[0], A.Start[1], A.Start[2], 0.0f);
    __m128 vb = _mm_setr_ps(B.Start[0], B.Start[1], B.Start[2], 0.0f);
    const __m128 da = _mm_setr_ps(A.Step[0], A.Step[1], A.Step[2], 0.0f);
    const __m128 db = _mm_setr_ps(B.Step[0], B.Step[1], B.Step[2], 0.0f);
    // The length the two runs have in common, held at zero so that a negative count in one of them
    // does not stop the other from being drawn.
    const int both = std::max(0, std::min(A.Count, B.Count));
    int k = 0;
    if (Bpp == 4)
        for (; k + 4 <= both; k += 4) {
            va = PutGradientQuad(A.Dst + 4 * k, va, da);
            vb = PutGradientQuad(B.Dst + 4 * k, vb, db);
        }
    for (; k < both; ++k) {
        PutGradientPixel(A.Dst + k * Bpp, Bpp, va);
        PutGradientPixel(B.Dst + k * Bpp, Bpp, vb);
        va = _mm_add_ps(va, da);
        vb = _mm_add_ps(vb, db);
    }
    // At most one of these calls has pixels left to draw; it carries on from the running channels,
    // not from Start. The arrays from Lanes are temporaries that live until the call returns.
    GradientRowSse2(A.Dst + k * Bpp, Bpp, A.Count - k, Lanes(va).data(), Lanes(da).data());
    GradientRowSse2(B.Dst + k * Bpp, Bpp, B.Count - k, Lanes(vb).data(), Lanes(db).data());
#else
    GradientRowPairScalar(Bpp, A, B);
#endif
}

// ---------------------------------------------------------------------------------------------------------
// Rows and fills

void PutRowsScalar(uint8_t* Dst, ptrdiff_t Stride, int Rows, const uint8_t* Src, size_t Count) {
    for (int y = 0; y < Rows; ++y, Dst += Stride)
        std::memcpy(Dst, Src, Count);
}

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool checkedStores = true;
#elif defined(__has_feature)
constexpr bool checkedStores = __has_feature(address_sanitizer);
#else
constexpr bool checkedStores = false;
#endif

// Past a few pages the processor's string store outruns wmemset's vector loop, as it does for memset.
// Under the address sanitizer the C library's fill stays, as its stores are checked.
bool StringFill32(uint8_t* Dst, uint32_t Value, size_t Pixels) {
#if defined(__x86_64__)
    // Below 16384 pixels (64 KiB) nothing is written, and false tells Fill32 to do the whole fill.
    if (checkedStores || Pixels < 16384)
        return false;
    // One single pixel brings a 4-byte aligned Dst to an 8-byte boundary for the 8-byte stores.
    // Pixels is at least 16384 here, so taking one away cannot wrap.
    if (reinterpret_cast<uintptr_t>(Dst) & 4) {
        Store32(Dst, Value);
        Dst += 4;
        --Pixels;
    }
    size_t pairs = Pixels / 2;
    // The instruction changes both registers, hence the in-out operands: afterwards Dst points
    // just past the last pair, where the odd pixel belongs. The memory clobber tells the compiler
    // that pixels changed behind its back. 16386 pixels from an address ending in 4 are one
    // single, 8192 pairs and one odd pixel.
    asm volatile("rep stosq" : "+D"(Dst), "+c"(pairs) : "a"(uint64_t(Value) << 32 | Value) : "memory");
    if (Pixels & 1)
        Store32(Dst, Value);
    return true;
#else
    (void)Dst, (void)Value, (void)Pixels;
    return false;
#endif
}

} // namespace

void Fill32(uint8_t* Dst, uint32_t Value, size_t Pixels) {
    if (StringFill32(Dst, Value, Pixels))
        return;
    // wmemset can fill whole pixels only where wchar_t has 32 bits, as on Linux; where it has 16
    // the loop is used. memcpy carries the bit pattern over even if wchar_t is signed, and Dst
    // must be aligned for wchar_t.
    if constexpr (sizeof(wchar_t) == 4) {
        wchar_t w;
        std::memcpy(&w, &Value, 4);
        std::wmemset(reinterpret_cast<wchar_t*>(Dst), w, Pixels);
    } else {
        for (size_t i = 0; i < Pixels; ++i)
            Store32(Dst + 4 * i, Value);
    }
}

void TowardColourScalar(uint8_t* Dst, const uint8_t* Src, int Pixels, uint8_t Alpha, uint32_t Colour) {
    // Alpha weights Src here, the opposite of BlendConst. The weights add up to 256, so Alpha 0
    // gives Colour exactly. With Alpha 128, a source byte 200 and a colour byte 100 give 38400 shr
    // 8 = 150.
    const uint32_t keep = 256u - Alpha;
    // The lowest byte of Colour goes with the first byte of a pixel, and the fourth byte is mixed
    // like the others.
    for (int i = 0; i < 4 * Pixels; ++i)
        Dst[i] = uint8_t((Alpha * uint32_t(Src[i]) + keep * ((Colour >> (8 * (i % 4))) & 0xFF)) >> 8);
}

#if defined(__SSE2__)
void TowardColourSse2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint8_t Alpha, uint32_t Colour) {
    // Both products fit 16 bits: the weights add up to 256.
    const __m128i zero = _mm_setzero_si128();
    const __m128i a = _mm_set1_epi16(short(Alpha));
    // Two widened copies of Colour fill the register, so its weighted part is computed once and
    // serves both halves of every block.
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(int(Colour)), zero);
    const __m128i base = _mm_mullo_epi16(c, _mm_set1_epi16(short(256 - Alpha)));
    int i = 0;
    for (; i + 4 <= Pixels; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Src + 4 * i));
        const __m128i lo =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a), base), 8);
        const __m128i hi =
            _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a), base), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Dst + 4 * i), _mm_packus_epi16(lo, hi));
    }
    TowardColourScalar(Dst + 4 * i, Src + 4 * i, Pixels - i, Alpha, Colour);
}
#else
void TowardColourSse2(uint8_t* Dst, const uint8_t* Src, int Pixels, uint8_t Alpha, uint32_t Colour) {
    TowardColourScalar(Dst, Src, Pixels, Alpha, Colour);
}
#endif

// ---------------------------------------------------------------------------------------------------------
// Dispatch

bool HaveSse2() {
#if defined(__SSE2__)
    // Settled when the code is built, not by asking the processor: the Sse2 functions contain
    // vector code only if the compiler was allowed to use it.
    return true;
#else
    return false;
#endif
}

void BlendConst(uint8_t* Dst, const uint8_t* Src, int Bytes, uint8_t Alpha) {
    HaveAvx2() ? BlendConstAvx2(Dst, Src, Bytes, Alpha) : BlendConstSse2(Dst, Src, Bytes, Alpha);
}

void GradientRow(uint8_t* Dst, int Bpp, int Count, const float* Start, const float* Step) {
    // There is no wider version of this one; the SSE2 function itself falls back to the scalar
    // loop where SSE2 is not built in.
    GradientRowSse2(Dst, Bpp, Count, Start, Step);
}

void GradientRowPair(int Bpp, const GradientRun& A, const GradientRun& B) {
    GradientRowPairSse2(Bpp, A, B);
}

void TowardColour(uint8_t* Dst, const uint8_t* Src, int Pixels, uint8_t Alpha, uint32_t Colour) {
    TowardColourSse2(Dst, Src, Pixels, Alpha, Colour);
}

void PutRows(uint8_t* Dst, ptrdiff_t Stride, int Rows, const uint8_t* Src, size_t Count) {
    HaveAvx2() ? PutRowsAvx2(Dst, Stride, Rows, Src, Count) : PutRowsScalar(Dst, Stride, Rows, Src, Count);
}

void AlphaOver(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    HaveAvx2() ? AlphaOverAvx2(Dst, Src, Pixels) : AlphaOverSse2(Dst, Src, Pixels);
}

void AlphaMix(uint8_t* Dst, const uint8_t* Src, int Pixels) {
    HaveAvx2() ? AlphaMixAvx2(Dst, Src, Pixels) : AlphaMixSse2(Dst, Src, Pixels);
}

void MaskMix(uint8_t* Dst, const uint8_t* Src, const uint8_t* Opacity, int Pixels, bool KeepKeyPixels) {
    HaveAvx2() ? MaskMixAvx2(Dst, Src, Opacity, Pixels, KeepKeyPixels)
               : MaskMixSse2(Dst, Src, Opacity, Pixels, KeepKeyPixels);
}

void CopyUnlessKey(uint8_t* Dst, const uint8_t* Src, int Pixels, uint32_t Key, uint32_t CompareMask,
                   uint32_t SetBits) {
    // The widest version is tried first. This is the only operation here with an AVX-512 form, so
    // the others ask for AVX2 at most.
    if (HaveAvx512())
        CopyUnlessKeyAvx512(Dst, Src, Pixels, Key, CompareMask, SetBits);
    else if (HaveAvx2())
        CopyUnlessKeyAvx2(Dst, Src, Pixels, Key, CompareMask, SetBits);
    else
        CopyUnlessKeySse2(Dst, Src, Pixels, Key, CompareMask, SetBits);
}

} // namespace skin::kernels
