// The route every skinned control's messages take, over the control test skin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sMessages.h"
#include "skin/forms/sSkinnedControl.h"
#include "skin/render/acGlow.h"
#include "tests/skin/kit/ControlKit.h"

namespace {

using skin::TsHandOn;
using skin::TsMessageRow;

// A panel with one skinned row that works before and after the hand-on, one that swallows, one command
// row, and one unskinned row; every step is logged.
class TRouted : public vcl::TPanel {
public:
    // The common data is created for this same control and ownership passes to Skin, which
    // therefore lives exactly as long as the panel.
    explicit TRouted(vcl::TComponent* Owner)
        : vcl::TPanel(Owner), Skin(this, std::make_unique<skin::TsCommonData>(this, 93)) {}

    skin::TsSkinnedControl Skin;
    std::vector<std::string> Log;

protected:
    // Every message goes through Route, which picks one of the three tables. The lambda is the end
    // of the chain: without it, the panel would never handle a message that the rows leave alone.
    void WndProc(vcl::TMessage& Message) override {
        Skin.Route<TRouted>(*this, Message, Commands, Skinned, Unskinned,
                            [this](vcl::TMessage& M) { Inherited(M); });
    }

private:
    void Inherited(vcl::TMessage& M) {
        // Logs only the two messages the tests send. Others, such as those of creation and
        // painting, would make the log depend on the window system.
        if (M.Msg == WM_USER + 1 || M.Msg == vcl::CM_MOUSEENTER)
            Log.push_back("inherited");
        vcl::TPanel::WndProc(M);
    }
    void Around(vcl::TMessage& M, const TsHandOn& HandOn) {
        Log.push_back("before");
        HandOn(M);
        Log.push_back("after");
    }
    // Does not call HandOn, so the message ends here and the inherited procedure never sees it.
    void Swallow(vcl::TMessage&, const TsHandOn&) { Log.push_back("swallowed"); }
    void Command(vcl::TMessage& M, const TsHandOn& HandOn) {
        Log.push_back("command");
        HandOn(M);
    }
    void Plain(vcl::TMessage& M, const TsHandOn& HandOn) {
        Log.push_back("plain");
        HandOn(M);
    }
    // These rows are keyed by the skin command's code, while the rows of the other two tables are
    // keyed by the message number.
    static constexpr TsMessageRow<TRouted> Commands[] = {{skin::SCMD_ISSKINNED, &TRouted::Command}};
    static constexpr TsMessageRow<TRouted> Skinned[] = {{vcl::CM_MOUSEENTER, &TRouted::Around},
                                                        {WM_USER + 1, &TRouted::Swallow}};
    // WM_USER + 1 has no row here, so the same message that is swallowed when skinned reaches the
    // panel when unskinned.
    static constexpr TsMessageRow<TRouted> Unskinned[] = {{vcl::CM_MOUSEENTER, &TRouted::Plain}};
};

class SkinnedControl : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The skin comes before the control, so that a manager is there when the control's section
        // is set.
        skin = controltest::MakeControlSkin();
        form = new vcl::TForm(nullptr, 0);
        form->SetBounds(0, 0, 200, 100);
        control = new TRouted(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 60, 30);
        control->HandleNeeded();
        control->Skin.Data().SetSkinSection("PANEL");
        // Creating the handle and setting the section send messages of their own; the log must
        // hold only what a test sends.
        control->Log.clear();
    }
    void TearDown() override {
        // The form and its control go while the manager they use still exists.
        delete form;
        skin.Manager.reset();
        skin::ClearGlowEffects(true);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    controltest::ControlSkin skin;
    vcl::TForm* form = nullptr;
    TRouted* control = nullptr;
};

TEST_F(SkinnedControl, SkinnedRowsWrapTheCommonHandlingAndTheInheritedProcedure) {
    ASSERT_TRUE(control->Skin.Skinned());
    control->Perform(vcl::CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(control->Log, (std::vector<std::string>{"before", "inherited", "after"}));
    EXPECT_TRUE(control->Skin.Data().Hovered) << "the common handling ran inside the hand-on";

    control->Log.clear();
    control->Perform(WM_USER + 1, 0, 0);
    EXPECT_EQ(control->Log, std::vector<std::string>{"swallowed"});
}

TEST_F(SkinnedControl, SkinCommandsGoToTheCommandRowsSkinnedOrNot) {
    // The skinned state is checked first and then the unskinned one, since the command table must
    // be used in both.
    for (bool active : {true, false}) {
        skin.Manager->SetActive(active);
        control->Log.clear();
        // The row only logs and hands on, so the 1 comes from the handling behind it. That the log
        // has no "inherited" proves nothing here, because Inherited does not log this message.
        EXPECT_EQ(control->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_ISSKINNED, 0), 0), 1);
        EXPECT_EQ(control->Log, std::vector<std::string>{"command"}) << active;
    }
}

TEST_F(SkinnedControl, UnskinnedRowsHandOnToTheInheritedProcedureOnly) {
    skin.Manager->SetActive(false);
    control->Perform(vcl::CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(control->Log, (std::vector<std::string>{"plain", "inherited"}));
    // Hovered is set by the common handling, so false shows that an unskinned row skips it and
    // goes straight to the panel.
    EXPECT_FALSE(control->Skin.Data().Hovered);
    control->Log.clear();
    control->Perform(WM_USER + 1, 0, 0);
    EXPECT_EQ(control->Log, std::vector<std::string>{"inherited"});
}

TEST_F(SkinnedControl, PrintTargetAndStore) {
    // An invented handle is enough, because it is only stored and compared and nothing is drawn on
    // it.
    HDC dc = reinterpret_cast<HDC>(0x1234);
    EXPECT_FALSE(control->Skin.IsPrintTarget(dc));
    control->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_SETPRINTDC, 0),
                     reinterpret_cast<LPARAM>(dc));
    EXPECT_TRUE(control->Skin.IsPrintTarget(dc));
    EXPECT_FALSE(control->Skin.IsPrintTarget(nullptr));

    int value = 3;
    control->Skin.Data().LookStale = false;
    // Store answers whether the value changed and marks the look stale only then. Storing 3 over 3
    // leaves the flag alone; 4 is written and sets it.
    EXPECT_FALSE(control->Skin.Store(value, 3));
    EXPECT_FALSE(control->Skin.Data().LookStale);
    EXPECT_TRUE(control->Skin.Store(value, 4));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(control->Skin.Data().LookStale);
}

class ControlKitTest : public platform::testing::PlatformTest {};

TEST_F(ControlKitTest, TheButtonMaskHasThreeFramesWithKeyedCorners) {
    controltest::ControlSkin s = controltest::MakeControlSkin();
    ASSERT_GE(s.Section("BUTTON"), 0);
    EXPECT_EQ(s.Data("BUTTON").States, 3);
    EXPECT_TRUE(s.Data("BUTTON").ShowFocus);
    EXPECT_TRUE(s.Data("BUTTON").FadingEnabled);
    EXPECT_EQ(s.Data("BUTTON").FadingIterations, 4);
    const int border = s.MaskIndex("BUTTON", "BORDERSMASK");
    ASSERT_GE(border, 0);
    EXPECT_EQ(s.Mask(border).ImageCount, 3);
    EXPECT_EQ(s.Data("BUTTON").BorderIndex, border);
    for (const char* name : {"PANEL", "PANEL_LOW", "CHECKBOX", "GAUGE", "PROGRESSH", "PROGRESSV"})
        EXPECT_GE(s.Section(name), 0) << name;
    EXPECT_GE(s.MaskIndex("PROGRESSH", "LRGN"), 0);
    // Lets go of the first manager before the second skin is made, so the two never exist side by
    // side.
    s.Manager.reset();

    controltest::ControlSkinOptions without;
    without.WithProgressV = false;
    controltest::ControlSkin t = controltest::MakeControlSkin(without);
    // A section that the skin does not have gives a negative index, so the checks for 0 or more
    // above do tell present from absent.
    EXPECT_LT(t.Section("PROGRESSV"), 0);
}

} // namespace
