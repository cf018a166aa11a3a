/*
 * Checks the test support itself: the simulated clock, user input, the message spy, screen reading
 * and image comparison. Most tests make a plain window that paints a single colour, act on it, and
 * compare the spy's log, the recorded timer ticks or the pixels. Advance moves the clock while
 * RunUntilIdle leaves it alone, so times can be compared exactly. The ticks are kept in a global
 * that the fixture empties before each test.
 */
#include "platform/testing/PlatformTest.h"

#include "platform/display/Display.h"
#include "platform/rtl/Clock.h"
#include "platform/win32/user/user_internal.h"
#include "platform/win32/win32.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::testing {
namespace {

// A plain window that paints its client area in its colour, answers WM_USER with 5 (sending itself
// WM_USER + 1 first, which answers 7) and records the time of each timer tick.
std::vector<int64_t> gTicks;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming and
        // the queue would never run empty.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        // The colour is read from the window at each paint, so a change shows after the next
        // invalidation.
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
        FillRect(dc, &r, brush);
        // The brush belongs to this procedure and would leak with each paint if it were not
        // deleted.
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_USER:
        SendMessageA(hwnd, WM_USER + 1, 0, 0);
        return 5;
    case WM_USER + 1:
        return 7;
    case WM_TIMER:
        gTicks.push_back(platform::clock::NowMs());
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

class TestingSupport : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        gTicks.clear();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        // Without CS_DBLCLKS the second press of a double click would arrive as another
        // WM_LBUTTONDOWN.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = PlainProc;
        wc.lpszClassName = "Plain";
        RegisterClassExA(&wc);
    }

    HWND Make(const char* caption, RECT r, COLORREF colour, HWND parent = nullptr) {
        DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
        HWND h = CreateWindowExA(0, "Plain", caption, style, r.left, r.top, r.right - r.left,
                                 r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        // The window is already visible at this point but has no colour stored. Storing it,
        // invalidating and then running the queue means that the caller gets a window already
        // painted in its own colour.
        SetWindowLongPtrA(h, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
        InvalidateRect(h, nullptr, TRUE);
        RunUntilIdle();
        return h;
    }
};

TEST_F(TestingSupport, Fixture_StartsEveryTestAtTheSameMomentWithTheTestFont) {
    // The clock starts at zero, so tests can name absolute times such as the ticks at 300, 600 and
    // 900.
    EXPECT_EQ(platform::clock::NowMs(), 0);
    EXPECT_EQ(platform::clock::WallMs(), kTestStartWallMs);
    EXPECT_TRUE(gdi::TestFontInUse());
    EXPECT_STREQ(user::DisplayBackend().Name(), "headless");
}

TEST_F(TestingSupport, Clock_AdvanceFiresTimersOnTimeAndRunUntilIdleDoesNotMoveIt) {
    HWND w = Make("w", {0, 0, 10, 10}, 0);
    SetTimer(w, 1, 300, nullptr);
    PostMessageA(w, WM_USER, 0, 0);
    RunUntilIdle();
    EXPECT_EQ(platform::clock::NowMs(), 0);
    // The timer is set but not due, and running until idle neither waits for it nor fires it.
    EXPECT_TRUE(gTicks.empty());
    Advance(1000);
    // A 300 ms timer fits three times into 1000 ms, the next being due at 1200. Each tick reads
    // its own due time, so the clock stops at each one and does not jump straight to 1000.
    EXPECT_EQ(gTicks, (std::vector<int64_t>{300, 600, 900}));
    EXPECT_EQ(platform::clock::NowMs(), 1000);
}

TEST_F(TestingSupport, Input_DeliversTheUsersActionsAsMessages) {
    HWND w = Make("Alvo", {100, 100, 300, 200}, RGB(255, 255, 255));
    // Only these messages are compared; moves and whatever else a click causes are filtered out of
    // the log.
    const std::vector<UINT> mouse = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                     WM_RBUTTONUP};
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<UINT> messages;
    } cases[] = {
        {"click", [&] { Click(w); }, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"right click", [&] { RightClick(w); }, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
        {"double click",
         [&] { DoubleClick(w); },
         {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {"click by class", [&] { Click(Target::Class("Plain", "Alvo")); }, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"click by text", [&] { Click(Target::Text("lv")); }, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
        {"click at a point", [&] { Click(Target::Point(150, 120)); }, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
    };
    for (const Case& c : cases) {
        // A new spy for each case starts with an empty log, so earlier clicks are not counted
        // again.
        MessageSpy spy(w);
        c.act();
        std::vector<UINT> got;
        for (const auto& e : spy.Log()) {
            if (std::find(mouse.begin(), mouse.end(), e.msg) != mouse.end()) {
                got.push_back(e.msg);
            }
        }
        EXPECT_EQ(got, c.messages) << c.name;
        // Separate clicks are separate only with time between them.
        Advance(1000);
    }
    // A window is clicked in its middle.
    MessageSpy spy(w);
    Click(w);
    auto down = std::find_if(spy.Log().begin(), spy.Log().end(),
                             [](const MessageSpy::Entry& e) { return e.msg == WM_LBUTTONDOWN; });
    ASSERT_NE(down, spy.Log().end());
    // The window is 200 by 100 and has no frame, so its middle is (100,50) in client coordinates.
    EXPECT_EQ(down->lParam, MAKELPARAM(100, 50));
}

TEST_F(TestingSupport, Input_DragPressesMovesAndReleases) {
    HWND w = Make("Alvo", {100, 100, 300, 200}, RGB(255, 255, 255));
    MessageSpy spy(w);
    // The pointer first moves to the start, then presses. Two steps split the way of (40,20) into
    // halves, so in client coordinates it goes from (10,10) over (30,20) to (50,30) and is
    // released there.
    Drag(Target::Point(110, 110), Target::Point(150, 130), 2);
    std::vector<std::pair<UINT, LPARAM>> got;
    for (const auto& e : spy.Log()) {
        if (e.msg == WM_LBUTTONDOWN || e.msg == WM_MOUSEMOVE || e.msg == WM_LBUTTONUP) {
            got.push_back({e.msg, e.lParam});
        }
    }
    std::vector<std::pair<UINT, LPARAM>> expected = {{WM_MOUSEMOVE, MAKELPARAM(10, 10)},
                                                     {WM_LBUTTONDOWN, MAKELPARAM(10, 10)},
                                                     {WM_MOUSEMOVE, MAKELPARAM(30, 20)},
                                                     {WM_MOUSEMOVE, MAKELPARAM(50, 30)},
                                                     {WM_LBUTTONUP, MAKELPARAM(50, 30)}};
    EXPECT_EQ(got, expected);
}

TEST_F(TestingSupport, Input_KeysAndTypingReachTheFocusWindow) {
    HWND w = Make("Alvo", {100, 100, 300, 200}, RGB(255, 255, 255));
    // Keys go to the window with the focus and not to the one under the pointer, so the focus is
    // set first.
    SetFocus(w);
    {
        MessageSpy spy(w);
        // Modifiers go down in the order written, then the key, and all are released in reverse.
        PressKeys("Ctrl+Shift+F12");
        std::vector<std::pair<UINT, WPARAM>> got;
        for (const auto& e : spy.Log()) {
            if (e.msg == WM_KEYDOWN || e.msg == WM_KEYUP) {
                got.push_back({e.msg, e.wParam});
            }
        }
        std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT},
                                                         {WM_KEYDOWN, VK_F12},     {WM_KEYUP, VK_F12},
                                                         {WM_KEYUP, VK_SHIFT},     {WM_KEYUP, VK_CONTROL}};
        EXPECT_EQ(got, expected);
    }
    {
        MessageSpy spy(w);
        // Characters arrive as single Windows-1252 bytes, and the carriage return arrives as a
        // character too.
        TypeText("aB,\xC1\r");
        std::string typed;
        for (const auto& e : spy.Log()) {
            if (e.msg == WM_CHAR) {
                typed += static_cast<char>(e.wParam);
            }
        }
        EXPECT_EQ(typed, "aB,\xC1\r");
    }
    EXPECT_NONFATAL_FAILURE(PressKeys("Ctrl+Banana"), "unknown key \"Banana\"");
}

TEST_F(TestingSupport, Input_FailsTheTestWhenTheTargetIsNotOnTheScreen) {
    Make("Alvo", {100, 100, 300, 200}, RGB(255, 255, 255));
    // The failures are non-fatal, so the call returns and the test carries on. The three kinds of
    // target each have their own message.
    EXPECT_NONFATAL_FAILURE(Click(Target::Caption("Cancelar")), "no control captioned \"Cancelar\"");
    EXPECT_NONFATAL_FAILURE(Click(Target::Class("Button")), "no window of class \"Button\"");
    EXPECT_NONFATAL_FAILURE(Click(Target::Name("BtOk")), "no control named BtOk");
}

TEST_F(TestingSupport, Spy_LogsInOrderOfArrivalWithResults) {
    HWND w = Make("w", {0, 0, 10, 10}, 0);
    MessageSpy spy(w);
    EXPECT_EQ(SendMessageA(w, WM_USER, 1, 2), 5);
    // The inner message is logged second although it finishes first. The assertion also guards the
    // two indexes used below.
    ASSERT_EQ(spy.Messages(), (std::vector<UINT>{WM_USER, WM_USER + 1}));
    EXPECT_EQ(spy.Log()[0].wParam, 1u);
    EXPECT_EQ(spy.Log()[0].lParam, 2);
    EXPECT_EQ(spy.Log()[0].result, 5);
    EXPECT_EQ(spy.Log()[1].result, 7);
    EXPECT_TRUE(spy.Received(WM_USER + 1));
}

TEST_F(TestingSupport, Spy_EndingLeavesTheWindowWorkingWhateverTheOrder) {
    HWND w = Make("w", {0, 0, 10, 10}, 0);
    WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC));
    { MessageSpy spy(w); }
    // With no other spy on the window, ending one puts the earlier procedure back.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)), original);

    auto first = std::make_unique<MessageSpy>(w);
    MessageSpy second(w);
    first.reset(); // second still calls what first left in the chain
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 5);
    // The messages appear once each, so what the first spy left behind does not log them again for
    // the second.
    EXPECT_EQ(second.Messages(), (std::vector<UINT>{WM_USER, WM_USER + 1}));

    HWND gone = Make("gone", {0, 0, 10, 10}, 0);
    auto spy = std::make_unique<MessageSpy>(gone);
    // The window goes while it is being watched. The log must stay readable, and the spy must then
    // end without its window.
    DestroyWindow(gone);
    EXPECT_TRUE(spy->Received(WM_DESTROY));
    spy.reset();
}

TEST_F(TestingSupport, Screen_ShowsWhatWindowsPaintedAndComparesWithGoldens) {
    HWND back = Make("back", {10, 10, 50, 40}, RGB(0, 0, 255));
    // The later window lies on top. The two overlap in (30,20)-(50,40), so (45,35) shows red
    // although it is inside both.
    HWND front = Make("front", {30, 20, 60, 50}, RGB(255, 0, 0));
    EXPECT_EQ(PixelAt({15, 15}), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt({45, 35}), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(front, {0, 0}), RGB(255, 0, 0));
    // Client (39,0) of the back window is (49,10) on the screen, just above the front window, so
    // it is still blue.
    EXPECT_EQ(PixelAt(back, {39, 0}), RGB(0, 0, 255));

    Image shot = Screenshot(back);
    ASSERT_EQ(shot.width, 40);
    ASSERT_EQ(shot.height, 30);
    EXPECT_EQ(shot.Pixel(0, 0), RGB(0, 0, 255));
    // The picture of a window includes what covers it: (39,29) is (49,39) on the screen, inside
    // the overlap.
    EXPECT_EQ(shot.Pixel(39, 29), RGB(255, 0, 0));
    EXPECT_MATCHES_GOLDEN(shot, "overlap.png");

    Image changed = shot;
    // Pixels are stored row by row, so the index is y * width + x. The two changes are at (7,5)
    // and (1,9), and the first reported is the one in the upper row, not the one further left.
    changed.pixels[static_cast<size_t>(5) * shot.width + 7] = 0xFF00FF00u;
    changed.pixels[static_cast<size_t>(9) * shot.width + 1] = 0xFF00FF00u;
    std::string actualPath = ::testing::TempDir() + "overlap.actual.png";
    auto result = CompareImages(shot, changed, "the golden", actualPath);
    EXPECT_FALSE(result);
    EXPECT_EQ(
        std::string(result.message()),
        "2 pixels differ from the golden, the first at (7,5): expected #0000FF, got #00FF00 (the actual "
        "image is in " +
            actualPath + ")");
    Image written;
    // Reading the file back shows that the failed comparison saved the actual image, with its
    // changed pixel.
    ASSERT_TRUE(Image::ReadPng(actualPath, written));
    EXPECT_EQ(written.Pixel(7, 5), RGB(0, 255, 0));
    Image smaller = shot.Crop({0, 0, 10, 10});
    // Images of different size do not match, even where the smaller one is cut from the other.
    EXPECT_FALSE(CompareImages(shot, smaller, "the golden", actualPath));
}

} // namespace
} // namespace platform::testing
