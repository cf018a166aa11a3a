// The small text utilities, the layout of glyph and caption, and glyphs with their effects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RenderKit.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/win32.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

using namespace rendertest;
using vcl::TPoint;
using vcl::TRect;

namespace {

// On the test font, whatever the tests before left.
class TextUtilities : public platform::testing::PlatformTest {};
class GlyphLayout : public platform::testing::PlatformTest {};
class GlyphEffects : public platform::testing::PlatformTest {};

// A text that fits is kept whole; otherwise letters go from the end until the rest and three dots
// fit. One pixel less than "ABC..." leaves "AB...", and one less than "A..." leaves an empty
// string, not bare dots.
TEST_F(TextUtilities, EllipsizeCutsTheEndUntilTheDotsFit) {
    Bitmap b = Filled(4, 4, 0xFF000000);
    vcl::TCanvas* canvas = b->Canvas();
    // Widths are measured in the font in use, so the cases do not depend on fixed numbers. They
    // need the two strings to differ in width, which the ASSERT checks.
    const int twoAndDots = canvas->TextWidth("AB...");
    ASSERT_LT(twoAndDots, canvas->TextWidth("ABC..."));
    struct Case {
        int width;
        std::string expected;
    } cases[] = {
        {canvas->TextWidth("ABCDEF"), "ABCDEF"},     // fits whole
        {canvas->TextWidth("ABCDEF") + 9, "ABCDEF"}, //
        {twoAndDots, "AB..."},                       //
        {canvas->TextWidth("ABC...") - 1, "AB..."},  //
        {canvas->TextWidth("A..."), "A..."},         //
        {canvas->TextWidth("A...") - 1, ""},         // not even one character fits
        {0, ""},                                     //
        {-5, ""},                                    //
    };
    for (const Case& c : cases) {
        vcl::AnsiString result = "old";
        skin::EllipsizeText(canvas, "ABCDEF", c.width, result);
        EXPECT_EQ(result, c.expected) << "width " << c.width;
    }
    vcl::AnsiString empty = "old";
    skin::EllipsizeText(canvas, "", 50, empty);
    EXPECT_EQ(empty, "");
}

TEST_F(TextUtilities, MeasuresAndDrawsTheWholeString) {
    Bitmap b = Filled(40, 16, 0xFF000000);
    vcl::TCanvas* canvas = b->Canvas();
    vcl::TSize size, dcSize;
    skin::TextSizeOf(canvas, "Hb", size);
    skin::DCTextExtent(canvas->Handle(), "Hb", dcSize);
    EXPECT_EQ(skin::TextWidthOf(canvas, "Hb"), size.cx);
    EXPECT_GT(size.cx, 0);
    EXPECT_EQ(dcSize.cx, size.cx);
    EXPECT_EQ(dcSize.cy, size.cy);

    // The whole string, past an embedded zero.
    const vcl::AnsiString withZero("H\0b", 3);
    TRect whole(0, 0, 0, 0), cut(0, 0, 0, 0);
    // DT_CALCRECT only measures: the rectangle grows to the text's size and nothing is drawn, so
    // the bitmap is still black for the pixel check below. withZero is built with its length,
    // since a plain literal would end at the zero.
    skin::DrawTextStr(canvas->Handle(), withZero, whole, DT_CALCRECT | DT_SINGLELINE);
    skin::DrawTextStr(canvas->Handle(), "H", cut, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_GT(whole.Width(), cut.Width());

    // TextRect keeps to its rectangle.
    canvas->Font()->SetColor(vcl::TColor(0x123456));
    // A clear brush keeps the text background from being filled, so a changed pixel is ink.
    canvas->Brush()->SetStyle(vcl::bsClear);
    skin::CanvasTextRect(canvas, TRect(2, 2, 5, 12), 2, "Hb", 2);
    int inside = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool in = x >= 2 && x < 5 && y >= 2 && y < 12;
            if (in)
                inside += Px(b.get(), x, y) != 0xFF000000u;
            else
                ASSERT_EQ(Px(b.get(), x, y), 0xFF000000u) << x << "," << y;
        }
    EXPECT_GT(inside, 0);
}

// Flag 2, reading right to left, swaps the side of the glyph but not the alignment: "left read
// right to left" ends with the same positions as "right, left". With the glyph above or below,
// alignment and reading order have no effect, and both parts are centred.
TEST_F(GlyphLayout, PlacesGlyphAndTextByLayoutAlignmentAndReadingOrder) {
    const TRect client(10, 20, 110, 60); // 100 x 40
    const TPoint glyph(16, 16), text(30, 10);
    // With a spacing of 4 and margin -1 the margin is 2: the glyph starts at 10 + 2 = 12 and the
    // text at 12 + 16 + 4 = 32. With both at -1 the free 100 - 16 - 30 = 54 pixels split into
    // three parts of 18, so the glyph starts at 28 and the text at 62. With margin 5 and no
    // spacing, half of the remaining 49 goes between them, 24 pixels.
    struct Case {
        const char* what;
        // Layouts 0 to 3 put the glyph left of, right of, above and below the text; alignments 0
        // to 2 are left, right and centre.
        int layout, alignment, spacing, margin;
        uint32_t flags;
        TPoint textSize;
        TPoint glyphPos;
        TRect textRect;
    } cases[] = {
        {"left, left", 0, 0, 4, -1, 0, text, {12, 32}, {32, 35, 62, 45}},
        {"left, right", 0, 1, 4, -1, 0, text, {58, 32}, {78, 35, 108, 45}},
        {"left, centre", 0, 2, 4, -1, 0, text, {35, 32}, {55, 35, 85, 45}},
        {"left, centre, odd pixel right", 0, 2, 5, -1, 0, text, {34, 32}, {55, 35, 85, 45}},
        {"right, left", 1, 0, 4, 3, 0, text, {47, 32}, {13, 35, 43, 45}},
        {"right, right", 1, 1, 4, 3, 0, text, {91, 32}, {57, 35, 87, 45}},
        {"right, centre", 1, 2, 4, -1, 0, text, {69, 32}, {35, 35, 65, 45}},
        {"left read right to left", 0, 0, 4, 3, 2, text, {47, 32}, {13, 35, 43, 45}},
        {"right read right to left", 1, 0, 4, 3, 2, text, {13, 32}, {33, 35, 63, 45}},
        {"above", 2, 0, 4, -1, 0, text, {52, 25}, {45, 45, 75, 55}},
        {"above, right to left", 2, 1, 4, -1, 2, text, {52, 25}, {45, 45, 75, 55}},
        {"above, odd pixel down", 2, 2, 5, -1, 0, text, {52, 24}, {45, 45, 75, 55}},
        {"below", 3, 0, 4, -1, 0, text, {52, 39}, {45, 25, 75, 35}},
        {"spacing and margins in thirds", 0, 0, -1, -1, 0, text, {28, 32}, {62, 35, 92, 45}},
        {"given margin, half the rest between", 0, 0, -1, 5, 0, text, {15, 32}, {55, 35, 85, 45}},
        {"no text: no spacing", 0, 0, 4, -1, 0, {0, 10}, {12, 32}, {28, 35, 28, 45}},
        {"long text cut at the margin", 0, 0, 4, -1, 0, {90, 10}, {12, 32}, {32, 35, 108, 45}},
    };
    // An odd pixel goes after a centred block: spacing 5 makes it 51 wide, with 24 free pixels on
    // its left and 25 on its right.
    for (const Case& c : cases) {
        TRect textRect(-1, -1, -1, -1);
        TPoint glyphPos(-1, -1);
        skin::LayoutGlyphAndText(client, glyph, c.textSize, c.flags, textRect, glyphPos, c.spacing, c.margin,
                                 c.alignment, c.layout);
        EXPECT_EQ(glyphPos, c.glyphPos) << c.what;
        EXPECT_EQ(textRect, c.textRect) << c.what;
    }
}

// ---- Glyphs ----

constexpr uint32_t Ground = 0xFF8060A0;
constexpr uint32_t Key = 0xFF0A0B0C; // no magenta: the glyph's own transparent colour
constexpr uint32_t FrameColours[4] = {0xFF204080, 0xFF3C6E21, 0xFF7A1F5D, 0xFF1D8B9C};

// A strip of frames 3 x 2, each of its colour with the key at its bottom-left pixel.
Bitmap Strip(int Frames) {
    // The key sits at the bottom-left of each frame, the pixel the transparent colour is taken
    // from, so the whole strip and a single frame agree on it.
    Bitmap b = Filled(3 * Frames, 2, 0);
    for (int f = 0; f < Frames; ++f)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                SetPx(b.get(), 3 * f + x, y, x == 0 && y == 1 ? Key : FrameColours[f]);
    return b;
}

// Dest 3 x 2 as the glyph left it: Colour where the glyph has ink, the ground at the key.
std::vector<uint32_t> Shown(uint32_t Colour) {
    // Pixels run row by row from the top, so the fourth value is the key's place, (0, 1).
    return {Colour, Colour, Colour, Ground, Colour, Colour};
}

TEST_F(GlyphEffects, ThePressedFrameIsTwoPastTheIndexWhenThereIsOne) {
    // A pressed glyph takes frame frameIndex + 2 if the strip has it: 1 + 2 = 3 is within four
    // frames, but 2 + 2 = 4 is not, and frame 1 is shown. A disabled glyph takes frame 0, whether
    // its state is hot or pressed.
    struct Case {
        bool enabled;
        int state, frameIndex;
        int frame;
    } cases[] = {
        {true, 0, 0, 0},  {true, 1, 0, 1},  {true, 2, 0, 2},
        {true, 2, 1, 3},  {true, 2, 2, 1}, // FrameIndex + 2 past the strip: the hot frame
        {false, 2, 1, 0}, {false, 1, 0, 0},
    };
    const Bitmap strip = Strip(4);
    for (const Case& c : cases) {
        Bitmap dest = Filled(3, 2, Ground);
        skin::DrawGlyphWithEffects(strip.get(), dest.get(), TRect(0, 0, 3, 2), c.frameIndex, 0, c.state,
                                   skin::TsDisabledGlyphKind{}, c.enabled, 4);
        EXPECT_EQ(All(dest.get()), Shown(FrameColours[c.frame]))
            << (c.enabled ? "enabled" : "disabled") << " state " << c.state << " index " << c.frameIndex;
    }
    // Two frames: a pressed index past the strip shows frame 1.
    const Bitmap two = Strip(2);
    Bitmap dest = Filled(3, 2, Ground);
    skin::DrawGlyphWithEffects(two.get(), dest.get(), TRect(0, 0, 3, 2), 0, 0, 2, {}, true, 2);
    EXPECT_EQ(All(dest.get()), Shown(FrameColours[1]));
}

TEST_F(GlyphEffects, AFourBitGlyphShowsItsFirstFrameWhenHotOrPressedPastItsStrip) {
    // Frames of the 16-colour palette, silver the transparent colour.
    const vcl::TColor colours[4] = {vcl::TColor(0x000080), vcl::TColor(0x008000), vcl::TColor(0x800000),
                                    vcl::TColor(0x808000)};
    vcl::TBitmap glyph;
    glyph.SetPixelFormat(vcl::pf4bit);
    glyph.SetSize(12, 2);
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                glyph.Canvas()->SetPixels(3 * f + x, y,
                                          x == 0 && y == 1 ? vcl::TColor(0xC0C0C0) : colours[f]);
    // The fallback to frame 0 below belongs to 4-bit glyphs, so the format is checked again after
    // the canvas has drawn on the bitmap.
    ASSERT_EQ(glyph.PixelFormat(), vcl::pf4bit);
    // Unlike the 32-bit strips, a hot glyph and a pressed index past the end show frame 0 and not
    // frame 1. Pressed indices within the strip still work as 1 + 2 = 3 and 0 + 2 = 2.
    struct Case {
        int state, frameIndex, frame;
    } cases[] = {{1, 0, 0}, {2, 2, 0}, {2, 1, 3}, {2, 0, 2}};
    for (const Case& c : cases) {
        Bitmap dest = Filled(3, 2, Ground);
        skin::DrawGlyphWithEffects(&glyph, dest.get(), TRect(0, 0, 3, 2), c.frameIndex, 0, c.state, {}, true,
                                   4);
        const uint32_t px = skin::SwapRedBlue(uint32_t(colours[c.frame]));
        EXPECT_EQ(Px(dest.get(), 1, 0) & 0xFFFFFF, px) << "state " << c.state << " index " << c.frameIndex;
        EXPECT_EQ(Px(dest.get(), 0, 1), Ground);
    }
}

TEST_F(GlyphEffects, OneFrameIsCopiedBlendedOrGreyedKeyedOnItsBottomLeftPixel) {
    const Bitmap glyph = Strip(1); // colour 0xFF204080
    using Kind = skin::TsDisabledGlyphKind;
    // Half blending averages with the ground: (0x20 + 0x80) / 2 = 0x50, (0x40 + 0x60) / 2 = 0x50
    // and (0x80 + 0xA0) / 2 = 0x90. Greying takes the mean, (32 + 64 + 128) / 3 = 74 = 0x4A;
    // blended as well, its red is (74 + 128) / 2 = 101 = 0x65. A hot glyph ignores the blend
    // argument, and dgBlended halves even when that argument is 0.
    struct Case {
        const char* what;
        bool enabled;
        int state, blend, frameCount;
        Kind kind;
        uint32_t shown;
    } cases[] = {
        {"normal, blended half", true, 0, 50, 1, {}, 0xFF505090},
        {"frame count 0 counts as 1", true, 0, 50, 0, {}, 0xFF505090},
        {"frame count -2 counts as 1", true, 0, 50, -2, {}, 0xFF505090},
        {"normal, no blend: opaque", true, 0, 0, 1, {}, 0xFF204080},
        {"hot: opaque", true, 1, 50, 1, {}, 0xFF204080},
        {"disabled, greyed", false, 0, 0, 1, Kind{skin::dgGrayed}, 0xFF4A4A4A},
        {"disabled, blended", false, 0, 0, 1, Kind{skin::dgBlended}, 0xFF505090},
        {"disabled, greyed and blended", false, 0, 0, 1, Kind{skin::dgGrayed, skin::dgBlended}, 0xFF655575},
        {"disabled, neither", false, 1, 0, 1, Kind{}, 0xFF204080},
    };
    for (const Case& c : cases) {
        Bitmap dest = Filled(3, 2, Ground);
        skin::DrawGlyphWithEffects(glyph.get(), dest.get(), TRect(0, 0, 3, 2), 0, c.blend, c.state, c.kind,
                                   c.enabled, c.frameCount);
        EXPECT_EQ(All(dest.get()), Shown(c.shown)) << c.what;
    }
    // Drawn at the rectangle's top-left; nothing for a missing glyph or target.
    Bitmap wide = Filled(6, 4, Ground);
    // With the glyph at (2, 1), its ink shows at (3, 1), its key pixel falls on (2, 2), and (1, 1)
    // lies outside it.
    skin::DrawGlyphWithEffects(glyph.get(), wide.get(), TRect(2, 1, 5, 3), 0, 0, 0, {}, true, 1);
    EXPECT_EQ(Px(wide.get(), 3, 1), 0xFF204080u);
    EXPECT_EQ(Px(wide.get(), 2, 2), Ground);
    EXPECT_EQ(Px(wide.get(), 1, 1), Ground);
    skin::DrawGlyphWithEffects(nullptr, wide.get(), TRect(0, 0, 3, 2), 0, 0, 0, {}, true, 1);
    skin::DrawGlyphWithEffects(glyph.get(), nullptr, TRect(0, 0, 3, 2), 0, 0, 0, {}, true, 1);
    // Nine frames in a glyph three pixels wide leave 3 / 9 = 0 pixels for each, an input the call
    // has to survive.
    skin::DrawGlyphWithEffects(glyph.get(), wide.get(), TRect(0, 0, 3, 2), 0, 0, 0, {}, true, 9);
}

TEST_F(GlyphEffects, ADisabledFrameOfAStripIsBlendedKeyedOnTheGlyphsTransparentColour) {
    const Bitmap strip = Strip(4);
    Bitmap dest = Filled(3, 2, Ground);
    // A strip takes its strength from the blend argument, here 50, although the kind is empty.
    // With 0, as in the pressed-frame cases, the disabled frame is opaque.
    skin::DrawGlyphWithEffects(strip.get(), dest.get(), TRect(0, 0, 3, 2), 0, 50, 0, {}, false, 4);
    EXPECT_EQ(All(dest.get()), Shown(0xFF505090));
}

} // namespace
