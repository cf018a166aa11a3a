// Fades of a control's look: the frames' weights and count, who draws them, and how a fade ends (the
// control's own SCMD_STOPFADE handler freeing the timer inside its tick, hiding, the end of the session).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/IniFiles.h"
#include "platform/testing/PlatformTest.h"
#include "platform/testing/Screen.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "skin/core/sCommonData.h"
#include "skin/core/sFade.h"
#include "skin/core/sMessages.h"
#include "skin/core/sSkinManager.h"
#include "skin/render/acGlow.h"
#include "skin/render/acSurface32.h"

namespace {

using platform::testing::Advance;
using skin::SM_ALPHACMD;
using vcl::TColor;

// The three sections differ only in fading: five steps, one step, and none because the keys are
// absent. The fixture loads this text as the whole skin.
constexpr const char* kSkinText = "[GLOBALINFO]\n"
                                  "VERSION=7.5\n"
                                  "[FADER]\n"
                                  "COLOR=0x102030\n"
                                  "FADINGENABLED=1\n"
                                  "FADINGITERATIONS=5\n"
                                  "[QUICK]\n"
                                  "COLOR=0x102030\n"
                                  "FADINGENABLED=1\n"
                                  "FADINGITERATIONS=1\n"
                                  "[STILL]\n"
                                  "COLOR=0x102030\n";

// The two looks differ in every channel, and within each look the channels differ too, so a wrong
// weight or exchanged red and blue cannot pass unnoticed.
constexpr TColor kOldLook = TColor(0x102030);
constexpr TColor kNewLook = TColor(0xF0E0D0);

// The row is read as 32 bit pixels, so the bitmap must have that format, and X and Y must lie
// inside it.
uint32_t Pixel(vcl::TBitmap* Bitmap, int X, int Y) {
    return static_cast<const uint32_t*>(Bitmap->ScanLine(Y))[X];
}

// The frame pixel over two fills (alpha 0) where the old look keeps weight W.
uint32_t Blended(TColor Old, TColor New, int W) {
    uint32_t pixel = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t d = uint32_t(Old) >> shift & 0xFF, s = uint32_t(New) >> shift & 0xFF;
        // The weights add up to 255 but the sum is divided by 256, with 127 added first. For the
        // low byte, 48 and 208 at W 204 give (9792 + 10608 + 127) >> 8 = 80. At W 0 the result is
        // 207, one below the new look's 208, so the last frame is not exactly kNewLook.
        const uint32_t c = (d * W + s * (255 - W) + 127) >> 8;
        pixel |= c << (16 - shift); // red and blue exchanged in pixels
    }
    return pixel;
}

// A pixel's colour as a COLORREF.
COLORREF ColorOf(uint32_t Pixel) {
    // Undoes the exchange made in Blended: the low byte moves up to bit 16 and the byte at bit 16
    // moves down, while green stays. The alpha byte is dropped.
    return COLORREF((Pixel & 0xFF) << 16 | (Pixel & 0xFF00) | (Pixel >> 16 & 0xFF));
}

// A skinned control as the fading controls are: its cache shows Look, it offers each frame's top-left
// pixel to the test and answers PaintAnswer, and its SCMD_STOPFADE handler frees its fade timer.
class TFadingControl : public vcl::TCustomControl {
public:
    explicit TFadingControl(vcl::TComponent* AOwner) : vcl::TCustomControl(AOwner), Data(this, 51) {}
    // The body of a destructor runs before the members are destroyed, so Data is still valid when
    // the timer is freed. StopFade is also called here after a fade has ended by itself, when
    // FadeTimer is already null.
    ~TFadingControl() override { skin::StopFade(FadeTimer, &Data); }

    skin::TsCommonData Data;
    // Passed by reference to the fade functions: ChangeWithFade fills it in and StopFade sets it
    // back to null.
    skin::TsFadeTimer* FadeTimer = nullptr;
    // The colour that the next SCMD_PREPARECACHE paints. Changing it leaves the existing cache as
    // it is, which is how a test holds the old and the new look at the same time.
    TColor Look = kOldLook;
    // The answer to SCMD_PAINTBITMAP. With 0 the fade draws the frame to the window itself; with 1
    // the control claims to have painted it.
    LRESULT PaintAnswer = 0;
    bool StopsOnCommand = true;
    std::vector<uint16_t> Codes;
    std::vector<uint32_t> Frames;

protected:
    void WndProc(vcl::TMessage& Message) override {
        if (Message.Msg != SM_ALPHACMD) {
            vcl::TCustomControl::WndProc(Message);
            return;
        }
        const uint16_t code = skin::SkinCommandCode(Message.WParam);
        // Logged before it is handled, so the order of commands is kept whatever a handler does.
        Codes.push_back(code);
        if (code == skin::SCMD_PREPARECACHE) {
            Data.LookCache.reset(skin::CreateBitmap32(Width(), Height()));
            HBRUSH brush = CreateSolidBrush(COLORREF(Look));
            RECT r{0, 0, Width(), Height()};
            FillRect(Data.LookCache->Canvas()->Handle(), &r, brush);
            DeleteObject(brush);
            // The cache now matches Look. Tests rely on this being false before a change, so that
            // a true value later proves a repaint was asked for.
            Data.LookStale = false;
        } else if (code == skin::SCMD_PAINTBITMAP) {
            // LParam carries the frame bitmap. Only the pixel's value is kept, so nothing here
            // depends on how long the bitmap lives.
            Frames.push_back(Pixel(reinterpret_cast<vcl::TBitmap*>(Message.LParam), 0, 0));
            Message.Result = PaintAnswer;
        } else if (code == skin::SCMD_STOPFADE) {
            if (StopsOnCommand)
                skin::StopFade(FadeTimer, &Data);
        } else {
            vcl::TCustomControl::WndProc(Message);
        }
    }
};

class Fade : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        manager = new skin::TsSkinManager(nullptr);
        vcl::TStringList lines;
        lines.SetText(kSkinText);
        vcl::TMemIniFile ini;
        // Set before the lines are loaded, so that section and key names are stored under the case
        // rule they are looked up with.
        ini.SetCaseSensitive(true);
        ini.SetStrings(&lines);
        manager->LoadSkinTables(ini, {"", nullptr});
        form = new vcl::TForm(nullptr, 0);
        form->SetBorderStyle(vcl::bsNone);
        form->SetBounds(50, 60, 200, 100);
        // The controls must be visible to fade, since hiding one ends its fade.
        form->Show();
    }
    void TearDown() override {
        // A global flag that one test sets. Left on, it would keep the fades of later tests from
        // starting.
        skin::SessionEnding = false;
        // The form goes first: it frees the controls still on it, and their skin states refer to
        // the manager.
        delete form;
        delete manager;
        skin::ClearGlowEffects(true);
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // A control showing the old look in its cache, ready to fade.
    TFadingControl* Control(const char* Section) {
        auto* control = new TFadingControl(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 40, 20);
        control->Data.SetSkinSection(Section);
        control->Data.UpdateIndexes();
        EXPECT_TRUE(control->Data.Skinned());
        // The cache is filled while Look is still the old colour, and Look is switched only
        // afterwards. The next prepare therefore produces the new look, and the difference between
        // the two is what fades.
        control->Perform(SM_ALPHACMD, skin::SkinCommandParam(skin::SCMD_PREPARECACHE), 0);
        control->Look = kNewLook;
        // Drops the prepare made here, so tests see only the commands of the fade itself.
        control->Codes.clear();
        return control;
    }
    void Change(TFadingControl* Control, bool Half, uint8_t Direction, bool Allow = true) {
        skin::ChangeWithFade(Control->FadeTimer, &Control->Data, Half, Direction, Allow);
    }

    skin::TsSkinManager* manager = nullptr;
    vcl::TForm* form = nullptr;
};

TEST_F(Fade, FramesBlendTheOldLookIntoTheNewThenTheControlStopsTheFade) {
    struct Case {
        const char* name;
        const char* section;
        bool half;
        uint8_t direction;
        std::vector<int> weights;
    };
    // The old look loses 255 / steps each frame: five steps give 204 down to 0, and two steps give
    // 255 / 2 = 127, then 0. Direction 2 runs only the last two of the five weights. Half of one
    // step is 0 in whole numbers, so the timer starts but sends no frame, just the stop.
    const std::vector<Case> cases = {
        {"five steps", "FADER", false, 1, {204, 153, 102, 51, 0}},
        {"half of five is two", "FADER", true, 1, {127, 0}},
        {"direction 2 starts late", "FADER", false, 2, {51, 0}},
        {"half of one is no step at all", "QUICK", true, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFadingControl* control = Control(c.section);
        Change(control, c.half, c.direction);
        ASSERT_NE(control->FadeTimer, nullptr);
        EXPECT_EQ(control->FadeTimer->Interval(), 10u);
        EXPECT_EQ(skin::RunningFadeTimers(), 1);
        // At 10 ms a tick this is far more than the five frames and the stop need, so surplus
        // frames or commands would show up in the logs.
        Advance(200);
        std::vector<uint32_t> expected;
        for (int w : c.weights)
            expected.push_back(Blended(kOldLook, kNewLook, w));
        EXPECT_EQ(control->Frames, expected);
        // The new look is prepared once for the whole fade, then comes one paint command for each
        // weight and a single stop.
        std::vector<uint16_t> codes = {skin::SCMD_PREPARECACHE};
        codes.insert(codes.end(), c.weights.size(), skin::SCMD_PAINTBITMAP);
        codes.push_back(skin::SCMD_STOPFADE);
        EXPECT_EQ(control->Codes, codes);
        EXPECT_EQ(control->FadeTimer, nullptr);
        EXPECT_EQ(skin::RunningFadeTimers(), 0);
        delete control;
    }
}

TEST_F(Fade, AFrameTheControlDoesNotPaintGoesToItsWindow) {
    for (LRESULT answer : {LRESULT(0), LRESULT(1)}) {
        SCOPED_TRACE(answer);
        TFadingControl* control = Control("FADER");
        control->SetColor(TColor(0x00FF00));
        // Puts the control's own green into the window, so the pixel read later tells whether the
        // fade has drawn over it.
        control->Repaint();
        control->PaintAnswer = answer;
        Change(control, false, 1);
        // One tick, hence exactly the first frame, at weight 204.
        Advance(10);
        ASSERT_EQ(control->Frames.size(), 1u);
        const COLORREF shown = platform::testing::PixelAt(control->Handle(), POINT{0, 0});
        if (answer == 0)
            EXPECT_EQ(shown, ColorOf(Blended(kOldLook, kNewLook, 204)));
        else
            EXPECT_EQ(shown, COLORREF(0x00FF00));
        delete control;
    }
}

TEST_F(Fade, AControlThatIgnoresTheStopGetsItOnce) {
    TFadingControl* control = Control("FADER");
    // The timer now outlives the fade. It must disable itself after sending the stop, or the
    // command would be repeated at each later tick.
    control->StopsOnCommand = false;
    Change(control, true, 1);
    Advance(200);
    EXPECT_EQ(std::count(control->Codes.begin(), control->Codes.end(), skin::SCMD_STOPFADE), 1);
    ASSERT_NE(control->FadeTimer, nullptr);
    EXPECT_FALSE(control->FadeTimer->Enabled());
    EXPECT_EQ(skin::RunningFadeTimers(), 0);
    delete control;
}

TEST_F(Fade, HidingTheControlEndsTheFadeAndTheRunningCountDrops) {
    TFadingControl* control = Control("FADER");
    Change(control, false, 1);
    Advance(10);
    EXPECT_EQ(skin::RunningFadeTimers(), 1);
    control->SetVisible(false);
    Advance(100);
    // The frame from before the hiding stays the only one, although ten more ticks' worth of time
    // has passed.
    EXPECT_EQ(control->Frames.size(), 1u);
    EXPECT_EQ(skin::RunningFadeTimers(), 0);
    ASSERT_NE(control->FadeTimer, nullptr) << "the timer lives on, disabled, until the control stops it";
    EXPECT_FALSE(control->FadeTimer->Enabled());
    EXPECT_EQ(control->FadeTimer->Iterations, 0);
    delete control;
}

TEST_F(Fade, TheSessionEndingStopsRunningFadesAndStartsNone) {
    TFadingControl* running = Control("FADER");
    Change(running, false, 1);
    Advance(10);
    // Set in the middle of a fade: the next tick sends the stop instead of carrying on with the
    // remaining frames.
    skin::SessionEnding = true;
    Advance(10);
    EXPECT_EQ(running->Codes.back(), skin::SCMD_STOPFADE);
    EXPECT_EQ(running->FadeTimer, nullptr);
    EXPECT_EQ(skin::RunningFadeTimers(), 0);

    TFadingControl* fresh = Control("FADER");
    Change(fresh, false, 1);
    // With the flag on, no timer is made at all, and the control is only marked stale.
    EXPECT_EQ(fresh->FadeTimer, nullptr);
    EXPECT_TRUE(fresh->Data.LookStale) << "the change is shown at once";
    delete running;
    delete fresh;
}

TEST_F(Fade, AChangeThatCannotFadeRepaintsAtOnce) {
    struct Case {
        const char* name;
        const char* section;
        bool allow;
        bool dropCache;
    };
    for (const Case& c :
         {Case{"not allowed", "FADER", false, false}, Case{"no fading in the section", "STILL", true, false},
          Case{"no cache yet", "FADER", true, true}}) {
        SCOPED_TRACE(c.name);
        TFadingControl* control = Control(c.section);
        // Without a cache there is no old image to blend from, so even a section that fades has to
        // change at once.
        if (c.dropCache)
            control->Data.LookCache.reset();
        Change(control, false, 1, c.allow);
        EXPECT_EQ(control->FadeTimer, nullptr);
        EXPECT_TRUE(control->Data.LookStale);
        EXPECT_EQ(skin::RunningFadeTimers(), 0);
        delete control;
    }
}

// A change during a fade starts over from the look the control shows then.
TEST_F(Fade, ARestartTakesTheCurrentLookAsThePreviousImage) {
    TFadingControl* control = Control("FADER");
    Change(control, false, 1);
    Advance(20);
    skin::TsFadeTimer* timer = control->FadeTimer;
    // A third colour, set before the second change so that its prepare paints it as the new
    // target.
    control->Look = TColor(0x405060);
    Change(control, false, 1);
    // The running timer is reused and its level goes back to 1, so one control never has two fades
    // at a time.
    EXPECT_EQ(control->FadeTimer, timer);
    EXPECT_EQ(timer->FadeLevel, 1);
    // The previous image is the full target of the first fade, taken from the cache, and not the
    // blend at weight 153 that the second tick had reached.
    EXPECT_EQ(ColorOf(Pixel(timer->PreviousImage.get(), 0, 0)), COLORREF(kNewLook));
    control->Frames.clear();
    Advance(10);
    EXPECT_EQ(control->Frames, std::vector<uint32_t>{Blended(kNewLook, TColor(0x405060), 204)});
    Advance(100);
    EXPECT_EQ(control->FadeTimer, nullptr);
    delete control;
}

TEST_F(Fade, FreeingTheControlStopsItsFade) {
    TFadingControl* control = Control("FADER");
    Change(control, false, 1);
    Advance(10);
    delete control;
    EXPECT_EQ(skin::RunningFadeTimers(), 0);
    // The time goes on after the control is gone, so a timer still ticking would reach freed
    // memory here.
    Advance(100);
}

TEST_F(Fade, AnimatEventEnabledByTheControlOrByTheManagersButtonEvents) {
    using skin::TacAnimatEvents;
    auto* other = new skin::TsSkinManager(nullptr);
    // The two managers get separate button events, so each result shows which of them was asked.
    other->AnimEffects()->Buttons()->SetEvents(skin::TacBtnEvents{skin::beMouseDown});
    manager->AnimEffects()->Buttons()->SetEvents(skin::TacBtnEvents{skin::beMouseEnter, skin::beMouseUp});
    struct Case {
        skin::TacAnimatEvent event;
        TacAnimatEvents events;
        skin::TsSkinManager* manager;
        bool expected;
    };
    const TacAnimatEvents global{skin::aeGlobalDef};
    // An event named in the control's own set is enabled without asking a manager. Otherwise only
    // aeGlobalDef passes the question on, to the given manager or, for null, to the default one.
    // So aeMouseEnter is true with null but false with other, and an empty set is false although
    // the default manager has beMouseEnter.
    const std::vector<Case> cases = {
        {skin::aeMouseLeave, TacAnimatEvents{skin::aeMouseLeave}, nullptr, true},
        {skin::aeMouseLeave, TacAnimatEvents{skin::aeMouseEnter}, nullptr, false},
        {skin::aeMouseEnter, global, nullptr, true},
        {skin::aeMouseLeave, global, nullptr, false},
        {skin::aeMouseUp, global, nullptr, true},
        {skin::aeMouseDown, global, other, true},
        {skin::aeMouseEnter, global, other, false},
        {skin::aeMouseEnter, TacAnimatEvents{}, nullptr, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(skin::AnimatEventEnabled(cases[i].event, cases[i].events, cases[i].manager),
                  cases[i].expected);
    }
    delete other;
}

} // namespace
