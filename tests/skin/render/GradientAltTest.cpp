/*
 * Checks the painter that mixes a gradient with a tiled texture against a slow version working on
 * one pixel at a time. The reference takes its gradient from the plain painter, so these tests
 * cover the mixing, the tiling and the clipping but would miss a fault shared by both painters. A
 * second test runs the scalar and SSE2 row kernels on the same random bytes and holds both to the
 * written formula.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "RenderKit.h"
#include "skin/render/acGradient.h"
#include "skin/render/acSurface32_Kernels.h"

using namespace rendertest;
using skin::TsGradArray;
using skin::TsGradStep;
using vcl::TRect;

namespace {

// The same seed gives the same pixels every time, which lets a test make a second, identical
// bitmap instead of copying one.
Bitmap Noise(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (auto& p : pixels)
        p = random();
    return Make(width, height, pixels);
}

// Alpha 0: RenderGradient never leaves it, so it marks a pixel the gradient does not paint.
constexpr uint32_t Unpainted = 0x00123456;

// The mixing painter worked out pixel by pixel: the gradient as the plain painter makes it, each pixel
// mixed toward the tiled texture pixel with the formula as written.
std::vector<uint32_t> Reference(vcl::TBitmap* before, TRect rect, const TsGradArray& steps, uint8_t alpha,
                                TRect tile, vcl::TBitmap* texture) {
    auto gradient = Filled(before->Width(), before->Height(), Unpainted);
    skin::RenderGradient(gradient.get(), rect, steps, 0);
    // An empty tile stands for the whole texture.
    if (tile.IsEmpty())
        tile = TRect(0, 0, texture->Width(), texture->Height());
    // Starts from the old pixels, so whatever the gradient leaves alone must come through
    // unchanged.
    std::vector<uint32_t> out = All(before);
    for (int y = 0; y < before->Height(); ++y)
        for (int x = 0; x < before->Width(); ++x) {
            const uint32_t g = Px(gradient.get(), x, y);
            if (g == Unpainted)
                continue;
            // The tile repeats from the bitmap's origin, not from the rectangle's corner. With the
            // tile (1, 2, 6, 5), which is 5 x 3, pixel (7, 4) reads texture pixel (1 + 2, 2 + 1) =
            // (3, 3).
            const uint32_t t = Px(texture, tile.left + x % tile.Width(), tile.top + y % tile.Height());
            uint32_t mixed = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t gc = (g >> shift) & 0xFF, tc = (t >> shift) & 0xFF;
                // The difference may wrap below zero, but the whole sum equals alpha * tc + (256 -
                // alpha) * gc and so ends up right. For alpha 128, gc 200 and tc 100 it is 38400
                // >> 8 = 150.
                mixed |= ((alpha * (tc - gc) + gc * 256u) >> 8 & 0xFF) << shift;
            }
            out[size_t(y) * size_t(before->Width()) + size_t(x)] = mixed;
        }
    return out;
}

// Pixels that went through 24 bits have lost their alpha, so only their colours can be compared.
std::vector<uint32_t> WithoutAlpha(std::vector<uint32_t> pixels) {
    for (auto& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

} // namespace

TEST(GradientAlt, MatchesThePixelByPixelFormula) {
    const std::vector<TsGradStep> gradients[] = {
        {{0x1E5A9C, 0x9C3A1E, 100, 0}},
        {{0x123456, 0xABCDEF, 40, 0}, {0xABCDEF, 0x000000, 60, 0}},
        {{0x000000, 0xFFFFFF, 33, 0}, {0x0000FF, 0x00FF00, 0, 0}, {0x00FF00, 0x000001, 67, 0}},
        {{0x050505, 0x050505, 100, 0}},
    };
    struct Area {
        int width, height;
        TRect rect;
    } areas[] = {
        {1, 1, TRect(0, 0, 1, 1)},     {7, 5, TRect(0, 0, 7, 5)},      {37, 41, TRect(0, 0, 37, 41)},
        {33, 19, TRect(3, 2, 30, 17)}, {50, 9, TRect(-5, -1, 60, 12)}, {2, 40, TRect(1, 0, 2, 40)},
    };
    // Besides the empty tile and an ordinary one, there is a tile one column wide and one a single
    // row high.
    const TRect tiles[] = {TRect(), TRect(1, 2, 6, 5), TRect(3, 0, 4, 9), TRect(0, 4, 9, 5)};
    auto texture = Noise(9, 9, 7);
    for (int mode : {0, 1})
        for (auto format : {vcl::pf32bit, vcl::pf24bit})
            for (auto textureFormat : {vcl::pf32bit, vcl::pf24bit})
                for (const auto& a : areas)
                    for (const TRect& tile : tiles)
                        for (int alpha : {0, 1, 128, 153, 255})
                            for (const auto& g : gradients) {
                                TsGradArray steps = g;
                                steps[0].Mode = mode;
                                auto target = Noise(a.width, a.height, 11);
                                auto tex = Noise(9, 9, 7);
                                tex->SetPixelFormat(textureFormat);
                                // Worked out while the target is still 32-bit, from the texture's
                                // 32-bit twin. The formula uses only the colour bytes, so the
                                // 24-bit texture must give the same result.
                                const auto expected = Reference(target.get(), a.rect, steps, uint8_t(alpha),
                                                                tile, texture.get());
                                target->SetPixelFormat(format);
                                skin::RenderGradientAlt(target.get(), a.rect, steps, uint8_t(alpha), tile,
                                                        tex.get());
                                // Back to 32 bits, so that All reads both formats alike.
                                target->SetPixelFormat(vcl::pf32bit);
                                const auto got = All(target.get());
                                const bool opaque = format == vcl::pf32bit;
                                ASSERT_EQ(opaque ? got : WithoutAlpha(got),
                                          opaque ? expected : WithoutAlpha(expected))
                                    << "mode " << mode << ", format " << int(format) << ", texture "
                                    << int(textureFormat) << ", " << a.width << " x " << a.height << ", tile "
                                    << tile.left << "," << tile.top << ", alpha " << alpha
                                    << ", first colour " << g[0].Color1;
                            }
}

TEST(GradientAlt, TowardColourKernelsAgree) {
    std::mt19937 random(5);
    // Four pixels fill one 16-byte SSE2 register, so the counts include none, fewer than four,
    // exact multiples and multiples with one left over, such as 17 and 733.
    for (int pixels : {0, 1, 3, 4, 5, 17, 64, 733})
        for (int alpha : {0, 1, 127, 128, 200, 255}) {
            std::vector<uint8_t> src(size_t(pixels) * 4);
            for (auto& b : src)
                b = uint8_t(random());
            const uint32_t colour = random();
            std::vector<uint8_t> scalar(src.size()), vector(src.size());
            skin::kernels::TowardColourScalar(scalar.data(), src.data(), pixels, uint8_t(alpha), colour);
            skin::kernels::TowardColourSse2(vector.data(), src.data(), pixels, uint8_t(alpha), colour);
            ASSERT_EQ(scalar, vector) << pixels << " pixels, alpha " << alpha;
            for (size_t i = 0; i < src.size(); ++i) { // the formula as the painter writes it
                const uint32_t c = (colour >> (8 * (i % 4))) & 0xFF;
                // Here alpha weighs the source and the colour gets the rest up to 256. Alpha 0
                // gives the colour exactly, while alpha 255 never quite reaches the source: 255
                // over 0 gives 254.
                ASSERT_EQ(scalar[i], uint8_t((alpha * (src[i] - c) + c * 256u) >> 8)) << i;
            }
        }
}
