// What the skinned buttons' tests share: the control test skin as the default manager, a borderless form
// in a colour of its own (the background the buttons' parent gives them when it paints no skin), a panel
// that answers the background request with a bitmap of its own, probes of the screen and image lists of
// flat-coloured images.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/testing/Input.h"
#include "platform/testing/PlatformTest.h"
#include "platform/testing/Screen.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/core/sMessages.h"
#include "skin/core/sVclUtils.h"
#include "skin/forms/sButton.h"
#include "skin/render/acGlow.h"
#include "skin/render/acMaskPaint.h"
#include "skin/render/acSurface32.h"
#include "skin/render/sSectionBg.h"
#include "tests/skin/kit/ControlKit.h"

namespace buttontest {

// The form behind the buttons (0x00BBGGRR).
inline constexpr vcl::TColor FormColor = vcl::TColor(0x21407A);
// The bitmap the answering panel gives its children.
inline constexpr int32_t PanelGround = 0x6A2E8B;

// A panel that answers the background request with its own bitmap, filled with PanelGround.
class TAnsweringPanel : public vcl::TPanel {
public:
    explicit TAnsweringPanel(vcl::TComponent* Owner) : vcl::TPanel(Owner) {
        ground_.SetPixelFormat(vcl::pf32bit);
    }
    int Requests = 0;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (skin::SM_ALPHACMD != 0 && Message.Msg == skin::SM_ALPHACMD &&
            skin::SkinCommandCode(Message.WParam) == skin::SCMD_GETPARENTBG) {
            ++Requests;
            ground_.SetSize(Width(), Height());
            skin::FillRectOpaque(&ground_, vcl::TRect(0, 0, Width(), Height()), vcl::TColor(PanelGround));
            auto* request = reinterpret_cast<skin::TParentBgRequest*>(Message.LParam);
            request->Bitmap = &ground_;
            request->AnswerKind = 2;
            Message.Result = 1;
            return;
        }
        vcl::TPanel::WndProc(Message);
    }

private:
    vcl::TBitmap ground_;
};

// Count images of Size x Size, image i filled with Colours[i].
inline std::unique_ptr<vcl::TImageList> FlatImages(int Width, int Height,
                                                   std::initializer_list<int32_t> Colours) {
    auto list = std::make_unique<vcl::TImageList>(nullptr);
    list->SetWidth(Width);
    list->SetHeight(Height);
    for (int32_t colour : Colours) {
        vcl::TBitmap image;
        image.SetPixelFormat(vcl::pf24bit);
        image.SetSize(Width, Height);
        image.Canvas()->Brush()->SetColor(vcl::TColor(colour));
        image.Canvas()->FillRect(vcl::TRect(0, 0, Width, Height));
        list->Add(&image, nullptr);
    }
    return list;
}

class ButtonTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override { StartWith({}); }
    // Starts over with a skin made from Options (for tests that need another).
    void StartWith(const controltest::ControlSkinOptions& Options) {
        PlatformTest::SetUp();
        skin = controltest::MakeControlSkin(Options);
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, 320, 200);
        form->SetColor(FormColor);
    }
    void TearDown() override {
        delete form;
        form = nullptr;
        skin.Manager.reset();
        skin::ClearGlowEffects(true);
        skin::ButtonShowPressed = skin::ButtonForceRegion = false;
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }

    template <class T>
    T* Add(int Left, int Top, int Width, int Height, const char* Caption,
           vcl::TWinControl* Parent = nullptr) {
        auto* b = vcl::New<T>(form);
        b->SetParent(Parent ? Parent : form);
        b->SetBounds(Left, Top, Width, Height);
        b->SetCaption(Caption);
        return b;
    }
    void ShowForm() {
        form->Show();
        platform::testing::RunUntilIdle();
    }
    // Lets a fade run to its end.
    static void Settle() { platform::testing::Advance(200); }
    // What the screen shows at (X, Y) of the control.
    COLORREF At(vcl::TControl* Control, int X, int Y) {
        POINT p{X, Y};
        ClientToScreen(static_cast<vcl::TWinControl*>(Control)->Handle(), &p);
        return platform::testing::PixelAt(p);
    }
    static COLORREF Rgb(int32_t Colour) { return COLORREF(Colour) & 0xFFFFFF; }
    // A fade's last frame mixes with a weight of 255/256, so a faded look may be one step off.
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
    // An edit that takes the focus when the form shows, so that no button starts focused.
    vcl::TEdit* AddFocusTaker() {
        focusTaker = vcl::New<vcl::TEdit>(form);
        focusTaker->SetParent(form);
        focusTaker->SetBounds(200, 160, 100, 20);
        return focusTaker;
    }

    controltest::ControlSkin skin;
    vcl::TForm* form = nullptr;
    vcl::TEdit* focusTaker = nullptr;
};

} // namespace buttontest
