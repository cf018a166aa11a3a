/*
 * Feeds the message loop from a list of closures and puts the window manager into a known state
 * around each test. The functions that build steps inject nothing themselves: input arrives and
 * time moves only when the script's idle handler runs the closure. The clock, the font and the
 * window manager are shared state, so TearDown has to undo what SetUp switched.
 */
#include "UserTest.h"

namespace usertest {

Script::Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
    // The handler holds `this`, so the script must stay alive and in place until its destructor
    // takes the handler away.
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
    ASSERT_TRUE(Spy::Register());
}

void UserTest::TearDown() {
    // A handler may refer to locals of the finished test, so it goes before the reset can send it
    // a message.
    Spy::Get().handler = nullptr;
    platform::user::ResetForTests();
    Spy::Get().Reset();
    platform::gdi::UseTestFont(false);
    platform::clock::UseRealClock();
}

HWND UserTest::Create(DWORD style, int x, int y, int w, int h, HWND parent, DWORD exStyle, const char* cls,
                      const char* text) {
    return CreateWindowExA(exStyle, cls, text, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
}

HHOOK UserTest::HookCbt() {
    return Spy::Get().HookCbt();
}

uint32_t UserTest::ScreenPixel(int x, int y) {
    int w, h;
    std::vector<uint32_t> px = platform::user::ComposeScreen(w, h);
    // Pixels lie row by row, so (x, y) must be inside the w by h screen; the mask drops the top
    // byte.
    return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

} // namespace usertest
