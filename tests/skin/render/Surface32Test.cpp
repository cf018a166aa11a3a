/*
 * Checks the 32-bit bitmap and colour helpers against exact channel values. A TColor holds red in
 * its low byte, whereas a bitmap pixel holds blue there and alpha on top, so the same number means
 * different colours on the two sides. The first two tests change start-up state that the whole
 * test process shares, and each has to leave the unit started once, as the environment left it.
 * Later tests use small bitmaps, read back with Px and All, or bare colour values.
 */
#include <gtest/gtest.h>

#include "RenderKit.h"
#include "platform/win32/user/user_internal.h"
#include "platform/win32/win32.h"
#include "skin/render/acSurface32.h"

using namespace rendertest;
using vcl::TColor;

TEST(Surface32, StartUpBindsTheLayeredFunctionsOnce) {
    // The test environment started the unit; the functions are the platform's own.
    EXPECT_TRUE(skin::SkinLayeredAvailable());
    EXPECT_NE(skin::SetLayeredWindowAttributesProc, nullptr);
    // Nested start-ups and finalisations: only the last finalisation unbinds.
    skin::acSurface32Startup();
    skin::acSurface32Finalize();
    EXPECT_TRUE(skin::SkinLayeredAvailable());
}

// Start-up reads the capability, so the unit is taken down first and then restarted without it.
// The lines at the end restore the environment's start-up. EXPECT goes on after a failure, while
// an ASSERT would return early and leave later tests without the layered functions.
TEST(Surface32, WithoutLayeredWindowsNothingIsBound) {
    skin::acSurface32Finalize(); // the environment's start-up
    platform::user::SetLayeredCapability(false);
    skin::acSurface32Startup();
    EXPECT_FALSE(skin::SkinLayeredAvailable());
    EXPECT_EQ(skin::SetLayeredWindowAttributesProc, nullptr);
    skin::acSurface32Finalize();
    platform::user::SetLayeredCapability(true);
    skin::acSurface32Startup();
    EXPECT_TRUE(skin::SkinLayeredAvailable());
}

TEST(Surface32, CreatedBitmaps) {
    Bitmap b(skin::CreateBitmap32(5, 3));
    EXPECT_EQ(b->PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(b->HandleType(), vcl::bmDIB);
    EXPECT_EQ(b->Width(), 5);
    Bitmap like(skin::CreateBitmapLike(b.get()));
    EXPECT_EQ(like->PixelFormat(), vcl::pf32bit);
    EXPECT_EQ(like->Height(), 3);
}

// The factor is the weight of the first colour: 0.4 * 255 + 0.6 * 0 = 102 = 0x66. Outside 0 to 1
// it extrapolates and each channel is limited on its own: at -0.5 red comes to -127.5 and ends at
// 0, while green comes to 1.5 * 255 = 382.5 and ends at 255.
TEST(Surface32, BlendTwoColorsRoundsHalvesToEvenAndLimitsEachChannel) {
    struct Case {
        uint32_t c1, c2;
        double f;
        uint32_t expected;
    } cases[] = {
        {0xFFFFFF, 0x000000, 0.4, 0x666666}, // 102 each
        {0x123456, 0xABCDEF, 1.0, 0x123456},  {0x123456, 0xABCDEF, 0.0, 0xABCDEF},
        {0x000301, 0x000000, 0.5, 0x000200}, // 0.5 -> 0, 1.5 -> 2
        {0x0000FF, 0x000000, 1.5, 0x0000FF}, // 382.5 stays in its byte
        {0x0000FF, 0x00FF00, -0.5, 0x00FF00}, {0xFF123456, 0x00000000, 1.0, 0x123456}, // top byte 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(skin::BlendTwoColors(TColor(c.c1), TColor(c.c2), c.f)), c.expected)
            << std::hex << c.c1 << " " << c.c2 << " " << c.f;
}

TEST(Surface32, HueRotation) {
    // Offsets are degrees and wrap both ways, so 480 and -240 act as 120. A turn by 120 passes the
    // channel values round: red's 0x56 goes to green, green's 0x34 to blue and blue's 0x12 to red,
    // which makes 0x345612.
    struct Case {
        uint32_t colour;
        int offset;
        uint32_t expected;
    } cases[] = {
        {0x0000FF, 120, 0x00FF00},  // red -> green
        {0x0000FF, -120, 0xFF0000}, // red -> blue
        {0x0000FF, 480, 0x00FF00},  // over 360
        {0x0000FF, -240, 0x00FF00}, {0x123456, 0, 0x123456},   {0x123456, 360, 0x123456},
        {0x123456, -360, 0x123456}, {0x123456, 120, 0x345612}, {0x808080, 77, 0x808080}, // grey
        {0x000000, 45, 0x000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uint32_t(skin::RotateBgrHue(c.offset, TColor(c.colour))), c.expected)
            << std::hex << c.colour << std::dec << " by " << c.offset;
    // A pixel keeps its alpha.
    EXPECT_EQ(skin::RotatePixelHue(0x7FFF0000, 120), 0x7F00FF00u);
}

TEST(Surface32, BitmapHueAndSaturationLeaveGreyAndKeyPixels) {
    // The first pixel is the key, magenta with alpha 0; a turn by 120 would make it yellow if it
    // were not skipped. Grey has equal channels, so neither hue nor saturation has anything to
    // move.
    auto b = Make(3, 1, {0x00FF00FF, 0xFF808080, 0xFFFF0000});
    skin::BitmapRotateHue(b.get(), 120);
    EXPECT_EQ(All(b.get()), (std::vector<uint32_t>{0x00FF00FF, 0xFF808080, 0xFF00FF00}));
    skin::BitmapAdjustSaturation(b.get(), 100);
    EXPECT_EQ(Px(b.get(), 0, 0), 0x00FF00FFu);
    EXPECT_EQ(Px(b.get(), 1, 0), 0xFF808080u);
}

TEST(Surface32, SaturationMovesChannelsAwayFromTheirMean) {
    EXPECT_EQ(uint32_t(skin::AdjustColorSaturation(100, TColor(0x003264))), 0x003296u); // 150, 50, -50 -> 0
    // At -100 each channel lands on the mean, (100 + 50 + 0) / 3 = 50 = 0x32, and the top byte
    // 0x7F is kept.
    EXPECT_EQ(uint32_t(skin::AdjustColorSaturation(-100, TColor(0x7F003264))), 0x7F323232u);
    EXPECT_EQ(uint32_t(skin::AdjustColorSaturation(0, TColor(0x123456))), 0x123456u);
    EXPECT_EQ(uint32_t(skin::AdjustColorSaturationIf(TColor(0x123456), 0)), 0x123456u);
}

TEST(Surface32, GreyTintAndTheirKeys) {
    auto b = Make(3, 1, {0x801E140A, 0xFFFF00FF, 0x00FF00FF});
    auto grey = Make(3, 1, {0x801E140A, 0xFFFF00FF, 0x00FF00FF});
    // The key is compared together with its alpha: 0x00FF00FF stays, while opaque magenta turns to
    // (255 + 0 + 255) / 3 = 170 = 0xAA. The tint below spares magenta with either alpha.
    skin::BitmapToGrayExceptKey(grey.get(), 0x00FF00FF);
    EXPECT_EQ(All(grey.get()), (std::vector<uint32_t>{0x80141414, 0xFFAAAAAA, 0x00FF00FF}));
    skin::BitmapToGray(grey.get());
    EXPECT_EQ(Px(grey.get(), 2, 0), 0x00AAAAAAu);
    // Tint toward 0x123456 (R 0x56, G 0x34, B 0x12) by half: B 14, G 36, R 58; key pixels stay.
    skin::TintBitmapToColor(b.get(), TColor(0x123456), 0.5);
    EXPECT_EQ(All(b.get()), (std::vector<uint32_t>{0x803A240E, 0xFFFF00FF, 0x00FF00FF}));
}

TEST(Surface32, RotateBitmap90) {
    auto make = [] { return Make(3, 2, {1, 2, 3, 4, 5, 6}).release(); };
    vcl::TBitmap* src = make();
    // The last argument tells whether the source is used up. It is false here so that src can
    // serve the second call, which takes it and sets the caller's pointer to null.
    Bitmap cw(skin::RotateBitmap90(src, true, false));
    EXPECT_EQ(cw->Width(), 2);
    EXPECT_EQ(All(cw.get()), (std::vector<uint32_t>{4, 1, 5, 2, 6, 3}));
    Bitmap ccw(skin::RotateBitmap90(src, false, true));
    EXPECT_EQ(src, nullptr);
    EXPECT_EQ(All(ccw.get()), (std::vector<uint32_t>{3, 6, 2, 5, 1, 4}));
    // A side of 1 rotates too; other formats give nothing.
    vcl::TBitmap* thin = Make(1, 3, {7, 8, 9}).release();
    Bitmap row(skin::RotateBitmap90(thin, true, true));
    EXPECT_EQ(All(row.get()), (std::vector<uint32_t>{9, 8, 7}));
    vcl::TBitmap* wide = Make(2, 2, {1, 2, 3, 4}).release();
    wide->SetPixelFormat(vcl::pf24bit);
    EXPECT_EQ(skin::RotateBitmap90(wide, true, true), nullptr);
    EXPECT_EQ(wide, nullptr);
}

TEST(Surface32, StartUpMeasuresTheCheckBoxGlyph) {
    EXPECT_EQ(skin::CheckBoxWidth, 13);
    EXPECT_EQ(skin::CheckBoxHeight, 13);
}

TEST(Surface32, CopyChannel8KeepsValuesThroughAHalftoneStretch) {
    auto b = Make(4, 1, {0x00000000, 0x00400000, 0x00810000, 0x00FF0000});
    vcl::TBitmap eight;
    // Channel 2 is the red byte. The 8-bit palette must map each index to the grey of the same
    // value, or the stretch would turn 0x81 into another shade.
    skin::CopyChannel8(b.get(), &eight, 2, true);
    // Stretched in HALFTONE onto a 32-bit bitmap of the same size, every grey keeps its value.
    auto out = Filled(4, 1, 0);
    HDC dc = out->Canvas()->Handle();
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 0, 0, 4, 1, eight.Canvas()->Handle(), 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Px(out.get(), x, 0) & 0xFFFFFF,
                  (std::vector<uint32_t>{0x000000, 0x404040, 0x818181, 0xFFFFFF})[x])
            << x;
}

TEST(Surface32, CopyChannel8MovesOneChannelBothWays) {
    auto b = Make(4, 1, {0x00000000, 0x00400000, 0x00810000, 0x00FF0000});
    vcl::TBitmap eight;
    skin::CopyChannel8(b.get(), &eight, 2, true);
    ASSERT_EQ(eight.PixelFormat(), vcl::pf8bit);
    const auto* bytes = static_cast<const uint8_t*>(eight.ScanLine(0));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0x00, 0x40, 0x81, 0xFF}));
    // Back into the blue channel of another bitmap.
    auto c = Filled(4, 1, 0x11223344);
    // With false the bytes go the other way, and the three other channels stay: 0x11223344 with
    // 0x81 gives 0x11223381.
    skin::CopyChannel8(c.get(), &eight, 0, false);
    EXPECT_EQ(All(c.get()), (std::vector<uint32_t>{0x11223300, 0x11223340, 0x11223381, 0x112233FF}));
}
