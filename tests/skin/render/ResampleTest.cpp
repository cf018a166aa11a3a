/*
 * Checks resampling at two levels: the lists of source pixels and weights that BuildContributions
 * makes for one axis, and whole bitmaps put through ResampleBitmap. Weights are integers with
 * 65536 standing for 1, and output i is centred on source i * from / to. BuildContributions takes
 * the new size before the old one; ResampleBitmap takes the filter number between the new width
 * and height.
 */
#include <numeric>

#include <gtest/gtest.h>

#include "RenderKit.h"
#include "skin/render/acResample.h"

using namespace rendertest;
using skin::TContributions;

namespace {

int32_t WeightSum(const TContributions& lists, int32_t i) {
    int32_t sum = 0;
    for (int32_t n = 0; n < lists.Count(i); ++n)
        sum += lists.List(i)[n].Weight;
    return sum;
}

} // namespace

TEST(Resample, HalvingWithTheTriangleTakesUpToFourPixels) {
    TContributions lists;
    skin::BuildContributions(lists, 50, 100, 4, 1);
    ASSERT_EQ(lists.First.size(), 51u);
    // Output 10: centre 20, scale 0.5, width 2: sources 19, 20, 21 (18 and 22 weigh 0).
    ASSERT_EQ(lists.Count(10), 3);
    // Pixel holds the source index times the fourth argument, 4 here and 3 in the enlarging test,
    // not the bare index.
    EXPECT_EQ(lists.List(10)[0].Pixel, 19 * 4);
    EXPECT_EQ(lists.List(10)[0].Weight, 16384); // (1 - 0.5) x 0.5
    EXPECT_EQ(lists.List(10)[1].Weight, 32768);
    EXPECT_EQ(lists.List(10)[2].Pixel, 21 * 4);
    // Outputs 0 and 49 are left out: their reach of 2 covers -2 to 2 and 96 to 100, past the
    // sources 0 to 99.
    for (int32_t i = 1; i < 49; ++i)
        EXPECT_EQ(WeightSum(lists, i), 65536) << i;
    skin::FreeContributions(lists);
    EXPECT_TRUE(lists.Entries.empty());
}

TEST(Resample, EnlargingKeepsTheFilterSupport) {
    TContributions lists;
    skin::BuildContributions(lists, 8, 4, 3, 1); // scale 1
    // Output 1: centre 0.5: sources 0 and 1, half each.
    ASSERT_EQ(lists.Count(1), 2);
    EXPECT_EQ(lists.List(1)[0].Weight, 32768);
    EXPECT_EQ(lists.List(1)[1].Pixel, 3);
    // Output 0 sits on source 0 alone.
    ASSERT_EQ(lists.Count(0), 1);
    EXPECT_EQ(lists.List(0)[0].Weight, 65536);
}

TEST(Resample, BoxWeightsSumToOneForWholeRatios) {
    // Thirds have no exact weight: 3 -> 1 gives 3 x 21845 = 65535, within the tolerance of 1. In 3
    // -> 10, output 5 is centred on 1.5, halfway between sources 1 and 2, and the sum would double
    // if both counted in full.
    for (auto [from, to] : {std::pair{2, 1}, {3, 1}, {100, 50}, {9, 3}, {3, 10}}) {
        TContributions lists;
        skin::BuildContributions(lists, to, from, 1, 0);
        for (int32_t i = 0; i < to; ++i)
            EXPECT_NEAR(WeightSum(lists, i), 65536, 1) << from << " -> " << to << " at " << i;
    }
}

TEST(Resample, MirroredIndexesStayInsideTheSource) {
    // Short sources are the hard case: with two pixels, index -2 mirrors to 2, which is outside
    // again.
    for (int32_t filter = 0; filter < skin::ResampleFilterCount; ++filter)
        for (auto [from, to] : {std::pair{2, 1}, {3, 1}, {2, 7}}) {
            TContributions lists;
            skin::BuildContributions(lists, to, from, 4, filter);
            for (const auto& e : lists.Entries) {
                EXPECT_GE(e.Pixel, 0) << filter;
                EXPECT_LT(e.Pixel, from * 4) << filter;
            }
        }
}

TEST(Resample, EveryFilterReducesTwoAndThreePixelsToTheirColour) {
    for (int32_t filter = 0; filter < skin::ResampleFilterCount; ++filter)
        for (int w : {2, 3}) {
            auto src = Filled(w, w, 0x80563412), dst = Filled(1, 1, 0);
            skin::ResampleBitmap(src.get(), dst.get(), 1, filter, 1);
            ASSERT_EQ(dst->Width(), 1);
            const uint32_t p = Px(dst.get(), 0, 0);
            // A flat colour stays itself, give or take the rounding of the weights.
            for (int shift : {0, 8, 16, 24}) {
                const int got = (p >> shift) & 0xFF, want = (0x80563412u >> shift) & 0xFF;
                EXPECT_NEAR(got, want, 2) << "filter " << filter << ", " << w << " -> 1, byte " << shift / 8;
            }
        }
}

TEST(Resample, AHardEdgeIsClampedToTheByteRange) {
    // Mitchell overshoots next to a black-white edge: sums below 0 and above 255 are clipped.
    std::vector<uint32_t> px;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            px.push_back(x < 4 ? 0xFF000000u : 0xFFFFFFFFu);
    auto src = Make(8, 4, px), dst = Filled(1, 1, 0);
    skin::ResampleBitmap(src.get(), dst.get(), 20, 6, 4);
    for (int x = 0; x < 20; ++x) {
        const uint32_t p = Px(dst.get(), x, 1) & 0xFF;
        // Output x is centred on source 0.4x. Output 6, at 2.4, still reaches white source 4 with
        // a negative weight, so its sum is below 0. Outputs 7 to 12, centred on 2.8 to 4.8, cross
        // the edge and stay unchecked.
        if (x < 7) {
            EXPECT_EQ(p, 0u) << x;
        } else if (x > 12) {
            EXPECT_EQ(p, 255u) << x;
        }
    }
}

TEST(Resample, ATooSmallSourceRaisesAndChangesNothing) {
    auto src = Filled(1, 10, 0x11223344), dst = Filled(3, 3, 0x55667788);
    try {
        skin::ResampleBitmap(src.get(), dst.get(), 5, 1, 5);
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "Source bitmap is too small");
    }
    EXPECT_EQ(dst->Width(), 3);
    EXPECT_EQ(All(dst.get()), std::vector<uint32_t>(9, 0x55667788));
    // The source is still too small, so height 0 has to return before that check.
    EXPECT_NO_THROW(skin::ResampleBitmap(src.get(), dst.get(), 5, 1, 0)); // height 0: nothing at all
}

TEST(Resample, TheSameSizeCopies) {
    auto src = Make(2, 2, {1, 2, 3, 4}), dst = Filled(5, 5, 0);
    skin::ResampleBitmap(src.get(), dst.get(), 2, 1, 2);
    EXPECT_EQ(All(dst.get()), All(src.get()));
    // Source and destination are one object here, so resizing or clearing the destination first
    // would lose the pixels.
    skin::ResampleBitmap(src.get(), src.get(), 2, 1, 2);
    EXPECT_EQ(All(src.get()), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(Resample, EightBitSourcesBecomeTwentyFourBit) {
    auto src = Filled(4, 4, 0xFF808080);
    src->SetPixelFormat(vcl::pf8bit);
    auto dst = std::make_unique<vcl::TBitmap>();
    skin::ResampleBitmap(src.get(), dst.get(), 2, 1, 2);
    // The call converts the caller's source bitmap itself, not a private copy.
    EXPECT_EQ(src->PixelFormat(), vcl::pf24bit);
    EXPECT_EQ(dst->PixelFormat(), vcl::pf24bit);
    EXPECT_EQ(dst->Width(), 2);
    EXPECT_EQ(dst->Height(), 2);
}

TEST(Resample, AsymmetricColoursKeepTheirChannels) {
    // 4 x 2 -> 2 x 1 in 32 bits with the box filter. Output i is centred on source 2i and takes the
    // column before it too (the one before column 0 is mirrored to column 1).
    auto src = Make(4, 2,
                    {0xFF000010, 0xFF000030, 0xFF100000, 0xFF300000, //
                     0xFF000010, 0xFF000030, 0xFF100000, 0xFF300000});
    auto dst = Filled(1, 1, 0);
    skin::ResampleBitmap(src.get(), dst.get(), 2, 0, 1);
    EXPECT_EQ(Px(dst.get(), 0, 0), 0xFF000020u);
    // Columns 1 and 2 at half weight: 0x30 / 2 = 0x18 in the low byte, 0x10 / 2 = 0x08 in the
    // third; column 3 adds nothing.
    EXPECT_EQ(Px(dst.get(), 1, 0), 0xFF080018u);
}
