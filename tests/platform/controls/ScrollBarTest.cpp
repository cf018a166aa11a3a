/*
 * Checks scroll bars as separate controls, as size grips and as the standard bars of a window.
 * Input is injected as mouse or key events, and the WM_HSCROLL and WM_VSCROLL messages that result
 * are read back from the recorded notes. A press on an arrow or on the thumb is held inside a loop
 * of the bar's own, so whatever must happen during it is queued with Answer beforehand, in the
 * order it should run. The bar only reports what the user did; its position changes when a test
 * sets it.
 */
#include "tests/platform/controls/ControlsTest.h"

using namespace ctltest;

namespace {

class ScrollBarTest : public ControlsTest {
protected:
    // A horizontal bar 200 pixels long: arrows of 16, a track of 168.
    HWND Bar(DWORD style = SBS_HORZ, int min = 0, int max = 100, UINT page = 0, int pos = 0) {
        Host();
        // SBS_HORZ is zero and cannot be tested for, so a bar counts as horizontal whenever
        // SBS_VERT is absent.
        const bool vertical = (style & SBS_VERT) != 0;
        HWND b = Control(WC_SCROLLBARA, "", style, 20, 20, vertical ? 16 : 200, vertical ? 200 : 16, 70);
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, min, max, page, pos, 0};
        SetScrollInfo(b, SB_CTL, &si, TRUE);
        Pump();
        // Cleared last, so that a test sees only the messages its own actions cause.
        Notes().clear();
        return b;
    }
    std::vector<int> ScrollCodes(UINT msg = WM_HSCROLL) const {
        std::vector<int> out;
        // Keeps the order of arrival, which the tests compare along with the codes.
        for (const Note& n : NotesOf(msg)) {
            out.push_back(n.code);
        }
        return out;
    }
    static SCROLLBARINFO BarInfo(HWND b) {
        SCROLLBARINFO info = {};
        info.cbSize = sizeof info;
        // OBJID_CLIENT asks about a window that is itself a scroll bar; the bars on a window's
        // edge have identifiers of their own, such as OBJID_VSCROLL.
        GetScrollBarInfo(b, OBJID_CLIENT, &info);
        return info;
    }
};

} // namespace

TEST_F(ScrollBarTest, RangeAndPositionMessagesKeepThePositionInRange) {
    HWND b = Bar();
    // The rows build on one another, since each starts from the position the row before it left.
    // Setting 500 answers 40 and leaves 100, so the next row answers 100. The range 10 to 20 then
    // lifts position 0 to 10.
    struct Case {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        int pos;
    } cases[] = {
        {SBM_SETPOS, 40, FALSE, 0, 40},         // answers the old position
        {SBM_SETPOS, 500, TRUE, 40, 100},       // clamped to the range
        {SBM_SETPOS, WPARAM(-5), TRUE, 100, 0}, //
        {SBM_SETRANGE, 10, 20, 0, 10},          // the position follows the range
        {SBM_SETRANGEREDRAW, 0, 50, 10, 10},    //
        {SBM_SETPOS, 50, FALSE, 10, 50},        //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageA(b, c.msg, c.wParam, c.lParam), c.result) << "message " << c.msg;
        EXPECT_EQ(SendMessageA(b, SBM_GETPOS, 0, 0), c.pos) << "message " << c.msg;
    }
    int lo = -1, hi = -1;
    SendMessageA(b, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 50);
    // A page narrows the positions the thumb can take to max - page + 1.
    SCROLLINFO si = {sizeof si, SIF_PAGE, 0, 0, 11, 0, 0};
    // The position was 50, and 50 - 11 + 1 = 40 is now the last one allowed. SetScrollInfo returns
    // the position after that adjustment.
    EXPECT_EQ(SetScrollInfo(b, SB_CTL, &si, TRUE), 40);
    SCROLLINFO got = {sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(b, SB_CTL, &got));
    EXPECT_EQ(got.nMin, 0);
    EXPECT_EQ(got.nMax, 50);
    EXPECT_EQ(got.nPage, 11u);
    EXPECT_EQ(got.nPos, 40);
    EXPECT_EQ(GetScrollPos(b, SB_CTL), 40);
    si = {sizeof si, SIF_PAGE, 0, 0, 500, 0, 0};
    SetScrollInfo(b, SB_CTL, &si, TRUE);
    GetScrollInfo(b, SB_CTL, &got);
    // The range 0 to 50 holds 51 positions, so a page of 500 is cut to 51. That leaves 50 - 51 + 1
    // = 0 as the only position.
    EXPECT_EQ(got.nPage, 51u) << "a page is at most the whole range";
    EXPECT_EQ(got.nPos, 0);
}

TEST_F(ScrollBarTest, ClicksSendScrollCodesToTheParentAndTheParentMovesTheThumb) {
    HWND b = Bar(SBS_HORZ, 0, 100, 20, 0);
    const SCROLLBARINFO info = BarInfo(b);
    EXPECT_EQ(info.dxyLineButton, GetSystemMetrics(SM_CXHSCROLL));
    EXPECT_EQ(info.xyThumbTop, 16);
    // The thumb takes the page's share of the track: 20 of 101 units over 168 pixels gives 33,
    // rounded down. It therefore covers 16 to 49 while the position is 0.
    EXPECT_EQ(info.xyThumbBottom - info.xyThumbTop, 20 * 168 / 101);
    struct Case {
        // Of the 200 pixels, 5 and 195 lie in the arrows and 150 lies in the track to the right of
        // the thumb.
        int x;
        int code;
    } cases[] = {{5, SB_LINELEFT}, {195, SB_LINERIGHT}, {150, SB_PAGERIGHT}};
    for (const Case& c : cases) {
        Notes().clear();
        Click(b, c.x, 8);
        Advance(1000);
        EXPECT_EQ(ScrollCodes(), (std::vector<int>{c.code, SB_ENDSCROLL})) << "at " << c.x;
        ASSERT_FALSE(NotesOf(WM_HSCROLL).empty());
        EXPECT_EQ(NotesOf(WM_HSCROLL)[0].from, b) << "the bar is named in lParam";
    }
    EXPECT_EQ(SendMessageA(b, SBM_GETPOS, 0, 0), 0) << "the bar does not move itself";
    // At position 0 the thumb covers x = 30. Moving it to the right leaves free track there, so
    // the same point now means a page to the left.
    SetScrollPos(b, SB_CTL, 80, TRUE);
    Notes().clear();
    Click(b, 30, 8);
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_PAGELEFT, SB_ENDSCROLL}));
    // The keyboard, when it has the focus.
    SetFocus(b);
    Notes().clear();
    // Home and End give SB_LEFT and SB_RIGHT. Each key closes with its own SB_ENDSCROLL, just as a
    // click does.
    for (int vk : {VK_RIGHT, VK_LEFT, VK_NEXT, VK_PRIOR, VK_HOME, VK_END}) {
        Key(vk);
    }
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL, SB_LINELEFT, SB_ENDSCROLL,
                                               SB_PAGERIGHT, SB_ENDSCROLL, SB_PAGELEFT, SB_ENDSCROLL, SB_LEFT,
                                               SB_ENDSCROLL, SB_RIGHT, SB_ENDSCROLL}));
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsItsCodeOnTheClock) {
    HWND b = Bar(SBS_VERT);
    MouseMove(b, 8, 195);
    // While the press waits for the next repeat the clock runs on; the button comes up after 500 ms.
    const int64_t start = platform::clock::NowMs();
    // The callback queues itself again until the time is up, so it needs a named std::function it
    // can capture. That object has to outlive Pump, during which it is called.
    std::function<void()> hold = [&] {
        if (platform::clock::NowMs() - start >= 500) {
            platform::user::InjectMouseButton(0, false);
        } else {
            Answer(hold);
        }
    };
    Answer(hold);
    platform::user::InjectMouseButton(0, true);
    Pump();
    // A first delay of 400 ms, then a repeat every 50 ms.
    EXPECT_EQ(ScrollCodes(WM_VSCROLL),
              (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
    // The codes fall at 0, 400, 450 and 500 ms, and the release follows at 500.
    EXPECT_EQ(platform::clock::NowMs() - start, 500);
    // The bar must give up the mouse capture once the button is up.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsAtItsPosition) {
    HWND b = Bar(SBS_HORZ, 0, 100, 20, 0);
    const SCROLLBARINFO info = BarInfo(b);
    const int thumbMiddle = (info.xyThumbTop + info.xyThumbBottom) / 2;
    // The thumb is 33 pixels long, which leaves 168 - 33 = 135 pixels for it to travel. The
    // numbers of the drag below rest on this.
    ASSERT_EQ(168 - (info.xyThumbBottom - info.xyThumbTop), 135);
    int trackSeen = -1;
    POINT origin = {0, 0};
    // Injected moves take screen coordinates, whereas MouseDown takes coordinates within the bar.
    ClientToScreen(b, &origin);
    Answer([&] {
        // 45 of the 135 free pixels: a third of the 81 positions.
        platform::user::InjectMouseMove(origin.x + thumbMiddle + 45, origin.y + 8);
    });
    Answer([&] {
        // SIF_TRACKPOS gives the place of the thumb under the mouse, which differs from nPos while
        // a drag is going on.
        SCROLLINFO si = {sizeof si, SIF_TRACKPOS | SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(b, SB_CTL, &si);
        trackSeen = si.nTrackPos;
        EXPECT_EQ(si.nPos, 0) << "the position stays until the parent sets it";
        // Far past the end: the thumb stops at the last position.
        platform::user::InjectMouseMove(origin.x + 400, origin.y + 8);
    });
    Answer([] { platform::user::InjectMouseButton(0, false); });
    // The three answers above must already be queued, because the press starts the drag and the
    // last of them ends it.
    MouseDown(b, thumbMiddle, 8);
    // 45 of 135 pixels is a third, and a third of the last position, 100 - 20 + 1 = 81, is 27.
    EXPECT_EQ(trackSeen, 27);
    std::vector<std::pair<int, int>> seen;
    for (const Note& n : NotesOf(WM_HSCROLL)) {
        seen.push_back({n.code, n.pos});
    }
    EXPECT_EQ(seen,
              (std::vector<std::pair<int, int>>{
                  {SB_THUMBTRACK, 27}, {SB_THUMBTRACK, 81}, {SB_THUMBPOSITION, 81}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBarTest, DisabledArrowsAndDisabledBarsIgnoreTheMouse) {
    HWND b = Bar();
    EXPECT_TRUE(SendMessageA(b, SBM_ENABLE_ARROWS, ESB_DISABLE_LEFT, 0));
    EXPECT_FALSE(SendMessageA(b, SBM_ENABLE_ARROWS, ESB_DISABLE_LEFT, 0)) << "no change";
    // In rgstate, element 0 describes the bar as a whole and element 1 its left or upper arrow.
    EXPECT_EQ(BarInfo(b).rgstate[1], DWORD(STATE_SYSTEM_UNAVAILABLE));
    Click(b, 5, 8);
    EXPECT_TRUE(ScrollCodes().empty());
    Advance(1000);
    // Only the left arrow was disabled, so the right one must still send its codes.
    Click(b, 195, 8);
    EXPECT_EQ(ScrollCodes(), (std::vector<int>{SB_LINERIGHT, SB_ENDSCROLL}));
    Notes().clear();
    EnableWindow(b, FALSE);
    Advance(1000);
    Click(b, 195, 8);
    EXPECT_TRUE(ScrollCodes().empty());
    EXPECT_TRUE(BarInfo(b).rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
}

TEST_F(ScrollBarTest, SizeGripSizesItsTopLevelWindow) {
    HWND host = Host();
    SetWindowLongA(host, GWL_STYLE, GetWindowLongA(host, GWL_STYLE) | WS_THICKFRAME);
    // A changed frame style takes effect only after SWP_FRAMECHANGED. The client area is measured
    // after this, since the new frame may alter it and the grip is placed by it.
    SetWindowPos(host, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    RECT client;
    GetClientRect(host, &client);
    HWND grip = Control(WC_SCROLLBARA, "", SBS_SIZEGRIP, client.right - 16, client.bottom - 16, 16, 16, 71);
    RECT before;
    GetWindowRect(host, &before);
    POINT o = {0, 0};
    ClientToScreen(grip, &o);
    // The grip is pressed at 8,8, so this is a drag of 30 to the right and 20 down. The window
    // must grow by just that, with its left edge unmoved.
    Answer([&] { platform::user::InjectMouseMove(o.x + 8 + 30, o.y + 8 + 20); });
    Answer([] { platform::user::InjectMouseButton(0, false); });
    MouseDown(grip, 8, 8);
    RECT after;
    GetWindowRect(host, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left + 30);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top + 20);
    EXPECT_EQ(after.left, before.left);
    EXPECT_TRUE(ScrollCodes().empty() && ScrollCodes(WM_VSCROLL).empty());
}

TEST_F(ScrollBarTest, StandardBarsOfAnyWindowShowWhenNeededAndScrollTheWindow) {
    Host(300, 200);
    // An ordinary child window, not a scroll bar control, which starts without either scroll
    // style.
    HWND w = Control("Host", "", 0, 10, 10, 200, 150, 90);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 200);
    SCROLLINFO none = {sizeof none, SIF_ALL, 0, 0, 0, 0, 0};
    EXPECT_FALSE(GetScrollInfo(w, SB_VERT, &none)) << "no bar yet";
    // A range larger than the page shows the bar, inside the window.
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &client);
    // The bar takes its width from the client area while the window keeps its outer size.
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    SCROLLBARINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &info));
    RECT wr;
    GetWindowRect(w, &wr);
    EXPECT_EQ(info.rcScrollBar.left, wr.right - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(info.rcScrollBar.bottom, wr.bottom);
    EXPECT_EQ(info.rgstate[0], 0u);

    // A press on the lower arrow tells the window itself, with no bar named.
    Notes().clear();
    // The rectangle in SCROLLBARINFO is in screen coordinates, so it can be used for the injected
    // move without conversion.
    platform::user::InjectMouseMove(info.rcScrollBar.left + 8, info.rcScrollBar.bottom - 4);
    platform::user::InjectMouseButton(0, true);
    platform::user::InjectMouseButton(0, false);
    Pump();
    ASSERT_EQ(ScrollCodes(WM_VSCROLL), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(NotesOf(WM_VSCROLL)[0].from, nullptr);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 95, TRUE), 0);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 90) << "max less page plus one";

    // A range that fits hides the bar again, unless it is only to be disabled.
    si = {sizeof si, SIF_RANGE | SIF_PAGE, 0, 5, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    // With this flag a bar that is not needed stays visible and is marked unavailable instead of
    // being hidden.
    si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    ASSERT_TRUE(GetScrollBarInfo(w, OBJID_VSCROLL, &info));
    EXPECT_TRUE(info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}
