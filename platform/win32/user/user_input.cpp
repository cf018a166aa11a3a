// Input: the raw input queue (display backend, SendInput, test scripts), its routing into window
// messages, mouse capture, double-clicks, mouse tracking, the keyboard state and the cursor.
//
// Raw events are turned into messages one at a time when the message retrieval looks at the queue, so
// everything the routing asks (capture, the window under the point, its hit code, mouse activation)
// is answered at the moment the event's turn comes, in input order.
#include "platform/rtl/Clock.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace platform::user::detail {
namespace {

enum class RawKind { Move, Button, Wheel, Key };

// One event of any kind; fields that do not belong to its kind keep their defaults. The position
// is not yet limited to the screen, and time is filled in by Push.
struct RawEvent {
    RawKind kind;
    int x = 0, y = 0; // move: position
    int button = 0;   // button: 0 left, 1 right, 2 middle
    bool down = false;
    int delta = 0; // wheel
    int vk = 0;    // key
    int scan = 0;  // key: scan code field (the character for VK_PACKET)
    bool extended = false;
    DWORD time = 0;
};

// The last press, kept as the possible first half of a double-click. A button of -1 matches no
// real button, so assigning Click() makes the next press a single one.
struct Click {
    int button = -1;
    DWORD time = 0;
    POINT pt = {0, 0};
    HWND hwnd = nullptr;
    bool client = false;
};

// The one tracking request in force; a null hwnd means none. leave and hover are requests still
// open, and nonClient says which part of the window they concern. hoverDeadline is on the NowMs
// clock, with -1 for no deadline.
struct Tracking {
    HWND hwnd = nullptr;
    bool leave = false;
    bool hover = false;
    bool nonClient = false;
    DWORD hoverTime = 0;
    int64_t hoverDeadline = -1;
    POINT hoverOrigin = {0, 0};
};

// lock covers raw and nothing else: events may be pushed from other threads, while the remaining
// fields are read and written without it.
struct InputState {
    std::mutex lock;
    std::deque<RawEvent> raw; // guarded by lock
    POINT cursor = {0, 0};
    // async follows raw events as they are cooked, thread follows messages through
    // UpdateKeyStateFromMessage, so the two differ while messages wait. In both, 0x80 means down
    // and 0x01 is the toggle.
    BYTE async[256] = {};
    BYTE thread[256] = {};
    HWND capture = nullptr;
    Click lastClick;
    Tracking tracking;
    HCURSOR cursorShape = nullptr;
    int showCount = 0;
};

InputState& I() {
    static InputState s;
    return s;
}

// Indexed by RawEvent::button.
const int kButtonVk[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};

// The time is that of arrival, not of cooking, so double-click timing is right even if the program
// was busy. The lock is released before the wake, so a woken loop need not wait for it.
void Push(RawEvent e) {
    e.time = platform::clock::TickCount();
    {
        InputState& s = I();
        std::lock_guard<std::mutex> guard(s.lock);
        s.raw.push_back(e);
    }
    // A message loop waiting for something (the event may come from another thread) looks again.
    WakeMessageLoop();
}

// The generic modifier follows its left and right keys, and the other way round.
void SetKeyBit(BYTE* state, int vk, bool down) {
    // The toggle bit flips only on a change from up to down; otherwise each auto-repeat of Caps
    // Lock would flip it.
    auto set = [&](int k, bool d) {
        if (d) {
            if (!(state[k] & 0x80)) {
                state[k] ^= 0x01; // toggled on each press
            }
            state[k] |= 0x80;
        } else {
            state[k] &= static_cast<BYTE>(~0x80);
        }
    };
    set(vk, down);
    // A generic key is taken as its left one. A left or right key recomputes the generic one from
    // both: with both Shift keys down, releasing the left leaves VK_SHIFT down.
    auto pair = [&](int generic, int left, int right) {
        if (vk == generic) {
            set(left, down);
        } else if (vk == left || vk == right) {
            bool any = ((state[left] | state[right]) & 0x80) != 0;
            if (any) {
                state[generic] |= 0x80;
            } else {
                state[generic] &= static_cast<BYTE>(~0x80);
            }
        }
    };
    pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    pair(VK_MENU, VK_LMENU, VK_RMENU);
}

// Gives the scan code of a US keyboard, or 0 for a key it does not know. The separate left and
// right modifiers are not in the table and give 0 too.
int ScanCodeOf(int vk) {
    static const struct {
        int vk, scan;
    } table[] = {{VK_ESCAPE, 0x01}, {VK_BACK, 0x0E}, {VK_TAB, 0x0F},   {VK_RETURN, 0x1C},  {VK_CONTROL, 0x1D},
                 {VK_SHIFT, 0x2A},  {VK_MENU, 0x38}, {VK_SPACE, 0x39}, {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B},
                 {VK_F2, 0x3C},     {VK_F3, 0x3D},   {VK_F4, 0x3E},    {VK_F5, 0x3F},      {VK_F6, 0x40},
                 {VK_F7, 0x41},     {VK_F8, 0x42},   {VK_F9, 0x43},    {VK_F10, 0x44},     {VK_F11, 0x57},
                 {VK_F12, 0x58},    {VK_HOME, 0x47}, {VK_UP, 0x48},    {VK_PRIOR, 0x49},   {VK_LEFT, 0x4B},
                 {VK_RIGHT, 0x4D},  {VK_END, 0x4F},  {VK_DOWN, 0x50},  {VK_NEXT, 0x51},    {VK_INSERT, 0x52},
                 {VK_DELETE, 0x53}};
    for (const auto& e : table) {
        if (e.vk == vk) {
            return e.scan;
        }
    }
    // The index plus 0x10 is the scan code, with zeros filling the codes between the letter rows:
    // A is at index 14, giving 0x1E.
    static const char letters[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    if (vk >= 'A' && vk <= 'Z') {
        for (int i = 0; i < static_cast<int>(sizeof letters); ++i) {
            if (letters[i] == vk) {
                return 0x10 + i;
            }
        }
    }
    // The digit row starts at 1 and ends at 0: '1' is 0x02, '9' is 0x0A, and '0' follows with
    // 0x0B.
    if (vk >= '1' && vk <= '9') {
        return 0x02 + (vk - '1');
    }
    if (vk == '0') {
        return 0x0B;
    }
    return 0;
}

// These keys share their scan codes with others, such as the arrows with the numeric keypad; the
// flag becomes bit 24 of lParam and tells them apart.
bool IsExtendedKey(int vk) {
    switch (vk) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
        return true;
    default:
        return false;
    }
}

// Works on either state array: async while cooking input, thread for MouseKeyFlags.
DWORD FlagsFrom(const BYTE* state) {
    DWORD f = 0;
    if (state[VK_LBUTTON] & 0x80) {
        f |= MK_LBUTTON;
    }
    if (state[VK_RBUTTON] & 0x80) {
        f |= MK_RBUTTON;
    }
    if (state[VK_MBUTTON] & 0x80) {
        f |= MK_MBUTTON;
    }
    if (state[VK_SHIFT] & 0x80) {
        f |= MK_SHIFT;
    }
    if (state[VK_CONTROL] & 0x80) {
        f |= MK_CONTROL;
    }
    return f;
}

// The message keeps the raw event's time, not the time of cooking.
void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const RawEvent& e, POINT pt) {
    MSG m = {};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = e.time;
    m.pt = pt;
    PostInput(m);
}

// Posts the leave (and ends the tracking) when the mouse is no longer in the tracked area.
void CheckLeave(Window* under, int hit) {
    Tracking& t = I().tracking;
    if (!t.hwnd || !(t.leave || t.hover)) {
        return;
    }
    // Client tracking needs HTCLIENT and non-client tracking needs any other code: HTCAPTION with
    // nonClient set counts as inside.
    bool inside = under && under->hwnd == t.hwnd && ((hit == HTCLIENT) != t.nonClient);
    if (inside) {
        return;
    }
    // t refers to the shared state, so what the message needs is copied before the reset. Tracking
    // that wanted just a hover ends without a message.
    HWND h = t.hwnd;
    bool leave = t.leave;
    bool nc = t.nonClient;
    t = Tracking();
    if (leave && FromHandle(h)) {
        MSG m = {};
        m.hwnd = h;
        m.message = nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE;
        m.time = platform::clock::TickCount();
        m.pt = I().cursor;
        PostInput(m);
    }
}

// Movement within half the hover size of the origin lets the time run on; a larger one starts it
// again from the new point. With a width of 4, moving by 2 keeps the deadline and moving by 3
// restarts it.
void RestartHover(POINT pt) {
    Tracking& t = I().tracking;
    if (!t.hover) {
        return;
    }
    const Profile& p = SystemProfile();
    if (t.hoverDeadline < 0 || std::abs(pt.x - t.hoverOrigin.x) > p.cxHover / 2 ||
        std::abs(pt.y - t.hoverOrigin.y) > p.cyHover / 2) {
        t.hoverOrigin = pt;
        t.hoverDeadline = platform::clock::NowMs() + t.hoverTime;
    }
}

// Each row is ordered up, then down. The button is not checked here; InjectMouseButton lets
// through just 0 to 2.
UINT ButtonMessage(int button, bool down, bool client) {
    static const UINT client_[3][2] = {
        {WM_LBUTTONUP, WM_LBUTTONDOWN}, {WM_RBUTTONUP, WM_RBUTTONDOWN}, {WM_MBUTTONUP, WM_MBUTTONDOWN}};
    static const UINT nc[3][2] = {{WM_NCLBUTTONUP, WM_NCLBUTTONDOWN},
                                  {WM_NCRBUTTONUP, WM_NCRBUTTONDOWN},
                                  {WM_NCMBUTTONUP, WM_NCMBUTTONDOWN}};
    return client ? client_[button][down ? 1 : 0] : nc[button][down ? 1 : 0];
}

// Updates position and button state first, so they hold even if no window takes the event. The
// wheel goes by focus; the rest goes to the capture or the window under the point, which is asked
// about activation and cursor before the message is posted.
void CookMouse(const RawEvent& e) {
    InputState& s = I();
    if (e.kind == RawKind::Move) {
        const gdi::Surface& screen = ScreenSurface();
        // On a screen 1024 wide x ends up in 0..1023. The inner max keeps the range valid when the
        // screen has no size, as clamp needs its low bound not above the high one.
        s.cursor = {std::clamp(e.x, 0, std::max(0, screen.width - 1)),
                    std::clamp(e.y, 0, std::max(0, screen.height - 1))};
    } else if (e.kind == RawKind::Button) {
        SetKeyBit(s.async, kButtonVk[e.button], e.down);
    }
    POINT pt = s.cursor;

    if (e.kind == RawKind::Wheel) {
        // The wheel ignores what is under the pointer: the focus window gets it, or the active one
        // if there is no focus. The position it carries stays in screen coordinates.
        Window* target = FocusWindow() ? FocusWindow() : ActiveWindow();
        if (target) {
            DWORD flags = FlagsFrom(s.async);
            // The casts keep the sign within 16 bits: -120 travels as 0xFF88.
            Post(target->hwnd, WM_MOUSEWHEEL,
                 MAKEWPARAM(flags, static_cast<WORD>(static_cast<SHORT>(e.delta))), MAKELPARAM(pt.x, pt.y), e,
                 pt);
        }
        return;
    }

    // With the mouse captured nothing is hit-tested: the capture takes everything as client messages.
    int hit = HTNOWHERE;
    Window* under = nullptr;
    Window* target = CaptureWindow();
    bool client = true;
    if (!target) {
        under = HitTestPoint(pt, &hit);
        if (e.kind == RawKind::Move) {
            // Done before the move itself is posted, so the old window's leave is queued ahead of
            // the new window's first move.
            CheckLeave(under, hit);
            // CheckLeave may just have reset the tracking, so it is read afresh.
            if (s.tracking.hwnd && under && under->hwnd == s.tracking.hwnd) {
                RestartHover(pt);
            }
        }
        target = under;
        client = hit == HTCLIENT;
    }
    if (!target) {
        return;
    }
    // The sends below may destroy the window; the handle is what it is found by afterwards.
    HWND hwnd = target->hwnd;
    UINT message = e.kind == RawKind::Move ? (client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE)
                                           : ButtonMessage(e.button, e.down, client);
    bool buttonDown = e.kind == RawKind::Button && e.down;
    bool eat = false;
    // WM_SETCURSOR names the mouse message by its client number wherever the mouse is.
    UINT cursorMessage =
        e.kind == RawKind::Move ? static_cast<UINT>(WM_MOUSEMOVE) : ButtonMessage(e.button, e.down, true);

    // Captured input skips all of this: no disabled-window answer, no activation and no
    // WM_SETCURSOR.
    if (!CaptureWindow()) {
        if (hit == HTERROR) {
            // A disabled window gets no mouse message; its default cursor handling answers a press.
            Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTERROR, cursorMessage));
            if (buttonDown) {
                s.lastClick = Click();
            }
            return;
        }
        if (buttonDown) {
            Window* top = TopLevelOf(target);
            // The question is asked just when the press could change the active window; a press
            // inside the active one goes straight on.
            if (top && top != ActiveWindow() && CanActivate(top, nullptr)) {
                LRESULT r = Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->hwnd),
                                 MAKELPARAM(hit, message));
                if (r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) {
                    if (FromHandle(top->hwnd)) {
                        SetActive(top, true);
                    }
                }
                // The two "AndEat" answers drop the press whether or not they activate.
                // MA_NOACTIVATE does neither: the window stays inactive but gets its click.
                eat = r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT;
            }
        }
        if (Window* again = FromHandle(hwnd)) {
            Send(again, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, cursorMessage));
        }
    }
    // Looked up again after the sends. A press that was eaten or lost its window is forgotten, so
    // it cannot be the first half of a double-click.
    target = FromHandle(hwnd);
    if (!target || eat) {
        if (buttonDown) {
            s.lastClick = Click();
        }
        return;
    }

    if (buttonDown) {
        // Double-clicks are decided here, at input level, so that a modal loop that ate the first click
        // (a move loop, a menu) still lets the second one be seen as the double-click it is.
        const Profile& p = SystemProfile();
        Click& c = s.lastClick;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. Both presses must hit the same window with the same button, in the same kind
        // of area.
        bool dbl = c.button == e.button && c.hwnd == hwnd && c.client == client &&
                   e.time - c.time <= p.doubleClickTime && std::abs(pt.x - c.pt.x) <= p.cxDoubleClk / 2 &&
                   std::abs(pt.y - c.pt.y) <= p.cyDoubleClk / 2;
        if (dbl) {
            // Forgotten once used, so a third quick press counts as a first click again and not as
            // another double-click.
            c = Click();
            // Client double-clicks need the class's consent through CS_DBLCLKS; without it the
            // second press arrives as a plain one.
            if (!client || (target->cls->style & CS_DBLCLKS)) {
                message += 2; // WM_xBUTTONDOWN -> WM_xBUTTONDBLCLK (client and non-client alike)
            }
        } else {
            c = {e.button, e.time, pt, hwnd, client};
        }
    }

    WPARAM wParam;
    LPARAM lParam;
    DWORD flags = FlagsFrom(s.async);
    // Client messages carry the key flags and a point relative to the client area, non-client ones
    // the hit code and a screen point. A captured pointer left of the client area gives a negative
    // x.
    if (client) {
        POINT cp = pt;
        POINT o = ClientOrigin(target);
        cp.x -= o.x;
        cp.y -= o.y;
        wParam = flags;
        lParam = MAKELPARAM(cp.x, cp.y);
    } else {
        wParam = static_cast<WPARAM>(hit);
        lParam = MAKELPARAM(pt.x, pt.y);
    }
    Post(hwnd, message, wParam, lParam, e, pt);
}

// Turns a key event into its message and updates the physical state even when no window is there
// to take it.
void CookKey(const RawEvent& e) {
    InputState& s = I();
    // Read before SetKeyBit overwrites it; it becomes the "was down" bit.
    bool previous = (s.async[e.vk] & 0x80) != 0;
    SetKeyBit(s.async, e.vk, e.down);
    bool alt = (s.async[VK_MENU] & 0x80) != 0;
    bool ctrl = (s.async[VK_CONTROL] & 0x80) != 0;
    Window* focus = FocusWindow();
    // Without a focus window the active one gets the keys, and they all come as system keys.
    Window* target = focus ? focus : ActiveWindow();
    if (!target) {
        return;
    }
    // Alt with Ctrl, as AltGr produces, gives ordinary keys. Alt's own release is named separately
    // because by then its bit has been cleared and alt is false.
    bool sys = !focus || e.vk == VK_F10 || (alt && !ctrl) ||
               (!e.down && (e.vk == VK_MENU || e.vk == VK_LMENU || e.vk == VK_RMENU) && !ctrl);
    UINT message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // The repeat count of 1 sits in the low word and the scan code in bits 16 to 23. A first press
    // of F4, 0x3E, with Alt held gives 0x203E0001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(e.scan & 0xFF) << 16);
    if (e.extended) {
        lParam |= 1L << 24;
    }
    // Bit 29 says Alt is held. It stays clear for F10, which is a system key without Alt.
    if (alt && e.vk != VK_F10) {
        lParam |= 1L << 29;
    }
    // Bit 30 is set for repeats and for every release, bit 31 for releases.
    if (previous || !e.down) {
        lParam |= 1L << 30;
    }
    if (!e.down) {
        lParam |= static_cast<LPARAM>(1UL << 31);
    }
    int vk = e.vk;
    // The window sees the generic modifier, as from a keyboard.
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) {
        vk = VK_SHIFT;
    } else if (vk == VK_LCONTROL || vk == VK_RCONTROL) {
        vk = VK_CONTROL;
    } else if (vk == VK_LMENU || vk == VK_RMENU) {
        vk = VK_MENU;
    }
    Post(target->hwnd, message, static_cast<WPARAM>(vk), lParam, e, s.cursor);
}

} // namespace

// A handle whose window is gone is dropped here, so callers see either a live window or null.
Window* CaptureWindow() {
    InputState& s = I();
    if (!s.capture) {
        return nullptr;
    }
    Window* w = FromHandle(s.capture);
    if (!w) {
        s.capture = nullptr;
    }
    return w;
}

// Takes one event and cooks it after releasing the lock: cooking sends messages, and a handler
// that calls SendInput would otherwise wait forever on the lock this thread holds. True means an
// event was used up, not that a message was posted.
bool CookNextInput() {
    RawEvent e;
    {
        InputState& s = I();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.raw.empty()) {
            return false;
        }
        e = s.raw.front();
        s.raw.pop_front();
    }
    if (e.kind == RawKind::Key) {
        CookKey(e);
    } else {
        CookMouse(e);
    }
    return true;
}

bool RawInputPending() {
    InputState& s = I();
    std::lock_guard<std::mutex> guard(s.lock);
    return !s.raw.empty();
}

// Puts all input state back to its start values. Open captures and tracking end without a message
// to their windows.
void ResetInput() {
    InputState& s = I();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.raw.clear();
    }
    s.cursor = {0, 0};
    std::memset(s.async, 0, sizeof s.async);
    std::memset(s.thread, 0, sizeof s.thread);
    s.capture = nullptr;
    s.lastClick = Click();
    s.tracking = Tracking();
    s.cursorShape = nullptr;
    s.showCount = 0;
}

// Brings the state behind GetKeyState up to the given message, so a handler sees the keys as they
// were at that point in the queue.
void UpdateKeyStateFromMessage(const MSG& msg) {
    InputState& s = I();
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
        int vk = static_cast<int>(msg.wParam & 0xFF);
        SetKeyBit(s.thread, vk, down);
        // Left and right keys are known from the physical state.
        for (int k : {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU}) {
            // The message names just the generic key, which SetKeyBit records as the left one.
            // This corrects it: after a right Shift press VK_RSHIFT is down and VK_LSHIFT is not.
            // The toggle bit is kept.
            s.thread[k] = static_cast<BYTE>((s.thread[k] & 0x01) | (s.async[k] & 0x80));
        }
        break;
    }
    case WM_LBUTTONDOWN:
    // A double-click message replaces the second press, so it must count as down as well.
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        SetKeyBit(s.thread, VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        SetKeyBit(s.thread, VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
        SetKeyBit(s.thread, VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        SetKeyBit(s.thread, VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
        SetKeyBit(s.thread, VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
    case WM_NCMBUTTONUP:
        SetKeyBit(s.thread, VK_MBUTTON, false);
        break;
    default:
        break;
    }
}

DWORD MouseKeyFlags() {
    return FlagsFrom(I().thread);
}

// Finds a leave without any mouse movement, as when the window under a resting pointer has moved
// or been hidden. The early return spares the hit test when nothing is tracked.
void MouseLeaveCheck() {
    const Tracking& t = I().tracking;
    if (!t.hwnd || !(t.leave || t.hover)) {
        return;
    }
    int hit = HTNOWHERE;
    Window* under = HitTestPoint(I().cursor, &hit);
    CheckLeave(under, hit);
}

// Forgets the handle wherever it is kept, so a later window given the same value does not inherit
// the capture, the tracking or half a double-click.
void OnInputWindowGone(Window* w) {
    InputState& s = I();
    if (s.capture == w->hwnd) {
        s.capture = nullptr;
    }
    if (s.tracking.hwnd == w->hwnd) {
        s.tracking = Tracking();
    }
    if (s.lastClick.hwnd == w->hwnd) {
        s.lastClick = Click();
    }
}

// The time at which a hover falls due, or -1 when none is wanted.
int64_t NextInternalDeadline() {
    const Tracking& t = I().tracking;
    return t.hover ? t.hoverDeadline : -1;
}

void CheckInternalDeadlines() {
    Tracking& t = I().tracking;
    if (!t.hover || t.hoverDeadline < 0 || platform::clock::NowMs() < t.hoverDeadline) {
        return;
    }
    // A hover is reported once: the request is closed before the message goes out, and the program
    // must ask again for another.
    t.hover = false;
    t.hoverDeadline = -1;
    Window* w = FromHandle(t.hwnd);
    if (!w) {
        t = Tracking();
        return;
    }
    POINT pt = I().cursor;
    MSG m = {};
    m.hwnd = w->hwnd;
    m.time = platform::clock::TickCount();
    m.pt = pt;
    if (t.nonClient) {
        m.message = WM_NCMOUSEHOVER;
        m.wParam = static_cast<WPARAM>(DefNcHitTest(w, pt));
        m.lParam = MAKELPARAM(pt.x, pt.y);
    } else {
        POINT o = ClientOrigin(w);
        m.message = WM_MOUSEHOVER;
        m.wParam = FlagsFrom(I().async);
        m.lParam = MAKELPARAM(pt.x - o.x, pt.y - o.y);
    }
    // A leave asked for together with the hover stays open, so the tracking is dropped only when
    // no leave is wanted. The message is complete by now and no longer needs t.
    if (!t.leave) {
        t = Tracking();
    }
    PostInput(m);
}

} // namespace platform::user::detail

using namespace platform::user;
using namespace platform::user::detail;

namespace platform::user {

// Any position is accepted; it is limited to the screen when the event is cooked.
void InjectMouseMove(int x, int y) {
    RawEvent e{RawKind::Move};
    e.x = x;
    e.y = y;
    Push(e);
}

void InjectMouseButton(int button, bool down) {
    // Refused here because the number later indexes kButtonVk and the message tables unchecked.
    if (button < 0 || button > 2) {
        return;
    }
    RawEvent e{RawKind::Button};
    e.button = button;
    e.down = down;
    Push(e);
}

void InjectMouseWheel(int delta) {
    RawEvent e{RawKind::Wheel};
    e.delta = delta;
    Push(e);
}

void InjectKey(int vk, bool down) {
    // Keeps the code a valid index into the 256-byte state arrays; 0 and 0xFF are refused as well.
    if (vk <= 0 || vk > 0xFE) {
        return;
    }
    RawEvent e{RawKind::Key};
    e.vk = vk;
    e.down = down;
    e.scan = ScanCodeOf(vk);
    e.extended = IsExtendedKey(vk);
    Push(e);
}

// A character with no key of its own is typed as a press and release of VK_PACKET. It travels in
// the scan code field, which holds one byte.
void InjectChar(unsigned char ch) {
    for (bool down : {true, false}) {
        RawEvent e{RawKind::Key};
        e.vk = VK_PACKET;
        e.down = down;
        e.scan = ch;
        Push(e);
    }
}

HCURSOR CurrentCursor() {
    return I().cursorShape;
}

namespace {
// The system cursors: GDI's shared images, loaded once each, so that a display backend can tell them
// apart by handle and show its own shapes.
const int kSystemCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32640, 32641, 32642,
                                32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
constexpr size_t kSystemCursorCount = sizeof kSystemCursorIds / sizeof kSystemCursorIds[0];
// Read by the display backend, possibly from another thread.
std::atomic<HCURSOR> g_systemCursors[kSystemCursorCount];
} // namespace

int SystemCursorId(HCURSOR cursor) {
    // A null cursor is ruled out first, because slots not yet loaded are null too and would match
    // it.
    for (size_t i = 0; cursor && i < kSystemCursorCount; ++i) {
        if (g_systemCursors[i].load() == cursor) {
            return kSystemCursorIds[i];
        }
    }
    return 0;
}

namespace detail {
// Loads the image on first request and stores the handle for SystemCursorId to find. A failed load
// leaves the slot null, so the next request tries again; an id not in the list gives null.
HCURSOR SystemCursor(int id) {
    for (size_t i = 0; i < kSystemCursorCount; ++i) {
        if (kSystemCursorIds[i] == id) {
            HCURSOR h = g_systemCursors[i].load();
            if (!h) {
                h = static_cast<HCURSOR>(LoadImageA(nullptr, MAKEINTRESOURCEA(id), IMAGE_CURSOR, 0, 0,
                                                    LR_SHARED | LR_DEFAULTSIZE));
                g_systemCursors[i].store(h);
            }
            return h;
        }
    }
    return nullptr;
}
} // namespace detail

} // namespace platform::user

// ---------------------------------------------------------------------------------------------------
// Capture

HWND WINAPI SetCapture(HWND hwnd) {
    InputState& s = I();
    Window* w = FromHandle(hwnd);
    // CaptureWindow drops a dead handle first, so old is a live window or null.
    HWND old = CaptureWindow() ? s.capture : nullptr;
    // An invalid window leaves the capture as it is, and capturing twice in a row sends no
    // message.
    if (!w || old == hwnd) {
        return old;
    }
    // Changed before the old owner is told, so its handler already sees the new one through
    // GetCapture.
    s.capture = hwnd;
    if (Window* o = FromHandle(old)) {
        Send(o, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    return old;
}

BOOL WINAPI ReleaseCapture() {
    InputState& s = I();
    HWND old = CaptureWindow() ? s.capture : nullptr;
    // Cleared before the message for the same reason. Modal loops that test GetCapture end on
    // this.
    s.capture = nullptr;
    if (Window* o = FromHandle(old)) {
        Send(o, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND WINAPI GetCapture() {
    Window* w = CaptureWindow();
    return w ? w->hwnd : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Mouse tracking

BOOL WINAPI TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
    if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Tracking& t = I().tracking;
    // A query reports the tracking in the caller's structure and ignores the other flags.
    if (tme->dwFlags & TME_QUERY) {
        tme->dwFlags = 0;
        tme->hwndTrack = t.hwnd;
        tme->dwHoverTime = t.hoverTime;
        if (t.hwnd) {
            tme->dwFlags =
                (t.leave ? TME_LEAVE : 0) | (t.hover ? TME_HOVER : 0) | (t.nonClient ? TME_NONCLIENT : 0);
        }
        return TRUE;
    }
    Window* w = FromHandle(tme->hwndTrack);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool nc = (tme->dwFlags & TME_NONCLIENT) != 0;
    if (tme->dwFlags & TME_CANCEL) {
        // A cancel that does not match the tracked window and area changes nothing and still
        // succeeds.
        if (t.hwnd == w->hwnd && t.nonClient == nc) {
            if (tme->dwFlags & TME_LEAVE) {
                t.leave = false;
            }
            if (tme->dwFlags & TME_HOVER) {
                t.hover = false;
                t.hoverDeadline = -1;
            }
            if (!t.leave && !t.hover) {
                t = Tracking();
            }
        }
        return TRUE;
    }
    int hit = HTNOWHERE;
    Window* under = HitTestPoint(I().cursor, &hit);
    // The same rule as in CheckLeave, so tracking that starts here is not ended by the next move
    // in the same place.
    bool inside = under == w && ((hit == HTCLIENT) != nc);
    if (!inside) {
        // Not over the window: the leave comes at once.
        if (tme->dwFlags & TME_LEAVE) {
            PostMessageA(w->hwnd, nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        }
        return TRUE;
    }
    // There is a single tracking record: another window or area replaces it without a message. For
    // the same one the flags add up, so leave and hover can be asked for in separate calls.
    if (t.hwnd != w->hwnd || t.nonClient != nc) {
        t = Tracking();
        t.hwnd = w->hwnd;
        t.nonClient = nc;
    }
    if (tme->dwFlags & TME_LEAVE) {
        t.leave = true;
    }
    if (tme->dwFlags & TME_HOVER) {
        t.hover = true;
        // The default is resolved now, so the record and later queries hold the real time.
        t.hoverTime = tme->dwHoverTime == HOVER_DEFAULT ? SystemProfile().hoverTime : tme->dwHoverTime;
        t.hoverOrigin = I().cursor;
        t.hoverDeadline = platform::clock::NowMs() + t.hoverTime;
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// SendInput

UINT WINAPI SendInput(UINT count, LPINPUT inputs, int size) {
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const platform::gdi::Surface& screen = ScreenSurface();
    for (UINT i = 0; i < count; ++i) {
        const INPUT& in = inputs[i];
        if (in.type == INPUT_MOUSE) {
            const MOUSEINPUT& mi = in.mi;
            if (mi.dwFlags & MOUSEEVENTF_MOVE) {
                // A relative move starts from the last move still queued, since the cursor changes
                // only when events are cooked: with the cursor at 100 and a move to 150 waiting,
                // dx 10 gives 160. The lock must be released before InjectMouseMove, which takes
                // it again.
                POINT p = I().cursor;
                {
                    InputState& s = I();
                    std::lock_guard<std::mutex> guard(s.lock);
                    for (const RawEvent& e : s.raw) {
                        if (e.kind == RawKind::Move) {
                            p = {e.x, e.y};
                        }
                    }
                }
                if (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) {
                    // Normalised 0..65535 over the screen.
                    p.x = static_cast<LONG>((static_cast<int64_t>(mi.dx) * screen.width) / 65536);
                    p.y = static_cast<LONG>((static_cast<int64_t>(mi.dy) * screen.height) / 65536);
                } else {
                    p.x += mi.dx;
                    p.y += mi.dy;
                }
                InjectMouseMove(p.x, p.y);
            }
            // One entry may carry several flags. The move is queued first, so the buttons act at
            // the new position.
            if (mi.dwFlags & MOUSEEVENTF_LEFTDOWN) {
                InjectMouseButton(0, true);
            }
            if (mi.dwFlags & MOUSEEVENTF_LEFTUP) {
                InjectMouseButton(0, false);
            }
            if (mi.dwFlags & MOUSEEVENTF_RIGHTDOWN) {
                InjectMouseButton(1, true);
            }
            if (mi.dwFlags & MOUSEEVENTF_RIGHTUP) {
                InjectMouseButton(1, false);
            }
            if (mi.dwFlags & MOUSEEVENTF_MIDDLEDOWN) {
                InjectMouseButton(2, true);
            }
            if (mi.dwFlags & MOUSEEVENTF_MIDDLEUP) {
                InjectMouseButton(2, false);
            }
            if (mi.dwFlags & MOUSEEVENTF_WHEEL) {
                InjectMouseWheel(static_cast<int>(static_cast<int32_t>(mi.mouseData)));
            }
        } else if (in.type == INPUT_KEYBOARD) {
            const KEYBDINPUT& ki = in.ki;
            bool down = !(ki.dwFlags & KEYEVENTF_KEYUP);
            if (ki.dwFlags & KEYEVENTF_UNICODE) {
                if (ki.wScan > 0xFF) {
                    // A skipped character still counts in the returned number, which is the full
                    // count.
                    continue; // not a Windows-1252 character
                }
                RawEvent e{RawKind::Key};
                e.vk = VK_PACKET;
                e.down = down;
                e.scan = ki.wScan;
                Push(e);
            } else {
                InjectKey(ki.wVk, down);
            }
        }
    }
    return count;
}

// ---------------------------------------------------------------------------------------------------
// Keyboard state

SHORT WINAPI GetKeyState(int vk) {
    // The state is that of the messages handled so far. The down bit is the sign bit, so a pressed
    // key tests as negative; bit 0 is the toggle.
    if (vk < 0 || vk > 255) {
        return 0;
    }
    BYTE b = I().thread[vk];
    return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

SHORT WINAPI GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) {
        return 0;
    }
    // Reads the physical state as of the last cooked event and reports just whether the key is
    // down, without the toggle.
    return (I().async[vk] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL WINAPI GetKeyboardState(PBYTE state) {
    if (!state) {
        return FALSE;
    }
    // Copies the same state GetKeyState reads, in the same bit layout: 0x80 down, 0x01 toggled.
    std::memcpy(state, I().thread, 256);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------
// Cursor

BOOL WINAPI GetCursorPos(LPPOINT pt) {
    if (!pt) {
        return FALSE;
    }
    *pt = I().cursor;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y) {
    InjectMouseMove(x, y);
    // The position is known at once; the move message follows through the queue.
    const platform::gdi::Surface& screen = ScreenSurface();
    // The same limits as in CookMouse, so the position does not jump when the queued move is
    // cooked.
    I().cursor = {std::clamp(x, 0, std::max(0, screen.width - 1)),
                  std::clamp(y, 0, std::max(0, screen.height - 1))};
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    HCURSOR old = I().cursorShape;
    I().cursorShape = cursor;
    return old;
}

HCURSOR WINAPI GetCursor() {
    return I().cursorShape;
}

int WINAPI ShowCursor(BOOL show) {
    InputState& s = I();
    // The count starts at 0, so a first call with FALSE returns -1.
    s.showCount += show ? 1 : -1;
    return s.showCount;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HCURSOR cursor = nullptr;
    // Without an instance a numeric name is a system cursor, and the pointer's value is its id:
    // IDC_ARROW is 32512.
    if (!instance && IS_INTRESOURCE(name)) {
        cursor = SystemCursor(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    } else {
        // The program's own cursor resources; loaded once, as every LoadCursor answer is shared.
        cursor =
            static_cast<HCURSOR>(LoadImageA(instance, name, IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    }
    if (!cursor) {
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return cursor;
}

UINT WINAPI GetDoubleClickTime() {
    return SystemProfile().doubleClickTime;
}

// Holds the capture until the pointer leaves a small rectangle around pt, which is a drag, or a
// button release, Escape or loss of the capture ends the wait, which is not.
BOOL WINAPI DragDetect(HWND hwnd, POINT pt) {
    Window* w = FromHandle(hwnd);
    if (!w) {
        return FALSE;
    }
    const Profile& p = SystemProfile();
    // PtInRect leaves out the right and bottom edges, hence the added one: with pt.x 100 and
    // cxDrag 4, x from 96 to 104 is no drag and 105 is.
    RECT r = {pt.x - p.cxDrag, pt.y - p.cyDrag, pt.x + p.cxDrag + 1, pt.y + p.cyDrag + 1};
    SetCapture(hwnd);
    MSG m;
    BOOL dragged = FALSE;
    while (GetCapture() == hwnd && ModalGetMessage(&m)) {
        if (m.message == WM_MOUSEMOVE) {
            if (!PtInRect(&r, m.pt)) {
                dragged = TRUE;
                break;
            }
        } else if (m.message == WM_LBUTTONUP || m.message == WM_RBUTTONUP) {
            break;
        } else if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
            break;
        } else if (!(m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) &&
                   !(m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)) {
            // Mouse and key messages not handled above are dropped during the wait; all others go
            // to their windows.
            DispatchMessageA(&m);
        }
    }
    // Skipped when a handler has already moved the capture elsewhere.
    if (GetCapture() == hwnd) {
        ReleaseCapture();
    }
    return dragged;
}
