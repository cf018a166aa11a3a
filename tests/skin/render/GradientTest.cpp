#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderKit.h"
#include "platform/rtl/SysUtils.h"
#include "skin/render/acGradient.h"
#include "skin/render/acSurface32.h"

using namespace rendertest;
using skin::TsGradArray;
using skin::TsGradStep;
using vcl::TRect;

namespace {

TsGradArray Parse(const char* text) {
    TsGradArray steps;
    skin::ParseGradientSpec(text, steps);
    return steps;
}

// A colour value as the opaque pixel a gradient paints.
uint32_t Opaque(uint32_t colour) {
    return 0xFF000000u | skin::SwapRedBlue(colour);
}

uint32_t Grey(int v) {
    return 0xFF000000u | uint32_t(v) * 0x010101u;
}

} // namespace

TEST(GradientSpec, ParsesGroupsOfFiveFields) {
    struct Case {
        const char* text;
        std::vector<TsGradStep> steps;
    } cases[] = {
        {"", {}},
        {"255;16711680;100;0;0", {{255, 16711680, 100, 0}}},
        {"255;16711680;100;0", {}}, // four fields: no step
        {"-5;-1;150;1;x", {{0, 0, 100, 1}}},
        {"1;2;-3;0;;4;5;6;7;", {{1, 2, 0, 0}, {4, 5, 6, 7}}}, // empty unread field, trailing ';'
        {"1;2;3;0;0;9;9", {{1, 2, 3, 0}}},
    };
    for (const auto& c : cases) {
        auto steps = Parse(c.text);
        ASSERT_EQ(steps.size(), c.steps.size()) << c.text;
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].Color1, c.steps[i].Color1) << c.text;
            EXPECT_EQ(steps[i].Color2, c.steps[i].Color2) << c.text;
            EXPECT_EQ(steps[i].Percent, c.steps[i].Percent) << c.text;
            EXPECT_EQ(steps[i].Mode, c.steps[i].Mode) << c.text;
        }
    }
}

TEST(GradientSpec, ANonNumberRaisesTheConversionErrorAndEmptiesTheSteps) {
    TsGradArray steps = Parse("1;2;3;0;0");
    for (const char* bad : {"255;abc;100;0;0", "1;;3;0;0", "1;2;3;0;0;4;5;6;z;0"}) {
        EXPECT_THROW(skin::ParseGradientSpec(bad, steps), vcl::EConvertError) << bad;
        EXPECT_TRUE(steps.empty()) << bad;
    }
}

TEST(Gradient, VerticalStepsShareTheirBoundaryRow) {
    // 50/50 over 101 rows: the first step covers rows 0 to 50, the second 50 to 100 (painting over 50).
    auto b = Filled(2, 101, 0);
    skin::RenderGradient(b.get(), TRect(0, 0, 2, 101), Parse("0;50;50;0;0;100;200;50;0;0"), 0);
    EXPECT_EQ(Px(b.get(), 0, 0), Grey(0) & 0xFF000000u);
    EXPECT_EQ(Px(b.get(), 1, 49), Opaque(49));
    EXPECT_EQ(Px(b.get(), 0, 50), Opaque(100));
    EXPECT_EQ(Px(b.get(), 0, 100), Opaque(200));
}

TEST(Gradient, ChannelsStepAsSinglesAndRoundHalvesToEven) {
    // 0 -> 5 over 3 rows: 0, 2.5, 5 -> 0, 2, 5.
    auto b = Filled(3, 3, 0);
    skin::RenderGradient(b.get(), TRect(0, 0, 3, 3), Parse("0;328965;100;0;0"), 0); // 0x050505
    EXPECT_EQ(Px(b.get(), 2, 0), Grey(0));
    EXPECT_EQ(Px(b.get(), 2, 1), Grey(2));
    EXPECT_EQ(Px(b.get(), 2, 2), Grey(5));
}

TEST(Gradient, RedAndBlueLandInTheirBytes) {
    auto b = Filled(2, 2, 0);
    skin::RenderGradient(b.get(), TRect(0, 0, 2, 2), Parse("1193046;1193046;100;0;0"), 0); // 0x123456
    EXPECT_EQ(Px(b.get(), 1, 1), 0xFF563412u);
}

TEST(Gradient, AStepOfLengthZeroIsSkippedNotTheEnd) {
    // Steps of 5, 90 and 5 % over 10 rows: the first has length 0.
    auto b = Filled(1, 10, 0x11111111);
    skin::RenderGradient(b.get(), TRect(0, 0, 1, 10), Parse("7;7;5;0;0;0;90;90;0;0;200;200;5;0;0"), 0);
    // The first step has length 0 and the last starts on the last row: only the middle one paints.
    EXPECT_EQ(Px(b.get(), 0, 0), Opaque(0));
    EXPECT_EQ(Px(b.get(), 0, 9), Opaque(90));
}

TEST(Gradient, AnOffsetPaintsPartOfATallerGradientInsideTheRect) {
    auto b = Filled(1, 6, 0x11111111);
    // 0 -> 100 over rows -4..5 of a 10-row gradient, only rows 0..5 shown.
    skin::RenderGradient(b.get(), TRect(0, 0, 1, 6), Parse("0;6579300;100;0;0"), -4); // 0x646464
    EXPECT_EQ(Px(b.get(), 0, 0), Grey(44));                                           // 4 x 100/9 = 44.4
    EXPECT_EQ(Px(b.get(), 0, 5), Grey(100));
}

TEST(Gradient, HorizontalIn24And32Bits) {
    for (auto format : {vcl::pf32bit, vcl::pf24bit}) {
        auto b = Filled(5, 3, 0x11111111);
        b->SetPixelFormat(format);
        skin::RenderGradient(b.get(), TRect(0, 1, 5, 3), Parse("0;263172;100;1;0"), 0); // 0 -> 4
        b->SetPixelFormat(vcl::pf32bit);
        for (int y = 1; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(Px(b.get(), x, y) & 0xFFFFFFu, uint32_t(x) * 0x010101u) << x << "," << y;
        EXPECT_EQ(Px(b.get(), 2, 0) & 0xFFFFFFu, 0x111111u); // above the rect
    }
}

TEST(Gradient, HorizontalStepsShareTheirBoundaryColumn) {
    // Over 101 columns each step rises by one per column; a later step paints over the column it shares
    // with the one before. Two, three (one of them empty) and four painted steps.
    auto grey = [](int v) { return std::to_string(v * 0x010101); };
    auto step = [&](int from, int to, int percent) {
        return grey(from) + ";" + grey(to) + ";" + std::to_string(percent) + ";1;0;";
    };
    struct Case {
        std::string steps;
        std::vector<std::pair<int, int>> columns; // column, grey level
    } cases[] = {
        {step(0, 50, 50) + step(100, 150, 50), {{0, 0}, {49, 49}, {50, 100}, {100, 150}}},
        {step(0, 30, 30) + step(7, 7, 0) + step(100, 130, 30) + step(200, 240, 40),
         {{29, 29}, {30, 100}, {59, 129}, {60, 200}, {100, 240}}},
        {step(0, 25, 25) + step(100, 125, 25) + step(50, 75, 25) + step(150, 175, 25),
         {{24, 24}, {25, 100}, {49, 124}, {50, 50}, {74, 74}, {75, 150}, {100, 175}}},
    };
    for (const auto& c : cases)
        for (auto format : {vcl::pf32bit, vcl::pf24bit}) {
            auto b = Filled(101, 2, 0x11111111);
            b->SetPixelFormat(format);
            skin::RenderGradient(b.get(), TRect(0, 0, 101, 2), Parse(c.steps.c_str()), 0);
            b->SetPixelFormat(vcl::pf32bit);
            for (const auto& [x, level] : c.columns)
                for (int y = 0; y < 2; ++y)
                    EXPECT_EQ(Px(b.get(), x, y) & 0xFFFFFFu, uint32_t(level) * 0x010101u)
                        << c.steps << " column " << x << ", row " << y << ", format " << int(format);
        }
}

TEST(Gradient, FourCornersAndCentreWithThreeSteps) {
    auto b = Filled(9, 7, 0);
    skin::RenderGradient(b.get(), TRect(0, 0, 9, 7), Parse("255;0;0;2;0;65280;0;0;2;0;16711680;0;0;2;0"), 0);
    EXPECT_MATCHES_GOLDEN(ImageOf(b.get()), "gradient_corners.png");
    // The bottom corners repeat the third step's colour (blue).
    for (int x : {0, 8}) {
        const uint32_t p = Px(b.get(), x, 6);
        EXPECT_GT(p & 0xFFu, 0xC0u) << x;         // blue
        EXPECT_LT((p >> 16) & 0xFFu, 0x40u) << x; // hardly red
    }
}

TEST(Gradient, ModeTwoPaintsNothingWithoutTheTriangleFill) {
    auto saved = skin::GradientFillProc;
    skin::GradientFillProc = nullptr;
    auto b = Filled(4, 4, 0x01020304);
    skin::RenderGradient(b.get(), TRect(0, 0, 4, 4), Parse("255;0;0;2;0"), 0);
    skin::GradientFillProc = saved;
    EXPECT_EQ(All(b.get()), std::vector<uint32_t>(16, 0x01020304));
}

TEST(Gradient, EmptyRectsStepsAndOtherModesPaintNothing) {
    auto b = Filled(3, 3, 0x01020304);
    skin::RenderGradient(b.get(), TRect(2, 2, 2, 5), Parse("255;0;100;0;0"), 0);
    skin::RenderGradient(b.get(), TRect(0, 0, 3, 3), {}, 0);
    skin::RenderGradient(b.get(), TRect(0, 0, 3, 3), Parse("255;0;100;3;0"), 0);
    skin::RenderGradient(nullptr, TRect(0, 0, 3, 3), Parse("255;0;100;0;0"), 0);
    EXPECT_EQ(All(b.get()), std::vector<uint32_t>(9, 0x01020304));
}

namespace {

// A 3 x 2 texture (inside a 5 x 4 bitmap at (1, 1)) whose pixels say where they are.
Bitmap Texture() {
    auto t = Filled(5, 4, 0xFF000000);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            SetPx(t.get(), 1 + x, 1 + y, 0xFF000000u | uint32_t(40 * x + 100 * y) * 0x010101u);
    return t;
}

uint32_t Mixed(int g, int t, int alpha) {
    return Grey((alpha * (t - g) + g * 256) >> 8);
}

} // namespace

TEST(GradientAlt, TheTileIsAnchoredAtTheBitmapOrigin) {
    for (int mode : {0, 1}) {
        auto texture = Texture();
        auto b = Filled(8, 7, 0);
        const std::string text = "8421504;8421504;100;" + std::to_string(mode) + ";0"; // 0x808080
        TsGradArray steps = Parse(text.c_str());
        skin::RenderGradientAlt(b.get(), TRect(1, 2, 8, 7), steps, 128, TRect(1, 1, 4, 3), texture.get());
        for (int y = 2; y < 7; ++y)
            for (int x = 1; x < 8; ++x)
                EXPECT_EQ(Px(b.get(), x, y), Mixed(128, 40 * (x % 3) + 100 * (y % 2), 128))
                    << "mode " << mode << " at " << x << "," << y;
        EXPECT_EQ(Px(b.get(), 0, 3), 0u);
        EXPECT_EQ(Px(b.get(), 3, 1), 0u);
    }
}

TEST(GradientAlt, AOneRowTileAndAnEmptyTile) {
    auto texture = Texture();
    auto b = Filled(4, 5, 0);
    skin::RenderGradientAlt(b.get(), TRect(0, 0, 4, 5), Parse("0;0;100;1;0"), 255, TRect(1, 2, 4, 3),
                            texture.get());
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(Px(b.get(), 1, y), Mixed(0, 140, 255)) << y;
    auto c = Filled(4, 5, 0x01020304);
    skin::RenderGradientAlt(c.get(), TRect(0, 0, 4, 5), Parse("0;0;100;1;0"), 255, TRect(7, 7, 9, 9),
                            texture.get());
    EXPECT_EQ(All(c.get()), std::vector<uint32_t>(20, 0x01020304));
}

TEST(GradientAlt, WithAlphaZeroItPaintsWhatTheFastPainterDoes) {
    // With alpha 0 the mixing painter shows the gradient alone, worked out pixel by pixel from the
    // formula: the twin of the row kernels, the kept horizontal row, the block copies and the large
    // fills. Gradients take turns, so a kept row is used again for its own gradient and never for
    // another; rects are whole bitmaps (rows end to end, odd sizes, large fills) and parts of them.
    const std::vector<TsGradStep> gradients[] = {
        {{0x123456, 0xABCDEF, 40, 0}, {0xABCDEF, 0x000000, 60, 0}},
        {{0x123457, 0xABCDEF, 40, 0}, {0xABCDEF, 0x000000, 60, 0}},
        {{0x000000, 0xFFFFFF, 33, 0}, {0x0000FF, 0x00FF00, 0, 0}, {0x00FF00, 0x000001, 67, 0}},
        {{0x050505, 0x050505, 100, 0}},
    };
    struct Area {
        int width, height;
        TRect rect;
    } areas[] = {
        {1, 1, TRect(0, 0, 1, 1)},         {31, 2, TRect(0, 0, 31, 2)},       {32, 3, TRect(0, 0, 32, 3)},
        {33, 3, TRect(0, 0, 33, 3)},       {200, 30, TRect(0, 0, 200, 30)},   {129, 5, TRect(3, 1, 120, 4)},
        {200, 100, TRect(0, 0, 200, 100)}, {201, 101, TRect(0, 1, 201, 100)}, {50, 4, TRect(-5, -1, 60, 9)},
    };
    auto texture = Filled(3, 3, 0xFF808080);
    for (int mode : {0, 1})
        for (auto format : {vcl::pf32bit, vcl::pf24bit})
            for (const auto& a : areas)
                for (int pass = 0; pass < 2; ++pass)
                    for (const auto& g : gradients) {
                        TsGradArray steps = g;
                        steps[0].Mode = mode;
                        auto fast = Filled(a.width, a.height, 0x11223344),
                             twin = Filled(a.width, a.height, 0x11223344);
                        fast->SetPixelFormat(format);
                        twin->SetPixelFormat(format);
                        skin::RenderGradient(fast.get(), a.rect, steps, 0);
                        skin::RenderGradientAlt(twin.get(), a.rect, steps, 0, TRect(), texture.get());
                        fast->SetPixelFormat(vcl::pf32bit);
                        twin->SetPixelFormat(vcl::pf32bit);
                        ASSERT_EQ(All(fast.get()), All(twin.get()))
                            << "mode " << mode << ", format " << int(format) << ", " << a.width << " x "
                            << a.height << ", first colour " << g[0].Color1 << ", pass " << pass;
                    }
}
