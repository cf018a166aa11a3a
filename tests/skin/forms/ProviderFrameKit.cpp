/*
 * Builds a plain form in code, attaches a skin provider to it and reads back both the window as
 * shown and the provider's frame cache. MakeForm has to come before Show, which starts the
 * skinning once the form is visible and then repaints. A test changes the skin before making the
 * form, and TearDown frees the form before the skin.
 */
#include "tests/skin/forms/ProviderFrameKit.h"

#include "platform/vcl/Classes.h"

namespace providertest {

using platform::testing::Image;

void ProviderFormTest::SetUp() {
    PlatformTest::SetUp();
    skin_ = std::make_unique<frametest::FrameSkin>();
}

void ProviderFormTest::TearDown() {
    if (form_)
        form_->Free();
    form_ = nullptr;
    provider_ = nullptr;
    skin_.reset();
    vcl::DoneApplication();
    PlatformTest::TearDown();
}

void ProviderFormTest::UseSkin(const frametest::FrameSkinOptions& Options) {
    // Emptied first so that the old skin is destroyed before the new one is built; assigning
    // directly would construct the second while the first is alive.
    skin_.reset();
    skin_ = std::make_unique<frametest::FrameSkin>(Options);
}

void ProviderFormTest::UseSkinText(const std::string& OptionsText) {
    skin_.reset();
    skin_ = std::make_unique<frametest::FrameSkin>(OptionsText);
}

skin::TsSkinProvider* ProviderFormTest::MakeForm(const FormSpec& Spec) {
    form_ = new vcl::TForm(nullptr, 0);
    form_->SetBorderStyle(Spec.Style);
    form_->SetBorderIcons(Spec.Icons);
    form_->SetBounds(Spec.Left, Spec.Top, Spec.Width, Spec.Height);
    form_->SetCaption(Spec.Caption);
    form_->HandleNeeded();
    provider_ = vcl::New<skin::TsSkinProvider>(form_);
    return provider_;
}

void ProviderFormTest::Show() {
    form_->Show();
    platform::testing::RunUntilIdle();
    provider_->InitSkinning();
    Repaint();
}

void ProviderFormTest::Repaint() {
    // Marks the cache stale so that the redraw rebuilds it; a valid cache would just be copied
    // again.
    provider_->SkinData()->LookStale = true;
    RedrawWindow(form_->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    platform::testing::RunUntilIdle();
}

skin::TsSkinProvider* ProviderFormTest::ShowForm(const FormSpec& Spec) {
    MakeForm(Spec);
    Show();
    return provider_;
}

Image ProviderFormTest::WindowImage() const {
    return platform::testing::Screenshot(form_->Handle());
}

Image ProviderFormTest::CacheImage() const {
    Image image;
    vcl::TBitmap* cache = provider_->SkinData()->LookCache.get();
    if (!cache)
        return image;
    image.width = cache->Width();
    image.height = cache->Height();
    for (int y = 0; y < image.height; ++y) {
        const auto* row = static_cast<const uint32_t*>(cache->ScanLine(y));
        image.pixels.insert(image.pixels.end(), row, row + image.width);
    }
    return image;
}

POINT ProviderFormTest::ScreenAt(int X, int Y) const {
    RECT r{};
    GetWindowRect(form_->Handle(), &r);
    return POINT{r.left + X, r.top + Y};
}

COLORREF ProviderFormTest::Colour(uint32_t Pixel) {
    // 0xFF123456 gives RGB(0x12, 0x34, 0x56), which is 0x00563412; the alpha byte is dropped.
    return RGB((Pixel >> 16) & 0xFF, (Pixel >> 8) & 0xFF, Pixel & 0xFF);
}

} // namespace providertest
