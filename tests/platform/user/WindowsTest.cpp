// Windows: creation and destruction order, the creation hook, showing and activation, style changes,
// subclassing, object-bound procedures, the window tree and classes.
#include "UserTest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

using namespace usertest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

using Windows = UserTest;

TEST_F(Windows, CreationSendsHookThenMinMaxNcCreateCalcSizeCreateSizeMove) {
    HookCbt();
    HWND w = Create(WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_TRUE(w);
    EXPECT_THAT(Spy::Get().Names(), ElementsAre("CBT_CREATEWND", "WM_GETMINMAXINFO", "WM_NCCREATE",
                                                "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE", "WM_MOVE"));
    // WM_MOVE carries the client origin, WM_SIZE the client size.
    auto size = Spy::Get().For(w, WM_SIZE);
    // The frame takes 4 pixels at the left, right and bottom and 23 at the top, caption included,
    // so a 300 x 200 window leaves a client area of 292 x 173.
    EXPECT_EQ(size[0].lParam, MAKELPARAM(300 - 8, 200 - 4 - 23));
    auto move = Spy::Get().For(w, WM_MOVE);
    // The client origin is the window position plus the left and top frame: (10 + 4, 20 + 23) =
    // (14, 43).
    EXPECT_EQ(move[0].lParam, MAKELPARAM(10 + 4, 20 + 23));
}

TEST_F(Windows, ChildCreationNotifiesParentLast) {
    HWND parent = Create(WS_OVERLAPPED, 0, 0, 200, 200);
    // The parent logged its own creation; without this the exact list below would start with those
    // messages.
    Spy::Get().Clear();
    // For a child the menu argument is its control id. The Create helper passes a null menu, so
    // the call is spelled out here to give the id 7, which must come back in the high word of the
    // WM_PARENTNOTIFY wParam.
    HWND child = CreateWindowExA(0, "Spy", "", WS_CHILD, 1, 2, 30, 40, parent, reinterpret_cast<HMENU>(7),
                                 nullptr, nullptr);
    ASSERT_TRUE(child);
    // A popup or child gets no WM_GETMINMAXINFO unless it can be sized.
    EXPECT_THAT(Spy::Get().Names(), ElementsAre("WM_NCCREATE", "WM_NCCALCSIZE", "WM_CREATE", "WM_SIZE",
                                                "WM_MOVE", "WM_PARENTNOTIFY"));
    auto notify = Spy::Get().For(parent, WM_PARENTNOTIFY);
    EXPECT_EQ(notify[0].wParam, MAKEWPARAM(WM_CREATE, 7));
    EXPECT_EQ(notify[0].lParam, reinterpret_cast<LPARAM>(child));
}

TEST_F(Windows, VisibleCreationActivatesAndPaintsFrameBeforePositionChanged) {
    HookCbt();
    HWND w = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150);
    // The text and icon queries are left out of the list, so the test pins the order of the state
    // changes and not how often the frame asks for its caption.
    std::vector<std::string> names = Spy::Get().Names(nullptr, {WM_GETTEXT, WM_GETICON});
    // The first seven entries are the hook call and the six creation messages that
    // CreationSendsHookThenMinMaxNcCreateCalcSizeCreateSizeMove checks; what showing the window
    // adds starts at index 7.
    std::vector<std::string> afterCreate(names.begin() + 7, names.end());
    EXPECT_THAT(afterCreate,
                ElementsAre("WM_SHOWWINDOW", "WM_WINDOWPOSCHANGING", "CBT_ACTIVATE", "WM_ACTIVATEAPP",
                            "WM_NCACTIVATE", "WM_ACTIVATE", "CBT_SETFOCUS", "WM_SETFOCUS", "WM_NCPAINT",
                            "WM_ERASEBKGND", "WM_WINDOWPOSCHANGED"));
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w);
    // The client area is painted later, from the queue.
    Spy::Get().Clear();
    platform::user::PumpMessages();
    EXPECT_THAT(Spy::Get().Names(), ElementsAre("WM_PAINT"));
}

TEST_F(Windows, HookSeesClassAsPassedAndMaySubclassBeforeNcCreate) {
    // Hook and window procedures are plain function pointers and can't capture, so what they share
    // with the test is static. Statics outlive a run of the test, hence the resets before use.
    static const char* seenClass = nullptr;
    static WNDPROC previous = nullptr;
    static std::vector<UINT> sub;
    seenClass = nullptr;
    sub.clear();
    struct Local {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
            sub.push_back(m);
            return CallWindowProcA(previous, h, m, wp, lp);
        }
        static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
            if (code == HCBT_CREATEWND) {
                auto* cbt = reinterpret_cast<CBT_CREATEWNDA*>(lp);
                seenClass = cbt->lpcs->lpszClass;
                HWND h = reinterpret_cast<HWND>(wp);
                // The window exists already: it answers messages and can be subclassed.
                EXPECT_TRUE(IsWindow(h));
                previous = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
            }
            return CallNextHookEx(nullptr, code, wp, lp);
        }
    };
    HHOOK hook = SetWindowsHookExA(WH_CBT, &Local::Hook, nullptr, GetCurrentThreadId());
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    // GetClassInfoExA returns the class atom through its BOOL result, which gives an atom for
    // "Spy" without registering a class here.
    ATOM atom = static_cast<ATOM>(GetClassInfoExA(nullptr, "Spy", &info));
    HWND w =
        CreateWindowExA(0, MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    // This compares pointer values, not text: the hook must get the very atom the caller passed,
    // not the class name looked up from it.
    EXPECT_EQ(seenClass, MAKEINTATOM(atom));
    EXPECT_EQ(previous, &SpyWndProc);
    ASSERT_FALSE(sub.empty());
    // The subclass went in during the hook call, before any message was sent, so it sees the
    // creation from its first message. A WS_POPUP window can't be sized and gets no
    // WM_GETMINMAXINFO, which makes that first message WM_NCCREATE.
    EXPECT_EQ(sub.front(), static_cast<UINT>(WM_NCCREATE));
    char name[32];
    // The result counts the characters without the terminator. Creating by atom still gives a
    // window that reports the registered name.
    EXPECT_EQ(GetClassNameA(w, name, sizeof name), 3);
    EXPECT_STREQ(name, "Spy");
    UnhookWindowsHookEx(hook);
}

TEST_F(Windows, HookRefusingCreationFailsIt) {
    struct Local {
        // A nonzero answer to HCBT_CREATEWND refuses the window; other codes pass with 0.
        static LRESULT CALLBACK Hook(int code, WPARAM, LPARAM) { return code == HCBT_CREATEWND ? 1 : 0; }
    };
    HHOOK hook = SetWindowsHookExA(WH_CBT, &Local::Hook, nullptr, GetCurrentThreadId());
    size_t before = platform::user::LiveWindowCount();
    EXPECT_EQ(Create(WS_POPUP, 0, 0, 10, 10), nullptr);
    // The window already exists while the hook runs, so a refusal has to take it back out of the
    // live count. The empty log adds that the refused window hears no message at all, not even one
    // about its destruction.
    EXPECT_EQ(platform::user::LiveWindowCount(), before);
    EXPECT_TRUE(Spy::Get().Log().empty());
    UnhookWindowsHookEx(hook);
}

TEST_F(Windows, HooksChainNewestFirstAndUnhookStopsThem) {
    static std::vector<int> calls;
    static HHOOK first = nullptr, second = nullptr;
    calls.clear();
    struct Local {
        static LRESULT CALLBACK A(int code, WPARAM wp, LPARAM lp) {
            if (code == HCBT_CREATEWND) {
                calls.push_back(1);
            }
            // Each hook passes its own handle, and the chain goes on from there to the next older
            // hook. Without this call the older hooks would not run.
            return CallNextHookEx(first, code, wp, lp);
        }
        static LRESULT CALLBACK B(int code, WPARAM wp, LPARAM lp) {
            if (code == HCBT_CREATEWND) {
                calls.push_back(2);
            }
            return CallNextHookEx(second, code, wp, lp);
        }
    };
    first = SetWindowsHookExA(WH_CBT, &Local::A, nullptr, GetCurrentThreadId());
    second = SetWindowsHookExA(WH_CBT, &Local::B, nullptr, GetCurrentThreadId());
    Create(WS_POPUP, 0, 0, 10, 10);
    // B was installed last and runs first, so its 2 comes before A's 1.
    EXPECT_THAT(calls, ElementsAre(2, 1));
    EXPECT_TRUE(UnhookWindowsHookEx(second));
    // The handle died with the first unhook, so a second attempt must report failure and leave A's
    // hook in place, as the next creation shows.
    EXPECT_FALSE(UnhookWindowsHookEx(second));
    calls.clear();
    Create(WS_POPUP, 0, 0, 10, 10);
    EXPECT_THAT(calls, ElementsAre(1));
    UnhookWindowsHookEx(first);
}

TEST_F(Windows, HookHearsMinMaxActivationAndFocusFirstAndMayRefuseEach) {
    // Holds the one hook code to refuse. The hook returns `code == refuse`, so a match answers 1
    // and stops the change, while -1 matches no code and lets everything through.
    static int refuse;
    static std::vector<std::pair<int, std::string>> seen;
    static CBTACTIVATESTRUCT activation;
    struct Local {
        static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
            if (code == HCBT_MINMAX) {
                seen.push_back({code, std::to_string(LOWORD(lp))});
            } else if (code == HCBT_ACTIVATE) {
                activation = *reinterpret_cast<CBTACTIVATESTRUCT*>(lp);
                seen.push_back({code, ""});
            } else if (code == HCBT_SETFOCUS) {
                seen.push_back({code, wp ? "to" : "none"});
            }
            return code == refuse;
        }
    };
    HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200);
    HWND b = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 200, 200);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, b);
    // Installed only after the three windows exist, so their own activation and focus changes are
    // not recorded.
    HHOOK hook = SetWindowsHookExA(WH_CBT, &Local::Hook, nullptr, GetCurrentThreadId());
    struct Case {
        const char* what;
        int refuse;
        std::function<void()> act;
        std::function<bool()> done; // the change happened
    } cases[] = {
        {"minimize", HCBT_MINMAX, [&] { ShowWindow(b, SW_MINIMIZE); }, [&] { return IsIconic(b) != 0; }},
        {"maximize", HCBT_MINMAX, [&] { SendMessageA(a, WM_SYSCOMMAND, SC_MAXIMIZE, 0); },
         [&] { return IsZoomed(a) != 0; }},
        {"activate", HCBT_ACTIVATE, [&] { SetActiveWindow(a); }, [&] { return GetActiveWindow() == a; }},
        {"focus", HCBT_SETFOCUS, [&] { SetFocus(child); }, [&] { return GetFocus() == child; }},
    };
    // Each case runs its action twice from the same starting state, first refused and then
    // allowed. `done` tells whether the change took place, so it must be false after the first run
    // and true after the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases leave windows minimized, maximized or without the activation. Both windows
        // are restored first, and since restoring may itself move the activation, b gets the
        // activation and the focus once more at the end.
        SetActiveWindow(b);
        SetFocus(b);
        ShowWindow(a, SW_RESTORE);
        ShowWindow(b, SW_RESTORE);
        SetActiveWindow(b);
        SetFocus(b);
        // Refused: nothing changes and the window hears nothing.
        refuse = c.refuse;
        seen.clear();
        Spy::Get().Clear();
        c.act();
        EXPECT_FALSE(c.done());
        ASSERT_FALSE(seen.empty());
        // Only the first entry is checked, because one action can lead to further hook calls: a
        // window that gets the activation, for example, may go on to take the focus.
        EXPECT_EQ(seen[0].first, c.refuse);
        EXPECT_TRUE(Spy::Get().For(nullptr, WM_WINDOWPOSCHANGING).empty());
        EXPECT_TRUE(Spy::Get().For(nullptr, WM_ACTIVATE).empty());
        EXPECT_TRUE(Spy::Get().For(nullptr, WM_SETFOCUS).empty());
        // Allowed: the hook came before every message of the change.
        refuse = -1;
        seen.clear();
        Spy::Get().Clear();
        size_t firstMessage = 0;
        Spy::Get().handler = [&](HWND, UINT, WPARAM, LPARAM, LRESULT&) {
            if (!firstMessage) {
                firstMessage = seen.size();
            }
            return false;
        };
        c.act();
        // The handler refers to `firstMessage`, a local of this loop pass, so it must be gone
        // before the pass ends.
        Spy::Get().handler = nullptr;
        EXPECT_TRUE(c.done());
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen[0].first, c.refuse);
        EXPECT_GE(firstMessage, 1u);
    }
    // The activation hook names the window losing the activation; the min-max hook the show command.
    SetActiveWindow(b);
    // b is active at this point, so the activation record must name b as the window that loses
    // out.
    SetActiveWindow(a);
    EXPECT_EQ(activation.hWndActive, b);
    EXPECT_FALSE(activation.fMouse);
    // A click activates with fMouse set.
    platform::user::InjectMouseMove(400, 100);
    // The pointer is at (400, 100), which is inside b (300 to 500 across) and outside a (0 to
    // 200). Injected input takes effect when the loop retrieves it, so the result is checked only
    // after PumpMessages.
    platform::user::InjectMouseButton(0, true);
    platform::user::InjectMouseButton(0, false);
    platform::user::PumpMessages();
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(activation.hWndActive, a);
    EXPECT_TRUE(activation.fMouse);
    seen.clear();
    ShowWindow(a, SW_SHOWMINNOACTIVE);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].second, std::to_string(SW_SHOWMINNOACTIVE));
    UnhookWindowsHookEx(hook);
}

TEST_F(Windows, UnhookingDuringACallKeepsTheChainWhole) {
    static std::vector<std::string> calls;
    static HHOOK older = nullptr, newer = nullptr, newest = nullptr;
    calls.clear();
    struct Local {
        static LRESULT CALLBACK Older(int code, WPARAM wp, LPARAM lp) {
            if (code == HCBT_CREATEWND) {
                calls.push_back("older");
            }
            return CallNextHookEx(older, code, wp, lp);
        }
        // Removes itself while it runs, then passes the call on with its own (now dead) handle.
        static LRESULT CALLBACK Newer(int code, WPARAM wp, LPARAM lp) {
            if (code == HCBT_CREATEWND) {
                calls.push_back("newer");
                // Runs once: after the first creation this hook is no longer in the chain, so the
                // second creation never gets here and the expectation isn't tried on a dead
                // handle.
                EXPECT_TRUE(UnhookWindowsHookEx(newer));
            }
            return CallNextHookEx(newer, code, wp, lp);
        }
        // Removes the oldest one before passing on: the chain skips it at once.
        static LRESULT CALLBACK Newest(int code, WPARAM wp, LPARAM lp) {
            if (code == HCBT_CREATEWND) {
                calls.push_back("newest");
                // The first creation logs three calls, so `newest` sees a size of 1 then. On the
                // second creation its own entry is the fourth, 4 > 3 holds, and the oldest hook
                // goes before it could be called.
                if (calls.size() > 3) {
                    UnhookWindowsHookEx(older);
                }
            }
            return CallNextHookEx(newest, code, wp, lp);
        }
    };
    older = SetWindowsHookExA(WH_CBT, &Local::Older, nullptr, GetCurrentThreadId());
    newer = SetWindowsHookExA(WH_CBT, &Local::Newer, nullptr, GetCurrentThreadId());
    newest = SetWindowsHookExA(WH_CBT, &Local::Newest, nullptr, GetCurrentThreadId());
    EXPECT_TRUE(Create(WS_POPUP, 0, 0, 10, 10));
    EXPECT_THAT(calls, ElementsAre("newest", "newer", "older"));
    EXPECT_TRUE(Create(WS_POPUP, 0, 0, 10, 10));
    // The second creation adds only "newest": `newer` removed itself during the first one and
    // `older` was removed a moment before its turn.
    EXPECT_THAT(calls, ElementsAre("newest", "newer", "older", "newest"));
    // `newest` has already removed this hook during the second creation, so there is nothing left
    // to unhook.
    EXPECT_FALSE(UnhookWindowsHookEx(older));
    EXPECT_TRUE(UnhookWindowsHookEx(newest));
}

TEST_F(Windows, DestructionTellsEveryWindowBeforeFreeingChildrenFirst) {
    // None of the four windows is visible, so destroying them brings no hiding, activation or
    // focus messages and the log shows the bare order.
    HWND p = Create(WS_OVERLAPPED, 0, 0, 200, 200);
    HWND c1 = Create(WS_CHILD, 0, 0, 50, 50, p);
    HWND g = Create(WS_CHILD, 0, 0, 10, 10, c1);
    HWND c2 = Create(WS_CHILD, 60, 0, 50, 50, p);
    HookCbt();
    Spy::Get().Clear();
    ASSERT_TRUE(DestroyWindow(p));
    std::vector<std::string> order;
    for (const Entry& e : Spy::Get().Log()) {
        std::string who = e.hwnd == p    ? "P"
                          : e.hwnd == c1 ? "C1"
                          : e.hwnd == g  ? "G"
                          : e.hwnd == c2 ? "C2"
                                         : "?";
        order.push_back(who + ":" + Name(e));
    }
    // Two passes over the tree. WM_DESTROY goes from the parent down, so every window can still
    // reach its children when it hears it; WM_NCDESTROY goes from the leaves up, so G comes before
    // C1 and P is last. The hook hears of P alone, the window DestroyWindow was called for.
    EXPECT_THAT(order, ElementsAre("P:CBT_DESTROYWND", "P:WM_DESTROY", "C1:WM_DESTROY", "G:WM_DESTROY",
                                   "C2:WM_DESTROY", "G:WM_NCDESTROY", "C1:WM_NCDESTROY", "C2:WM_NCDESTROY",
                                   "P:WM_NCDESTROY"));
    for (HWND h : {p, c1, g, c2}) {
        EXPECT_FALSE(IsWindow(h));
    }
}

TEST_F(Windows, DestroyingVisibleWindowHidesItFirstAndActivatesTheNext) {
    HWND a = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100);
    HWND b = Create(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 100, 100);
    ASSERT_EQ(GetActiveWindow(), b);
    Spy::Get().Clear();
    DestroyWindow(b);
    std::vector<std::string> onB = Spy::Get().Names(b, {WM_GETTEXT, WM_GETICON, WM_NCPAINT, WM_ERASEBKGND});
    // Hiding b is an ordinary position change, and the activation and the focus leave b between
    // its WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. By the time WM_DESTROY arrives, b is
    // neither active nor focused.
    EXPECT_THAT(onB, ElementsAre("WM_WINDOWPOSCHANGING", "WM_NCACTIVATE", "WM_ACTIVATE", "WM_KILLFOCUS",
                                 "WM_WINDOWPOSCHANGED", "WM_DESTROY", "WM_NCDESTROY"));
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
}

TEST_F(Windows, DestroyingTheFocusWindowGivesTheFocusToItsParent) {
    HWND top = Create(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top);
    SetFocus(child);
    Spy::Get().Clear();
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), top);
    std::vector<std::string> order;
    for (const Entry& e : Spy::Get().Log()) {
        // Keeps just the focus and destruction messages; the child is visible, so hiding it logs
        // others that don't matter to this order.
        if (e.msg == WM_KILLFOCUS || e.msg == WM_SETFOCUS || e.msg == WM_DESTROY) {
            order.push_back(std::string(e.hwnd == top ? "top:" : "child:") + Name(e));
        }
    }
    // The focus has moved to the parent before the child hears WM_DESTROY, so it never rests on a
    // window that is being taken down.
    EXPECT_THAT(order, ElementsAre("child:WM_KILLFOCUS", "top:WM_SETFOCUS", "child:WM_DESTROY"));
}

TEST_F(Windows, OwnedWindowsAreDestroyedWithTheirOwner) {
    HWND owner = Create(WS_OVERLAPPED, 0, 0, 100, 100);
    // With WS_POPUP the parent argument sets the owner. This window is no child of `owner`, so its
    // destruction has to come from following the ownership, not the window tree.
    HWND owned = Create(WS_POPUP, 0, 0, 50, 50, owner);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(Windows, SendMessageIsReentrantAndAnswersZeroForADeadWindow) {
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    Spy::Get().handler = [](HWND h, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m == WM_USER) {
            // Each call sends the next smaller wParam to the same window from inside its own
            // handler and adds 1 to the answer. wParam 0 gives 1, so wParam 4 gives 4 + 1 = 5.
            r = wp == 0 ? 1 : 1 + SendMessageA(h, WM_USER, wp - 1, 0);
            return true;
        }
        return false;
    };
    EXPECT_EQ(SendMessageA(w, WM_USER, 4, 0), 5);
    DestroyWindow(w);
    // The handler is still set and would answer 5, so the 0 shows that the message no longer
    // reaches it. Posting reports the dead window with FALSE instead.
    EXPECT_EQ(SendMessageA(w, WM_USER, 4, 0), 0);
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(Windows, StyleChangesSendChangingAndChangedAndDoNothingElse) {
    HWND w = Create(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    // Drains the paint left over from creating a visible window; otherwise it would turn up in the
    // empty log checked further down.
    platform::user::PumpMessages();
    Spy::Get().handler = [](HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT&) {
        if (m == WM_STYLECHANGING && wp == static_cast<WPARAM>(GWL_STYLE)) {
            // The window may change what it gets.
            reinterpret_cast<STYLESTRUCT*>(lp)->styleNew |= WS_BORDER;
        }
        return false;
    };
    Spy::Get().Clear();
    LONG old = GetWindowLongA(w, GWL_STYLE);
    // The return value is the style before the change, not the one the window altered during
    // WM_STYLECHANGING.
    EXPECT_EQ(SetWindowLongA(w, GWL_STYLE, old & ~WS_VISIBLE), old);
    EXPECT_THAT(Spy::Get().Names(), ElementsAre("WM_STYLECHANGING", "WM_STYLECHANGED"));
    auto changed = Spy::Get().For(w, WM_STYLECHANGED);
    auto* ss = reinterpret_cast<STYLESTRUCT*>(changed[0].lParam);
    (void)ss;
    // The stored style is what the handler left in styleNew: WS_VISIBLE is gone as asked, and
    // WS_BORDER is there although the caller never passed it.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)),
              (static_cast<DWORD>(old) & ~WS_VISIBLE) | WS_BORDER);
    EXPECT_FALSE(IsWindowVisible(w));
    // Nothing was hidden, repainted or queued.
    Spy::Get().Clear();
    platform::user::PumpMessages();
    EXPECT_TRUE(Spy::Get().Log().empty());
    SetWindowLongA(w, GWL_STYLE, old);
    EXPECT_TRUE(IsWindowVisible(w));
    // WM_SETREDRAW touches the same bit and nothing else.
    Spy::Get().Clear();
    SendMessageA(w, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(w));
    SendMessageA(w, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_THAT(Spy::Get().Names(), ElementsAre("WM_SETREDRAW", "WM_SETREDRAW"));
}

TEST_F(Windows, SubclassingChainsThroughCallWindowProc) {
    static WNDPROC base = nullptr;
    static std::vector<std::string> calls;
    calls.clear();
    struct Local {
        static LRESULT CALLBACK Outer(HWND h, UINT m, WPARAM wp, LPARAM lp) {
            if (m == WM_USER) {
                calls.push_back("outer");
            }
            // Adds 10 for WM_USER only. The results of other messages carry meaning to the window
            // manager and must pass through unchanged.
            return CallWindowProcA(base, h, m, wp, lp) + (m == WM_USER ? 10 : 0);
        }
    };
    HWND w = Create(WS_POPUP, 0, 0, 10, 10);
    Spy::Get().handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m == WM_USER) {
            calls.push_back("inner");
            r = 1;
            return true;
        }
        return false;
    };
    // The returned former procedure is what Outer calls, so `base` has to be stored before the
    // next message reaches the window.
    base = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Local::Outer)));
    EXPECT_EQ(base, &SpyWndProc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)), &Local::Outer);
    // The inner handler answers 1 and Outer adds 10, so 11 shows that both ran and that the result
    // travelled back through the chain.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 11);
    EXPECT_THAT(calls, ElementsAre("outer", "inner"));
}

// A target for object-bound procedures. It answers WM_USER with its own running count, so the
// result shows both that the object was reached and how often; everything else goes to the default
// procedure.
struct Bound {
    int calls = 0;
    static LRESULT Method(void* self, HWND h, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_USER) {
            return ++static_cast<Bound*>(self)->calls;
        }
        return DefWindowProcA(h, m, wp, lp);
    }
};

TEST_F(Windows, ObjectInstancesAreDistinctAndForwardToDefaultOnceFreed) {
    Bound a, b;
    // Both instances share one method and differ only in the object. A window stores a bare
    // WNDPROC, so the pointer itself has to tell a from b.
    WNDPROC pa = MakeObjectInstance(&Bound::Method, &a);
    WNDPROC pb = MakeObjectInstance(&Bound::Method, &b);
    ASSERT_TRUE(pa && pb);
    EXPECT_NE(pa, pb);
    HWND w = Create(WS_POPUP, 0, 0, 10, 10, nullptr, 0, "Spy", "text");
    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pa));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 1);
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 2);
    EXPECT_EQ(b.calls, 0);
    FreeObjectInstance(pa);
    // The window keeps working through the default procedure.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    // The length of "text", answered by the default procedure while the window still holds the
    // freed instance as its procedure.
    EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 4);
    // The WM_USER sent after the release left the count at 2, so the object was not touched again
    // and could have been destroyed by then.
    EXPECT_EQ(a.calls, 2);
    FreeObjectInstance(pb);
}

// A released instance that a later subclasser still chains to keeps reaching the procedure it replaced.
TEST_F(Windows, ForwardedInstanceReachesItsTargetAndIsNeverHandedOutAgain) {
    Bound a, other;
    HWND w = Create(WS_POPUP, 0, 0, 10, 10, nullptr, 0, "Spy", "text");
    WNDPROC pa = MakeObjectInstance(&Bound::Method, &a);
    const auto classProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pa)));
    struct Target {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
            return m == WM_USER ? 100 + LRESULT(wp) : DefWindowProcA(h, m, wp, lp);
        }
    };
    // From here on the window still calls `pa`, but its messages go to Target::Proc and no longer
    // to `a`, whose count stays 0.
    ForwardObjectInstance(pa, &Target::Proc);
    // Target::Proc answers 100 + wParam, so 5 gives 105 and the results below can be told from an
    // object's count or a default 0.
    EXPECT_EQ(SendMessageA(w, WM_USER, 5, 0), 105);
    FreeObjectInstance(pa); // it is no longer an object's: nothing changes
    EXPECT_EQ(SendMessageA(w, WM_USER, 6, 0), 106);
    EXPECT_EQ(a.calls, 0);
    ForwardObjectInstance(pa, classProc);
    EXPECT_EQ(SendMessageA(w, WM_GETTEXTLENGTH, 0, 0), 4);

    // Every other value is handed out before the table runs dry, and a freed one comes back; the
    // forwarded one never does.
    std::vector<WNDPROC> made;
    // MakeObjectInstance returns null once the table is full, which ends the loop. All these
    // instances may share `other`, since no message is sent to them.
    while (WNDPROC p = MakeObjectInstance(&Bound::Method, &other))
        made.push_back(p);
    EXPECT_EQ(std::count(made.begin(), made.end(), pa), 0);
    FreeObjectInstance(made.back());
    // The table was full, so the one slot just freed is the only one to hand out. The same value
    // must come back, and the next request finds the table full again.
    EXPECT_EQ(MakeObjectInstance(&Bound::Method, &other), made.back());
    EXPECT_EQ(MakeObjectInstance(&Bound::Method, &other), nullptr);
    // Gives the whole table back, including the last value, which was freed and made again above.
    // Later instances would otherwise get null.
    for (WNDPROC p : made)
        FreeObjectInstance(p);
    // 107 is 100 + 7, the answer of Target::Proc. The first target is expected to hold even after
    // the later forward to `classProc` and after the table was filled and emptied.
    EXPECT_EQ(SendMessageA(w, WM_USER, 7, 0), 107);

    // Forwarding to nothing answers as the default procedure.
    WNDPROC pb = MakeObjectInstance(&Bound::Method, &other);
    ForwardObjectInstance(pb, nullptr);
    // The instance is called directly, without being set as the window's procedure; 4 is the
    // length of "text".
    EXPECT_EQ(CallWindowProcA(pb, w, WM_GETTEXTLENGTH, 0, 0), 4);
}

TEST_F(Windows, ParentAndOwnerFollowTheDocumentedRules) {
    HWND top = Create(WS_OVERLAPPED, 0, 0, 100, 100);
    HWND other = Create(WS_OVERLAPPED, 0, 0, 100, 100);
    HWND child = Create(WS_CHILD, 0, 0, 10, 10, top);
    HWND popup = Create(WS_POPUP, 0, 0, 10, 10, child); // owned by the child's top-level window
    HWND ownedOverlapped = Create(WS_OVERLAPPED, 0, 0, 10, 10, top);
    struct Case {
        HWND hwnd;
        HWND parent;
        HWND owner;
    } cases[] = {
        {top, nullptr, nullptr}, {child, top, nullptr}, {popup, top, top}, {ownedOverlapped, nullptr, top}};
    // GetParent gives the parent of a child and the owner of a popup, but null for an overlapped
    // window even when it has an owner. GW_OWNER is null for a child and names the owner of the
    // other two.
    for (const Case& c : cases) {
        EXPECT_EQ(GetParent(c.hwnd), c.parent);
        EXPECT_EQ(GetWindow(c.hwnd, GW_OWNER), c.owner);
    }
    EXPECT_EQ(GetAncestor(child, GA_PARENT), top);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
    // GA_ROOTOWNER also follows owners, so it leads from the popup to `top`; GA_ROOT follows
    // parents only.
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), top);
    EXPECT_TRUE(IsChild(top, child));
    // Ownership is not parentage: the popup belongs to `top` but does not lie in its tree.
    EXPECT_FALSE(IsChild(top, popup));
    // Changing the owner through GWLP_HWNDPARENT.
    EXPECT_EQ(
        reinterpret_cast<HWND>(SetWindowLongPtrA(popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other))),
        top);
    EXPECT_EQ(GetParent(popup), other);
    EXPECT_EQ(GetAncestor(popup, GA_ROOTOWNER), other);
}

TEST_F(Windows, OwnedWindowsStayAboveTheirOwner) {
    HWND owner = Create(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    HWND owned = Create(WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner);
    HWND other = Create(WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 100);
    // A new top-level window goes on top, and `other` was created last.
    EXPECT_EQ(GetTopWindow(nullptr), other);
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Raising the owner takes its owned window along, so the order becomes owned, owner, other and
    // nothing gets in between.
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(GetWindow(owned, GW_HWNDNEXT), owner);
    EXPECT_EQ(GetWindow(owner, GW_HWNDNEXT), other);
}

TEST_F(Windows, TopmostBandStaysAboveNormalWindows) {
    HWND a = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    HWND b = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
    SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // HWND_TOP means the top of the window's own band. b is not topmost, so it stops below a.
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), a);
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // HWND_NOTOPMOST also clears the style bit, so the style and the band never disagree.
    EXPECT_FALSE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Insert-after places it right below the given window.
    SetWindowPos(b, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
}

TEST_F(Windows, FindWindowMatchesClassAndCaptionWithoutCase) {
    HWND a = Create(WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, "Spy", "Skin Editor");
    // A decoy with the same caption but another class. It was created later and so lies above a,
    // and a search that ignored the class would find it first.
    Create(WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, "SpyDbl", "Skin Editor");
    HWND child = Create(WS_CHILD, 0, 0, 10, 10, a, 0, "SpyDbl", "inner");
    EXPECT_EQ(FindWindowA("spy", "skin editor"), a);
    EXPECT_EQ(FindWindowA(nullptr, "nothing"), nullptr);
    // Searches the children of a, with a null caption matching any text.
    EXPECT_EQ(FindWindowExA(a, nullptr, "SpyDbl", nullptr), child);
    // The search starts behind `child`, the only child of a, so nothing is left to find.
    EXPECT_EQ(FindWindowExA(a, child, nullptr, nullptr), nullptr);
}

TEST_F(Windows, EnumerationsVisitInZOrderAndStopWhenAsked) {
    HWND p = Create(WS_OVERLAPPED, 0, 0, 100, 100);
    HWND c1 = Create(WS_CHILD, 0, 0, 10, 10, p);
    HWND g = Create(WS_CHILD, 0, 0, 5, 5, c1);
    HWND c2 = Create(WS_CHILD, 0, 0, 10, 10, p);
    static std::vector<HWND> seen;
    seen.clear();
    // The walk goes down into each child before its next sibling, so g, a child of c1, comes
    // between c1 and c2.
    EnumChildWindows(
        p,
        [](HWND h, LPARAM) -> BOOL {
            seen.push_back(h);
            return TRUE;
        },
        0);
    // Children are linked at the bottom: the first created stays on top.
    EXPECT_THAT(seen, ElementsAre(c1, g, c2));
    seen.clear();
    EnumChildWindows(
        p,
        [](HWND h, LPARAM) -> BOOL {
            seen.push_back(h);
            return FALSE;
        },
        0);
    // The callback returned FALSE for the first window, so neither its child g nor its sibling c2
    // was visited.
    EXPECT_THAT(seen, ElementsAre(c1));
    EXPECT_EQ(GetTopWindow(p), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);
    // Top-level windows only, top first; the desktop is their parent and no window of its own list.
    HWND q = Create(WS_OVERLAPPED, 0, 0, 100, 100);
    seen.clear();
    EnumWindows(
        [](HWND h, LPARAM) -> BOOL {
            seen.push_back(h);
            return TRUE;
        },
        0);
    // Unlike children, new top-level windows are placed on top, so q comes before the older p. The
    // children of p don't appear.
    EXPECT_THAT(seen, ElementsAre(q, p));
    EXPECT_EQ(GetAncestor(p, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetTopWindow(nullptr), q);
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
    EXPECT_FALSE(IsWindow(nullptr));
}

TEST_F(Windows, ClassesKeepRegisteredSpellingAtomAndBrush) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SpyWndProc;
    wc.lpszClassName = "TMyForm";
    wc.style = CS_DBLCLKS | CS_HREDRAW;
    // A system colour is passed as its index plus 1, which keeps colour 0 apart from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.cbClsExtra = 8;
    ATOM atom = RegisterClassExA(&wc);
    ASSERT_NE(atom, 0);
    // The name is taken, so the second registration returns atom 0 and the reason is in the last
    // error.
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // The lookup ignores case, but the window then reports the spelling used at registration.
    HWND w = CreateWindowExA(0, "tmyform", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    char name[64];
    GetClassNameA(w, name, sizeof name);
    EXPECT_STREQ(name, "TMyForm");
    EXPECT_EQ(GetClassLongA(w, GCW_ATOM), atom);
    EXPECT_EQ(GetClassLongA(w, GCL_STYLE), static_cast<DWORD>(CS_DBLCLKS | CS_HREDRAW));
    EXPECT_EQ(GetClassLongPtrA(w, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    // cbClsExtra is 8, so a 4-byte value at offset 4 fills bytes 4 to 7, the last that fit.
    SetClassLongA(w, 4, 1234);
    EXPECT_EQ(GetClassLongA(w, 4), 1234u);
    EXPECT_FALSE(UnregisterClassA("TMyForm", nullptr)); // a window still uses it
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("TMyForm", nullptr));
    // The system classes keep their fixed atoms.
    WNDCLASSEXA menuClass = {};
    menuClass.cbSize = sizeof menuClass;
    // The query takes an atom in place of a name and returns it on success. 0x8000 is 32768, the
    // number in the class name "#32768".
    EXPECT_EQ(GetClassInfoExA(nullptr, MAKEINTATOM(0x8000), &menuClass), 0x8000);
    EXPECT_STREQ(menuClass.lpszClassName, "#32768");
}

TEST_F(Windows, WindowLongsPropertiesAndText) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SpyWndProc;
    wc.lpszClassName = "Extra";
    wc.cbWndExtra = 16;
    RegisterClassExA(&wc);
    HWND w = CreateWindowExA(0, "Extra", "T\xEDtulo", WS_POPUP, 0, 0, 10, 10, nullptr,
                             reinterpret_cast<HMENU>(0), nullptr, nullptr);
    // The extra bytes start out as zero, so the previous value returned here is 0.
    EXPECT_EQ(SetWindowLongPtrA(w, 8, 77), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, 8), 77);
    // cbWndExtra is 16, so offset 16 is the first one outside. 0 is also a valid stored value, and
    // only the last error tells that this read failed.
    EXPECT_EQ(GetWindowLongA(w, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    SetWindowLongPtrA(w, GWLP_USERDATA, 5);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 5);
    int value = 3;
    // The property stores just the pointer, so `value` must outlive it. Names match without regard
    // to case, as the next lookup shows.
    EXPECT_TRUE(SetPropA(w, "ACSBSC", &value));
    EXPECT_EQ(GetPropA(w, "acsbsc"), &value);
    EXPECT_EQ(RemovePropA(w, "ACSBSC"), &value);
    EXPECT_EQ(GetPropA(w, "ACSBSC"), nullptr);
    char text[8];
    // The caption is single-byte text: \xED is one character, which makes six in all and leaves
    // room for the terminator in the 8 bytes.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 6);
    // The size counts the terminator, so a size of 4 cuts the text to 3 characters and still ends
    // it properly.
    EXPECT_EQ(GetWindowTextA(w, text, 4), 3);
    EXPECT_STREQ(text, "T\xEDt");
    EXPECT_TRUE(SetWindowTextA(w, "x"));
    EXPECT_EQ(GetWindowTextLengthA(w), 1);
}

} // namespace
