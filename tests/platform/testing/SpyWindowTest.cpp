/*
 * Checks a window class that logs the messages it gets and answers them from a table, a handler or
 * the default procedure. Its windows share a single WindowSpy, so answers, handler and log are
 * common state, and the fixture resets it after each test. A test sets up the answers, clears the
 * log of creation messages, sends its own messages, and compares results and entries.
 */
#include "platform/testing/SpyWindow.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/win32.h"

#include <gmock/gmock.h>

namespace platform::testing {
namespace {

using ::testing::ElementsAre;

class SpyWindows : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(WindowSpy::Register());
    }
    void TearDown() override {
        WindowSpy::Get().Reset();
        PlatformTest::TearDown();
    }
    static HWND Make(const char* cls = "Spy") {
        return CreateWindowExA(0, cls, "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(SpyWindows, AnswerFromTheWindowsEntryThenTheCommonOneThenTheHandlerThenTheDefault) {
    HWND a = Make(), b = Make("SpyDbl");
    WindowSpy& spy = WindowSpy::Get();
    int handled = 0;
    // The handler captures a local by reference, so it must not be called once the test body has
    // returned.
    spy.handler = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        ++handled;
        // The result is set even when the handler declines. It must then be ignored: WM_GETDLGCODE
        // sent to b gives 0, not 99.
        r = 99;
        return msg == WM_USER + 2;
    };
    spy.Answer(WM_USER, 5);
    spy.Answer(WM_USER, 7, b);
    spy.Answer(WM_GETDLGCODE, DLGC_WANTALLKEYS, a);
    spy.Clear();

    struct Case {
        HWND to;
        UINT msg;
        LRESULT result;
    };
    const Case cases[] = {
        {a, WM_USER, 5}, // the common answer
        {b, WM_USER, 7}, // the window's own answer wins
        {a, WM_GETDLGCODE, DLGC_WANTALLKEYS},
        {b, WM_GETDLGCODE, 0}, // nobody answers: the handler declines, the default says 0
        {a, WM_USER + 2, 99},  // the handler
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendMessageA(c.to, c.msg, 1, 2), c.result) << MessageName(c.msg);
    }
    // The two are WM_GETDLGCODE to b, which the handler declines, and WM_USER + 2, which it takes.
    EXPECT_EQ(handled, 2); // table answers never reach the handler
    // The loop below indexes both lists together, so the sizes must agree before it starts.
    ASSERT_EQ(spy.Log().size(), std::size(cases));
    for (size_t i = 0; i < spy.Log().size(); ++i) {
        const SpyEntry& e = spy.Log()[i];
        EXPECT_EQ(e.hwnd, cases[i].to);
        EXPECT_EQ(e.msg, cases[i].msg);
        EXPECT_EQ(e.wParam, 1u);
        EXPECT_EQ(e.result, cases[i].result);
    }
}

TEST_F(SpyWindows, OneLogInOrderOfArrivalWithTheHookAndNothingWhilePaused) {
    WindowSpy& spy = WindowSpy::Get();
    // The hook has to be in place before the window is made, or CBT_CREATEWND would be missed.
    spy.HookCbt();
    HWND w = Make();
    EXPECT_THAT(spy.Names(w), ElementsAre("CBT_CREATEWND", "WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE",
                                          "WM_SIZE", "WM_MOVE"));
    // A message sent from inside another is logged after it, with each result in its own entry.
    spy.handler = [](HWND hwnd, UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != WM_USER) {
            return false;
        }
        // The inner message is answered with 40, so the outer one returns 41. The outer entry
        // comes first in the log although its result is known last.
        r = SendMessageA(hwnd, WM_USER + 1, 0, 0) + 1;
        return true;
    };
    spy.Answer(WM_USER + 1, 40);
    spy.Clear();
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 41);
    ASSERT_EQ(spy.Log().size(), 2u);
    EXPECT_EQ(spy.Log()[0].result, 41);
    EXPECT_EQ(spy.Log()[1].result, 40);
    EXPECT_EQ(MessageName(WM_USER), "0x0400");

    spy.Pause(true);
    SendMessageA(w, WM_USER + 1, 0, 0);
    spy.Pause(false);
    // WM_USER + 1 was sent twice, once from the handler and once during the pause; the second left
    // no entry.
    EXPECT_EQ(spy.For(w, WM_USER + 1).size(), 1u);
}

} // namespace
} // namespace platform::testing
