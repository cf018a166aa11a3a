/*
 * Gives tests windows that log what they receive and answer as told, all through one shared
 * WindowSpy. A message enters SpyWndProc, is logged with a result of 0, is answered by the table,
 * else by the handler, else by DefWindowProcA, and its result is then written back into the log.
 * CBT hook calls join the same log through CbtProc, marked as hook entries. Register resets the
 * shared state, so answers, handler and hook have to be set after it.
 */
#include "platform/testing/SpyWindow.h"

#include <cstdio>
#include <map>
#include <tuple>

namespace platform::testing {

namespace {

// Built on the first call and then reused. A message that is not listed still gets a name, as
// MessageName falls back to its number.
const std::map<UINT, const char*>& MessageNames() {
    static const std::map<UINT, const char*> names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETREDRAW, "WM_SETREDRAW"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_DRAWITEM, "WM_DRAWITEM"},
        {WM_MEASUREITEM, "WM_MEASUREITEM"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_GETICON, "WM_GETICON"},
        {WM_SETICON, "WM_SETICON"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
        {WM_NCRBUTTONDOWN, "WM_NCRBUTTONDOWN"},
        {WM_NCRBUTTONUP, "WM_NCRBUTTONUP"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_INITMENU, "WM_INITMENU"},
        {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
        {WM_MENUSELECT, "WM_MENUSELECT"},
        {WM_MENUCHAR, "WM_MENUCHAR"},
        {WM_ENTERIDLE, "WM_ENTERIDLE"},
        {WM_UNINITMENUPOPUP, "WM_UNINITMENUPOPUP"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
        {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
        {WM_SIZING, "WM_SIZING"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_MOVING, "WM_MOVING"},
        {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"},
        {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
        {WM_MOUSEHOVER, "WM_MOUSEHOVER"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {WM_NCMOUSELEAVE, "WM_NCMOUSELEAVE"},
        {WM_PRINT, "WM_PRINT"},
        {WM_PRINTCLIENT, "WM_PRINTCLIENT"},
    };
    return names;
}

// Hook codes need a table of their own because their numbers overlap those of window messages: 5
// is HCBT_ACTIVATE here but WM_SIZE as a message. Codes without a case give "CBT_?".
const char* HookName(UINT code) {
    switch (code) {
    case HCBT_MOVESIZE:
        return "CBT_MOVESIZE";
    case HCBT_MINMAX:
        return "CBT_MINMAX";
    case HCBT_CREATEWND:
        return "CBT_CREATEWND";
    case HCBT_DESTROYWND:
        return "CBT_DESTROYWND";
    case HCBT_ACTIVATE:
        return "CBT_ACTIVATE";
    case HCBT_SYSCOMMAND:
        return "CBT_SYSCOMMAND";
    case HCBT_SETFOCUS:
        return "CBT_SETFOCUS";
    default:
        return "CBT_?";
    }
}

} // namespace

std::string MessageName(UINT msg) {
    auto it = MessageNames().find(msg);
    if (it != MessageNames().end()) {
        return it->second;
    }
    // At least four hex digits are written, so WM_USER + 1 gives 0x0401. The longest result, eight
    // digits with the prefix and the ending zero, takes 11 of the 16 bytes.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", msg);
    return buf;
}

std::string SpyName(const SpyEntry& e) {
    return e.hook ? HookName(e.msg) : MessageName(e.msg);
}

// A window procedure and a hook procedure are called without an object of ours, so both find the
// spy through this single instance.
WindowSpy& WindowSpy::Get() {
    static WindowSpy spy;
    return spy;
}

bool WindowSpy::Register() {
    Get().Reset();
    bool ok = true;
    // The last value is a system colour index plus one, the form in which a window class takes a
    // colour in place of a brush handle. Zero gives no background brush, so DefWindowProcA erases
    // nothing.
    for (auto [name, style, brush] : {std::tuple<const char*, UINT, int>{"Spy", 0u, 0},
                                      {"SpyDbl", static_cast<UINT>(CS_DBLCLKS), 0},
                                      {"SpyBrush", 0u, COLOR_WINDOW + 1}}) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = SpyWndProc;
        wc.lpszClassName = name;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(brush));
        // The registration stands to the left of && so that each class is tried even after an
        // earlier one failed.
        ok = RegisterClassExA(&wc) != 0 && ok;
    }
    return ok;
}

// Dropping the handler also releases whatever it captured, so nothing from one test is called in
// the next.
void WindowSpy::Reset() {
    if (hook_) {
        UnhookWindowsHookEx(hook_);
        hook_ = nullptr;
    }
    log_.clear();
    answers_.clear();
    handler = nullptr;
    recording_ = true;
}

// SpyWndProc keeps the returned index to fill in the result later; -1 tells it that there is no
// entry to fill.
long WindowSpy::Add(const SpyEntry& e) {
    if (!recording_) {
        return -1;
    }
    log_.push_back(e);
    return static_cast<long>(log_.size()) - 1;
}

std::vector<std::string> WindowSpy::Names(HWND hwnd, const std::vector<UINT>& ignore) const {
    std::vector<std::string> out;
    for (const SpyEntry& e : log_) {
        if (hwnd && e.hwnd != hwnd) {
            continue;
        }
        bool skip = false;
        for (UINT m : ignore) {
            // Only window messages can be ignored. Hook codes share their numbers, so leaving out
            // WM_SIZE (5) must not leave out CBT_ACTIVATE (5) as well.
            skip = skip || (!e.hook && e.msg == m);
        }
        if (!skip) {
            out.push_back(SpyName(e));
        }
    }
    return out;
}

// Returns copies, which stay valid when the log grows or is cleared afterwards.
std::vector<SpyEntry> WindowSpy::For(HWND hwnd, UINT msg) const {
    std::vector<SpyEntry> out;
    for (const SpyEntry& e : log_) {
        if (!e.hook && (!hwnd || e.hwnd == hwnd) && e.msg == msg) {
            out.push_back(e);
        }
    }
    return out;
}

// A second answer for the same window and message replaces the first. The common answer is stored
// under a null window.
void WindowSpy::Answer(UINT msg, LRESULT result, HWND hwnd) {
    answers_[{hwnd, msg}] = result;
}

// Looks under the window first and then under null. With 3 as the common answer to
// WM_GETTEXTLENGTH and 7 for one window, that window gets 7 and the others 3. `result` is left
// alone when nothing is found.
bool WindowSpy::Answered(HWND hwnd, UINT msg, LRESULT& result) const {
    for (HWND key : {hwnd, static_cast<HWND>(nullptr)}) {
        auto it = answers_.find({key, msg});
        if (it != answers_.end()) {
            result = it->second;
            return true;
        }
    }
    return false;
}

LRESULT CALLBACK SpyWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowSpy& spy = WindowSpy::Get();
    // Logged before it is answered, so that messages sent during the handling come after it in the
    // log.
    long at = spy.Add({hwnd, msg, wParam, lParam, 0});
    LRESULT result = 0;
    // When the handler returns false, anything it wrote to `result` is replaced by the answer of
    // DefWindowProcA.
    if (!spy.Answered(hwnd, msg, result) &&
        !(spy.handler && spy.handler(hwnd, msg, wParam, lParam, result))) {
        result = DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // The log may have been cleared meanwhile.
    if (at >= 0 && static_cast<size_t>(at) < spy.log_.size()) {
        spy.log_[static_cast<size_t>(at)].result = result;
    }
    return result;
}

HHOOK WindowSpy::HookCbt() {
    // The hook covers the calling thread only, and its procedure lies in this process, so no
    // module handle is needed. On failure hook_ is null and Reset has nothing to remove.
    hook_ = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
    return hook_;
}

// For codes such as HCBT_ACTIVATE wParam is the window, which lets Names pick out hook calls by
// window. The logged result stays 0; what the next hook answers goes back to the system and is not
// recorded.
LRESULT CALLBACK WindowSpy::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
    WindowSpy& spy = Get();
    spy.Add({reinterpret_cast<HWND>(wParam), static_cast<UINT>(code), wParam, lParam, 0, true});
    return CallNextHookEx(spy.hook_, code, wParam, lParam);
}

} // namespace platform::testing
