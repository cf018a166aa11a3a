// The glow behind captions: the Gaussian kernel, the blur of 8-bit masks and the colouring through them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

#include "RenderKit.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/win32.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

using namespace rendertest;
using vcl::TRect;

namespace {

// On the test font, whatever the tests before left.
class GaussKernel : public platform::testing::PlatformTest {};
class GaussBlur : public platform::testing::PlatformTest {};
class TextGlow : public platform::testing::PlatformTest {};

// In these masks 255 means no glow and 0 means full glow. Rows are filled one at a time through
// ScanLine because a bitmap row is padded to a multiple of four bytes: 30 pixels take 32.
Bitmap Mask8(int Width, int Height, uint8_t Value) {
    auto m = std::make_unique<vcl::TBitmap>();
    m->SetPixelFormat(vcl::pf8bit);
    m->SetSize(Width, Height);
    for (int y = 0; y < Height; ++y)
        std::fill_n(static_cast<uint8_t*>(m->ScanLine(y)), Width, Value);
    return m;
}

uint8_t& At(vcl::TBitmap* Mask, int X, int Y) {
    return static_cast<uint8_t*>(Mask->ScanLine(Y))[X];
}

TEST_F(GaussKernel, IsSymmetricSumsToOneAndIsCutWhereTheDroppedWeightReachesTheLimit) {
    for (double sigma : {1.0, 1.5, 2.0, 5.0, 10.0, 30.0}) {
        skin::TacGaussKernel k;
        skin::BuildGaussKernel(k, 1, 255, sigma);
        // Taps has its centre at index 100, so the weight for offset t sits at 100 + t and the
        // used part runs from 100 - HalfWidth to 100 + HalfWidth.
        const int j = k.HalfWidth;
        EXPECT_GE(j, 1) << "at least three taps, radius " << sigma;
        EXPECT_LE(j, 100);
        float sum = 0;
        for (int t = -j; t <= j; ++t) {
            sum += k.Taps[size_t(100 + t)];
            EXPECT_EQ(k.Taps[size_t(100 + t)], k.Taps[size_t(100 - t)]) << sigma << " " << t;
            if (t > 0) {
                EXPECT_LE(k.Taps[size_t(100 + t)], k.Taps[size_t(100 + t - 1)]) << "falling off the centre";
            }
        }
        // The taps left after the cut must be scaled up again; with a sum below one the blur would
        // darken a white mask.
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << sigma;
        // The Gaussian's weight beyond J reaches 1/510, and beyond J + 1 it did not.
        auto tail = [sigma](int from) {
            double all = 0, beyond = 0;
            for (int i = -100; i <= 100; ++i) {
                const double w = std::exp(-(i / sigma) * (i / sigma) / 2);
                all += w;
                if (std::abs(i) > from)
                    beyond += w;
            }
            return beyond / all;
        };
        // A half-width of 1 is the lower bound, so it is held there even if less than the limit is
        // dropped. The factor 0.999 allows for rounding.
        if (j > 1) {
            EXPECT_GE(tail(j), 1.0 / 510 * 0.999) << sigma;
        }
        EXPECT_LT(tail(j + 1), 1.0 / 510) << sigma;
    }
    skin::TacGaussKernel one;
    skin::BuildGaussKernel(one, 1, 255, 1);
    // The weights at 0 to 4 are about 1, 0.607, 0.135, 0.011 and 0.0003, with a total of 2.507
    // over both sides. Beyond 2 lies a share of 0.0091, above 1/510 = 0.00196; beyond 3 it is
    // 0.0003, below the limit. So the cut falls at 2.
    EXPECT_EQ(one.HalfWidth, 2);
}

TEST_F(GaussBlur, AnAllWhiteMaskStaysWhiteAndSmallRadiiChangeNothing) {
    // White survives at the borders because the taps sum to one and the edge pixels are repeated
    // outwards; counting the outside as 0 would leave a dark rim.
    for (int radius : {1, 2, 3, 5, 10, 20}) {
        auto m = Mask8(30, 17, 255);
        skin::GaussBlur8(m.get(), radius);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(At(m.get(), x, y), 255) << "radius " << radius << " at " << x << "," << y;
    }
    for (int radius : {0, -3}) {
        auto m = Mask8(9, 9, 255);
        At(m.get(), 4, 4) = 0;
        skin::GaussBlur8(m.get(), radius);
        EXPECT_EQ(At(m.get(), 4, 4), 0) << radius;
        EXPECT_EQ(At(m.get(), 5, 4), 255) << radius;
    }
    // Only 8-bit bitmaps.
    auto colour = Filled(5, 5, 0xFF000000);
    SetPx(colour.get(), 2, 2, 0xFFFFFFFF);
    skin::GaussBlur8(colour.get(), 2);
    EXPECT_EQ(Px(colour.get(), 2, 2), 0xFFFFFFFFu);
    skin::GaussBlur8(nullptr, 2);
}

TEST_F(GaussBlur, ADotSpreadsEvenlyAroundItself) {
    // The dot sits at the exact centre, 10 of 0 to 20, so comparing one quadrant with the three
    // others covers the whole mask.
    const int n = 21, c = 10;
    auto m = Mask8(n, n, 255);
    At(m.get(), c, c) = 0;
    skin::GaussBlur8(m.get(), 2);
    EXPECT_LT(At(m.get(), c, c), 255);
    for (int dy = 0; dy <= c; ++dy)
        for (int dx = 0; dx <= c; ++dx) {
            const uint8_t v = At(m.get(), c + dx, c + dy);
            EXPECT_EQ(At(m.get(), c - dx, c + dy), v) << dx << "," << dy;
            EXPECT_EQ(At(m.get(), c + dx, c - dy), v) << dx << "," << dy;
            EXPECT_EQ(At(m.get(), c - dx, c - dy), v) << dx << "," << dy;
            if (dx < c) {
                EXPECT_LE(v, At(m.get(), c + dx + 1, c + dy)) << "lighter away from the dot";
            }
        }
    EXPECT_EQ(At(m.get(), 0, 0), 255) << "the kernel's reach is limited";
    // A one-pixel line repeats its end pixels: a black end stays the darkest.
    auto line = Mask8(6, 1, 255);
    At(line.get(), 0, 0) = 0;
    skin::GaussBlur8(line.get(), 1);
    EXPECT_LT(At(line.get(), 0, 0), At(line.get(), 1, 0));
}

TEST_F(TextGlow, AMaskOfTheRightSizeIsReusedAndColoursEachPixelByTheFormula) {
    // The mask is the rectangle grown by pad on each side, 10 + 12 = 22 by 6 + 12 = 18, and it
    // starts at (4 - 6, 3 - 6) = (-2, -3). Its size must match exactly, or DrawTextGlow makes a
    // new mask instead of using these bytes.
    const int W = 24, H = 16, radius = 2, pad = radius + 4;
    const TRect rect(4, 3, 14, 9);
    const uint32_t ground = 0x80A0C0E0; // alpha 0x80
    auto b = Filled(W, H, ground);
    std::unique_ptr<vcl::TBitmap> mask = Mask8(rect.Width() + 2 * pad, rect.Height() + 2 * pad, 100);
    At(mask.get(), 0, 0) = 255; // a white byte leaves its pixel (which lies outside anyway)
    const uint32_t colour = 0x123456;
    skin::DrawTextGlow(b.get(), "Hb", rect, mask, vcl::TColor(colour), radius, 15, DT_SINGLELINE);
    // Reuse goes by size and not by text, so a caller whose caption changes has to drop its mask.
    EXPECT_EQ(At(mask.get(), 5, 5), 100) << "reused as it is";
    const int k[3] = {0x12, 0x34, 0x56}; // B, G, R of the colour 0x00BBGGRR
    const int m = 100;
    uint32_t expected = 0;
    // Each channel keeps m/255 of its distance from the glow colour: blue is 18 + (224 - 18) * 100
    // / 255 = 98 in integer division. Green gives 106, red 115 and alpha 205, so a covered pixel
    // becomes 0xCD736A62.
    for (int ch = 0; ch < 3; ++ch) {
        const int c = (ground >> (8 * ch)) & 0xFF;
        expected |= uint32_t(k[ch] + (c - k[ch]) * m / 255) << (8 * ch);
    }
    expected |= uint32_t(0x80 + (255 - m) * (255 - 0x80) / 255) << 24;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool covered = x < rect.right + pad && y < rect.bottom + pad;
            ASSERT_EQ(Px(b.get(), x, y), covered ? expected : ground) << x << "," << y;
        }
}

TEST_F(TextGlow, AMaskOfAnotherSizeOrNoneIsMadeFromTheTextAndBlurred) {
    const TRect rect(6, 6, 34, 22);
    std::unique_ptr<vcl::TBitmap> none, small = Mask8(5, 5, 100);
    // Neither pointer starts with a usable mask: one is null, the other holds 5 x 5. The call
    // takes the pointer by reference and leaves the new mask in it, ready to be passed again.
    for (std::unique_ptr<vcl::TBitmap>* mask : {&none, &small}) {
        auto b = Filled(40, 28, 0xFF204060);
        skin::DrawTextGlow(b.get(), "Hb", rect, *mask, vcl::TColor(0x2BE0C8), 2, 15,
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ASSERT_TRUE(*mask);
        EXPECT_EQ((*mask)->PixelFormat(), vcl::pf8bit);
        // The pad is 2 + 4 = 6 on each side, so the mask of the rectangle at (6, 6) covers the 40
        // x 28 bitmap exactly.
        EXPECT_EQ((*mask)->Width(), 28 + 12);
        EXPECT_EQ((*mask)->Height(), 16 + 12);
        EXPECT_EQ(At(mask->get(), 0, 0), 255) << "no glow far from the text";
        EXPECT_LT(At(mask->get(), 20, 14), 128) << "dark behind the text";
        EXPECT_EQ(Px(b.get(), 0, 0), 0xFF204060u);
        if (mask == &none) {
            EXPECT_MATCHES_GOLDEN(ImageOf(b.get()), "text_glow.png");
        }
    }
}

} // namespace

namespace {

// Without a target the call returns before it makes a mask; the same pointer then serves the calls
// below. Radius -20 gives a pad of -16, so the 6 x 4 rectangle would need a mask -26 wide. The
// rectangle at (60, 40), even grown by 6, still starts past the 20 x 12 bitmap.
TEST_F(TextGlow, BadInputDrawsNothing) {
    std::unique_ptr<vcl::TBitmap> mask;
    skin::DrawTextGlow(nullptr, "Hb", TRect(0, 0, 10, 10), mask, vcl::TColor(0x123456), 2, 15, 0);
    EXPECT_FALSE(mask);

    auto b = Filled(20, 12, 0xFF204060);
    const std::vector<uint32_t> before = All(b.get());
    // No text: a white mask, no glow.
    skin::DrawTextGlow(b.get(), "", TRect(2, 2, 18, 10), mask, vcl::TColor(0x123456), 2, 15, 0);
    EXPECT_EQ(All(b.get()), before);
    // A radius that leaves no mask; a rectangle wholly outside.
    skin::DrawTextGlow(b.get(), "Hb", TRect(2, 2, 8, 6), mask, vcl::TColor(0x123456), -20, 15, 0);
    skin::DrawTextGlow(b.get(), "Hb", TRect(60, 40, 80, 50), mask, vcl::TColor(0x123456), 2, 15, 0);
    EXPECT_EQ(All(b.get()), before);
    // Not a 32-bit bitmap.
    vcl::TBitmap rgb;
    rgb.SetPixelFormat(vcl::pf24bit);
    rgb.SetSize(20, 12);
    skin::DrawTextGlow(&rgb, "Hb", TRect(2, 2, 18, 10), mask, vcl::TColor(0x123456), 2, 15, 0);
}

} // namespace
