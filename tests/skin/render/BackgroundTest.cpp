// The section background painter over every way the parent can be known, with one probe per case.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "RenderKit.h"
#include "skin/core/sConst.h"
#include "skin/render/acBackground.h"
#include "tests/skin/kit/PaintKit.h"

namespace {

using namespace painttest;
using rendertest::Px;

// Targets are filled with this before painting. A probe that still reads it was not written, which
// tells "left alone" apart from "painted in some colour".
constexpr uint32_t Sentinel = 0xFF0A0B0C;
constexpr int32_t ParentFill = 0x204060; // a parent known by its colour only

// A colour value holds red in its low byte and a pixel holds it in the third, so red and blue
// change places and the alpha becomes opaque: 0x204060 gives 0xFF604020.
uint32_t PixelOf(int32_t Colour) {
    return 0xFF000000u | (uint32_t(Colour) & 0xFF) << 16 | (uint32_t(Colour) & 0xFF00) |
           (uint32_t(Colour) >> 16 & 0xFF);
}

// The parent's pixel at (x, y): red the column, green the row.
uint32_t ParentPixel(int X, int Y) {
    // The parent is 16 x 12, so red reaches at most 15 x 16 + 3 = 243 and green 11 x 20 + 5 = 225.
    // Neither overflows its byte, and no two parent pixels are equal, so a shifted copy is caught.
    return 0xFF000000u | uint32_t(X * 16 + 3) << 16 | uint32_t(Y * 20 + 5) << 8 | 0x47u;
}

// Each byte as BlendBitmapRect mixes (alpha too: two opaque pixels give 254): the first keeps weight W.
uint32_t Mix(uint32_t Kept, uint32_t Other, int W) {
    // With W = 127, 96 kept against 200 gives (96 x 127 + 200 x 128 + 127) >> 8 = 148. The weights
    // add up to 255 but the shift divides by 256, so even W = 0 does not copy exactly: 200 becomes
    // 199.
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= ((((Kept >> s) & 0xFF) * W + ((Other >> s) & 0xFF) * (255 - W) + 127) >> 8) << s;
    return out;
}

// For probes where the alpha is not part of the expectation.
uint32_t Rgb(uint32_t Pixel) {
    return Pixel & 0xFFFFFFu;
}

// Each channel round(F x a + (1 - F) x b), halves to even.
uint32_t Weigh(uint32_t A, uint32_t B, double F) {
    // The alpha is set to 255 instead of being mixed, which is one difference from Mix. The other
    // is that the division is exact and not by 256, so two equal channels stay as they are.
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
        out |= uint32_t(std::nearbyint(F * ((A >> s) & 0xFF) + (1 - F) * ((B >> s) & 0xFF))) << s;
    return out;
}

// Holds the skin, a parent and a target for one test. The target is 8 x 6 and lies at (3, 4) in
// the 16 x 12 parent once both offsets are added, so the parent has a pixel behind each target
// pixel.
class Background : public ::testing::Test {
protected:
    // Runs before each test, so no test sees what another one painted.
    void SetUp() override {
        parent = rendertest::Filled(16, 12, 0);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                rendertest::SetPx(parent.get(), x, y, ParentPixel(x, y));
        target = rendertest::Filled(8, 6, Sentinel);
    }
    // The parent pixel behind target pixel (x, y) with the info and offset Paint uses.
    uint32_t Behind(int X, int Y) const { return ParentPixel(1 + 2 + X, 1 + 3 + Y); }
    // The parent bitmap is known and no colour is given. The bitmap's own offset (1, 1) is added
    // to the point (2, 3) that Paint passes: target (5, 4) shows parent (8, 8), which has red 131
    // and green 165.
    skin::TBgCacheInfo Ready() const {
        return skin::TBgCacheInfo{parent.get(), 1, 1, skin::TransparentColor, true};
    }
    // A colour without a bitmap: a painter can mix with ParentFill but has no pixels to copy.
    static skin::TBgCacheInfo Known() { return skin::TBgCacheInfo{nullptr, 0, 0, ParentFill, false}; }
    static skin::TBgCacheInfo Unknown() { return skin::EmptyBgCacheInfo; }

    // Passes -1 as the texture index. PaintSectionBg then finds the section's PATTERN mask by
    // itself, which the texture cases in the table rely on.
    void Paint(const char* Section, const skin::TBgCacheInfo& Info, int State = 0,
               int32_t Custom = skin::TransparentColor) {
        skin::PaintSectionBg(skin.Section(Section), Section, Info, Custom, -1, -1, skin.Manager.get(),
                             target.get(), vcl::TPoint(2, 3), vcl::TRect(0, 0, 8, 6), State);
    }
    // PaintSectionBgEx takes the texture index as given. With the default -1 it paints without a
    // texture even if the section has one, so a test that wants the texture must pass
    // TextureIndex().
    void PaintEx(const char* Section, const skin::TBgCacheInfo& Info, int32_t Texture = -1) {
        skin::PaintSectionBgEx(skin.Section(Section), Texture, Texture, skin.Manager.get(), target.get(),
                               vcl::TPoint(2, 3), vcl::TRect(0, 0, 8, 6), 0, Info, Section);
    }
    int TextureIndex() const {
        return skin.Manager->FindMaskIndex(skin.Section("TEXTURE"), "TEXTURE", "PATTERN");
    }

    // The member has the name of the namespace. Writing skin:: still reaches the namespace,
    // because name look-up before :: ignores variables.
    PaintSkin skin = MakePaintSkin();
    // Ready() hands out a plain pointer to this bitmap, so the info is good for no longer than the
    // fixture lives.
    rendertest::Bitmap parent;
    rendertest::Bitmap target;
};

// What is known of the parent: its pixels, its colour alone, or nothing. The test turns each value
// into the info of the same name.
enum class Parent { Ready, Known, Unknown };

// One row of the table below. Expected is a function because some results depend on the parent's
// pixel, which is computed only when the case runs. The others ignore their argument.
struct PathCase {
    const char* Name;
    const char* Section;
    Parent Kind;
    // The expected pixel at the probe (5, 4) from the parent's pixel behind it.
    std::function<uint32_t(uint32_t Behind)> Expected;
};

// Tiles are counted from the target's corner. Paint passes the offset (2, 3), yet the probe at (5,
// 4) must show Tex(5, 4), so the offset moves the parent and not the texture.
uint32_t Tex(int X, int Y) {
    return TexturePixel(X % TextureWidth, Y % TextureHeight);
}

// Transparency T is the parent's share. Over a plain colour the mix is exact, so T 50 weighs 0.5.
// Over a bitmap the share becomes a byte, rounded down: 255 x 50 / 100 = 127 and 255 x 30 / 100 =
// 76. A half-transparent texture over a colour also takes the byte path, hence Mix and not Weigh.
// With nothing known the section's own colour stands in for the parent. The row's position becomes
// the test's name, so a row inserted in the middle renames those after it.
const PathCase kPaths[] = {
    {"opaque, nothing known", "PLAIN", Parent::Unknown, [](uint32_t) { return PixelOf(PlainColor); }},
    {"opaque over a ready parent", "PLAIN", Parent::Ready, [](uint32_t) { return PixelOf(PlainColor); }},
    {"T 50, nothing known: the colour as it is", "TRANS50", Parent::Unknown,
     [](uint32_t) { return PixelOf(HalfColor); }},
    {"T 30 over a colour: the parent takes 30 %", "TRANS30", Parent::Known,
     [](uint32_t) { return 0xFF326934u; }},
    {"T 50 over a colour", "TRANS50", Parent::Known,
     [](uint32_t) { return Weigh(PixelOf(ParentFill), PixelOf(HalfColor), 0.5); }},
    {"T 50 over a ready parent: (p x 127 + own x 128 + 127) >> 8", "TRANS50", Parent::Ready,
     [](uint32_t B) { return Mix(B, PixelOf(HalfColor), 127); }},
    {"T 30 over a ready parent: the parent keeps 76 / 255", "TRANS30", Parent::Ready,
     [](uint32_t B) { return Mix(B, PixelOf(HalfColor), 76); }},
    {"T 100 over a ready parent: a copy", "TRANS100", Parent::Ready, [](uint32_t B) { return B; }},
    {"T 100 over a colour", "TRANS100", Parent::Known, [](uint32_t) { return PixelOf(ParentFill); }},
    {"T 100, nothing known", "TRANS100", Parent::Unknown, [](uint32_t) { return PixelOf(ClearColor); }},
    {"T 150 is T 100", "TRANS150", Parent::Ready, [](uint32_t B) { return B; }},
    {"texture 100 %", "TEXTURE", Parent::Unknown, [](uint32_t) { return Tex(5, 4); }},
    {"texture 30 % over the colour", "TEXTURE30", Parent::Ready,
     [](uint32_t) { return Weigh(Tex(5, 4), PixelOf(TextureColor), 0.3); }},
    {"texture at T 50 over a colour: blended in a bitmap of its own", "TEXHALF", Parent::Known,
     [](uint32_t) { return Mix(PixelOf(ParentFill), Tex(5, 4), 127); }},
    {"texture at T 50 over a ready parent", "TEXHALF", Parent::Ready,
     [](uint32_t B) { return Mix(B, Tex(5, 4), 127); }},
    {"gradient 100 %: the last row is the last colour", "GRADIENT", Parent::Unknown,
     [](uint32_t) { return PixelOf(GradientBottom); }},
};

// GoogleTest finds this by argument-dependent look-up, so it has to stay in the namespace of
// PathCase. Failures then show the case's name and not the raw bytes of the struct.
void PrintTo(const PathCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

// Joins the fixture with the parameter, so each row of the table gets its own skin, parent and
// target.
class BackgroundPaths : public Background, public ::testing::WithParamInterface<PathCase> {};

TEST_P(BackgroundPaths, ProbeShowsTheLayerAndTheParentWeight) {
    const PathCase& c = GetParam();
    Paint(c.Section, c.Kind == Parent::Ready ? Ready() : c.Kind == Parent::Known ? Known() : Unknown());
    // The gradient case expects the last colour, which is reached in the last of the six rows. The
    // same y goes to Behind, so the probe and the parent's pixel stay in step.
    const int y = std::string(c.Section) == "GRADIENT" ? 5 : 4;
    EXPECT_EQ(Px(target.get(), 5, y), c.Expected(Behind(5, y))) << c.Name;
}

// The index serves as the name because test names may hold only letters, digits and underscores,
// and the case names contain spaces and percent signs.
INSTANTIATE_TEST_SUITE_P(Matrix, BackgroundPaths, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::to_string(info.index); });

// Together with the gradient row of the table this fixes both ends of the vertical run.
TEST_F(Background, GradientStartsWithItsFirstColourAtTheTop) {
    Paint("GRADIENT", Unknown());
    EXPECT_EQ(Px(target.get(), 3, 0), PixelOf(GradientTop));
}

TEST_F(Background, TextureAndGradientSplitTakeOnePassAtTextureWeight153) {
    Paint("TEXGRAD", Unknown());
    // Row 0 of the gradient is its first colour: (153 x (t - g) + g x 256) >> 8 per channel.
    for (int x : {0, 1, 5}) {
        // One shift serves both layers here. With t = 200 and g = 100 a channel is (153 x 100 +
        // 25600) >> 8 = 159. With t = 0 the difference is negative, but the sum stays above zero:
        // (-15300 + 25600) >> 8 = 40.
        const uint32_t t = Tex(x, 0), g = PixelOf(GradientTop);
        uint32_t expected = 0xFF000000u;
        for (int s = 0; s < 24; s += 8) {
            const int tc = (t >> s) & 0xFF, gc = (g >> s) & 0xFF;
            expected |= uint32_t(((153 * (tc - gc) + gc * 256) >> 8) & 0xFF) << s;
        }
        // Alpha is masked off on both sides, so the test speaks for the colour channels alone.
        EXPECT_EQ(Px(target.get(), x, 0) & 0xFFFFFFu, expected & 0xFFFFFFu) << x;
    }
}

TEST_F(Background, ExBlendsTextureAndGradientInTwoSteps) {
    PaintEx("TEXGRAD", Unknown(), TextureIndex());
    // The second step is a byte blend, so it can end one lower than the single pass: where both
    // layers are 255 the single pass gives 255 and this gives 254. The whole pixel is compared, so
    // the alpha must be 254 as well.
    EXPECT_EQ(Px(target.get(), 1, 0), Mix(Tex(1, 0), PixelOf(GradientTop), 153));
}

TEST_F(Background, ExDiffersWhereItsPathsDiffer) {
    // The target is not refilled between these calls, so each one has to overwrite what the call
    // before it left at the probe. PaintSectionBg mixes TRANS50 with a known colour; this function
    // does not.
    PaintEx("TRANS50", Known());
    EXPECT_EQ(Px(target.get(), 5, 4), PixelOf(HalfColor)) << "not ready: the layers straight in";
    PaintEx("TRANS100", Known());
    EXPECT_EQ(Px(target.get(), 5, 4), PixelOf(ParentFill)) << "T 100 without a bitmap: the parent's colour";
    PaintEx("TRANS100", Unknown());
    EXPECT_EQ(Px(target.get(), 5, 4), PixelOf(ClearColor)) << "nothing known: the colour, never the key";
    // Only with a ready bitmap does the 50 % transparency take effect here, with the same weight
    // of 127 as in PaintSectionBg.
    PaintEx("TRANS50", Ready());
    EXPECT_EQ(Px(target.get(), 5, 4), Mix(Behind(5, 4), PixelOf(HalfColor), 127));
    PaintEx("TEXTURE", Unknown(), -1);
    EXPECT_EQ(Px(target.get(), 5, 4), PixelOf(TextureColor)) << "no look-up of PATTERN";
    PaintEx("TEXTURE", Unknown(), TextureIndex());
    EXPECT_EQ(Px(target.get(), 5, 4), Tex(5, 4));
}

TEST_F(Background, GivenTextureIndexIsUsedAndATextureThatIsMissingLeavesTheColour) {
    // The offset is (0, 0) here and the probe (6, 5) lies in the last row, so the given texture
    // must have been tiled over the whole rectangle.
    skin::PaintSectionBg(skin.Section("TEXTURE"), "TEXTURE", Unknown(), skin::TransparentColor, -1,
                         TextureIndex(), skin.Manager.get(), target.get(), vcl::TPoint(),
                         vcl::TRect(0, 0, 8, 6), 0);
    EXPECT_EQ(Px(target.get(), 6, 5), Tex(6, 5));
    const int glow = skin.Manager->FindOwnMaskIndex("BORDERED", "GLOW0"); // a mask with an opacity row
    // The target still shows the texture from the first call. Finding the colour afterwards proves
    // that this call painted and did not simply give up on the unusable mask.
    skin::PaintSectionBg(skin.Section("TEXTURE"), "TEXTURE", Unknown(), skin::TransparentColor, -1, glow,
                         skin.Manager.get(), target.get(), vcl::TPoint(), vcl::TRect(0, 0, 8, 6), 0);
    EXPECT_EQ(Px(target.get(), 6, 5), PixelOf(TextureColor)) << "the uncovered rectangle takes the colour";
}

TEST_F(Background, CustomColourIsOpaqueWithoutTexture) {
    // TEXHALF is half transparent and textured, and the parent is ready, so both a blend and a
    // texture would show. The custom colour replaces them: 0x0F3C6B arrives as the opaque pixel
    // 0xFF6B3C0F.
    Paint("TEXHALF", Ready(), 0, 0x0F3C6B);
    EXPECT_EQ(Px(target.get(), 5, 4), PixelOf(0x0F3C6B));
}

TEST_F(Background, OverlayTextureInStateZeroLeavesTheRemainderToTheParent) {
    const int overlay = skin.Manager->FindOwnMaskIndex("PLAIN", "OVERLAY");
    ASSERT_GE(overlay, 0);
    // Each call starts from a fresh target, so leftover columns cannot show pixels of the previous
    // call.
    auto paint = [&](const skin::TBgCacheInfo& Info, int State) {
        target = rendertest::Filled(8, 6, Sentinel);
        skin::PaintSectionBg(skin.Section("PLAIN"), "PLAIN", Info, skin::TransparentColor, -1, overlay,
                             skin.Manager.get(), target.get(), vcl::TPoint(2, 3), vcl::TRect(0, 0, 8, 6),
                             State);
    };
    // The piece is 3 x 2, as (5, 3) repeating (2, 1) shows. Two pieces cover columns 0 to 5 and
    // three cover all six rows. A third piece across would be cut, so columns 6 and 7 are left to
    // the parent.
    paint(Ready(), 0);
    EXPECT_EQ(Px(target.get(), 0, 0), OverlayPixel(0, 0));
    EXPECT_EQ(Px(target.get(), 5, 3), OverlayPixel(2, 1)) << "whole pieces: two across, three down";
    EXPECT_EQ(Rgb(Px(target.get(), 6, 2)), Rgb(Behind(6, 2))) << "the columns left over";
    paint(Unknown(), 0);
    EXPECT_EQ(Px(target.get(), 6, 2), PixelOf(PlainColor)) << "nothing known: the background stays, no key";
    paint(Ready(), 1);
    EXPECT_EQ(Px(target.get(), 0, 0), PixelOf(PlainHotColor)) << "no overlay in a hot state";
}

// A section and a requested state with the colour expected at the probe.
struct StateCase {
    const char* Section;
    int State;
    int32_t Colour;
};

TEST_F(Background, HotStateAndStatesOutOfRange) {
    // A state past the last takes the last, so 99 paints PLAIN hot and 1 paints ONESTATE in its
    // only state. A negative state counts as the normal one. A section with no states still paints
    // its normal colour for both values.
    const StateCase cases[] = {
        {"PLAIN", 1, PlainHotColor}, {"PLAIN", 99, PlainHotColor}, {"PLAIN", -1, PlainColor},
        {"ONESTATE", 1, PlainColor}, {"NOSTATES", 1, PlainColor},  {"NOSTATES", -1, PlainColor},
    };
    for (const StateCase& c : cases) {
        // Refilled for each case, since neighbouring cases expect the same colour and an unpainted
        // target would otherwise pass.
        target = rendertest::Filled(8, 6, Sentinel);
        Paint(c.Section, Unknown(), c.State);
        EXPECT_EQ(Px(target.get(), 5, 4), PixelOf(c.Colour)) << c.Section << " state " << c.State;
    }
}

TEST_F(Background, PaintsOnlyInsideRect) {
    // Right and bottom are exclusive: TRect(2, 1, 5, 4) covers columns 2 to 4 and rows 1 to 3. The
    // first two probes are its opposite corners, the other four lie one pixel beyond each side.
    skin::PaintSectionBg(skin.Section("PLAIN"), "PLAIN", Unknown(), skin::TransparentColor, -1, -1,
                         skin.Manager.get(), target.get(), vcl::TPoint(), vcl::TRect(2, 1, 5, 4), 0);
    EXPECT_EQ(Px(target.get(), 2, 1), PixelOf(PlainColor));
    EXPECT_EQ(Px(target.get(), 4, 3), PixelOf(PlainColor));
    for (auto [x, y] : {std::pair{1, 1}, {5, 3}, {2, 0}, {4, 4}})
        EXPECT_EQ(Px(target.get(), x, y), Sentinel) << x << "," << y;
}

TEST_F(Background, BadInputPaintsNothingAndReturns) {
    const int plain = skin.Section("PLAIN");
    // One faulty argument per row; the rest of the call is valid, so a change in the target points
    // to that argument.
    struct Bad {
        const char* Name;
        int Section;
        vcl::TRect Rect;
        bool NilBitmap;
    };
    // A rectangle that reaches past the target is refused as a whole and not cut to fit: with
    // right = 9 on a bitmap 8 wide, not even the columns inside are painted.
    const Bad cases[] = {
        {"invalid section", 999, vcl::TRect(0, 0, 8, 6), false},
        {"section -1", -1, vcl::TRect(0, 0, 8, 6), false},
        {"nil bitmap", plain, vcl::TRect(0, 0, 8, 6), true},
        {"right beyond", plain, vcl::TRect(0, 0, 9, 6), false},
        {"bottom beyond", plain, vcl::TRect(0, 0, 8, 7), false},
        {"negative left", plain, vcl::TRect(-1, 0, 8, 6), false},
        {"outside", plain, vcl::TRect(20, 20, 30, 30), false},
        {"empty", plain, vcl::TRect(3, 3, 3, 5), false},
        {"inverted", plain, vcl::TRect(6, 5, 2, 1), false},
    };
    // Taken once for all cases. If one case paints, those after it fail too, so the first failure
    // is the one to look at.
    const auto before = rendertest::All(target.get());
    for (const Bad& c : cases) {
        vcl::TBitmap* bitmap = c.NilBitmap ? nullptr : target.get();
        // The four entry points run one after another on the same arguments, so the check below
        // covers them together and does not tell which one painted.
        skin::PaintSectionBg(c.Section, "PLAIN", Ready(), skin::TransparentColor, -1, -1, skin.Manager.get(),
                             bitmap, vcl::TPoint(), c.Rect, 0);
        skin::PaintSectionBgEx(c.Section, -1, -1, skin.Manager.get(), bitmap, vcl::TPoint(), c.Rect, 0,
                               Ready(), "PLAIN");
        skin::PaintSectionItem(c.Section, "PLAIN", Ready(), -1, -1, skin.Manager.get(), bitmap, vcl::TPoint(),
                               c.Rect, 0, 1);
        // Here the mask indexes and the state are out of range as well, so the function must
        // reject the section, bitmap or rectangle whatever the other arguments hold.
        skin::PaintSectionItemEx(c.Section, 12345, 777, skin.Manager.get(), bitmap, vcl::TPoint(), c.Rect, -1,
                                 1, Ready(), "PLAIN", -5);
        EXPECT_EQ(rendertest::All(target.get()), before) << c.Name;
    }
    // Invalid texture and border indexes in a valid call: the colour, nothing raised.
    skin::PaintSectionItemEx(plain, 12345, 777, skin.Manager.get(), target.get(), vcl::TPoint(),
                             vcl::TRect(0, 0, 8, 6), 99, 1, Ready(), "PLAIN", -5);
    EXPECT_EQ(Px(target.get(), 5, 4), PixelOf(PlainHotColor));
}

} // namespace
