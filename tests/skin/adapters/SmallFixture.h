// What the small-control and panel adapter tests share: the adapters' test skin, a coded or plain parent
// at the screen's origin, child windows on it, and a 32-bit canvas to paint into.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "skin/adapters/acSBUtils.h"
#include "skin/core/sCommonData.h"
#include "tests/skin/kit/AdapterKit.h"

namespace smalltest {

using adaptertest::CodedColour;
using adaptertest::ColourAt;

// A pf32bit bitmap of W x H filled with Fill; its canvas's handle is the DC the adapters paint into.
inline std::unique_ptr<vcl::TBitmap> Canvas32(int W, int H, int32_t Fill = 0x00FF00FF) {
    auto b = std::make_unique<vcl::TBitmap>();
    b->SetPixelFormat(vcl::pf32bit);
    b->SetSize(W, H);
    b->Canvas()->Brush()->SetColor(vcl::TColor(Fill));
    b->Canvas()->FillRect(vcl::TRect(0, 0, W, H));
    return b;
}

inline HDC DcOf(vcl::TBitmap* B) {
    return B->Canvas()->Handle();
}

// Each channel of Own laid 40 % over Under, as a disabled control shows.
inline int32_t Blend40(int32_t Own, int32_t Under) {
    int32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int s = Under >> shift & 0xFF, d = Own >> shift & 0xFF;
        out |= int32_t(std::lround(s - (s - d) * 0.4) & 0xFF) << shift;
    }
    return out;
}

class SmallTest : public platform::testing::PlatformTest {
protected:
    static constexpr int ParentLeft = 0, ParentTop = 0, ParentWidth = 240, ParentHeight = 160;

    void SetUp() override {
        PlatformTest::SetUp();
        // An application object left by an earlier test may name a window the platform's reset took away.
        vcl::DoneApplication();
        skin = std::make_unique<adaptertest::AdapterSkin>(Options());
        parent = Coded() ? std::make_unique<adaptertest::BgParent>(ParentLeft, ParentTop, ParentWidth,
                                                                   ParentHeight)
                         : std::make_unique<adaptertest::BgParent>(ParentLeft, ParentTop, ParentWidth,
                                                                   ParentHeight, PlainColour);
    }
    void TearDown() override {
        for (HWND w : windows)
            if (IsWindow(w))
                DestroyWindow(w);
        parent.reset();
        skin.reset();
        // The manager made the application's window; the platform's reset takes it away.
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    virtual adaptertest::AdapterSkinOptions Options() const { return {}; }
    virtual bool Coded() const { return true; }

    HWND Child(const char* Class, const char* Text, DWORD Style, int X, int Y, int W, int H,
               DWORD ExStyle = 0) {
        HWND w = CreateWindowExA(ExStyle, Class, Text, WS_CHILD | WS_VISIBLE | Style, X, Y, W, H,
                                 parent->Handle(), nullptr, nullptr, nullptr);
        windows.push_back(w);
        return w;
    }
    // The adapter's own skin state (made by the adapter, on the test skin's manager).
    template <class T> skin::TacAdapterPtr<T> Adapt(HWND W, const char* Section = "") {
        return skin::NewAdapter<T>(false, W, vcl::AnsiString(Section), skin->Manager(), nullptr);
    }
    static vcl::TBitmap* Cache(skin::TacMainWnd& A) { return A.SkinData->LookCache.get(); }

    static constexpr int32_t PlainColour = 0x3C6E1A;
    std::unique_ptr<adaptertest::AdapterSkin> skin;
    std::unique_ptr<adaptertest::BgParent> parent;
    std::vector<HWND> windows;
};

} // namespace smalltest
