// What the tests of the scrollable control adapters share: the adapters' test skin as the default
// manager, a parent that answers the background request with a plain colour, raw windows and forms-library
// controls on it, and a count of the live GDI objects.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/win32.h"
#include "skin/adapters/acSBUtils_Edit.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sMessages.h"
#include "tests/skin/kit/AdapterKit.h"

namespace edittest {

// The colour the parent answers with (0x00BBGGRR).
inline constexpr int32_t ParentColour = 0x3C6E21;

class EditFamilyTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        skin::ResetAdapterState();
        Skin = std::make_unique<adaptertest::AdapterSkin>();
        Parent = std::make_unique<adaptertest::BgParent>(20, 20, 400, 300, ParentColour);
    }
    void TearDown() override {
        delete form_;
        form_ = nullptr;
        vcl::DoneApplication();
        Parent.reset();
        Skin.reset();
        skin::ResetAdapterState();
        PlatformTest::TearDown();
    }

    skin::TsSkinManager* Manager() const { return Skin->Manager(); }

    // A visible child window of the parent.
    HWND Child(const char* ClassName, DWORD Style, int Left, int Top, int Width, int Height,
               DWORD ExStyle = 0) const {
        return CreateWindowExA(ExStyle, ClassName, "", WS_CHILD | WS_VISIBLE | Style, Left, Top, Width,
                               Height, Parent->Handle(), nullptr, nullptr, nullptr);
    }

    // A forms-library form on the screen, holding the controls a test makes.
    vcl::TForm* Form() {
        if (!form_) {
            form_ = new vcl::TForm(nullptr, 0);
            form_->SetBounds(40, 40, 360, 260);
            form_->Show();
        }
        return form_;
    }

    std::unique_ptr<adaptertest::AdapterSkin> Skin;
    std::unique_ptr<adaptertest::BgParent> Parent;

private:
    vcl::TForm* form_ = nullptr;
};

// How many GDI objects are alive. Handles are given out in rising order and never twice, so every live
// object lies between the first handle and a probe made now.
inline int LiveGdiObjects() {
    HBRUSH probe = CreateSolidBrush(0);
    int count = 0;
    for (uintptr_t h = 0x10000; h < uintptr_t(probe); h += 4)
        if (GetObjectType(HGDIOBJ(h)) != 0)
            ++count;
    DeleteObject(probe);
    return count;
}

// The pixel at (X, Y) of a DC as a colour (0x00BBGGRR).
inline int32_t DCPixel(HDC DC, int X, int Y) {
    return int32_t(GetPixel(DC, X, Y));
}

// A 32-bit memory bitmap selected into a DC, for printing into.
class PrintTarget {
public:
    PrintTarget(int Width, int Height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = Width;
        info.bmiHeader.biHeight = -Height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bmp_);
        RECT all{0, 0, Width, Height};
        HBRUSH fill = CreateSolidBrush(0x00FF00);
        FillRect(dc_, &all, fill);
        DeleteObject(fill);
    }
    ~PrintTarget() {
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    PrintTarget(const PrintTarget&) = delete;
    PrintTarget& operator=(const PrintTarget&) = delete;
    HDC DC() const { return dc_; }
    int32_t Pixel(int X, int Y) const { return DCPixel(dc_, X, Y); }

private:
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

} // namespace edittest
