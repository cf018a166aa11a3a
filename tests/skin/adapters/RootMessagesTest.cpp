// What the root adapter does with the messages in front of a window: what reaches the window's own
// procedure (once, with its values), what it answers itself, and the skin commands.
#include "tests/skin/adapters/RootFixture.h"

#include "platform/vcl/Forms.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/sSectionBg.h"
#include "tests/skin/kit/ManagerKit.h"

namespace roottest {
namespace {

using platform::testing::MessageSpy;
using skin::SkinCommandParam;

// Gives each test one adapted top-level spy window with an empty message log.
class RootMessages : public RootTest {
protected:
    // The base goes first because it registers the spy window class and creates the skin. The log
    // is cleared last, so that messages from creating and adapting the window are not counted by
    // the tests.
    void SetUp() override {
        RootTest::SetUp();
        wnd = SpyWindow();
        adapter = Adapt(wnd);
        data = adapter->SkinData;
        WindowSpy::Get().Clear();
    }
    // The adapter is freed while the skin and the adapter state still exist; the base then resets
    // the one and frees the other.
    void TearDown() override {
        adapter.reset();
        RootTest::TearDown();
    }
    // How many skin commands of that code reached the window's procedure.
    size_t PassedCommands(uint16_t Code) const {
        size_t n = 0;
        // All skin commands share the message SM_ALPHACMD and carry their code in wParam, so
        // counting the message alone would mix them up.
        for (const auto& e : Reached(wnd, skin::SM_ALPHACMD))
            n += skin::SkinCommandCode(e.wParam) == Code ? 1 : 0;
        return n;
    }

    HWND wnd = nullptr;
    skin::TacAdapterPtr<TCountingWnd> adapter;
    // Belongs to the adapter and is valid only as long as that is.
    skin::TsCommonData* data = nullptr;
};

// WM_UPDATEUISTATE is the one case that must not get through. The others must arrive exactly once
// with both parameters unchanged; for WM_SETTEXT that means the very same text pointer.
TEST_F(RootMessages, WhatReachesTheWindowAndHowOften) {
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        size_t reached;
    };
    static const char text[] = "novo";
    const Case cases[] = {
        {"a plain message", WM_USER + 9, 3, 4, 1},
        {"WM_UPDATEUISTATE", WM_UPDATEUISTATE, 0x10002, 0, 0},
        {"WM_SETTEXT", WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), 1},
        {"WM_SIZE", WM_SIZE, 0, MAKELPARAM(40, 30), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSpy::Get().Clear();
        SendMessageA(wnd, c.msg, c.wParam, c.lParam);
        const auto reached = Reached(wnd, c.msg);
        ASSERT_EQ(reached.size(), c.reached);
        if (c.reached) {
            EXPECT_EQ(reached[0].wParam, c.wParam);
            EXPECT_EQ(reached[0].lParam, c.lParam);
        }
    }
    // The adapter passes WM_SETTEXT on and also keeps its own copy of the caption up to date.
    EXPECT_EQ(adapter->WndText, "novo");
}

// The message alone is enough: the window's real size does not change here.
TEST_F(RootMessages, SizeMarksTheLookStale) {
    data->LookStale = false;
    SendMessageA(wnd, WM_SIZE, 0, 0);
    EXPECT_TRUE(data->LookStale);
}

// WM_PRINT itself stops at the adapter. The window gets one WM_PAINT in its place, with the DC
// still in wParam and the print flags still in lParam.
TEST_F(RootMessages, PrintIsAnsweredByPaintingIntoTheGivenDC) {
    SendMessageA(wnd, WM_PRINT, 0x1234, PRF_CLIENT);
    EXPECT_TRUE(Reached(wnd, WM_PRINT).empty());
    const auto paints = Reached(wnd, WM_PAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].wParam, 0x1234u);
    EXPECT_EQ(paints[0].lParam, PRF_CLIENT);
}

TEST_F(RootMessages, MouseMoveMakesTheWindowTheActiveControl) {
    SendMessageA(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(skin::DefaultManager->ActiveControl(), wnd);
    EXPECT_EQ(Reached(wnd, WM_MOUSEMOVE).size(), 1u);
}

TEST_F(RootMessages, WithoutAnActiveSkinCommandsGoStraightOn) {
    skin->Manager()->SetActive(false);
    // Switching the skin off may itself send messages to the window, and those must not be counted
    // below.
    WindowSpy::Get().Clear();
    EXPECT_EQ(Command(wnd, skin::SCMD_ISSKINNED), 0);
    EXPECT_EQ(PassedCommands(skin::SCMD_ISSKINNED), 1u);
    // This message is held back even without an active skin, unlike the commands.
    SendMessageA(wnd, WM_UPDATEUISTATE, 0, 0);
    EXPECT_TRUE(Reached(wnd, WM_UPDATEUISTATE).empty());
}

TEST_F(RootMessages, CommandsAnsweredByTheAdapter) {
    data->HoldPaint = false;
    data->LookStale = true; // a stale look alone is no update
    EXPECT_EQ(Command(wnd, skin::SCMD_ISUPDATING), 0);
    data->HoldPaint = true;
    EXPECT_EQ(Command(wnd, skin::SCMD_ISUPDATING), 1);
    EXPECT_EQ(Command(wnd, skin::SCMD_ISSKINNED), 1);
    EXPECT_EQ(Command(wnd, skin::SCMD_QUERYAPP), reinterpret_cast<LRESULT>(vcl::Application.Get()));
    skin::TParentBgRequest request;
    Command(wnd, skin::SCMD_GETPARENTBG, reinterpret_cast<LPARAM>(&request));
    // A kind other than 0 shows that the adapter filled in the request, which it does through the
    // pointer in lParam.
    EXPECT_NE(request.AnswerKind, 0);
    for (uint16_t code :
         {skin::SCMD_ISUPDATING, skin::SCMD_ISSKINNED, skin::SCMD_QUERYAPP, skin::SCMD_GETPARENTBG})
        EXPECT_EQ(PassedCommands(code), 0u) << code;
}

// The adapter acts on these commands and the window still sees them, so each is checked twice: by
// its effect on the data and by the count at the end.
TEST_F(RootMessages, CommandsHandledThenPassedOn) {
    skin::TacSectionInfo section;
    section.Name = "EDIT";
    Command(wnd, skin::SCMD_SETSECTION, reinterpret_cast<LPARAM>(&section));
    EXPECT_EQ(data->SkinSection(), "EDIT");

    // The DC travels in lParam. A value other than 0 sets both the flag and the target, and 0
    // clears both, so the two must stay in step.
    Command(wnd, skin::SCMD_SETPRINTDC, 0x55);
    EXPECT_TRUE(data->StateBits & skin::sbPrintToDC);
    EXPECT_EQ(data->PrintTarget, 0x55);
    Command(wnd, skin::SCMD_SETPRINTDC, 0);
    EXPECT_FALSE(data->StateBits & skin::sbPrintToDC);
    EXPECT_EQ(data->PrintTarget, 0);

    // No owner control: the transparency question is the window's own.
    Command(wnd, skin::SCMD_GETTRANSPARENT);
    // A code the adapter does not handle must be passed on and not swallowed.
    Command(wnd, 99);
    EXPECT_EQ(PassedCommands(skin::SCMD_SETSECTION), 1u);
    // Two, because the command was sent once to set the DC and once to clear it.
    EXPECT_EQ(PassedCommands(skin::SCMD_SETPRINTDC), 2u);
    EXPECT_EQ(PassedCommands(skin::SCMD_GETTRANSPARENT), 1u);
    EXPECT_EQ(PassedCommands(99), 1u);
}

// The window is asked first, and its answer counts if it is not 0; otherwise the adapter returns
// its section's colour. Both calls reach the window, hence the count of 2.
TEST_F(RootMessages, BackgroundColourFromTheWindowFirst) {
    data->UpdateIndexes();
    const LRESULT own = LRESULT(data->GetColor(0, nullptr));
    // If the own colour were 0, the first check could not tell the fallback from the window's
    // plain 0.
    ASSERT_NE(own, 0);
    EXPECT_EQ(Command(wnd, skin::SCMD_GETBGCOLOR), own);
    WindowSpy::Get().Answer(skin::SM_ALPHACMD, 0x123456, wnd);
    EXPECT_EQ(Command(wnd, skin::SCMD_GETBGCOLOR), 0x123456);
    EXPECT_EQ(PassedCommands(skin::SCMD_GETBGCOLOR), 2u);
}

TEST_F(RootMessages, SkinChangesOfAnotherManagerChangeNothing) {
    skin::TsSkinManager* other = skin::testkit::NewInactiveManager();
    // Both flags are set to the opposite of what a refresh by the adapter's own manager leaves
    // behind, so a wrongly accepted command would show.
    data->HoldPaint = true;
    data->LookStale = false;
    const int32_t sectionIndex = data->SectionIndex;
    HWND child = SpyWindow(wnd, 1, 1, 5, 5);
    WindowSpy::Get().Clear();
    for (uint16_t code : {skin::SCMD_SKINLOADED, skin::SCMD_SKINREMOVED, skin::SCMD_REFRESH}) {
        // The manager that changed is passed in lParam. When it is not the adapter's own, the
        // command simply goes to the window, SCMD_REFRESH included, and neither children nor
        // painting are involved.
        Command(wnd, code, reinterpret_cast<LPARAM>(other));
        EXPECT_EQ(PassedCommands(code), 1u) << code;
    }
    EXPECT_TRUE(data->HoldPaint);
    EXPECT_FALSE(data->LookStale);
    EXPECT_EQ(data->SectionIndex, sectionIndex);
    EXPECT_EQ(calls.Restored, 0);
    EXPECT_TRUE(Reached(child, skin::SM_ALPHACMD).empty());
    EXPECT_TRUE(Reached(wnd, WM_PAINT).empty());
    other->Free();
}

// Loading looks the section up again, marks the look stale and tells the children; removing
// restores the control's parameters. Both still reach the window.
TEST_F(RootMessages, SkinChangesOfItsOwnManager) {
    const LPARAM own = reinterpret_cast<LPARAM>(skin->Manager());
    HWND child = SpyWindow(wnd, 1, 1, 5, 5);
    data->LookStale = false;
    WindowSpy::Get().Clear();
    Command(wnd, skin::SCMD_SKINLOADED, own);
    EXPECT_EQ(data->SectionIndex, skin->Section(adaptertest::SButton));
    EXPECT_TRUE(data->LookStale);
    // The child has no adapter, so its class procedure logs the command directly; one entry means
    // it was told once.
    EXPECT_EQ(Reached(child, skin::SM_ALPHACMD).size(), 1u);
    EXPECT_EQ(PassedCommands(skin::SCMD_SKINLOADED), 1u);

    Command(wnd, skin::SCMD_SKINREMOVED, own);
    EXPECT_EQ(calls.Restored, 1);
    EXPECT_EQ(PassedCommands(skin::SCMD_SKINREMOVED), 1u);

    data->HoldPaint = true;
    data->LookStale = false;
    Command(wnd, skin::SCMD_REFRESH, own);
    EXPECT_FALSE(data->HoldPaint);
    EXPECT_TRUE(data->LookStale);
    EXPECT_EQ(Reached(wnd, WM_PAINT).size(), 1u);
    // Unlike the other two, a refresh by the own manager ends at the adapter; the window gets one
    // WM_PAINT instead.
    EXPECT_EQ(PassedCommands(skin::SCMD_REFRESH), 0u);
}

TEST_F(RootMessages, EndOfUpdateRedrawsOnlyWhenOneWasHeld) {
    MessageSpy spy(wnd);
    data->HoldPaint = false;
    Command(wnd, skin::SCMD_ENDUPDATE);
    EXPECT_EQ(PassedCommands(skin::SCMD_ENDUPDATE), 1u);
    EXPECT_TRUE(spy.Redraws().empty());

    data->HoldPaint = true;
    Command(wnd, skin::SCMD_ENDUPDATE);
    EXPECT_FALSE(data->HoldPaint);
    // The log was not cleared, so an unchanged 1 means that the second command was not passed on:
    // it was used up by the redraw.
    EXPECT_EQ(PassedCommands(skin::SCMD_ENDUPDATE), 1u);
    ASSERT_EQ(spy.Redraws().size(), 1u);
    // The redraw covers the frame and all children and happens before the command returns, because
    // of RDW_UPDATENOW.
    EXPECT_EQ(spy.Redraws()[0], UINT(RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE));
}

// Needs a window and adapter of its own: the fixture's window is top-level, and the border cache
// is painted only for a window inside a parent.
TEST_F(RootMessages, CacheCommandPaintsTheBorderThenPassesOn) {
    adaptertest::BgParent parent(100, 100, 120, 80, 0x204060);
    HWND child = SpyWindow(parent.Handle(), 10, 10, 40, 30);
    auto a = Adapt(child);
    a->SkinData->UpdateIndexes();
    a->SkinData->LookStale = true;
    WindowSpy::Get().Clear();
    Command(child, skin::SCMD_PREPARECACHE);
    EXPECT_FALSE(a->SkinData->LookStale);
    ASSERT_TRUE(a->SkinData->LookCache);
    EXPECT_EQ(a->SkinData->LookCache->Width(), 40);
    // PassedCommands counts for the fixture's window, so the child's commands are counted here by
    // hand.
    size_t passed = 0;
    for (const auto& e : Reached(child, skin::SM_ALPHACMD))
        passed += skin::SkinCommandCode(e.wParam) == skin::SCMD_PREPARECACHE ? 1 : 0;
    EXPECT_EQ(passed, 1u);
}

} // namespace
} // namespace roottest
