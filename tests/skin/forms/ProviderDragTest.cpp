// Moving and sizing a skinned form with the mouse: the caption drag through the system's move loop,
// double-clicks on the caption, and the outline drag of ResizeMode rmBorder.
#include "tests/skin/forms/ProviderWndProcKit.h"

#include "platform/testing/Screen.h"
#include "platform/win32/user/host.h"

namespace {

using namespace wndproctest;
using platform::testing::Advance;
using platform::testing::RunUntilIdle;

class ProviderDrag : public ProviderForm {
protected:
    // Presses the left button at From and moves to each point, without releasing.
    static void PressAndMove(POINT From, std::initializer_list<POINT> Moves) {
        platform::user::InjectMouseMove(From.x, From.y);
        platform::user::InjectMouseButton(0, true);
        for (POINT p : Moves)
            platform::user::InjectMouseMove(p.x, p.y);
        RunUntilIdle();
    }
    static void Release() {
        platform::user::InjectMouseButton(0, false);
        RunUntilIdle();
    }
    static POINT Offset(POINT P, int DX, int DY) { return POINT{P.x + DX, P.y + DY}; }
    // A screen point in the middle of the form's right sizing edge.
    POINT RightEdgePoint() const {
        RECT r = WindowRect();
        return POINT{r.right - 1 - provider->FrameWidthOf(true) / 2, (r.top + r.bottom) / 2};
    }
    // Over the size grip, inside the frame.
    POINT GripPoint() const {
        RECT r = WindowRect();
        const int b = provider->FrameWidthOf(true);
        return POINT{r.right - b - 2, r.bottom - b - 2};
    }
};

TEST_F(ProviderDrag, CaptionDragMovesTheFormThroughTheMoveLoop) {
    Show();
    const POINT from = CaptionPoint();
    platform::testing::Drag(from, Offset(from, 40, 30));
    RECT r = WindowRect();
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 130);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_TRUE(recorder.Saw(WM_SYSCOMMAND)) << "the form's own move loop ran";
}

TEST_F(ProviderDrag, CaptionDoubleClickMaximizesAndRestoresOnlyASizeableForm) {
    struct Case {
        vcl::TFormBorderStyle border;
        bool maximizes;
    };
    for (Case c : {Case{vcl::bsSizeable, true}, Case{vcl::bsDialog, false}}) {
        SCOPED_TRACE(int(c.border));
        Show(c.border);
        platform::testing::DoubleClick(CaptionPoint());
        EXPECT_EQ(IsZoomed(Wnd()) != 0, c.maximizes);
        Advance(1000);
        platform::testing::DoubleClick(CaptionPoint());
        EXPECT_FALSE(IsZoomed(Wnd()));
        RECT r = WindowRect();
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.right - r.left, 300);
        form->Free();
        form = nullptr;
        Advance(1000);
    }
}

TEST_F(ProviderDrag, AMaximizedFormDoesNotMoveByItsCaption) {
    for (skin::TsResizeMode mode : {skin::rmStandard, skin::rmBorder}) {
        SCOPED_TRACE(int(mode));
        Show();
        provider->ResizeMode = mode;
        SendMessageA(Wnd(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        RunUntilIdle();
        ASSERT_TRUE(IsZoomed(Wnd()));
        const RECT before = WindowRect();
        const POINT from = CaptionPoint();
        platform::testing::Drag(from, Offset(from, 50, 60));
        RECT after = WindowRect();
        EXPECT_TRUE(EqualRect(&before, &after));
        EXPECT_FALSE(provider->OutlineDragActive());
        form->Free();
        form = nullptr;
        Advance(1000);
    }
}

// Mid-drag only an inverted outline shows where the form goes; at the release the form goes there and the
// screen outside it is as it was.
TEST_F(ProviderDrag, BorderModeMovesAnOutlineAndTheFormAtTheEnd) {
    // With full-window dragging the press starts the outline itself; without, the move command does.
    BOOL saved = FALSE;
    SystemParametersInfoA(SPI_GETDRAGFULLWINDOWS, 0, &saved, 0);
    for (BOOL full : {TRUE, FALSE}) {
        SCOPED_TRACE(full);
        SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, full, nullptr, 0);
        Show();
        provider->ResizeMode = skin::rmBorder;
        const POINT from = CaptionPoint();
        // A screen point the outline's top edge will cross, outside the form.
        const POINT probe{200, 100 + 30};
        const COLORREF before = platform::testing::PixelAt(probe);
        PressAndMove(from, {Offset(from, 10, 10), Offset(from, 20, 30)});
        ASSERT_TRUE(provider->OutlineDragActive());
        EXPECT_EQ(GetCapture(), Wnd());
        RECT mid = WindowRect();
        EXPECT_EQ(mid.left, 100) << "the form waits for the release";
        EXPECT_EQ(platform::testing::PixelAt(probe), before ^ 0xFFFFFF) << "the outline's top edge, inverted";
        Release();
        EXPECT_FALSE(provider->OutlineDragActive());
        EXPECT_EQ(GetCapture(), nullptr);
        RECT r = WindowRect();
        EXPECT_EQ(r.left, 120);
        EXPECT_EQ(r.top, 130);
        EXPECT_EQ(r.right - r.left, 300);
        EXPECT_EQ(r.bottom - r.top, 200);
        // Where the outline's right edge was mid-drag, the screen is as it is beside it.
        EXPECT_EQ(platform::testing::PixelAt(POINT{419, 90}), platform::testing::PixelAt(POINT{425, 90}));
        form->Free();
        form = nullptr;
        Advance(1000);
    }
    SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, saved, nullptr, 0);
}

// Freed mid-drag, the form leaves no outline and no drag behind.
TEST_F(ProviderDrag, AFormFreedMidDragEndsTheOutline) {
    Show();
    provider->ResizeMode = skin::rmBorder;
    // On the outline's top edge, right of the form.
    const POINT probe{410, 130};
    const COLORREF before = platform::testing::PixelAt(probe);
    const POINT from = CaptionPoint();
    PressAndMove(from, {Offset(from, 20, 30)});
    ASSERT_TRUE(provider->OutlineDragActive());
    ASSERT_NE(platform::testing::PixelAt(probe), before);
    form->Free();
    form = nullptr;
    EXPECT_EQ(platform::testing::PixelAt(probe), before);
    EXPECT_EQ(GetCapture(), nullptr);
    Release();
    // The next form drags as usual.
    Advance(1000);
    Show();
    provider->ResizeMode = skin::rmBorder;
    PressAndMove(CaptionPoint(), {Offset(CaptionPoint(), 5, 5)});
    EXPECT_TRUE(provider->OutlineDragActive());
    Release();
    EXPECT_EQ(WindowRect().left, 105);
}

TEST_F(ProviderDrag, BorderModeSizingKeepsTheConstraintsMinimum) {
    Show();
    provider->ResizeMode = skin::rmBorder;
    form->Constraints()->SetMinWidth(250);
    form->Constraints()->SetMinHeight(150);
    provider->GripMode = skin::gmRightBottom;
    const POINT from = GripPoint();
    PressAndMove(from, {Offset(from, -30, -20), Offset(from, -200, -180)});
    ASSERT_TRUE(provider->OutlineDragActive());
    Release();
    RECT r = WindowRect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 150);
}

TEST_F(ProviderDrag, BorderModeSizingWithoutAMoveChangesNothing) {
    Show();
    provider->ResizeMode = skin::rmBorder;
    const RECT before = WindowRect();
    PressAndMove(RightEdgePoint(), {});
    ASSERT_TRUE(provider->OutlineDragActive());
    Release();
    RECT after = WindowRect();
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(ProviderDrag, LosingTheMouseEndsTheOutlineWithoutAMove) {
    Show();
    provider->ResizeMode = skin::rmBorder;
    const POINT probe{200, 130};
    const COLORREF before = platform::testing::PixelAt(probe);
    const POINT from = CaptionPoint();
    PressAndMove(from, {Offset(from, 20, 30)});
    ASSERT_TRUE(provider->OutlineDragActive());
    vcl::TForm other(nullptr, 0);
    other.SetBounds(600, 600, 100, 100);
    other.Show();
    SetCapture(other.Handle());
    RunUntilIdle();
    EXPECT_FALSE(provider->OutlineDragActive());
    EXPECT_EQ(platform::testing::PixelAt(probe), before) << "the outline is gone";
    ReleaseCapture();
    Release();
    RECT r = WindowRect();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
}

} // namespace
