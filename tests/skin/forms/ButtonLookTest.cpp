// The skinned push button's look on the screen: its states from the skin's colours and border frames, the
// corners cut from its window, the focus frame, the disabled blend, the region given to the window.
#include <gtest/gtest.h>

#include "ButtonFixture.h"
#include "platform/testing/RepaintLoop.h"
#include "skin/forms/sButton.h"

namespace {

using namespace buttontest;
using controltest::ButtonBorder;
using controltest::ButtonColor;
using controltest::ButtonHotColor;
using skin::TsButton;

class ButtonLook : public ButtonTest {
protected:
    TsButton* Shown(const char* Caption = "") {
        AddFocusTaker();
        TsButton* b = Add<TsButton>(20, 30, 60, 24, Caption);
        ShowForm();
        return b;
    }
    // A point of the face away from the caption, and one on the left edge of the border.
    COLORREF Face(TsButton* b) { return At(b, 6, 12); }
    COLORREF Edge(TsButton* b) { return At(b, 1, 12); }
};

TEST_F(ButtonLook, EachStateShowsItsColourAndBorderFrame) {
    TsButton* b = Shown();
    ASSERT_TRUE(b->SkinData()->Skinned());
    EXPECT_EQ(b->CurrentState(), 0);
    EXPECT_EQ(Face(b), Rgb(ButtonColor));
    EXPECT_EQ(Edge(b), Rgb(ButtonBorder[0]));

    platform::testing::MoveTo(platform::testing::Target(b->Handle()));
    Settle();
    EXPECT_EQ(b->CurrentState(), 1);
    EXPECT_TRUE(Near(Face(b), ButtonHotColor));
    EXPECT_TRUE(Near(Edge(b), ButtonBorder[1]));

    b->SetDown(true);
    Settle();
    EXPECT_EQ(b->CurrentState(), 2);
    EXPECT_TRUE(Near(Face(b), ButtonHotColor)) << "the pressed state takes the hot group's colour";
    EXPECT_TRUE(Near(Edge(b), ButtonBorder[2]));
}

// The border mask's key pixels round the corners: the window's region leaves them out, so the form shows
// there, and no key colour reaches the screen.
TEST_F(ButtonLook, TheCornersAreCutFromTheWindowByTheMasksKeyRuns) {
    TsButton* b = Shown();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(b->Handle(), region), ERROR);
    struct Probe {
        int X, Y;
        bool Inside;
    } probes[] = {{0, 0, false},  {1, 0, false},  {2, 0, true},    {0, 1, false},  {1, 1, true},
                  {59, 0, false}, {58, 0, false}, {57, 0, true},   {59, 1, false}, {0, 23, false},
                  {1, 23, false}, {0, 22, false}, {59, 23, false}, {58, 22, true}, {30, 12, true}};
    for (const Probe& p : probes)
        EXPECT_EQ(PtInRegion(region, p.X, p.Y) != 0, p.Inside) << p.X << "," << p.Y;
    DeleteObject(region);
    for (POINT corner : {POINT{0, 0}, POINT{59, 0}, POINT{0, 23}, POINT{59, 23}})
        EXPECT_EQ(At(b, corner.x, corner.y), Rgb(FormColor)) << corner.x << "," << corner.y;
}

// The region is made on every paint but given to the window only when it is new: at the first paint, after
// a change of size, or while every button is told to give it again (without a redraw, which would paint
// and give it once more).
TEST_F(ButtonLook, TheRegionIsGivenOnceUntilTheSizeChanges) {
    platform::testing::RepaintCounter counter;
    TsButton* b = Shown();
    EXPECT_EQ(counter.WindowRegions(b->Handle()), 1);
    for (int i = 0; i < 3; ++i) {
        b->Invalidate();
        platform::testing::RunUntilIdle();
    }
    EXPECT_EQ(counter.WindowRegions(b->Handle()), 1);
    EXPECT_FALSE(b->Core().Region().Made()) << "a region not given is not kept";

    b->SetWidth(50);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(counter.WindowRegions(b->Handle()), 2);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetWindowRgn(b->Handle(), region);
    EXPECT_TRUE(PtInRegion(region, 47, 0));
    EXPECT_FALSE(PtInRegion(region, 48, 0)) << "the right corner moved with the edge";
    DeleteObject(region);

    skin::ButtonForceRegion = true;
    b->Invalidate();
    platform::testing::RunUntilIdle();
    EXPECT_EQ(counter.WindowRegions(b->Handle()), 3);
}

// The parent's pixels behind the corners come from its answer to the background request.
TEST_F(ButtonLook, CornersTakeTheParentsAnsweredBackground) {
    AddFocusTaker();
    auto* panel = vcl::New<TAnsweringPanel>(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 150, 100);
    TsButton* b = Add<TsButton>(20, 30, 60, 24, "", panel);
    ShowForm();
    EXPECT_GT(panel->Requests, 0);
    vcl::TBitmap* cache = b->SkinData()->LookCache.get();
    ASSERT_NE(cache, nullptr);
    auto pixel = [&](int x, int y) { return static_cast<uint32_t*>(cache->ScanLine(y))[x] & 0xFFFFFF; };
    EXPECT_EQ(pixel(0, 0), controltest::PixelOf(PanelGround) & 0xFFFFFF);
    EXPECT_EQ(pixel(59, 23), controltest::PixelOf(PanelGround) & 0xFFFFFF);
    EXPECT_EQ(pixel(2, 0), controltest::PixelOf(ButtonBorder[0]) & 0xFFFFFF);
}

TEST_F(ButtonLook, ADisabledButtonIsBlendedHalfwayToItsParentsColour) {
    TsButton* b = Shown();
    b->SetEnabled(false);
    platform::testing::RunUntilIdle();
    int32_t half = 0;
    for (int shift : {0, 8, 16})
        half |= (((ButtonColor >> shift & 0xFF) + (int32_t(FormColor) >> shift & 0xFF)) / 2) << shift;
    EXPECT_TRUE(Near(Face(b), half));
    b->SetEnabled(true);
    platform::testing::RunUntilIdle();
    EXPECT_EQ(Face(b), Rgb(ButtonColor));
}

// A focused button is hot, and with the skin's SHOWFOCUS and its own ShowFocus its caption gets a dotted
// frame FocusMargin outside the caption rectangle.
TEST_F(ButtonLook, TheFocusedButtonFramesItsCaption) {
    TsButton* b = Shown("Sair");
    b->SetFocusMargin(2);
    b->SetFocus();
    platform::testing::RunUntilIdle();
    Settle();
    EXPECT_EQ(b->CurrentState(), 1);
    vcl::TRect frame = b->CaptionRect();
    InflateRect(&frame, 2, 2);
    const COLORREF face = vcl::ColorToRGB(vcl::clBtnFace);
    EXPECT_EQ(At(b, frame.left, frame.top), face);
    EXPECT_EQ(At(b, frame.left + 3, frame.bottom - 1), face);
    EXPECT_TRUE(Near(At(b, frame.left + 1, frame.top), ButtonHotColor)) << "dots, not a line";

    b->SetShowFocus(false);
    platform::testing::RunUntilIdle();
    EXPECT_TRUE(Near(At(b, frame.left, frame.top), ButtonHotColor));
}

} // namespace
