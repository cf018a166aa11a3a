// The message spy's log of RedrawWindow calls, and the count of installed hooks.
#include "platform/testing/Hooks.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform::testing {
namespace {

class SpyRedraws : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "RedrawPlain";
        RegisterClassExA(&wc);
    }

    // Makes a child when given a parent, otherwise a pop-up. Both are visible, because a hidden
    // window would get no WM_PAINT from an update.
    HWND Make(HWND parent = nullptr) {
        const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
        return CreateWindowExA(0, "RedrawPlain", "", style, 0, 0, 40, 30, parent, nullptr, nullptr, nullptr);
    }
};

TEST_F(SpyRedraws, RedrawCallsJoinTheMessagesInOrderWithTheirFlags) {
    HWND w = Make();
    HWND other = Make();
    // The spy is attached after creation, so the log starts without the creation messages.
    MessageSpy spy(w);
    SendMessageA(w, WM_USER, 1, 0);
    RedrawWindow(w, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // This call is for another window and must leave no entry in the log of w.
    RedrawWindow(other, nullptr, nullptr, RDW_INVALIDATE);
    SendMessageA(w, WM_USER, 2, 0);
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE);

    EXPECT_EQ(spy.Messages({WM_USER, MessageSpy::kRedrawWindow}),
              (std::vector<UINT>{WM_USER, MessageSpy::kRedrawWindow, WM_USER, MessageSpy::kRedrawWindow}));
    // The flags are logged as passed: 1413 is RDW_INVALIDATE 1 + RDW_ERASE 4 + RDW_ALLCHILDREN 128
    // + RDW_UPDATENOW 256 + RDW_FRAME 1024.
    EXPECT_EQ(spy.Redraws(), (std::vector<UINT>{1413, RDW_INVALIDATE}));
    // The messages without a list leave the calls out; the paint they caused is there.
    for (UINT msg : spy.Messages())
        EXPECT_NE(msg, MessageSpy::kRedrawWindow);
    // RDW_UPDATENOW in the first call delivers this paint at once. The test runs no message loop,
    // so the plain RDW_INVALIDATE at the end would not have produced one.
    EXPECT_TRUE(spy.Received(WM_PAINT));
}

TEST_F(SpyRedraws, InvalidationByOtherCallsIsNotARedrawCall) {
    HWND w = Make();
    MessageSpy spy(w);
    // These three calls work on the same update region as RedrawWindow does, but the log records
    // the call itself and not its effect.
    InvalidateRect(w, nullptr, TRUE);
    ValidateRect(w, nullptr);
    UpdateWindow(w);
    EXPECT_TRUE(spy.Redraws().empty());
}

TEST_F(SpyRedraws, SeveralSpiesEndingInAnyOrderEachSeeTheirOwnWindow) {
    HWND a = Make();
    HWND b = Make();
    auto first = std::make_unique<MessageSpy>(a);
    auto second = std::make_unique<MessageSpy>(b);
    RedrawWindow(a, nullptr, nullptr, RDW_INVALIDATE);
    RedrawWindow(b, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    EXPECT_EQ(first->Redraws(), (std::vector<UINT>{RDW_INVALIDATE}));
    EXPECT_EQ(second->Redraws(), (std::vector<UINT>{RDW_FRAME | RDW_INVALIDATE}));
    // The order across spies merges their logs.
    EXPECT_LT(first->Log().back().order, second->Log().back().order);

    // The spy made first also ends first, so what the two share must keep working for the one that
    // remains.
    first.reset();
    RedrawWindow(b, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
    // The log of the second spy still holds its earlier call, so the newest entry is the one to
    // compare.
    EXPECT_EQ(second->Redraws().back(), UINT(RDW_ERASE | RDW_INVALIDATE));
    second.reset();
    // With no spy left the calls are not observed (nothing to crash into).
    EXPECT_TRUE(RedrawWindow(b, nullptr, nullptr, RDW_INVALIDATE));
}

// A hook procedure that does nothing but keep the chain going. CallNextHookEx ignores its first
// argument, so no handle has to be kept for it.
LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(SpyRedraws, InstalledHooksCountsEachKindUntilRemoved) {
    // Hooks may already be installed when the test starts, so the counts are compared with these
    // starting values and not with zero.
    const int cbt = InstalledHooks(WH_CBT);
    const int msgs = InstalledHooks(WH_CALLWNDPROC);
    HHOOK one = SetWindowsHookExA(WH_CBT, PassOn, nullptr, GetCurrentThreadId());
    HHOOK two = SetWindowsHookExA(WH_CBT, PassOn, nullptr, GetCurrentThreadId());
    HHOOK other = SetWindowsHookExA(WH_CALLWNDPROC, PassOn, nullptr, GetCurrentThreadId());
    // Both installations use the same procedure and still count as two.
    EXPECT_EQ(InstalledHooks(WH_CBT), cbt + 2);
    EXPECT_EQ(InstalledHooks(WH_CALLWNDPROC), msgs + 1);
    UnhookWindowsHookEx(one);
    EXPECT_EQ(InstalledHooks(WH_CBT), cbt + 1);
    UnhookWindowsHookEx(two);
    UnhookWindowsHookEx(other);
    EXPECT_EQ(InstalledHooks(WH_CBT), cbt);
    EXPECT_EQ(InstalledHooks(WH_CALLWNDPROC), msgs);
}

} // namespace
} // namespace platform::testing
