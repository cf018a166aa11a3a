// The row kernels of the raster operations: plain loops over 32-bit pixels, written for the compiler to
// vectorise, and checked against per-pixel definitions in the tests.
#include "platform/win32/gdi/gdi_private.h"

#include <cstring>

// GCC vectorises these loops only from -O3; the release build is -O2.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

namespace platform::gdi {

void RowCopy(uint32_t* d, const uint32_t* s, int n) {
    if (n > 0)
        std::memmove(d, s, size_t(n) * 4);
}

void RowFill(uint32_t* __restrict d, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        d[i] = v;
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

void RowAlphaPremul(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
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

void RowAlphaConst(uint32_t* __restrict d, const uint32_t* __restrict s, int n, int k) {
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
