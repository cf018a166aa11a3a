// Messages, the message queue, hooks and timers.
#include "platform/rtl/Clock.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/backend.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

namespace platform::user::detail {
namespace {

// Holds one queue state for the program and serves everything around it: posting, peeking,
// waiting, dispatching, hooks and timers. Posted messages and input sit in separate deques, while
// quit, paint and timer messages are made on demand when LookOnce finds nothing earlier in its
// order. PeekInternal is the way in for retrieval; GetWaiting repeats it around the idle handler
// and WaitForSomething until a message matches. Other threads may post, so the posted deque, the
// quit flag and the wake flag are used under the mutex, whereas input, hooks and timers are used
// without it and belong to the user-interface thread.
struct Hook {
    HHOOK handle;
    int id;
    HOOKPROC proc;
    // Set instead of erasing while a hook procedure runs, so positions in the list stay valid for
    // CallNextHookEx.
    bool removed = false;
};

// A timer never puts anything in a deque: TimerMessage builds its WM_TIMER when the due time has
// passed and somebody looks.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    TIMERPROC proc;
    // Absolute time in milliseconds on the platform clock, not a remaining delay.
    int64_t due;
    bool pending = false; // a WM_TIMER for it is waiting to be removed
};

struct Queue {
    std::mutex mutex;
    std::condition_variable wake;
    // Remembers a wake that arrives while nobody waits, which the condition variable alone would
    // lose. Guarded by mutex.
    bool woken = false;
    std::deque<MSG> posted; // guarded by mutex (other threads post)
    std::deque<MSG> input;  // cooked input messages (UI thread only)
    // A flag and not a posted message, so that WM_QUIT comes out after the matching posted
    // messages. Guarded by mutex, with quitCode.
    bool quit = false;
    int quitCode = 0;
    std::vector<std::shared_ptr<Hook>> hooks; // newest first
    // Number of hook procedures now on the stack; removed hooks are erased only when it is zero.
    int hookDepth = 0;
    uintptr_t nextHook = 0x7000;
    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 0x7FF0;
    std::map<std::string, UINT> registered;
    UINT nextRegistered = 0xC000;
    std::atomic<DWORD> lastPos{0}; // read by other threads posting
    LONG lastTime = 0;
    bool wakerInstalled = false;
    std::function<void()> idle;
    bool inIdle = false;
    std::function<bool(MSG&)> filter;
};

Queue& Q() {
    static Queue q;
    return q;
}

// Registers the waker once; the flag outlives ResetMessages. The callback sets the flag and also
// wakes the display, because WaitForSomething may be blocked in either place.
void InstallWaker() {
    Queue& q = Q();
    if (q.wakerInstalled) {
        return;
    }
    q.wakerInstalled = true;
    platform::clock::SetMainThreadWaker([] {
        Queue& qq = Q();
        std::lock_guard<std::mutex> lock(qq.mutex);
        qq.woken = true;
        qq.wake.notify_all();
        WakeDisplay();
    });
}

// A null hwnd accepts every window, a real one accepts itself and its descendants, and -1 accepts
// only messages without a window. A range of 0 to 0 means no range; if fmin is above fmax the
// range wraps, so 0x200 to 0x100 takes messages from 0x200 up and those up to 0x100.
bool MatchesFilter(const MSG& m, HWND hwnd, UINT fmin, UINT fmax) {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) {
            return false;
        }
    } else if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd)) {
        return false;
    }
    if (fmin == 0 && fmax == 0) {
        return true;
    }
    if (fmin <= fmax) {
        return m.message >= fmin && m.message <= fmax;
    }
    return m.message >= fmin || m.message <= fmax;
}

// The range half of MatchesFilter, for asking whether a message is wanted before there is one to
// test.
bool RangeIncludes(UINT msg, UINT fmin, UINT fmax) {
    if (fmin == 0 && fmax == 0) {
        return true;
    }
    return fmin <= fmax ? (msg >= fmin && msg <= fmax) : (msg >= fmin || msg <= fmax);
}

// Reads lastPos atomically and not under the mutex, which matters because LookOnce calls this with
// the mutex held.
void Stamp(MSG& m) {
    m.time = platform::clock::TickCount();
    if (platform::clock::IsMainThread()) {
        GetCursorPos(&m.pt);
    } else {
        // The input state is the user-interface thread's: another thread posts with the last known position.
        DWORD pos = Q().lastPos.load();
        // The casts to SHORT bring back negative coordinates: x = -5 is packed as 0xFFFB and would
        // otherwise return as 65531.
        m.pt = {static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    }
}

// Takes the oldest match and leaves the messages before it in place for a later look with another
// filter. The caller holds the mutex when q is the posted deque. Returning straight after the
// erase matters, as the iterator is no longer valid.
bool TakeFrom(std::deque<MSG>& q, LPMSG out, HWND hwnd, UINT fmin, UINT fmax, bool remove) {
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (MatchesFilter(*it, hwnd, fmin, fmax)) {
            *out = *it;
            if (remove) {
                q.erase(it);
            }
            return true;
        }
    }
    return false;
}

// There is no remove flag because nothing is stored: the same window is reported again until
// NextWindowToPaint stops naming it. The test for -1 comes first so that this special value is
// never looked up as a window.
bool PaintMessage(LPMSG out, HWND hwnd, UINT fmin, UINT fmax) {
    if (!RangeIncludes(WM_PAINT, fmin, fmax) || hwnd == reinterpret_cast<HWND>(-1)) {
        return false;
    }
    Window* root = hwnd ? FromHandle(hwnd) : Desktop();
    if (!root) {
        return false;
    }
    Window* w = NextWindowToPaint(root);
    if (!w) {
        return false;
    }
    *out = {};
    out->hwnd = w->hwnd;
    out->message = WM_PAINT;
    Stamp(*out);
    return true;
}

// Chooses the matching timer that has been due longest; on a tie the one earlier in the list wins.
// Without remove the due time stays, so the next look reports the same timer.
bool TimerMessage(LPMSG out, HWND hwnd, UINT fmin, UINT fmax, bool remove) {
    if (!RangeIncludes(WM_TIMER, fmin, fmax)) {
        return false;
    }
    int64_t now = platform::clock::NowMs();
    Queue& q = Q();
    Timer* best = nullptr;
    for (Timer& t : q.timers) {
        if (t.due > now) {
            continue;
        }
        // A timer has no message yet, so a blank one with its window is built to run through the
        // same filter as queued messages.
        MSG probe = {};
        probe.hwnd = t.hwnd;
        probe.message = WM_TIMER;
        if (!MatchesFilter(probe, hwnd, fmin, fmax)) {
            continue;
        }
        if (!best || t.due < best->due) {
            best = &t;
        }
    }
    if (!best) {
        return false;
    }
    *out = {};
    out->hwnd = best->hwnd;
    out->message = WM_TIMER;
    out->wParam = best->id;
    out->lParam = reinterpret_cast<LPARAM>(best->proc);
    Stamp(*out);
    if (remove) {
        // Counting from now and not from the old due time folds missed ticks into one. With an
        // interval of 100 and a due time of 1000, a look at 1350 gives one message and the next is
        // due at 1450.
        best->due = now + std::max<UINT>(best->interval, 1);
    }
    return true;
}

// Earliest due time among the timers and the internal deadlines, or -1 if there is none. The
// result may lie in the past, so callers must allow for a wait of zero or less.
int64_t NextTimerDeadline() {
    int64_t next = -1;
    for (const Timer& t : Q().timers) {
        if (next < 0 || t.due < next) {
            next = t.due;
        }
    }
    int64_t internal = NextInternalDeadline();
    if (internal >= 0 && (next < 0 || internal < next)) {
        next = internal;
    }
    return next;
}

// A press in a child window is told to its parents first (WS_EX_NOPARENTNOTIFY stops it going further
// up), with the point in each parent's client coordinates.
void NotifyParentsOfPress(const MSG& m) {
    UINT press;
    switch (m.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        press = WM_LBUTTONDOWN;
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        press = WM_RBUTTONDOWN;
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        press = WM_MBUTTONDOWN;
        break;
    default:
        return;
    }
    Window* w = FromHandle(m.hwnd);
    // Handles are gathered before anything is sent, since a parent's handler may destroy windows
    // and break the chain of parent pointers. Each one is looked up again just before its send.
    std::vector<HWND> parents;
    while (w && (w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY) && w->parent &&
           w->parent != Desktop()) {
        w = w->parent;
        parents.push_back(w->hwnd);
    }
    for (HWND p : parents) {
        POINT pt = m.pt;
        ScreenToClient(p, &pt);
        if (Window* pw = FromHandle(p)) {
            Send(pw, WM_PARENTNOTIFY, MAKEWPARAM(press, 0), MAKELPARAM(pt.x, pt.y));
        }
    }
}

// One look at the queue in the documented order: posted messages, quit, input, paint, timers.
bool LookOnce(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, bool remove) {
    Queue& q = Q();
    // Both calls come before the lock: code they run may post, and PostInternal takes the same
    // mutex, which is not recursive.
    platform::clock::RunPending();
    CheckInternalDeadlines();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (TakeFrom(q.posted, msg, hwnd, fmin, fmax, remove)) {
            return true;
        }
        // The quit flag ignores the caller's window and range filter. It stays set on a look
        // without removal and is cleared when the message is taken.
        if (q.quit) {
            *msg = {};
            msg->message = WM_QUIT;
            msg->wParam = static_cast<WPARAM>(q.quitCode);
            Stamp(*msg);
            if (remove) {
                q.quit = false;
            }
            return true;
        }
    }
    // Raw input is cooked one step at a time until a message matches or no more is left. Cooked
    // messages that do not match remain in q.input for a later call.
    for (;;) {
        if (TakeFrom(q.input, msg, hwnd, fmin, fmax, remove)) {
            // Key state follows removal, not arrival, so GetKeyState agrees with the message the
            // program is handling. A look without removal must not change it or notify parents
            // twice.
            if (remove) {
                UpdateKeyStateFromMessage(*msg);
                NotifyParentsOfPress(*msg);
            }
            return true;
        }
        if (!CookNextInput()) {
            break;
        }
    }
    if (PaintMessage(msg, hwnd, fmin, fmax)) {
        return true;
    }
    return TimerMessage(msg, hwnd, fmin, fmax, remove);
}

// Consumes the wake flag, so one wake ends one wait. Posted messages count too, as PostInternal
// adds to the deque without setting the flag.
bool WokenOrPosted() {
    Queue& q = Q();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (q.woken || !q.posted.empty()) {
        q.woken = false;
        return true;
    }
    return false;
}

// Nothing is ready: show what was drawn, then wait for input, a post, queued work or the next deadline.
void WaitForSomething() {
    Queue& q = Q();
    InstallWaker();
    Backend& display = DisplayBackend();
    if (display.Presents()) {
        PresentIfDamaged();
    }
    int64_t deadline = NextTimerDeadline();
    // Under the virtual clock nothing sleeps towards a deadline: time jumps there. At 500 with a
    // deadline of 750 the clock advances by 250 and the next look finds the timer due.
    if (platform::clock::IsVirtual()) {
        if (WokenOrPosted()) {
            return;
        }
        if (deadline >= 0) {
            int64_t now = platform::clock::NowMs();
            if (deadline > now) {
                platform::clock::Advance(deadline - now);
            }
            return;
        }
        // Nothing will ever come from this thread: wait for another thread to post or queue work.
        std::unique_lock<std::mutex> lock(q.mutex);
        q.wake.wait(lock, [&] { return q.woken || !q.posted.empty(); });
        q.woken = false;
        return;
    }
    if (display.Presents()) {
        // A desktop display waits for the user's input and wakes for posted messages and queued work.
        {
            // The lock is released before the display wait, since a posting thread needs it to add
            // its message. Posters call WakeDisplay as well, because this wait does not watch the
            // condition variable.
            std::lock_guard<std::mutex> lock(q.mutex);
            if (q.woken || !q.posted.empty()) {
                q.woken = false;
                return;
            }
        }
        int64_t wait = deadline < 0 ? -1 : std::max<int64_t>(0, deadline - platform::clock::NowMs());
        // The wait is capped before it is narrowed to int; -1, for no deadline, passes through the
        // cap unchanged.
        display.WaitForInput(static_cast<int>(std::min<int64_t>(wait, 0x7FFFFFFF)));
        std::lock_guard<std::mutex> lock(q.mutex);
        q.woken = false;
        return;
    }
    std::unique_lock<std::mutex> lock(q.mutex);
    // Testing a condition covers both a wake that came before the wait began and a spurious return
    // from it.
    auto ready = [&] { return q.woken || !q.posted.empty(); };
    if (deadline >= 0) {
        int64_t wait = std::max<int64_t>(0, deadline - platform::clock::NowMs());
        q.wake.wait_for(lock, std::chrono::milliseconds(wait), ready);
    } else {
        q.wake.wait(lock, ready);
    }
    q.woken = false;
}

// The idle handler, once per wait, never nested.
void RunIdle() {
    Queue& q = Q();
    if (!q.idle || q.inIdle) {
        return;
    }
    q.inIdle = true;
    // Clearing the flag in a destructor keeps idle handling alive even if the handler leaves by an
    // exception.
    struct Reset {
        Queue& q;
        ~Reset() { q.inIdle = false; }
    } reset{q};
    // Works on a copy because the handler may call SetIdleHandler and replace the function that is
    // running.
    std::function<void()> handler = q.idle;
    handler();
}

// Retrieves a message, waiting as long as it takes; the idle handler runs before each wait.
void GetWaiting(MSG* m, HWND hwnd, UINT fmin, UINT fmax, const std::function<void()>& beforeWait = nullptr) {
    for (;;) {
        if (PeekInternal(m, hwnd, fmin, fmax, PM_REMOVE)) {
            return;
        }
        if (beforeWait) {
            beforeWait();
            if (PeekInternal(m, hwnd, fmin, fmax, PM_REMOVE)) {
                return;
            }
        }
        RunIdle();
        if (PeekInternal(m, hwnd, fmin, fmax, PM_REMOVE)) {
            return;
        }
        WaitForSomething();
    }
}

} // namespace

// Calls just the newest live hook of this kind; older ones run if that hook passes the call on
// through CallNextHookEx. Returns 0 when there is none, which callers read as no objection.
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam) {
    Queue& q = Q();
    for (auto& h : q.hooks) {
        if (h->id == idHook && !h->removed) {
            // The shared pointer keeps the hook alive if its procedure changes the list. The
            // reference h must not be used after the call, since an insertion may have moved the
            // elements.
            std::shared_ptr<Hook> keep = h;
            ++q.hookDepth;
            LRESULT r = keep->proc(code, wParam, lParam);
            --q.hookDepth;
            // Only the outermost call cleans up, because an inner erase would shift the list under
            // the callers still running.
            if (q.hookDepth == 0) {
                q.hooks.erase(
                    std::remove_if(q.hooks.begin(), q.hooks.end(), [](auto& x) { return x->removed; }),
                    q.hooks.end());
            }
            return r;
        }
    }
    return 0;
}

// Adds to the queue but wakes nobody; PostMessageA does that afterwards. The stamp is made before
// the lock is taken, so the time and position are those of the post.
void PostInternal(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG m = {};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    Stamp(m);
    Queue& q = Q();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.push_back(m);
}

// Takes no lock, so this is for the user-interface thread.
void PostInput(const MSG& m) {
    Q().input.push_back(m);
}

void WakeMessageLoop() {
    {
        Queue& q = Q();
        std::lock_guard<std::mutex> lock(q.mutex);
        q.woken = true;
        q.wake.notify_all();
    }
    WakeDisplay();
}

// Returns false on WM_QUIT after setting the quit flag again. Taking the message cleared it, and
// without this the outer loop would carry on once the modal one had ended.
bool ModalGetMessage(MSG* msg, const std::function<void()>& beforeWait) {
    EnsureInitialized();
    GetWaiting(msg, nullptr, 0, 0, beforeWait);
    if (msg->message == WM_QUIT) {
        // The outer loop ends too.
        PostQuitMessage(static_cast<int>(msg->wParam));
        return false;
    }
    return true;
}

// Clears both deques, with the lock for posted messages alone. Messages of child windows stay, as
// the handle must be equal.
void RemoveMessagesFor(HWND hwnd) {
    Queue& q = Q();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.posted.erase(
            std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
            q.posted.end());
    }
    q.input.erase(
        std::remove_if(q.input.begin(), q.input.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
        q.input.end());
}

void KillTimersOf(HWND hwnd) {
    auto& t = Q().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

// Registered message names and their numbers are kept, as are the waker and the hook handle
// counter, so earlier registrations still hold after a reset.
void ResetMessages() {
    Queue& q = Q();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.posted.clear();
        q.quit = false;
        q.woken = false;
    }
    q.input.clear();
    q.hooks.clear();
    q.timers.clear();
    q.nextTimerId = 0x7FF0;
    q.idle = nullptr;
    q.inIdle = false;
    q.filter = nullptr;
}

// A program busy in its own loop (peeking, never waiting) still shows what it draws, a few dozen
// frames a second.
void PresentWhileBusy() {
    // Uses the real steady clock, and at least 30 ms between frames gives about 33 a second at
    // most.
    static std::chrono::steady_clock::time_point last;
    auto now = std::chrono::steady_clock::now();
    if (now - last >= std::chrono::milliseconds(30)) {
        last = now;
        PresentIfDamaged();
    }
}

// The base of all retrieval. A null msg is allowed, since the look fills a local first, and flags
// matter only for PM_REMOVE. The position and time behind GetMessagePos and GetMessageTime are
// updated on every successful look, even one that removes nothing.
bool PeekInternal(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, UINT flags) {
    EnsureInitialized();
    // Work queued from now on (by another thread, or by the idle handler) must wake a later wait.
    InstallWaker();
    Backend& display = DisplayBackend();
    if (display.Presents()) {
        display.PollInput();
    }
    MSG m;
    if (!LookOnce(&m, hwnd, fmin, fmax, (flags & PM_REMOVE) != 0)) {
        if (display.Presents() && !platform::clock::IsVirtual()) {
            PresentWhileBusy();
        }
        return false;
    }
    Q().lastPos = static_cast<DWORD>(MAKELONG(m.pt.x, m.pt.y));
    Q().lastTime = static_cast<LONG>(m.time);
    if (msg) {
        *msg = m;
    }
    return true;
}

// Handles at most one message. False means either that nothing was ready and wait was off, or that
// WM_QUIT was found; out is filled in the second case.
bool PumpOne(bool wait, MSG* out) {
    MSG m;
    for (;;) {
        // Looking without removing first leaves WM_QUIT in place, so every later pump stops on it
        // too.
        if (PeekInternal(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            if (m.message == WM_QUIT) {
                if (out) {
                    *out = m;
                }
                return false;
            }
            PeekInternal(&m, nullptr, 0, 0, PM_REMOVE);
            // A filter that returns true has dealt with the message, which is then neither
            // translated nor dispatched. It gets the message by reference and may also alter it.
            if (!(Q().filter && Q().filter(m))) {
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            if (out) {
                *out = m;
            }
            return true;
        }
        if (!wait) {
            return false;
        }
        WaitForSomething();
    }
}

} // namespace platform::user::detail

using namespace platform::user::detail;

namespace platform::user {

void SetMessageFilter(std::function<bool(MSG&)> filter) {
    Q().filter = std::move(filter);
}

void SetIdleHandler(std::function<void()> handler) {
    Q().idle = std::move(handler);
}

// Returns how many messages were handled. It ends when nothing is ready or at a pending WM_QUIT,
// which is not counted or removed.
int PumpMessages() {
    int n = 0;
    while (PumpOne(false)) {
        ++n;
    }
    return n;
}

// Moves the clock from deadline to deadline, not in one jump, so each timer fires at its own time.
// With ms = 100 from time 0 and a 40 ms timer due at 40, it pumps at 40 and 80; the next due time,
// 120, is past the end, so it advances the last 20 and pumps once more.
void AdvanceAndPump(int64_t ms) {
    EnsureInitialized();
    PumpMessages();
    int64_t end = platform::clock::NowMs() + ms;
    for (;;) {
        int64_t now = platform::clock::NowMs();
        int64_t next = NextTimerDeadline();
        if (next < 0 || next > end) {
            if (end > now) {
                platform::clock::Advance(end - now);
            }
            PumpMessages();
            return;
        }
        if (next > now) {
            platform::clock::Advance(next - now);
        }
        PumpMessages();
    }
}

// Hooks marked removed but still in the list are left out.
int InstalledHookCount(int idHook) {
    const auto& hooks = Q().hooks;
    return int(std::count_if(hooks.begin(), hooks.end(),
                             [idHook](const auto& h) { return h->id == idHook && !h->removed; }));
}

} // namespace platform::user

// ---------------------------------------------------------------------------------------------------

namespace {
// Copies handles, not window pointers, so a broadcast can go on while handlers create or destroy
// windows.
std::vector<HWND> TopLevelHandles() {
    std::vector<HWND> out;
    for (Window* w : AllTopLevel()) {
        out.push_back(w->hwnd);
    }
    return out;
}
} // namespace

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!platform::clock::IsMainThread()) {
        // Windows belong to the user-interface thread: the call runs there, and this thread waits for it.
        LRESULT result = 0;
        platform::clock::Event done;
        // The lambda uses this thread's locals by reference. They stay valid because the function
        // does not return before done is set.
        platform::clock::PostToMainThread([&] {
            result = SendMessageA(hwnd, msg, wParam, lParam);
            done.Set();
        });
        done.Wait(-1);
        return result;
    }
    if (hwnd == HWND_BROADCAST) {
        // A window may go away while another one is told.
        for (HWND h : TopLevelHandles()) {
            if (Window* w = FromHandle(h)) {
                Send(w, msg, wParam, lParam);
            }
        }
        return 0;
    }
    Window* w = FromHandle(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return Send(w, msg, wParam, lParam);
}

BOOL WINAPI SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    SendMessageA(hwnd, msg, wParam, lParam);
    return TRUE;
}

// The flags and the timeout have no effect: the send runs to its end and then counts as a success.
// For an invalid window the result is 0 and *result is left alone.
LRESULT WINAPI SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT,
                                   PDWORD_PTR result) {
    if (!IsWindow(hwnd)) {
        return 0;
    }
    LRESULT r = SendMessageA(hwnd, msg, wParam, lParam);
    if (result) {
        *result = static_cast<DWORD_PTR>(r);
    }
    return 1;
}

// Returns once the message is queued. The window is checked only on the user-interface thread;
// from another thread a handle is queued as it stands, and DispatchMessageA drops the message if
// the window cannot be found.
BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd == HWND_BROADCAST) {
        if (!platform::clock::IsMainThread()) {
            // The window list is the user-interface thread's to read.
            platform::clock::PostToMainThread([=] { PostMessageA(HWND_BROADCAST, msg, wParam, lParam); });
            return TRUE;
        }
        for (HWND h : TopLevelHandles()) {
            PostInternal(h, msg, wParam, lParam);
        }
    } else if (hwnd) {
        if (platform::clock::IsMainThread() && !FromHandle(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        PostInternal(hwnd, msg, wParam, lParam);
    } else {
        PostInternal(nullptr, msg, wParam, lParam);
    }
    {
        // The message is already in the deque when the flag is set, so a woken loop finds it.
        // PostInternal has released the mutex by then, which allows it to be locked again here.
        Queue& q = Q();
        std::lock_guard<std::mutex> lock(q.mutex);
        q.woken = true;
        q.wake.notify_all();
    }
    platform::user::WakeDisplay();
    return TRUE;
}

BOOL WINAPI PostThreadMessageA(DWORD, UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessageA(nullptr, msg, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    Queue& q = Q();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.quit = true;
    q.quitCode = exitCode;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, UINT flags) {
    return PeekInternal(msg, hwnd, fmin, fmax, flags) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax) {
    EnsureInitialized();
    MSG m;
    GetWaiting(&m, hwnd, fmin, fmax);
    if (msg) {
        *msg = m;
    }
    return m.message == WM_QUIT ? FALSE : TRUE;
}

// Waits at most once and removes nothing, so it may return with no message ready.
BOOL WINAPI WaitMessage() {
    EnsureInitialized();
    MSG m;
    if (PeekInternal(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        return TRUE;
    }
    RunIdle();
    if (!PeekInternal(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        WaitForSomething();
    }
    return TRUE;
}

// Shows what is present now, without cooking more input or removing anything. The same bits go in
// both halves: a waiting key asked for with QS_KEY (1) gives 0x00010001.
DWORD WINAPI GetQueueStatus(UINT flags) {
    Queue& q = Q();
    DWORD status = 0;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (!q.posted.empty()) {
            status |= QS_POSTMESSAGE;
        }
    }
    for (const MSG& m : q.input) {
        status |= (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ? QS_KEY : QS_MOUSEBUTTON;
    }
    if (NextWindowToPaint(Desktop())) {
        status |= QS_PAINT;
    }
    int64_t now = platform::clock::NowMs();
    for (const Timer& t : q.timers) {
        if (t.due <= now) {
            status |= QS_TIMER;
        }
    }
    status &= flags;
    return (status << 16) | status;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg) {
        return 0;
    }
    if (msg->message == WM_TIMER && msg->lParam) {
        // Timer callbacks only run for timers that still exist.
        for (const Timer& t : Q().timers) {
            if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
                reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
                // The function returns straight after the callback, because the callback may set
                // or kill timers and so invalidate the loop over them.
                reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam,
                                                         platform::clock::TickCount());
                return 0;
            }
        }
        return 0;
    }
    Window* w = FromHandle(msg->hwnd);
    if (!w) {
        return 0;
    }
    if (msg->message == WM_PAINT) {
        // The handle is copied and looked up again after the send, since the window may destroy
        // itself while painting and leave w dangling.
        HWND h = msg->hwnd;
        LRESULT r = Send(w, WM_PAINT, 0, 0);
        // A window that does not validate on WM_PAINT would get it forever; its internal-paint request at
        // least is satisfied.
        if (Window* again = FromHandle(h)) {
            again->internalPaint = false;
        }
        return r;
    }
    return Send(w, msg->message, msg->wParam, msg->lParam);
}

namespace {
// Characters for a virtual key on a US layout, without and with Shift.
int CharForKey(UINT vk, bool shift, bool caps) {
    if (vk >= 'A' && vk <= 'Z') {
        bool upper = shift != caps;
        return upper ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : static_cast<int>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        return static_cast<int>('0' + (vk - VK_NUMPAD0));
    }
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    case 0xBA:
        return shift ? ':' : ';';
    case 0xBB:
        return shift ? '+' : '=';
    case 0xBC:
        return shift ? '<' : ',';
    case 0xBD:
        return shift ? '_' : '-';
    case 0xBE:
        return shift ? '>' : '.';
    case 0xBF:
        return shift ? '?' : '/';
    case 0xC0:
        return shift ? '~' : '`';
    case 0xDB:
        return shift ? '{' : '[';
    case 0xDC:
        return shift ? '|' : '\\';
    case 0xDD:
        return shift ? '}' : ']';
    case 0xDE:
        return shift ? '"' : '\'';
    default:
        return -1;
    }
}
} // namespace

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    UINT vk = static_cast<UINT>(msg->wParam);
    int ch;
    if (vk == 0xE7) { // VK_PACKET: the character travels in the scan-code field
        ch = static_cast<int>((msg->lParam >> 16) & 0xFF);
    } else {
        bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
        ch = CharForKey(vk, (GetKeyState(VK_SHIFT) & 0x8000) != 0, (GetKeyState(VK_CAPITAL) & 1) != 0);
        // Ctrl with a letter gives control codes 1 to 26, so Ctrl+C is 3. With other keys Ctrl
        // suppresses the character, except for Enter, Backspace and Escape. Holding Alt as well
        // skips both rules and keeps the ordinary character.
        if (ctrl && !alt && vk >= 'A' && vk <= 'Z') {
            ch = static_cast<int>(vk - 'A' + 1);
        } else if (ctrl && !alt && ch >= 0 && vk != VK_RETURN && vk != VK_BACK && vk != VK_ESCAPE) {
            ch = -1;
        }
    }
    if (ch < 0) {
        return FALSE;
    }
    // Copying the key message keeps its window, lParam, time and position for the character.
    MSG m = *msg;
    m.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    m.wParam = static_cast<WPARAM>(static_cast<unsigned char>(ch));
    // The character comes before anything queued after the key.
    Q().input.push_front(m);
    return TRUE;
}

// Names differing only in ASCII case share a number; bytes from 128 up are compared as they are.
// The first new name gets 0xC000, the next 0xC001, and a repeated name gets its old number back.
UINT WINAPI RegisterWindowMessageA(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string k = name;
    for (char& c : k) {
        if (static_cast<unsigned char>(c) < 128) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    Queue& q = Q();
    auto it = q.registered.find(k);
    if (it != q.registered.end()) {
        return it->second;
    }
    UINT id = q.nextRegistered++;
    q.registered[k] = id;
    return id;
}

DWORD WINAPI GetMessagePos() {
    return Q().lastPos.load();
}
LONG WINAPI GetMessageTime() {
    return Q().lastTime;
}
BOOL WINAPI InSendMessage() {
    return FALSE;
}

// ---------------------------------------------------------------------------------------------------
// Hooks

HHOOK WINAPI SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE, DWORD) {
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Queue& q = Q();
    auto h = std::make_shared<Hook>();
    h->handle = reinterpret_cast<HHOOK>(q.nextHook);
    q.nextHook += 4;
    h->id = idHook;
    h->proc = proc;
    q.hooks.insert(q.hooks.begin(), h);
    return h->handle;
}

// During a hook call the entry is only marked, and CallHooks erases it when the outermost call
// ends. Unhooking the same handle again fails, even before that erase.
BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
    Queue& q = Q();
    for (auto& h : q.hooks) {
        if (h->handle == hook && !h->removed) {
            h->removed = true;
            if (q.hookDepth == 0) {
                q.hooks.erase(
                    std::remove_if(q.hooks.begin(), q.hooks.end(), [](auto& x) { return x->removed; }),
                    q.hooks.end());
            }
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    Queue& q = Q();
    // A removed hook is still accepted as the starting point, so a procedure that unhooks itself
    // can pass the call on to older hooks.
    auto it = std::find_if(q.hooks.begin(), q.hooks.end(), [&](auto& h) { return h->handle == hook; });
    if (it == q.hooks.end()) {
        return 0;
    }
    int id = (*it)->id;
    for (++it; it != q.hooks.end(); ++it) {
        if ((*it)->id == id && !(*it)->removed) {
            std::shared_ptr<Hook> keep = *it;
            // The raised depth keeps entries from being erased while the older procedure runs. No
            // cleanup follows here; that is left to CallHooks.
            ++q.hookDepth;
            LRESULT r = keep->proc(code, wParam, lParam);
            --q.hookDepth;
            return r;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Timers

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    EnsureInitialized();
    if (hwnd && !FromHandle(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Queue& q = Q();
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    int64_t due = platform::clock::NowMs() + elapse;
    if (!hwnd) {
        // Thread timers get a fresh id unless an existing one is named.
        for (Timer& t : q.timers) {
            if (!t.hwnd && id && t.id == id) {
                t.interval = elapse;
                t.proc = proc;
                t.due = due;
                return id;
            }
        }
        // An id that names no existing thread timer is not used: the caller must keep the returned
        // number, the first being 0x7FF0, to kill the timer.
        UINT_PTR nid = q.nextTimerId++;
        q.timers.push_back({nullptr, nid, elapse, proc, due});
        return nid;
    }
    for (Timer& t : q.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapse;
            t.proc = proc;
            t.due = due;
            return id ? id : 1;
        }
    }
    q.timers.push_back({hwnd, id, elapse, proc, due});
    // Id 0 is reported as 1 because 0 means failure, but the timer is stored under 0 and KillTimer
    // must be given 0.
    return id ? id : 1;
}

// No queued WM_TIMER needs clearing, as none is ever stored by the timer itself. One already
// retrieved with a callback is stopped by the check in DispatchMessageA.
BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    Queue& q = Q();
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == q.timers.end()) {
        return FALSE;
    }
    q.timers.erase(it);
    return TRUE;
}
