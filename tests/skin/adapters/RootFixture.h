// What the adapter root's tests share: the adapters' test skin, spy windows whose class procedure logs
// what passes the adapter, and an adapter that counts its slot calls.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/PlatformTest.h"
#include "platform/testing/SpyWindow.h"
#include "skin/adapters/acSBUtils.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "tests/skin/kit/AdapterKit.h"

namespace roottest {

using platform::testing::WindowSpy;

// Calls of the parameter slots, kept outside the adapter so that they can be read after it is freed.
struct SlotCalls {
    int Remembered = 0;
    int Restored = 0;
};

class TCountingWnd : public skin::TacMainWnd {
public:
    TCountingWnd(SlotCalls* Calls, HWND Handle, skin::TsCommonData* Data = nullptr,
                 skin::TsSkinManager* Manager = nullptr)
        : skin::TacMainWnd(Handle, "BUTTON", Manager, Data), calls_(Calls) {}
    void RememberControlParams() override { ++calls_->Remembered; }
    void RestoreControlParams() override { ++calls_->Restored; }

private:
    SlotCalls* calls_;
};

class RootTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(WindowSpy::Register());
        skin = std::make_unique<adaptertest::AdapterSkin>();
        skin::ResetAdapterState();
    }
    void TearDown() override {
        skin::ResetAdapterState();
        skin.reset();
        PlatformTest::TearDown();
    }

    // A visible "Spy" window: its class procedure logs what reaches it.
    HWND SpyWindow(HWND Parent = nullptr, int Left = 10, int Top = 20, int Width = 40, int Height = 30) {
        return CreateWindowExA(0, "Spy", "text", (Parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, Left, Top,
                               Width, Height, Parent, nullptr, nullptr, nullptr);
    }
    // What of Msg reached Wnd's class procedure.
    std::vector<platform::testing::SpyEntry> Reached(HWND Wnd, UINT Msg) const {
        return WindowSpy::Get().For(Wnd, Msg);
    }
    skin::TacAdapterPtr<TCountingWnd> Adapt(HWND Wnd, skin::TsCommonData* Data = nullptr) {
        return skin::NewAdapter<TCountingWnd>(false, &calls, Wnd, Data);
    }
    static LRESULT Command(HWND Wnd, uint16_t Code, LPARAM LParam = 0) {
        return SendMessageA(Wnd, skin::SM_ALPHACMD, skin::SkinCommandParam(Code), LParam);
    }

    std::unique_ptr<adaptertest::AdapterSkin> skin;
    SlotCalls calls;
};

} // namespace roottest
