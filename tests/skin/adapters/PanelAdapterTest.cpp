// Panels under their adapter: the section their bevels choose, the plain path of a panel that takes no
// controls, the caption centred on one line's height, the cache built on the cache command, and the frame
// strips taken from that cache.
#include <gtest/gtest.h>

#include <algorithm>

#include "SmallFixture.h"
#include "platform/testing/Screen.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/adapters/acSBUtils_Panel.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/core/sVclUtils.h"

namespace {

using namespace smalltest;
using adaptertest::BorderColor;
using adaptertest::SectionColor;
using adaptertest::SPanel;
using skin::TacPanelWnd;

// Checks the choice of section first as a plain function of bevels and border, then the adapter on
// a live panel. The fixture shows a form with one panel and makes its common data; a test sets the
// panel up, calls Adapt and then looks at the result. Pixels come from the screen, from a WM_PRINT
// bitmap or from the adapter's cache, and are compared with the test skin's section and border
// colours. The cache is redrawn when LookStale is set, so tests set that flag to force a rebuild.
TEST(PanelSectionForBevels, FollowsTheBevelsAndTheBorder) {
    struct Case {
        vcl::TPanelBevel outer, inner;
        vcl::TBorderStyle border;
        const char* section;
    };
    // The outer bevel decides first. Lowered and raised in opposition give GROUPBOX; otherwise a
    // lowered outer gives PANEL_LOW and a raised one PANEL, whatever the border. With no outer
    // bevel, or bvSpace, the inner one is ignored and the border decides: none gives CHECKBOX,
    // single gives PANEL_LOW.
    const Case cases[] = {
        {vcl::bvLowered, vcl::bvRaised, vcl::bsNone, "GROUPBOX"},
        {vcl::bvLowered, vcl::bvNone, vcl::bsNone, "PANEL_LOW"},
        {vcl::bvLowered, vcl::bvLowered, vcl::bsSingle, "PANEL_LOW"},
        {vcl::bvRaised, vcl::bvLowered, vcl::bsNone, "GROUPBOX"},
        {vcl::bvRaised, vcl::bvNone, vcl::bsNone, "PANEL"},
        {vcl::bvRaised, vcl::bvSpace, vcl::bsSingle, "PANEL"},
        {vcl::bvNone, vcl::bvRaised, vcl::bsNone, "CHECKBOX"},
        {vcl::bvSpace, vcl::bvNone, vcl::bsNone, "CHECKBOX"},
        {vcl::bvNone, vcl::bvNone, vcl::bsSingle, "PANEL_LOW"},
        {vcl::bvSpace, vcl::bvLowered, vcl::bsSingle, "PANEL_LOW"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(skin::PanelSectionForBevels(c.outer, c.inner, c.border), c.section)
            << int(c.outer) << " " << int(c.inner) << " " << int(c.border);
}

// The form is a raw pointer deleted in TearDown and owns the panel; the common data and the
// adapter belong to the fixture and refer to that panel.
class PanelAdapter : public SmallTest {
protected:
    static constexpr int PW = 120, PH = 60;
    void SetUp() override {
        SmallTest::SetUp();
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(300, 200, 240, 160);
        panel = vcl::New<vcl::TPanel>(form);
        panel->SetParent(form);
        panel->SetBounds(20, 30, PW, PH);
        // No caption unless a test sets one, so text cannot cover the points where colours are
        // probed.
        panel->SetCaption("");
        form->Show();
        platform::testing::RunUntilIdle();
        data = std::make_unique<skin::TsCommonData>(panel, 227);
    }
    void TearDown() override {
        // Taken down in reverse order of dependence: the adapter uses the data, and the data was
        // made for a panel that dies with the form.
        adapter.reset();
        data.reset();
        delete form;
        SmallTest::TearDown();
    }
    // The reference is good until the next call or TearDown, since the fixture keeps the adapter.
    // The adapter works on the fixture's data, so tests can read the section and the cache there.
    TacPanelWnd& Adapt(const char* Section = "") {
        adapter = skin::NewAdapter<TacPanelWnd>(false, panel->Handle(), vcl::AnsiString(Section),
                                                skin->Manager(), data.get());
        return *adapter;
    }
    // The whole window as WM_PRINT gives it.
    std::unique_ptr<vcl::TBitmap> Print() {
        auto shot = Canvas32(panel->Width(), panel->Height());
        // With PRF_NONCLIENT included, (0, 0) of the bitmap is the corner of the window and not of
        // its client area.
        SendMessageA(panel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(DcOf(shot.get())),
                     PRF_CLIENT | PRF_NONCLIENT);
        return shot;
    }
    // The rows holding caption pixels inside the panel's border.
    static std::pair<int, int> InkRows(vcl::TBitmap* B) {
        // Both stay -1 when nothing is drawn; otherwise the two rows are inclusive.
        int first = -1, last = -1;
        // Three pixels are skipped on each side so that border and bevel lines do not count as
        // text. Inside that, a pixel that differs at all from the section's colour counts, and one
        // is enough for its row.
        for (int y = 3; y < B->Height() - 3; ++y)
            for (int x = 3; x < B->Width() - 3; ++x)
                if (ColourAt(B, x, y) != SectionColor(SPanel, false)) {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        return {first, last};
    }

    vcl::TForm* form = nullptr;
    vcl::TPanel* panel = nullptr;
    std::unique_ptr<skin::TsCommonData> data;
    skin::TacAdapterPtr<TacPanelWnd> adapter;
};

TEST_F(PanelAdapter, TakesTheSectionOfItsBevels) {
    panel->SetBevelOuter(vcl::bvRaised);
    panel->SetBevelInner(vcl::bvLowered);
    Adapt();
    EXPECT_EQ(data->SkinSection(), "GROUPBOX");
    EXPECT_EQ(adapter->Panel, panel);
}

TEST_F(PanelAdapter, PaintsItsSectionOnlyWhileItTakesControls) {
    vcl::TControlStyle style = panel->ControlStyle();
    // ControlStyle was copied into a local, so the change takes effect only once it is set back on
    // the panel.
    style.Exclude(vcl::csAcceptsControls);
    panel->SetControlStyle(style);
    Adapt("PANEL");
    panel->Invalidate();
    platform::testing::RunUntilIdle();
    POINT middle{PW / 2, PH / 2};
    const COLORREF plain = platform::testing::PixelAt(panel->Handle(), middle);
    EXPECT_NE(plain, COLORREF(SectionColor(SPanel, false)));
    // Without csAcceptsControls the middle shows the panel's own colour, resolved to RGB so it can
    // be compared with a screen pixel.
    EXPECT_EQ(plain, COLORREF(vcl::ColorToRGB(panel->Color())));

    // The same adapter stays attached, so the flag has to be looked at when painting and not just
    // once at the start.
    style.Include(vcl::csAcceptsControls);
    panel->SetControlStyle(style);
    panel->Invalidate();
    platform::testing::RunUntilIdle();
    EXPECT_EQ(platform::testing::PixelAt(panel->Handle(), middle), COLORREF(SectionColor(SPanel, false)));
    EXPECT_EQ(platform::testing::PixelAt(panel->Handle(), POINT{0, PH / 2}),
              COLORREF(BorderColor(SPanel, 0)));
}

TEST_F(PanelAdapter, CaptionIsCentredOnTheHeightOfOneLine) {
    panel->SetCaption("Wj");
    Adapt("PANEL");
    for (int size : {8, 14, 20}) {
        panel->Font()->SetSize(size);
        // The font was changed behind the cache, so the cache is marked stale to have the caption
        // drawn in the new size.
        data->LookStale = true;
        adapter->PrepareCache();
        vcl::TBitmap measure;
        measure.Canvas()->SetFont(panel->Font());
        const int line = measure.Canvas()->TextHeight("W");
        // The raised bevel takes one pixel.
        const int top = 1 + (PH - 2 - line) / 2;
        const auto [first, last] = InkRows(Cache(*adapter));
        // A first row of -1 would mean that no caption was drawn at all.
        ASSERT_GE(first, 0) << size;
        EXPECT_GE(first, top) << size;
        EXPECT_LT(last, top + line) << size;
    }
}

TEST_F(PanelAdapter, CacheCommandBuildsTheCacheOnlyWhenStale) {
    Adapt("PANEL");
    data->LookStale = true;
    skin::SendSkinCommand(panel->Handle(), skin::SCMD_PREPARECACHE);
    EXPECT_FALSE(data->LookStale);
    // Asserted, because the lines below read through the pointer.
    ASSERT_TRUE(data->LookCache);
    EXPECT_EQ(data->LookCache->Width(), PW);
    EXPECT_EQ(ColourAt(data->LookCache.get(), PW / 2, PH / 2), SectionColor(SPanel, false));
    // A fresh cache is kept as it is.
    data->LookCache->Canvas()->SetPixels(PW / 2, PH / 2, vcl::TColor(0x010203));
    // The odd pixel set above survives only if this second command leaves the bitmap alone; a
    // rebuild would paint the section's colour over it.
    skin::SendSkinCommand(panel->Handle(), skin::SCMD_PREPARECACHE);
    EXPECT_EQ(ColourAt(data->LookCache.get(), PW / 2, PH / 2), 0x010203);
}

TEST_F(PanelAdapter, FrameStripsComeFromTheCache) {
    // Widens the band between the window's edge and its client area, so column 0 shows the border
    // line and column 3 the fill, both outside the client.
    panel->SetBorderWidth(5);
    Adapt("PANEL");
    auto shot = Print();
    // The border band outside the client area shows the section's border and colour, the client its colour.
    EXPECT_EQ(ColourAt(shot.get(), 0, PH / 2), BorderColor(SPanel, 0));
    EXPECT_EQ(ColourAt(shot.get(), 3, PH / 2), SectionColor(SPanel, false));
    EXPECT_EQ(ColourAt(shot.get(), PW - 1, PH / 2), BorderColor(SPanel, 0));
    EXPECT_EQ(ColourAt(shot.get(), PW / 2, PH / 2), SectionColor(SPanel, false));
    // Painted without a DC, on the window's own.
    SendMessageA(panel->Handle(), WM_NCPAINT, 1, 0);
    // The point is in client coordinates: the client begins 5 pixels in, so (-5, 25) is column 0,
    // row 30 of the window, the same spot as in the print above.
    EXPECT_EQ(platform::testing::PixelAt(panel->Handle(), POINT{-5, PH / 2 - 5}),
              COLORREF(BorderColor(SPanel, 0)));
}

TEST_F(PanelAdapter, Golden) {
    panel->SetCaption("Gaveta");
    // Together with the caption this brings border, bevels, fill and text into one picture,
    // catching changes that the single probes miss.
    panel->SetBevelInner(vcl::bvLowered);
    Adapt("PANEL");
    auto shot = Print();
    platform::testing::Image image;
    image.width = PW;
    image.height = PH;
    // Row by row, since the image is a flat list that is read back by its width; 60 rows of 120
    // make 7200 pixels.
    for (int y = 0; y < PH; ++y)
        for (int x = 0; x < PW; ++x)
            image.pixels.push_back(adaptertest::PixelOf(ColourAt(shot.get(), x, y)));
    // Compared with a stored picture, so an intended change in how panels are painted needs a new
    // one.
    EXPECT_MATCHES_GOLDEN(image, "Panel.png");
}

} // namespace
