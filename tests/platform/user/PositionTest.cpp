// Geometry and window states: SetWindowPos messages and flags, z-order, ShowWindow commands, minimized,
// maximized and restored windows with their placement, and coordinates between windows.
#include "UserTest.h"

#include <gmock/gmock.h>

using namespace usertest;
using ::testing::ElementsAre;

namespace {

using Position = UserTest;

// Passed to Names() where a test compares or searches geometry messages; no expected list contains
// these, so how much a window paints does not decide the result.
const std::vector<UINT> kPainting = {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_GETTEXT, WM_GETICON};

// The cases share one window and each starts from the rectangle the previous one left, so their
// order matters. From 0,0 at 100x100 the window goes to 20,30 at 120x90, then to 40,30, then to
// 150x90; that is why 40,30,150,90 counts as "same place".
TEST_F(Position, SetWindowPosTellsWhatChangedInOrder) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        int x, y, cx, cy;
        UINT flags;
        // The exact sequence: an extra, missing or reordered message fails the case.
        Names expected;
    } cases[] = {
        {"move and size",
         20,
         30,
         120,
         90,
         SWP_NOZORDER | SWP_NOACTIVATE,
         {"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_MOVE", "WM_SIZE"}},
        {"move only",
         40,
         30,
         0,
         0,
         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
         {"WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED", "WM_MOVE"}},
        {"size only",
         0,
         0,
         150,
         90,
         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE,
         {"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED", "WM_SIZE"}},
        {"same place",
         40,
         30,
         150,
         90,
         SWP_NOZORDER | SWP_NOACTIVATE,
         {"WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED"}},
        {"frame changed",
         0,
         0,
         0,
         0,
         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE,
         {"WM_WINDOWPOSCHANGING", "WM_NCCALCSIZE", "WM_WINDOWPOSCHANGED"}},
        {"not asked first",
         10,
         10,
         0,
         0,
         SWP_NOSIZE | SWP_NOZORDER | SWP_NOSENDCHANGING | SWP_NOACTIVATE,
         {"WM_WINDOWPOSCHANGED", "WM_MOVE"}},
    };
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    // Works off what creation left pending, so that it does not end up in the first case's record.
    platform::user::PumpMessages();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spy::Get().Clear();
        EXPECT_TRUE(SetWindowPos(w, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
        // Read before the queue is pumped, so the list holds what arrived during the SetWindowPos
        // call itself.
        EXPECT_EQ(Spy::Get().Names(w, kPainting), c.expected);
        platform::user::PumpMessages();
    }
    // WM_WINDOWPOSCHANGED reports the flags as they came out: what did not change is marked unchanged.
    Spy::Get().Clear();
    // The last case left the window at 10,10 with 150x90, so this request keeps the position and
    // changes the size alone.
    SetWindowPos(w, nullptr, 10, 10, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    auto changed = Spy::Get().For(w, WM_WINDOWPOSCHANGED);
    // Assert rather than expect, here and for WM_SIZE, because size[0] below needs an element to
    // exist.
    ASSERT_EQ(changed.size(), 1u);
    auto size = Spy::Get().For(w, WM_SIZE);
    ASSERT_EQ(size.size(), 1u);
    EXPECT_EQ(size[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // The frame takes 8 pixels of the width and 27 of the height, leaving a client area of
    // 292x173, with the width in the low word and the height in the high word.
    EXPECT_EQ(size[0].lParam, MAKELPARAM(300 - 8, 200 - 8 - 19));
}

TEST_F(Position, WindowPosChangingMayRewriteTheRequest) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    // The handler sees each message before the request is carried out, and lParam points at the
    // live WINDOWPOS, so edits made here change what SetWindowPos then does.
    Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM lp, LRESULT&) {
        if (m == WM_WINDOWPOSCHANGING) {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lp);
            wp->cx = std::min(wp->cx, 150); // a size limit
            wp->flags |= SWP_NOMOVE;        // and no moving at all
        }
        // False with the result untouched: the handler edits the structure but does not answer the
        // message in place of the normal processing.
        return false;
    };
    Spy::Get().Clear();
    // Asks for 400x80 at 50,60. The width is cut to min(400, 150) = 150, the height stays 80, and
    // the added SWP_NOMOVE drops the new position, giving 0,0,150,80.
    SetWindowPos(w, nullptr, 50, 60, 400, 80, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.bottom, 80);
    // A move was asked for, yet none took place, so WM_MOVE must not be sent.
    EXPECT_TRUE(Spy::Get().For(w, WM_MOVE).empty());
}

TEST_F(Position, ZOrderFollowsInsertAfterAmongSiblings) {
    HWND p = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND a = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p);
    HWND b = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p);
    HWND c = Create(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, p);
    // Lists the children of p from the top of the z-order to the bottom, by starting at
    // GetTopWindow and following GW_HWNDNEXT until it returns null.
    auto order = [&] {
        std::vector<HWND> out;
        for (HWND h = GetTopWindow(p); h; h = GetWindow(h, GW_HWNDNEXT)) {
            out.push_back(h);
        }
        return out;
    };
    // A new child goes beneath its existing siblings, so creation order is also top-to-bottom
    // order.
    EXPECT_THAT(order(), ElementsAre(a, b, c));
    // With these flags the zeros passed for position and size are ignored and only the z-order can
    // change.
    const UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, keep);
    EXPECT_THAT(order(), ElementsAre(b, c, a));
    // The insert-after window ends up directly above the moved one: from b, c, a, placing b after
    // c gives c, b, a.
    SetWindowPos(b, c, 0, 0, 0, 0, keep);
    EXPECT_THAT(order(), ElementsAre(c, b, a));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, keep);
    EXPECT_THAT(order(), ElementsAre(a, c, b));
    // SWP_NOZORDER ignores the insert-after window; topmost means nothing to a child.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, keep | SWP_NOZORDER);
    EXPECT_THAT(order(), ElementsAre(a, c, b));
    // For a child HWND_TOPMOST acts like HWND_TOP: b rises above its siblings but does not gain
    // WS_EX_TOPMOST.
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, keep);
    EXPECT_THAT(order(), ElementsAre(b, a, c));
    EXPECT_FALSE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // With the order b, a, c, the GetWindow relations must agree with the walk done by order().
    EXPECT_EQ(GetWindow(b, GW_HWNDFIRST), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(p, GW_CHILD), b);
}

TEST_F(Position, ShowWindowCommands) {
    struct Case {
        const char* what;
        int cmd;
        // The state expected after the command. A minimized window still counts as visible:
        // SW_MINIMIZE gives visible and iconic, but not active.
        bool visible, active, iconic, zoomed;
    } cases[] = {
        {"normal", SW_SHOWNORMAL, true, true, false, false},
        {"show", SW_SHOW, true, true, false, false},
        {"no activate", SW_SHOWNOACTIVATE, true, false, false, false},
        {"as it is", SW_SHOWNA, true, false, false, false},
        {"minimized", SW_SHOWMINIMIZED, true, true, true, false},
        {"minimized, not active", SW_SHOWMINNOACTIVE, true, false, true, false},
        {"minimize", SW_MINIMIZE, true, false, true, false},
        {"maximized", SW_SHOWMAXIMIZED, true, true, false, true},
        {"hide", SW_HIDE, false, false, false, false},
    };
    // Holds the activation before each command, so that an active w afterwards shows the command
    // itself activated it.
    HWND other = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 0, 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = Create(WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
        SetActiveWindow(other);
        // Drops the messages from creation and activation, leaving the count of WM_SHOWWINDOW
        // below to the ShowWindow call alone.
        Spy::Get().Clear();
        EXPECT_FALSE(ShowWindow(w, c.cmd)); // it was hidden
        EXPECT_EQ(IsWindowVisible(w) != 0, c.visible);
        EXPECT_EQ(GetActiveWindow() == w, c.active);
        EXPECT_EQ(IsIconic(w) != 0, c.iconic);
        EXPECT_EQ(IsZoomed(w) != 0, c.zoomed);
        auto shown = Spy::Get().For(w, WM_SHOWWINDOW);
        // Hiding a window that is already hidden changes nothing, so that case expects no
        // WM_SHOWWINDOW, while every other case expects one.
        ASSERT_EQ(shown.size(), c.visible ? 1u : 0u);
        if (c.visible) {
            EXPECT_EQ(shown[0].wParam, static_cast<WPARAM>(TRUE));
            // Shown now: a second call answers that it was visible.
            EXPECT_TRUE(ShowWindow(w, SW_SHOWNA));
            Spy::Get().Clear();
            // The return value is the visibility before the call, so hiding a shown window answers
            // TRUE.
            EXPECT_TRUE(ShowWindow(w, SW_HIDE));
            EXPECT_THAT(Spy::Get().Names(w, kPainting), ::testing::Contains("WM_SHOWWINDOW"));
            EXPECT_FALSE(IsWindowVisible(w));
        }
        DestroyWindow(w);
    }
    // An active icon has no focus; its keys come as system keys, and Enter restores it.
    HWND w = Create(WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
    ShowWindow(w, SW_SHOWMINIMIZED);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), nullptr);
    // Injected keys wait in the queue; the icon is restored when PumpMessages below dispatches
    // them, not at the moment of injection.
    platform::user::InjectKey(VK_RETURN, true);
    platform::user::InjectKey(VK_RETURN, false);
    platform::user::PumpMessages();
    EXPECT_FALSE(IsIconic(w));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
}

TEST_F(Position, MinimizeMaximizeRestoreAndThePlacement) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200, 150);
    // Maximized: the frame lies outside the work area.
    Spy::Get().Clear();
    // Sent rather than posted, so the window is already maximized when the call returns and its
    // rectangle can be read at once.
    SendMessageA(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, -4);
    EXPECT_EQ(r.top, -4);
    // The work area is 1024x738 and the frame sticks out 4 pixels on each side, giving -4,-4 to
    // 1028,742.
    EXPECT_EQ(r.right, 1024 + 4);
    EXPECT_EQ(r.bottom, 738 + 4);
    auto size = Spy::Get().For(w, WM_SIZE);
    ASSERT_FALSE(size.empty());
    // Looks at the last WM_SIZE, the one that tells the final state, without fixing how many were
    // sent.
    EXPECT_EQ(size.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    EXPECT_FALSE(Spy::Get().For(w, WM_GETMINMAXINFO).empty());

    WINDOWPLACEMENT wp = {};
    // GetWindowPlacement needs the structure's size filled in before the call. The same wp serves
    // the later calls, so the length stays valid for them.
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(w, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.left, 10);
    // Maximizing leaves the normal rectangle alone: top 20 plus height 150 is still 170.
    EXPECT_EQ(wp.rcNormalPosition.bottom, 170);

    // Minimized from maximized, it restores to maximized, then to its normal rectangle.
    SendMessageA(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(IsIconic(w));
    GetWindowPlacement(w, &wp);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // This flag is what remembers that the window was maximized, and so decides where the first
    // SC_RESTORE leads.
    EXPECT_EQ(wp.flags, static_cast<UINT>(WPF_RESTORETOMAXIMIZED));
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_TRUE(IsZoomed(w));
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 210);

    // SetWindowPlacement: a new normal rectangle and state at once.
    wp.flags = 0;
    // The rest of wp still comes from the earlier query; its flags were cleared above because they
    // held WPF_RESTORETOMAXIMIZED.
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = {100, 100, 400, 300};
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    EXPECT_TRUE(IsZoomed(w));
    // While the window is maximized the new normal rectangle is merely stored; restoring makes it
    // visible in GetWindowRect.
    ShowWindow(w, SW_RESTORE);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 300);
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = {50, 60, 150, 160};
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.right, 150);

    // SC_CLOSE asks with WM_CLOSE, whose default destroys the window.
    Spy::Get().Clear();
    SendMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(Spy::Get().For(w, WM_CLOSE).size(), 1u);
    // WM_CLOSE is handled inside the SendMessageA call, so the handle is already invalid here.
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(Position, CreatedMaximizedOrMinimizedButHiddenStaysHidden) {
    HWND other = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 0, 100, 100);
    struct Case {
        DWORD style;
        bool visible, zoomed, iconic;
    } cases[] = {
        {WS_MAXIMIZE, false, true, false},
        {WS_MINIMIZE, false, false, true},
        {WS_MAXIMIZE | WS_VISIBLE, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Cleared before Create, because the WM_SHOWWINDOW counted below is sent during creation.
        Spy::Get().Clear();
        HWND w = Create(WS_OVERLAPPEDWINDOW | c.style, 10, 10, 200, 150);
        EXPECT_EQ(IsWindowVisible(w) != 0, c.visible);
        EXPECT_EQ(IsZoomed(w) != 0, c.zoomed);
        EXPECT_EQ(IsIconic(w) != 0, c.iconic);
        EXPECT_EQ(Spy::Get().For(w, WM_SHOWWINDOW).size(), c.visible ? 1u : 0u);
        EXPECT_EQ(GetActiveWindow() == w, c.visible);
        // Its normal rectangle is the one it was created with.
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof wp;
        GetWindowPlacement(w, &wp);
        EXPECT_EQ(wp.rcNormalPosition.left, 10);
        EXPECT_EQ(wp.rcNormalPosition.right, 210);
        DestroyWindow(w);
        // Gives the activation back to the other window, so that the next case can again tell
        // whether creation took it.
        SetActiveWindow(other);
    }
}

TEST_F(Position, MinimizedWindowsWithoutATaskbarButtonAreParked) {
    HWND main = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 300);
    HWND one = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100, main);
    HWND two = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 100, main);
    // Has no owner; the tool window style alone keeps it off the taskbar and so makes it park.
    HWND tool = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60, 200, 100, nullptr, WS_EX_TOOLWINDOW);
    struct Case {
        HWND hwnd;
        // Slots are 160x24 and are handed out in the order of minimizing, so the order of the
        // cases matters: the lefts are 0, 160 and 320, and the top is 738 - 24 = 714.
        RECT parked;
    } cases[] = {
        // Owned windows park at the bottom left of the work area, side by side.
        {one, {0, 738 - 24, 160, 738}},
        {two, {160, 738 - 24, 320, 738}},
        {tool, {320, 738 - 24, 480, 738}},
        // A window with a taskbar button leaves the screen.
        {main, {-32000, -32000, -32000 + 160, -32000 + 24}},
    };
    for (const Case& c : cases) {
        SendMessageA(c.hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        RECT r;
        GetWindowRect(c.hwnd, &r);
        EXPECT_EQ(r.left, c.parked.left);
        EXPECT_EQ(r.top, c.parked.top);
        EXPECT_EQ(r.right, c.parked.right);
        EXPECT_EQ(r.bottom, c.parked.bottom);
        WINDOWPLACEMENT wp = {};
        wp.length = sizeof wp;
        GetWindowPlacement(c.hwnd, &wp);
        // The placement reports the corner where the icon was parked, including -32000 for the
        // window that left the screen.
        EXPECT_EQ(wp.ptMinPosition.x, c.parked.left);
        EXPECT_EQ(wp.ptMinPosition.y, c.parked.top);
    }
    // A parked window keeps its place when minimized again; restoring brings back the normal rectangle.
    ShowWindow(one, SW_RESTORE);
    RECT r;
    GetWindowRect(one, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 120);
    // Slot 0 is taken up again, although the windows beside it stayed parked meanwhile.
    ShowWindow(one, SW_MINIMIZE);
    GetWindowRect(one, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 738 - 24);
}

TEST_F(Position, CoordinatesBetweenWindowsAndPointsToWindows) {
    // The one-pixel border puts the client origin at 101,51 on the screen; the sums below start
    // from there.
    HWND top = Create(WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 50, 200, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 10, 20, 50, 50, top);
    HWND hidden = Create(WS_CHILD, 100, 20, 50, 50, top);
    HWND disabled = Create(WS_CHILD | WS_VISIBLE | WS_DISABLED, 100, 100, 50, 50, top);
    POINT pt = {0, 0};
    ClientToScreen(child, &pt);
    EXPECT_EQ(pt.x, 100 + 1 + 10);
    EXPECT_EQ(pt.y, 50 + 1 + 20);
    ScreenToClient(top, &pt);
    EXPECT_EQ(pt.x, 10);
    EXPECT_EQ(pt.y, 20);
    POINT pts[2] = {{0, 0}, {5, 5}};
    // Null stands for the screen. Each point moves by 111,71, so 5,5 becomes 116,76, and the
    // return value packs that shift into its low and high words.
    int delta = MapWindowPoints(child, nullptr, pts, 2);
    EXPECT_EQ(pts[1].x, 116);
    EXPECT_EQ(pts[1].y, 76);
    EXPECT_EQ(LOWORD(delta), 111);
    EXPECT_EQ(HIWORD(delta), 71);
    MapWindowPoints(nullptr, child, pts, 2);
    EXPECT_EQ(pts[0].x, 0);

    struct Case {
        POINT pt; // client coordinates of top
        UINT flags;
        HWND expected;
    } cases[] = {
        {{15, 25}, CWP_ALL, child},          {{110, 25}, CWP_ALL, hidden},
        {{110, 25}, CWP_SKIPINVISIBLE, top}, {{110, 110}, CWP_ALL, disabled},
        {{110, 110}, CWP_SKIPDISABLED, top}, {{300, 300}, CWP_ALL, nullptr},
    };
    // The point 110,25 lies in the hidden child: CWP_ALL finds it, while skipping invisible
    // children leaves top itself. The point 300,300 is outside the client area of top, so the
    // answer is null rather than top.
    for (const Case& c : cases) {
        EXPECT_EQ(ChildWindowFromPointEx(top, c.pt, c.flags), c.expected) << c.pt.x << "," << c.pt.y;
    }
    // WindowFromPoint goes through disabled children to their parent and ignores hidden ones.
    EXPECT_EQ(WindowFromPoint(POINT{100 + 1 + 15, 50 + 1 + 25}), child);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 1 + 110, 50 + 1 + 25}), top);
    EXPECT_EQ(WindowFromPoint(POINT{100 + 1 + 110, 50 + 1 + 110}), top);
    // No window covers this point, and the answer is null, not a desktop window.
    EXPECT_EQ(WindowFromPoint(POINT{900, 700}), nullptr);
}

TEST_F(Position, SetParentKeepsThePositionNumbersInTheNewParent) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Create(WS_POPUP | WS_VISIBLE, 200, 50, 100, 100);
    HWND c = Create(WS_CHILD | WS_VISIBLE, 10, 20, 30, 30, a);
    Spy::Get().Clear();
    // Returns the previous parent. The child keeps 10,20 as its position within the parent, so on
    // the screen it moves from 10,20 to 210,70.
    EXPECT_EQ(SetParent(c, b), a);
    EXPECT_EQ(GetParent(c), b);
    EXPECT_TRUE(IsChild(b, c));
    EXPECT_FALSE(IsChild(a, c));
    EXPECT_EQ(GetTopWindow(a), nullptr);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.left, 210);
    EXPECT_EQ(r.top, 70);
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_FALSE(Spy::Get().For(c, WM_WINDOWPOSCHANGED).empty());
    // It paints where it now is.
    platform::user::PumpMessages();
    EXPECT_EQ(WindowFromPoint(POINT{215, 75}), c);
    // The old place now belongs to the former parent, since the child no longer covers it.
    EXPECT_EQ(WindowFromPoint(POINT{15, 25}), a);
    // A window cannot go inside itself.
    EXPECT_EQ(SetParent(b, c), nullptr);
}

TEST_F(Position, EnableWindowTellsTheWindowAndAnswersTheOldState) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    Spy::Get().Clear();
    // The result tells whether the window was disabled before, not whether the call succeeded.
    EXPECT_FALSE(EnableWindow(w, FALSE)); // was enabled
    EXPECT_TRUE(EnableWindow(w, FALSE));  // already disabled: nothing sent
    EXPECT_TRUE(EnableWindow(w, TRUE));
    EXPECT_FALSE(EnableWindow(w, TRUE));
    // Disabled, the window loses the focus it had.
    EXPECT_THAT(Spy::Get().Names(w), ElementsAre("WM_CANCELMODE", "WM_KILLFOCUS", "WM_ENABLE", "WM_ENABLE"));
    // Four calls but two changes of state, hence two WM_ENABLE messages: first FALSE, then TRUE.
    auto enable = Spy::Get().For(w, WM_ENABLE);
    EXPECT_EQ(enable[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(enable[1].wParam, static_cast<WPARAM>(TRUE));
}

} // namespace
