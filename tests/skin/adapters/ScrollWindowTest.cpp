// A raw window with both bars under a scroll adapter: its frame, the messages the bars send, the timers
// on the virtual clock, and the painted states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/testing/Input.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Graphics.h"
#include "skin/adapters/acSBUtils_Scroll.h"
#include "skin/core/sMessages.h"
#include "skin/render/sSectionBg.h"
#include "tests/skin/kit/AdapterKit.h"

namespace {

using namespace adaptertest;
using skin::TacAdapterPtr;
using skin::TacScrollWnd;

// Drives a real child window whose bars are drawn and operated by a TacScrollWnd adapter. Make
// creates the window and attaches the adapter. Input then goes in as sent messages or simulated
// mouse moves, and the results are read from three places: the log of what got through to the
// window's own procedure, the adapter state shared by all adapters, and pixels of a bitmap the
// adapter paints. A message missing from the log was consumed by the adapter, so the log has to be
// emptied before each step that counts entries.
constexpr int32_t WindowBg = 0x00304050; // what the window answers for its background
constexpr int ChildW = 200, ChildH = 150;

struct Logged {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The window's own procedure: logs what reaches it, answers the background request with WindowBg and,
// when asked to, answers SCMD_LOCKREDRAW with 1.
struct Receiver {
    // Static because a window procedure has no object to reach. The log therefore outlives a test,
    // and SetUp and Make both clear it.
    static std::vector<Logged>& Log() {
        static std::vector<Logged> log;
        return log;
    }
    static bool& ScrollsItself() {
        static bool value = false;
        return value;
    }
    // Logging comes before any handling, so a message counts as received whatever the answer to it
    // is.
    static LRESULT CALLBACK Proc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
        Log().push_back({Msg, WParam, LParam});
        if (Msg == skin::SM_ALPHACMD) {
            const uint16_t code = skin::SkinCommandCode(WParam);
            if (code == skin::SCMD_GETPARENTBG && LParam) {
                // LParam carries a pointer to the sender's request, and the answer is written
                // straight into it. The corner test later expects this very colour in the painted
                // bitmap.
                auto& request = *reinterpret_cast<skin::TParentBgRequest*>(LParam);
                request.AnswerKind = 1;
                request.Color = WindowBg;
                return 0;
            }
            if (code == skin::SCMD_LOCKREDRAW)
                return ScrollsItself() ? 1 : 0;
            // Other skin commands end here with 0 and do not go on to DefWindowProcA.
            return 0;
        }
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
};

// Registered again in every test: the platform forgets classes between tests.
const char* ReceiverClass() {
    // A test that calls Make twice finds the class already present the second time, and the lookup
    // then skips the registration.
    WNDCLASSA wc{};
    if (!GetClassInfoA(nullptr, "ScrollReceiver", &wc)) {
        wc.lpfnWndProc = &Receiver::Proc;
        wc.lpszClassName = "ScrollReceiver";
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        RegisterClassA(&wc);
    }
    return "ScrollReceiver";
}

class ScrollWindow : public platform::testing::PlatformTest {
protected:
    // The bindings are saved before GetScrollBarInfo is cleared, so each test begins without that
    // function and sets it when it wants the system's bar state. Clearing it for good would leak
    // into other tests, since the adapter state is global.
    void SetUp() override {
        PlatformTest::SetUp();
        skin::ResetAdapterState();
        bindings_ = skin::AdapterState().Bindings;
        skin::AdapterState().Bindings.GetScrollBarInfo = nullptr;
        Receiver::Log().clear();
        Receiver::ScrollsItself() = false;
        skin_ = std::make_unique<AdapterSkin>();
        parent_ = std::make_unique<BgParent>(0, 0, 500, 400, 0x00112233);
    }
    // The adapter goes first, while its window still exists, then the child before its parent, and
    // the skin after everything that paints with it. The saved bindings are put back after the
    // reset, so the reset cannot undo them.
    void TearDown() override {
        adapter_.reset();
        if (wnd_)
            DestroyWindow(wnd_);
        parent_.reset();
        skin_.reset();
        skin::ResetAdapterState();
        skin::AdapterState().Bindings = bindings_;
        PlatformTest::TearDown();
    }

    // A child at (X, Y) with both bars, range 0..99, page 10, under a scroll adapter.
    HWND Make(int X = 20, int Y = 20, int W = ChildW, int H = ChildH, DWORD ExStyle = 0) {
        // Overwrites wnd_ without destroying an earlier window. A test that calls Make again must
        // first reset the adapter and destroy the old window itself.
        wnd_ = CreateWindowExA(ExStyle, ReceiverClass(), "", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                               X, Y, W, H, parent_->Handle(), nullptr, nullptr, nullptr);
        for (int bar : {SB_HORZ, SB_VERT}) {
            // With range 0..99 and page 10 the last position is 90, and the thumb starts right
            // after the first arrow because the position is 0. The ranges are set before the
            // adapter is attached.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
            SetScrollInfo(wnd_, bar, &si, FALSE);
        }
        adapter_ = skin::NewAdapter<TacScrollWnd>(true, wnd_, "EDIT", skin_->Manager(), nullptr);
        // Drops the messages of creation and attachment, so counts in a test start from zero.
        Receiver::Log().clear();
        return wnd_;
    }

    // A horizontal bar is as thick as it is high and a vertical one as it is wide, hence the
    // different metrics. Arrow lengths of both bars come from SM_CXHSCROLL.
    int Thick(int Bar) const { return GetSystemMetrics(Bar == SB_HORZ ? SM_CYHSCROLL : SM_CXVSCROLL); }
    int ArrowLen() const { return GetSystemMetrics(SM_CXHSCROLL); }

    // Returns a copy in order of arrival, so it does not grow with later messages. It filters by
    // any message number, and the timer and style tests use it too.
    std::vector<Logged> Scrolls(UINT Msg) const {
        std::vector<Logged> out;
        for (const Logged& l : Receiver::Log())
            if (l.msg == Msg)
                out.push_back(l);
        return out;
    }
    // The low word of WParam holds the scroll code and the high word the position, so only the low
    // word is compared.
    int CountCode(UINT Msg, int Code) const {
        int n = 0;
        for (const Logged& l : Scrolls(Msg))
            n += LOWORD(l.wParam) == Code;
        return n;
    }

    // The window painted by the adapter into a fresh 32-bit bitmap of the window's size.
    std::unique_ptr<vcl::TBitmap> Painted() {
        RECT r{};
        GetWindowRect(wnd_, &r);
        auto bmp = std::make_unique<vcl::TBitmap>();
        bmp->SetPixelFormat(vcl::pf32bit);
        bmp->SetSize(r.right - r.left, r.bottom - r.top);
        adapter_->PaintScrollFrame(bmp->Canvas()->Handle(), -1, nullptr);
        return bmp;
    }

    // Screen point in the middle of a part's span along the vertical bar.
    POINT OnVertBar(int Along) const {
        const vcl::TRect v = adapter_->VertBarRect();
        return {(v.left + v.right) / 2, v.top + Along};
    }

    skin::TacAdapterBindings bindings_;
    std::unique_ptr<AdapterSkin> skin_;
    std::unique_ptr<BgParent> parent_;
    HWND wnd_ = nullptr;
    TacAdapterPtr<TacScrollWnd> adapter_;
};

// ---- Frame ----

TEST_F(ScrollWindow, TakesTheBarsRoomItselfWithTheStyleKept) {
    // Runs once without and once with GetScrollBarInfo, since the frame must come out the same
    // either way.
    for (bool bound : {false, true}) {
        skin::AdapterState().Bindings.GetScrollBarInfo = bound ? &GetScrollBarInfo : nullptr;
        Make();
        RECT c{};
        GetClientRect(wnd_, &c);
        // The client area loses exactly one bar thickness on each side although the style bits
        // checked below are still set.
        EXPECT_EQ(c.right, ChildW - Thick(SB_VERT)) << bound;
        EXPECT_EQ(c.bottom, ChildH - Thick(SB_HORZ)) << bound;
        const LONG style = GetWindowLongA(wnd_, GWL_STYLE);
        EXPECT_TRUE(style & WS_HSCROLL);
        EXPECT_TRUE(style & WS_VSCROLL);
        EXPECT_TRUE(adapter_->HorzBar->BarVisible && adapter_->VertBar->BarVisible);

        // The style change made inside the calculation never reaches the window.
        SetWindowPos(wnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        EXPECT_EQ(Scrolls(WM_STYLECHANGED).size(), 0u);
        EXPECT_FALSE(adapter_->StyleChangeGuard);
        // One made by somebody else does.
        SetWindowLongA(wnd_, GWL_EXSTYLE, WS_EX_LEFTSCROLLBAR);
        EXPECT_EQ(Scrolls(WM_STYLECHANGED).size(), 1u);
        EXPECT_TRUE(adapter_->LeftScrollBar);
        adapter_.reset();
        DestroyWindow(wnd_);
        wnd_ = nullptr;
    }
}

TEST_F(ScrollWindow, BarWithoutRoomTakesNone) {
    // One pixel less than the horizontal bar needs. That bar is dropped and the client area keeps
    // its full height, while the vertical bar, judged by the width, stays.
    Make(20, 20, ChildW, Thick(SB_HORZ) - 1);
    RECT c{};
    GetClientRect(wnd_, &c);
    EXPECT_FALSE(adapter_->HorzBar->BarVisible);
    EXPECT_EQ(c.bottom, Thick(SB_HORZ) - 1);
    EXPECT_TRUE(adapter_->VertBar->BarVisible);
}

TEST_F(ScrollWindow, HitTestWithAndWithoutTheSystemBarState) {
    Make();
    const vcl::TRect h = adapter_->HorzBarRect(), v = adapter_->VertBarRect();
    auto hit = [&](LONG X, LONG Y) { return SendMessageA(wnd_, WM_NCHITTEST, 0, MAKELPARAM(X, Y)); };
    EXPECT_EQ(hit(h.left + 30, h.top + 2), HTHSCROLL);
    EXPECT_EQ(hit(v.left + 2, v.top + 30), HTVSCROLL);
    // The bars meet at this edge and neither covers the corner, which is painted and hit
    // separately.
    EXPECT_EQ(h.right, v.left);
    EXPECT_EQ(h.bottom - h.top, Thick(SB_HORZ));

    // Disabled by the system: seen only through GetScrollBarInfo.
    EnableScrollBar(wnd_, SB_HORZ, ESB_DISABLE_BOTH);
    EXPECT_EQ(hit(h.left + 30, h.top + 2), HTHSCROLL);
    skin::AdapterState().Bindings.GetScrollBarInfo = &GetScrollBarInfo;
    EXPECT_EQ(hit(h.left + 30, h.top + 2), HTNOWHERE);
    EXPECT_EQ(hit(v.left + 2, v.top + 30), HTVSCROLL);
}

// With the bar on the left, the horizontal bar and the client origin both move right by the
// vertical bar's thickness. Hit testing must use the moved rectangle.
TEST_F(ScrollWindow, LeftBarMovesVerticalBarAndKeepsHitting) {
    Make(20, 20, ChildW, ChildH, WS_EX_LEFTSCROLLBAR);
    RECT w{};
    GetWindowRect(wnd_, &w);
    const vcl::TRect v = adapter_->VertBarRect(), h = adapter_->HorzBarRect();
    EXPECT_EQ(v.left, w.left);
    EXPECT_EQ(h.left, w.left + Thick(SB_VERT));
    POINT origin{0, 0};
    ClientToScreen(wnd_, &origin);
    EXPECT_EQ(origin.x, w.left + Thick(SB_VERT));
    EXPECT_EQ(SendMessageA(wnd_, WM_NCHITTEST, 0, MAKELPARAM(v.left + 2, v.top + 40)), HTVSCROLL);
}

// ---- Messages ----

TEST_F(ScrollWindow, ScrollMessageBracketedAndPositionStoredOrHandedOver) {
    Make();
    // The range goes past 65535 because the message has only 16 bits for the position. SIF_RANGE
    // leaves the page and position as they were.
    SCROLLINFO wide{sizeof(SCROLLINFO), SIF_RANGE, 0, 100000, 0, 0, 0};
    SetScrollInfo(wnd_, SB_HORZ, &wide, FALSE);
    Receiver::Log().clear();

    skin::SendScrollMessage(wnd_, WM_HSCROLL, SB_THUMBTRACK, 70000);
    // A scroll message is recorded as 0 and a skin command as its code, so one comparison checks
    // the whole bracket: lock, scroll, unlock.
    std::vector<UINT> order;
    for (const Logged& l : Receiver::Log())
        if (l.msg == WM_HSCROLL || l.msg == skin::SM_ALPHACMD)
            order.push_back(l.msg == WM_HSCROLL ? 0 : skin::SkinCommandCode(l.wParam));
    EXPECT_EQ(order, (std::vector<UINT>{skin::SCMD_LOCKREDRAW, 0, skin::SCMD_UNLOCKREDRAW}));
    const std::vector<Logged> sent = Scrolls(WM_HSCROLL);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(LOWORD(sent[0].wParam), SB_THUMBTRACK);
    // 70000 does not fit into the high word, which is capped at 0xFFFF instead of wrapping to
    // 4464. The full value is read from the scroll information below.
    EXPECT_EQ(HIWORD(sent[0].wParam), 0xFFFF);
    EXPECT_EQ(sent[0].lParam, 0);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(wnd_, SB_HORZ, &si);
    EXPECT_EQ(si.nPos, 70000);
    for (const Logged& l : Receiver::Log()) {
        if (l.msg == skin::SM_ALPHACMD) {
            // Both commands of the bracket name the scroll code in the low word and the message in
            // the high word, so a window can tell what it is being locked for.
            EXPECT_EQ(l.lParam, LPARAM(MAKELONG(SB_THUMBTRACK, WM_HSCROLL)));
        }
    }

    // A window that scrolls itself: its information untouched, the position in LParam.
    Receiver::ScrollsItself() = true;
    Receiver::Log().clear();
    skin::SendScrollMessage(wnd_, WM_HSCROLL, SB_THUMBTRACK, 1234);
    GetScrollInfo(wnd_, SB_HORZ, &si);
    EXPECT_EQ(si.nPos, 70000);
    ASSERT_EQ(Scrolls(WM_HSCROLL).size(), 1u);
    EXPECT_EQ(Scrolls(WM_HSCROLL)[0].lParam, 1234);
    EXPECT_EQ(HIWORD(Scrolls(WM_HSCROLL)[0].wParam), 1234);
}

TEST_F(ScrollWindow, ArrowPressRepeatsOnTheClock) {
    for (bool bound : {false, true}) {
        skin::AdapterState().Bindings.GetScrollBarInfo = bound ? &GetScrollBarInfo : nullptr;
        Make();
        const vcl::TRect v = adapter_->VertBarRect();
        // Half an arrow up from the end of the bar, the middle of the lower arrow.
        const POINT down = OnVertBar(v.bottom - v.top - ArrowLen() / 2);
        // A sent message does not move the cursor, so the pointer is placed there as well. The log
        // is cleared afterwards to drop whatever the move caused.
        platform::testing::MoveTo(platform::testing::Target(down));
        Receiver::Log().clear();
        SendMessageA(wnd_, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(down.x, down.y));
        EXPECT_EQ(GetCapture(), wnd_);
        EXPECT_EQ(CountCode(WM_VSCROLL, SB_LINEDOWN), 1);
        // The press itself scrolls once. At 300 ms the first timer ends without scrolling, and
        // from then on each 55 ms adds one line: 2 after 355 ms and 4 after 465 ms.
        platform::testing::Advance(299);
        EXPECT_EQ(CountCode(WM_VSCROLL, SB_LINEDOWN), 1);
        platform::testing::Advance(1);
        EXPECT_EQ(CountCode(WM_VSCROLL, SB_LINEDOWN), 1); // the first repeat only arms the fast one
        platform::testing::Advance(55);
        EXPECT_EQ(CountCode(WM_VSCROLL, SB_LINEDOWN), 2);
        platform::testing::Advance(110);
        EXPECT_EQ(CountCode(WM_VSCROLL, SB_LINEDOWN), 4);
        // None of the adapter's timers reaches the window while they run.
        for (const Logged& l : Scrolls(WM_TIMER))
            EXPECT_TRUE(l.wParam != 0xFFF2 && l.wParam != 0xFFFD && l.wParam != 0xFFFE) << l.wParam;

        // Releasing the button sends a single end message and gives up the capture. The 200 ms
        // that follow would hold three more repeats if the timer were still running.
        SendMessageA(wnd_, WM_LBUTTONUP, 0, 0);
        EXPECT_EQ(CountCode(WM_VSCROLL, SB_ENDSCROLL), 1);
        EXPECT_EQ(GetCapture(), nullptr);
        platform::testing::Advance(200);
        EXPECT_EQ(CountCode(WM_VSCROLL, SB_LINEDOWN), 4) << bound;
        EXPECT_EQ(skin::AdapterState().Scroll.PressedPart, -1);
        adapter_.reset();
        DestroyWindow(wnd_);
        wnd_ = nullptr;
        // Press and hover state belong to all adapters together, so the second round would
        // otherwise start with what the first left behind.
        skin::ResetAdapterState();
    }
}

TEST_F(ScrollWindow, TimerIdsPassThroughOnceUnlessTheAdapterRunsThem) {
    Make();
    SetTimer(wnd_, 42, 10, nullptr);
    platform::testing::Advance(10);
    // Stopped before the count, so the foreign timer contributes exactly one message and the two
    // sent by hand bring the total to 3.
    KillTimer(wnd_, 42);
    EXPECT_EQ(Scrolls(WM_TIMER).size(), 1u);
    // With neither the repeat nor the hover timer running, even the adapter's ids are the window's.
    SendMessageA(wnd_, WM_TIMER, skin::RepeatTimerId, 0);
    SendMessageA(wnd_, WM_TIMER, skin::HoverTimerId, 0);
    EXPECT_EQ(Scrolls(WM_TIMER).size(), 3u);
}

TEST_F(ScrollWindow, HoverTimerStartsOverABarAndStopsOutside) {
    Make();
    // The thumb sits directly under the top arrow at position 0, so 60 pixels down is past it, in
    // the page-down part.
    const POINT onBar = OnVertBar(60);
    platform::testing::MoveTo(platform::testing::Target(onBar));
    EXPECT_EQ(skin::AdapterState().Scroll.HoverBar, SB_VERT);
    EXPECT_NE(skin::AdapterState().Scroll.HoverTimer, 0u);
    platform::testing::Advance(20);
    EXPECT_EQ(skin::AdapterState().Scroll.HoverPart, skin::sbpPageDown);
    // This point is outside the child at 20,20, so no mouse message tells the window that the
    // pointer left. The hover timer has to notice it on a tick and then stop itself.
    platform::testing::MoveTo(platform::testing::Target(POINT{5, 5}));
    platform::testing::Advance(20);
    EXPECT_EQ(skin::AdapterState().Scroll.HoverBar, -1);
    EXPECT_EQ(skin::AdapterState().Scroll.HoverTimer, 0u);
}

TEST_F(ScrollWindow, ThumbDragToTheEndSendsTrackThenPositionThenEnd) {
    Make();
    // Five pixels into the thumb, which is at least 10 long. The drag ends 40 pixels below the
    // bar, so the offset must be held at the end of the track.
    const POINT thumb = OnVertBar(ArrowLen() + 5);
    const vcl::TRect v = adapter_->VertBarRect();
    platform::testing::Drag(platform::testing::Target(thumb),
                            platform::testing::Target(POINT{thumb.x, v.bottom + 40}));
    const std::vector<Logged> sent = Scrolls(WM_VSCROLL);
    ASSERT_GE(sent.size(), 3u);
    // A drag may send several track messages on its way, so the last three are counted from the
    // back. All of them carry 91, the end value of a vertical bar.
    const Logged& track = sent[sent.size() - 3];
    EXPECT_EQ(LOWORD(track.wParam), SB_THUMBTRACK);
    EXPECT_EQ(HIWORD(track.wParam), 99 - 10 + 2);
    EXPECT_EQ(LOWORD(sent[sent.size() - 2].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(sent[sent.size() - 2].wParam), 91);
    EXPECT_EQ(LOWORD(sent.back().wParam), SB_ENDSCROLL);
    EXPECT_EQ(HIWORD(sent.back().wParam), 91);
    EXPECT_FALSE(adapter_->ThumbTracking);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollWindow, HiddenBarSystemCommandsAndRightClicksAreSwallowed) {
    Make();
    // The system uses the low four bits of this WParam itself, so the command must be recognised
    // with them set. The 7 checks that.
    SendMessageA(wnd_, WM_SYSCOMMAND, SC_VSCROLL | 7, 0);
    SendMessageA(wnd_, WM_SYSCOMMAND, SC_HSCROLL, 0);
    SendMessageA(wnd_, WM_NCRBUTTONDOWN, HTVSCROLL, 0);
    EXPECT_TRUE(Scrolls(WM_SYSCOMMAND).empty());
    EXPECT_TRUE(Scrolls(WM_NCRBUTTONDOWN).empty());
    // The same right click outside the bars has to reach the window, which shows that only clicks
    // on a bar are held back.
    SendMessageA(wnd_, WM_NCRBUTTONDOWN, HTCAPTION, 0);
    EXPECT_EQ(Scrolls(WM_NCRBUTTONDOWN).size(), 1u);
}

TEST_F(ScrollWindow, ScrollBarLookupsAndMinimumSize) {
    Make();
    EXPECT_EQ(skin::FindScrollBar(wnd_, 0), adapter_->HorzBar.get());
    EXPECT_EQ(skin::FindScrollBar(wnd_, 1), adapter_->VertBar.get());
    EXPECT_EQ(skin::FindScrollBar(wnd_, 2), nullptr);
    EXPECT_EQ(adapter_->VertBar->MinThumbSize, skin::DefaultScrollBarMinSize());
    // Changes one bar only, and the other keeps its 10. A window without an adapter gives false
    // here and null from the lookup.
    EXPECT_TRUE(skin::SetScrollBarMinSize(wnd_, 1, 25));
    EXPECT_EQ(adapter_->VertBar->MinThumbSize, 25);
    EXPECT_EQ(adapter_->HorzBar->MinThumbSize, 10);
    EXPECT_FALSE(skin::SetScrollBarMinSize(parent_->Handle(), 3, 25));
    EXPECT_EQ(skin::FindScrollBar(parent_->Handle(), 0), nullptr);
}

// ---- Pixels ----

int32_t At(vcl::TBitmap& B, int X, int Y) {
    return ColourAt(&B, X, Y);
}

TEST_F(ScrollWindow, PressedArrowAndThumbStates) {
    Make();
    RECT w{};
    GetWindowRect(wnd_, &w);
    const vcl::TRect v = adapter_->VertBarRect();
    // This x is the leftmost column of the bar, so each pixel read lies on the border of the arrow
    // or thumb at that height.
    const int x = v.left - w.left, bottom = v.bottom - w.top;
    const int arrowMid = bottom - ArrowLen() / 2;

    auto plain = Painted();
    EXPECT_EQ(At(*plain, x, arrowMid), BorderColor(SScrollBtnBottom, 0));
    EXPECT_EQ(At(*plain, x, ArrowLen() + 4), BorderColor(SScrollSliderV, 0));

    // A reference to the shared tracking record. Writing it directly shows a part as pressed
    // without a mouse, a capture or timers, and later changes of ShownPart take effect at the next
    // painting.
    skin::TacScrollTracking& t = skin::AdapterState().Scroll;
    t.Wnd = wnd_;
    t.BarType = SB_VERT;
    t.ShownPart = skin::sbpLineDown;
    auto pressed = Painted();
    EXPECT_EQ(At(*pressed, x, arrowMid), BorderColor(SScrollBtnBottom, 2));
    // Only the part named in ShownPart changes to state 2. The other arrow must stay in state 0.
    EXPECT_EQ(At(*pressed, x, ArrowLen() / 2), BorderColor(SScrollBtnTop, 0));

    t.ShownPart = skin::sbpThumb;
    auto thumb = Painted();
    EXPECT_EQ(At(*thumb, x, ArrowLen() + 4), BorderColor(SScrollSliderV, 2));
    EXPECT_EQ(At(*thumb, x, arrowMid), BorderColor(SScrollBtnBottom, 0));
}

TEST_F(ScrollWindow, CornerGetsTheGripOnlyAtTheParentsCorner) {
    RECT pc{};
    GetClientRect(parent_->Handle(), &pc);
    // Placed so that the child's bottom right corner falls on that of the parent's client area.
    Make(pc.right - ChildW, pc.bottom - ChildH);
    ASSERT_TRUE(adapter_->SizeGripShows());
    auto withGrip = Painted();
    EXPECT_EQ(At(*withGrip, ChildW - 1, ChildH - 1), ImageColor(IGrip, 0));
    const LRESULT hit = SendMessageA(wnd_, WM_NCHITTEST, 0, MAKELPARAM(pc.right - 2, pc.bottom - 2));
    (void)hit;
    POINT corner{ChildW - 2, ChildH - 2};
    RECT w{};
    GetWindowRect(wnd_, &w);
    // The painted grip also works as a sizing corner, two pixels in from both edges.
    EXPECT_EQ(SendMessageA(wnd_, WM_NCHITTEST, 0, MAKELPARAM(w.left + corner.x, w.top + corner.y)),
              HTBOTTOMRIGHT);
    adapter_.reset();
    DestroyWindow(wnd_);

    Make(10, 10);
    EXPECT_FALSE(adapter_->SizeGripShows());
    auto plain = Painted();
    // Away from the parent's corner the square between the bars is filled with the background the
    // window itself answered.
    EXPECT_EQ(At(*plain, ChildW - 1, ChildH - 1), WindowBg);
}

TEST_F(ScrollWindow, DisabledBarBlendsFortyPercentTowardsTheBackground) {
    skin::AdapterState().Bindings.GetScrollBarInfo = &GetScrollBarInfo;
    Make();
    RECT w{};
    GetWindowRect(wnd_, &w);
    const vcl::TRect h = adapter_->HorzBarRect();
    // Six pixels before the right arrow and at half height, on bare track, since the thumb is at
    // the other end at position 0.
    const int x = h.right - w.left - ArrowLen() - 6, y = h.top - w.top + Thick(SB_HORZ) / 2;
    auto enabled = Painted();
    const int32_t bar = At(*enabled, x, y);
    EnableScrollBar(wnd_, SB_HORZ, ESB_DISABLE_BOTH);
    auto disabled = Painted();
    const int32_t got = At(*disabled, x, y);
    for (int shift : {0, 8, 16}) {
        const int b = WindowBg >> shift & 0xFF, s = bar >> shift & 0xFF;
        // Forty percent of the bar's colour remains over sixty percent of the background, per
        // channel. For a background of 80 and a bar of 200 that is 80 + 120 * 0.4 = 128. One step
        // of rounding is allowed.
        EXPECT_NEAR(got >> shift & 0xFF, std::lround(b - (b - s) * 0.4), 1) << shift;
    }
    // Were the bar and the background the same colour, the blend check would pass without any
    // blending.
    EXPECT_NE(got, bar);
}

// ---- Attach and detach ----

TEST_F(ScrollWindow, DestroyDetachesOnceAndFreeingLaterTouchesNothing) {
    wnd_ = CreateWindowExA(0, ReceiverClass(), "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 100, 100,
                           parent_->Handle(), nullptr, nullptr, nullptr);
    adapter_ = skin::NewAdapter<TacScrollWnd>(false, wnd_, "EDIT", skin_->Manager(), nullptr);
    EXPECT_EQ(skin::FindAdapter(wnd_), adapter_.get());
    const WNDPROC thunk = adapter_->ObjectInstance;
    // The adapter sits directly on the window procedure, and destroying the window must make it
    // let go while adapter_ still owns the object.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(wnd_, GWLP_WNDPROC)), thunk);
    DestroyWindow(wnd_);
    // Keeps TearDown from destroying the window a second time.
    wnd_ = nullptr;
    EXPECT_TRUE(adapter_->Destroyed);
    EXPECT_EQ(adapter_->VertBar, nullptr);
    adapter_.reset(); // freeing after the window went touches nothing
}

// A later subclasser's procedure, calling on to the one it replaced.
WNDPROC g_before = nullptr;
int g_laterCalls = 0;
LRESULT CALLBACK LaterSubclasser(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    ++g_laterCalls;
    return CallWindowProcA(g_before, Wnd, Msg, WParam, LParam);
}

TEST_F(ScrollWindow, FreedUnderALaterSubclasserTheChainStillReachesTheWindow) {
    Make();
    g_laterCalls = 0;
    g_before = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterSubclasser)));
    // The later subclasser now holds the adapter's procedure and will go on calling it. The
    // adapter cannot take that address back when it is freed, so the address must stay callable.
    EXPECT_EQ(g_before, adapter_->ObjectInstance);
    skin::DetachScrollAdapter(wnd_, true, false, adapter_);
    // Detaching may itself send messages through the subclasser, and those must not count below.
    g_laterCalls = 0;
    EXPECT_EQ(adapter_, nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(wnd_, GWLP_WNDPROC)), &LaterSubclasser);
    EXPECT_EQ(skin::FindAdapter(wnd_), nullptr);
    Receiver::Log().clear();
    SendMessageA(wnd_, WM_USER + 5, 1, 2);
    // One call above and one log entry below mean the message went through the freed adapter's
    // place once, neither lost nor doubled.
    EXPECT_EQ(g_laterCalls, 1);
    ASSERT_EQ(Receiver::Log().size(), 1u);
    EXPECT_EQ(Receiver::Log()[0].msg, UINT(WM_USER + 5));
    // The window's frame is its own again once recomputed: the class procedure sees the styles.
    DestroyWindow(wnd_);
    wnd_ = nullptr;
}

TEST_F(ScrollWindow, UpdateFollowsTheSkin) {
    // A data of a framework control: the adapter goes on the control's window.
    auto* control = new vcl::TWinControl(nullptr);
    control->SetParentWindow(parent_->Handle());
    // Creates the window now, so its handle can be compared with the one the adapter took.
    control->HandleNeeded();
    skin::TsCommonData data(control, 0);
    data.SetSkinManager(skin_->Manager());
    data.SetSkinSection("EDIT");
    TacAdapterPtr<TacScrollWnd> a;
    skin::UpdateScrollWndAdapter(&data, a);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->CtrlHandle, control->Handle());
    EXPECT_EQ(skin::FindAdapter(control->Handle()), a.get());
    TacScrollWnd* first = a.get();
    // Calling the update again with nothing changed must keep the same object, or each call would
    // subclass the window anew.
    skin::UpdateScrollWndAdapter(&data, a);
    EXPECT_EQ(a.get(), first);
    skin_->Manager()->SetActive(false);
    // The same call that attaches also detaches: with the skin off it frees the adapter and leaves
    // the pointer empty.
    skin::UpdateScrollWndAdapter(&data, a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(skin::FindAdapter(control->Handle()), nullptr);
    delete control;
}

} // namespace
