// The move and size loops, driven by input scripts on the virtual clock: each time the loop has nothing to
// do, the idle handler plays the next step of the script.
#include "UserTest.h"

#include <gmock/gmock.h>

using namespace usertest;
using ::testing::ElementsAre;

namespace {

// Drag blocks until the modal loop has ended, so a test has to construct its Script first. The
// loop plays the steps while Drag is still pumping.
class MoveSize : public UserTest {
protected:
    // Starts a drag with a press at (x, y) and runs the loop the press starts.
    void Drag(int x, int y) {
        // The cursor is moved first because the press takes effect where the cursor is. Pumping
        // then dispatches the press, which on the caption or a sizing edge enters the loop.
        platform::user::InjectMouseMove(x, y);
        platform::user::InjectMouseButton(0, true);
        platform::user::PumpMessages();
    }
    static RECT Rect(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return r;
    }
};

// The window moves by the distance between the press and the last mouse position: (200, 140) minus
// (150, 110) is (50, 30), so (100, 100) becomes (150, 130).
TEST_F(MoveSize, FullDragMoveFollowsTheMouseAndTellsTheWindow) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    SetTimer(w, 1, 20, nullptr);
    platform::user::PumpMessages();
    Spy::Get().Clear();
    Script script({MoveTo(160, 115), MoveTo(170, 120), MoveTo(200, 140), Button(false)});
    Drag(150, 110);
    EXPECT_FALSE(script.Overran());
    RECT r = Rect(w);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.right - r.left, 200);
    // The listed messages are left out of the result, as hit tests, painting and timers would
    // break up the sequence. WM_TIMER is checked separately below.
    std::vector<std::string> names =
        Spy::Get().Names(w, {WM_NCHITTEST, WM_NCMOUSEMOVE, WM_SETCURSOR, WM_GETTEXT, WM_NCPAINT,
                             WM_ERASEBKGND, WM_PAINT, WM_TIMER, WM_GETMINMAXINFO});
    std::vector<std::string> expected = {"WM_NCLBUTTONDOWN", "WM_SYSCOMMAND", "WM_ENTERSIZEMOVE"};
    // One group of four messages is expected for each of the three MoveTo steps.
    for (int i = 0; i < 3; ++i) {
        for (const char* m : {"WM_MOVING", "WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED", "WM_MOVE"}) {
            expected.push_back(m);
        }
    }
    expected.push_back("WM_CAPTURECHANGED");
    expected.push_back("WM_EXITSIZEMOVE");
    EXPECT_EQ(names, expected);
    // The low four bits of the command carry the hit code, which tells a mouse drag from a plain
    // SC_MOVE sent for the keyboard.
    EXPECT_EQ(Spy::Get().For(w, WM_SYSCOMMAND)[0].wParam, static_cast<WPARAM>(SC_MOVE + HTCAPTION));
    // Timers kept firing inside the loop.
    EXPECT_FALSE(Spy::Get().For(w, WM_TIMER).empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

// Moving from (150, 110) to (163, 90) is +13 and -20, so WM_MOVING proposes left 113 and top 80.
// The handler snaps left to 125, and WM_WINDOWPOSCHANGING, which comes later, raises top to 120.
TEST_F(MoveSize, TheWindowMayChangeTheRectangleOnTheWay) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    static std::vector<RECT> proposed;
    proposed.clear();
    Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        if (m == WM_MOVING) {
            auto* r = reinterpret_cast<RECT*>(lp);
            proposed.push_back(*r);
            // Snap to a 25-pixel grid horizontally.
            int width = r->right - r->left;
            // Adding 12 before the integer division rounds to the nearest multiple: (113 + 12) /
            // 25 * 25 = 125.
            r->left = (r->left + 12) / 25 * 25;
            // The right edge follows the left one, otherwise the snap would change the width.
            r->right = r->left + width;
        }
        if (m == WM_WINDOWPOSCHANGING) {
            // Never above y = 120.
            auto* wp = reinterpret_cast<WINDOWPOS*>(lp);
            // With SWP_NOMOVE set, y carries no position and must be left alone.
            if (!(wp->flags & SWP_NOMOVE) && wp->y < 120) {
                wp->y = 120;
            }
        }
        // The changes travel back through the structures behind lParam, so the messages still go
        // on to default handling.
        return false;
    };
    Script script({MoveTo(163, 90), Button(false)});
    Drag(150, 110);
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(proposed[0].left, 113);
    EXPECT_EQ(proposed[0].top, 80);
    EXPECT_EQ(proposed[0].right, 313);
    RECT r = Rect(w);
    EXPECT_EQ(r.left, 125);
    EXPECT_EQ(r.top, 120);
}

// The last mouse position would have put the window at (200, 250), so (100, 100) shows that Escape
// undoes the whole drag, not just its last step.
TEST_F(MoveSize, EscapeGoesBackToWhereItStarted) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Spy::Get().Clear();
    Script script({MoveTo(200, 200), MoveTo(250, 260), Key(VK_ESCAPE)});
    Drag(150, 110);
    RECT r = Rect(w);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(Spy::Get().For(w, WM_EXITSIZEMOVE).size(), 1u);
    EXPECT_FALSE(script.Overran()); // the key ended it, the button still down
    // Escape ended the loop without a release, so the simulated button has to be let go here.
    platform::user::InjectMouseButton(0, false);
}

TEST_F(MoveSize, SizingKeepsTheOppositeEdgeAndTheTrackingLimits) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        if (m == WM_GETMINMAXINFO) {
            auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
            mmi->ptMinTrackSize = {150, 120};
            mmi->ptMaxTrackSize = {260, 400};
        }
        return false;
    };
    struct Case {
        const char* what;
        POINT press;
        POINT to;
        RECT expected;
        WPARAM edge;
    } cases[] = {
        {"right edge, wider than allowed", {299, 150}, {400, 150}, {100, 100, 360, 250}, WMSZ_RIGHT},
        {"left edge", {100, 150}, {130, 150}, {130, 100, 300, 250}, WMSZ_LEFT},
        {"left edge, narrower than allowed", {100, 150}, {200, 150}, {150, 100, 300, 250}, WMSZ_LEFT},
        {"bottom-right corner", {299, 249}, {279, 229}, {100, 100, 280, 230}, WMSZ_BOTTOMRIGHT},
        {"top edge, lower than allowed", {200, 100}, {200, 200}, {100, 130, 300, 250}, WMSZ_TOP},
    };
    // Limits hold the dragged edge while the opposite one stays put. Right edge: 300 + 101 would
    // be 401, but a width of 260 stops it at 360. Left edge: a width of 100 is too small, so left
    // becomes 300 - 150 = 150. Top edge: 250 - 120 = 130.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The window is put back to its starting rectangle, because the expected values assume it.
        SetWindowPos(w, nullptr, 100, 100, 200, 150, SWP_NOZORDER);
        platform::user::PumpMessages();
        // The second and third cases press the same point. A second of virtual time keeps those
        // presses further apart than the usual double-click time of 500 ms.
        platform::clock::Advance(1000);
        Spy::Get().Clear();
        Script script({MoveTo(c.to.x, c.to.y), Button(false)});
        Drag(c.press.x, c.press.y);
        RECT r = Rect(w);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        auto sizing = Spy::Get().For(w, WM_SIZING);
        // The script moves the mouse once per case, so there is a single WM_SIZING, and asserting
        // the count guards the index below.
        ASSERT_EQ(sizing.size(), 1u);
        EXPECT_EQ(sizing[0].wParam, c.edge);
    }
}

TEST_F(MoveSize, OutlineDragInvertsTheFrameAndMovesOnceAtTheEnd) {
    // It starts as TRUE so that reading FALSE proves the query wrote the value.
    BOOL full = TRUE;
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    EXPECT_FALSE(full);
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    platform::user::PumpMessages();
    uint32_t before = ScreenPixel(400, 300);
    static uint32_t during = 0;
    Spy::Get().Clear();
    // The third step samples the screen after the last move and before the release, the only time
    // at which the outline lies at its final place. The offset is (300, 200), so its corner is at
    // (400, 300).
    Script script(
        {MoveTo(250, 210), MoveTo(450, 310), [] { during = ScreenPixel(400, 300); }, Button(false)});
    Drag(150, 110);
    // The outline's top-left corner lay on (400, 300) during the drag, inverted.
    EXPECT_EQ(during, (~before) & 0xFFFFFF);
    // Both moves are announced with WM_MOVING, but the window itself changes place just once, on
    // release.
    EXPECT_EQ(Spy::Get().For(w, WM_WINDOWPOSCHANGED).size(), 1u);
    EXPECT_EQ(Spy::Get().For(w, WM_MOVING).size(), 2u);
    RECT r = Rect(w);
    EXPECT_EQ(r.left, 400);
    EXPECT_EQ(r.top, 300);
    platform::user::PumpMessages();
    // Nothing is left of the outline at its first place.
    COLORREF desktop = GetSysColor(COLOR_BACKGROUND);
    // The first move put the outline at (200, 200), so its right edge ran through x = 399. That
    // column is just left of the window's final place, so the desktop must show there.
    EXPECT_EQ(ScreenPixel(399, 250), static_cast<uint32_t>((GetRValue(desktop) << 16) |
                                                           (GetGValue(desktop) << 8) | GetBValue(desktop)));
}

TEST_F(MoveSize, KeyboardMoveUsesTheArrowsAndEnter) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    platform::user::PumpMessages();
    Script script({Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_DOWN), Key(VK_RETURN)});
    // Without a hit code in the low bits this starts the keyboard loop. An arrow moves the window
    // by 8 pixels: two to the right give 16, one down gives 8.
    SendMessageA(w, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_FALSE(script.Overran());
    RECT r = Rect(w);
    EXPECT_EQ(r.left, 116);
    EXPECT_EQ(r.top, 108);
    // The cursor was put in the middle of the caption and followed the keys.
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 200 + 16);
    EXPECT_EQ(pt.y, 113 + 8);
}

TEST_F(MoveSize, KeyboardSizeTakesTheEdgeOfTheFirstArrow) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    platform::user::PumpMessages();
    Spy::Get().Clear();
    Script script({Key(VK_RIGHT), Key(VK_RIGHT), Key(VK_RETURN)});
    SendMessageA(w, WM_SYSCOMMAND, SC_SIZE, 0);
    EXPECT_FALSE(script.Overran());
    RECT r = Rect(w);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    // The first arrow both chooses the right edge and counts as a step, so two presses add 16.
    EXPECT_EQ(r.right, 300 + 16);
    EXPECT_EQ(r.bottom, 250);
    auto sizing = Spy::Get().For(w, WM_SIZING);
    ASSERT_FALSE(sizing.empty());
    EXPECT_EQ(sizing[0].wParam, static_cast<WPARAM>(WMSZ_RIGHT));
    // Escape puts it back.
    Script back({Key(VK_UP), Key(VK_UP), Key(VK_ESCAPE)});
    SendMessageA(w, WM_SYSCOMMAND, SC_SIZE, 0);
    EXPECT_FALSE(back.Overran());
    r = Rect(w);
    EXPECT_EQ(r.top, 100);
    // Escape restores the rectangle from the start of this second loop, so the 16 pixels gained in
    // the first one remain.
    EXPECT_EQ(r.right, 316);
}

TEST_F(MoveSize, MaximizedWindowsDoNotMoveAndFixedOnesDoNotSize) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    Spy::Get().Clear();
    // No script is set up here, since the command must return without entering a loop.
    SendMessageA(w, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_TRUE(Spy::Get().For(w, WM_ENTERSIZEMOVE).empty());
    // This style has a caption but no WS_THICKFRAME, so there is no edge to size.
    HWND fixed = Create(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 100, 200, 150);
    SendMessageA(fixed, WM_SYSCOMMAND, SC_SIZE, 0);
    EXPECT_TRUE(Spy::Get().For(fixed, WM_ENTERSIZEMOVE).empty());
}

} // namespace
