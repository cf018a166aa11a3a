// The gauge: its value rules and geometry, its skinned look over the control test skin, and the light that
// crosses a skinned bar on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "skin/core/sMessages.h"
#include "skin/forms/sGauge.h"
#include "skin/render/acGlow.h"
#include "skin/render/acPNG.h"
#include "tests/skin/kit/ControlKit.h"

namespace {

using platform::testing::Advance;
using platform::testing::PixelAt;
using platform::testing::RunUntilIdle;
using skin::TsGauge;

// The kit keeps its colours as signed integers. Dropping the top byte makes them comparable with
// the pixels read from a window.
COLORREF Ref(int32_t Colour) {
    return COLORREF(Colour & 0xFFFFFF);
}

// An unweighted sum of the channels, from 0 to 765. Thresholds on it are sums too: a difference of
// 150 means 50 per channel on average.
int Luma(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

// The percentage is measured from Min and cut, not rounded: 2 of 3 gives 66 and 105 of 1000 gives
// 10. With Min -50 and Max 50, a progress of 0 is 50 steps into 100. An empty range gives 0
// instead of dividing by zero.
TEST(GaugeValues, PercentAndText) {
    const struct {
        int32_t Min, Max, Progress;
        int Percent;
    } rows[] = {
        {0, 100, 47, 47},
        {0, 10, 5, 50},
        {0, 1000, 105, 10},
        {10, 10, 10, 0},
        {-50, 50, 0, 50},
        {0, 3, 2, 66},
        {-2000000000, 2000000000, 1000000000, 75}, // 32 bits would overflow
        {INT_MIN, INT_MAX, INT_MAX, 100},
    };
    for (const auto& row : rows)
        EXPECT_EQ(skin::GaugePercent(row.Progress, row.Min, row.Max), row.Percent)
            << row.Min << ".." << row.Max << " at " << row.Progress;

    // Lengths are cut as well: 120 x 47 / 100 is 56.4 and fills 56 pixels, and half of 7 fills 3.
    EXPECT_EQ(skin::GaugeFilledLength(120, 47), 56);
    EXPECT_EQ(skin::GaugeFilledLength(120, 100), 120);
    EXPECT_EQ(skin::GaugeFilledLength(7, 50), 3);
    EXPECT_EQ(skin::GaugeFilledLength(120, 0), 0);
}

// The pie's end point runs clockwise from the top along the ellipse that fits the rectangle, here
// centred on (50, 30). The needle sweeps a half circle from left to right instead.
TEST(GaugeValues, PieAndNeedleEndPoints) {
    const vcl::TRect content(0, 0, 100, 60);
    EXPECT_EQ(skin::GaugePieStart(content, 0), vcl::TPoint(50, 0)) << "0 %: the top centre";
    EXPECT_EQ(skin::GaugePieStart(content, 25), vcl::TPoint(100, 30)) << "a quarter: the right";
    EXPECT_EQ(skin::GaugePieStart(content, 50), vcl::TPoint(50, 60)) << "half: the bottom";
    EXPECT_EQ(skin::GaugePieStart(content, 75), vcl::TPoint(0, 30)) << "three quarters: the left";
    // The same quarter with the rectangle moved by (10, 20): the result moves along, from (100,
    // 30) to (110, 50), so the point is not relative to the rectangle.
    EXPECT_EQ(skin::GaugePieStart(vcl::TRect(10, 20, 110, 80), 25), vcl::TPoint(110, 50));

    // With a height of 41 the needle's base line is the last row, 40, and the tip at half way
    // reaches row 0.
    EXPECT_EQ(skin::GaugeNeedleTip(100, 41, 0), vcl::TPoint(0, 40)) << "0 % points left";
    EXPECT_EQ(skin::GaugeNeedleTip(100, 41, 50), vcl::TPoint(50, 0)) << "50 % points up";
    EXPECT_EQ(skin::GaugeNeedleTip(100, 41, 100), vcl::TPoint(100, 40)) << "100 % points right";
}

// Short bars share a smallest step of 15 pixels, which still holds at 758. Longer bars take larger
// steps, 17 at 834 and 40 at 2000, so that a sweep over a wide bar does not take far more ticks.
TEST(GaugeValues, LightStep) {
    EXPECT_EQ(skin::GaugeLightStep(120), 15);
    EXPECT_EQ(skin::GaugeLightStep(2000), 40);
    EXPECT_EQ(skin::GaugeLightStep(757), 15);
    EXPECT_EQ(skin::GaugeLightStep(758), 15);
    EXPECT_EQ(skin::GaugeLightStep(834), 17);
}

// The program's light picture: 300 pixels long, its opacity rising from nothing to the middle and falling
// to nothing again.
TEST(GaugeLightPicture, FadesInAndOutAlongItsLength) {
    // This test has no fixture, so it starts and ends the platform itself.
    platform::testing::StartPlatform();
    skin::TPNGGraphic png;
    png.LoadFromResourceName(nullptr, "ACGL");
    // The reader below depends on four bytes a pixel, with alpha as the fourth.
    png.SetPixelFormat(vcl::pf32bit);
    ASSERT_EQ(png.Width(), skin::GaugeLightLength);
    // Samples the middle row of the picture, at byte x * 4 + 3.
    auto alpha = [&](int x) {
        return static_cast<const uint8_t*>(png.ScanLine(png.Height() / 2))[x * 4 + 3];
    };
    EXPECT_EQ(alpha(0), 0);
    EXPECT_EQ(alpha(299), 0);
    EXPECT_GT(alpha(150), 100);
    // Each step compares two neighbouring columns, seven columns apart from the next pair. Equal
    // values pass, so flat stretches are allowed while a dip in the rise is not.
    for (int x = 1; x < 150; x += 7)
        EXPECT_LE(alpha(x - 1), alpha(x)) << x;
    for (int x = 151; x < 300; x += 7)
        EXPECT_GE(alpha(x - 1), alpha(x)) << x;
    platform::testing::EndPlatform();
}

// A test calls Start, then Gauge, then Show, and probes pixels after that. Gauge needs the form
// that Start creates, and the pixels exist once Show has let the paint messages run.
class GaugeTest : public platform::testing::PlatformTest {
protected:
    // The skin is made before the form, so controls created later find it in place. The form has
    // no border, which makes its client area match its bounds, and no owner, so TearDown deletes
    // it.
    void Start(const controltest::ControlSkinOptions& Options = {}, bool Skinned = true) {
        if (Skinned)
            skin = controltest::MakeControlSkin(Options);
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(0, 0, 400, 300);
        form->SetColor(vcl::clWhite);
    }
    // The text is switched off because its pixels would disturb the colour probes. The form is
    // both owner and parent, so the gauge goes when the form is deleted.
    TsGauge* Gauge(int Width, int Height, skin::TsGaugeKind Kind = skin::gkHorizontalBar) {
        auto* g = vcl::New<TsGauge>(form);
        g->SetParent(form);
        g->SetBounds(10, 10, Width, Height);
        g->SetKind(Kind);
        g->SetShowText(false);
        return g;
    }
    // Running until idle handles the pending paint messages. Without that a probe could read a
    // window not yet painted.
    void Show() {
        form->Show();
        RunUntilIdle();
    }
    // Takes gauge coordinates and reads from the form's window: with the gauge at (10, 10), the
    // point (0, 15) is read at (10, 25).
    COLORREF At(TsGauge* g, int x, int y) {
        return PixelAt(form->Handle(), POINT{g->Left() + x, g->Top() + y});
    }
    // The form and its gauge go before the skin manager they use, and the application goes before
    // the platform. This can run several times in one test through Restart, so the form pointer is
    // cleared and a second delete meets null.
    void TearDown() override {
        delete form;
        form = nullptr;
        skin.Manager.reset();
        skin::ClearGlowEffects(true);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // Lets one test loop over several skins, each on a fresh platform. The set-up at the end also
    // matters after the last pass, because the framework then calls TearDown once more.
    void Restart() {
        TearDown();
        PlatformTest::SetUp();
    }
    controltest::ControlSkin skin;
    vcl::TForm* form = nullptr;
};

// Counts the WM_PAINT a control gets.
struct PaintCounter {
    // The window procedure that was in place before. It gets each message after the count, so the
    // control behaves as usual.
    vcl::TWndMethod Saved;
    int Paints = 0;
    void Handle(vcl::TMessage& m) {
        if (m.Msg == WM_PAINT)
            ++Paints;
        Saved(m);
    }
};

TEST_F(GaugeTest, PropertyRules) {
    Start({}, false);
    TsGauge* g = Gauge(120, 30);
    int changes = 0;
    g->OnChange = [&](vcl::TObject*) { ++changes; };
    Show();
    // The old procedure must be saved before the new one is put in. In the other order Handle
    // would forward messages to itself without end.
    PaintCounter counter{g->WindowProc};
    g->WindowProc = vcl::MakeMethod(&counter, &PaintCounter::Handle);
    g->SetMaxValue(1000);
    // The starting point is 100 of 1000, or 10 %. A single change is counted so far, so setting
    // the maximum did not raise OnChange.
    g->SetProgress(100);
    ASSERT_EQ(changes, 1);
    // Changes is the running total, not the count for one step. 5000 is held at the maximum of
    // 1000 and -3 at the minimum of 0. The final 0 equals the stored value, so neither an event
    // nor a paint follows.
    const struct {
        int32_t Value, Stored, Changes;
        bool Repainted;
    } steps[] = {
        {105, 105, 2, false}, // the same 10 %: OnChange without a repaint
        {105, 105, 2, false}, {5000, 1000, 3, true}, {-3, 0, 4, true}, {0, 0, 4, false},
    };
    for (const auto& step : steps) {
        // No message loop runs between setting the value and checking the count, so an expected
        // paint has to happen within SetProgress.
        counter.Paints = 0;
        g->SetProgress(step.Value);
        EXPECT_EQ(g->Progress(), step.Stored) << step.Value;
        EXPECT_EQ(changes, step.Changes) << step.Value;
        EXPECT_EQ(counter.Paints > 0, step.Repainted) << step.Value;
    }
    // The counter is a local variable, and the gauge outlives it. The old procedure must be back
    // before the counter goes out of scope.
    g->WindowProc = counter.Saved;

    // This is the fifth change. The next line moves the progress from 500 to 600 and leaves the
    // count at five.
    g->SetProgress(500);
    g->SetMinValue(600);
    EXPECT_EQ(g->Progress(), 600) << "raised to the new minimum";
    EXPECT_EQ(changes, 5) << "without OnChange";
    g->SetMaxValue(600);
    EXPECT_EQ(g->MaxValue(), 600) << "an empty range is allowed";
    EXPECT_EQ(g->PercentDone(), 0);
    // A bound that would cross the other one is refused with an exception, and both keep their old
    // value: 601 lies above the maximum of 600, 599 below the minimum of 600.
    EXPECT_THROW(g->SetMinValue(601), vcl::EInvalidOperation);
    EXPECT_THROW(g->SetMaxValue(599), vcl::EInvalidOperation);
    EXPECT_EQ(g->MinValue(), 600);
    EXPECT_EQ(g->MaxValue(), 600);
}

TEST_F(GaugeTest, RangeChecksAreQuietWhileReading) {
    Start({}, false);
    // The reader creates components by their class name, so the class has to be registered before
    // the text is read.
    vcl::RegisterClasses({TsGauge::StaticClass()});
    // A minimum of 50 over a maximum of 20 would throw if set on a finished gauge. While reading,
    // properties arrive one by one and a bound can be compared with one not read yet, so both are
    // stored as written.
    vcl::ReadComponentFromText(R"(object F: TForm
  object G: TsGauge
    MinValue = 50
    MaxValue = 20
    Progress = 30
  end
end
)",
                               form);
    auto* g = static_cast<TsGauge*>(form->FindComponent("G"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->MinValue(), 50);
    EXPECT_EQ(g->MaxValue(), 20);
}

// The filled part of a skinned bar: the progress section from the left over the gauge section.
TEST_F(GaugeTest, SkinnedFillCoversItsShareOfTheBar) {
    Start();
    TsGauge* g = Gauge(120, 30);
    // A moving light would brighten the bar and spoil the exact colour comparisons.
    g->SetAnimated(false);
    Show();
    const struct { int Progress, Filled; } rows[] = {{0, 0}, {50, 60}, {100, 120}};
    for (const auto& row : rows) {
        g->SetProgress(row.Progress);
        RunUntilIdle();
        SCOPED_TRACE(row.Progress);
        if (row.Filled > 0) {
            EXPECT_EQ(At(g, 0, 15), Ref(controltest::ProgressHColor));
            // The last filled column is Filled - 1: at 50 % of 120 pixels the fill ends at column
            // 59, and column 60 already shows the gauge.
            EXPECT_EQ(At(g, row.Filled - 1, 15), Ref(controltest::ProgressHColor));
        }
        if (row.Filled < 120) {
            // At 0 % the fill is empty and column 0 belongs to the border, so the probe moves in
            // to column 2 to find the gauge's inside.
            EXPECT_EQ(At(g, std::max(row.Filled, 2), 15), Ref(controltest::GaugeColor));
            EXPECT_EQ(At(g, 119, 15), Ref(controltest::GaugeBorder));
        }
    }
}

// With RESERVEDBOOLEAN the gauge's border goes over the fill; without it the fill covers the border.
TEST_F(GaugeTest, ReservedBooleanPutsTheBorderOverTheFill) {
    for (bool reserved : {false, true}) {
        SCOPED_TRACE(reserved);
        controltest::ControlSkinOptions options;
        options.GaugeReservedBoolean = reserved;
        Start(options);
        TsGauge* g = Gauge(120, 30);
        g->SetAnimated(false);
        g->SetProgress(100);
        Show();
        // Both an end and a long side are probed, at the left edge and in the middle of the top
        // edge. The centre has the fill's colour in either case.
        const COLORREF edge = reserved ? Ref(controltest::GaugeBorder) : Ref(controltest::ProgressHColor);
        EXPECT_EQ(At(g, 0, 15), edge);
        EXPECT_EQ(At(g, 60, 0), edge);
        EXPECT_EQ(At(g, 60, 15), Ref(controltest::ProgressHColor));
        Restart();
    }
}

// Vertical bars fill from the bottom: standing from "PROGRESSV" when still, lying from the turned
// "PROGRESSH" when animated or when the skin has no "PROGRESSV".
TEST_F(GaugeTest, VerticalBarsFillFromTheBottom) {
    const struct {
        bool Animated, WithProgressV;
        int32_t Colour;
    } rows[] = {{false, true, controltest::ProgressVColor},
                {true, true, controltest::ProgressHColor},
                {false, false, controltest::ProgressHColor}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.Animated << row.WithProgressV);
        controltest::ControlSkinOptions options;
        options.WithProgressV = row.WithProgressV;
        Start(options);
        // At 50 % of a height of 100 the fill covers rows 50 to 99. Row 49 is the first above it,
        // so the two probes there catch a fill that is off by one pixel either way.
        TsGauge* g = Gauge(30, 100, skin::gkVerticalBar);
        g->SetAnimated(row.Animated);
        g->SetProgress(50);
        Show();
        EXPECT_EQ(At(g, 15, 99), Ref(row.Colour));
        EXPECT_EQ(At(g, 15, 50), Ref(row.Colour));
        EXPECT_EQ(At(g, 15, 49), Ref(controltest::GaugeColor));
        EXPECT_EQ(At(g, 15, 0), Ref(controltest::GaugeBorder));
        Restart();
    }
}

// The light on the virtual clock: it enters 300 pixels before the bar, moves at least 15 pixels a tick,
// waits past the bar's end and starts again 102 ticks after its last start.
TEST_F(GaugeTest, LightSweepsOnTheClock) {
    // The two widths cover both step rules, the smallest step of 15 and the larger 40 of a wide
    // bar.
    for (int width : {120, 2000}) {
        SCOPED_TRACE(width);
        Start();
        form->SetBounds(0, 0, 2100, 100);
        TsGauge* g = Gauge(width, 20);
        g->SetProgress(100);
        Show();
        EXPECT_FALSE(g->LightRunning()) << "runs once loaded or switched on";
        // Starting the light takes a change of the property, so it is switched off first and then
        // on.
        g->SetAnimated(false);
        g->SetAnimated(true);
        ASSERT_TRUE(g->LightRunning());
        // Before the first tick the light is parked past the end of both bars, so the first tick
        // begins a sweep at -300 and then moves on by one step.
        EXPECT_EQ(g->LightPosition(), 9999);
        Advance(skin::GaugeLightInterval);
        const int step = width == 120 ? 15 : 40;
        EXPECT_EQ(g->LightPosition(), -300 + step);
        Advance(skin::GaugeLightInterval);
        EXPECT_EQ(g->LightPosition(), -300 + 2 * step);
        // This makes 102 ticks in all. On the narrow bar 28 steps of 15 lead from -300 to exactly
        // 120, and the light stays there for the remaining ticks.
        Advance(100 * skin::GaugeLightInterval);
        if (width == 120) {
            EXPECT_EQ(g->LightPosition(), 120) << "waits at the bar's end";
        }
        Advance(skin::GaugeLightInterval);
        EXPECT_EQ(g->LightPosition(), -300 + step) << "tick 103 starts the next sweep";
        Restart();
    }
}

// The timer is not stopped when the section changes. The next tick finds the gauge without a skin
// and ends the light then, hence the single advance before the check.
TEST_F(GaugeTest, UnskinnedTickStopsTheLight) {
    Start();
    TsGauge* g = Gauge(120, 20);
    Show();
    g->SetAnimated(false);
    g->SetAnimated(true);
    ASSERT_TRUE(g->LightRunning());
    g->SkinData()->SetSkinSection("NOSUCHSECTION");
    Advance(skin::GaugeLightInterval);
    EXPECT_FALSE(g->LightRunning());
}

// The light at its brightest over the bar's middle: the "LRGN" mask's red 0 (its centre) lets it shine,
// red 255 (its border) keeps the bar; without the mask the light shines everywhere by its own alpha.
TEST_F(GaugeTest, LightShinesWhereTheRegionMaskLetsIt) {
    for (bool withLrgn : {true, false}) {
        SCOPED_TRACE(withLrgn);
        controltest::ControlSkinOptions options;
        options.WithLrgn = withLrgn;
        Start(options);
        TsGauge* g = Gauge(120, 30);
        // A full bar puts the same colour under the light at each probe, so differences come from
        // the light and the mask alone.
        g->SetProgress(100);
        Show();
        g->SetAnimated(false);
        g->SetAnimated(true);
        // Painted at -300 + 14 x 15 = -90 on the 15th tick: the light's middle lies at x 60.
        Advance(15 * skin::GaugeLightInterval);
        const COLORREF bar = Ref(controltest::ProgressHColor);
        EXPECT_GT(Luma(At(g, 60, 15)), Luma(bar) + 150) << "the light's middle";
        if (withLrgn)
            EXPECT_EQ(At(g, 60, 0), bar) << "the mask's border keeps the bar";
        else
            EXPECT_GT(Luma(At(g, 60, 0)), Luma(bar) + 150);
        // With the light starting at -90, column 60 shows the picture's column 150, its brightest
        // part, while column 0 shows column 90, which is still on the rise.
        EXPECT_GT(Luma(At(g, 60, 15)), Luma(At(g, 0, 15))) << "the light fades toward its ends";
        Restart();
    }
}

TEST_F(GaugeTest, SkinCommands) {
    Start();
    TsGauge* g = Gauge(120, 30);
    Show();
    // The manager's address travels in the message, which is how a gauge tells its own manager's
    // commands from those of another.
    const LPARAM manager = reinterpret_cast<LPARAM>(skin.Manager.get());
    auto command = [&](uint16_t code, LPARAM lParam = 0) {
        return g->Perform(skin::SM_ALPHACMD, skin::SkinCommandParam(code), lParam);
    };
    EXPECT_EQ(command(skin::SCMD_ISSKINNED), 1);
    EXPECT_EQ(command(skin::SCMD_QUERYAPP), reinterpret_cast<LRESULT>(vcl::Application.Get()));

    command(skin::SCMD_REFRESH, manager);
    EXPECT_TRUE(g->LightRunning()) << "a refresh starts the light of an animated gauge";
    // 12345 is no manager's address here, so the gauge must keep both its skin and its light.
    command(skin::SCMD_SKINREMOVED, 12345);
    EXPECT_TRUE(g->LightRunning()) << "another manager's removal changes nothing";
    EXPECT_TRUE(g->SkinData()->Skinned());
    // Losing its own manager's skin stops the light and also holds painting, so that the gauge is
    // not shown half changed until the update ends.
    command(skin::SCMD_SKINREMOVED, manager);
    EXPECT_FALSE(g->LightRunning());
    EXPECT_FALSE(g->SkinData()->Skinned());
    EXPECT_TRUE(g->SkinData()->HoldPaint);
    command(skin::SCMD_SKINLOADED, manager);
    EXPECT_TRUE(g->SkinData()->Skinned());
    // Loading the skin gives the gauge its look back, and the end of the update lifts the hold.
    // The pixel is probed after both.
    command(skin::SCMD_ENDUPDATE);
    EXPECT_FALSE(g->SkinData()->HoldPaint);
    RunUntilIdle();
    EXPECT_EQ(At(g, 60, 15), Ref(controltest::GaugeColor)) << "painted again after the update";
}

// Without a skin the text stays legible over any fill: the inverse where it stands out, else black or
// white.
TEST_F(GaugeTest, PlainTextIsLegibleAtEveryProgress) {
    Start({}, false);
    TsGauge* g = Gauge(156, 15);
    g->SetShowText(true);
    g->SetBackColor(vcl::clWhite);
    g->SetForeColor(vcl::clOlive);
    Show();
    // The three values put the text wholly on the background, across the edge of the fill, and
    // wholly on the fill.
    for (int progress : {0, 47, 100}) {
        SCOPED_TRACE(progress);
        g->SetProgress(progress);
        RunUntilIdle();
        const platform::testing::Image shot = platform::testing::Screenshot(form->Handle());
        int text = 0;
        // The outermost rows and columns are left out, because the frame there is neither
        // background nor text.
        for (int y = 1; y < 14; ++y)
            for (int x = 1; x < 155; ++x) {
                // The colour expected without text. The fill starts at column 1 and is 155 x 47 /
                // 100 = 72 pixels long at 47 %, so columns 1 to 72 are olive and the rest is
                // white.
                const COLORREF under =
                    x - 1 < skin::GaugeFilledLength(155, progress) ? RGB(128, 128, 0) : RGB(255, 255, 255);
                const COLORREF c = shot.Pixel(g->Left() + x, g->Top() + y);
                if (c == under)
                    continue;
                ++text;
                // The sums must differ by 288, or 96 per channel on average. Olive sums to 256 and
                // its inverse to 509, a gap of 253, so the plain inverse would fail here. White
                // text sums to 765 and passes with a gap of 509.
                EXPECT_GE(std::abs(Luma(c) - Luma(under)), 3 * 96) << x << "," << y;
            }
        // Without this the loop would also pass on a gauge that draws no text at all, since pixels
        // equal to the background are skipped.
        EXPECT_GT(text, 10) << "the text was drawn";
    }
}

} // namespace
