#include "platform/rtl/Resources.h"
#include "tests/platform/controls/AviBuilder.h"
#include "tests/platform/controls/ControlsTest.h"

#include <fstream>
#include <unistd.h>

using namespace ctltest;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

// A 4x3 clip of solid frames at 10 frames a second, by palette index (0 red, 1 green, 2 blue, 3 white).
std::vector<uint8_t> Clip(std::initializer_list<uint8_t> frames) {
    avitest::Spec s;
    for (uint8_t index : frames) {
        s.frames.push_back(avitest::SolidRle(4, 3, index));
    }
    return avitest::Build(s);
}

class AnimateTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        path_ = ::testing::TempDir() + "clipe_" + std::to_string(getpid()) + ".avi";
        Write(Clip({0, 1, 2}));
    }
    void TearDown() override {
        ControlsTest::TearDown();
        unlink(path_.c_str());
    }
    void Write(const std::vector<uint8_t>& bytes) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    HWND Animation(DWORD style, int w = 40, int h = 30) {
        Host();
        HWND a = Control(ANIMATE_CLASSA, "", style, 10, 10, w, h, 80);
        Notes().clear();
        return a;
    }
    // The colour the middle of the clip shows on the screen.
    static uint32_t Shown(HWND a, POINT clipAt = {0, 0}) {
        return ClientPixel(a, clipAt.x + 2, clipAt.y + 1);
    }

    std::string path_;
};

} // namespace

TEST_F(AnimateTest, TimerAnimationShowsAFrameAtEachTickOfTheClock) {
    HWND a = Animation(ACS_TIMER);
    ASSERT_TRUE(Animate_Open(a, path_.c_str()));
    RECT r;
    GetClientRect(a, &r);
    EXPECT_EQ(r.right, 4) << "without ACS_CENTER the control takes the clip's size";
    EXPECT_EQ(r.bottom, 3);
    Pump();
    EXPECT_EQ(Shown(a), kRed) << "the first frame shows at once";
    EXPECT_FALSE(Animate_IsPlaying(a));

    ASSERT_TRUE(Animate_Play(a, 0, -1, 1));
    EXPECT_TRUE(Animate_IsPlaying(a));
    EXPECT_EQ(Codes(80), std::vector<int>{ACN_START});
    std::vector<uint32_t> seen;
    for (int i = 0; i < 3; ++i) {
        Advance(100);
        seen.push_back(Shown(a));
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{kGreen, kBlue, kBlue}));
    EXPECT_FALSE(Animate_IsPlaying(a));
    EXPECT_EQ(Codes(80), (std::vector<int>{ACN_START, ACN_STOP}));

    // Twice over a part of the clip.
    Notes().clear();
    Animate_Play(a, 1, 2, 2);
    EXPECT_EQ(Shown(a), kGreen);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        Advance(100);
        seen.push_back(Shown(a));
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{kBlue, kGreen, kBlue, kBlue}));
    EXPECT_EQ(Codes(80), (std::vector<int>{ACN_START, ACN_STOP}));

    // Seeking shows one frame and plays nothing.
    Notes().clear();
    EXPECT_TRUE(Animate_Seek(a, 0));
    Pump();
    EXPECT_EQ(Shown(a), kRed);
    EXPECT_FALSE(Animate_IsPlaying(a));
    EXPECT_TRUE(Codes(80).empty());
    EXPECT_FALSE(Animate_Play(a, 5, -1, 1)) << "no such frame";
}

TEST_F(AnimateTest, PlayerThreadKeepsTheClipMovingWhileTheUserInterfaceThreadIsBusy) {
    HWND a = Animation(0);
    ASSERT_TRUE(Animate_Open(a, path_.c_str()));
    ASSERT_TRUE(Animate_Play(a, 0, -1, -1));
    Pump();
    EXPECT_EQ(Shown(a), kRed);
    // The user-interface thread handles no messages while it sleeps; the clip's own thread paints.
    std::vector<uint32_t> seen;
    for (int i = 0; i < 4; ++i) {
        platform::clock::Sleep(100);
        seen.push_back(Shown(a));
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{kGreen, kBlue, kRed, kGreen})) << "for ever, from the start again";
    EXPECT_TRUE(Animate_IsPlaying(a));
    EXPECT_TRUE(Animate_Stop(a));
    EXPECT_FALSE(Animate_IsPlaying(a));
    EXPECT_EQ(Codes(80), (std::vector<int>{ACN_START, ACN_STOP}));
    platform::clock::Sleep(300);
    EXPECT_EQ(Shown(a), kGreen) << "a stopped clip keeps its frame";

    // Played once, it stops by itself and says so once the loop runs again.
    Notes().clear();
    Animate_Play(a, 0, 2, 1);
    platform::clock::Sleep(500);
    EXPECT_EQ(Shown(a), kBlue);
    Pump();
    EXPECT_FALSE(Animate_IsPlaying(a));
    EXPECT_EQ(Codes(80), (std::vector<int>{ACN_START, ACN_STOP}));

    // A window shown above the clip is not painted over.
    Animate_Play(a, 0, -1, -1);
    RECT at;
    GetWindowRect(a, &at);
    HWND cover = CreateWindowExA(WS_EX_TOPMOST, "Host", "", WS_POPUP | WS_VISIBLE, at.left, at.top, 2, 2,
                                 nullptr, nullptr, nullptr, nullptr);
    Pump();
    const uint32_t covered = ClientPixel(cover, 1, 1);
    platform::clock::Sleep(100);
    EXPECT_EQ(ClientPixel(cover, 1, 1), covered);
    EXPECT_EQ(Shown(a), kGreen) << "the uncovered part moves on";
    DestroyWindow(cover);
    Animate_Stop(a);

    // Destroying a playing control stops its thread.
    Animate_Play(a, 0, -1, -1);
    platform::clock::Sleep(50);
    DestroyWindow(a);
    platform::clock::Sleep(300);
}

TEST_F(AnimateTest, CentredTransparentClipShowsTheParentsBackgroundAroundAndThrough) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    HostColour(yellow);
    Write(Clip({3, 0}));
    HWND a = Animation(ACS_CENTER | ACS_TRANSPARENT, 40, 30);
    ASSERT_TRUE(Animate_Open(a, path_.c_str()));
    Pump();
    RECT r;
    GetClientRect(a, &r);
    EXPECT_EQ(r.right, 40) << "a centred clip leaves the control its size";
    const POINT at = {18, 13};
    EXPECT_EQ(ClientPixel(a, 1, 1), 0xFFFF00u);
    // The first frame's top-left colour is the transparent one: it shows the background colour the
    // parent sets with its brush.
    EXPECT_EQ(Shown(a, at), 0xFFFF00u);
    Animate_Seek(a, 1);
    Pump();
    EXPECT_EQ(Shown(a, at), kRed);
    EXPECT_EQ(ClientPixel(a, 39, 29), 0xFFFF00u);
    HostColour(nullptr);
    DestroyWindow(a);
    DeleteObject(yellow);
}

TEST_F(AnimateTest, OpensFromResourcesAutoplaysAndRefusesBadFiles) {
    platform::res::Add("AVI", "#300", Clip({2, 1}));
    HWND a = Animation(ACS_TIMER | ACS_AUTOPLAY);
    ASSERT_TRUE(SendMessageA(a, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(300))));
    EXPECT_TRUE(Animate_IsPlaying(a)) << "ACS_AUTOPLAY plays on opening";
    EXPECT_EQ(Codes(80), std::vector<int>{ACN_START});
    Pump();
    EXPECT_EQ(Shown(a), kBlue);
    Advance(100);
    EXPECT_EQ(Shown(a), kGreen);

    // A damaged file closes the clip and is refused; so is a missing one.
    std::vector<uint8_t> bad = Clip({0});
    bad.resize(bad.size() / 2);
    Write(bad);
    EXPECT_FALSE(Animate_Open(a, path_.c_str()));
    EXPECT_FALSE(Animate_IsPlaying(a));
    EXPECT_FALSE(Animate_Play(a, 0, -1, 1)) << "nothing to play";
    EXPECT_FALSE(Animate_Open(a, (path_ + ".nada").c_str()));
    EXPECT_FALSE(SendMessageA(a, ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(301))));
    EXPECT_TRUE(Animate_Close(a));
}
