// The size-grip adapter: the skin's grip image in the lower right corner over the parent's background,
// the bottom-right hit test, and a skin without the image leaving the window unpainted.
#include <gtest/gtest.h>

#include "StaticAdapterFixture.h"

namespace {

using namespace statictest;

constexpr int X = 50, Y = 60, W = 24, H = 20;
constexpr int Grip = Images[IGrip].Size;

class SizerAdapter : public StaticAdapterTest {
protected:
    HWND NewGrip() { return Child("ScrollBar", "", SBS_SIZEBOX | SBS_SIZEGRIP, X, Y, W, H); }
};

TEST_F(SizerAdapter, GripImageInTheCornerOverTheParent) {
    HWND wnd = NewGrip();
    auto adapter = skin::NewAdapter<skin::TacSizerWnd>(true, wnd, "", skin->Manager(), nullptr);
    InvalidateRect(wnd, nullptr, TRUE);
    const auto shot = Shot(wnd);
    EXPECT_EQ(shot.Pixel(W - 1, H - 1), COLORREF(ImageColor(IGrip, 0)));
    EXPECT_EQ(shot.Pixel(W - Grip + 1, H - Grip + 1), COLORREF(ImageColor(IGrip, 0)));
    // The image's key pixel and everything left of it show the parent at the window's place.
    EXPECT_EQ(shot.Pixel(W - Grip, H - Grip), COLORREF(CodedColour(X + W - Grip, Y + H - Grip)));
    EXPECT_EQ(shot.Pixel(1, 2), COLORREF(CodedColour(X + 1, Y + 2)));
    EXPECT_EQ(shot.Pixel(W - Grip - 1, H - 1), COLORREF(CodedColour(X + W - Grip - 1, Y + H - 1)));
}

TEST_F(SizerAdapter, HitTestIsAlwaysBottomRightAndClearsTheActiveControl) {
    HWND wnd = NewGrip();
    HWND other = Child("Button", "x", BS_PUSHBUTTON, 150, 10, 40, 20);
    auto adapter = skin::NewAdapter<skin::TacSizerWnd>(true, wnd, "", skin->Manager(), nullptr);
    skin->Manager()->SetActiveControl(other);
    EXPECT_EQ(SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(X + 1, Y + 1)), LRESULT(HTBOTTOMRIGHT));
    EXPECT_EQ(skin->Manager()->ActiveControl(), nullptr);
}

class SizerWithoutGrip : public StaticAdapterTest {
protected:
    void SetUp() override {
        AdapterSkinOptions options;
        options.Grip = false;
        Start(options);
    }
};

TEST_F(SizerWithoutGrip, WindowIsOnlyValidated) {
    HWND wnd = Child("ScrollBar", "", SBS_SIZEBOX | SBS_SIZEGRIP, X, Y, W, H);
    auto adapter = skin::NewAdapter<skin::TacSizerWnd>(true, wnd, "", skin->Manager(), nullptr);
    platform::testing::RunUntilIdle();
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE));
    const auto shot = Shot(wnd);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ASSERT_NE(shot.Pixel(x, y), COLORREF(ImageColor(IGrip, 0)));
}

} // namespace
