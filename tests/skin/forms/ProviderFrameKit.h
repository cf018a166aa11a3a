// Forms with a run-time skin provider on the frame test skin, for the frame, caption-button and hit-test
// tests: made, shown and painted as a test says, with the images they compare.
#pragma once

#include <memory>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/kit/FrameKit.h"

namespace providertest {

struct FormSpec {
    vcl::TFormBorderStyle Style = vcl::bsSizeable;
    vcl::TBorderIcons Icons{vcl::biSystemMenu, vcl::biMinimize, vcl::biMaximize};
    int Left = 40;
    int Top = 30;
    int Width = 220;
    int Height = 120;
    vcl::AnsiString Caption = "Frame";
};

class ProviderFormTest : public platform::testing::PlatformTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Replaces the skin (before a form is made).
    void UseSkin(const frametest::FrameSkinOptions& Options);
    void UseSkinText(const std::string& OptionsText);
    // A form of that kind with a provider, shown and its frame painted.
    skin::TsSkinProvider* ShowForm(const FormSpec& Spec = {});
    // The same, not shown yet: a test adds what it needs first, then calls Show.
    skin::TsSkinProvider* MakeForm(const FormSpec& Spec = {});
    void Show();
    // The frame painted again from a fresh cache, as after a look change.
    void Repaint();

    // The window as the screen shows it, and the frame cache.
    platform::testing::Image WindowImage() const;
    platform::testing::Image CacheImage() const;
    // A screen point at a window-image point of the form.
    POINT ScreenAt(int X, int Y) const;
    // 0x00BBGGRR of a frame-kit pixel 0xAARRGGBB.
    static COLORREF Colour(uint32_t Pixel);

    frametest::FrameSkin& Skin() const { return *skin_; }
    vcl::TForm* Form() const { return form_; }
    skin::TsSkinProvider* Provider() const { return provider_; }

private:
    std::unique_ptr<frametest::FrameSkin> skin_;
    vcl::TForm* form_ = nullptr;
    skin::TsSkinProvider* provider_ = nullptr;
};

} // namespace providertest
