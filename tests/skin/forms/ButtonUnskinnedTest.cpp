// The skinned buttons without a skin: drawn owner-drawn in the plain way (frame control, default frame,
// pressed shadow, focus rectangle) with their face: caption and image for the push button, laid-out
// glyph and caption for the bit button, its disabled caption embossed.
#include <gtest/gtest.h>

#include <string>

#include "ButtonFixture.h"
#include "skin/forms/sBitBtn.h"
#include "skin/forms/sButton.h"

namespace {

using namespace buttontest;

class ButtonUnskinned : public ButtonTest {
protected:
    void SetUp() override {
        ButtonTest::SetUp();
        skin.Manager->SetActive(false);
    }
    platform::testing::Image Shot(vcl::TWinControl* Control) {
        platform::testing::RunUntilIdle();
        return platform::testing::Screenshot(Control->Handle());
    }
};

TEST_F(ButtonUnskinned, PushButtonLooks) {
    auto images = FlatImages(12, 12, {0x1E8C5A});
    AddFocusTaker();
    auto* b = Add<skin::TsButton>(10, 10, 90, 28, "Localizar");
    b->SetImages(images.get());
    b->SetImageIndex(0);
    ShowForm();
    ASSERT_FALSE(b->SkinData()->Skinned());

    EXPECT_MATCHES_GOLDEN(Shot(b), "ButtonUnskinnedNormal.png");

    SendMessageA(b->Handle(), BM_SETSTATE, TRUE, 0);
    EXPECT_MATCHES_GOLDEN(Shot(b), "ButtonUnskinnedPressed.png");
    SendMessageA(b->Handle(), BM_SETSTATE, FALSE, 0);

    // Focused, it is the default button: the frame, the focus rectangle.
    b->SetFocus();
    EXPECT_TRUE(b->Core().DefaultLook());
    EXPECT_MATCHES_GOLDEN(Shot(b), "ButtonUnskinnedDefault.png");

    focusTaker->SetFocus();
    b->SetEnabled(false);
    EXPECT_MATCHES_GOLDEN(Shot(b), "ButtonUnskinnedDisabled.png");
    b->SetImages(nullptr);
}

// The disabled caption is drawn twice: once moved by (1, 1) in the highlight colour, then in place in the
// shadow colour.
TEST_F(ButtonUnskinned, BitButtonDisabledCaptionIsEmbossed) {
    auto* b = Add<skin::TsBitBtn>(10, 10, 90, 28, "Sair");
    b->SetEnabled(false);
    ShowForm();
    const platform::testing::Image shot = Shot(b);
    EXPECT_MATCHES_GOLDEN(shot, "BitBtnUnskinnedDisabled.png");
    int highlight = 0, shadow = 0;
    b->Layout();
    const vcl::TRect text = b->LayoutCaptionRect();
    for (int y = text.top; y <= text.bottom; ++y)
        for (int x = text.left; x <= text.right; ++x) {
            highlight += shot.Pixel(x, y) == COLORREF(vcl::ColorToRGB(vcl::clBtnHighlight));
            shadow += shot.Pixel(x, y) == COLORREF(vcl::ColorToRGB(vcl::clBtnShadow));
        }
    EXPECT_GT(highlight, 0);
    EXPECT_GT(shadow, 0);
}

} // namespace
