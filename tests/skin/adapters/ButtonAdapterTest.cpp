// The push-button adapter on the platform's raw "Button" windows: the state the look is painted in, the
// pressed caption, the focus frame, the disabled blend over the parent, and hover through the manager's
// active control.
#include <gtest/gtest.h>

#include <climits>

#include "StaticAdapterFixture.h"
#include "platform/testing/Input.h"
#include "skin/core/sSkinManager.h"

namespace {

using namespace statictest;

using ButtonAdapter = StaticAdapterTest;

// A point of the top border away from the corners, and one of the face away from the caption.
constexpr int EdgeX = ButtonW / 2, EdgeY = 0;
constexpr int FaceX = MaskBorder + 1, FaceY = ButtonH / 2;

// The bounding box of the pixels of one colour.
RECT BoxOf(const platform::testing::Image& Shot, int32_t Colour) {
    RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < Shot.height; ++y)
        for (int x = 0; x < Shot.width; ++x)
            if (Shot.Pixel(x, y) == COLORREF(Colour)) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x);
                box.bottom = std::max<LONG>(box.bottom, y);
            }
    return box;
}
int CountOf(const platform::testing::Image& Shot, COLORREF Colour) {
    int n = 0;
    for (uint32_t p : Shot.pixels)
        n += ((p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF)) == Colour;
    return n;
}

TEST_F(ButtonAdapter, StateChoosesTheLook) {
    struct Case {
        const char* What;
        DWORD Style;
        void (*Prepare)(HWND Wnd, skin::TsSkinManager* Manager);
        int State;
    };
    const Case cases[] = {
        {"plain", BS_PUSHBUTTON, [](HWND, skin::TsSkinManager*) {}, 0},
        {"default", BS_DEFPUSHBUTTON, [](HWND, skin::TsSkinManager*) {}, 1},
        // Owner-drawn (0xB) has the low bit set but is no default button.
        {"owner-drawn", BS_OWNERDRAW, [](HWND, skin::TsSkinManager*) {}, 0},
        {"pushed", BS_PUSHBUTTON, [](HWND W, skin::TsSkinManager*) { SendMessageA(W, BM_SETSTATE, 1, 0); },
         2},
        {"pushed default", BS_DEFPUSHBUTTON,
         [](HWND W, skin::TsSkinManager*) { SendMessageA(W, BM_SETSTATE, 1, 0); }, 2},
        {"focused", BS_PUSHBUTTON, [](HWND W, skin::TsSkinManager*) { SetFocus(W); }, 1},
        {"active control", BS_PUSHBUTTON, [](HWND W, skin::TsSkinManager* M) { M->SetActiveControl(W); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        auto adapter = Button(c.Style);
        HWND wnd = adapter->CtrlHandle;
        c.Prepare(wnd, skin->Manager());
        EXPECT_EQ(adapter->ButtonState(), c.State);
        const auto shot = Shot(wnd);
        EXPECT_EQ(shot.Pixel(EdgeX, EdgeY), COLORREF(BorderColor(SButton, c.State)));
        EXPECT_EQ(shot.Pixel(FaceX, FaceY), COLORREF(SectionColor(SButton, c.State > 0)));
        // The keyed corner shows the parent's pixel behind it.
        EXPECT_EQ(shot.Pixel(0, 0), COLORREF(CodedColour(ButtonX, ButtonY)));
        skin->Manager()->SetActiveControl(nullptr);
        SetFocus(parent->Handle());
        DestroyWindow(wnd);
    }
}

TEST_F(ButtonAdapter, DisabledButtonIsItsNormalLookAt40PercentOverTheParent) {
    auto adapter = Button(BS_DEFPUSHBUTTON);
    HWND wnd = adapter->CtrlHandle;
    EnableWindow(wnd, FALSE);
    EXPECT_EQ(adapter->ButtonState(), 0);
    const auto shot = Shot(wnd);
    EXPECT_TRUE(
        Near(shot.Pixel(EdgeX, EdgeY), Over(BorderColor(SButton, 0), CodedColour(ButtonX + EdgeX, ButtonY))));
    EXPECT_TRUE(Near(shot.Pixel(FaceX, FaceY),
                     Over(SectionColor(SButton, false), CodedColour(ButtonX + FaceX, ButtonY + FaceY))));
    EXPECT_EQ(shot.Pixel(0, 0), COLORREF(CodedColour(ButtonX, ButtonY)));
}

class ButtonOnColour : public StaticAdapterTest {
protected:
    void SetUp() override { Start({}, false); }
};

TEST_F(ButtonOnColour, DisabledButtonIsTintedTowardsAPlainParent) {
    auto adapter = Button(BS_PUSHBUTTON);
    EnableWindow(adapter->CtrlHandle, FALSE);
    const auto shot = Shot(adapter->CtrlHandle);
    EXPECT_TRUE(Near(shot.Pixel(EdgeX, EdgeY), Over(BorderColor(SButton, 0), ParentColour)));
    EXPECT_TRUE(Near(shot.Pixel(FaceX, FaceY), Over(SectionColor(SButton, false), ParentColour)));
    EXPECT_EQ(shot.Pixel(0, 0), COLORREF(ParentColour));
}

TEST_F(ButtonAdapter, PressedCaptionMovesOneRightAndDown) {
    auto adapter = Button(BS_DEFPUSHBUTTON, "Wm");
    HWND wnd = adapter->CtrlHandle;
    const int32_t font = SectionFontColor(SButton, true);
    const RECT hot = BoxOf(Shot(wnd), font);
    ASSERT_LT(hot.left, hot.right) << "no caption drawn";
    SendMessageA(wnd, BM_SETSTATE, 1, 0);
    const auto pressed = Shot(wnd);
    EXPECT_EQ(pressed.Pixel(EdgeX, EdgeY), COLORREF(BorderColor(SButton, 2)));
    const RECT moved = BoxOf(pressed, font);
    EXPECT_EQ(moved.left, hot.left + 1);
    EXPECT_EQ(moved.top, hot.top + 1);
    EXPECT_EQ(moved.right, hot.right + 1);
    EXPECT_EQ(moved.bottom, hot.bottom + 1);
    // Released: back in place.
    SendMessageA(wnd, BM_SETSTATE, 0, 0);
    const RECT back = BoxOf(Shot(wnd), font);
    EXPECT_EQ(back.left, hot.left);
    EXPECT_EQ(back.top, hot.top);
}

TEST_F(ButtonAdapter, CaptionIsCentredInTheNormalFontColour) {
    auto adapter = Button(BS_PUSHBUTTON, "Wm");
    const RECT box = BoxOf(Shot(adapter->CtrlHandle), SectionFontColor(SButton, false));
    ASSERT_LT(box.left, box.right);
    // Centred across: the margins differ by at most the pixel the caption rectangle is wider on the right.
    EXPECT_LE(std::abs((box.left) - (ButtonW - 1 - box.right)), 2);
}

TEST_F(ButtonAdapter, FocusFrameOnlyWithTheSectionsShowFocusAndACaption) {
    const COLORREF face = COLORREF(GetSysColor(COLOR_BTNFACE));
    for (bool show : {false, true}) {
        SCOPED_TRACE(show ? "SHOWFOCUS" : "no SHOWFOCUS");
        ShowFocus(show);
        auto adapter = Button(BS_PUSHBUTTON, "Wm");
        auto empty = Button(BS_PUSHBUTTON, "", ButtonX, ButtonY + 40);
        ASSERT_EQ(CountOf(Shot(adapter->CtrlHandle), face), 0);
        SetFocus(adapter->CtrlHandle);
        const auto focused = Shot(adapter->CtrlHandle);
        const RECT caption = BoxOf(focused, SectionFontColor(SButton, true));
        EXPECT_EQ(CountOf(focused, face) > 0, show);
        if (show) {
            // The frame lies outside the caption, inside the button.
            const RECT frame = BoxOf(focused, int32_t(face));
            EXPECT_LT(frame.left, caption.left);
            EXPECT_GT(frame.right, caption.right);
            EXPECT_GT(frame.left, 0);
            EXPECT_LT(frame.right, ButtonW - 1);
        }
        SetFocus(empty->CtrlHandle);
        EXPECT_EQ(CountOf(Shot(empty->CtrlHandle), face), 0);
        SetFocus(parent->Handle());
        DestroyWindow(adapter->CtrlHandle);
        DestroyWindow(empty->CtrlHandle);
    }
}

TEST_F(ButtonAdapter, HoverThroughTheActiveControlAndMouseLeave) {
    auto adapter = Button(BS_PUSHBUTTON);
    HWND wnd = adapter->CtrlHandle;
    ASSERT_EQ(Shot(wnd).Pixel(EdgeX, EdgeY), COLORREF(BorderColor(SButton, 0)));

    // The pointer over the button: it becomes the manager's active control and shows the hot look.
    platform::testing::MoveTo(platform::testing::Target(wnd));
    EXPECT_EQ(skin->Manager()->ActiveControl(), wnd);
    EXPECT_TRUE(adapter->SkinData->Hovered);
    EXPECT_EQ(Shot(wnd).Pixel(EdgeX, EdgeY), COLORREF(BorderColor(SButton, 1)));

    // The mouse leaving gives the active control up and the normal look comes back.
    SendMessageA(wnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(skin->Manager()->ActiveControl(), nullptr);
    EXPECT_FALSE(adapter->SkinData->Hovered);
    EXPECT_EQ(Shot(wnd).Pixel(EdgeX, EdgeY), COLORREF(BorderColor(SButton, 0)));

    // Made active while the pointer is elsewhere: no hover flag, though the active control paints hot.
    platform::testing::MoveTo(platform::testing::Target::Point(200, 140));
    skin->Manager()->SetActiveControl(wnd);
    EXPECT_FALSE(adapter->SkinData->Hovered);
    skin->Manager()->SetActiveControl(nullptr);

    // WM_MOUSEHOVER over the active control asks for the hot look again.
    platform::testing::MoveTo(platform::testing::Target(wnd));
    ASSERT_EQ(skin->Manager()->ActiveControl(), wnd);
    adapter->SkinData->Hovered = false;
    SendMessageA(wnd, WM_MOUSEHOVER, 0, 0);
    EXPECT_TRUE(adapter->SkinData->Hovered);
}

TEST_F(ButtonAdapter, PaintsNothingOfItsOwnWithoutAnActiveSkin) {
    auto adapter = Button(BS_PUSHBUTTON);
    skin->Manager()->SetActive(false);
    const auto shot = Shot(adapter->CtrlHandle);
    EXPECT_NE(shot.Pixel(EdgeX, EdgeY), COLORREF(BorderColor(SButton, 0)));
    EXPECT_NE(shot.Pixel(FaceX, FaceY), COLORREF(SectionColor(SButton, false)));
}

TEST_F(ButtonAdapter, WithoutASectionTheButtonIsPaintedFromButton) {
    auto adapter = Button(BS_PUSHBUTTON);
    EXPECT_EQ(adapter->SkinData->SkinSection(), "BUTTON");
    // A giver's data that was set to no section (stored as "UNKNOWN") still paints as a button.
    skin::TsCommonData given(nullptr, 227);
    given.SetSkinSection("");
    ASSERT_EQ(given.SkinSection(), "UNKNOWN");
    HWND wnd = Child("Button", "x", BS_PUSHBUTTON, 100, 100, 40, 20);
    auto fromGiven =
        skin::NewAdapter<skin::TacBtnWnd>(true, wnd, given.SkinSection(), skin->Manager(), &given);
    EXPECT_EQ(given.SkinSection(), "BUTTON");
    EXPECT_EQ(Shot(wnd).Pixel(20, 0), COLORREF(BorderColor(SButton, 0)));
    fromGiven.reset();
    // A section given by the creator is kept.
    HWND other = Child("Button", "x", BS_PUSHBUTTON, 100, 130, 40, 20);
    auto panel = skin::NewAdapter<skin::TacBtnWnd>(true, other, "PANEL", skin->Manager(), nullptr);
    EXPECT_EQ(panel->SkinData->SkinSection(), "PANEL");
}

TEST_F(ButtonAdapter, CaptionFlagsWrapOnlyMultiLineButtons) {
    auto single = Button(BS_PUSHBUTTON);
    auto multi = Button(BS_PUSHBUTTON | BS_MULTILINE, "OK", ButtonX, ButtonY + 40);
    EXPECT_EQ(single->CaptionFlags(), UINT(DT_CENTER | DT_EXPANDTABS));
    EXPECT_EQ(multi->CaptionFlags(), UINT(DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK));
}

// Small pictures of the four looks, reviewed scaled up.
TEST_F(ButtonAdapter, Goldens) {
    ShowFocus(true);
    struct Look {
        const char* File;
        void (*Prepare)(HWND Wnd);
    };
    const Look looks[] = {
        {"ButtonAdapterNormal.png", [](HWND) {}},
        {"ButtonAdapterPressed.png", [](HWND W) { SendMessageA(W, BM_SETSTATE, 1, 0); }},
        {"ButtonAdapterFocused.png", [](HWND W) { SetFocus(W); }},
        {"ButtonAdapterDisabled.png", [](HWND W) { EnableWindow(W, FALSE); }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.File);
        auto adapter = Button(BS_PUSHBUTTON, "Leitura X");
        look.Prepare(adapter->CtrlHandle);
        EXPECT_MATCHES_GOLDEN(Shot(adapter->CtrlHandle), look.File);
        SetFocus(parent->Handle());
        DestroyWindow(adapter->CtrlHandle);
    }
}

} // namespace
