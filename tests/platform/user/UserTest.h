// What the window-manager tests share: a fixture that starts each case on a clean, headless window
// manager with the virtual clock and the test font, with the testing support's spy windows registered
// (they log their messages, and the CBT hook's calls, in the order they happen), and input scripts.
#pragma once

#include "platform/rtl/Clock.h"
#include "platform/testing/SpyWindow.h"
#include "platform/win32/user/user_internal.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace usertest {

// The spy windows are the testing support's: classes "Spy", "SpyDbl" and "SpyBrush", registered by the
// fixture.
using Entry = platform::testing::SpyEntry;
using Spy = platform::testing::WindowSpy;
using platform::testing::SpyWndProc;
inline std::string Name(const Entry& e) {
    return platform::testing::SpyName(e);
}

// An input script: one step each time the message retrieval would wait (the idle handler), after the
// virtual clock moved 16 ms; a thread WM_NULL after each step makes the loop look again. A script that runs
// out while something still waits ends it with WM_QUIT (PostQuitMessage(99)) and says so.
class Script {
public:
    explicit Script(std::vector<std::function<void()>> steps);
    ~Script();
    bool Overran() const { return overran_; }

private:
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    bool overran_ = false;
};
std::function<void()> MoveTo(int x, int y);
std::function<void()> Button(bool down, int button = 0);
std::function<void()> Key(int vk);
std::function<void()> KeyDown(int vk);
std::function<void()> KeyUp(int vk);
// Lets `ms` pass on the virtual clock (timers due meanwhile fire when the loop looks again).
std::function<void()> Wait(int ms);

class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND Create(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, DWORD exStyle = 0,
                const char* cls = "Spy", const char* text = "");
    HHOOK HookCbt();
    // The pixel of the composed screen at (x, y) as 0x00RRGGBB.
    static uint32_t ScreenPixel(int x, int y);
};

} // namespace usertest
