// Input routing: mouse activation, capture, transparent hits, disabled windows, double-clicks, mouse
// tracking, the keyboard with its system keys, key state, the wheel, SendInput and cursors.
#include "UserTest.h"

#include <gmock/gmock.h>

using namespace usertest;
using ::testing::ElementsAre;

namespace {

// Injects mouse and keyboard events, lets the pump route them, and checks which windows received
// which messages, in what order and with what parameters. Injection only queues an event, so the
// log may be cleared before or after it, as long as that happens before the pump. Time comes from
// a clock the tests advance themselves, which makes double-click and hover limits exact.
// Activation, focus and capture are shared by all windows of a test, so the order in which windows
// are created decides who is active when the input arrives.
class Input : public UserTest {
protected:
    static void Move(int x, int y) { platform::user::InjectMouseMove(x, y); }
    static void Press(int button = 0) { platform::user::InjectMouseButton(button, true); }
    static void Release(int button = 0) { platform::user::InjectMouseButton(button, false); }
    // The whole click is queued before the pump, so a modal loop started by the press can end on
    // the release. Button 0 is the left one and 1 the right one.
    static void Click(int x, int y, int button = 0) {
        Move(x, y);
        Press(button);
        Release(button);
        platform::user::PumpMessages();
    }
    // Unlike Click this does not pump, so the caller can still clear the log before the keys are
    // routed.
    static void Key(int vk) {
        platform::user::InjectKey(vk, true);
        platform::user::InjectKey(vk, false);
    }
    // The list names the messages to leave out: text and icon queries, painting, positioning and
    // capture changes would otherwise get in the way of exact sequences.
    static std::vector<std::string> Mouse(HWND hwnd) {
        return Spy::Get().Names(hwnd, {WM_GETTEXT, WM_GETICON, WM_NCPAINT, WM_ERASEBKGND, WM_PAINT,
                                       WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_CAPTURECHANGED});
    }
};

TEST_F(Input, ClickOnAnInactiveWindowActivatesItBeforeTheButtonMessage) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The window created last is the active one, so the click on the first window has an
    // activation to perform.
    HWND b = Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    platform::user::PumpMessages();
    ASSERT_EQ(GetActiveWindow(), b);
    // The move is pumped on its own and then cleared, so the sequence below belongs to the press
    // alone.
    Move(20, 30);
    platform::user::PumpMessages();
    Spy::Get().Clear();
    Press();
    platform::user::PumpMessages();
    // The window is asked before it is activated, and the button message comes last, when the
    // window already has the focus.
    EXPECT_THAT(Mouse(a), ElementsAre("WM_NCHITTEST", "WM_MOUSEACTIVATE", "WM_NCACTIVATE", "WM_ACTIVATE",
                                      "WM_SETFOCUS", "WM_SETCURSOR", "WM_LBUTTONDOWN"));
    auto activate = Spy::Get().For(a, WM_ACTIVATE);
    // WA_CLICKACTIVE tells the window that a mouse click activated it, not a call or the keyboard.
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_CLICKACTIVE);
    auto down = Spy::Get().For(a, WM_LBUTTONDOWN);
    // The key flags describe the state after the event, so the button just pressed is already
    // included.
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>(MK_LBUTTON));
    EXPECT_EQ(down[0].lParam, MAKELPARAM(20, 30));
    auto mouseActivate = Spy::Get().For(a, WM_MOUSEACTIVATE);
    // The low word carries the hit code and the high word the message that will follow if the
    // window lets it through.
    EXPECT_EQ(mouseActivate[0].lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(GetActiveWindow(), a);
    Release();
}

TEST_F(Input, MouseActivateAnswersDecideActivationAndDelivery) {
    // Activation and delivery are independent: the four answers cover each combination of the two.
    struct Case {
        LRESULT answer;
        bool activates;
        bool delivered;
    } cases[] = {{MA_ACTIVATE, true, true},
                 {MA_ACTIVATEANDEAT, true, false},
                 {MA_NOACTIVATE, false, true},
                 {MA_NOACTIVATEANDEAT, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
        HWND b = Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
        // A static is initialised only once, so the value is assigned separately on each pass; the
        // lambda reads it without a capture.
        static LRESULT answer;
        answer = c.answer;
        Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
            if (m == WM_MOUSEACTIVATE) {
                r = answer;
                return true;
            }
            return false;
        };
        Spy::Get().Clear();
        Click(50, 50);
        EXPECT_EQ(GetActiveWindow() == a, c.activates);
        EXPECT_EQ(!Spy::Get().For(a, WM_LBUTTONDOWN).empty(), c.delivered);
        // The handler goes before the windows do. Fresh windows on the next pass make the second
        // one active again, so each answer starts from the same state.
        Spy::Get().handler = nullptr;
        DestroyWindow(a);
        DestroyWindow(b);
    }
}

TEST_F(Input, ChildMouseActivationAsksTheParentFirst) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top);
    // This third window takes the activation away, so the click in the child has to bring its
    // top-level window back.
    Create(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
    Spy::Get().Clear();
    Click(20, 20);
    auto childAsk = Spy::Get().For(child, WM_MOUSEACTIVATE);
    auto parentAsk = Spy::Get().For(top, WM_MOUSEACTIVATE);
    ASSERT_EQ(childAsk.size(), 1u);
    ASSERT_EQ(parentAsk.size(), 1u);
    // The default procedure of the child passes the question up; wParam names the top-level window
    // that would be activated, not the child.
    EXPECT_EQ(parentAsk[0].wParam, reinterpret_cast<WPARAM>(top));
    EXPECT_EQ(GetActiveWindow(), top);
    // Only the activation goes to the top-level window. The button message still belongs to the
    // child under the mouse.
    EXPECT_EQ(Spy::Get().For(child, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(Input, CaptureTakesEveryMouseMessageInClientCoordinates) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 100, 100, 100, 100);
    HWND b = Create(WS_POPUP | WS_VISIBLE, 300, 100, 100, 100);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    Spy::Get().Clear();
    // This point lies over the other window. Relative to the capturing one at (100, 100) it is
    // (250, 50), beyond its own size.
    Move(350, 150);
    platform::user::PumpMessages();
    auto moves = Spy::Get().For(a, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(250, 50));
    EXPECT_TRUE(Spy::Get().For(b, WM_MOUSEMOVE).empty());
    // No hit test and no cursor question while the capture holds.
    EXPECT_TRUE(Spy::Get().For(b, WM_NCHITTEST).empty());
    EXPECT_TRUE(Spy::Get().For(a, WM_SETCURSOR).empty());
    Move(50, 50); // left of and above the window: negative client coordinates
    platform::user::PumpMessages();
    moves = Spy::Get().For(a, WM_MOUSEMOVE);
    // Each word holds a signed 16-bit value: -50 is stored as 0xFFCE, so reading it as unsigned
    // would give 65486.
    EXPECT_EQ(moves.back().lParam, MAKELPARAM(-50, -50));
    Spy::Get().Clear();
    // The previous holder is returned, and it is told who took the capture through lParam. A plain
    // release reports 0 there instead.
    EXPECT_EQ(SetCapture(b), a);
    auto changed = Spy::Get().For(a, WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].lParam, reinterpret_cast<LPARAM>(b));
    ReleaseCapture();
    EXPECT_EQ(Spy::Get().For(b, WM_CAPTURECHANGED).back().lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, TransparentHitsRegionsAndDisabledChildrenPassTheMouseOn) {
    HWND parent = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 100);
    HWND below = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent);
    HWND above = Create(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, parent);
    // Both children cover the same rectangle, so the stacking is set outright and does not rest on
    // creation order.
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND disabled = Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, 120, 10, 50, 50, parent);
    Spy::Get().handler = [above](HWND h, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (h == above && m == WM_NCHITTEST) {
            // HTTRANSPARENT makes the search go on with the next window beneath, here the sibling
            // and not directly the parent.
            r = HTTRANSPARENT;
            return true;
        }
        return false;
    };
    Spy::Get().Clear();
    Click(50, 50);
    EXPECT_EQ(Spy::Get().For(below, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(Spy::Get().For(above, WM_LBUTTONDOWN).empty());
    Spy::Get().Clear();
    // The point is inside the disabled child. A disabled child is passed over in the hit search,
    // so its parent receives the press.
    Click(130, 20);
    EXPECT_EQ(Spy::Get().For(parent, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(Spy::Get().For(disabled, WM_LBUTTONDOWN).empty());
    // A region leaves the rest of the window to what lies beneath.
    Spy::Get().handler = nullptr;
    // After a successful call the system owns the region, so the test does not delete it. Only the
    // 10 by 10 corner still belongs to the window: (5, 5) hits it and (50, 50) falls through.
    SetWindowRgn(above, CreateRectRgn(0, 0, 10, 10), FALSE);
    Spy::Get().Clear();
    Click(5, 5);
    Click(50, 50);
    EXPECT_EQ(Spy::Get().For(above, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Spy::Get().For(below, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(Input, PressesInChildrenAreToldToTheParentsFirst) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    HWND mid = Create(WS_CHILD | WS_VISIBLE, 10, 10, 150, 150, top);
    HWND leaf = Create(WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, mid);
    Spy::Get().Clear();
    // The windows start at 100, 110 and 130 on both axes, so the point is (40, 50) in the outer
    // window, (30, 40) in the middle one and (10, 20) in the innermost.
    Click(140, 150, 1);
    std::vector<std::string> order;
    // The log is shared by all windows, so walking it gives the order across them, which separate
    // queries for each window would lose.
    for (const Entry& e : Spy::Get().Log()) {
        if (e.msg == WM_PARENTNOTIFY || e.msg == WM_RBUTTONDOWN) {
            order.push_back(std::string(e.hwnd == top ? "top:" : e.hwnd == mid ? "mid:" : "leaf:") + Name(e));
        }
    }
    EXPECT_THAT(order, ElementsAre("mid:WM_PARENTNOTIFY", "top:WM_PARENTNOTIFY", "leaf:WM_RBUTTONDOWN"));
    auto toMid = Spy::Get().For(mid, WM_PARENTNOTIFY);
    ASSERT_EQ(toMid.size(), 1u);
    // The low word names the mouse message that is about to reach the child.
    EXPECT_EQ(LOWORD(toMid[0].wParam), static_cast<WORD>(WM_RBUTTONDOWN));
    // Each parent gets the position in its own client coordinates, so the two notifications for
    // one press differ.
    EXPECT_EQ(toMid[0].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(Spy::Get().For(top, WM_PARENTNOTIFY)[0].lParam, MAKELPARAM(40, 50));
    // WS_EX_NOPARENTNOTIFY on the child keeps it to itself.
    SetWindowLongA(leaf, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY);
    Spy::Get().Clear();
    Click(140, 150);
    EXPECT_TRUE(Spy::Get().For(nullptr, WM_PARENTNOTIFY).empty());
    EXPECT_EQ(Spy::Get().For(leaf, WM_LBUTTONDOWN).size(), 1u);
}

TEST_F(Input, ClickThroughLayeredWindowsReachWhatIsBelow) {
    HWND below = Create(WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    HWND veil = Create(WS_POPUP, 0, 0, 200, 200, nullptr, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOPMOST);
    // The attributes are set while the window is still hidden, because a layered window is not
    // drawn until it has them. An alpha of 128 is about half of 255.
    ASSERT_TRUE(SetLayeredWindowAttributes(veil, 0, 128, LWA_ALPHA));
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(veil, SW_SHOWNA);
    // A window off to the side takes the activation, so the click through the veil has something
    // to change.
    HWND other = Create(WS_POPUP | WS_VISIBLE, 300, 0, 50, 50);
    ASSERT_EQ(GetActiveWindow(), other);
    Spy::Get().Clear();
    Click(50, 50);
    EXPECT_THAT(Mouse(below),
                ::testing::IsSupersetOf({"WM_MOUSEACTIVATE", "WM_LBUTTONDOWN", "WM_LBUTTONUP"}));
    // The window is skipped before any question is put to it, so not even a hit test is logged.
    EXPECT_TRUE(Mouse(veil).empty());
    EXPECT_EQ(GetActiveWindow(), below);
    // Without WS_EX_TRANSPARENT the layered window takes the mouse itself.
    SetWindowLongA(veil, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TOPMOST);
    Spy::Get().Clear();
    Click(60, 60);
    EXPECT_EQ(Spy::Get().For(veil, WM_LBUTTONDOWN).size(), 1u);
    EXPECT_TRUE(Spy::Get().For(below, WM_LBUTTONDOWN).empty());
}

TEST_F(Input, ADisabledWindowGetsNoButtonAndBringsItsModalPopupForward) {
    HWND owner = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    HWND modal = Create(WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 100, 100, owner);
    HWND other = Create(WS_POPUP | WS_VISIBLE, 400, 0, 100, 100);
    // The owner is disabled after its popup exists, and the unrelated window stays active, so only
    // the click can bring the popup forward.
    EnableWindow(owner, FALSE);
    ASSERT_EQ(GetActiveWindow(), other);
    Spy::Get().Clear();
    // The point is inside the owner but outside the popup, which ends at 150, and left of the
    // unrelated window at 400.
    Click(200, 250);
    EXPECT_TRUE(Spy::Get().For(owner, WM_LBUTTONDOWN).empty());
    // Every mouse event over it only asks for the cursor, with HTERROR.
    std::vector<WORD> asked;
    for (const Entry& e : Spy::Get().For(owner, WM_SETCURSOR)) {
        // The low word is the hit code and the high word the mouse message, which is how the
        // default procedure can tell a press from a move.
        EXPECT_EQ(LOWORD(e.lParam), static_cast<WORD>(HTERROR));
        asked.push_back(HIWORD(e.lParam));
    }
    EXPECT_THAT(asked, ElementsAre(WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP));
    EXPECT_TRUE(Spy::Get().For(owner, WM_NCMOUSEMOVE).empty());
    // The activation goes to the enabled popup, not to the disabled owner that was clicked.
    EXPECT_EQ(GetActiveWindow(), modal);
}

TEST_F(Input, DoubleClicksAreDecidedAtInputLevel) {
    // The rows sit on both sides of each limit. 500 ms still counts and 501 does not; a distance
    // of 2 pixels counts and 3 does not.
    struct Case {
        const char* what;
        const char* cls;
        int dt;   // ms between the clicks
        int dx;   // pixels between the clicks
        bool dbl; // the second press is a double-click
    } cases[] = {{"quick and still", "SpyDbl", 200, 0, true},
                 {"at the time limit", "SpyDbl", 500, 0, true},
                 {"too slow", "SpyDbl", 501, 0, false},
                 {"moved within the box", "SpyDbl", 100, 2, true},
                 {"moved out of the box", "SpyDbl", 100, 3, false},
                 {"class without CS_DBLCLKS", "Spy", 100, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, c.cls);
        Spy::Get().Clear();
        Click(50, 50);
        platform::clock::Advance(c.dt);
        Click(50 + c.dx, 50);
        // A double-click message replaces the second press and is not sent in addition to it, so
        // the two counts always add up to 2.
        EXPECT_EQ(Spy::Get().For(w, WM_LBUTTONDOWN).size(), c.dbl ? 1u : 2u);
        EXPECT_EQ(Spy::Get().For(w, WM_LBUTTONDBLCLK).size(), c.dbl ? 1u : 0u);
        DestroyWindow(w);
        // Without this gap the first click of the next row, at the same place, could pair with the
        // last click of this one.
        platform::clock::Advance(1000);
    }
}

TEST_F(Input, CaptionDoubleClickAfterAMoveLoopMaximizes) {
    // The first click enters the move loop, which eats its release; the second is still a double-click.
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    platform::user::PumpMessages();
    Spy::Get().Clear();
    // The point is 10 pixels below the top edge, in the caption. The queued release ends the move
    // loop at once, so one enter and one exit are logged.
    Click(200, 110);
    EXPECT_EQ(Spy::Get().For(w, WM_ENTERSIZEMOVE).size(), 1u);
    EXPECT_EQ(Spy::Get().For(w, WM_EXITSIZEMOVE).size(), 1u);
    // 100 ms is well within the 500 ms limit, so the second press pairs with the first even though
    // the loop took the release.
    platform::clock::Advance(100);
    Click(200, 110);
    auto dbl = Spy::Get().For(w, WM_NCLBUTTONDBLCLK);
    ASSERT_EQ(dbl.size(), 1u);
    EXPECT_EQ(dbl[0].wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_TRUE(IsZoomed(w));
    // And the next double-click restores it.
    platform::clock::Advance(1000);
    RECT r;
    // Maximizing moved the caption, so the clicks are measured from the present edges.
    GetWindowRect(w, &r);
    Click(r.left + 100, r.top + 10);
    platform::clock::Advance(100);
    Click(r.left + 100, r.top + 10);
    EXPECT_FALSE(IsZoomed(w));
}

TEST_F(Input, MouseLeaveAndHoverTracking) {
    // The border adds one non-client pixel on each side, so client coordinates are one less than
    // screen ones here: (51, 50) is reported as (50, 49).
    HWND w = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 100, 100);
    Move(50, 50);
    platform::user::PumpMessages();
    TRACKMOUSEEVENT tme = {sizeof tme, TME_LEAVE | TME_HOVER, w, HOVER_DEFAULT};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // The query fills the structure with the request in force. HOVER_DEFAULT comes back as the
    // actual time, 400 ms.
    TRACKMOUSEEVENT query = {sizeof query, TME_QUERY, nullptr, 0};
    TrackMouseEvent(&query);
    EXPECT_EQ(query.hwndTrack, w);
    EXPECT_EQ(query.dwFlags, static_cast<DWORD>(TME_LEAVE | TME_HOVER));
    EXPECT_EQ(query.dwHoverTime, 400u);
    Spy::Get().Clear();
    // Moving a little keeps the hover time running; it comes once the mouse rested 400 ms.
    platform::clock::Advance(300);
    Move(51, 50);
    // 300 + 99 = 399 ms is one short; the next millisecond completes the 400. Had the one-pixel
    // move restarted the count, nothing would come until 700.
    platform::user::AdvanceAndPump(99);
    EXPECT_TRUE(Spy::Get().For(w, WM_MOUSEHOVER).empty());
    platform::user::AdvanceAndPump(1);
    auto hover = Spy::Get().For(w, WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].lParam, MAKELPARAM(50, 49));
    // Onto the border: the client area is left.
    Move(0, 50);
    platform::user::PumpMessages();
    EXPECT_EQ(Spy::Get().For(w, WM_MOUSELEAVE).size(), 1u);
    // Non-client tracking ends when the mouse goes back to the client area.
    tme = {sizeof tme, TME_LEAVE | TME_NONCLIENT, w, 0};
    TrackMouseEvent(&tme);
    Move(50, 50);
    platform::user::PumpMessages();
    EXPECT_EQ(Spy::Get().For(w, WM_NCMOUSELEAVE).size(), 1u);
    // Asked for a window the mouse is not over, the leave comes at once.
    HWND elsewhere = Create(WS_POPUP | WS_VISIBLE, 300, 300, 10, 10);
    tme = {sizeof tme, TME_LEAVE, elsewhere, 0};
    TrackMouseEvent(&tme);
    // The leave travels through the queue even when it is due at once, so it has to be pumped
    // before it can be seen.
    platform::user::PumpMessages();
    EXPECT_EQ(Spy::Get().For(elsewhere, WM_MOUSELEAVE).size(), 1u);
}

TEST_F(Input, KeysGoToTheFocusOrAsSystemKeysToTheActiveWindow) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(child);
    Spy::Get().Clear();
    Key('Q');
    platform::user::PumpMessages();
    auto down = Spy::Get().For(child, WM_KEYDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].wParam, static_cast<WPARAM>('Q'));
    EXPECT_EQ(down[0].lParam & 0xFFFF, 1); // repeat count
    // Bit 30 says the key was down before and bit 31 that it is now going up; a release carries
    // both.
    EXPECT_EQ(Spy::Get().For(child, WM_KEYUP)[0].lParam & 0xC0000000, static_cast<LPARAM>(0xC0000000));
    // Without a focus window the active window gets system keys.
    SetFocus(nullptr);
    Spy::Get().Clear();
    Key('Q');
    platform::user::PumpMessages();
    EXPECT_EQ(Spy::Get().For(top, WM_SYSKEYDOWN).size(), 1u);
    EXPECT_TRUE(Spy::Get().For(child, WM_KEYDOWN).empty());
}

TEST_F(Input, AltF4ClosesTheTopLevelWindowOfTheFocus) {
    HWND top = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(child);
    platform::user::InjectKey(VK_MENU, true);
    platform::user::InjectKey(VK_F4, true);
    platform::user::InjectKey(VK_F4, false);
    platform::user::InjectKey(VK_MENU, false);
    // The keys are queued but not yet routed, so clearing here loses none of their messages.
    Spy::Get().Clear();
    platform::user::PumpMessages();
    // Alt and F4 each produce one system key press, and both go to the focus window.
    EXPECT_EQ(Spy::Get().For(child, WM_SYSKEYDOWN).size(), 2u);
    // The command goes to the top-level window although the child received the keys, and its
    // default handling then closes that window.
    auto sys = Spy::Get().For(top, WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(Input, KeyStateFollowsRetrievedMessagesAsyncStateFollowsInput) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    (void)w;
    platform::user::InjectKey(VK_SHIFT, true);
    platform::user::InjectKey(VK_CAPITAL, true);
    platform::user::InjectKey(VK_CAPITAL, false);
    // Nothing retrieved yet: only the physical state knows.
    platform::user::PumpMessages();
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    // Pressing the generic Shift key also marks the left one as down.
    EXPECT_TRUE(GetKeyState(VK_LSHIFT) & 0x8000);
    // The lowest bit is the toggle and stays on after the key is released; the highest bit would
    // mean the key is down.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1); // toggled
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    // In the byte array the down flag is 0x80, while GetKeyState reports it as 0x8000.
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);
    platform::user::InjectKey(VK_SHIFT, false);
    // The release is still waiting as input, so the state seen by the thread has not moved yet.
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    MSG m;
    // Looking without removing leaves the message in the queue. That is the point where the two
    // states differ: the asynchronous one says up, the thread's own still says down.
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); // the key reaches the queue, not yet the thread
    EXPECT_FALSE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    // Taking the message out of the queue is what brings the thread's key state up to date.
    platform::user::PumpMessages();
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(Input, WheelGoesToTheFocusAndUpToItsParents) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(child);
    Move(10, 20);
    platform::user::InjectMouseWheel(-WHEEL_DELTA);
    Spy::Get().Clear();
    platform::user::PumpMessages();
    auto wheel = Spy::Get().For(child, WM_MOUSEWHEEL);
    ASSERT_EQ(wheel.size(), 1u);
    // The distance is signed. -120 is stored as 0xFF88, so without the cast it would read as
    // 65416.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheel[0].wParam)), -WHEEL_DELTA);
    EXPECT_EQ(wheel[0].lParam, MAKELPARAM(10, 20)); // screen coordinates
    // The child does not handle the wheel, so its default procedure hands the same message to its
    // parent.
    EXPECT_EQ(Spy::Get().For(top, WM_MOUSEWHEEL).size(), 1u);
}

TEST_F(Input, SendInputFeedsTheSameQueue) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, 0, "SpyDbl");
    INPUT in[4] = {};
    in[0].type = INPUT_MOUSE;
    // Absolute positions run over a 65536-step grid whatever the screen size: 32768 * 1024 / 65536
    // = 512 across and 32768 * 768 / 65536 = 384 down.
    in[0].mi.dx = 32768;
    in[0].mi.dy = 32768;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].type = INPUT_MOUSE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].type = INPUT_KEYBOARD;
    // Only the press is sent, with Shift up, so the translated character is the lower-case letter.
    in[2].ki.wVk = 'Z';
    in[3].type = INPUT_KEYBOARD;
    // For Unicode input the character goes in the scan code field and the virtual key stays 0, as
    // the zeroed array left it.
    in[3].ki.wScan = 0xE3; // "ã"
    in[3].ki.dwFlags = KEYEVENTF_UNICODE;
    EXPECT_EQ(SendInput(4, in, sizeof(INPUT)), 4u);
    Spy::Get().Clear();
    platform::user::PumpMessages();
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 512);
    EXPECT_EQ(pt.y, 384);
    EXPECT_EQ(Spy::Get().For(w, WM_LBUTTONDOWN).size(), 1u);
    auto chars = Spy::Get().For(w, WM_CHAR);
    // One character comes from the translated key and one from the Unicode event, in the order
    // they were sent.
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('z'));
    EXPECT_EQ(chars[1].wParam, 0xE3u);
    // The size must match the structure; with a wrong one nothing is inserted and the count is 0.
    EXPECT_EQ(SendInput(1, in, 3), 0u);
}

TEST_F(Input, CursorFollowsTheHitCodeAndTheClassCursor) {
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR we = LoadCursorA(nullptr, IDC_SIZEWE);
    ASSERT_TRUE(arrow && we);
    EXPECT_NE(arrow, we);
    EXPECT_EQ(platform::user::SystemCursorId(we), 32644);
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SpyWndProc;
    wc.lpszClassName = "Beam";
    wc.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
    RegisterClassExA(&wc);
    // The sizing frame is what gives the left edge a resize hit code.
    CreateWindowExA(0, "Beam", "", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 0, 0, 100, 100, nullptr, nullptr,
                    nullptr, nullptr);
    // Column 1 lies on the left frame, where the default procedure picks the horizontal resize
    // cursor. Further in, at (50, 50), the cursor of the class is used.
    Move(1, 50);
    platform::user::PumpMessages();
    EXPECT_EQ(GetCursor(), we);
    Move(50, 50);
    platform::user::PumpMessages();
    EXPECT_EQ(GetCursor(), wc.hCursor);
    // The new position can be read back at once, without a pump.
    EXPECT_TRUE(SetCursorPos(7, 8));
    POINT pt;
    GetCursorPos(&pt);
    EXPECT_EQ(pt.x, 7);
    EXPECT_EQ(pt.y, 8);
}

TEST_F(Input, ActivationSkipsDisabledWindowsAndTellsBothSidesInOrder) {
    // The hook calls land in the same log as the messages, so their order relative to each other
    // can be checked.
    HookCbt();
    HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 0, 100, 100);
    Spy::Get().Clear();
    // The return value is the window that was active before, here the one created last.
    EXPECT_EQ(SetActiveWindow(a), b);
    std::vector<std::string> order;
    for (const Entry& e : Spy::Get().Log()) {
        if (e.hook || e.msg == WM_NCACTIVATE || e.msg == WM_ACTIVATE || e.msg == WM_SETFOCUS ||
            e.msg == WM_KILLFOCUS) {
            order.push_back(std::string(e.hwnd == a ? "a:" : e.hwnd == b ? "b:" : "?:") + Name(e));
        }
    }
    // The old focus window keeps the focus until the new active window's default procedure takes it.
    EXPECT_THAT(order, ElementsAre("a:CBT_ACTIVATE", "b:WM_NCACTIVATE", "b:WM_ACTIVATE", "a:WM_NCACTIVATE",
                                   "a:WM_ACTIVATE", "a:CBT_SETFOCUS", "b:WM_KILLFOCUS", "a:WM_SETFOCUS"));
    // Hiding the active window hands the activation to the next one that can take it.
    HWND c = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 0, 100, 100);
    EnableWindow(b, FALSE);
    // Together with the next two calls this makes the order, front to back: b disabled, c active,
    // a at the bottom.
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetActiveWindow(c);
    // The second argument is the window to stand behind, so c goes behind b. A search from the
    // front then meets the disabled b first and must pass over it.
    SetWindowPos(c, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(c, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), a);
    // The hook may refuse.
    static bool refuse;
    refuse = true;
    struct Local {
        // A nonzero result refuses the activation; other hook codes get 0 and go ahead.
        static LRESULT CALLBACK Hook(int code, WPARAM, LPARAM) { return code == HCBT_ACTIVATE && refuse; }
    };
    HHOOK hook = SetWindowsHookExA(WH_CBT, &Local::Hook, nullptr, GetCurrentThreadId());
    // The window is enabled again, so the hook is the only reason left for the activation to fail.
    EnableWindow(b, TRUE);
    EXPECT_EQ(SetActiveWindow(b), nullptr);
    EXPECT_EQ(GetActiveWindow(), a);
    // The flag is still true, so a hook left installed would go on refusing activations on this
    // thread.
    UnhookWindowsHookEx(hook);
}

TEST_F(Input, FocusMovesWithMessagesAndNeverIntoADisabledWindow) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND one = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top);
    HWND two = Create(WS_CHILD | WS_VISIBLE, 20, 0, 10, 10, top);
    SetFocus(one);
    Spy::Get().Clear();
    EXPECT_EQ(SetFocus(two), one);
    auto kill = Spy::Get().For(one, WM_KILLFOCUS);
    auto set = Spy::Get().For(two, WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    // Each side learns of the other through wParam: the loser is told who gets the focus and the
    // winner who had it.
    EXPECT_EQ(kill[0].wParam, reinterpret_cast<WPARAM>(two));
    EXPECT_EQ(set[0].wParam, reinterpret_cast<WPARAM>(one));
    EnableWindow(one, FALSE);
    // The refused call returns null and leaves the focus where it was, so no focus is lost on the
    // way.
    EXPECT_EQ(SetFocus(one), nullptr);
    EXPECT_EQ(GetFocus(), two);
    // Disabling the focus window takes the focus away; WM_ENABLE tells the window.
    Spy::Get().Clear();
    // The return value tells whether the window was disabled before the call, not whether the call
    // worked: FALSE here and TRUE when it is enabled again below.
    EXPECT_FALSE(EnableWindow(two, FALSE));
    EXPECT_EQ(GetFocus(), nullptr);
    auto enable = Spy::Get().For(two, WM_ENABLE);
    ASSERT_EQ(enable.size(), 1u);
    EXPECT_EQ(enable[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_TRUE(EnableWindow(two, TRUE));
    EXPECT_TRUE(IsWindowEnabled(two));
}

} // namespace
