// The message queue: posting, peeking with filters, the order of retrieval, WM_QUIT, timers on the
// virtual clock, the idle handler and key translation.
#include "UserTest.h"

#include <gmock/gmock.h>

#include <thread>

using namespace usertest;
using ::testing::ElementsAre;

namespace {

using Messages = UserTest;

// Four messages go to three windows and the thread in a known order, so a filter that picks the
// wrong one shows up as a different number. The message for b is posted first, so a peek filtered
// on a has to pass over it and reach the child's WM_USER + 2.
TEST_F(Messages, PeekHonoursWindowAndRangeFiltersAndNoRemove) {
    HWND a = Create(WS_POPUP, 0, 0, 10, 10);
    HWND child = Create(WS_CHILD, 0, 0, 5, 5, a);
    HWND b = Create(WS_POPUP, 0, 0, 10, 10);
    PostMessageA(b, WM_USER + 1, 0, 0);
    PostMessageA(child, WM_USER + 2, 0, 0);
    PostMessageA(a, WM_USER + 3, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 4, 0, 0);
    MSG m;
    struct Case {
        HWND hwnd;
        UINT min, max;
        // Zero can stand for "nothing" because the posted numbers start at WM_USER + 1.
        UINT expected; // 0: nothing
    } cases[] = {
        {a, 0, 0, WM_USER + 2},                           // the window and its children
        {b, 0, 0, WM_USER + 1},                           //
        {nullptr, WM_USER + 3, WM_USER + 4, WM_USER + 3}, // a range
        {reinterpret_cast<HWND>(-1), 0, 0, WM_USER + 4},  // thread messages only
        {b, WM_USER + 2, WM_USER + 9, 0},
    };
    // PM_NOREMOVE leaves the queue as it was, so the cases are independent and their order does
    // not matter. In the last one b has a message, but WM_USER + 1 lies below the range that
    // starts at WM_USER + 2, and the peek fails.
    for (const Case& c : cases) {
        BOOL got = PeekMessageA(&m, c.hwnd, c.min, c.max, PM_NOREMOVE);
        if (c.expected) {
            ASSERT_TRUE(got);
            EXPECT_EQ(m.message, c.expected);
        } else {
            EXPECT_FALSE(got);
        }
    }
    // Nothing was removed; removing takes them in posting order.
    std::vector<UINT> order;
    // A null window takes both window and thread messages. The range keeps system messages out of
    // the recorded order.
    while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)) {
        order.push_back(m.message);
    }
    EXPECT_THAT(order, ElementsAre(WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4));
}

// The quit request is made first but must be retrieved last: it is held back until the posted
// WM_USER has been taken. GetMessageA then returns FALSE, which is what ends a message loop, and
// wParam carries the exit code 3.
TEST_F(Messages, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    PostQuitMessage(3);
    PostMessageA(w, WM_USER, 0, 0);
    MSG m;
    EXPECT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Messages, PaintAndTimerAreMadeWhenTheQueueIsEmptyPaintFirst) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // Without this pump the creation paint would still be pending, and the WM_PAINT below could
    // not be credited to InvalidateRect.
    platform::user::PumpMessages(); // the first paint of the screen
    SetTimer(w, 1, 10, nullptr);
    // At 20 ms the 10 ms timer has passed two periods, but a single WM_TIMER comes out below:
    // missed periods do not pile up.
    platform::clock::Advance(20);
    PostMessageA(w, WM_USER, 0, 0);
    InvalidateRect(w, nullptr, FALSE);
    Spy::Get().Clear();
    MSG m;
    std::vector<UINT> order;
    // Dispatching is part of the test, since WM_PAINT is produced again until the window
    // validates. The bound of three stops the loop even if a message keeps coming back.
    for (int i = 0; i < 3 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(m.message);
        DispatchMessageA(&m);
    }
    EXPECT_THAT(order, ElementsAre(WM_USER, WM_PAINT, WM_TIMER));
    // A window that validated does not paint again; the timer waits for its next period.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

// Two timers with different periods share 1000 ms: 1000 / 100 gives ten messages for the window
// and 1000 / 250 gives four callbacks. Ten rather than one means that AdvanceAndPump delivers
// timers as they fall due along the way, not once at the end.
TEST_F(Messages, TimersFireOncePerPeriodOnTheVirtualClock) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    // A lambda can become a plain TIMERPROC only without captures, so the counter is static. It is
    // then set to zero separately, because a static keeps its value if the test runs again in the
    // same process.
    static int callbacks = 0;
    callbacks = 0;
    ASSERT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    // With a null window the id passed in is ignored and a new one is returned. It has to be kept,
    // as KillTimer needs it below.
    UINT_PTR thread = SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD) { ++callbacks; });
    ASSERT_NE(thread, 0u);
    Spy::Get().Clear();
    platform::user::AdvanceAndPump(1000);
    EXPECT_EQ(Spy::Get().For(w, WM_TIMER).size(), 10u);
    EXPECT_EQ(callbacks, 4);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    Spy::Get().Clear();
    platform::user::AdvanceAndPump(1000);
    EXPECT_TRUE(Spy::Get().For(w, WM_TIMER).empty());
    // The counter was not cleared, so this is four from the first second plus four from the
    // second. Killing the window's timer left the thread's timer running.
    EXPECT_EQ(callbacks, 8);
    KillTimer(nullptr, thread);
    // A timer's id and window: SetTimer again on the same pair restarts it.
    SetTimer(w, 1, 100, nullptr);
    platform::user::AdvanceAndPump(50);
    // Counted from the first SetTimer, the restart at 50 ms moves the due time from 100 to 150.
    SetTimer(w, 1, 100, nullptr);
    Spy::Get().Clear();
    // This reaches 110 ms, past the time at which the first setting would have fired.
    platform::user::AdvanceAndPump(60);
    EXPECT_TRUE(Spy::Get().For(w, WM_TIMER).empty());
    // This reaches 150 ms, one full period after the restart, so exactly one message is due.
    platform::user::AdvanceAndPump(40);
    EXPECT_EQ(Spy::Get().For(w, WM_TIMER).size(), 1u);
}

TEST_F(Messages, OtherThreadsSendThroughTheUserInterfaceThread) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    static std::thread::id ranOn;
    Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m == WM_USER) {
            ranOn = std::this_thread::get_id();
            r = 42;
            return true;
        }
        return false;
    };
    // The starting value of dead is not zero, so a zero afterwards proves that the send to the
    // invalid handle returned and stored its result.
    LRESULT answer = 0, dead = -1;
    std::thread worker([&] {
        // The worker blocks here until the main thread handles the message inside its GetMessageA
        // loop. Joining the worker before running that loop would therefore deadlock.
        answer = SendMessageA(w, WM_USER, 0, 0);
        dead = SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0);
        PostMessageA(HWND_BROADCAST, WM_USER + 1, 0, 0);
        // The id comes from the worker's own call, yet the main thread's loop waits for this
        // message, so the test relies on it reaching that loop's queue.
        PostThreadMessageA(GetCurrentThreadId(), WM_USER + 2, 0, 0);
    });
    bool broadcast = false, done = false;
    MSG m;
    // The flags are tested before GetMessageA, so once both messages have arrived the loop does
    // not enter another wait. They are kept separately, so the order of arrival does not matter.
    while (!(broadcast && done) && GetMessageA(&m, nullptr, 0, 0)) {
        broadcast = broadcast || (m.message == WM_USER + 1 && m.hwnd == w);
        done = done || m.message == WM_USER + 2;
        DispatchMessageA(&m);
    }
    // The worker writes answer and dead, so they may be read only after the join.
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(dead, 0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(Messages, TimerCallbacksGetTheWindowAndMayKillTheirTimer) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    struct Call {
        HWND hwnd;
        UINT msg;
        UINT_PTR id;
        DWORD time;
    };
    // Static, because the callback is a plain function that receives no user data and a local
    // class cannot use automatic variables of the enclosing function.
    static std::vector<Call> calls;
    calls.clear();
    struct Local {
        static void CALLBACK Proc(HWND h, UINT m, UINT_PTR id, DWORD time) {
            calls.push_back({h, m, id, time});
            // The timer is killed from inside its own callback on the third call. The 1000 ms
            // pumped below have room for ten calls, so exactly three shows that the kill takes
            // effect at once.
            if (calls.size() == 3) {
                KillTimer(h, id);
            }
        }
    };
    ASSERT_NE(SetTimer(w, 5, 100, &Local::Proc), 0u);
    Spy::Get().Clear();
    DWORD start = GetTickCount();
    platform::user::AdvanceAndPump(1000);
    ASSERT_EQ(calls.size(), 3u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].hwnd, w);
        EXPECT_EQ(calls[i].msg, static_cast<UINT>(WM_TIMER));
        EXPECT_EQ(calls[i].id, 5u);
        // The time argument is the clock at the firing, not at the end of the pump: 100, 200 and
        // 300 ms after the start.
        EXPECT_EQ(calls[i].time - start, 100u * (i + 1));
    }
    // The window itself never sees a timer that has a callback.
    EXPECT_TRUE(Spy::Get().For(w, WM_TIMER).empty());
    // A window's timers end with it.
    SetTimer(w, 1, 50, nullptr);
    DestroyWindow(w);
    EXPECT_FALSE(KillTimer(w, 1));
    // The handle is dead by now, so no timer can be attached to it and the result is zero.
    EXPECT_EQ(SetTimer(w, 1, 50, nullptr), 0u);
    platform::user::AdvanceAndPump(200);
}

TEST_F(Messages, TimersKeepFiringInsideModalLoops) {
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150);
    platform::user::PumpMessages();
    SetTimer(w, 1, 100, nullptr);
    static size_t timersInLoop;
    timersInLoop = 0;
    // The window counts its timers while the keyboard move loop runs.
    Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT&) {
        // The capture test counts just the ticks that arrive while the move loop holds the mouse,
        // leaving out those dispatched outside it.
        if (m == WM_TIMER && GetCapture()) {
            ++timersInLoop;
        }
        return false;
    };
    // The script must exist before the SendMessageA below, which returns only after VK_RETURN has
    // ended the loop. Three waits of 100 ms give a 100 ms timer three chances to fire.
    Script script({Wait(100), Wait(100), Wait(100), Key(VK_RETURN)});
    SendMessageA(w, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_FALSE(script.Overran());
    EXPECT_GE(timersInLoop, 3u);
}

// With an empty queue, GetMessageA moves the virtual clock to the next due timer. The difference
// is exactly 500 and the test does not sleep for real.
TEST_F(Messages, GetMessageWaitsOnTheVirtualClockForTheNextTimer) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    platform::user::PumpMessages();
    SetTimer(w, 1, 500, nullptr);
    int64_t start = platform::clock::NowMs();
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(platform::clock::NowMs() - start, 500);
}

// The ready WM_USER + 1 is returned without the handler. The next GetMessageA finds nothing and
// calls it: the first call posts a message and takes it itself, so the queue is empty again and a
// second call posts the quit that ends the loop.
TEST_F(Messages, IdleHandlerRunsBeforeEachWaitAndNeverNested) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    platform::user::PumpMessages();
    static int calls = 0;
    static int depth = 0, maxDepth = 0;
    calls = depth = maxDepth = 0;
    platform::user::SetIdleHandler([w] {
        ++calls;
        // The depth is raised before it is recorded, so a plain call gives 1 and a nested one
        // would leave 2 in maxDepth.
        maxDepth = std::max(maxDepth, ++depth);
        if (calls == 1) {
            // A step that runs a nested loop: the handler is not called from inside it.
            PostMessageA(w, WM_USER, 0, 0);
            MSG inner;
            // The nested call consumes the WM_USER posted just above, which is why that message is
            // missing from got.
            GetMessageA(&inner, nullptr, 0, 0);
        } else if (calls == 2) {
            PostQuitMessage(0);
        }
        --depth;
    });
    PostMessageA(w, WM_USER + 1, 0, 0);
    MSG m;
    std::vector<UINT> got;
    while (GetMessageA(&m, nullptr, 0, 0)) {
        got.push_back(m.message);
        DispatchMessageA(&m);
    }
    // The ready message came without the handler; then it ran once per wait.
    EXPECT_THAT(got, ElementsAre(WM_USER + 1));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(maxDepth, 1);
    platform::user::SetIdleHandler(nullptr);
}

TEST_F(Messages, WaitMessageRunsTheIdleHandlerWhenNothingIsReady) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    platform::user::PumpMessages();
    static int calls = 0;
    calls = 0;
    platform::user::SetIdleHandler([w] {
        ++calls;
        // Posting is what ends the wait: the handler leaves a message behind, and WaitMessage
        // returns without removing it. The filtered peek at the end finds it still queued.
        PostMessageA(w, WM_USER, 0, 0);
    });
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(calls, 1);
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, w, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(Messages, TranslateMessageMakesCharactersFromKeys) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    // Key messages go to the focus window, so without focus the log would hold none of them.
    ASSERT_EQ(GetFocus(), w);
    platform::user::InjectKey(VK_SHIFT, true);
    platform::user::InjectKey('A', true);
    platform::user::InjectKey('A', false);
    platform::user::InjectKey(VK_SHIFT, false);
    platform::user::InjectKey('1', true);
    platform::user::InjectKey(VK_MENU, true);
    platform::user::InjectKey('X', true);
    // Alt is still down here, so the character arrives as a system key with VK_PACKET followed by
    // WM_SYSCHAR, not as WM_CHAR.
    platform::user::InjectChar(0xE7); // "ç" as an input method types it
    Spy::Get().Clear();
    platform::user::PumpMessages();
    std::vector<std::pair<std::string, WPARAM>> seen;
    for (const Entry& e : Spy::Get().Log()) {
        // Key releases are left out of the comparison. Shift is up again before 'X' is pressed,
        // hence the lower case 'x' expected below.
        if (e.msg == WM_CHAR || e.msg == WM_SYSCHAR || e.msg == WM_KEYDOWN || e.msg == WM_SYSKEYDOWN) {
            seen.emplace_back(Name(e), e.wParam);
        }
    }
    EXPECT_THAT(seen, ElementsAre(std::pair<std::string, WPARAM>{"WM_KEYDOWN", VK_SHIFT},
                                  std::pair<std::string, WPARAM>{"WM_KEYDOWN", 'A'},
                                  std::pair<std::string, WPARAM>{"WM_CHAR", 'A'},
                                  std::pair<std::string, WPARAM>{"WM_KEYDOWN", '1'},
                                  std::pair<std::string, WPARAM>{"WM_CHAR", '1'},
                                  std::pair<std::string, WPARAM>{"WM_SYSKEYDOWN", VK_MENU},
                                  std::pair<std::string, WPARAM>{"WM_SYSKEYDOWN", 'X'},
                                  std::pair<std::string, WPARAM>{"WM_SYSCHAR", 'x'},
                                  std::pair<std::string, WPARAM>{"WM_SYSKEYDOWN", VK_PACKET},
                                  std::pair<std::string, WPARAM>{"WM_SYSCHAR", 0xE7}));
    // The Alt key is down in the thread's key state, as the messages said.
    EXPECT_TRUE(GetKeyState(VK_MENU) & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(Messages, RegisteredMessagesAreSharedByNameWithoutCase) {
    UINT a = RegisterWindowMessageA("SM_ALPHACMD");
    // Registered messages get numbers from 0xC000 up, clear of the WM_USER and WM_APP ranges.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageA("sm_alphacmd"), a);
    EXPECT_NE(RegisterWindowMessageA("Other"), a);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(Messages, MessageTimeAndPositionComeFromTheLastRetrieved) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    platform::user::PumpMessages();
    // The clock stands still between the injection and the retrieval, so the message's time can be
    // compared exactly with the current tick count.
    platform::clock::Advance(1234);
    platform::user::InjectMouseMove(30, 40);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, w, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    // The position is packed with x in the low word and y in the high word: 30 + 40 * 65536 =
    // 2621470.
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(30, 40)));
    EXPECT_EQ(GetMessageTime(), static_cast<LONG>(platform::clock::TickCount()));
    EXPECT_FALSE(InSendMessage());
}

} // namespace
