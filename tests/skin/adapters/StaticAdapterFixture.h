// What the tests of the static, button and size-grip adapters share: the adapters' test skin, a parent
// that answers the background request with a coordinate-coded bitmap (or a colour), raw standard windows
// on it with their adapter, and probes of what the screen shows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/testing/PlatformTest.h"
#include "platform/testing/Screen.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"
#include "skin/adapters/acSBUtils_Static.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMaskData.h"
#include "tests/skin/kit/AdapterKit.h"

namespace statictest {

using namespace adaptertest;

inline constexpr int ButtonX = 20, ButtonY = 30, ButtonW = 64, ButtonH = 22;
inline constexpr int32_t ParentColour = 0x3C7A52;

class StaticAdapterTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override { Start({}); }
    void Start(const AdapterSkinOptions& Options, bool CodedParent = true) {
        PlatformTest::SetUp();
        skin = std::make_unique<AdapterSkin>(Options);
        parent = CodedParent ? std::make_unique<BgParent>(0, 0, 240, 160)
                             : std::make_unique<BgParent>(0, 0, 240, 160, ParentColour);
    }
    void TearDown() override {
        windows.clear();
        parent.reset();
        skin.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    // A visible child window of the parent.
    HWND Child(const char* Class, const char* Text, DWORD Style, int X, int Y, int W, int H,
               DWORD ExStyle = 0) {
        HWND wnd = CreateWindowExA(ExStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style, X, Y, W, H,
                                   parent->Handle(), nullptr, nullptr, nullptr);
        windows.emplace_back(wnd);
        return wnd;
    }
    // A raw push button at (X, Y) with its adapter.
    skin::TacAdapterPtr<skin::TacBtnWnd> Button(DWORD Style, const char* Caption = "OK", int X = ButtonX,
                                                int Y = ButtonY) {
        HWND wnd = Child("Button", Caption, Style, X, Y, ButtonW, ButtonH);
        return skin::NewAdapter<skin::TacBtnWnd>(true, wnd, "", skin->Manager(), nullptr);
    }
    // The window as the screen shows it after the pending paints.
    static platform::testing::Image Shot(HWND Wnd) {
        platform::testing::RunUntilIdle();
        UpdateWindow(Wnd);
        return platform::testing::Screenshot(Wnd);
    }
    // Switches the focus frame of the skin's BUTTON section on or off (the test skin leaves it off).
    void ShowFocus(bool Value) {
        const auto& section = skin->Manager()->Tables().Sections[size_t(skin->Section(SButton))];
        const_cast<skin::TsGeneralData&>(section).ShowFocus = Value;
    }

    // What a colour shows when 40 % of Own lies over Under, per channel.
    static int32_t Over(int32_t Own, int32_t Under) {
        int32_t out = 0;
        for (int shift : {0, 8, 16}) {
            const double s = double(Under >> shift & 0xFF), d = double(Own >> shift & 0xFF);
            out |= int32_t(std::lround(s - (s - d) * 0.4)) << shift;
        }
        return out;
    }
    static ::testing::AssertionResult Near(COLORREF Actual, int32_t Expected, int Tolerance = 1) {
        for (int shift : {0, 8, 16}) {
            const int a = int(Actual >> shift & 0xFF), e = int(uint32_t(Expected) >> shift & 0xFF);
            if (std::abs(a - e) > Tolerance) {
                char text[64];
                snprintf(text, sizeof text, "0x%06X is not near 0x%06X", unsigned(Actual),
                         unsigned(Expected));
                return ::testing::AssertionFailure() << text;
            }
        }
        return ::testing::AssertionSuccess();
    }

    struct WindowCloser {
        HWND Wnd;
        explicit WindowCloser(HWND W) : Wnd(W) {}
        WindowCloser(WindowCloser&& O) noexcept : Wnd(O.Wnd) { O.Wnd = nullptr; }
        ~WindowCloser() {
            if (Wnd && IsWindow(Wnd))
                DestroyWindow(Wnd);
        }
    };

    std::unique_ptr<AdapterSkin> skin;
    std::unique_ptr<BgParent> parent;
    std::vector<WindowCloser> windows;
};

} // namespace statictest
