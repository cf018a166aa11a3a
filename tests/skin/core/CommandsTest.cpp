// The send operations of the skin command: to windows and controls, the yes/no question, the background
// colours, the parent-form notice, the end-of-update refreshes and the provider reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandsReceivers.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sMessages.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sSkinProvider.h"

namespace {

using skin::testing::CommandLog;
using skin::testing::ControlReceiver;
using skin::testing::WindowReceiver;
using Names = std::vector<std::string>;

// Each test gets a form, one log and a set of receivers that stand in for skinned windows and
// controls. All the receivers write to the same log as name and code, "panel 27" for instance, so
// a single comparison checks who was told, what and in which order.
class Commands : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        WindowReceiver::Register();
        form = new vcl::TForm(vcl::Application, 0);
    }
    // The last test stores a lambda there that holds a reference to a local vector, so the hook is
    // cleared before anything else is taken down. The form belongs to Application and needs no
    // delete of its own.
    void TearDown() override {
        skin::FormAnimations().ResetProvider = nullptr;
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    // The receivers are held by pointer, so a returned reference stays good when a later call
    // makes the vector grow. Skinned is what the control answers when asked whether it is skinned;
    // with the default of 0 it says no.
    ControlReceiver& Receive(vcl::TControl* Control, const std::string& Name, LRESULT Skinned = 0) {
        receivers_.push_back(std::make_unique<ControlReceiver>(Control, Name, log));
        receivers_.back()->Skinned = Skinned;
        return *receivers_.back();
    }
    // The form owns the control and Parent shows it. Making it here does not yet give it a window,
    // so a test that needs one calls Handle() itself.
    template <class T> T* Child(vcl::TWinControl* Parent) {
        auto* c = new T(form);
        c->SetParent(Parent);
        return c;
    }

    vcl::TForm* form = nullptr;
    CommandLog log;

private:
    std::vector<std::unique_ptr<ControlReceiver>> receivers_;
};

TEST_F(Commands, SendsCarryTheCodeInTheHighWordAndNeedAWindow) {
    WindowReceiver w("w", log, WS_POPUP);
    w.Answers[skin::SCMD_GETMANAGER] = 0x1234;
    EXPECT_EQ(skin::SendSkinCommand(w.Handle, skin::SCMD_GETMANAGER, 77), 0x1234);
    ASSERT_EQ(w.Received.size(), 1u);
    // The log shows this code as 27, so WParam is 27 << 16, or 0x1B0000. The low word stays free
    // for an argument.
    EXPECT_EQ(w.Received[0].WParam, WPARAM(skin::SCMD_GETMANAGER) << 16);
    EXPECT_EQ(w.Received[0].LParam, 77);
    EXPECT_EQ(skin::SendSkinCommand(nullptr, skin::SCMD_GETMANAGER, 77), 0);

    // A windowed control: only through its window, never while it goes or before it has one.
    auto* panel = Child<vcl::TPanel>(form);
    ControlReceiver& p = Receive(panel, "panel");
    p.Answers[skin::SCMD_GETMANAGER] = 5;
    // The answer 5 is waiting, yet 0 comes back, and asking must not create the window as a side
    // effect.
    EXPECT_EQ(skin::PerformSkinCommand(panel, skin::SCMD_GETMANAGER, 9), 0);
    EXPECT_FALSE(panel->HandleAllocated());
    panel->Handle();
    EXPECT_EQ(skin::PerformSkinCommand(panel, skin::SCMD_GETMANAGER, 9), 5);
    panel->IncludeState(vcl::csDestroying);
    EXPECT_EQ(skin::PerformSkinCommand(panel, skin::SCMD_GETMANAGER, 9), 0);
    panel->ExcludeState(vcl::csDestroying);
    // The query form takes no LParam and sends 0, which the next line checks.
    EXPECT_EQ(skin::QuerySkinCommand(panel, skin::SCMD_GETMANAGER), 5);
    EXPECT_EQ(p.Received.back().LParam, 0);
    // Two entries for the panel, though four sends were tried: the one before it had a window and
    // the one while it was being destroyed never reached it.
    EXPECT_EQ(log, (Names{"w 27", "panel 27", "panel 27"}));

    // Any other control: by Perform.
    auto* label = Child<vcl::TLabel>(form);
    Receive(label, "label").Answers[skin::SCMD_GETMANAGER] = 6;
    EXPECT_EQ(skin::PerformSkinCommand(label, skin::SCMD_GETMANAGER, 9), 6);
    EXPECT_EQ(skin::PerformSkinCommand(nullptr, skin::SCMD_GETMANAGER, 9), 0);
}

TEST_F(Commands, SkinCommandIsTrueOnlyForTheAnswerOne) {
    WindowReceiver w("w", log, WS_POPUP);
    // 2 catches a test for merely non-zero, and 0x101 one that looks at the low byte alone, which
    // is 1 there.
    for (LRESULT answer : {0, 1, 2, 0x101}) {
        w.Skinned = answer;
        EXPECT_EQ(skin::SkinCommandIsTrue(w.Handle, skin::SCMD_ISSKINNED), answer == 1) << answer;
    }
    EXPECT_EQ(w.Received.back().LParam, 0);
    EXPECT_FALSE(skin::SkinCommandIsTrue(nullptr, skin::SCMD_ISSKINNED));
}

TEST_F(Commands, BackgroundColoursFromTheSkinOrTheControlAsRgb) {
    const vcl::TColor none = vcl::TColor(0xFF00FF);
    EXPECT_EQ(skin::ControlBackgroundColor(nullptr), none);
    EXPECT_EQ(skin::WindowBackgroundColor(nullptr), none);

    // Not skinned: its own colour, a system colour resolved; the colour question is not asked.
    auto* label = Child<vcl::TLabel>(form);
    label->SetColor(vcl::clBtnFace);
    ControlReceiver& l = Receive(label, "label");
    l.Answers[skin::SCMD_GETBGCOLOR] = 0x010203;
    EXPECT_EQ(skin::ControlBackgroundColor(label), vcl::TColor(vcl::ColorToRGB(vcl::clBtnFace)));
    // Non-zero but not 1 counts as not skinned here too, the same rule as in SkinCommandIsTrue.
    l.Skinned = 2;
    EXPECT_EQ(skin::ControlBackgroundColor(label), vcl::TColor(vcl::ColorToRGB(vcl::clBtnFace)));
    // The prepared answer 0x010203 was not asked for. The question whether the control is skinned
    // leaves no entry, so the log can be compared with empty.
    EXPECT_TRUE(log.empty());

    // Skinned: the answer to SCMD_GETBGCOLOR, asked with 0xFF00FF, also resolved; even without a window.
    auto* panel = Child<vcl::TPanel>(form);
    ControlReceiver& p = Receive(panel, "panel", 1);
    p.Answers[skin::SCMD_GETBGCOLOR] = 0x0A0B0C;
    EXPECT_EQ(skin::ControlBackgroundColor(panel), vcl::TColor(0x0A0B0C));
    EXPECT_EQ(p.Received.back().LParam, 0xFF00FF);
    // An answer may itself be a system colour, which has to be turned into RGB before the caller
    // gets it.
    p.Answers[skin::SCMD_GETBGCOLOR] = vcl::clWindow;
    EXPECT_EQ(skin::ControlBackgroundColor(panel), vcl::TColor(vcl::ColorToRGB(vcl::clWindow)));
    // The panel answered without a window, unlike in PerformSkinCommand, which gives 0 for a
    // windowed control that has none.
    EXPECT_FALSE(panel->HandleAllocated());

    WindowReceiver w("w", log, WS_POPUP);
    w.Answers[skin::SCMD_GETBGCOLOR] = 0x0D0E0F;
    EXPECT_EQ(skin::WindowBackgroundColor(w.Handle), vcl::TColor(0x0D0E0F));
    EXPECT_EQ(w.Received.back().LParam, 0xFF00FF);
    w.Answers[skin::SCMD_GETBGCOLOR] = vcl::clBtnFace;
    EXPECT_EQ(skin::WindowBackgroundColor(w.Handle), vcl::TColor(vcl::ColorToRGB(vcl::clBtnFace)));
}

TEST_F(Commands, NotifyParentFormTellsTheFormWhichControlChangedUnlessLoading) {
    auto* panel = Child<vcl::TPanel>(form);
    // The label sits two levels down, so the form has to be found through the panel.
    auto* label = Child<vcl::TLabel>(panel);
    ControlReceiver& f = Receive(form, "form");
    // The form is a windowed control, and skin commands reach those through their window, so it
    // must exist first.
    form->Handle();
    skin::NotifyParentForm(label);
    ASSERT_EQ(log, (Names{"form 25"}));
    EXPECT_EQ(f.Received.back().LParam, LPARAM(label));

    label->IncludeState(vcl::csLoading);
    skin::NotifyParentForm(label);
    label->ExcludeState(vcl::csLoading);
    // Each state is set and cleared by itself, so loading and designing are shown to silence the
    // notice independently.
    label->IncludeState(vcl::csDesigning);
    skin::NotifyParentForm(label);
    label->ExcludeState(vcl::csDesigning);
    skin::NotifyParentForm(nullptr);
    // A control on no form.
    vcl::TLabel orphan(nullptr);
    skin::NotifyParentForm(&orphan);
    EXPECT_EQ(log, (Names{"form 25"}));
}

TEST_F(Commands, RefreshChildControlsEndsTheUpdateOfEachChildButGraphicAndDyingOnes) {
    form->SetVisible(true);
    auto* graphic = Child<vcl::TLabel>(form);
    auto* shown = Child<vcl::TPanel>(form);
    auto* hidden = Child<vcl::TPanel>(form);
    hidden->SetVisible(false);
    hidden->Handle();
    // Hidden before it gets its parent, so that creating the form's window does not create one for
    // it. The assertion below depends on this order.
    auto* noWindow = new vcl::TPanel(form);
    noWindow->SetVisible(false);
    noWindow->SetParent(form);
    auto* dying = Child<vcl::TPanel>(form);
    // Comes after the dying child, to show that the loop goes on past a skipped one.
    auto* last = Child<vcl::TPanel>(form);
    // A child of a child. It has a window and a receiver but is missing from the expected log,
    // since only direct children are told.
    auto* inner = Child<vcl::TPanel>(shown);
    form->Handle();
    shown->Handle();
    dying->Handle();
    last->Handle();
    inner->Handle();
    ASSERT_FALSE(noWindow->HandleAllocated());
    Receive(graphic, "graphic");
    Receive(shown, "shown");
    Receive(hidden, "hidden");
    Receive(noWindow, "nowindow");
    Receive(dying, "dying");
    Receive(last, "last");
    Receive(inner, "inner");
    ASSERT_TRUE(shown->Showing());
    ASSERT_FALSE(hidden->Showing());

    {
        // While an animation runs nothing is sent at all. The guard lives only in this block, so
        // the next call works normally.
        skin::TAnimationRunningGuard animating;
        skin::RefreshChildControls(form);
    }
    EXPECT_TRUE(log.empty());

    dying->IncludeState(vcl::csDestroying);
    skin::RefreshChildControls(form);
    dying->ExcludeState(vcl::csDestroying);
    // A windowed child that is hidden goes through PerformSkinCommand, which still sends to its window;
    // one without a window gets nothing.
    EXPECT_EQ(log, (Names{"shown 6", "hidden 6", "last 6"}));
    skin::RefreshChildControls(nullptr);
}

TEST_F(Commands, RefreshChildWindowsEndsTheUpdateOfChildWindowsInZOrder) {
    WindowReceiver top("top", log, WS_POPUP);
    WindowReceiver first("first", log, WS_CHILD | WS_VISIBLE, top.Handle);
    WindowReceiver second("second", log, WS_CHILD, top.Handle);
    WindowReceiver grandchild("grandchild", log, WS_CHILD, first.Handle);
    // The expected order is read from the window manager rather than assumed from the order of
    // creation. The grandchild is no direct child of top, so it is not in this list and must not
    // be in the log.
    std::vector<std::string> order;
    for (HWND c = GetTopWindow(top.Handle); c; c = GetWindow(c, GW_HWNDNEXT))
        order.push_back(c == first.Handle ? "first 6" : "second 6");
    skin::RefreshChildWindows(top.Handle);
    skin::RefreshChildWindows(nullptr);
    EXPECT_EQ(log, order);

    // The first in z-order destroys the next one, which is then left alone.
    log.clear();
    // Which of the two is in front is also looked up, because the test needs the one that is told
    // first to destroy the one that comes next.
    WindowReceiver& front = GetTopWindow(top.Handle) == first.Handle ? first : second;
    WindowReceiver& back = &front == &first ? second : first;
    front.ActionCode = skin::SCMD_ENDUPDATE;
    // The handle is copied by value, so the action does not depend on the receiver of the window
    // it destroys.
    HWND doomed = back.Handle;
    front.Action = [doomed] { DestroyWindow(doomed); };
    skin::RefreshChildWindows(top.Handle);
    // Just the front window's entry: the walk must notice that the next window has gone before
    // sending to it.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Commands, ResetFormProviderResetsTheFirstProviderThatIsNotGoing) {
    // Without the animations nothing is reset, and nothing breaks.
    auto* going = new skin::TsSkinProvider(form);
    // No ResetProvider is set at this point, so the call has nothing to run and must simply
    // return.
    skin::ResetFormProvider(form);

    std::vector<vcl::TComponent*> reset;
    skin::FormAnimations().ResetProvider = [&](vcl::TComponent* Provider) { reset.push_back(Provider); };
    // A component of another type among the form's own, which the search has to pass over.
    new vcl::TTimer(form);
    auto* second = new skin::TsSkinProvider(form);
    new skin::TsSkinProvider(form);
    // With the first provider going, the second is taken. Once the state is cleared the first is
    // taken again, which gives second, then going. The third provider is never reached.
    going->IncludeState(vcl::csDestroying);
    skin::ResetFormProvider(form);
    going->ExcludeState(vcl::csDestroying);
    skin::ResetFormProvider(form);
    skin::ResetFormProvider(nullptr);
    EXPECT_EQ(reset, (std::vector<vcl::TComponent*>{second, going}));

    // A form with no provider.
    reset.clear();
    vcl::TForm plain(nullptr, 0);
    new vcl::TTimer(&plain);
    skin::ResetFormProvider(&plain);
    EXPECT_TRUE(reset.empty());
}

} // namespace
