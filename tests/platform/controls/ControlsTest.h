// What the control tests share: a clean headless platform per case (the testing fixture's: virtual clock,
// test font, modal responders), a host window that records the notifications its controls send, input
// helpers and answers to modal loops.
#pragma once

#include "platform/rtl/Clock.h"
#include "platform/testing/PlatformTest.h"
#include "platform/win32/user/user_internal.h"
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ctltest {

struct Note {
    UINT msg; // WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_DRAWITEM, WM_MEASUREITEM, WM_DELETEITEM, WM_CTLCOLOR*
    int id;   // control id
    int code; // notification or scroll code; item state (WM_DRAWITEM); control type (WM_MEASUREITEM);
              // item data (WM_DELETEITEM)
    int pos;  // scroll position (HIWORD of wParam); item id (owner-draw messages)
    HWND from;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible top-level window that owns the controls and records what they tell it.
    HWND Host(int w = 400, int h = 300);
    HWND Control(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id,
                 HWND parent = nullptr, DWORD exStyle = 0);

    // Input on a window's client point.
    void Click(HWND hwnd, int x, int y, bool right = false);
    void DoubleClick(HWND hwnd, int x, int y);
    void MouseDown(HWND hwnd, int x, int y);
    void MouseMove(HWND hwnd, int x, int y);
    void MouseUp(HWND hwnd, int x, int y);
    void Key(int vk, std::initializer_list<int> modifiers = {});
    void Type(const std::string& ansi);
    void Pump();
    // Moves the virtual clock, handling what it causes.
    static void Advance(int64_t ms) { platform::testing::Advance(ms); }

    // The notifications recorded (and cleared with Notes().clear()), all or those of one message.
    std::vector<Note>& Notes();
    std::vector<Note> NotesOf(UINT msg) const;
    // The brush the host answers WM_CTLCOLOR* with, its colour set as the DC's background (nullptr: the
    // default ones).
    static void HostColour(HBRUSH brush);
    // The item height the host answers WM_MEASUREITEM with.
    static constexpr int kOwnerDrawHeight = 16;
    // The codes of the WM_COMMAND notifications of one control, in order.
    std::vector<int> Codes(int id) const;

    // Each answer runs once, in order, when a modal loop waits for input (its message box or dialog is up).
    void Answer(std::function<void()> action);
    // The top-level "#32770" window that is enabled and visible (the open dialog), or nullptr.
    static HWND OpenDialog();
    // Text of a window.
    static std::string Text(HWND hwnd);
    // The composed screen's pixel (0x00RRGGBB).
    static uint32_t ScreenPixel(int x, int y);
    static uint32_t ClientPixel(HWND hwnd, int x, int y);
    // A COLORREF as the screen pixels read (0x00RRGGBB).
    static uint32_t Rgb(COLORREF c) {
        return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }

    HWND host_ = nullptr;
    HFONT font_ = nullptr;
    std::deque<std::function<void()>> answers_;
};

} // namespace ctltest
