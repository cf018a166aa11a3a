// A skinned button on a form whose skin provider paints it: the button takes its background from the
// provider's painted form, so a see-through button shows exactly what the form shows beside it.
#include <gtest/gtest.h>

#include "platform/testing/Screen.h"
#include "skin/core/sMessages.h"
#include "skin/forms/sButton.h"
#include "skin/render/acBackground.h"
#include "tests/skin/forms/ProviderFixture.h"

namespace {

using namespace providertest;

class ButtonOnProvidedForm : public ProviderTest {
protected:
    void SetUp() override {
        ProviderTest::SetUp();
        skin.reset();
        // The frame skin with a see-through button section added.
        skin = std::make_unique<frametest::FrameSkin>(
            frametest::FrameSkinOptionsText() + "\n[BUTTON]\nSTATES=3\nCOLOR=0x3A5F8C\nHOTCOLOR=0x6C3A9F\n"
                                                "TRANSPARENCY=100\nHOTTRANSPARENCY=100\n");
    }
    COLORREF At(HWND Wnd, int X, int Y) {
        POINT p{X, Y};
        ClientToScreen(Wnd, &p);
        return platform::testing::PixelAt(p);
    }
};

TEST_F(ButtonOnProvidedForm, ASeeThroughButtonShowsTheProvidersPaintedBackground) {
    MakeForm();
    ASSERT_NE(provider, nullptr);
    auto* b = vcl::New<skin::TsButton>(form);
    b->SetParent(form);
    b->SetBounds(30, 40, 80, 26);
    b->SetTabStop(false);
    platform::testing::RunUntilIdle();
    ASSERT_TRUE(b->SkinData()->Skinned());

    skin::TParentBgRequest request;
    ASSERT_TRUE(skin::RequestCtrlBackground(request, form, false)) << "the provider answers";

    for (POINT p : {POINT{10, 10}, POINT{70, 4}, POINT{40, 20}})
        EXPECT_EQ(At(b->Handle(), p.x, p.y), At(Wnd(), 30 + p.x, 40 + p.y)) << p.x << "," << p.y;
}

} // namespace
