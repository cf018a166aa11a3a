#include "UserTest.h"

#include <cstdio>
#include <map>

namespace usertest {

namespace {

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

HHOOK g_hook = nullptr;

} // namespace

std::string Name(const Entry& e) {
    if (e.hook) {
        return HookName(e.msg);
    }
    auto it = MessageNames().find(e.msg);
    if (it != MessageNames().end()) {
        return it->second;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", e.msg);
    return buf;
}

Spy& Spy::Get() {
    static Spy spy;
    return spy;
}

std::vector<std::string> Spy::Names(HWND hwnd, const std::vector<UINT>& ignore) const {
    std::vector<std::string> out;
    for (const Entry& e : log_) {
        if (hwnd && e.hwnd != hwnd) {
            continue;
        }
        bool skip = false;
        for (UINT m : ignore) {
            skip = skip || (!e.hook && e.msg == m);
        }
        if (!skip) {
            out.push_back(Name(e));
        }
    }
    return out;
}

std::vector<Entry> Spy::For(HWND hwnd, UINT msg) const {
    std::vector<Entry> out;
    for (const Entry& e : log_) {
        if (!e.hook && (!hwnd || e.hwnd == hwnd) && e.msg == msg) {
            out.push_back(e);
        }
    }
    return out;
}

LRESULT CALLBACK SpyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Spy& spy = Spy::Get();
    size_t at = spy.Log().size();
    spy.Add({hwnd, msg, wParam, lParam, 0});
    LRESULT result = 0;
    bool handled = spy.handler && spy.handler(hwnd, msg, wParam, lParam, result);
    if (!handled) {
        result = DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    if (at < spy.Log().size()) {
        const_cast<Entry&>(spy.Log()[at]).result = result;
    }
    return result;
}

LRESULT CALLBACK SpyHook(int code, WPARAM wParam, LPARAM lParam) {
    Spy::Get().Add({reinterpret_cast<HWND>(wParam), static_cast<UINT>(code), wParam, lParam, 0, true});
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

Script::Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    platform::user::SetIdleHandler([this] {
        if (next_ < steps_.size()) {
            platform::clock::Advance(16);
            steps_[next_++]();
            // Whatever the step did, the loop looks again (and comes back here when idle).
            PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
        } else {
            overran_ = true;
            PostQuitMessage(99);
        }
    });
}

Script::~Script() {
    platform::user::SetIdleHandler(nullptr);
    // A quit left by an overrun script must not reach the next loop.
    MSG m;
    while (PeekMessageA(&m, reinterpret_cast<HWND>(-1), WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
}

std::function<void()> MoveTo(int x, int y) {
    return [=] { platform::user::InjectMouseMove(x, y); };
}
std::function<void()> Button(bool down, int button) {
    return [=] { platform::user::InjectMouseButton(button, down); };
}
std::function<void()> Key(int vk) {
    return [=] {
        platform::user::InjectKey(vk, true);
        platform::user::InjectKey(vk, false);
    };
}
std::function<void()> KeyDown(int vk) {
    return [=] { platform::user::InjectKey(vk, true); };
}
std::function<void()> KeyUp(int vk) {
    return [=] { platform::user::InjectKey(vk, false); };
}

std::function<void()> Wait(int ms) {
    return [=] { platform::clock::Advance(ms); };
}

void UserTest::SetUp() {
    platform::clock::UseVirtualClock(1'700'000'000'000);
    platform::gdi::UseTestFont(true);
    platform::user::ResetForTests();
    Spy::Get().Clear();
    Spy::Get().handler = nullptr;
    Spy::Get().Pause(false);
    g_hook = nullptr;
    for (auto [name, style, brush] : {std::tuple<const char*, UINT, int>{"Spy", 0u, 0},
                                      {"SpyDbl", static_cast<UINT>(CS_DBLCLKS), 0},
                                      {"SpyBrush", 0u, COLOR_WINDOW + 1}}) {
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.style = style;
        wc.lpfnWndProc = SpyProc;
        wc.lpszClassName = name;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(brush));
        ASSERT_NE(RegisterClassExA(&wc), 0);
    }
}

void UserTest::TearDown() {
    Spy::Get().handler = nullptr;
    platform::user::ResetForTests();
    Spy::Get().Clear();
    platform::gdi::UseTestFont(false);
    platform::clock::UseRealClock();
}

HWND UserTest::Create(DWORD style, int x, int y, int w, int h, HWND parent, DWORD exStyle, const char* cls,
                      const char* text) {
    return CreateWindowExA(exStyle, cls, text, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

HHOOK UserTest::HookCbt() {
    g_hook = SetWindowsHookExA(WH_CBT, SpyHook, nullptr, GetCurrentThreadId());
    return g_hook;
}

uint32_t UserTest::ScreenPixel(int x, int y) {
    int w, h;
    std::vector<uint32_t> px = platform::user::ComposeScreen(w, h);
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

} // namespace usertest
