// System commands, snapping to the work area, the window menu, the wheel and the messages of other
// programs, as the provider's window procedure handles them for a skinned form.
#include "tests/skin/forms/ProviderWndProcKit.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/win32/user/host.h"
#include "skin/core/sSkinManager.h"

#include <vector>

namespace {

using namespace wndproctest;
using platform::testing::RunUntilIdle;

// Watches for the popup menu while it runs: where it showed, then ends it with the keys given.
class PopupWatch {
public:
    // The idle handler keeps a raw pointer to this object. That is why the destructor takes the
    // handler away again and why copying is deleted.
    explicit PopupWatch(std::vector<int> Keys) : keys_(std::move(Keys)) {
        platform::user::SetIdleHandler([this] { Step(); });
    }
    ~PopupWatch() { platform::user::SetIdleHandler(nullptr); }
    PopupWatch(const PopupWatch&) = delete;
    PopupWatch& operator=(const PopupWatch&) = delete;
    bool Opened() const { return opened_; }
    POINT Where() const { return where_; }

private:
    // Sends one key press and release per idle call, once a menu window is visible, so the menu
    // can deal with a key before the next arrives. With an empty key list the first check returns
    // every time and Opened() stays false.
    void Step() {
        // "#32768" is the window class Windows gives its popup menus, so the search needs no
        // handle from the code under test.
        HWND popup = FindWindowA("#32768", nullptr);
        if (!popup || !IsWindowVisible(popup) || next_ >= keys_.size())
            return;
        // The place is read once, before the first key goes out, because that key may already
        // close the menu, as Escape does.
        if (!opened_) {
            RECT r{};
            GetWindowRect(popup, &r);
            where_ = POINT{r.left, r.top};
            opened_ = true;
        }
        platform::user::InjectKey(keys_[next_], true);
        platform::user::InjectKey(keys_[next_], false);
        ++next_;
        PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
    }
    std::vector<int> keys_;
    size_t next_ = 0;
    bool opened_ = false;
    POINT where_{};
};

class ProviderCommands : public ProviderForm {
protected:
    // The work area is in screen coordinates and need not start at 0,0, so the snapping cases are
    // built from all four of its edges. GetMonitorInfoA needs cbSize filled in beforehand.
    RECT WorkArea() const {
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        GetMonitorInfoA(MonitorFromWindow(Wnd(), MONITOR_DEFAULTTONEAREST), &info);
        return info.rcWork;
    }
};

// The command is wParam & 0xFFF0: the low bits (the mouse's or the keyboard's) change nothing.
TEST_F(ProviderCommands, MinimizeRunsWithoutHideAnimationAndDropsTheFrameImage) {
    Show();
    // Starts at -1 so that a system command that never reached the recorder can be told from one
    // that found the flag at 0.
    int seen = -1;
    recorder.OnMessage = [&](const vcl::TMessage& M) {
        if (M.Msg == WM_SYSCOMMAND)
            seen = provider->NoHideAnimation;
    };
    // SC_MINIMIZE is 0xF020, so 0xF022 is sent here; masked with 0xFFF0 it is 0xF020 again.
    SendMessageA(Wnd(), WM_SYSCOMMAND, SC_MINIMIZE | 2, 0);
    RunUntilIdle();
    EXPECT_TRUE(IsIconic(Wnd()));
    EXPECT_EQ(seen, 1) << "set while the form minimizes";
    EXPECT_EQ(provider->NoHideAnimation, 0) << "cleared when the command returns";
    EXPECT_EQ(provider->AnimBusy, 0);
    // The callback writes to a local of this test, and the restore below is a WM_SYSCOMMAND as
    // well, so it is taken off first.
    recorder.OnMessage = nullptr;

    SendMessageA(Wnd(), WM_SYSCOMMAND, SC_RESTORE | 1, 0);
    RunUntilIdle();
    EXPECT_FALSE(IsIconic(Wnd()));
    RECT r = WindowRect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right - r.left, 300);
    ASSERT_TRUE(provider->SkinData()->LookCache);
    EXPECT_EQ(provider->SkinData()->LookCache->Width(), 300) << "the frame is painted again";
}

TEST_F(ProviderCommands, MaximizeAndRestoreClearTheHotMaximizeButton) {
    Show();
    // Maximize comes first so that the restore has a zoomed window to bring back. The hot state is
    // planted by hand before each command, so finding it cleared is the command's doing.
    for (WPARAM command : {WPARAM(SC_MAXIMIZE), WPARAM(SC_RESTORE)}) {
        SCOPED_TRACE(command);
        provider->HotHitCode = HTMAXBUTTON;
        provider->MaxButton.State = 1;
        SendMessageA(Wnd(), WM_SYSCOMMAND, command | 3, 0);
        RunUntilIdle();
        EXPECT_EQ(IsZoomed(Wnd()) != 0, command == SC_MAXIMIZE);
        EXPECT_NE(provider->HotHitCode, HTMAXBUTTON);
        EXPECT_EQ(provider->MaxButton.State, 0);
    }
}

// A move that brings an edge closer than SnapBuffer to the work area's edge puts it on that edge.
TEST_F(ProviderCommands, SnappingAtNineButNotAtTenPixels) {
    Show();
    provider->ScreenSnap = true;
    const RECT a = WorkArea();
    const int w = 300, h = 200;
    struct Case {
        const char* what;
        int x, y;               // asked for
        int snappedX, snappedY; // got
    };
    // With a work area ending at 1000, asking for x = 691 puts the right edge at 991, 9 short, and
    // the form lands at 700. Asking for 690 leaves it at 690. The other coordinate is 300 in each
    // row, so a row tries one edge.
    const Case cases[] = {
        {"right, 9 away", a.right - w - 9, 300, a.right - w, 300},
        {"right, 10 away", a.right - w - 10, 300, a.right - w - 10, 300},
        {"bottom, 9 away", 300, a.bottom - h - 9, 300, a.bottom - h},
        {"bottom, 10 away", 300, a.bottom - h - 10, 300, a.bottom - h - 10},
        {"left, 9 away", a.left + 9, 300, a.left, 300},
        {"left, 10 away", a.left + 10, 300, a.left + 10, 300},
        {"top, 9 away", 300, a.top + 9, 300, a.top},
        {"top, beyond by 9", 300, a.top - 9, 300, a.top},
        {"top, 10 away", 300, a.top + 10, 300, a.top + 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A plain SetBounds is enough to snap; no mouse drag is involved. The width is checked
        // too, since a snap has to shift the form and not stretch it.
        form->SetBounds(c.x, c.y, w, h);
        RECT r = WindowRect();
        EXPECT_EQ(r.left, c.snappedX);
        EXPECT_EQ(r.top, c.snappedY);
        EXPECT_EQ(r.right - r.left, w);
    }
    provider->ScreenSnap = false;
    form->SetBounds(a.right - w - 9, 300, w, h);
    EXPECT_EQ(WindowRect().left, a.right - w - 9) << "ScreenSnap off";
}

TEST_F(ProviderCommands, WindowMenuOffersSizeOnlyToASizeableNormalForm) {
    struct Case {
        vcl::TFormBorderStyle border;
        bool maximized;
        bool sizeEnabled;
    };
    for (Case c : {Case{vcl::bsSizeable, false, true}, Case{vcl::bsSizeable, true, false},
                   Case{vcl::bsDialog, false, false}}) {
        SCOPED_TRACE(int(c.border) * 10 + c.maximized);
        Show(c.border);
        if (c.maximized)
            SendMessageA(Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        // A menu with just the Size item stands in for the window menu. What makes the provider
        // treat it as one is the high word of lParam: 1 here, 0 in the second message.
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, SC_SIZE, "Size");
        SendMessageA(Wnd(), WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(0, 1));
        EXPECT_EQ((GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED) == 0, c.sizeEnabled);
        EXPECT_TRUE(recorder.Saw(WM_INITMENUPOPUP));
        // Another popup is left as it is.
        EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_ENABLED);
        SendMessageA(Wnd(), WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(0, 0));
        EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) & MF_GRAYED, 0u);
        DestroyMenu(menu);
        // Each round shows a form with another border, so this one is freed and the pointer
        // cleared before the next Show.
        form->Free();
        form = nullptr;
    }
}

// The skin-design tool's requests: 1 closes the form, 3 is the form's own, 4 is answered, others ignored.
TEST_F(ProviderCommands, DesignToolRequests) {
    Show();
    struct Case {
        WPARAM request;
        LRESULT answer;
        bool saved;
    };
    // Request 1 is kept out of this table and sent last, because it hides the form the other
    // requests still need. The recorder is cleared per round so that Saw speaks of the current
    // request alone.
    for (Case c : {Case{4, 1, false}, Case{3, 0, true}, Case{2, 0, false}, Case{9, 0, false}}) {
        SCOPED_TRACE(c.request);
        recorder.Clear();
        EXPECT_EQ(SendMessageA(Wnd(), 0xA400, c.request, 0), c.answer);
        EXPECT_EQ(recorder.Saw(0xA400), c.saved);
        EXPECT_TRUE(form->Visible());
    }
    SendMessageA(Wnd(), 0xA400, 1, 0);
    RunUntilIdle();
    EXPECT_FALSE(form->Visible()) << "closed";
}

// Alt+Space opens the system menu below the caption icon, and its items act.
TEST_F(ProviderCommands, AltSpaceOpensTheSystemMenuBelowTheIcon) {
    for (bool skinnedPopups : {true, false}) {
        SCOPED_TRACE(skinnedPopups);
        skin->Manager()->SetSkinnedPopups(skinnedPopups);
        Show();
        // The key presses go to the focused window, so the form takes the focus before Alt+Space.
        form->SetFocus();
        RunUntilIdle();
        const vcl::TPoint origin = provider->WindowOrigin();
        {
            PopupWatch watch({VK_ESCAPE});
            platform::testing::PressKeys("Alt+Space");
            // Stops the test if no menu came up, since Where() would then still be 0,0 and the
            // comparisons would mean nothing. The inner block ends this watch before the next one
            // installs its own handler.
            ASSERT_TRUE(watch.Opened());
            EXPECT_EQ(watch.Where().x, origin.x + provider->FrameWidthOf(false));
            EXPECT_EQ(watch.Where().y, origin.y + provider->InnerBorderSize(true) +
                                           provider->IconRect().Height() +
                                           provider->InnerFrameWidthOf(false));
        }
        RunUntilIdle();
        EXPECT_FALSE(IsIconic(Wnd()));
        {
            // Down from the top: Restore, Move, Size, Minimize.
            PopupWatch watch({VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
            platform::testing::PressKeys("Alt+Space");
            EXPECT_TRUE(watch.Opened());
        }
        RunUntilIdle();
        EXPECT_TRUE(IsIconic(Wnd())) << "Minimize acted";
        form->Free();
        form = nullptr;
    }
}

// A wheel turn the form leaves unanswered goes to the windowed control under the cursor.
TEST_F(ProviderCommands, UnansweredWheelGoesToTheControlUnderTheCursor) {
    // The form is made but not yet shown, so that the panel is in place when its window appears.
    Make();
    auto* panel = vcl::New<vcl::TPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(20, 20, 100, 80);
    int turned = 0;
    panel->OnMouseWheel = [&](vcl::TObject*, vcl::TShiftState, int Delta, vcl::TPoint, bool& Handled) {
        turned += Delta;
        Handled = true;
    };
    form->Show();
    RunUntilIdle();
    // In the panel's own coordinates, well inside its 100 x 80 area. Adding 200 to x later gives
    // 250, past the panel's right edge.
    POINT p{50, 50};
    ClientToScreen(panel->Handle(), &p);
    SetCursorPos(p.x, p.y);
    // The high word of wParam is the turn, 120 being one notch. The handler adds up what it gets,
    // so a total still at 120 after the second turn shows that turn did not reach the panel.
    form->Perform(vcl::CM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(p.x, p.y));
    EXPECT_EQ(turned, 120);
    // Outside the panel nothing takes it.
    SetCursorPos(p.x + 200, p.y);
    EXPECT_EQ(form->Perform(vcl::CM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(p.x + 200, p.y)), 0);
    EXPECT_EQ(turned, 120);
}

TEST_F(ProviderCommands, ARecreatedWindowStaysThePreviewWindow) {
    Show();
    // Recreating the window gives the form a new handle, so the recorded one has to follow it. The
    // variable is global and is cleared at the end for the tests that come after.
    skin::PreviewWindow = Wnd();
    form->RecreateWnd();
    RunUntilIdle();
    EXPECT_EQ(skin::PreviewWindow, form->Handle());
    skin::PreviewWindow = nullptr;
}

TEST_F(ProviderCommands, AChangedMenuIsMeasuredAndPaintedAgain) {
    Show();
    // The three fields start at values other than the expected ones, so each has to be changed by
    // the message for the test to pass.
    provider->MenuRows = 1;
    provider->MenuDirty = 0;
    provider->SkinData()->LookStale = false;
    form->Perform(vcl::CM_MENUCHANGED, 0, 0);
    EXPECT_EQ(provider->MenuRows, -1);
    EXPECT_EQ(provider->MenuDirty, 1);
    EXPECT_TRUE(provider->SkinData()->LookStale);
    EXPECT_TRUE(recorder.Saw(vcl::CM_MENUCHANGED));
}

} // namespace
