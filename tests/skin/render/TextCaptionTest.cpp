// Captions in the colours of their skin section: contour copies, disabled looks, the glow into a
// control's cache, the colours of the layer a caption sits on.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "RenderKit.h"
#include "platform/rtl/IniFiles.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

using namespace rendertest;
using vcl::TColor;
using vcl::TRect;

namespace {

// Within a section the text and contour colours differ, so counting the pixels of one colour tells
// which entry drew them. In the TC entries -1 means no copy on that side: LABELS has three
// contours in its normal state and one in its hot state.
const char* const CaptionSkin =
    "[GLOBALINFO]\nVERSION=7.5\nCOLOR=0x4A2C1E\n"
    "[LABELS]\nSTATES=2\nCOLOR=0x6B8E23\nFONTCOLOR=0x123456\nTCLEFT=0x0A3C8E\n"
    "TCTOP=0x1E5A2B\nTCRIGHT=-1\nTCBOTTOM=0x7B2D5C\nHOTFONTCOLOR=0x2B4C6D\n"
    "HOTTCLEFT=-1\nHOTTCTOP=-1\nHOTTCRIGHT=0x5E1A7C\nHOTTCBOTTOM=-1\n"
    "[WEBBUTTON]\nSTATES=2\nFONTCOLOR=0x123456\nHOTFONTCOLOR=0x2B4C6D\n"
    "[GLOWY]\nSTATES=1\nCOLOR=0x203040\nFONTCOLOR=0x123456\nGSIZE=2\nGCOL=0x2BE0C8\n"
    "[SEETHRU]\nSTATES=1\nTRANSPARENCY=50\nFONTCOLOR=0x123456\n"
    "[LAYER]\nSTATES=1\nCOLOR=0x203040\nFONTCOLOR=0x3D2C9A\nGIVEOWNFONT=1\n";

// A pixel value, not a TColor, so blue is in the low byte. No entry of the skin uses this colour,
// so a pixel that differs from it has been drawn on.
constexpr uint32_t Ground = 0xFFE8D0B8;
constexpr UINT Format = DT_LEFT | DT_TOP | DT_SINGLELINE;

// Pixels of Bitmap showing the colour value exactly.
int CountColour(vcl::TBitmap* Bitmap, uint32_t Colour) {
    // The value is swapped here because a TColor and a pixel keep red and blue in opposite places.
    // ColorToRGB first resolves system colours such as clBtnShadow. Alpha is ignored, and blended
    // edge pixels do not count.
    const uint32_t px = skin::SwapRedBlue(uint32_t(vcl::ColorToRGB(TColor(Colour))));
    const std::vector<uint32_t> all = All(Bitmap);
    return int(std::count_if(all.begin(), all.end(), [px](uint32_t p) { return (p & 0xFFFFFF) == px; }));
}

// A panel that hands its messages to its skin state first, as skinned controls do.
class TSkinnedPanel : public vcl::TPanel {
public:
    // Data is built after the TPanel part and destroyed before it. While the base is being built
    // or destroyed, virtual calls reach TPanel::WndProc, so messages sent then do not touch a Data
    // that does not exist.
    TSkinnedPanel(vcl::TComponent* Owner, int32_t Kind) : vcl::TPanel(Owner), Data(this, Kind) {}
    skin::TsCommonData Data;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (!skin::HandleCommonMessage(Message, &Data))
            vcl::TPanel::WndProc(Message);
    }
};

// Gives each test a skin manager loaded from CaptionSkin and a form with a window. The skin states
// returned by Control live in local variables of the tests and so go before TearDown, while the
// panels they refer to belong to the form and last until then.
class Captions : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        // An application left by tests before would own windows the start below takes away.
        vcl::DoneApplication();
        PlatformTest::SetUp();
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        vcl::TStringList lines;
        lines.SetText(CaptionSkin);
        vcl::TMemIniFile ini;
        ini.SetCaseSensitive(true);
        ini.SetStrings(&lines);
        manager->LoadSkinTables(ini, {"", nullptr});
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs. The form is null
        // at that point, which reset accepts.
        ASSERT_GE(manager->FindSectionIndex("LABELS"), 0);
        form = std::make_unique<vcl::TForm>(nullptr, 0);
        form->SetBounds(10, 20, 200, 120);
        form->HandleNeeded();
    }
    void TearDown() override {
        // The form goes first and takes its panels with it, among them a layer whose Data still
        // refers to the manager. The application follows once no form is left.
        form.reset();
        manager.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // A control's skin state on the form (or on Parent), its window made.
    std::unique_ptr<skin::TsCommonData> Control(const char* Section, int32_t Kind,
                                                vcl::TWinControl* Parent = nullptr) {
        // The form owns the panel, so the raw pointer needs no delete. Parent decides where its
        // window lies, not how long it lives.
        auto* panel = new vcl::TPanel(form.get());
        panel->SetParent(Parent ? Parent : form.get());
        panel->SetBounds(4, 4, 40, 20);
        panel->HandleNeeded();
        auto data = std::make_unique<skin::TsCommonData>(panel, Kind);
        data->SetSkinManager(manager.get());
        data->SetSkinSection(Section);
        return data;
    }
    Bitmap Target() { return Filled(32, 20, Ground); }

    std::unique_ptr<skin::TsSkinManager> manager;
    std::unique_ptr<vcl::TForm> form;
};

TEST_F(Captions, SectionTextDrawsTheContourCopiesInOrderThenTheFontColour) {
    const int labels = manager->FindSectionIndex("LABELS");
    auto b = Target();
    // State 0 takes the plain entries and state 1 the HOT ones. Three shifted copies are drawn and
    // then the text itself in FONTCOLOR; if the text came first, the copies would cover parts of
    // it.
    skin::DrawSectionText(b->Canvas(), "Hb", true, manager.get(), 0, labels, Format, TRect(6, 4, 30, 18));
    EXPECT_MATCHES_GOLDEN(ImageOf(b.get()), "section_text_contours.png");
    for (uint32_t c : {0x0A3C8E, 0x1E5A2B, 0x7B2D5C, 0x123456})
        EXPECT_GT(CountColour(b.get(), c), 0) << std::hex << c;

    // The hot group: its own font colour, its one contour (right).
    auto hot = Target();
    skin::DrawSectionText(hot->Canvas(), "Hb", true, manager.get(), 1, labels, Format, TRect(6, 4, 30, 18));
    EXPECT_GT(CountColour(hot.get(), 0x2B4C6D), 0);
    EXPECT_GT(CountColour(hot.get(), 0x5E1A7C), 0);
    for (uint32_t c : {0x0A3C8E, 0x1E5A2B, 0x7B2D5C, 0x123456})
        EXPECT_EQ(CountColour(hot.get(), c), 0) << std::hex << c;
}

TEST_F(Captions, DisabledSectionTextIsTheFontColourWashedIntoTheSectionColour) {
    const int labels = manager->FindSectionIndex("LABELS");
    auto b = Target();
    skin::DrawSectionText(b->Canvas(), "Hb", false, manager.get(), 1, labels, Format, TRect(6, 4, 30, 18));
    // State 1 is passed, yet a disabled text starts from the normal font colour. The blend takes
    // 0.4 of it and 0.6 of the section's COLOR: blue 0.4 * 18 + 0.6 * 107 = 71.4, green 106 and
    // red 55.4, which gives 0x476A37.
    const TColor faded = skin::BlendTwoColors(TColor(0x123456), TColor(0x6B8E23), 0.4);
    EXPECT_GT(CountColour(b.get(), uint32_t(faded)), 0);
    // The colour stays set on the canvas font after the call, so later drawing on the same canvas
    // starts from it.
    EXPECT_EQ(b->Canvas()->Font()->Color(), faded);
    for (uint32_t c : {0x0A3C8E, 0x123456, 0x2B4C6D})
        EXPECT_EQ(CountColour(b.get(), c), 0) << std::hex << c;
}

TEST_F(Captions, NothingForAnEmptyTextAnInvalidSectionOrNoManager) {
    auto b = Target();
    skin::DrawSectionText(b->Canvas(), "", true, manager.get(), 0, 0, Format, TRect(0, 0, 32, 20));
    skin::DrawSectionText(b->Canvas(), "Hb", true, manager.get(), 0, 999, Format, TRect(0, 0, 32, 20));
    skin::DrawSectionText(b->Canvas(), "Hb", true, manager.get(), -1, -1, Format, TRect(0, 0, 32, 20));
    EXPECT_EQ(All(b.get()), All(Target().get()));
}

TEST_F(Captions, ControlTextDrawsUnclippedByTheFormatWithinItsRectangle) {
    // The text runs past the rectangle's right and bottom: the left copy of the second letter still
    // reaches the last column (the gap between the letters), which its own shifted rectangle would cut.
    auto data = Control("LABELS", 51);
    auto viaCtrl = Target(), viaSection = Target();
    const TRect r(6, 4, 12, 10);
    skin::DrawCtrlText(viaCtrl->Canvas(), "Hb", true, false, *data, Format, r);
    HDC dc = viaSection->Canvas()->Handle();
    // Sets the same outer limit that DrawCtrlText keeps to by itself. What still differs is the
    // cut by each copy's own rectangle: r covers columns 6 to 11, but the copy shifted one pixel
    // left has a rectangle that ends at column 10.
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    skin::DrawSectionText(viaSection->Canvas(), "Hb", true, manager.get(), 0, data->SectionIndex, Format, r);
    SelectClipRgn(dc, nullptr);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t a = Px(viaCtrl.get(), x, y);
            if (!r.Contains(vcl::TPoint(x, y))) {
                EXPECT_EQ(a, Ground) << "clipped to the rectangle at " << x << "," << y;
            }
            if (a != Px(viaSection.get(), x, y)) {
                ++differing;
                EXPECT_TRUE(x == r.right - 1 || y == r.bottom - 1) << x << "," << y;
            }
        }
    // At least one pixel has to differ, since equal pictures would mean that both paths cut their
    // shifted copies alike.
    EXPECT_GT(differing, 0);
}

TEST_F(Captions, AHotWebButtonIsUnderlined) {
    auto web = Control("WEBBUTTON", 51);
    auto b = Target();
    skin::DrawCtrlText(b->Canvas(), "Hb", true, false, *web, Format, TRect(2, 2, 30, 18));
    EXPECT_FALSE(b->Canvas()->Font()->Style().Contains(vcl::fsUnderline));
    skin::DrawCtrlText(b->Canvas(), "Hb", true, true, *web, Format, TRect(2, 2, 30, 18));
    EXPECT_TRUE(b->Canvas()->Font()->Style().Contains(vcl::fsUnderline));
    EXPECT_GT(CountColour(b.get(), 0x2B4C6D), 0) << "the hot colour";

    // The kind is 51 again and the caption is hot again, but the section is another one: the
    // section decides on the underline, not the kind.
    auto labels = Control("LABELS", 51);
    auto plain = Target();
    skin::DrawCtrlText(plain->Canvas(), "Hb", true, true, *labels, Format, TRect(2, 2, 30, 18));
    EXPECT_FALSE(plain->Canvas()->Font()->Style().Contains(vcl::fsUnderline));
}

TEST_F(Captions, DisabledControlTextUsesTheGlobalColourAndTheControlsHue) {
    auto data = Control("LABELS", 51);
    auto b = Target();
    skin::DrawCtrlText(b->Canvas(), "Hb", false, false, *data, Format, TRect(2, 2, 30, 18));
    // DrawSectionText fades toward the section's COLOR, whereas a control's text fades toward the
    // COLOR of GLOBALINFO: blue 51.6, green 47.2 and red 52.4 round to 0x342F34.
    const TColor faded = skin::BlendTwoColors(TColor(0x123456), TColor(0x4A2C1E), 0.4);
    EXPECT_GT(CountColour(b.get(), uint32_t(faded)), 0);
    EXPECT_EQ(CountColour(b.get(), 0x0A3C8E), 0) << "no contours";

    data->SetHUEOffset(120);
    data->SetSaturation(-30);
    auto turned = Target();
    skin::DrawCtrlText(turned->Canvas(), "Hb", true, false, *data, Format, TRect(2, 2, 30, 18));
    // Hue comes first, then saturation. For 0x123456 the turn gives 0x345612, whose channels are
    // then drawn toward their mean of 52.
    const auto turn = [](uint32_t c) {
        return uint32_t(skin::AdjustColorSaturationIf(skin::RotateBgrHue(120, TColor(c)), -30));
    };
    EXPECT_GT(CountColour(turned.get(), turn(0x123456)), 0);
    EXPECT_GT(CountColour(turned.get(), turn(0x0A3C8E)), 0);
    EXPECT_EQ(CountColour(turned.get(), 0x123456), 0);
}

TEST_F(Captions, UnskinnedOrOwnFontControlTextUsesTheCanvasFontOrTheEmbossedLook) {
    auto data = Control("LABELS", 51);
    // With a custom font the section's colours are left aside, and the canvas font is used as the
    // caller set it.
    data->SetCustomFont(true);
    auto b = Target();
    b->Canvas()->Font()->SetColor(TColor(0x5A3C1E));
    skin::DrawCtrlText(b->Canvas(), "Hb", true, false, *data, Format, TRect(2, 2, 30, 18));
    EXPECT_GT(CountColour(b.get(), 0x5A3C1E), 0);
    EXPECT_EQ(CountColour(b.get(), 0x123456), 0);

    auto off = Target();
    skin::DrawCtrlText(off->Canvas(), "Hb", false, false, *data, Format, TRect(2, 2, 30, 18));
    const uint32_t light = uint32_t(vcl::ColorToRGB(vcl::clBtnHighlight)),
                   dark = uint32_t(vcl::ColorToRGB(vcl::clBtnShadow));
    EXPECT_GT(CountColour(off.get(), light), 0);
    EXPECT_GT(CountColour(off.get(), dark), 0);
    // The light copy lies one pixel right and down of the dark one: the bottom-right-most ink is light.
    int lastRow = 0;
    // The rows run downwards, so lastRow ends as the lowest row with a changed pixel.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x)
            if (Px(off.get(), x, y) != Ground)
                lastRow = y;
    bool lightOnLastRow = false;
    for (int x = 0; x < 32; ++x)
        lightOnLastRow |= (Px(off.get(), x, lastRow) & 0xFFFFFF) == skin::SwapRedBlue(light);
    EXPECT_TRUE(lightOnLastRow);
}

TEST_F(Captions, TheGlowGoesIntoTheControlsCache) {
    auto data = Control("GLOWY", 51);
    // Makes LookCache at the control's size, 40 x 20. The loop then paints it over with Ground, so
    // that a later difference comes from DrawCtrlText alone.
    data->PrepareCache();
    vcl::TBitmap* cache = data->LookCache.get();
    ASSERT_EQ(cache->Width(), 40);
    for (int y = 0; y < cache->Height(); ++y)
        for (int x = 0; x < cache->Width(); ++x)
            SetPx(cache, x, y, Ground);
    // The rectangle starts at column 8, so a change at column 7 comes from the glow and not from
    // text kept inside the rectangle.
    skin::DrawCtrlText(cache->Canvas(), "Hb", true, false, *data, Format, TRect(8, 4, 30, 16));
    // Around the text the glow colour shows through; far away nothing changed.
    EXPECT_NE(Px(cache, 7, 8), Ground);
    EXPECT_EQ(Px(cache, 39, 19), Ground);
    EXPECT_GT(CountColour(cache, 0x123456), 0) << "the text over its glow";
}

TEST_F(Captions, SeeThroughChecksFollowingTheirParentsFontTakeTheLayersColours) {
    auto* layer = new TSkinnedPanel(form.get(), 51);
    layer->SetParent(form.get());
    layer->SetBounds(0, 0, 120, 60);
    layer->HandleNeeded();
    layer->Data.SetSkinManager(manager.get());
    layer->Data.SetSkinSection("LAYER");
    // 0x3D2C9A is the FONTCOLOR of LAYER and 0x123456 that of SEETHRU. Two things must hold for
    // the layer's colour to win: the control is of kind 32, 33 or 74, and it follows its parent's
    // font.
    struct Case {
        int32_t kind;
        bool parentFont;
        uint32_t colour;
    } cases[] = {
        {32, true, 0x3D2C9A},  // check box over a see-through section: the layer's
        {33, true, 0x3D2C9A},  // radio button
        {74, true, 0x3D2C9A},  // group box
        {32, false, 0x123456}, // its own font: its own section
        {51, true, 0x123456},  // a panel keeps its own
    };
    for (const Case& c : cases) {
        auto data = Control("SEETHRU", c.kind, layer);
        data->HostControl()->SetParentFont(c.parentFont);
        auto b = Target();
        skin::DrawCtrlText(b->Canvas(), "Hb", true, false, *data, Format, TRect(2, 2, 30, 18));
        EXPECT_GT(CountColour(b.get(), c.colour), 0) << c.kind << " " << c.parentFont;
    }
}

} // namespace
