#include "platform/testing/RepaintLoop.h"
#include "platform/testing/PlatformTest.h"
#include "platform/testing/SpyWindow.h"
#include "platform/win32/win32.h"

#include <string>

namespace platform::testing {
namespace {

// What a window does that may repaint it again and again. Setting a region repaints the frame, so a
// window that sets one each time it paints paints for ever.
enum class Habit { Quiet, RegionOnPaint, RegionOnTimer };

class RepaintLoops : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        ASSERT_TRUE(WindowSpy::Register());
        WindowSpy::Get().handler = Act;
    }
    void TearDown() override {
        WindowSpy::Get().Reset();
        PlatformTest::TearDown();
    }

    static void SetRegion(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        SetWindowRgn(hwnd, CreateRectRgn(0, 0, r.right - r.left, r.bottom - r.top), TRUE);
    }

    // A shown framed window with that habit.
    static HWND Show(Habit habit, const char* title = "A") {
        HWND w = CreateWindowExA(0, "Spy", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                                 nullptr, nullptr, nullptr);
        SetWindowLongPtrA(w, GWLP_USERDATA, static_cast<LONG_PTR>(habit));
        if (habit == Habit::RegionOnTimer) {
            SetTimer(w, 1, 100, nullptr);
        }
        return w;
    }

    static bool Act(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& r) {
        auto habit = static_cast<Habit>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (habit == Habit::RegionOnPaint && msg == WM_PAINT) {
            r = DefWindowProcA(hwnd, msg, wParam, lParam);
            SetRegion(hwnd);
            return true;
        }
        if (habit == Habit::RegionOnTimer && msg == WM_TIMER) {
            SetRegion(hwnd);
            return true;
        }
        return false;
    }
};

TEST_F(RepaintLoops, SettlesJudgesWhatHappensOnceTheQueueRested) {
    struct Case {
        Habit habit;
        RepaintLimits limits;
        bool settles;
        std::string says;
    };
    const Case cases[] = {
        {Habit::Quiet, {}, true, "WM_NCPAINT 0, SetWindowRgn 0"},
        // Painting that feeds itself is cut short and reported, instead of hanging the test.
        {Habit::RegionOnPaint, {.ncPaints = 1000, .windowRegions = 1000}, false, "never rested"},
        // Ten ticks in a second, each setting the region and so repainting the frame.
        {Habit::RegionOnTimer, {}, false, "WM_NCPAINT 10, SetWindowRgn 10: Spy 'A' 10/10"},
        {Habit::RegionOnTimer, {.ncPaints = 10, .windowRegions = 10}, true, "WM_NCPAINT 10"},
        {Habit::RegionOnTimer, {.ncPaints = 10, .windowRegions = 9}, false, "SetWindowRgn 10"},
        {Habit::RegionOnTimer, {.ncPaints = 3, .windowRegions = 3, .quietMs = 300}, true, "WM_NCPAINT 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        HWND w = Show(c.habit);
        ::testing::AssertionResult settles = RepaintSettles(c.limits);
        EXPECT_EQ(bool(settles), c.settles);
        EXPECT_NE(std::string(settles.message()).find(c.says), std::string::npos) << settles.message();
        DestroyWindow(w);
        RunUntilIdle();
    }
}

TEST_F(RepaintLoops, CounterCountsPerWindowAndLeavesNoQuitBehind) {
    HWND quiet = Show(Habit::Quiet, "Q");
    RunUntilIdle();
    {
        RepaintCounter counter(50);
        HWND looping = Show(Habit::RegionOnPaint, "L");
        RunUntilIdle();
        EXPECT_TRUE(counter.Looped());
        EXPECT_GT(counter.NcPaints(looping), 20);
        EXPECT_GT(counter.WindowRegions(looping), 20);
        EXPECT_EQ(counter.NcPaints(quiet), 0);
        EXPECT_EQ(counter.NcPaints(), counter.NcPaints(looping));
        DestroyWindow(looping);
    }
    // The quit that stopped the loop is gone with the counter: the queue serves the next test as usual.
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    RedrawWindow(quiet, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
    RepaintCounter counter;
    RunUntilIdle();
    EXPECT_EQ(counter.NcPaints(quiet), 1);
    EXPECT_FALSE(counter.Looped());
}

} // namespace
} // namespace platform::testing
