// The glow shown around a control in a layered window of its own, and the glow list with real windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RenderKit.h"
#include "platform/rtl/IniFiles.h"
#include "platform/testing/Input.h"
#include "platform/testing/LayeredRecorder.h"
#include "platform/testing/PlatformTest.h"
#include "platform/testing/Screen.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/user/user_internal.h"
#include "platform/win32/win32.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"
#include "tests/skin/kit/ManagerKit.h"

using namespace rendertest;
using vcl::TRect;

namespace {

// The glow image: a 12 x 12 ring, four pixels wide, each ring of its own colour (outside in).
constexpr uint32_t Rings[4] = {0xFF1E4B8C, 0xFF3A6FB2, 0xFF5C8FD0, 0xFF7FB0E8};
constexpr int GlowBorder = 4;

// Builds a skin with one section that has a glow image and one that has none. The bitmap goes
// through a temporary folder, while the settings stay in memory and are handed straight to
// LoadSkinTables.
std::unique_ptr<skin::TsSkinManager> GlowSkin() {
    auto manager = std::make_unique<skin::TsSkinManager>(nullptr);
    skin::testkit::TempFolder folder;
    auto master = Filled(12, 12, 0xFF102030);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Distance to the nearest edge picks the ring: pixel (2, 5) has distance 2 and gets
            // Rings[2]. The inner 4 x 4 pixels, at distance 4 or 5, keep the fill colour.
            const int d = std::min(std::min(x, y), std::min(11 - x, 11 - y));
            if (d < 4)
                SetPx(master.get(), x, y, Rings[d]);
        }
    master->SetPixelFormat(vcl::pf24bit);
    master->SaveToFile(folder.Path() + "master.bmp");
    vcl::TMemIniFile ini;
    ini.WriteString("GLOBALINFO", "MASTERBITMAP", "master.bmp");
    ini.WriteString("GLOWBTN", "COLOR", "0x123456");
    ini.WriteString("GLOWBTN", "GLOW0", "#GLOWBTN (0,0,12,12) (1,0,4,0)");
    // This section exists but has no GLOW0 entry, which the test for missing glows relies on.
    ini.WriteString("PLAINBTN", "COLOR", "0x123456");
    skin::TacSkinSource source;
    source.SkinPath = folder.Path();
    manager->LoadSkinTables(ini, source);
    return manager;
}

// Gives each test a shown, borderless form with one panel on it and a skin that can draw a glow.
// The helpers take clips relative to the panel and answer in screen coordinates.
class GlowWindow : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        // An application left by tests before would own windows the start below takes away.
        vcl::DoneApplication();
        PlatformTest::SetUp();
        manager = GlowSkin();
        // Stops here if the glow image did not load; otherwise every later test would fail for a
        // reason that has nothing to do with windows.
        ASSERT_GE(manager->FindOwnMaskIndex("GLOWBTN", "GLOW0"), 0);
        form = std::make_unique<vcl::TForm>(nullptr, 0);
        form->SetBorderStyle(vcl::bsNone);
        // Without a border the client area starts at the form's corner, so the panel covers (130,
        // 100) to (170, 124) on the screen.
        form->SetBounds(100, 80, 120, 90);
        form->SetColor(vcl::TColor(0x3C6E21));
        panel = new vcl::TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(30, 20, 40, 24);
        panel->SetColor(vcl::TColor(0x2A1D8B));
        panel->SetBevelOuter(vcl::bvNone);
        form->Show();
        platform::testing::RunUntilIdle();
    }
    // Takes things down in reverse: the glows first, while the form they were made for still
    // lives, then the form, which owns and frees the panel, then the skin.
    void TearDown() override {
        skin::ClearGlowEffects(true);
        form.reset();
        manager.reset();
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // The panel's rectangle on the screen.
    TRect PanelRect() const {
        const vcl::TPoint p = form->ClientToScreen(vcl::TPoint(panel->Left(), panel->Top()));
        return TRect(p.x, p.y, p.x + panel->Width(), p.y + panel->Height());
    }
    // Adds a glow around the whole panel, of which only Clip counts as visible. Returns the index
    // in the glow list, or -1 when no glow was made.
    int32_t Glow(const TRect& Clip, int32_t Margin = 1, const char* Section = "GLOWBTN") {
        return skin::AddGlowEffect(PanelRect(), Clip, Section, manager.get(), form->Handle(), 255, Margin,
                                   "GLOW");
    }
    // Null means either that the list has no effect at this index or that the effect has no
    // window. Tests that care which one it is also check the index or the count.
    static HWND GlowWnd(int32_t Index) {
        skin::TacGlowEffect* glow = skin::GlowEffectAt(Index);
        return glow && glow->HostForm ? glow->HostForm->Handle() : nullptr;
    }
    static TRect WindowRect(HWND Wnd) {
        RECT r{};
        GetWindowRect(Wnd, &r);
        return TRect(r.left, r.top, r.right, r.bottom);
    }

    std::unique_ptr<skin::TsSkinManager> manager;
    std::unique_ptr<vcl::TForm> form;
    vcl::TPanel* panel = nullptr;
};

TEST_F(GlowWindow, SurroundsTheControlByTheMasksBordersLessTheMarginCutToWhatShows) {
    const TRect r = PanelRect(); // 40 x 24
    // An uncut side reaches out by the border of 4 less the margin. A cut side ends exactly at the
    // clip, without any border, so the last case, cut on all four sides, equals its clip.
    struct Case {
        TRect clip;
        int margin;
        TRect expected; // relative to the panel's top-left
    } cases[] = {
        {TRect(0, 0, 40, 24), 1, TRect(-3, -3, 43, 27)}, // whole: 40 + 4 + 4 - 2 wide
        {TRect(0, 0, 40, 24), 0, TRect(-4, -4, 44, 28)}, // no margin: the whole border
        {TRect(5, 0, 40, 24), 1, TRect(5, -3, 43, 27)},  // left part hidden
        {TRect(0, 0, 30, 24), 1, TRect(-3, -3, 30, 27)}, // right part hidden
        {TRect(0, 6, 40, 20), 1, TRect(-3, 6, 43, 20)},  // top and bottom hidden
        {TRect(10, 4, 30, 20), 2, TRect(10, 4, 30, 20)}, // a window in the middle
    };
    for (const Case& c : cases) {
        const int32_t index = Glow(c.clip, c.margin);
        ASSERT_GE(index, 0);
        const HWND wnd = GlowWnd(index);
        ASSERT_NE(wnd, nullptr);
        TRect expected = c.expected;
        // The table is relative to the panel; the window's rectangle is in screen coordinates.
        OffsetRect(&expected, r.left, r.top);
        EXPECT_EQ(WindowRect(wnd), expected) << c.clip.left << "," << c.clip.top << "," << c.clip.right << ","
                                             << c.clip.bottom << " margin " << c.margin;
        EXPECT_TRUE(IsWindowVisible(wnd));
        // Removed on each round, so that the next case does not pile its glow on top of this one.
        skin::RemoveGlowEffect(index);
    }
}

TEST_F(GlowWindow, CutsAreKeptWithinTheGlowAndNothingShowsWhenNoneIsLeft) {
    platform::testing::LayeredRecorder recorder;
    const int32_t count = skin::GlowEffectCount();
    // The visible part lies beyond the glow's right edge: the left cut would pass the whole width.
    const int32_t index = Glow(TRect(60, 0, 70, 24));
    // The effect is still entered in the list although it has no window, so it has to be removed
    // like any other.
    ASSERT_EQ(index, count);
    EXPECT_EQ(GlowWnd(index), nullptr);
    EXPECT_TRUE(recorder.Frames().empty());
    skin::RemoveGlowEffect(index);
}

TEST_F(GlowWindow, IsALayeredToolWindowThatNeverTakesTheMouse) {
    const int32_t index = Glow(TRect(0, 0, 40, 24));
    const HWND wnd = GlowWnd(index);
    ASSERT_NE(wnd, nullptr);
    skin::TacGlowEffect* glow = skin::GlowEffectAt(index);
    EXPECT_EQ(glow->HostForm->Tag(), -98) << "never skinned";
    EXPECT_FALSE(glow->HostForm->ControlStyle().Contains(vcl::csCaptureMouse));
    EXPECT_EQ(glow->HostForm->BorderStyle(), vcl::bsNone);
    const LONG ex = GetWindowLongA(wnd, GWL_EXSTYLE);
    for (LONG bit : {WS_EX_LAYERED, WS_EX_TRANSPARENT, WS_EX_TOOLWINDOW, WS_EX_NOACTIVATE})
        EXPECT_TRUE(ex & bit) << std::hex << bit;
    EXPECT_EQ(GetForegroundWindow(), form->Handle()) << "shown without activation";

    const TRect r = PanelRect();
    // With margin 1 the glow reaches three pixels out, so two pixels left of the panel is on the
    // glow and still inside the form. On the screen this is (128, 105).
    const POINT onGlow{r.left - 2, r.top + 5}; // on the ring, over the form
    EXPECT_EQ(SendMessageA(wnd, WM_NCHITTEST, 0, MAKELPARAM(onGlow.x, onGlow.y)), HTTRANSPARENT);
    EXPECT_EQ(WindowFromPoint(onGlow), form->Handle());
    int downs = 0;
    form->OnMouseDown = [&](vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int X, int Y) {
        ++downs;
        // The form sits at (100, 80), so the handler should see the client point (28, 25).
        EXPECT_EQ(X, onGlow.x - 100);
        EXPECT_EQ(Y, onGlow.y - 80);
    };
    platform::testing::Click(platform::testing::Target::Point(onGlow.x, onGlow.y));
    EXPECT_EQ(downs, 1) << "the click reaches the window below the glow";

    // Its own procedure answers everything else.
    EXPECT_EQ(SendMessageA(wnd, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(GlowWindow, StaysDirectlyAboveItsTopWindowOrAmongTheTopmost) {
    // Nothing above the form: the glow goes to the top, not below the form that would hide it.
    int32_t index = Glow(TRect(0, 0, 40, 24));
    EXPECT_EQ(GetWindow(GlowWnd(index), GW_HWNDNEXT), form->Handle());
    EXPECT_EQ(GetWindow(GlowWnd(index), GW_HWNDPREV), nullptr);
    skin::RemoveGlowEffect(index);
    // Removal only releases the window. Were it still in the window order, it could stand between
    // the forms and spoil the neighbour checks below.
    platform::testing::RunUntilIdle(); // the released window goes

    // With another window above the form, the glow goes between them.
    vcl::TForm other(nullptr, 0);
    other.SetBounds(400, 300, 50, 50);
    other.Show();
    // The rest of this step means something only if the other form really is directly above.
    ASSERT_EQ(GetWindow(form->Handle(), GW_HWNDPREV), other.Handle());
    index = Glow(TRect(0, 0, 40, 24));
    const HWND between = GlowWnd(index);
    EXPECT_EQ(GetWindow(between, GW_HWNDNEXT), form->Handle());
    EXPECT_EQ(GetWindow(between, GW_HWNDPREV), other.Handle());
    EXPECT_FALSE(GetWindowLongA(between, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // A topmost form: the glow goes to the top of the topmost windows.
    form->SetFormStyle(vcl::fsStayOnTop);
    ASSERT_TRUE(GetWindowLongA(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The glow from the step before is still listed; TearDown clears both.
    index = Glow(TRect(0, 0, 40, 24));
    const HWND top = GlowWnd(index);
    EXPECT_TRUE(GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(top, GW_HWNDPREV), nullptr);
    EXPECT_EQ(skin::GlowEffectAt(index)->HostForm->FormStyle(), vcl::fsStayOnTop);
}

TEST_F(GlowWindow, UpdatesItsLayeredImageOnceWithTheFixedBlendAndComposesOnTheScreen) {
    platform::testing::LayeredRecorder recorder;
    const int32_t index = Glow(TRect(0, 0, 40, 24));
    const HWND wnd = GlowWnd(index);
    // Filtered by window, so updates of other layered windows cannot change the count.
    const auto frames = recorder.FramesOf(wnd);
    ASSERT_EQ(frames.size(), 1u);
    const platform::testing::LayeredFrame& f = frames[0];
    EXPECT_TRUE(f.image);
    EXPECT_EQ(f.flags, DWORD(ULW_ALPHA));
    EXPECT_EQ(f.alpha, 255);
    // The panel is 40 x 24: 40 + 4 + 4 - 2 gives 46, and 24 + 4 + 4 - 2 gives 30.
    EXPECT_EQ(f.width, 46);
    EXPECT_EQ(f.height, 30);
    // The rings from outside in, from the top-left corner; the control's place stays see-through.
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(f.Pixel(d, d), Rings[d]) << d;
    // The middle of the image. Zero covers the alpha byte too, so nothing of the skin's centre
    // colour is left here.
    EXPECT_EQ(f.Pixel(23, 15), 0u);
    EXPECT_EQ(skin::GlowEffectAt(index)->GlowImage, nullptr) << "freed once handed over";

    const TRect r = PanelRect();
    // Takes in the glow's three pixels and some of the form beyond them, so the golden image also
    // shows how the edge blends with what lies below.
    const RECT around{r.left - 8, r.top - 8, r.left + 52, r.top + 36};
    EXPECT_MATCHES_GOLDEN(platform::testing::Screenshot().Crop(around), "glow_window.png");
}

TEST_F(GlowWindow, NoGlowWithoutTheSectionsGlowImageOrWithoutLayeredWindows) {
    const int32_t count = skin::GlowEffectCount();
    // One section lacks the image and the other does not exist; both give -1 and leave the list as
    // it was.
    EXPECT_EQ(Glow(TRect(0, 0, 40, 24), 1, "PLAINBTN"), -1);
    EXPECT_EQ(Glow(TRect(0, 0, 40, 24), 1, "NOSUCH"), -1);
    EXPECT_EQ(skin::GlowEffectCount(), count);

    skin::acSurface32Finalize(); // the environment's start-up
    // The capability is switched between Finalize and Startup, here and when it is put back, so
    // that the start-up runs with the new setting.
    platform::user::SetLayeredCapability(false);
    skin::acSurface32Startup();
    EXPECT_EQ(Glow(TRect(0, 0, 40, 24)), -1);
    EXPECT_EQ(skin::GlowEffectCount(), count);
    // The checks above are EXPECT, not ASSERT, so a failure still reaches these lines and later
    // tests get layered windows back.
    skin::acSurface32Finalize();
    platform::user::SetLayeredCapability(true);
    skin::acSurface32Startup();
    EXPECT_GE(Glow(TRect(0, 0, 40, 24)), 0);
}

TEST_F(GlowWindow, RemovingAndClearingFreeTheWindows) {
    // Starts from an empty list, so the two glows are sure to get the indices 0 and 1.
    skin::ClearGlowEffects(true);
    const int32_t first = Glow(TRect(0, 0, 40, 24)), second = Glow(TRect(0, 0, 40, 24));
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 1);
    const HWND a = GlowWnd(first), b = GlowWnd(second);
    // Removes the first glow twice, then tries indices below, just past and far past the list;
    // those must do nothing.
    for (int32_t index : {first, first, -1, 2, 99})
        skin::RemoveGlowEffect(index);
    // The removed slot is emptied but kept. Closing the gap would shift the second glow to index 0
    // and make indices held by callers wrong.
    EXPECT_EQ(skin::GlowEffectCount(), 2);
    EXPECT_EQ(skin::GlowEffectAt(first), nullptr);
    EXPECT_EQ(GlowWnd(second), b);
    platform::testing::RunUntilIdle();
    EXPECT_FALSE(IsWindow(a)) << "released, then freed";

    // Without giving the procedures back the windows are released; with it, freed at once.
    skin::ClearGlowEffects(false);
    EXPECT_EQ(skin::GlowEffectCount(), 0);
    // Released but not yet freed: the window lives until the messages have been handled.
    EXPECT_TRUE(IsWindow(b));
    platform::testing::RunUntilIdle();
    EXPECT_FALSE(IsWindow(b));
    const HWND c = GlowWnd(Glow(TRect(0, 0, 40, 24)));
    ASSERT_NE(c, nullptr);
    skin::ClearGlowEffects(true);
    // No idle run comes before this check, since clearing with true has to free the window at
    // once.
    EXPECT_FALSE(IsWindow(c));
}

} // namespace
