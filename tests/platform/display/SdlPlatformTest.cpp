/*
 * Runs SDL events through SdlInput and the platform's own input sink, and checks the window
 * messages that come out at the other end. A table pairs events with expected messages; for each
 * row the events are fed as one batch, the message loop runs until idle, and a spy on a single
 * focused window supplies what arrived. That log is cut down to key, character, button and wheel
 * messages before the exact comparison.
 */
#include "platform/display/SdlInput.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace platform::display {
namespace {

SDL_Event Key(bool down, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event Text(const char* utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
}
// For a wheel event y is the number of notches and x is ignored, so the pointer has to be placed
// by a motion event first.
SDL_Event Mouse(Uint32 type, int x, int y, uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e = {};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else if (type == SDL_MOUSEWHEEL) {
        e.wheel.y = y;
    } else {
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

LRESULT CALLBACK Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Keys that close or move windows would end the test's window.
    if (msg == WM_SYSKEYDOWN || msg == WM_SYSCHAR) {
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

using SdlToPlatform = testing::PlatformTest;

// What the program's window receives for what the desktop reports.
TEST_F(SdlToPlatform, DesktopEventsBecomeTheMessagesOfAWindowsKeyboardAndMouse) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "Plain";
    RegisterClassExA(&wc);
    // The window covers 100,100 to 300,200 on the screen, so the clicks at 110,120 and the wheel
    // at 150,150 land inside it.
    HWND w = CreateWindowExA(0, "Plain", "", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr,
                             nullptr, nullptr);
    // Key messages go to the window with the focus; without it the spy would miss them.
    SetFocus(w);
    const uint16_t shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT;
    using M = std::pair<UINT, WPARAM>;
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        // Pairs of message and wParam, in order; lParam is not compared. For Ctrl+C the character
        // 3 is expected although no text event is fed, since the message loop types it from the
        // key. For the wheel, one notch down is -120 in the high word, which as a WORD is 0xFF88.
        std::vector<M> messages;
    } cases[] = {
        {"a letter",
         {Key(true, SDL_SCANCODE_A, 'a'), Text("a"), Key(false, SDL_SCANCODE_A, 'a')},
         {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}},
        {"Shift and a letter",
         {Key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, shift), Key(true, SDL_SCANCODE_B, 'b', shift),
          Text("B"), Key(false, SDL_SCANCODE_B, 'b', shift), Key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         {{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'B'}, {WM_KEYUP, 'B'}, {WM_KEYUP, VK_SHIFT}}},
        {"a letter of the layout the US keyboard lacks",
         {Key(true, SDL_SCANCODE_SEMICOLON, 0xE7), Text("ç"), Key(false, SDL_SCANCODE_SEMICOLON, 0xE7)},
         {{WM_KEYDOWN, 0xE7}, {WM_CHAR, 0xE7}, {WM_KEYUP, 0xE7}, {WM_KEYUP, 0xBA}}},
        {"Ctrl+C",
         {Key(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL, ctrl), Key(true, SDL_SCANCODE_C, 'c', ctrl),
          Key(false, SDL_SCANCODE_C, 'c', ctrl), Key(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL)},
         {{WM_KEYDOWN, VK_CONTROL},
          {WM_KEYDOWN, 'C'},
          {WM_CHAR, 3},
          {WM_KEYUP, 'C'},
          {WM_KEYUP, VK_CONTROL}}},
        {"Alt+F",
         {Key(true, SDL_SCANCODE_LALT, SDLK_LALT, alt), Key(true, SDL_SCANCODE_F, 'f', alt), Text("f"),
          Key(false, SDL_SCANCODE_F, 'f', alt), Key(false, SDL_SCANCODE_LALT, SDLK_LALT)},
         {{WM_SYSKEYDOWN, VK_MENU},
          {WM_SYSKEYDOWN, 'F'},
          {WM_SYSCHAR, 'f'},
          {WM_SYSKEYUP, 'F'},
          {WM_SYSKEYUP, VK_MENU}}},
        {"Enter", {Key(true, SDL_SCANCODE_RETURN, SDLK_RETURN)}, {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}}},
        {"click",
         {Mouse(SDL_MOUSEBUTTONDOWN, 110, 120), Mouse(SDL_MOUSEBUTTONUP, 110, 120)},
         {{WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}}},
        {"right click",
         {Mouse(SDL_MOUSEBUTTONDOWN, 110, 120, SDL_BUTTON_RIGHT),
          Mouse(SDL_MOUSEBUTTONUP, 110, 120, SDL_BUTTON_RIGHT)},
         {{WM_RBUTTONDOWN, MK_RBUTTON}, {WM_RBUTTONUP, 0}}},
        {"wheel",
         {Mouse(SDL_MOUSEMOTION, 150, 150), Mouse(SDL_MOUSEWHEEL, 0, -1)},
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA))}}},
    };
    // Messages outside this list are left out of the comparison, so the mouse move that precedes
    // the wheel is fed but not expected.
    const std::vector<UINT> shown = {WM_KEYDOWN,     WM_KEYUP,     WM_CHAR,        WM_SYSKEYDOWN,
                                     WM_SYSKEYUP,    WM_SYSCHAR,   WM_LBUTTONDOWN, WM_LBUTTONUP,
                                     WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEWHEEL};
    for (const Case& c : cases) {
        SdlInput input(PlatformInputSink(), 1024, 768, SDL_USEREVENT);
        // The spy has to exist before the first Feed and until its log is read.
        testing::MessageSpy spy(w);
        for (const SDL_Event& e : c.events) {
            input.Feed(e);
        }
        input.EndBatch();
        // The messages reach the window when the loop runs, so the log is read only after this.
        testing::RunUntilIdle();
        std::vector<M> got;
        for (const auto& e : spy.Log()) {
            if (std::find(shown.begin(), shown.end(), e.msg) != shown.end()) {
                got.push_back({e.msg, e.wParam});
            }
        }
        EXPECT_EQ(got, c.messages) << c.name;
        // Lets time pass so that input in the next row does not follow closely on this one.
        testing::Advance(1000);
    }
}

} // namespace
} // namespace platform::display
