// The item painters built on the background: corner images and border over it, a control's hue and
// saturation, the copies to a device context, the by-name painter, and a control over its parent's look
// through a window tree.
#include <gtest/gtest.h>

#include <memory>

#include "RenderKit.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sConst.h"
#include "skin/render/acBackground.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/core/CommonDataFixture.h"
#include "tests/skin/kit/MaskKit.h"
#include "tests/skin/kit/PaintKit.h"

namespace {

using namespace painttest;
using commondata_test::TSkinnedPanel;
using rendertest::Px;

// Targets are filled with this opaque colour before painting, so a pixel that still holds it was
// not written.
constexpr uint32_t Sentinel = 0xFF0A0B0C;

// Swaps the red and blue bytes: a colour keeps red in its low byte, a bitmap pixel keeps it in
// bits 16 to 23. For example 0x1D5E8C becomes 0xFF8C5E1D, with the alpha byte forced to opaque.
uint32_t PixelOf(int32_t Colour) {
    return 0xFF000000u | (uint32_t(Colour) & 0xFF) << 16 | (uint32_t(Colour) & 0xFF00) |
           (uint32_t(Colour) >> 16 & 0xFF);
}

// Red follows the column and green the row, so a background read from the wrong place gives
// another colour. From column 29 red passes 255 and its extra bit falls into the alpha byte, which
// is already full; from row 23 green's extra bit lands in red's lowest bit. Both the fixture and
// the expected values come from this function, so they agree there too.
uint32_t ParentPixel(int X, int Y) {
    return 0xFF000000u | uint32_t(X * 9 + 3) << 16 | uint32_t(Y * 11 + 5) << 8 | 0x47u;
}

// Each byte as BlendBitmapRect mixes: the first keeps weight W.
uint32_t Mix(uint32_t Kept, uint32_t Other, int W) {
    // The two weights sum to 255 but the shift divides by 256. Kept 200 and Other 100 with W 127
    // give (25400 + 12800 + 127) >> 8 = 149.
    uint32_t out = 0;
    // Alpha is mixed like the colours, so two opaque pixels give (255 * 255 + 127) >> 8 = 254, not
    // 255. Comparisons of whole pixels rely on that.
    for (int s = 0; s < 32; s += 8)
        out |= ((((Kept >> s) & 0xFF) * W + ((Other >> s) & 0xFF) * (255 - W) + 127) >> 8) << s;
    return out;
}

// Drops the alpha byte, for checks where only the colour must match.
uint32_t Rgb(uint32_t Pixel) {
    return Pixel & 0xFFFFFFu;
}

// Holds a skin, a patterned parent bitmap that serves as the background, and a sentinel-filled
// target. Tests that need real controls get a form on first use and hang panels on it.
class BackgroundItem : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        skin = MakePaintSkin();
        parent = rendertest::Filled(40, 30, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                rendertest::SetPx(parent.get(), x, y, ParentPixel(x, y));
        // Wide enough for two items of 16 columns with a gap of two between them: 0 to 15, and 18
        // to 33.
        target = rendertest::Filled(34, 12, Sentinel);
    }
    void TearDown() override {
        // The form owns every panel made by Panel(), so deleting it takes them down while the skin
        // manager still exists. In a test that made no form the pointer is null and the delete
        // does nothing.
        delete form;
        skin.Manager.reset();
        skin::ClearGlowEffects(true);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // Paints into the shared target over the parent bitmap. Offset is where the item sits on the
    // parent, Rect where it lands in the target; the two are independent, so a caller that wants
    // them aligned has to pass the same corner in both.
    void Item(const char* Section, vcl::TRect Rect, int State, vcl::TPoint Offset = vcl::TPoint(0, 0)) {
        skin::PaintSectionItem(skin.Section(Section), Section,
                               skin::TBgCacheInfo{parent.get(), 0, 0, 0xFF00FF, true}, -1, -1,
                               skin.Manager.get(), target.get(), Offset, Rect, State, 1);
    }
    vcl::TForm* Form() {
        // Created once and then reused, with its window handle made before any child panel asks
        // for one.
        if (!form) {
            form = new vcl::TForm(nullptr, 0);
            form->SetBounds(10, 20, 200, 150);
            form->HandleNeeded();
        }
        return form;
    }
    TSkinnedPanel* Panel(const char* Section, vcl::TWinControl* Parent, vcl::TRect Bounds) {
        auto* panel = new TSkinnedPanel(Form(), 51);
        // A null Parent means the form itself. Ownership stays with the form either way, so a
        // panel nested in another panel is still freed by TearDown.
        panel->SetParent(Parent ? Parent : Form());
        panel->SetBoundsRect(Bounds);
        panel->HandleNeeded();
        panel->Data.SetSkinSection(Section);
        return panel;
    }

    PaintSkin skin;
    rendertest::Bitmap parent;
    rendertest::Bitmap target;
    vcl::TForm* form = nullptr;
};

TEST_F(BackgroundItem, CornersAndBorderOverTheBackgroundPerState) {
    Item("BORDERED", vcl::TRect(0, 0, 16, 12), 0, vcl::TPoint(0, 0));
    Item("BORDERED", vcl::TRect(18, 0, 34, 12), 1, vcl::TPoint(18, 0));
    for (int state = 0; state < 2; ++state) {
        // State 0 was painted from column 0 and state 1 from column 18, so every probe below is
        // relative to x0.
        const int x0 = state * 18;
        SCOPED_TRACE(state);
        EXPECT_EQ(Px(target.get(), x0 + 7, 6), PixelOf(state ? BorderedHotColor : BorderedColor)) << "centre";
        // The corner images show inside the border's width.
        EXPECT_EQ(Px(target.get(), x0 + 2, 2), CornerPixel(0, state));
        // The probes mirror each other in the 16 x 12 item: column 13 is 15 - 2 and row 9 is 11 -
        // 2.
        EXPECT_EQ(Px(target.get(), x0 + 13, 2), CornerPixel(1, state));
        EXPECT_EQ(Px(target.get(), x0 + 2, 9), CornerPixel(2, state));
        EXPECT_EQ(Px(target.get(), x0 + 13, 9), CornerPixel(3, state));
        EXPECT_EQ(Px(target.get(), x0 + 7, 0), masktest::PieceColour(state, masktest::T)) << "top edge";
        EXPECT_EQ(Px(target.get(), x0 + 0, 6), masktest::PieceColour(state, masktest::L));
        EXPECT_EQ(Px(target.get(), x0 + 1, 1), masktest::PieceColour(state, masktest::TL));
        // The item's corner pixel takes the parent's pixel at the same place, because the second
        // item was given offset 18 as well as left edge 18.
        EXPECT_EQ(Rgb(Px(target.get(), x0, 0)), Rgb(ParentPixel(x0, 0)))
            << "the border's key shows the parent";
    }
    EXPECT_EQ(Px(target.get(), 17, 5), Sentinel) << "between the two items";
    EXPECT_MATCHES_GOLDEN(rendertest::ImageOf(target.get()), "background_item_states.png");
}

TEST_F(BackgroundItem, ExUsesTheGivenBorderMaskAndNoCorners) {
    const int border = skin.Data("BORDERED").BorderIndex;
    // The section is PLAIN while the border index comes from BORDERED, so a border on the result
    // can only come from the index passed in.
    skin::PaintSectionItemEx(skin.Section("PLAIN"), border, -1, skin.Manager.get(), target.get(),
                             vcl::TPoint(), vcl::TRect(0, 0, 16, 12), 0, 1, skin::EmptyBgCacheInfo, "PLAIN",
                             -1);
    EXPECT_EQ(Px(target.get(), 7, 0), masktest::PieceColour(0, masktest::T));
    // The same spot shows a corner image when BORDERED itself is painted.
    EXPECT_EQ(Px(target.get(), 2, 2), PixelOf(PlainColor)) << "no corner image";
    EXPECT_EQ(Px(target.get(), 7, 6), PixelOf(PlainColor));
}

TEST_F(BackgroundItem, ToDCIsTheItemCopiedAtRect) {
    // The reference is the same item in the same state, painted straight into a bitmap of its own
    // size.
    auto item = rendertest::Filled(16, 12, Sentinel);
    skin::PaintSectionItem(skin.Section("BORDERED"), "BORDERED", skin::EmptyBgCacheInfo, -1, -1,
                           skin.Manager.get(), item.get(), vcl::TPoint(), vcl::TRect(0, 0, 16, 12), 1, 1);
    skin::PaintSectionToDC(skin.Section("BORDERED"), "BORDERED", skin::EmptyBgCacheInfo, skin.Manager.get(),
                           target->Canvas()->Handle(), vcl::TPoint(), vcl::TRect(3, 0, 19, 12), 1, 1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(Px(target.get(), 3 + x, y), Px(item.get(), x, y)) << x << "," << y;
    // The rectangle covers columns 3 to 18, as its right edge is exclusive; columns 2 and 19 are
    // its direct neighbours.
    EXPECT_EQ(Px(target.get(), 2, 5), Sentinel);
    EXPECT_EQ(Px(target.get(), 19, 5), Sentinel);
    // A negative origin or an empty size: nothing.
    const auto before = rendertest::All(target.get());
    skin::PaintSectionToDC(skin.Section("BORDERED"), "BORDERED", skin::EmptyBgCacheInfo, skin.Manager.get(),
                           target->Canvas()->Handle(), vcl::TPoint(), vcl::TRect(-1, 0, 10, 10), 0, 1);
    skin::PaintSectionToDC(skin.Section("BORDERED"), "BORDERED", skin::EmptyBgCacheInfo, skin.Manager.get(),
                           target->Canvas()->Handle(), vcl::TPoint(), vcl::TRect(4, 4, 4, 10), 0, 1);
    skin::PaintSectionToDC(skin.Section("BORDERED"), "BORDERED", skin::EmptyBgCacheInfo, skin.Manager.get(),
                           nullptr, vcl::TPoint(), vcl::TRect(0, 0, 10, 10), 0, 1);
    EXPECT_EQ(rendertest::All(target.get()), before);
}

TEST_F(BackgroundItem, ByNameTakesTheFallbackAndTheSourceDCAsBackground) {
    auto bitmap = rendertest::Filled(8, 6, Sentinel);
    // The first name is not in the skin, so the second is painted and its index returned. The
    // rectangle gives the place in the source context, while the bitmap is filled from its own
    // corner: bitmap pixel (5, 4) lies over parent pixel (8, 8).
    const int index =
        skin::PaintSectionByName(bitmap.get(), "NOSUCH", "TRANS50", parent->Canvas()->Handle(),
                                 skin::TransparentColor, vcl::TRect(3, 4, 11, 10), skin.Manager.get(), 0);
    EXPECT_EQ(index, skin.Section("TRANS50"));
    for (auto [x, y] : {std::pair{0, 0}, {5, 4}, {7, 5}})
        EXPECT_EQ(Px(bitmap.get(), x, y), Mix(ParentPixel(3 + x, 4 + y), PixelOf(HalfColor), 127))
            << x << "," << y;

    // When the first name exists the fallback is ignored. The empty rectangle and null context
    // don't stop the painting, as the next check shows.
    EXPECT_EQ(skin::PaintSectionByName(bitmap.get(), "PLAIN", "TRANS50", nullptr, skin::TransparentColor,
                                       vcl::TRect(), skin.Manager.get(), 0),
              skin.Section("PLAIN"));
    EXPECT_EQ(Px(bitmap.get(), 5, 4), PixelOf(PlainColor));

    const auto before = rendertest::All(bitmap.get());
    EXPECT_EQ(skin::PaintSectionByName(bitmap.get(), "NOSUCH", "NOREST", nullptr, skin::TransparentColor,
                                       vcl::TRect(), skin.Manager.get(), 0),
              -1);
    // The index is still returned when there is no bitmap to paint into.
    EXPECT_EQ(skin::PaintSectionByName(nullptr, "PLAIN", "", nullptr, 0, vcl::TRect(), skin.Manager.get(), 0),
              skin.Section("PLAIN"));
    EXPECT_EQ(rendertest::All(bitmap.get()), before);
}

TEST_F(BackgroundItem, CtrlItemTurnsHueAndSaturationOfTheWholeLook) {
    TSkinnedPanel* panel = Panel("BORDERED", nullptr, vcl::TRect(0, 0, 16, 12));
    ASSERT_TRUE(panel->Data.Skinned());
    auto plain = rendertest::Filled(16, 12, Sentinel);
    Item("BORDERED", vcl::TRect(0, 0, 16, 12), 1);
    skin::PaintSectionItem(skin.Section("BORDERED"), "BORDERED",
                           skin::TBgCacheInfo{parent.get(), 0, 0, 0xFF00FF, true}, -1, -1, skin.Manager.get(),
                           plain.get(), vcl::TPoint(), vcl::TRect(0, 0, 16, 12), 1, 1);
    // The expected look is built by hand: the finished item, border and corners included, is
    // turned in hue first and then changed in saturation.
    skin::BitmapRotateHue(plain.get(), 120);
    skin::BitmapAdjustSaturation(plain.get(), -40);

    // The same two amounts now come from the control's own data, and the painter has to apply them
    // itself.
    panel->Data.SetHUEOffset(120);
    panel->Data.SetSaturation(-40);
    auto look = rendertest::Filled(16, 12, Sentinel);
    skin::PaintCtrlItem(panel->Data, skin::TBgCacheInfo{parent.get(), 0, 0, 0xFF00FF, true}, -7, -7, 0,
                        look.get(), vcl::TPoint(), vcl::TRect(0, 0, 16, 12), 1);
    EXPECT_EQ(rendertest::All(look.get()), rendertest::All(plain.get()));
    EXPECT_NE(Px(look.get(), 7, 6), PixelOf(BorderedHotColor)) << "the hue turned";
}

TEST_F(BackgroundItem, CtrlItemLeavesASeeThroughLookWithoutBorderUnturned) {
    TSkinnedPanel* panel = Panel("TRANS50", nullptr, vcl::TRect(0, 0, 8, 6));
    panel->Data.SetHUEOffset(120);
    auto look = rendertest::Filled(8, 6, Sentinel);
    skin::PaintCtrlItem(panel->Data, skin::TBgCacheInfo{parent.get(), 1, 2, 0xFF00FF, true}, -1, -1, 0,
                        look.get(), vcl::TPoint(3, 1), vcl::TRect(0, 0, 8, 6), 0);
    // The background's offset, the item's offset and the pixel's own position add up: (1 + 3 + 2,
    // 2 + 1 + 3) is parent pixel (6, 6). The plain mix is expected although a hue offset is set.
    EXPECT_EQ(Px(look.get(), 2, 3), Mix(ParentPixel(1 + 3 + 2, 2 + 1 + 3), PixelOf(HalfColor), 127));
}

TEST_F(BackgroundItem, CtrlItemWithCustomColourPaintsTheOwnersColour) {
    TSkinnedPanel* panel = Panel("TRANS50", nullptr, vcl::TRect(0, 0, 8, 6));
    // TRANS50 would normally let half the parent through; with the custom colour switched on the
    // result is this colour alone, with neither the parent nor the section's colour in it.
    panel->SetColor(vcl::TColor(0x1D5E8C));
    panel->Data.SetCustomColor(true);
    auto look = rendertest::Filled(8, 6, Sentinel);
    skin::PaintCtrlItem(panel->Data, skin::TBgCacheInfo{parent.get(), 0, 0, 0xFF00FF, true}, -1, -1, 0,
                        look.get(), vcl::TPoint(), vcl::TRect(0, 0, 8, 6), 0);
    EXPECT_EQ(Px(look.get(), 4, 3), PixelOf(0x1D5E8C));
}

TEST_F(BackgroundItem, ControlPaintersRefuseBadInput) {
    TSkinnedPanel* panel = Panel("BORDERED", nullptr, vcl::TRect(0, 0, 16, 12));
    TSkinnedPanel* unskinned = Panel("NOSUCHSECTION", nullptr, vcl::TRect(0, 0, 16, 12));
    const skin::TBgCacheInfo bg{parent.get(), 0, 0, 0xFF00FF, true};
    const auto before = rendertest::All(target.get());
    // Each refusal must hold for a state below the range, a valid one and one above it.
    for (int state : {-1, 0, 99}) {
        skin::PaintCtrlItem(unskinned->Data, bg, -1, -1, 0, target.get(), vcl::TPoint(),
                            vcl::TRect(0, 0, 16, 12), state);
        skin::PaintCtrlItem(panel->Data, bg, -1, -1, 0, nullptr, vcl::TPoint(), vcl::TRect(0, 0, 16, 12),
                            state);
        // Columns 30 to 45 run past the target's width of 34, and the item is refused whole rather
        // than clipped.
        skin::PaintCtrlItem(panel->Data, bg, -1, -1, 0, target.get(), vcl::TPoint(),
                            vcl::TRect(30, 0, 46, 12), state);
        // Right and bottom lie before left and top, so the size is negative.
        skin::PaintCtrlItem(panel->Data, bg, -1, -1, 0, target.get(), vcl::TPoint(), vcl::TRect(9, 9, 2, 2),
                            state);
        skin::PaintCtrlOverParent(unskinned->Data, Form(), -1, -1, 0, target.get(), vcl::TPoint(),
                                  vcl::TRect(0, 0, 16, 12), state);
        skin::PaintCtrlOverParent(panel->Data, Form(), -1, -1, 0, target.get(), vcl::TPoint(),
                                  vcl::TRect(0, -1, 16, 12), state);
    }
    EXPECT_EQ(rendertest::All(target.get()), before);
    // State 99 is the last state; a missing parent is a parent nothing is known of.
    skin::PaintCtrlOverParent(panel->Data, nullptr, -1, -1, 0, target.get(), vcl::TPoint(),
                              vcl::TRect(0, 0, 16, 12), 99);
    // BORDERED has states 0 and 1 here, so 99 is painted as 1, the hot colour.
    EXPECT_EQ(Px(target.get(), 7, 6), PixelOf(BorderedHotColor));
}

// A textured top panel with its look cached, a wholly see-through middle without one, and a child with a
// see-through border section painted over what the middle passes up.
TEST_F(BackgroundItem, ThreeLevelTreeShowsTheTopCacheThroughTheMiddle) {
    TSkinnedPanel* top = Panel("TEXTURE", nullptr, vcl::TRect(0, 0, 48, 40));
    TSkinnedPanel* middle = Panel("TRANS100", top, vcl::TRect(5, 7, 41, 35));
    TSkinnedPanel* child = Panel("SEETHROUGH", middle, vcl::TRect(4, 3, 32, 25));
    // The test fills the top panel's cache itself: allocate it, paint the look into it, then clear
    // the stale flag so it counts as current.
    top->Data.PrepareCache();
    ASSERT_NE(top->Data.LookCache, nullptr);
    skin::PaintCtrlItem(top->Data, skin::EmptyBgCacheInfo, -1, -1, 0, top->Data.LookCache.get(),
                        vcl::TPoint(), vcl::TRect(0, 0, 48, 40), 0);
    top->Data.LookStale = false;

    auto look = rendertest::Filled(28, 22, Sentinel);
    // The offset (4, 3) is the child's position inside the middle panel, matching its bounds
    // above.
    skin::PaintCtrlOverParent(child->Data, middle, -1, -1, 0, look.get(), vcl::TPoint(4, 3),
                              vcl::TRect(0, 0, 28, 22), 0);
    // Centre pixel (14, 11) lies over top pixel (5 + 4 + 14, 7 + 3 + 11): the texture at 40 %.
    const uint32_t under = TexturePixel((5 + 4 + 14) % TextureWidth, (7 + 3 + 11) % TextureHeight);
    // Weight 102 is 40 % of 255. The middle panel adds nothing of its own to the mix.
    EXPECT_EQ(Px(look.get(), 14, 11), Mix(under, PixelOf(HalfColor), 102));
    EXPECT_EQ(Px(look.get(), 2, 2), CornerPixel(0, 0));
    // The child's corner lies over top pixel (9, 10), the sum of the two panels' positions.
    EXPECT_EQ(Rgb(Px(look.get(), 0, 0)), Rgb(TexturePixel((5 + 4) % TextureWidth, (7 + 3) % TextureHeight)))
        << "the border's key shows the top panel";
    EXPECT_MATCHES_GOLDEN(rendertest::ImageOf(look.get()), "background_three_levels.png");
}

} // namespace
