// What the window-manager tests share: a fixture that starts each case on a clean, headless window
// manager with the virtual clock and the test font, and a spy that logs the messages of windows (and
// the CBT hook's calls) in the order they happen.
#pragma once

#include "platform/rtl/Clock.h"
#include "platform/win32/user/user_internal.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace usertest {

struct Entry {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    bool hook = false; // a WH_CBT call: msg is the hook code
};

// A readable name for failure messages ("WM_NCCALCSIZE", "CBT_ACTIVATE", "0x0401").
std::string Name(const Entry& e);

class Spy {
public:
    static Spy& Get();
    void Clear() { log_.clear(); }
    const std::vector<Entry>& Log() const { return log_; }
    void Add(const Entry& e) {
        if (recording_) {
            log_.push_back(e);
        }
    }
    void Pause(bool pause) { recording_ = !pause; }
    // The names of what was logged (for one window, or all with nullptr), leaving out `ignore`.
    std::vector<std::string> Names(HWND hwnd = nullptr, const std::vector<UINT>& ignore = {}) const;
    std::vector<Entry> For(HWND hwnd, UINT msg) const;
    // Per window a handler that may answer a message instead of DefWindowProcA (return true when it
    // did, with the result in `result`).
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)> handler;

private:
    std::vector<Entry> log_;
    bool recording_ = true;
};

// The spy's window procedure (class "Spy", also "SpyDbl" with CS_DBLCLKS and "SpyBrush" with a white
// background brush).
LRESULT CALLBACK SpyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A WH_CBT hook that logs every call and passes it on.
LRESULT CALLBACK SpyHook(int code, WPARAM wParam, LPARAM lParam);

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
