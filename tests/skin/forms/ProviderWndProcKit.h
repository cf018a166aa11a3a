// What the window-procedure tests share: a form on the frame test skin with a provider, and a recorder
// put in as the form's WindowProc before the provider hooks, so that it sees exactly what the provider
// passes on to the procedure it saved.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/kit/FrameKit.h"

namespace wndproctest {

// Logs every message that reaches it, then hands it to the procedure it replaced.
class SavedProcRecorder {
public:
    void Attach(vcl::TControl* Control) {
        original_ = Control->WindowProc;
        Control->WindowProc = vcl::MakeMethod(this, &SavedProcRecorder::Handle);
    }
    void Handle(vcl::TMessage& M) {
        log_.push_back(M);
        if (OnMessage)
            OnMessage(M);
        original_(M);
    }
    // Called with each message before the replaced procedure gets it.
    std::function<void(const vcl::TMessage&)> OnMessage;
    bool Saw(UINT Msg) const {
        for (const vcl::TMessage& m : log_)
            if (m.Msg == Msg)
                return true;
        return false;
    }
    int Count(UINT Msg) const {
        int n = 0;
        for (const vcl::TMessage& m : log_)
            n += m.Msg == Msg ? 1 : 0;
        return n;
    }
    const std::vector<vcl::TMessage>& Log() const { return log_; }
    void Clear() { log_.clear(); }

private:
    vcl::TWndMethod original_;
    std::vector<vcl::TMessage> log_;
};

class ProviderForm : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        skin = std::make_unique<frametest::FrameSkin>();
    }
    void TearDown() override {
        if (form)
            form->Free();
        form = nullptr;
        skin.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // A form at (Left, Top) of Width x Height with that border and a provider, not shown.
    skin::TsSkinProvider* Make(vcl::TFormBorderStyle Border = vcl::bsSizeable, int Left = 100, int Top = 100,
                               int Width = 300, int Height = 200) {
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(Border);
        form->SetBounds(Left, Top, Width, Height);
        form->SetCaption("Provider");
        recorder.Attach(form);
        provider = vcl::New<skin::TsSkinProvider>(form);
        return provider;
    }
    skin::TsSkinProvider* Show(vcl::TFormBorderStyle Border = vcl::bsSizeable, int Left = 100, int Top = 100,
                               int Width = 300, int Height = 200) {
        Make(Border, Left, Top, Width, Height);
        form->Show();
        platform::testing::RunUntilIdle();
        recorder.Clear();
        return provider;
    }
    HWND Wnd() const { return form->Handle(); }
    RECT WindowRect() const {
        RECT r{};
        GetWindowRect(form->Handle(), &r);
        return r;
    }
    // A screen point in the middle of the caption band, clear of the buttons.
    POINT CaptionPoint() const {
        RECT r = WindowRect();
        return POINT{r.left + 60,
                     r.top + provider->FrameWidthOf(false) + provider->CaptionBandHeight(false) / 2};
    }

    std::unique_ptr<frametest::FrameSkin> skin;
    vcl::TForm* form = nullptr;
    skin::TsSkinProvider* provider = nullptr;
    SavedProcRecorder recorder;
};

} // namespace wndproctest
