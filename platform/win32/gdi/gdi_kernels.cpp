// The row kernels of the raster operations: plain loops over 32-bit pixels, written for the compiler to
// vectorise, and checked against per-pixel definitions in the tests. The blends have SSE2 versions in
// 16-bit lanes (the x86-64 baseline) that give the same bytes as their scalar twins; fills are also built
// for AVX2 and chosen at run time.
#include "platform/win32/gdi/gdi_private.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#endif

// GCC vectorises these loops only from -O3; the release build is -O2.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace platform::gdi {

void RowCopy(uint32_t* d, const uint32_t* s, int n) {
    if (n > 0)
        std::memmove(d, s, size_t(n) * 4);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void RowFill(uint32_t* __restrict d, uint32_t v, int n) {
#if defined(__x86_64__) && defined(__GNUC__)
    // Long runs: the processor's string store writes whole cache lines without reading them first.
    if (n >= 1024) {
        size_t count = size_t(n);
        asm volatile("rep stosl" : "+D"(d), "+c"(count) : "a"(v) : "memory");
        return;
    }
#endif
    // Up to a 32-byte boundary first, so that no wide store straddles two cache lines.
    int i = 0;
    for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 31) != 0; ++i)
        d[i] = v;
    for (; i < n; ++i)
        d[i] = v;
}

// Rectangles in one call: small rows cost a few stores each rather than a call and its set-up.
void RectFill(uint32_t* d, ptrdiff_t stride, int w, int h, uint32_t v) {
    if (w <= 0 || h <= 0)
        return;
    if (stride == w) {
        RowFill(d, v, w * h);
        return;
    }
    if (w >= 256) {
        for (int y = 0; y < h; ++y, d += stride)
            RowFill(d, v, w);
        return;
    }
#if defined(__SSE2__)
    const __m128i vv = _mm_set1_epi32(int(v));
    for (int y = 0; y < h; ++y, d += stride) {
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), vv);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), vv);
        }
        if (i + 4 <= w) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), vv);
            i += 4;
        }
        for (; i < w; ++i)
            d[i] = v;
    }
#else
    for (int y = 0; y < h; ++y, d += stride)
        for (int i = 0; i < w; ++i)
            d[i] = v;
#endif
}

#if defined(__SSE2__)
namespace {

inline void Move4(uint32_t* d, const uint32_t* s) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}
inline void Move2(uint32_t* d, const uint32_t* s) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s)));
}

// Rows of 1 to 64 pixels (frame edges, borders, glyph cells): a few moves each and no call. A row's last
// move may overlap the one before it, which is harmless as source and destination never overlap, so no
// row ends in a pixel loop. Tall narrow columns cost a cache line per row at each end whatever is done;
// what is left to save is the work between those lines.
void ShortRows(uint32_t* d, ptrdiff_t dstride, const uint32_t* s, ptrdiff_t sstride, int w, int h) {
    if (w == 1) {
        for (int y = 0; y < h; ++y, d += dstride, s += sstride)
            d[0] = s[0];
        return;
    }
    if (w < 4) {
        const int t = w - 2;
        for (int y = 0; y < h; ++y, d += dstride, s += sstride) {
            Move2(d, s);
            Move2(d + t, s + t);
        }
        return;
    }
    if (w == 4) { // the side edges of a sizeable frame
        for (int y = 0; y < h; ++y, d += dstride, s += sstride)
            Move4(d, s);
        return;
    }
    const int t = w - 4;
    for (int y = 0; y < h; ++y, d += dstride, s += sstride) {
        int i = 0;
        for (; i + 8 <= w; i += 8) {
            Move4(d + i, s + i);
            Move4(d + i + 4, s + i + 4);
        }
        if (i + 4 <= w) {
            Move4(d + i, s + i);
            i += 4;
        }
        if (i < w)
            Move4(d + t, s + t);
    }
}

} // namespace
#endif

void RectCopy(uint32_t* d, ptrdiff_t dstride, const uint32_t* s, ptrdiff_t sstride, int w, int h) {
    if (w <= 0 || h <= 0)
        return;
    if (dstride == w && sstride == w) {
        std::memcpy(d, s, size_t(w) * size_t(h) * 4);
        return;
    }
#if defined(__SSE2__)
    if (w <= 64) {
        ShortRows(d, dstride, s, sstride, w, h);
        return;
    }
#endif
    for (int y = 0; y < h; ++y, d += dstride, s += sstride)
        std::memcpy(d, s, size_t(w) * 4);
}

void RectCopyScalar(uint32_t* d, ptrdiff_t dstride, const uint32_t* s, ptrdiff_t sstride, int w, int h) {
    for (int y = 0; y < h; ++y, d += dstride, s += sstride)
        for (int i = 0; i < w; ++i)
            d[i] = s[i];
}

uint32_t Rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d) {
    if (code == 0xFF)
        return 0x00FFFFFF; // WHITENESS is a fill
    uint32_t r = 0;
    if (code & 0x01)
        r |= ~p & ~s & ~d;
    if (code & 0x02)
        r |= ~p & ~s & d;
    if (code & 0x04)
        r |= ~p & s & ~d;
    if (code & 0x08)
        r |= ~p & s & d;
    if (code & 0x10)
        r |= p & ~s & ~d;
    if (code & 0x20)
        r |= p & ~s & d;
    if (code & 0x40)
        r |= p & s & ~d;
    if (code & 0x80)
        r |= p & s & d;
    return r;
}

namespace {
template <class Op> void RowOp(uint32_t* __restrict d, const uint32_t* __restrict s, int n, Op op) {
    for (int i = 0; i < n; ++i)
        d[i] = op(s[i], d[i]);
}
} // namespace

// `s` and `p` may be null when the operation does not use them. `s` never overlaps `d` except exactly
// (the same pixels), which the copy handles and the other operations read before they write.
void RowRop3(uint8_t code, uint32_t* d, const uint32_t* s, const uint32_t* p, int n) {
    if (n <= 0)
        return;
    if (s == d && code != 0xCC) {
        // Exact overlap: the source is the destination as it was.
        std::vector<uint32_t> copy(s, s + n);
        RowRop3(code, d, copy.data(), p, n);
        return;
    }
    switch (code) {
    case 0xCC: // SRCCOPY
        RowCopy(d, s, n);
        return;
    case 0xEE: // SRCPAINT
        RowOp(d, s, n, [](uint32_t a, uint32_t b) { return a | b; });
        return;
    case 0x88: // SRCAND
        RowOp(d, s, n, [](uint32_t a, uint32_t b) { return a & b; });
        return;
    case 0x66: // SRCINVERT
        RowOp(d, s, n, [](uint32_t a, uint32_t b) { return a ^ b; });
        return;
    case 0x44: // SRCERASE
        RowOp(d, s, n, [](uint32_t a, uint32_t b) { return a & ~b; });
        return;
    case 0x33: // NOTSRCCOPY
        RowOp(d, s, n, [](uint32_t a, uint32_t) { return ~a; });
        return;
    case 0x11: // NOTSRCERASE
        RowOp(d, s, n, [](uint32_t a, uint32_t b) { return ~(a | b); });
        return;
    case 0xBB: // MERGEPAINT
        RowOp(d, s, n, [](uint32_t a, uint32_t b) { return ~a | b; });
        return;
    case 0xC0: // MERGECOPY
        for (int i = 0; i < n; ++i)
            d[i] = p[i] & s[i];
        return;
    case 0x55: // DSTINVERT
        for (int i = 0; i < n; ++i)
            d[i] = ~d[i];
        return;
    case 0x00: // BLACKNESS
        RowFill(d, 0, n);
        return;
    case 0xFF: // WHITENESS
        RowFill(d, 0x00FFFFFF, n);
        return;
    case 0xF0: // PATCOPY
        RowCopy(d, p, n);
        return;
    case 0x5A: // PATINVERT
        for (int i = 0; i < n; ++i)
            d[i] ^= p[i];
        return;
    case 0xAA:
        return;
    }
    static const uint32_t none = 0;
    bool usesS = ((code >> 2) ^ code) & 0x33;
    bool usesP = ((code >> 4) ^ code) & 0x0F;
    for (int i = 0; i < n; ++i)
        d[i] = Rop3(code, usesP ? p[i] : none, usesS ? s[i] : none, d[i]);
}

namespace {
// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
} // namespace

bool RowCoverScalar(uint32_t* __restrict d, const uint8_t* __restrict cov, int n, uint32_t colour) {
    bool any = false;
    for (int i = 0; i < n; ++i) {
        uint32_t a = cov[i], inv = 255 - a, dp = d[i];
        if (!a)
            continue;
        uint32_t b = Div255((colour & 255) * a + (dp & 255) * inv);
        uint32_t g = Div255(((colour >> 8) & 255) * a + ((dp >> 8) & 255) * inv);
        uint32_t r = Div255(((colour >> 16) & 255) * a + ((dp >> 16) & 255) * inv);
        d[i] = b | g << 8 | r << 16;
        any = true;
    }
    return any;
}

void RowAlphaPremulScalar(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
    if (k == 255) {
        // The usual case: the source as it is over the destination.
        for (int i = 0; i < n; ++i) {
            uint32_t sp = s[i], dp = d[i], inv = 255 - (sp >> 24);
            uint32_t b = (sp & 255) + Div255((dp & 255) * inv),
                     g = ((sp >> 8) & 255) + Div255(((dp >> 8) & 255) * inv);
            uint32_t r = ((sp >> 16) & 255) + Div255(((dp >> 16) & 255) * inv),
                     a = (sp >> 24) + Div255((dp >> 24) * inv);
            b = b > 255 ? 255 : b;
            g = g > 255 ? 255 : g;
            r = r > 255 ? 255 : r;
            a = a > 255 ? 255 : a;
            d[i] = b | g << 8 | r << 16 | a << 24;
        }
        return;
    }
    const uint32_t kk = uint32_t(k);
    for (int i = 0; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        uint32_t sb = Div255((sp & 255) * kk), sg = Div255(((sp >> 8) & 255) * kk);
        uint32_t sr = Div255(((sp >> 16) & 255) * kk), sa = Div255((sp >> 24) * kk);
        uint32_t inv = 255 - sa;
        uint32_t b = sb + Div255((dp & 255) * inv), g = sg + Div255(((dp >> 8) & 255) * inv);
        uint32_t r = sr + Div255(((dp >> 16) & 255) * inv), a = sa + Div255((dp >> 24) * inv);
        b = b > 255 ? 255 : b;
        g = g > 255 ? 255 : g;
        r = r > 255 ? 255 : r;
        a = a > 255 ? 255 : a;
        d[i] = b | g << 8 | r << 16 | a << 24;
    }
}

void RowAlphaConstScalar(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
    const uint32_t kk = uint32_t(k), inv = 255 - kk;
    for (int i = 0; i < n; ++i) {
        uint32_t sp = s[i], dp = d[i];
        uint32_t b = Div255((sp & 255) * kk + (dp & 255) * inv);
        uint32_t g = Div255(((sp >> 8) & 255) * kk + ((dp >> 8) & 255) * inv);
        uint32_t r = Div255(((sp >> 16) & 255) * kk + ((dp >> 16) & 255) * inv);
        uint32_t a = Div255((sp >> 24) * kk + (dp >> 24) * inv);
        d[i] = b | g << 8 | r << 16 | a << 24;
    }
}

#if defined(__SSE2__)
namespace {

// x / 255 rounded to nearest in 16-bit lanes, exact for x <= 255 * 255: with t = x + 128 (below 2^16),
// (t * 257) >> 16 equals Div255's (t + (t >> 8)) >> 8.
inline __m128i Div255x8(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Each pixel's alpha byte in all four of its bytes.
inline __m128i SpreadAlpha(__m128i p) {
    __m128i a = _mm_srli_epi32(p, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

// s + d * (255 - alpha of s) / 255 per byte, saturated; s holds bytes (premultiplied).
inline __m128i Over(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i inv = _mm_xor_si128(SpreadAlpha(s), _mm_set1_epi8(char(0xFF)));
    __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(inv, zero)));
    __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(inv, zero)));
    return _mm_adds_epu8(s, _mm_packus_epi16(lo, hi));
}

// Bytes times k / 255, rounded (k <= 255).
inline __m128i Scale(__m128i p, __m128i k16) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), k16));
    __m128i hi = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), k16));
    return _mm_packus_epi16(lo, hi);
}

inline __m128i Load(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

} // namespace

inline bool AllClear(__m128i p) {
    return _mm_movemask_epi8(_mm_cmpeq_epi32(p, _mm_setzero_si128())) == 0xFFFF;
}
inline bool AllOpaque(__m128i p) {
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, opaque), opaque)) == 0xFFFF;
}

// Four pixels of the source over the destination: clear pixels leave it as it is, opaque ones replace it.
inline void Over4(uint32_t* d, __m128i sp) {
    if (AllClear(sp))
        return;
    if (AllOpaque(sp)) {
        Store(d, sp);
        return;
    }
    Store(d, Over(sp, Load(d)));
}

void RowAlphaPremul(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
    int i = 0;
    if (k == 255) {
        // Sixteen pixels at a time first: pictures have long clear and opaque runs.
        for (; i + 16 <= n; i += 16) {
            __m128i a = Load(s + i), b = Load(s + i + 4), c = Load(s + i + 8), e = Load(s + i + 12);
            if (AllClear(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e))))
                continue;
            if (AllOpaque(_mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(c, e)))) {
                Store(d + i, a);
                Store(d + i + 4, b);
                Store(d + i + 8, c);
                Store(d + i + 12, e);
                continue;
            }
            Over4(d + i, a);
            Over4(d + i + 4, b);
            Over4(d + i + 8, c);
            Over4(d + i + 12, e);
        }
        for (; i + 4 <= n; i += 4)
            Over4(d + i, Load(s + i));
    } else {
        const __m128i k16 = _mm_set1_epi16(short(k));
        for (; i + 4 <= n; i += 4)
            Store(d + i, Over(Scale(Load(s + i), k16), Load(d + i)));
    }
    RowAlphaPremulScalar(d + i, s + i, n - i, k);
}

void RowAlphaConst(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
    const __m128i zero = _mm_setzero_si128(), k16 = _mm_set1_epi16(short(k)),
                  inv16 = _mm_set1_epi16(short(255 - k));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i sp = Load(s + i), dp = Load(d + i);
        __m128i lo = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sp, zero), k16),
                                            _mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), inv16)));
        __m128i hi = Div255x8(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sp, zero), k16),
                                            _mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), inv16)));
        Store(d + i, _mm_packus_epi16(lo, hi));
    }
    RowAlphaConstScalar(d + i, s + i, n - i, k);
}

bool RowCover(uint32_t* __restrict d, const uint8_t* __restrict cov, int n, uint32_t colour) {
    const __m128i zero = _mm_setzero_si128(), rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(int(colour)), zero), full = _mm_set1_epi16(255);
    bool any = false;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t a4;
        std::memcpy(&a4, cov + i, 4);
        if (!a4)
            continue;
        any = true;
        __m128i av = _mm_cvtsi32_si128(int(a4));
        av = _mm_unpacklo_epi8(av, av);
        av = _mm_unpacklo_epi16(av, av); // each pixel's coverage in its four bytes
        __m128i alo = _mm_unpacklo_epi8(av, zero), ahi = _mm_unpackhi_epi8(av, zero), dp = Load(d + i);
        __m128i lo =
            Div255x8(_mm_add_epi16(_mm_mullo_epi16(c16, alo),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(dp, zero), _mm_sub_epi16(full, alo))));
        __m128i hi =
            Div255x8(_mm_add_epi16(_mm_mullo_epi16(c16, ahi),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(dp, zero), _mm_sub_epi16(full, ahi))));
        __m128i keep = _mm_cmpeq_epi32(av, zero);
        __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), rgb);
        Store(d + i, _mm_or_si128(_mm_and_si128(keep, dp), _mm_andnot_si128(keep, out)));
    }
    return RowCoverScalar(d + i, cov + i, n - i, colour) || any;
}
#else
bool RowCover(uint32_t* d, const uint8_t* cov, int n, uint32_t colour) {
    return RowCoverScalar(d, cov, n, colour);
}
void RowAlphaPremul(uint32_t* d, const uint32_t* s, int n, int k) {
    RowAlphaPremulScalar(d, s, n, k);
}
void RowAlphaConst(uint32_t* d, const uint32_t* s, int n, int k) {
    RowAlphaConstScalar(d, s, n, k);
}
#endif

void RowFrom24Scalar(uint32_t* __restrict d, const uint8_t* __restrict s, int n) {
    for (int i = 0; i < n; ++i, s += 3)
        d[i] = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
// Four pixels per shuffle. A load reads 16 bytes for the 12 it uses, so it stops two pixels before the
// end and the rest goes the plain way.
__attribute__((target("ssse3"))) void RowFrom24Ssse3(uint32_t* __restrict d, const uint8_t* __restrict s,
                                                     int n) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int i = 0;
    for (; i + 6 <= n; i += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(d + i),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * i)), spread));
    RowFrom24Scalar(d + i, s + 3 * i, n - i);
}
} // namespace
#endif

void RowFrom24(uint32_t* d, const uint8_t* s, int n) {
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        RowFrom24Ssse3(d, s, n);
        return;
    }
#endif
    RowFrom24Scalar(d, s, n);
}

void RowKeyed(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key) {
    for (int i = 0; i < n; ++i)
        d[i] = (s[i] & 0xFFFFFF) == key ? d[i] : s[i];
}

uint32_t Rop2(int rop2, uint32_t pen, uint32_t dest) {
    if (rop2 == R2_WHITE)
        return 0x00FFFFFF;
    unsigned t = unsigned(rop2 - 1) & 15;
    uint32_t r = 0;
    if (t & 1)
        r |= ~pen & ~dest;
    if (t & 2)
        r |= ~pen & dest;
    if (t & 4)
        r |= pen & ~dest;
    if (t & 8)
        r |= pen & dest;
    return r;
}

} // namespace platform::gdi
