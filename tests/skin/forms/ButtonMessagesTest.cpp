// The skinned buttons' message tables, row by row, for the push button and the bit button side by side:
// one table, with what each class answers where they differ.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ButtonFixture.h"
#include "platform/testing/Spy.h"
#include "skin/forms/sBitBtn.h"
#include "skin/forms/sButton.h"

namespace {

using namespace buttontest;

// What a row reaches in either button.
struct Probe {
    vcl::TButton* Button;
    skin::TsButtonSkin* Core;
    // The data is read through the core on each call, so a row sees the flags as they are after
    // its message and not a copy taken at setup.
    skin::TsCtrlSkinData* Data() const { return Core->Data(); }
    HWND Wnd() const { return Button->Handle(); }
};

// Zero marks a row that sends Msg. A skin command with the value 0 could not be put in the table.
constexpr uint16_t kNoCommand = 0;

// One row is run twice, once for each class, against ForButton and ForBitBtn. Setup may be empty
// and is then skipped, but Observe is called without a check and so must be given.
struct Row {
    const char* Name;
    std::function<void(Probe&)> Setup;
    uint16_t Command; // a skin command, or kNoCommand for Msg
    UINT Msg;
    // Used for Msg rows only. A command row builds its wParam from Command, while LParam is passed
    // on in both cases.
    WPARAM WParam;
    LPARAM LParam;
    // What is observed after the message (its result is passed in).
    std::function<int64_t(Probe&, LRESULT)> Observe;
    int64_t ForButton;
    int64_t ForBitBtn;
};

// Also leaves the button hovered, not only fading: the mouse enter row expects both from this same
// message.
void StartHoverFade(Probe& p) {
    p.Button->Perform(vcl::CM_MOUSEENTER, 0, 0);
}

int64_t HasFade(Probe& p, LRESULT) {
    return p.Core->FadeTimer() != nullptr;
}

int64_t Result(Probe&, LRESULT r) {
    return r;
}

// Reads the flag and ignores the message's result. It says something about the message only if the
// setup has put the flag in a known state, as Fresh does.
int64_t LookStale(Probe& p, LRESULT) {
    return p.Data()->LookStale;
}

int64_t HoldPaint(Probe& p, LRESULT) {
    return p.Data()->HoldPaint;
}

// The flag is cleared beforehand, so that a 1 seen afterwards was set by the message itself.
void Fresh(Probe& p) {
    p.Data()->LookStale = false;
}

// The counterpart of Fresh: the flag is set beforehand, so a 0 afterwards shows that the message
// cleared it.
void Holding(Probe& p) {
    p.Data()->HoldPaint = true;
}

class ButtonMessages : public ButtonTest {
protected:
    // Gives each row a new button of class T at the same place, so no flag, fade or region passes
    // from one row to the next. The queue is drained before Setup, which keeps work left over from
    // creating the button out of what the row observes. The failing ASSERT ends this call only,
    // and the table goes on with the next one.
    template <class T> void Run(const Row& R, bool IsBitBtn) {
        SCOPED_TRACE(std::string(R.Name) + (IsBitBtn ? " (bit button)" : " (push button)"));
        auto* b = Add<T>(20, 30, 80, 26, "Ok");
        platform::testing::RunUntilIdle();
        Probe p{b, &b->Core()};
        ASSERT_TRUE(b->SkinData()->Skinned());
        if (R.Setup)
            R.Setup(p);
        // Perform returns after the handler has run, and the queue is not run again before
        // Observe. The flags are therefore read as the handler left them, before a later paint
        // could change them.
        const LRESULT result =
            R.Command != kNoCommand
                ? b->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(R.Command), R.LParam)
                : b->Perform(R.Msg, R.WParam, R.LParam);
        EXPECT_EQ(R.Observe(p, result), IsBitBtn ? R.ForBitBtn : R.ForButton);
        // Only after Observe, which still uses the button through the probe.
        delete b;
    }
};

TEST_F(ButtonMessages, EachRowOfTheTable) {
    // The form is shown before the table runs, because the buttons are made inside Run and several
    // rows are about a visible window.
    AddFocusTaker();
    ShowForm();
    // The load and removal commands carry the sending manager in LParam, and the buttons compare
    // it with their own. The other value just has to differ from it and is no real object. For a
    // load by another manager the push button keeps its fade (1) and the bit button ends it (0);
    // for their own manager both end it.
    const LPARAM own = reinterpret_cast<LPARAM>(skin.Manager.get());
    const LPARAM other = 0x1234;
    // The last two numbers of a row are what the push button and the bit button give. The mouse
    // enter row packs two facts into one number: Hovered counts 10 and a running fade 1, so 11
    // means both, 10 a hover without a fade.
    const Row rows[] = {
        {"is skinned", nullptr, skin::SCMD_ISSKINNED, 0, 0, 0, Result, 1, 1},
        {"the application", nullptr, skin::SCMD_QUERYAPP, 0, 0, 0,
         [](Probe&, LRESULT r) { return int64_t(r == reinterpret_cast<LRESULT>(vcl::Application.Get())); }, 1,
         1},
        {"stop fade", StartHoverFade, skin::SCMD_STOPFADE, 0, 0, 0, HasFade, 0, 0},
        {"end of an update repaints", Holding, skin::SCMD_ENDUPDATE, 0, 0, 0, HoldPaint, 0, 0},
        {"prepare cache builds the look", nullptr, skin::SCMD_PREPARECACHE, 0, 0, 0,
         [](Probe& p, LRESULT) {
             // Both halves are needed: the flag alone would not show that the cached bitmap has
             // the button's width, here 80.
             return int64_t(!p.Data()->LookStale && p.Data()->LookCache->Width() == p.Button->Width());
         },
         1, 1},
        {"a fade frame drops a region not yet given",
         [](Probe& p) {
             p.Button->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_PREPARECACHE), 0);
         },
         skin::SCMD_PAINTBITMAP, 0, 0, 0, [](Probe& p, LRESULT) { return int64_t(p.Core->Region().Made()); },
         0, 0},
        {"skin loaded by another manager", StartHoverFade, skin::SCMD_SKINLOADED, 0, 0, other, HasFade, 1, 0},
        {"skin loaded by its own", StartHoverFade, skin::SCMD_SKINLOADED, 0, 0, own, HasFade, 0, 0},
        {"skin removed takes the region away",
         [](Probe& p) {
             // The window must have been painted and given its region first. Without that
             // GetWindowRgn would answer ERROR anyway, and the row would pass without the removal
             // doing anything.
             p.Button->Repaint();
             platform::testing::RunUntilIdle();
         },
         skin::SCMD_SKINREMOVED, 0, 0, own,
         [](Probe& p, LRESULT) {
             // GetWindowRgn copies into a region that already exists, so one is made for it and
             // deleted here. ERROR means that the window has no region, which gives the expected
             // 0.
             HRGN r = CreateRectRgn(0, 0, 0, 0);
             const int kind = GetWindowRgn(p.Wnd(), r);
             DeleteObject(r);
             return int64_t(kind != ERROR);
         },
         0, 0},
        {"erase while visible", nullptr, kNoCommand, WM_ERASEBKGND, 0, 0, Result, 1, 0},
        {"UI state while visible", nullptr, kNoCommand, WM_UPDATEUISTATE, 0, 0, Result, 1, 0},
        {"WM_ENABLE is swallowed", Fresh, kNoCommand, WM_ENABLE, 0, 0, LookStale, 0, 0},
        {"window moved in the z-order", Fresh, kNoCommand, WM_WINDOWPOSCHANGED, 0, 0, LookStale, 1, 1},
        {"UI activation clears the update", Holding, kNoCommand, vcl::CM_UIACTIVATE, 0, 0, HoldPaint, 0, 0},
        {"owner-draw request while skinned", nullptr, kNoCommand, vcl::CN_DRAWITEM, 7, 9, Result, 1, 1},
        {"disabled stops the fade",
         [](Probe& p) {
             // The fade starts while the button is still enabled, so there is one to stop.
             StartHoverFade(p);
             p.Button->SetEnabled(false);
         },
         kNoCommand, vcl::CM_ENABLEDCHANGED, 0, 0, HasFade, 0, 0},
        {"text changed while hidden",
         [](Probe& p) {
             // Hidden first and cleared second, so that a stale look comes from the text message
             // and not from the hiding. The push button marks its look stale even when hidden, the
             // bit button does not.
             p.Button->SetVisible(false);
             p.Data()->LookStale = false;
         },
         kNoCommand, vcl::CM_TEXTCHANGED, 0, 0, LookStale, 1, 0},
        {"hidden",
         [](Probe& p) {
             // The flags are set after the hiding for the same reason. The push button then clears
             // HoldPaint, the bit button leaves it set.
             p.Button->SetVisible(false);
             p.Data()->LookStale = false;
             p.Data()->HoldPaint = true;
         },
         kNoCommand, vcl::CM_VISIBLECHANGED, 0, 0,
         [](Probe& p, LRESULT) { return int64_t(p.Data()->HoldPaint); }, 0, 1},
        {"mouse enter", nullptr, kNoCommand, vcl::CM_MOUSEENTER, 0, 0,
         [](Probe& p, LRESULT) { return int64_t(p.Data()->Hovered) * 10 + (p.Core->FadeTimer() != nullptr); },
         11, 11},
        {"mouse leave", StartHoverFade, kNoCommand, vcl::CM_MOUSELEAVE, 0, 0,
         [](Probe& p, LRESULT) { return int64_t(p.Data()->Hovered); }, 0, 0},
        {"kill focus stops the fade", StartHoverFade, kNoCommand, WM_KILLFOCUS, 0, 0, HasFade, 0, 0},
    };
    for (const Row& r : rows) {
        Run<skin::TsButton>(r, false);
        Run<skin::TsBitBtn>(r, true);
    }
}

// The skinned owner-draw request answers with its parameters cleared and draws nothing.
TEST_F(ButtonMessages, TheSkinnedOwnerDrawRequestIsClearedAndAnswered) {
    auto* b = Add<skin::TsButton>(20, 30, 80, 26, "Ok");
    ShowForm();
    vcl::TMessage m{};
    m.Msg = vcl::CN_DRAWITEM;
    m.WParam = 7;
    m.LParam = 9;
    // WindowProc is called directly because Perform would return only the result, and the cleared
    // parameters could not be seen. They start as 7 and 9 so that the clearing shows.
    b->WindowProc(m);
    EXPECT_EQ(m.Result, 1);
    EXPECT_EQ(m.WParam, 0u);
    EXPECT_EQ(m.LParam, 0);
}

// The bit button switches the redraw off around a caption change of its showing window; the push button
// does not.
TEST_F(ButtonMessages, OnlyTheBitButtonHoldsTheRedrawAroundACaptionChange) {
    auto* push = Add<skin::TsButton>(20, 30, 80, 26, "Ok");
    auto* bit = Add<skin::TsBitBtn>(20, 70, 80, 26, "Ok");
    ShowForm();
    for (vcl::TButton* b : {static_cast<vcl::TButton*>(push), static_cast<vcl::TButton*>(bit)}) {
        // The spy lives for one turn of the loop and is set up after the form is shown, so it
        // notes only what the caption change sends to this button.
        platform::testing::MessageSpy spy(b->Handle());
        b->SetCaption("Sair");
        const auto redraws = spy.Messages({WM_SETREDRAW});
        // Two messages for the bit button: one switches the redraw off, one switches it on again.
        EXPECT_EQ(redraws.size(), b == bit ? 2u : 0u) << b->ClassName();
    }
}

// Without a skin the push button repaints on hover (its plain look follows the mouse), the bit button
// does not; both keep the mouse-above flag and fire the events.
TEST_F(ButtonMessages, UnskinnedHoverKeepsTheFlagAndFiresTheEvents) {
    // Switched off before the buttons are made, so they are without a skin from the start.
    skin.Manager->SetActive(false);
    auto* push = Add<skin::TsButton>(20, 30, 80, 26, "Ok");
    auto* bit = Add<skin::TsBitBtn>(20, 70, 80, 26, "Ok");
    ShowForm();
    int events = 0;
    push->SetOnMouseEnter([&](vcl::TObject*) { ++events; });
    bit->SetOnMouseEnter([&](vcl::TObject*) { ++events; });
    for (vcl::TButton* b : {static_cast<vcl::TButton*>(push), static_cast<vcl::TButton*>(bit)}) {
        // Paints what is pending, so the update region is empty before the mouse enters. The queue
        // must not be run again before GetUpdateRect, since a paint would empty the region and
        // hide the repaint.
        platform::testing::RunUntilIdle();
        b->Perform(vcl::CM_MOUSEENTER, 0, 0);
        RECT update{};
        const bool repaint = GetUpdateRect(b->Handle(), &update, FALSE) != 0;
        EXPECT_EQ(repaint, b == push) << b->ClassName();
    }
    // Checked after the loop: the second button's enter message has not taken the flag from the
    // first.
    EXPECT_TRUE(push->SkinData()->Hovered);
    EXPECT_TRUE(bit->SkinData()->Hovered);
    EXPECT_EQ(events, 2);
}

} // namespace
