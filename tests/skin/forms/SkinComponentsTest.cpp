// The skinned components of the main form while no skin is active: the gauge paints itself plainly, the
// manager and the provider keep what the form stream gives them.
#include <string>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/FormStream.h"
#include "skin/core/sSkinManager.h"
#include "skin/forms/sBitBtn.h"
#include "skin/forms/sButton.h"
#include "skin/forms/sGauge.h"
#include "skin/forms/sPanel.h"
#include "skin/forms/sSkinProvider.h"

namespace {

using platform::testing::PixelAt;
using platform::testing::RunUntilIdle;
using skin::TsGauge;

// Puts skin components on a plain form with no skin loaded and checks what they paint, compute and
// keep. Gauge tests build the control with Gauge, set its values before or after ShowForm, and
// read pixels through At in the gauge's own coordinates. The stream tests read a form description
// from text and look the components up by name. Controls are owned by their form, so deleting the
// form frees them, and this has to happen before the application object is taken down.
class SkinComponents : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(0, 0, 300, 200);
        // Without a border the client area is the whole window, so positions in a window image and
        // in the client agree.
        form->SetBorderStyle(vcl::bsNone);
        form->SetColor(vcl::clWhite);
    }
    void TearDown() override {
        // The form goes first, while the application and the platform it depends on still exist.
        delete form;
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    TsGauge* Gauge(int width, int height) {
        auto* g = vcl::New<TsGauge>(form);
        g->SetParent(form);
        g->SetBounds(10, 10, width, height);
        g->SetBackColor(vcl::clWhite);
        g->SetForeColor(vcl::clBlue);
        return g;
    }
    COLORREF At(TsGauge* g, int x, int y) {
        return PixelAt(form->Handle(), POINT{g->Left() + x, g->Top() + y});
    }
    void ShowForm() {
        form->Show();
        RunUntilIdle();
    }
    vcl::TForm* form = nullptr;
};

TEST_F(SkinComponents, GaugeBarFillsItsShareOfTheContentInsideTheFrame) {
    TsGauge* g = Gauge(120, 30);
    // Text would invert some of the sampled pixels, so it is off where the bar's exact length is
    // measured.
    g->SetShowText(false);
    g->SetProgress(47);
    ShowForm();
    // Content 118 pixels; the bar length counts one more: trunc(119 * 47 %) = 55.
    EXPECT_EQ(At(g, 0, 0), RGB(0, 0, 0)) << "the frame";
    EXPECT_EQ(At(g, 119, 29), RGB(0, 0, 0));
    EXPECT_EQ(At(g, 1, 15), RGB(0, 0, 255));
    // Column 0 is frame, so the 55 pixels of the bar cover columns 1 to 55 and column 56 is the
    // first of the background.
    EXPECT_EQ(At(g, 55, 15), RGB(0, 0, 255));
    EXPECT_EQ(At(g, 56, 15), RGB(255, 255, 255));
    EXPECT_EQ(At(g, 118, 15), RGB(255, 255, 255));

    // At 100 % the length is 119, one more than the 118 columns of content. The bar has to be cut
    // at column 118, or it would paint over the frame in column 119.
    g->SetProgress(100);
    RunUntilIdle();
    EXPECT_EQ(At(g, 118, 15), RGB(0, 0, 255));
    EXPECT_EQ(At(g, 119, 15), RGB(0, 0, 0)) << "a full bar stays inside the frame";

    g->SetKind(skin::gkVerticalBar);
    g->SetProgress(50);
    RunUntilIdle();
    // Content 28 high, length 29: 14 pixels from the bottom.
    EXPECT_EQ(At(g, 60, 28), RGB(0, 0, 255));
    EXPECT_EQ(At(g, 60, 15), RGB(0, 0, 255));
    EXPECT_EQ(At(g, 60, 14), RGB(255, 255, 255));
}

TEST_F(SkinComponents, GaugeTextInvertsWhatLiesUnderIt) {
    TsGauge* g = Gauge(120, 30);
    // With no frame the content is 120 wide and the bar trunc(121 * 50 %) = 60, which fills
    // columns 0 to 59. The test for x < 60 below relies on this.
    g->SetBorderStyle(vcl::bsNone);
    g->SetProgress(50);
    ShowForm();
    // The form has no frame: its window image is its client area.
    const platform::testing::Image shot = platform::testing::Screenshot(form->Handle());
    int onBar = 0, onBack = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 120; ++x) {
            const COLORREF c = shot.Pixel(g->Left() + x, g->Top() + y);
            const bool filled = x < 60;
            if (filled && c == RGB(255, 255, 0))
                ++onBar; // blue inverted
            if (!filled && c == RGB(0, 0, 0))
                ++onBack; // white inverted
            // Allows just the two plain colours and their inverses, so text with smoothed edges
            // would fail here.
            EXPECT_TRUE(c == RGB(0, 0, 255) || c == RGB(255, 255, 255) || c == RGB(255, 255, 0) ||
                        c == RGB(0, 0, 0))
                << x << "," << y;
        }
    }
    // "50%" sits across the middle: part of it on the bar, part on the background.
    EXPECT_GT(onBar, 0);
    EXPECT_GT(onBack, 0);
}

TEST_F(SkinComponents, GaugeTextAndProgressRules) {
    TsGauge* g = Gauge(120, 30);
    int changes = 0;
    g->OnChange = [&](vcl::TObject*) { ++changes; };
    // Progress 5 of 10 is 50 %, so the percentage and the raw value differ and the texts below
    // show which is in use.
    g->SetMaxValue(10);
    g->SetProgress(5);
    EXPECT_EQ(g->DisplayText(), "50%");
    // Turning percentages off changes the number only. The suffix is a separate setting and stays
    // until it is set.
    g->SetCalcPercents(false);
    EXPECT_EQ(g->DisplayText(), "5%");
    g->SetSuffix(" un");
    EXPECT_EQ(g->DisplayText(), "5 un");
    // Only the progress counts as a change: the maximum, the percentage switch and the suffix have
    // fired nothing.
    EXPECT_EQ(changes, 1);
    g->SetProgress(5);
    EXPECT_EQ(changes, 1) << "an unchanged value fires nothing";
    // Values outside the range are moved to its nearest end, 99 to 10 and -4 to 0. Both move the
    // progress, which brings the count from 1 to 3.
    g->SetProgress(99);
    EXPECT_EQ(g->Progress(), 10);
    g->SetProgress(-4);
    EXPECT_EQ(g->Progress(), 0);
    EXPECT_EQ(changes, 3);

    // Minimum and maximum may be equal. The percentage then has no range to divide by and is given
    // as 0, and the progress of 0 is lifted to the new minimum.
    g->SetMinValue(10);
    EXPECT_EQ(g->PercentDone(), 0) << "an empty range is 0 %";
    EXPECT_EQ(g->Progress(), 10);
    try {
        g->SetMinValue(11);
        FAIL() << "a minimum above the maximum is refused";
    } catch (const vcl::EInvalidOperation& e) {
        // The limit named is one below the maximum of 10, although 10 itself was accepted above.
        EXPECT_EQ(e.Message(), "Value must be between -2147483647 and 9");
    }
    try {
        g->SetMaxValue(9);
        FAIL() << "a maximum below the minimum is refused";
    } catch (const vcl::EInvalidOperation& e) {
        // The lower limit is 11, one above the minimum of 10: the refused 11 has not been stored.
        EXPECT_EQ(e.Message(), "Value must be between 11 and 2147483647");
    }
}

class TStubHost : public vcl::TForm {
    VCL_CLASS(TStubHost, vcl::TForm)
public:
    explicit TStubHost(vcl::TComponent* owner) : TForm(owner, 0) {}
};

TEST_F(SkinComponents, ManagerAndProviderKeepWhatTheStreamSays) {
    // The reader creates components from the class names in the text, so the classes have to be
    // registered before it runs.
    vcl::RegisterClasses({skin::TsSkinManager::StaticClass(), skin::TsSkinProvider::StaticClass(),
                          skin::TsPanel::StaticClass(), TsGauge::StaticClass()});
    // Made on the heap and not as the fixture's form, so that the test can delete it and look at
    // what remains.
    auto* host = new TStubHost(nullptr);
    vcl::ReadComponentFromText(R"(object StubHost: TStubHost
  object sSkinManager1: TsSkinManager
    AnimEffects.BlendOnMoving.BlendValue = 200
    SkinDirectory = 'c:\Skins\Mine'
    SkinName = 'TheFrog.asz'
    ThirdParty.ThirdButtons = 'TButton'
    ThirdParty.ThirdEdits = ' '
    MenuSupport.ExtraLineWidth = 40
  end
  object sSkinProvider1: TsSkinProvider
    AddedTitle.Text = 'extra'
    SkinData.SkinSection = 'form'
    SnapBuffer = 5
  end
  object sPanel1: TsPanel
    SkinData.SkinSection = 'PANEL'
  end
  object G: TsGauge
    MaxValue = 1000
    Progress = 500
    Suffix = ' %'
  end
end
)",
                               host);
    auto* manager = static_cast<skin::TsSkinManager*>(host->FindComponent("sSkinManager1"));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->SkinDirectory(), "c:\\Skins\\Mine");
    EXPECT_EQ(manager->SkinName(), "TheFrog") << "the extension is cut when the name is taken";
    EXPECT_EQ(manager->AnimEffects()->BlendOnMoving()->BlendValue(), 200);
    // Item(1) holds the buttons list and Item(0) the edits list. The single blank has to survive
    // as it is and not be trimmed to an empty text.
    EXPECT_EQ(manager->ThirdParty()->Item(1), "TButton");
    EXPECT_EQ(manager->ThirdParty()->Item(0), " ");
    EXPECT_EQ(manager->MenuSupport()->ExtraLineWidth(), 40);
    // Not named in the stream, so the default has to remain when a neighbouring property of the
    // same group is read.
    EXPECT_EQ(manager->MenuSupport()->IcoLineSkin(), "ICOLINE");
    EXPECT_TRUE(manager->IsDefault());
    EXPECT_EQ(manager->SkinInfo(), "N/A");
    EXPECT_EQ(manager->Version(), "7.34");

    auto* provider = static_cast<skin::TsSkinProvider*>(host->FindComponent("sSkinProvider1"));
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->AddedTitle()->Text(), "extra");
    // Section names are kept in capitals, whatever the stream used.
    EXPECT_EQ(provider->SkinData()->SkinSection(), "FORM");
    EXPECT_EQ(provider->SkinData()->SkinManager(), manager) << "no manager of its own: the default one";
    EXPECT_FALSE(provider->SkinData()->Skinned());
    EXPECT_EQ(provider->SnapBuffer, 5);

    auto* gauge = static_cast<TsGauge*>(host->FindComponent("G"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->Progress(), 500);
    EXPECT_EQ(gauge->DisplayText(), "50 %");

    // Frees the default manager along with the form. The global pointer has to be reset, or the
    // next test would find a dead manager.
    delete host;
    EXPECT_EQ(skin::DefaultManager, nullptr);
}

// The skinned buttons are their plain bases without a skin: a click reaches OnClick, the skin settings of
// the stream are kept.
TEST_F(SkinComponents, SkinnedButtonsWorkAsTheirBasesAndKeepTheirSettings) {
    vcl::RegisterClasses({skin::TsButton::StaticClass(), skin::TsBitBtn::StaticClass()});
    vcl::ReadComponentFromText(R"(object F: TForm
  object B1: TsButton
    Left = 10
    Top = 10
    Width = 120
    Height = 30
    Caption = 'Localizar'
    SkinData.SkinSection = 'button'
    ShowFocus = False
    ContentMargin = 4
  end
  object B2: TsBitBtn
    Left = 10
    Top = 50
    Width = 120
    Height = 30
    Caption = 'Sair'
    SkinData.SkinSection = 'BUTTON'
    Reflected = True
    TextOffset = 2
  end
end
)",
                               form);
    auto* b1 = static_cast<skin::TsButton*>(form->FindComponent("B1"));
    auto* b2 = static_cast<skin::TsBitBtn*>(form->FindComponent("B2"));
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(b1->SkinData()->SkinSection(), "BUTTON");
    EXPECT_EQ(b1->SkinData()->KindCode(), 93);
    EXPECT_FALSE(b1->ShowFocus());
    EXPECT_EQ(b1->ContentMargin(), 4);
    EXPECT_EQ(b2->SkinData()->KindCode(), 94);
    EXPECT_TRUE(b2->Reflected());
    EXPECT_EQ(b2->TextOffset(), 2);
    EXPECT_FALSE(b2->SkinData()->Skinned());

    std::string clicked;
    // One handler serves both buttons and adds the sender's name, so the text shows the order of
    // the clicks and that each arrived exactly once.
    b1->OnClick = [&](vcl::TObject* sender) { clicked += static_cast<vcl::TControl*>(sender)->Name(); };
    b2->OnClick = b1->OnClick;
    ShowForm();
    platform::testing::Click(platform::testing::Target::Caption("Localizar"));
    platform::testing::Advance(500);
    platform::testing::Click(platform::testing::Target::Caption("Sair"));
    EXPECT_EQ(clicked, "B1B2");
}

} // namespace
