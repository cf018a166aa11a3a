// The skinned panel over the control test skin: its section follows the bevel, its look is drawn straight
// or through its cache by the section's transparency, it tells its children where its cache lies under
// them, and without a skin an OnPaint handler owns the background.
#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sMessages.h"
#include "skin/forms/sPanel.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"
#include "skin/render/sSectionBg.h"
#include "tests/skin/kit/ControlKit.h"

namespace {

using platform::testing::PixelAt;
using platform::testing::RunUntilIdle;
using skin::TsPanel;

// What the parent of a panel says of its background: a colour, or a bitmap with a pattern that differs in
// every pixel. It answers as a plain look (flags word bit 0), so a see-through panel takes its direct path.
class TBgHost : public vcl::TPanel {
public:
    // With no bevel the whole host area is one flat colour, so a panel laid anywhere over it has a
    // single known value to blend with.
    explicit TBgHost(vcl::TComponent* Owner) : vcl::TPanel(Owner) {
        SetBevelOuter(vcl::bvNone);
        SetColor(HostColor);
    }
    static constexpr vcl::TColor HostColor = vcl::TColor(0x406080);
    // Null means the host answers with HostColor. Once set, the bitmap is handed out by raw
    // pointer and stays owned here, so the host has to outlive whoever is still reading it.
    std::unique_ptr<vcl::TBitmap> Picture;

    // The picture's pixel at (X, Y) as a COLORREF.
    static COLORREF PatternAt(int X, int Y) { return RGB((X * 7) & 0xFF, (Y * 11) & 0xFF, 0x90); }
    // The size is taken from the host's bounds at the moment of the call, so this comes after
    // Start, which sets them, and before Show, or the first paint would still meet the plain
    // colour.
    void UsePicture() {
        Picture.reset(skin::CreateBitmap32(Width(), Height()));
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                SetPixel(Picture->Canvas()->Handle(), x, y, PatternAt(x, y));
    }

protected:
    // Two skin commands are answered here; every other message, other skin commands included, goes
    // on to the base panel.
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg == skin::SM_ALPHACMD) {
            const uint16_t code = skin::SkinCommandCode(Message.WParam);
            if (code == skin::SCMD_GETPARENTBG) {
                auto* request = reinterpret_cast<skin::TParentBgRequest*>(Message.LParam);
                if (Picture) {
                    request->Bitmap = Picture.get();
                    // The picture starts at the host's own corner, so the answer carries no
                    // offset. The asking panel has to add its own Left and Top to find the pixels
                    // beneath it.
                    request->OffsetX = request->OffsetY = 0;
                    // Kind 2 says that Bitmap and the offsets hold the answer, kind 1 that Color
                    // does. A mismatch would make the asker read a field that was not filled.
                    request->AnswerKind = 2;
                } else {
                    request->Color = HostColor;
                    request->AnswerKind = 1;
                }
                Message.Result = 1;
                return;
            }
            if (code == skin::SCMD_GETSKINFLAGS) {
                Message.Result = 1;
                return;
            }
        }
        vcl::TPanel::WndProc(Message);
    }
};

// Dropping the top byte lets a 32-bit colour value compare equal to what a pixel read returns.
COLORREF Ref(int32_t Colour) {
    return COLORREF(Colour & 0xFFFFFF);
}

// Within 2 of each channel (the blends round).
::testing::AssertionResult Near(COLORREF Actual, COLORREF Expected) {
    // Shifts of 0, 8 and 16 take red, green and blue in turn and leave the top byte out. A
    // difference of 2 passes and 3 fails: 0x62 is near 0x60, 0x63 is not. The channels are held as
    // ints so that the subtraction may go negative before abs.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int(Actual >> shift & 0xFF), e = int(Expected >> shift & 0xFF);
        if (std::abs(a - e) > 2)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << Actual << " is not near 0x" << Expected;
    }
    return ::testing::AssertionSuccess();
}

// Each test calls Start, then places and sets up its panels, then calls Show; pixels mean
// something only after that.
class PanelTest : public platform::testing::PlatformTest {
protected:
    // The skin is made before the form, so the controls created afterwards find it in place.
    // Nothing is shown yet, which leaves the test time to change panels before their first paint.
    void Start(const controltest::ControlSkinOptions& Options = {}) {
        skin = controltest::MakeControlSkin(Options);
        // The form has no owner, so TearDown deletes it. The host and the panels are owned by the
        // form and go with it, which is why no test deletes them.
        form = new vcl::TForm(nullptr, 0);
        // A borderless form is all client area, so the host at 300 by 200 covers it exactly.
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, 300, 200);
        host = new TBgHost(form);
        host->SetParent(form);
        host->SetBounds(0, 0, 300, 200);
    }
    // The panel keeps its default bevel and section. Its parent is the host, not the form, so its
    // background requests reach the answers in TBgHost.
    TsPanel* Panel(int Left, int Top, int Width, int Height) {
        auto* panel = vcl::New<TsPanel>(form);
        panel->SetParent(host);
        panel->SetBounds(Left, Top, Width, Height);
        return panel;
    }
    void Show() {
        // Showing leaves paint messages in the queue; they have to be worked off before a test
        // reads the screen.
        form->Show();
        RunUntilIdle();
    }
    // The controls go before the skin manager they were drawn with. Some tests call this by hand
    // and the framework calls it once more at the end, so the form pointer is cleared: the second
    // delete then meets null and does nothing.
    void TearDown() override {
        delete form;
        form = nullptr;
        skin.Manager.reset();
        skin::ClearGlowEffects(true);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    controltest::ControlSkin skin;
    vcl::TForm* form = nullptr;
    TBgHost* host = nullptr;
};

TEST(PanelSectionForBevel, OnlyTheOldBevelsDefaultSectionFollows) {
    using vcl::bvLowered, vcl::bvNone, vcl::bvRaised;
    struct Row {
        vcl::TBevelCut Old;
        const char* Section;
        vcl::TBevelCut New;
        const char* Expected; // nullptr: the section stays
    };
    // In the first six rows the section is the old bevel's default and moves to the new one's. The
    // last four keep theirs: a name of the user's own, the default of a different bevel, a bevel
    // that does not change, and bvSpace, which brings no section with it.
    const Row rows[] = {
        {bvLowered, "PANEL_LOW", bvNone, "CHECKBOX"}, {bvLowered, "PANEL_LOW", bvRaised, "PANEL"},
        {bvRaised, "PANEL", bvNone, "CHECKBOX"},      {bvRaised, "PANEL", bvLowered, "PANEL_LOW"},
        {bvNone, "CHECKBOX", bvLowered, "PANEL_LOW"}, {bvNone, "CHECKBOX", bvRaised, "PANEL"},
        {bvRaised, "MYPANEL", bvNone, nullptr},       {bvRaised, "PANEL_LOW", bvLowered, nullptr},
        {bvRaised, "PANEL", bvRaised, nullptr},       {bvRaised, "PANEL", vcl::bvSpace, nullptr},
    };
    for (const Row& row : rows) {
        // An empty optional means that the section is left alone, which is not the same as an
        // empty section name.
        const auto section = skin::SectionForBevel(row.Old, row.Section, row.New);
        // The fallback text lets a row that wrongly kept its section fail with a readable message
        // instead of throwing.
        if (row.Expected)
            EXPECT_EQ(section.value_or("(kept)"), row.Expected) << row.Section << " " << int(row.New);
        else
            EXPECT_FALSE(section.has_value()) << row.Section << " " << int(row.New);
    }
}

TEST_F(PanelTest, SectionFollowsTheBevelUnlessTheUserChoseOne) {
    Start();
    TsPanel* panel = Panel(10, 10, 100, 50);
    TsPanel* own = Panel(10, 70, 100, 50);
    // The bevel is still the default raised one here, whose section is PANEL, so PANEL_LOW counts
    // as the user's choice.
    own->SkinData()->SetSkinSection("PANEL_LOW");
    Show();
    EXPECT_EQ(panel->SkinData()->SkinSection(), "PANEL");

    panel->SetBevelOuter(vcl::bvNone);
    own->SetBevelOuter(vcl::bvNone);
    EXPECT_EQ(panel->SkinData()->SkinSection(), "CHECKBOX");
    EXPECT_EQ(own->SkinData()->SkinSection(), "PANEL_LOW") << "not the raised bevel's own section";

    panel->SetBevelOuter(vcl::bvLowered);
    EXPECT_EQ(panel->SkinData()->SkinSection(), "PANEL_LOW");
    // Lowering keeps PANEL_LOW, since that is not the default of the old bevel, bvNone. But the
    // name now equals the default of the current bevel, so raising it again moves it to PANEL. A
    // choice is told by this comparison and is not remembered.
    own->SetBevelOuter(vcl::bvLowered);
    own->SetBevelOuter(vcl::bvRaised);
    EXPECT_EQ(own->SkinData()->SkinSection(), "PANEL") << "lowered again, the section was its default";
}

// The centre of a panel over a parent of a known colour or picture, for each transparency.
TEST_F(PanelTest, TransparencyMixesTheParentIntoTheCentre) {
    const vcl::TColor parent = TBgHost::HostColor;
    // At 0 the centre is the skin's panel colour alone, at 100 the parent's alone, and at 50 the
    // even mix of the two.
    const struct {
        int Transparency;
        COLORREF Expected;
    } rows[] = {
        {0, Ref(controltest::PanelColor)},
        {50, Ref(skin::BlendTwoColors(parent, vcl::TColor(controltest::PanelColor), 0.5))},
        {100, Ref(parent)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Transparency);
        controltest::ControlSkinOptions options;
        options.PanelTransparency = row.Transparency;
        Start(options);
        TsPanel* panel = Panel(20, 20, 80, 40);
        Show();
        // (40, 20) is the middle of the 80 by 40 panel, far from its edges. The two border points
        // are compared exactly, because the border is not mixed with the parent at any of the
        // three values.
        EXPECT_TRUE(Near(PixelAt(panel->Handle(), POINT{40, 20}), row.Expected));
        EXPECT_EQ(PixelAt(panel->Handle(), POINT{0, 20}), Ref(controltest::PanelBorder));
        EXPECT_EQ(PixelAt(panel->Handle(), POINT{79, 39}), Ref(controltest::PanelBorder));
        // The transparency is fixed when the skin is made, so each round starts from nothing.
        // Setting up the platform again after the last round leaves the fixture in the state the
        // framework's own TearDown expects.
        TearDown();
        PlatformTest::SetUp();
    }
}

TEST_F(PanelTest, SeeThroughPanelShowsTheParentsPictureInsideItsBorder) {
    controltest::ControlSkinOptions options;
    options.PanelTransparency = 100;
    Start(options);
    host->UsePicture();
    TsPanel* panel = Panel(20, 30, 80, 40);
    Show();
    // The points are the first pixel inside the border, the centre and the last pixel inside.
    // Panel pixel (2, 2) lies over host pixel (22, 32), which is red 22 * 7 = 154, green 352 &
    // 0xFF = 96 and blue 0x90. One pixel sideways changes red by 7, so the exact comparison
    // catches even the smallest shift.
    for (const POINT p : {POINT{2, 2}, POINT{40, 20}, POINT{77, 37}})
        EXPECT_EQ(PixelAt(panel->Handle(), p), TBgHost::PatternAt(20 + p.x, 30 + p.y)) << p.x << "," << p.y;
    EXPECT_EQ(PixelAt(panel->Handle(), POINT{1, 20}), Ref(controltest::PanelBorder));
    EXPECT_FALSE(panel->SkinData()->IsStateDependent()) << "over a plain parent it paints straight";
}

// A plain look is drawn straight into the window; a see-through one is built in the cache. Either way
// OnPaint draws over the look and the children over both.
TEST_F(PanelTest, CachedAndDirectPathsPaintTheSameWithChildrenOnTop) {
    for (int transparency : {0, 50}) {
        SCOPED_TRACE(transparency);
        controltest::ControlSkinOptions options;
        options.PanelTransparency = transparency;
        Start(options);
        TsPanel* panel = Panel(10, 10, 120, 60);
        // The handler holds this counter by reference. TearDown destroys the panel inside the same
        // round, so the handler is gone before the counter is.
        int painted = 0;
        panel->OnPaint = [&](vcl::TObject*, vcl::TCanvas* canvas) {
            ++painted;
            canvas->Brush()->SetStyle(vcl::bsSolid);
            canvas->Brush()->SetColor(vcl::clRed);
            // The rectangle spans 100 to 110 by 40 to 50, so the probe at (105, 45) is inside it
            // and clear of both children.
            canvas->FillRect(vcl::TRect(100, 40, 110, 50));
        };
        // A shape has no window of its own, so the panel has to draw it, while the child panel
        // below paints itself. The two need separate probes.
        auto* shape = vcl::New<vcl::TShape>(form);
        shape->SetParent(panel);
        shape->SetBounds(10, 10, 20, 20);
        shape->Brush()->SetColor(vcl::clLime);
        shape->Pen()->SetColor(vcl::clLime);
        auto* child = vcl::New<vcl::TPanel>(form);
        child->SetParent(panel);
        child->SetBounds(50, 10, 20, 20);
        child->SetBevelOuter(vcl::bvNone);
        child->SetColor(vcl::clBlue);
        Show();

        const bool cached = transparency != 0;
        EXPECT_EQ(panel->SkinData()->IsStateDependent(), cached);
        vcl::TBitmap* cache = panel->SkinData()->LookCache.get();
        ASSERT_NE(cache, nullptr);
        // The width is tested first, so the pixel is read only from a cache that has the panel's
        // size. On the direct path the cache object exists too, but does not hold the finished
        // look.
        const bool inCache =
            cache->Width() == 120 && GetPixel(cache->Canvas()->Handle(), 105, 45) == RGB(255, 0, 0);
        EXPECT_EQ(inCache, cached) << "only the cached path builds the look with OnPaint in the cache";
        // The number of paints is left open, since it depends on how the window messages fall.
        EXPECT_GT(painted, 0);
        EXPECT_EQ(PixelAt(panel->Handle(), POINT{105, 45}), RGB(255, 0, 0)) << "OnPaint over the look";
        EXPECT_EQ(PixelAt(panel->Handle(), POINT{20, 20}), RGB(0, 255, 0)) << "a graphic child";
        EXPECT_EQ(PixelAt(panel->Handle(), POINT{60, 20}), RGB(0, 0, 255)) << "a windowed child";
        EXPECT_EQ(PixelAt(panel->Handle(), POINT{0, 30}), Ref(controltest::PanelBorder));
        TearDown();
        PlatformTest::SetUp();
    }
}

// A child asking for the background gets the panel's cache; the offset moves past the border band and the
// bevels when the client area is smaller than the panel.
TEST_F(PanelTest, BackgroundAnswerIsOffsetByBorderAndBevels) {
    controltest::ControlSkinOptions options;
    options.PanelTransparency = 50; // cached, answered with the cache
    Start(options);
    TsPanel* plain = Panel(10, 10, 100, 60);
    TsPanel* framed = Panel(120, 10, 100, 60);
    // The default raised outer bevel stays on, so with the lowered inner one there are two bevels
    // of width 2 inside a border of 3. That makes the 3 + 2 + 2 = 7 expected below. The plain
    // panel has its default bevel as well and still answers 0.
    framed->SetBorderWidth(3);
    framed->SetBevelInner(vcl::bvLowered);
    framed->SetBevelWidth(2);
    Show();
    const struct {
        TsPanel* Panel;
        bool PaintFlag;
        int Offset;
    } rows[] = {{plain, false, 0}, {framed, false, 3 + 2 + 2}, {framed, true, 0}};
    for (const auto& row : rows) {
        skin::TParentBgRequest request;
        // With this flag set and a DC given, even the framed panel is expected to answer with
        // offset 0.
        request.PaintIfUnanswered = row.PaintFlag;
        HDC dc = CreateCompatibleDC(nullptr);
        std::unique_ptr<vcl::TBitmap> target(skin::CreateBitmap32(10, 10));
        request.DC = row.PaintFlag ? target->Canvas()->Handle() : nullptr;
        request.ClipRect = vcl::TRect(0, 0, 10, 10);
        // Perform runs the window procedure before it returns, so the answer is already in the
        // request, which can therefore live on the stack.
        row.Panel->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_GETPARENTBG),
                           reinterpret_cast<LPARAM>(&request));
        DeleteDC(dc);
        EXPECT_EQ(request.AnswerKind, 2);
        EXPECT_EQ(request.OffsetX, row.Offset);
        EXPECT_EQ(request.OffsetY, row.Offset);
    }
}

TEST_F(PanelTest, UnskinnedPanelWithOnPaintLeavesTheEraseToIt) {
    Start();
    TsPanel* panel = Panel(10, 10, 60, 40);
    // The manager is active, but the section does not exist in the skin. That alone leaves the
    // panel unskinned.
    panel->SkinData()->SetSkinSection("NOSUCHSECTION");
    panel->SetColor(vcl::clYellow);
    Show();
    ASSERT_FALSE(panel->SkinData()->Skinned());

    std::unique_ptr<vcl::TBitmap> target(skin::CreateBitmap32(60, 40));
    HDC dc = target->Canvas()->Handle();
    auto erase = [&] {
        // The fill before each erase is a marker: fuchsia afterwards means that nothing was drawn,
        // yellow that the panel filled its background.
        skin::FillRectDC(dc, vcl::TRect(0, 0, 60, 40), vcl::clFuchsia);
        return panel->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    };
    EXPECT_EQ(erase(), 1);
    EXPECT_EQ(GetPixel(dc, 30, 20), RGB(255, 255, 0)) << "without OnPaint the panel erases";

    // The handler draws nothing; its mere presence switches the erase off. The result is still 1,
    // which tells the system that the background is taken care of.
    panel->OnPaint = [](vcl::TObject*, vcl::TCanvas*) {};
    EXPECT_EQ(erase(), 1);
    EXPECT_EQ(GetPixel(dc, 30, 20), RGB(255, 0, 255)) << "with OnPaint the erase is swallowed";
}

TEST_F(PanelTest, SkinCommandsAnsweredWhateverTheState) {
    Start();
    TsPanel* panel = Panel(10, 10, 60, 40);
    Show();
    auto command = [&](uint16_t code, LPARAM lParam = 0) {
        return panel->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(code), lParam);
    };
    EXPECT_EQ(command(skin::SCMD_ISSKINNED), 1);
    // The application object comes back as a pointer in the message result.
    EXPECT_EQ(command(skin::SCMD_QUERYAPP), reinterpret_cast<LRESULT>(vcl::Application.Get()));
    EXPECT_TRUE(panel->ControlStyle().Contains(vcl::csOpaque));
    // The removal must take csOpaque away with the skin, since an unskinned panel no longer
    // promises to cover its whole area by itself.
    command(skin::SCMD_SKINREMOVED, reinterpret_cast<LPARAM>(skin.Manager.get()));
    EXPECT_FALSE(panel->ControlStyle().Contains(vcl::csOpaque));
    EXPECT_FALSE(panel->SkinData()->Skinned());
    command(skin::SCMD_SKINLOADED, reinterpret_cast<LPARAM>(skin.Manager.get()));
    EXPECT_TRUE(panel->SkinData()->Skinned());
}

} // namespace
