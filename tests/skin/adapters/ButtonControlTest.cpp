// The push-button adapter on a forms-library TButton: hooked through the control's WindowProc, it paints
// the skin's look in the button's state and the button keeps working.
#include <gtest/gtest.h>

#include "StaticAdapterFixture.h"
#include "platform/testing/Input.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/core/sSkinManager.h"

namespace {

using namespace statictest;

// Fixture with a real form and TButton, so the adapter meets a control that has its own window
// method. The button is shown first and the adapter attached afterwards.
class ButtonControl : public StaticAdapterTest {
protected:
    void SetUp() override {
        StaticAdapterTest::SetUp();
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, 240, 160);
        button = vcl::New<vcl::TButton>(form);
        button->SetParent(form);
        button->SetBounds(ButtonX, ButtonY, ButtonW, ButtonH);
        button->SetCaption("OK");
        button->OnClick = [this](vcl::TObject*) { ++clicks; };
        form->Show();
        platform::testing::RunUntilIdle();
        // The adapter gets only a raw pointer to this data, so the fixture owns it and must keep
        // it alive for as long as the adapter exists.
        data = std::make_unique<skin::TsCommonData>(button, 227);
        adapter = skin::NewAdapter<skin::TacBtnWnd>(true, button->Handle(), "", skin->Manager(), data.get());
        // The form gave the button the focus when it showed; start from the normal look.
        SetFocus(form->Handle());
        // The button was already on show before the adapter was attached, so it has to be asked to
        // paint again.
        InvalidateRect(button->Handle(), nullptr, TRUE);
    }
    // The order matters: the adapter goes before the data it points to and before the button it
    // hooks. The button is not deleted separately because the form is its owner.
    void TearDown() override {
        adapter.reset();
        data.reset();
        delete form;
        form = nullptr;
        vcl::DoneApplication();
        StaticAdapterTest::TearDown();
    }

    vcl::TForm* form = nullptr;
    vcl::TButton* button = nullptr;
    std::unique_ptr<skin::TsCommonData> data;
    skin::TacAdapterPtr<skin::TacBtnWnd> adapter;
    int clicks = 0;
};

TEST_F(ButtonControl, HookedThroughWindowProcAndPaintedFromTheSkin) {
    // A forms-library control is hooked through its window method, so the saved method is set and
    // the saved window procedure stays null.
    EXPECT_EQ(adapter->OldWndProc, nullptr);
    EXPECT_TRUE(bool(adapter->OldWndMethod));
    EXPECT_EQ(data->SkinSection(), "BUTTON");
    EXPECT_EQ(adapter->ButtonState(), 0);
    const auto shot = Shot(button->Handle());
    EXPECT_EQ(shot.Pixel(ButtonW / 2, 0), COLORREF(BorderColor(SButton, 0)));
    EXPECT_EQ(shot.Pixel(MaskBorder + 1, ButtonH / 2), COLORREF(SectionColor(SButton, false)));
    // The form answers no background request: the corner shows the skin's global colour.
    EXPECT_EQ(shot.Pixel(0, 0), COLORREF(GlobalColor));
}

TEST_F(ButtonControl, StatesOfTheControl) {
    button->SetFocus();
    EXPECT_EQ(adapter->ButtonState(), 1);
    EXPECT_EQ(Shot(button->Handle()).Pixel(ButtonW / 2, 0), COLORREF(BorderColor(SButton, 1)));
    SetFocus(form->Handle());
    EXPECT_EQ(adapter->ButtonState(), 0);
    // Disabled and plain both report state 0. Only the border pixel, blended with the colour
    // behind the button, tells them apart.
    button->SetEnabled(false);
    EXPECT_EQ(adapter->ButtonState(), 0);
    const auto shot = Shot(button->Handle());
    EXPECT_TRUE(Near(shot.Pixel(ButtonW / 2, 0), Over(BorderColor(SButton, 0), GlobalColor)));
}

TEST_F(ButtonControl, ClickStillRunsItsHandlerAndHoverShowsTheHotLook) {
    platform::testing::MoveTo(platform::testing::Target(button->Handle()));
    EXPECT_EQ(skin->Manager()->ActiveControl(), button->Handle());
    EXPECT_EQ(Shot(button->Handle()).Pixel(ButtonW / 2, 0), COLORREF(BorderColor(SButton, 1)));
    platform::testing::Click(platform::testing::Target(button->Handle()));
    EXPECT_EQ(clicks, 1);
    platform::testing::MoveTo(platform::testing::Target::Point(200, 140));
    // The leave message is sent by hand once the pointer is away, and the manager must then have
    // no active control.
    SendMessageA(button->Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(skin->Manager()->ActiveControl(), nullptr);
}

} // namespace
