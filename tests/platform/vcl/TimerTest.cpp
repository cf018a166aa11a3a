// Timers tick on the message loop at their interval of the platform clock.
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/VclFixture.h"

using namespace vcl;
using vcltest::VclTest;

namespace {

// Tick times are kept as milliseconds since SetUp ended, so the expected lists read as offsets
// from the moment the timer was armed.
class Timer : public VclTest {
protected:
    void SetUp() override {
        VclTest::SetUp();
        timer = new TTimer(Application);
        timer->SetInterval(100);
        timer->SetOnTimer([this](TObject* sender) {
            EXPECT_EQ(sender, timer);
            ticks.push_back(platform::clock::NowMs() - start);
            // Runs after the tick is recorded, so a hook that throws still leaves its tick in the
            // list.
            if (onTick)
                onTick();
        });
        start = platform::clock::NowMs();
    }
    void Advance(int ms) { platform::user::AdvanceAndPump(ms); }
    TTimer* timer = nullptr;
    std::vector<int64_t> ticks;
    std::function<void()> onTick;
    int64_t start = 0;
};

} // namespace

TEST_F(Timer, TicksEveryIntervalWhileEnabled) {
    Advance(350);
    EXPECT_EQ(ticks, (std::vector<int64_t>{100, 200, 300}));
    timer->SetEnabled(false);
    Advance(500);
    EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(Timer, SwitchingItOnAgainStartsTheIntervalAfresh) {
    Advance(150);
    timer->SetEnabled(false);
    timer->SetEnabled(true);
    // Were the interval restarted by disabling and enabling at 150, the next tick falls at 250,
    // not at the 200 of the old rhythm.
    timer->SetEnabled(true); // no change: the interval runs on
    Advance(150);
    EXPECT_EQ(ticks, (std::vector<int64_t>{100, 250}));
    // Set at 300, the new interval counts from there: 340 and 380 fit before 400, 420 does not.
    timer->SetInterval(40);
    Advance(100);
    EXPECT_EQ(ticks, (std::vector<int64_t>{100, 250, 340, 380}));
}

TEST_F(Timer, WithoutAHandlerOrIntervalNothingIsScheduled) {
    timer->SetOnTimer(nullptr);
    Advance(300);
    // A tick would leave -1 in the list, so an empty list covers both halves of the test.
    timer->SetOnTimer([this](TObject*) { ticks.push_back(-1); });
    timer->SetInterval(0);
    Advance(300);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(Timer, AnExceptionInTheHandlerIsShownAndTheTimerGoesOn) {
    onTick = [] { throw EInvalidOperation("Tick failed"); };
    Advance(250);
    EXPECT_EQ(ticks.size(), 2u);
    ASSERT_EQ(boxes.size(), 2u);
    // The box shows the exception's text with a full stop added.
    EXPECT_EQ(boxes[0].text, "Tick failed.");
}

TEST_F(Timer, FreeingTheTimerStopsIt) {
    Advance(100);
    timer->Free();
    Advance(300);
    EXPECT_EQ(ticks.size(), 1u);
}
