// The animation component playing a clip on the virtual clock, its errors, and the media player and
// animation read from a form stream.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/PlatformTest.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MPlayer.h"
#include "tests/platform/controls/AviBuilder.h"

using namespace vcl;
using platform::testing::Advance;
using platform::testing::PixelAt;

namespace {

// Drives an animation control with a three-frame clip on a virtual clock and judges it by the
// pixels of its window. The fixture writes a fresh clip to a private folder for each test. A test
// then names the file, opens or plays it, moves the clock by whole frame times, and reads a pixel
// once the message queue is empty. Frame numbers count from 1, and each frame is one solid colour,
// so a single pixel tells which frame is showing. The last test reaches the same states through
// properties read from form text.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

class Animate : public platform::testing::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Application owns the form, so the fixture keeps a plain pointer and never deletes it.
        form = new TForm(Application, 0);
        form->SetBounds(10, 10, 300, 200);
        form->Show();
        // Three frames of 8 x 6 (red, green, blue), ten a second.
        avitest::Spec spec;
        spec.width = 8;
        spec.height = 6;
        for (uint8_t i = 0; i < 3; ++i)
            spec.frames.push_back(avitest::SolidRle(8, 6, i));
        folder = MakeFolder();
        clip = folder + "Ecfcom.avi";
        std::vector<uint8_t> bytes = avitest::Build(spec);
        // The stream is a temporary: it is flushed and closed when this statement ends, so the
        // clip is complete on disk before a test opens it.
        std::ofstream(clip, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void TearDown() override {
        // The application goes first, so the folder is removed only after the controls that may
        // have the clip open are done with.
        DoneApplication();
        std::filesystem::remove_all(folder);
        PlatformTest::TearDown();
    }
    // A folder of this test's own: tests run in parallel.
    static std::string MakeFolder() {
        // mkdtemp replaces the six X's in place, so it needs this writable string and not a
        // literal. The slash added to its answer lets callers append a bare file name.
        std::string pattern = ::testing::TempDir() + "animate-XXXXXX";
        return std::string(mkdtemp(pattern.data())) + "/";
    }
    // The form owns the control. Its 100 x 80 bounds differ from the 8 x 6 clip, so a test can see
    // whether the control was fitted. Transparency is off because otherwise the red first frame
    // would show as the parent's colour.
    TAnimate* NewAnimate() {
        auto* a = new TAnimate(form);
        a->SetBounds(20, 20, 100, 80);
        a->SetParent(form);
        a->SetTransparent(false);
        return a;
    }
    // What the screen shows at a point of the control once pending painting is done.
    static COLORREF Shown(TAnimate* a, POINT at = POINT{2, 2}) {
        // Pending paint messages have to be handled before the read, or the pixel could still
        // belong to the previous frame. The default point lies inside a control fitted to the
        // clip, but outside a clip centred in a larger one.
        platform::testing::RunUntilIdle();
        return PixelAt(a->Handle(), at);
    }

    TForm* form = nullptr;
    std::string folder, clip;
};

TEST_F(Animate, OpeningReadsTheClipAndFitsTheControl) {
    TAnimate* a = NewAnimate();
    int opened = 0;
    a->OnOpen = [&](TObject*) { ++opened; };
    a->SetFileName(clip);
    EXPECT_FALSE(a->Open()) << "naming a file does not open it";
    a->SetOpen(true);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(a->FrameCount(), 3);
    EXPECT_EQ(a->FrameWidth(), 8);
    EXPECT_EQ(a->FrameHeight(), 6);
    EXPECT_EQ(a->StartFrame(), 1);
    EXPECT_EQ(a->StopFrame(), 3);
    EXPECT_EQ(a->Width(), 8);
    EXPECT_EQ(a->Height(), 6);
    EXPECT_EQ(Shown(a), kRed) << "the first frame shows";

    // Without AutoSize the control keeps its size and the clip is centred.
    TAnimate* b = NewAnimate();
    // Centred, the frame starts at ((100 - 8) / 2, (80 - 6) / 2) = (46, 37), so (50, 40) falls
    // inside it and the default point (2, 2) is background.
    b->SetAutoSize(false);
    b->SetFileName(clip);
    b->SetOpen(true);
    EXPECT_EQ(b->Width(), 100);
    EXPECT_EQ(Shown(b, POINT{50, 40}), kRed);
    EXPECT_NE(Shown(b), kRed);

    // Transparent: the colour of the first frame's first pixel shows the parent's colour.
    b->SetTransparent(true);
    EXPECT_TRUE(b->Open()) << "the new window opens the clip again";
    EXPECT_EQ(Shown(b, POINT{50, 40}), COLORREF(ColorToRGB(clBtnFace)));
    // The transparent colour stays the red taken from frame 1, so the green frame 2 is drawn in
    // full.
    b->Seek(2);
    EXPECT_EQ(Shown(b, POINT{50, 40}), kGreen);
}

TEST_F(Animate, PlaysFrameByFrameAndStopsAfterItsRepetitions) {
    // Both ways of timing must give the same frames and events. The control is freed at the end of
    // each round, so the next one starts without it.
    for (bool timers : {false, true}) {
        SCOPED_TRACE(timers ? "window timer" : "player thread");
        TAnimate* a = NewAnimate();
        a->SetTimers(timers);
        a->SetFileName(clip);
        std::vector<std::string> events;
        a->OnStart = [&](TObject*) { events.push_back("start"); };
        a->OnStop = [&](TObject*) { events.push_back("stop"); };
        // Two runs of three frames at 100 ms take 600 ms: red at 0, green at 100, blue at 200, red
        // again at 300. The later step of 300 reaches 600, where play ends on blue.
        a->SetRepetitions(2);
        a->SetActive(true);
        EXPECT_TRUE(a->Open()) << "playing opens the clip";
        EXPECT_TRUE(a->Active());
        EXPECT_EQ(Shown(a), kRed);
        Advance(100);
        EXPECT_EQ(Shown(a), kGreen);
        Advance(100);
        EXPECT_EQ(Shown(a), kBlue);
        Advance(100);
        EXPECT_EQ(Shown(a), kRed) << "second repetition";
        EXPECT_TRUE(a->Active());
        Advance(300);
        EXPECT_FALSE(a->Active()) << "two repetitions played";
        EXPECT_EQ(Shown(a), kBlue) << "the last frame stays";
        EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));

        // A part of the clip for ever, stopped by the program.
        events.clear();
        // Zero repetitions means no end: after 1000 ms, ten frame times, the control is still
        // active and only Stop ends it.
        a->Play(2, 3, 0);
        EXPECT_EQ(Shown(a), kGreen);
        Advance(1000);
        EXPECT_TRUE(a->Active());
        a->Stop();
        EXPECT_FALSE(a->Active());
        COLORREF stopped = Shown(a);
        Advance(500);
        EXPECT_EQ(Shown(a), stopped) << "nothing moves once stopped";
        EXPECT_EQ(events, (std::vector<std::string>{"start", "stop"}));

        // Play left the range at 2 to 3; Reset brings back the whole clip and its first frame.
        a->Reset();
        EXPECT_EQ(a->StartFrame(), 1);
        EXPECT_EQ(a->StopFrame(), 3);
        EXPECT_EQ(Shown(a), kRed);
        a->Seek(3);
        EXPECT_EQ(Shown(a), kBlue);
        EXPECT_FALSE(a->Active());
        a->Free();
    }
}

TEST_F(Animate, OnlyThePlayerThreadKeepsMovingWhileTheProgramIsBusy) {
    for (bool timers : {false, true}) {
        TAnimate* a = NewAnimate();
        a->SetTimers(timers);
        a->SetFileName(clip);
        a->SetActive(true);
        platform::testing::RunUntilIdle();
        // A long call on the user-interface thread: no messages are handled meanwhile.
        Sleep(150);
        // 150 ms crosses one frame boundary, at 100, and not the next, so a clip that kept moving
        // shows green. PixelAt is called directly because Shown would handle the waiting messages
        // and let the window timer catch up.
        EXPECT_EQ(PixelAt(a->Handle(), POINT{2, 2}), timers ? kRed : kGreen)
            << (timers ? "window timer" : "player thread");
        a->Free();
    }
}

TEST_F(Animate, BadClipsAndFramesAreRefused) {
    std::string notAClip = folder + "nota.avi";
    std::ofstream(notAClip) << "RIFF but not a clip";
    TAnimate* a = NewAnimate();
    for (const std::string& name : {notAClip, folder + "missing.avi", std::string()}) {
        // Naming a file while the control is closed raises nothing; the error comes from opening
        // or from starting to play. Both must leave the control closed, so the next name starts
        // from the same state.
        a->SetFileName(name);
        EXPECT_THROW(a->SetOpen(true), EInvalidOperation) << name;
        EXPECT_FALSE(a->Open());
        EXPECT_EQ(a->FrameCount(), 0);
        EXPECT_THROW(a->SetActive(true), EInvalidOperation) << name;
        EXPECT_FALSE(a->Active());
    }
    a->SetFileName(clip);
    a->SetOpen(true);
    // Against frames 1 to 3: a start before the first frame, an end past the last, and a range
    // running backwards.
    struct {
        int from, to;
    } bad[] = {{0, 2}, {2, 4}, {3, 2}};
    for (auto b : bad) {
        EXPECT_THROW(a->Play(b.from, b.to, 1), EInvalidOperation) << b.from << ".." << b.to;
        EXPECT_FALSE(a->Active());
    }
    EXPECT_THROW(a->SetStopFrame(4), EInvalidOperation);
    EXPECT_THROW(a->Seek(0), EInvalidOperation);

    // A new file name closes the old clip and opens the new one.
    int closed = 0;
    a->OnClose = [&](TObject*) { ++closed; };
    // The control is open here, so the new name is opened at once and SetFileName itself raises.
    // The old clip is already closed by then, which is why OnClose has counted once.
    EXPECT_THROW(a->SetFileName(notAClip), EInvalidOperation);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(a->Open());
}

TEST_F(Animate, AnimationAndMediaPlayerAreReadFromAFormStream) {
    std::string text = "object Form1: TForm\n"
                       "  object AnimeECF: TAnimate\n"
                       "    Left = 8\n    Top = 8\n    Width = 137\n    Height = 28\n"
                       "    AutoSize = False\n    Transparent = False\n"
                       "    FileName = '" +
                       clip +
                       "'\n"
                       "    Open = True\n    StartFrame = 2\n    StopFrame = 3\n    Repetitions = 1\n"
                       "    Active = True\n"
                       "  end\n"
                       "  object MediaPlayer1: TMediaPlayer\n"
                       "    Left = 8\n    Top = 40\n    Width = 253\n    Height = 30\n"
                       "    DeviceType = dtAVIVideo\n    Visible = False\n"
                       "    VisibleButtons = [btPlay, btPause, btStop]\n"
                       "    FileName = 'Arquivos\\Ecfcom.avi'\n"
                       "    Display = AnimeECF\n"
                       "  end\n"
                       "end\n";
    form->Hide();
    ReadComponentFromText(text, form);
    form->Show();
    auto* a = dynamic_cast<TAnimate*>(form->FindComponent("AnimeECF"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Width(), 137);
    EXPECT_TRUE(a->Open());
    EXPECT_TRUE(a->Active());
    EXPECT_EQ(a->FrameCount(), 3);
    EXPECT_EQ(Shown(a), COLORREF(ColorToRGB(clBtnFace))) << "centred: the corner is background";
    // The frame starts at ((137 - 8) / 2, (28 - 6) / 2), about (64, 11), so (68, 14) lies within
    // it.
    EXPECT_EQ(Shown(a, POINT{68, 14}), kGreen) << "plays from frame 2";
    Advance(100);
    EXPECT_EQ(Shown(a, POINT{68, 14}), kBlue);
    // One repetition of frames 2 to 3 lasts 200 ms, so this second step ends it.
    Advance(100);
    EXPECT_FALSE(a->Active());

    auto* player = dynamic_cast<TMediaPlayer*>(form->FindComponent("MediaPlayer1"));
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->Visible());
    EXPECT_EQ(player->DeviceType(), dtAVIVideo);
    EXPECT_EQ(player->VisibleButtons(), (TButtonSet{btPlay, btPause, btStop}));
    EXPECT_EQ(player->FileName(), "Arquivos\\Ecfcom.avi");
    EXPECT_EQ(player->Display(), a);
    EXPECT_TRUE(player->AutoRewind());
    EXPECT_EQ(player->Mode(), mpNotReady);
    // The animation is freed while the player still names it as its display; the player has to
    // drop the pointer or it would dangle.
    a->Free();
    EXPECT_EQ(player->Display(), nullptr) << "the display is forgotten when it goes";
}

} // namespace
