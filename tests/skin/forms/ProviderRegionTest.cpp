// The window region cuts exactly the skin's transparent corner pixels, is a plain rectangle for a zoomed
// form, is left alone where it must be, and building it never makes the frame paint again.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/testing/RepaintLoop.h"
#include "tests/skin/forms/ProviderFixture.h"

namespace {

using namespace providertest;
using frametest::CornerRows;
using frametest::CornerRun;

// Whether window point (X, Y) is inside the window's region; without a region every point is.
bool InRegion(HWND Wnd, int X, int Y) {
    // GetWindowRgn copies into a region that must already exist, hence the empty one. The copy
    // belongs to the caller and is deleted; ERROR means the window has no region.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(Wnd, region);
    const bool inside = kind == ERROR || PtInRegion(region, X, Y);
    DeleteObject(region);
    return inside;
}

bool HasRegion(HWND Wnd) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // An empty region still counts as one, since GetWindowRgn returns ERROR only when none is set.
    const bool has = GetWindowRgn(Wnd, region) != ERROR;
    DeleteObject(region);
    return has;
}

RECT RegionBox(HWND Wnd) {
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // Stays all zero when the window has no region.
    RECT box{};
    if (GetWindowRgn(Wnd, region) != ERROR)
        GetRgnBox(region, &box);
    DeleteObject(region);
    return box;
}

class ProviderRegion : public ProviderTest {
protected:
    // The order matters: the skin is applied first, then the cut rectangles are worked out from
    // it, and only then is the region built from those rectangles and set.
    void Cut() {
        provider->ApplySkinToForm();
        provider->UpdateRgnRects();
        provider->UpdateFormRegion(false);
    }
    // Each corner of a W x H window: row r from the outer edge loses CornerRun[r] pixels at the outer side,
    // and keeps the next one.
    void ExpectCornersCut(int W, int H, int TopRun0 = CornerRun[0]) {
        for (int r = 0; r < CornerRows; ++r) {
            SCOPED_TRACE(r);
            // TopRun0 replaces only the outermost row at the top, where a title mask may cut more;
            // the bottom corners always use CornerRun. With a run of 3 in a 280 wide window, x 0
            // to 2 and 277 to 279 are outside, while 3 and 276 are inside.
            const int top = r == 0 ? TopRun0 : CornerRun[r];
            const int run = CornerRun[r];
            for (int x = 0; x < top; ++x) {
                EXPECT_FALSE(InRegion(Wnd(), x, r)) << "top left " << x;
                EXPECT_FALSE(InRegion(Wnd(), W - 1 - x, r)) << "top right " << x;
            }
            EXPECT_TRUE(InRegion(Wnd(), top, r));
            EXPECT_TRUE(InRegion(Wnd(), W - 1 - top, r));
            for (int x = 0; x < run; ++x) {
                EXPECT_FALSE(InRegion(Wnd(), x, H - 1 - r)) << "bottom left " << x;
                EXPECT_FALSE(InRegion(Wnd(), W - 1 - x, H - 1 - r)) << "bottom right " << x;
            }
            EXPECT_TRUE(InRegion(Wnd(), run, H - 1 - r));
            EXPECT_TRUE(InRegion(Wnd(), W - 1 - run, H - 1 - r));
        }
        // The first row past the corner must be whole again at the outermost pixel, checked at the
        // top left and at the bottom right.
        EXPECT_TRUE(InRegion(Wnd(), 0, CornerRows));
        EXPECT_TRUE(InRegion(Wnd(), W - 1, H - 1 - CornerRows));
        EXPECT_FALSE(InRegion(Wnd(), W, 10)) << "the region ends at the window's edge";
    }
};

TEST_F(ProviderRegion, CornerKeyRunsAreCutFromEveryCorner) {
    for (auto style : {vcl::bsSizeable, vcl::bsDialog, vcl::bsToolWindow}) {
        SCOPED_TRACE(int(style));
        MakeForm({.Style = style, .Width = 280, .Height = 190});
        Cut();
        ExpectCornersCut(280, 190);
        EXPECT_EQ(provider->FrameRgnDirty, 0) << "a fresh region is not rebuilt at the next frame paint";
        EXPECT_EQ(provider->RegionBusy, 0);
    }
}

TEST_F(ProviderRegion, RegionIsBuiltAtAnyOffsetFromTheCutRectangles) {
    MakeForm({.Width = 200, .Height = 150});
    provider->ApplySkinToForm();
    provider->UpdateRgnRects();
    // The offset moves the whole region: a 200 x 150 form at 10,20 must span 10 to 210 and 20 to
    // 170, with its corner still cut at the moved place. The region was never given to a window,
    // so the test deletes it.
    HRGN region = provider->BuildFormRegion(10, 20);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 20);
    EXPECT_EQ(box.right, 210);
    EXPECT_EQ(box.bottom, 170);
    EXPECT_FALSE(PtInRegion(region, 10, 20));
    EXPECT_TRUE(PtInRegion(region, 10 + CornerRun[0], 20));
    DeleteObject(region);
}

TEST_F(ProviderRegion, ZoomedFormGetsTheRectangleInsideTheSystemFrame) {
    MakeForm();
    ShowWindow(Wnd(), SW_MAXIMIZE);
    platform::testing::RunUntilIdle();
    Cut();
    RECT window{};
    GetWindowRect(Wnd(), &window);
    // A maximized window hangs over the work area by its frame, so the region leaves that frame
    // out on each side. With a frame of 4 and a window 1008 wide, it runs from 4 to 1004.
    const int f = GetSystemMetrics(SM_CXFRAME);
    const RECT box = RegionBox(Wnd());
    EXPECT_EQ(box.left, f);
    EXPECT_EQ(box.top, f);
    EXPECT_EQ(box.right, window.right - window.left - f);
    EXPECT_EQ(box.bottom, window.bottom - window.top - f);
    EXPECT_TRUE(InRegion(Wnd(), f, f)) << "no corner is cut from the rectangle";

    // A size limit keeps the skin's corners, for the form does not fill the work area.
    MakeForm();
    form->Constraints()->SetMaxWidth(500);
    ShowWindow(Wnd(), SW_MAXIMIZE);
    platform::testing::RunUntilIdle();
    Cut();
    EXPECT_FALSE(InRegion(Wnd(), 0, 0));
}

// The title's own border mask cuts its top corners too.
class ProviderTitleRegion : public ProviderRegion {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that the option is already in place when that runs.
        SkinOptions.TitleBorder = true;
        ProviderRegion::SetUp();
    }
};

TEST_F(ProviderTitleRegion, TitleMaskRunsAreCutAsWell) {
    MakeForm({.Width = 260, .Height = 180});
    Cut();
    // Its key run is longer than the corner is wide; only the corner counts.
    ExpectCornersCut(260, 180, std::min(frametest::TitleCornerRun, frametest::BorderWidth));
}

// Sits above the provider and says the window keeps its own region.
struct RegionKeeper {
    // The procedure that was installed before; messages not answered here go on to it.
    vcl::TWndMethod next;
    int asked = 0;
    void Handle(vcl::TMessage& Message) {
        // Only this pair of message and WParam is answered, by returning the WParam's value as the
        // result, and it does not go further down the chain.
        if (Message.Msg == 0xBC4D && Message.WParam == 0x41A2) {
            ++asked;
            Message.Result = 0x41A2;
            return;
        }
        next(Message);
    }
};

TEST_F(ProviderRegion, WindowThatKeepsItsRegionIsLeftAloneUntilTheFrameWasPainted) {
    MakeForm({.Width = 200, .Height = 150});
    provider->ApplySkinToForm();
    // The window owns the region once it is set, so the test must not delete it. Its right edge of
    // 50 tells it apart from one the provider builds, which ends at 200.
    SetWindowRgn(Wnd(), CreateRectRgn(5, 5, 50, 50), FALSE);
    RegionKeeper keeper{form->WindowProc};
    form->WindowProc = vcl::MakeMethod(&keeper, &RegionKeeper::Handle);
    provider->UpdateRgnRects();
    // Reset by hand, because showing the form may already have painted the frame, and then the
    // window would not be asked.
    provider->FramePainted = 0;
    provider->UpdateFormRegion(false);
    EXPECT_EQ(keeper.asked, 1);
    EXPECT_EQ(RegionBox(Wnd()).right, 50) << "its own region stays";

    provider->FramePainted = 1;
    provider->UpdateFormRegion(false);
    EXPECT_EQ(keeper.asked, 1) << "not asked once the frame was painted";
    EXPECT_EQ(RegionBox(Wnd()).right, 200);
    // The keeper is a local, so the form gets its old procedure back before the keeper goes out of
    // scope.
    form->WindowProc = keeper.next;
}

TEST_F(ProviderRegion, NothingChangesWhereTheRegionIsNotTheProvidersToSet) {
    MakeForm();
    provider->ApplySkinToForm();
    provider->UpdateRgnRects();

    SetWindowRgn(Wnd(), nullptr, FALSE); // the region the frame paint at show set
    // The window has no region at this point, so any region found after the call was set by the
    // provider.
    provider->InMenuLoop = 1;
    provider->UpdateFormRegion(false);
    EXPECT_FALSE(HasRegion(Wnd())) << "a menu loop runs";
    provider->InMenuLoop = 0;

    provider->SetDrawNonClientArea(false);
    provider->UpdateFormRegion(false);
    EXPECT_FALSE(HasRegion(Wnd())) << "the system draws the frame";

    MakeForm({.Style = vcl::bsNone});
    SetWindowRgn(Wnd(), nullptr, FALSE);
    provider->ApplySkinToForm();
    provider->UpdateRgnRects();
    provider->UpdateFormRegion(false);
    EXPECT_FALSE(HasRegion(Wnd())) << "unframed and without a thick frame";
}

TEST_F(ProviderRegion, RegionIsBusyWhileTheSystemMovesTheWindowForIt) {
    MakeForm();
    provider->ApplySkinToForm();
    provider->UpdateRgnRects();
    // -1 means nothing was recorded yet; the handler keeps only the first WM_WINDOWPOSCHANGING,
    // which arrives while the region is being set.
    int busyWhileChanging = -1;
    form->OnOwnMessage = [&](vcl::TMessage& m) {
        if (m.Msg == WM_WINDOWPOSCHANGING && busyWhileChanging < 0)
            busyWhileChanging = provider->RegionBusy;
    };
    provider->UpdateFormRegion(true);
    // The handler refers to a local variable, so it is removed before the test returns. The flag
    // must be back at 0 after the call, or the provider would stay marked as busy.
    form->OnOwnMessage = nullptr;
    EXPECT_EQ(busyWhileChanging, 1);
    EXPECT_EQ(provider->RegionBusy, 0);
}

TEST_F(ProviderRegion, ShownSkinnedFormsSettleWithoutRepainting) {
    for (auto style : {vcl::bsSizeable, vcl::bsDialog, vcl::bsNone}) {
        SCOPED_TRACE(int(style));
        MakeForm({.Style = style, .MenuItems = style == vcl::bsSizeable ? 3 : 0});
        // Zero is allowed for both counts: once shown, a form may neither paint its frame again
        // nor set its region again, since each could set off the other without end.
        EXPECT_TRUE(platform::testing::RepaintSettles({.ncPaints = 0, .windowRegions = 0}));
    }
}

} // namespace
