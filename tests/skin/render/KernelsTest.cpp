// Each vector row kernel (SSE2, and AVX2 where the processor has it) against its scalar twin on random
// rows: odd and even lengths, every alignment.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "skin/render/acSurface32_Kernels.h"

namespace k = skin::kernels;

namespace {

// Checks the vector kernels byte for byte against the scalar ones. Each test draws rows from
// Random, copies the destination before any kernel runs, lets the scalar kernel write one copy and
// each vector kernel its own, then compares whole buffers. Bytes changed before or after the row
// therefore fail too, not only wrong pixels. The fixture skips a test when SSE2 is missing, while
// the wider instruction sets are asked for inside the tests.
class Rows : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, which is why the bodies call the Sse2
        // kernels with no check of their own.
        if (!k::HaveSse2())
            GTEST_SKIP() << "no vector kernels in this build";
    }
    // Random bytes, with some pixels made the key (full 0x00FF00FF) or fully opaque or transparent.
    std::vector<uint8_t> Random(size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v)
            b = uint8_t(rng() & 0xFF);
        for (size_t i = 0; i + 4 <= n; i += 4) {
            // One pixel in eight becomes the key, one gets alpha 0 and one alpha 255; the other
            // five keep their random bytes.
            const unsigned pick = rng() % 8;
            // In memory order; read as a little-endian 32-bit value these bytes are 0x00FF00FF, so
            // the key's alpha is 0.
            const uint8_t key[4] = {0xFF, 0x00, 0xFF, 0x00};
            if (pick == 0)
                std::copy(key, key + 4, v.begin() + long(i));
            else if (pick == 1)
                v[i + 3] = 0;
            else if (pick == 2)
                v[i + 3] = 255;
        }
        return v;
    }
    // The seed is fixed and googletest builds a new fixture for each test, so a test sees the same
    // rows whatever ran before it, and a failure repeats.
    std::mt19937 rng{12345};
};

// Counts in pixels, around the multiples of a vector step. A 16-byte register holds four pixels,
// so 1 to 3 never fill one, and 23 fills five with three pixels left over.
const int lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 31, 33, 63, 64, 65};

} // namespace

TEST_F(Rows, BlendConstMatchesScalar) {
    for (int pixels : lengths)
        for (int offset = 0; offset < 16; ++offset)
            for (int alpha : {0, 1, 127, 128, 254, 255}) {
                // The 16 spare bytes leave room for offsets up to 15 on either side.
                auto s = Random(size_t(pixels * 4 + 16)), d = Random(size_t(pixels * 4 + 16));
                auto d2 = d, d3 = d;
                // Destination and source offsets run in opposite directions and add up to 15, so
                // both take all 16 values and never match: 0 with 15, 7 with 8. The length here is
                // in bytes, while the other kernels take pixels.
                k::BlendConstScalar(d.data() + offset, s.data() + (15 - offset), pixels * 4, uint8_t(alpha));
                k::BlendConstSse2(d2.data() + offset, s.data() + (15 - offset), pixels * 4, uint8_t(alpha));
                ASSERT_EQ(d, d2) << pixels << " pixels, offset " << offset << ", alpha " << alpha;
                if (k::HaveAvx2()) {
                    k::BlendConstAvx2(d3.data() + offset, s.data() + (15 - offset), pixels * 4,
                                      uint8_t(alpha));
                    ASSERT_EQ(d, d3) << "AVX2: " << pixels << " pixels, offset " << offset << ", alpha "
                                     << alpha;
                }
            }
}

TEST_F(Rows, PerPixelAlphaKernelsMatchScalar) {
    for (int pixels : lengths)
        for (int offset = 0; offset < 4; ++offset)
            for (int run = 0; run < 4; ++run) {
                auto s = Random(size_t(pixels * 4 + 16)), d = Random(size_t(pixels * 4 + 16));
                // Over and mix both start from the same untouched destination, so neither works on
                // the other's result.
                auto over1 = d, over2 = d, over3 = d, mix1 = d, mix2 = d, mix3 = d;
                // The source moves by whole pixels, which keeps the alphas chosen by Random in
                // each pixel's fourth byte; the destination moves by single bytes.
                const uint8_t* sp = s.data() + 4 * offset;
                k::AlphaOverScalar(over1.data() + offset, sp, pixels);
                k::AlphaOverSse2(over2.data() + offset, sp, pixels);
                ASSERT_EQ(over1, over2) << pixels << " pixels, offset " << offset;
                k::AlphaMixScalar(mix1.data() + offset, sp, pixels);
                k::AlphaMixSse2(mix2.data() + offset, sp, pixels);
                ASSERT_EQ(mix1, mix2) << pixels << " pixels, offset " << offset;
                if (k::HaveAvx2()) {
                    k::AlphaOverAvx2(over3.data() + offset, sp, pixels);
                    ASSERT_EQ(over1, over3) << "AVX2: " << pixels << " pixels, offset " << offset;
                    k::AlphaMixAvx2(mix3.data() + offset, sp, pixels);
                    ASSERT_EQ(mix1, mix3) << "AVX2: " << pixels << " pixels, offset " << offset;
                }
            }
}

TEST_F(Rows, MaskMixMatchesScalarWithAndWithoutTheKey) {
    for (int pixels : lengths)
        for (int offset = 0; offset < 4; ++offset)
            for (bool keep : {false, true}) {
                auto s = Random(size_t(pixels * 4 + 16)), d = Random(size_t(pixels * 4 + 16));
                auto m = Random(size_t(pixels * 4 + 16));
                auto d2 = d, d3 = d;
                // At offset 1 the destination, source and mask start at bytes 1, 3 and 2, so an
                // alignment assumed for one pointer can't hold for all of them.
                k::MaskMixScalar(d.data() + offset, s.data() + 3, m.data() + 2 * offset, pixels, keep);
                k::MaskMixSse2(d2.data() + offset, s.data() + 3, m.data() + 2 * offset, pixels, keep);
                ASSERT_EQ(d, d2) << pixels << " pixels, offset " << offset << ", keep " << keep;
                if (k::HaveAvx2()) {
                    k::MaskMixAvx2(d3.data() + offset, s.data() + 3, m.data() + 2 * offset, pixels, keep);
                    ASSERT_EQ(d, d3) << "AVX2: " << pixels << " pixels, offset " << offset << ", keep "
                                     << keep;
                }
            }
}

TEST_F(Rows, KeyedCopyMatchesScalar) {
    struct Mode {
        uint32_t key, mask, set;
    } modes[] = {{0x00FF00FF, 0xFFFFFFFF, 0xFF000000}, {0xFF00FF, 0xFFFFFF, 0}, {0x563412, 0xFFFFFF, 0}};
    for (int pixels : lengths)
        for (int offset = 0; offset < 4; ++offset)
            for (const auto& m : modes) {
                auto s = Random(size_t(pixels * 4 + 16)), d = Random(size_t(pixels * 4 + 16));
                auto d2 = d, d3 = d, d4 = d;
                k::CopyUnlessKeyScalar(d.data() + offset, s.data() + 1, pixels, m.key, m.mask, m.set);
                k::CopyUnlessKeySse2(d2.data() + offset, s.data() + 1, pixels, m.key, m.mask, m.set);
                ASSERT_EQ(d, d2) << pixels << " pixels, offset " << offset;
                if (k::HaveAvx2()) {
                    k::CopyUnlessKeyAvx2(d3.data() + offset, s.data() + 1, pixels, m.key, m.mask, m.set);
                    ASSERT_EQ(d, d3) << "AVX2: " << pixels << " pixels, offset " << offset;
                }
                // Asked apart from AVX2 and run on its own copy, so neither check depends on the
                // other.
                if (k::HaveAvx512()) {
                    k::CopyUnlessKeyAvx512(d4.data() + offset, s.data() + 1, pixels, m.key, m.mask, m.set);
                    ASSERT_EQ(d, d4) << "AVX-512: " << pixels << " pixels, offset " << offset;
                }
            }
}

TEST_F(Rows, GradientRowPairMatchesScalar) {
    // Counts from 0 up, unequal and in either order, so each row also runs on alone.
    for (int bpp : {3, 4})
        for (int run = 0; run < 200; ++run) {
            // Each count is at most 39, so both rows together take at most 78 pixels of the 80
            // allotted below.
            const int counts[2] = {int(rng() % 40), int(rng() % 40)};
            float start[2][3], step[2][3];
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 3; ++c) {
                    start[r][c] = float(rng() % 256);
                    // Odd runs step by halves from -5 to 5. Even runs divide by the count plus
                    // one, because a count may be 0.
                    step[r][c] = run % 2 ? float(int(rng() % 21) - 10) / 2.0f
                                         : float(int(rng() % 2001) - 1000) / float(counts[r] + 1);
                }
            std::vector<uint8_t> a(size_t(80 * bpp + 8), 7), b = a;
            // The second row begins on the byte after the first: with 3 bytes per pixel and 10
            // pixels, at 31. A first row that writes too far would reach into the second.
            auto runs = [&](std::vector<uint8_t>& d) {
                return std::pair<k::GradientRun, k::GradientRun>{
                    {d.data() + 1, counts[0], start[0], step[0]},
                    {d.data() + 1 + counts[0] * bpp, counts[1], start[1], step[1]}};
            };
            const auto [a1, a2] = runs(a);
            const auto [b1, b2] = runs(b);
            k::GradientRowPairScalar(bpp, a1, a2);
            k::GradientRowPairSse2(bpp, b1, b2);
            ASSERT_EQ(a, b) << bpp << " bytes, run " << run;
        }
}

TEST_F(Rows, GradientRowMatchesScalarIncludingHalves) {
    for (int bpp : {3, 4})
        for (int run = 0; run < 200; ++run) {
            // Never 0, so the division by count below is valid.
            const int count = 1 + int(rng() % 70);
            float start[3], step[3];
            for (int c = 0; c < 3; ++c) {
                // With a start of 10 and a step of 2.5 the second pixel is 12.5, where both
                // kernels must round the same way. With 100 and -20 the seventh is -20, where they
                // must agree below 0.
                start[c] = float(rng() % 256);
                // Steps of whole halves land on ties; others on anything. Some run past 0..255.
                step[c] = run % 2 ? float(int(rng() % 21) - 10) / 2.0f
                                  : float(int(rng() % 2001) - 1000) / float(count);
            }
            // The filler 7 surrounds the row, one byte in front and seven behind, and must come
            // out equal in both buffers.
            std::vector<uint8_t> a(size_t(count * bpp + 8), 7), b = a;
            k::GradientRowScalar(a.data() + 1, bpp, count, start, step);
            k::GradientRowSse2(b.data() + 1, bpp, count, start, step);
            ASSERT_EQ(a, b) << bpp << " bytes, run " << run;
        }
}
