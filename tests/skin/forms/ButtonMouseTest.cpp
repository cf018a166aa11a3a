// The skinned push button under the mouse: hover and press fade between the looks, and a click quicker
// than its fade still shows the pressed look for a moment, all on the virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "ButtonFixture.h"
#include "platform/rtl/Clock.h"
#include "skin/forms/sButton.h"

namespace {

using namespace buttontest;
using platform::testing::Target;

// A button that notes the state and the clock of every face it paints.
class TTracedButton : public skin::TsButton {
public:
    using TsButton::TsButton;
    struct Face {
        int State;
        int64_t Ms;
    };
    std::vector<Face> Faces;
    void PaintCaption(vcl::TCanvas* Canvas) override {
        Faces.push_back({CurrentState(), platform::clock::NowMs()});
        TsButton::PaintCaption(Canvas);
    }
};

class ButtonMouse : public ButtonTest {
protected:
    TTracedButton* Shown() {
        AddFocusTaker();
        auto* b = Add<TTracedButton>(20, 30, 60, 24, "Ok");
        ShowForm();
        return b;
    }
};

TEST_F(ButtonMouse, HoverFadesInAndOutAndFiresTheEvents) {
    TTracedButton* b = Shown();
    std::vector<std::string> events;
    b->SetOnMouseEnter([&](vcl::TObject*) { events.push_back("enter"); });
    b->SetOnMouseLeave([&](vcl::TObject*) { events.push_back("leave"); });
    platform::testing::MoveTo(Target(b->Handle()));
    ASSERT_NE(b->Core().FadeTimer(), nullptr) << "FADINGENABLED: the hover fades";
    EXPECT_TRUE(b->SkinData()->Hovered);
    Settle();
    EXPECT_EQ(b->Core().FadeTimer(), nullptr) << "the finished fade is let go";
    EXPECT_TRUE(Near(At(b, 6, 12), controltest::ButtonHotColor));

    platform::testing::MoveTo(Target::Point(300, 190));
    Settle();
    EXPECT_FALSE(b->SkinData()->Hovered);
    EXPECT_TRUE(Near(At(b, 6, 12), controltest::ButtonColor));
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "leave"}));
}

// The release comes while the press's fade still runs: the pressed look is painted at once and kept for
// 30 ms of the platform's clock before the release's own look.
TEST_F(ButtonMouse, AQuickClickDuringAFadeShowsThePressedLookFor30Ms) {
    TTracedButton* b = Shown();
    int clicks = 0;
    b->OnClick = [&](vcl::TObject*) { ++clicks; };
    // Focused first: a press that moves the focus repaints at once instead of fading.
    b->SetFocus();
    platform::testing::RunUntilIdle();
    platform::testing::MoveTo(Target(b->Handle()));
    ASSERT_NE(b->Core().FadeTimer(), nullptr);
    b->Faces.clear();
    platform::testing::Click(Target(b->Handle()));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(skin::ButtonShowPressed);
    EXPECT_FALSE(b->Core().MousePressed());
    size_t flash = b->Faces.size();
    for (size_t i = 0; i + 1 < b->Faces.size(); ++i)
        if (b->Faces[i].State == 2 && b->Faces[i + 1].State != 2)
            flash = i;
    ASSERT_LT(flash, b->Faces.size()) << "a pressed face followed by the released one";
    EXPECT_EQ(b->Faces[flash + 1].Ms - b->Faces[flash].Ms, 30);
    EXPECT_EQ(b->Faces[flash + 1].State, 1) << "released under the mouse: hot";
    EXPECT_EQ(clicks, 1);
}

// A press held past its fade is released without the pause.
TEST_F(ButtonMouse, ASlowClickFadesWithoutThePause) {
    TTracedButton* b = Shown();
    platform::testing::MoveTo(Target(b->Handle()));
    Settle();
    SendMessageA(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_TRUE(b->Core().MousePressed());
    EXPECT_EQ(b->CurrentState(), 2);
    Settle();
    EXPECT_TRUE(Near(At(b, 1, 12), controltest::ButtonBorder[2]));
    const int64_t before = platform::clock::NowMs();
    SendMessageA(b->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(platform::clock::NowMs(), before);
    EXPECT_FALSE(b->Core().MousePressed());
    Settle();
    EXPECT_TRUE(Near(At(b, 1, 12), controltest::ButtonBorder[1]));
}

// Down shows the pressed look without a click and moves the face by (1, 1); a press does not fade it.
TEST_F(ButtonMouse, DownShowsPressedWithoutAClick) {
    TTracedButton* b = Shown();
    const vcl::TRect up = b->CaptionRect();
    b->SetDown(true);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(b->CurrentState(), 2);
    vcl::TRect moved = up;
    OffsetRect(&moved, 1, 1);
    EXPECT_EQ(b->CaptionRect(), moved);
    SendMessageA(b->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(b->Core().FadeTimer(), nullptr);
    SendMessageA(b->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
}

} // namespace
