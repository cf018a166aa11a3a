// The row kernels are written for the compiler to vectorise; each must agree with a plain per-pixel loop
// on random data, at every length (vector bodies and their remainders) and alignment.
#include "platform/win32/gdi/gdi_private.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace gdi = platform::gdi;

namespace {

std::vector<uint32_t> Random(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> v(n);
    for (auto& p : v)
        p = rng();
    return v;
}

// Premultiplied sources: no colour channel above the alpha, as AlphaBlend expects.
std::vector<uint32_t> RandomPremultiplied(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> v(n);
    for (auto& p : v) {
        uint32_t a = rng() & 255;
        p = a << 24;
        for (int ch = 0; ch < 3; ++ch)
            p |= (a ? rng() % (a + 1) : 0) << (8 * ch);
    }
    return v;
}

uint32_t Div255Plain(uint32_t x) {
    return (x + 127) / 255; // nearest: x/255 is never exactly halfway
}

uint32_t PremulPlain(uint32_t s, uint32_t d, uint32_t k) {
    uint32_t sa = Div255Plain((s >> 24) * k), out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        uint32_t v =
            Div255Plain(((s >> (8 * ch)) & 255) * k) + Div255Plain(((d >> (8 * ch)) & 255) * (255 - sa));
        out |= (v > 255 ? 255 : v) << (8 * ch);
    }
    return out;
}

uint32_t ConstPlain(uint32_t s, uint32_t d, uint32_t k) {
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch)
        out |= Div255Plain(((s >> (8 * ch)) & 255) * k + ((d >> (8 * ch)) & 255) * (255 - k)) << (8 * ch);
    return out;
}

} // namespace

TEST(RowKernels, AlphaBlendsMatchThePlainFormula) {
    std::mt19937 rng(7);
    for (int n : {1, 3, 4, 7, 8, 15, 16, 17, 31, 64, 733}) {
        for (int k : {0, 1, 127, 128, 254, 255}) {
            for (int offset : {0, 1}) {
                std::vector<uint32_t> s = RandomPremultiplied(rng, size_t(n + 1)),
                                      d = Random(rng, size_t(n + 1));
                std::vector<uint32_t> premul = d, plain = d;
                gdi::RowAlphaPremul(premul.data() + offset, s.data() + offset, n - offset, k);
                for (int i = offset; i < n; ++i)
                    plain[size_t(i)] = PremulPlain(s[size_t(i)], d[size_t(i)], uint32_t(k));
                ASSERT_EQ(premul, plain) << "premultiplied n=" << n << " k=" << k;

                s = Random(rng, size_t(n + 1));
                std::vector<uint32_t> konst = d;
                plain = d;
                gdi::RowAlphaConst(konst.data() + offset, s.data() + offset, n - offset, k);
                for (int i = offset; i < n; ++i)
                    plain[size_t(i)] = ConstPlain(s[size_t(i)], d[size_t(i)], uint32_t(k));
                ASSERT_EQ(konst, plain) << "constant n=" << n << " k=" << k;
            }
        }
    }
}

TEST(RowKernels, RasterOperationsMatchTheBitwiseDefinition) {
    std::mt19937 rng(11);
    // The codes with their own loops, and a few that take the general path.
    const uint8_t codes[] = {0xCC, 0xEE, 0x88, 0x66, 0x44, 0x33, 0x11, 0xBB, 0xC0, 0x55,
                             0x00, 0xF0, 0x5A, 0xAA, 0xFB, 0xB8, 0xE2, 0x1D, 0x69};
    for (uint8_t code : codes)
        for (int n : {1, 5, 16, 33, 100}) {
            std::vector<uint32_t> s = Random(rng, size_t(n)), p = Random(rng, size_t(n)),
                                  d = Random(rng, size_t(n));
            std::vector<uint32_t> fast = d;
            gdi::RowRop3(code, fast.data(), s.data(), p.data(), n);
            for (int i = 0; i < n; ++i) {
                uint32_t want = 0;
                for (int bit = 0; bit < 32; ++bit) {
                    int index = int((p[size_t(i)] >> bit) & 1) << 2 | int((s[size_t(i)] >> bit) & 1) << 1 |
                                int((d[size_t(i)] >> bit) & 1);
                    want |= uint32_t((code >> index) & 1) << bit;
                }
                ASSERT_EQ(fast[size_t(i)], want) << std::hex << int(code) << " at " << std::dec << i;
            }
        }
    // Operating in place (source and destination the same pixels) reads the pixels as they were.
    std::vector<uint32_t> d = Random(rng, 40), before = d;
    gdi::RowRop3(0x66, d.data(), d.data(), nullptr, 40);
    for (uint32_t v : d)
        EXPECT_EQ(v, 0u);
    d = before;
    gdi::RowRop3(0x44, d.data(), d.data(), nullptr, 40);
    for (uint32_t v : d)
        EXPECT_EQ(v, 0u);
}

TEST(RowKernels, KeyedCopyAndFillMatchPlainLoops) {
    std::mt19937 rng(3);
    for (int n : {1, 9, 64, 733}) {
        std::vector<uint32_t> s = Random(rng, size_t(n)), d = Random(rng, size_t(n));
        for (size_t i = 0; i < s.size(); i += 3)
            s[i] = (s[i] & 0xFF000000) | 0x00FF00FF;
        std::vector<uint32_t> fast = d, plain = d;
        gdi::RowKeyed(fast.data(), s.data(), n, 0xFF00FF);
        for (int i = 0; i < n; ++i)
            if ((s[size_t(i)] & 0xFFFFFF) != 0xFF00FF)
                plain[size_t(i)] = s[size_t(i)];
        ASSERT_EQ(fast, plain);
        gdi::RowFill(fast.data(), 0x12345678, n);
        ASSERT_EQ(fast, std::vector<uint32_t>(size_t(n), 0x12345678));
    }
}

// Rectangle copies pick their moves by width (one or two per row for narrow columns, overlapping at the
// end of a row) and by layout (rows one after the other as a single run): at every width, from bottom-up
// sources as well as top-down ones, the copy writes the same pixels as the plain loop and nothing else.
TEST(RowKernels, RectangleCopyMatchesThePlainLoop) {
    std::mt19937 rng(11);
    struct Layout {
        int dpad, spad;
        bool bottomUp;
    };
    const Layout layouts[] = {{0, 0, false}, {3, 0, true}, {13, 29, false}, {1, 7, true}};
    for (int w = 0; w <= 72; ++w) {
        for (const Layout& l : layouts) {
            for (int h : {1, 6}) {
                const ptrdiff_t ds = w + l.dpad, ss = w + l.spad;
                std::vector<uint32_t> src = Random(rng, size_t(ss) * size_t(h) + 4);
                std::vector<uint32_t> fast = Random(rng, size_t(ds) * size_t(h) + 4), plain = fast;
                // A bottom-up source starts at its last row and steps back, as bitmaps in memory do.
                const uint32_t* from = src.data() + 2 + (l.bottomUp ? ss * (h - 1) : 0);
                const ptrdiff_t step = l.bottomUp ? -ss : ss;
                gdi::RectCopy(fast.data() + 2, ds, from, step, w, h);
                gdi::RectCopyScalar(plain.data() + 2, ds, from, step, w, h);
                ASSERT_EQ(fast, plain) << "width " << w << " pads " << l.dpad << "/" << l.spad << " height "
                                       << h << (l.bottomUp ? " bottom-up" : "");
            }
        }
    }
}
