// The threaded timer: ticks on the user-interface thread once per interval, pauses and resumes, and is
// freed safely with a tick on its way, inside its own tick and while the application terminates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Clock.h"
#include "platform/testing/PlatformTest.h"
#include "platform/vcl/Forms.h"
#include "skin/core/acThdTimer.h"

namespace {

using platform::testing::Advance;
using skin::TacThreadedTimer;

// Drives the threaded timer through the platform's test clock and compares the times at which its
// handler runs. Advance moves time on and lets ticks reach the user-interface thread, while Sleep
// lets a worker queue a tick that is not yet delivered. That difference makes it possible to free
// or disable a timer between the two moments. Termination is checked apart from the rest, in a
// child process.
int64_t Now() {
    return platform::clock::NowMs();
}

class ThreadedTimer : public platform::testing::PlatformTest {
protected:
    // The ticks use the application; its window goes with the platform's reset.
    void TearDown() override {
        vcl::DoneApplication();
        PlatformTest::TearDown();
    }
    // A timer of the given interval that records the time of each tick.
    TacThreadedTimer* Recording(unsigned interval) {
        // There is no owner, so the test that calls this must free the timer, and must do so
        // before the fixture's tick list goes away.
        auto* timer = new TacThreadedTimer(nullptr);
        timer->SetInterval(interval);
        timer->SetOnTimer([this](vcl::TObject*) { ticks.push_back(Now()); });
        return timer;
    }
    std::vector<int64_t> ticks;
};

TEST_F(ThreadedTimer, TicksOncePerIntervalWithTheTimerAsSender) {
    auto* timer = new TacThreadedTimer(nullptr);
    EXPECT_TRUE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 1000u);
    EXPECT_EQ(timer->ThreadPriority(), vcl::tpNormal);
    EXPECT_EQ(timer->BoundOwner(), nullptr);
    std::vector<vcl::TObject*> senders;
    timer->SetInterval(40);
    timer->SetOnTimer([&](vcl::TObject* sender) {
        EXPECT_TRUE(platform::clock::IsMainThread());
        senders.push_back(sender);
        ticks.push_back(Now());
    });
    // 200 ms at an interval of 40 gives exactly five ticks, the last at the very end of the span.
    Advance(200);
    EXPECT_EQ(ticks, (std::vector<int64_t>{40, 80, 120, 160, 200}));
    EXPECT_EQ(senders, std::vector<vcl::TObject*>(5, timer));
    timer->Free();
}

TEST_F(ThreadedTimer, WithoutAHandlerItNeverTicks) {
    int routed = 0;
    auto* timer = new TacThreadedTimer(nullptr);
    timer->SetInterval(10);
    Advance(100);
    // Setting and clearing the handler with no time in between must leave no wait behind that
    // could still tick.
    timer->SetOnTimer([&](vcl::TObject*) { ++routed; });
    timer->SetOnTimer(nullptr);
    Advance(100);
    EXPECT_EQ(routed, 0);
    timer->Free();
}

// Each way of pausing stops the ticks without ending the worker; resuming waits a full interval.
TEST_F(ThreadedTimer, PausesAndResumesByIntervalEnabledAndHandler) {
    struct Case {
        const char* name;
        std::function<void(TacThreadedTimer*)> pause;
        std::function<void(TacThreadedTimer*)> resume;
    };
    auto handler = [this](vcl::TObject*) { ticks.push_back(Now()); };
    const std::vector<Case> cases = {
        {"Interval 0", [](TacThreadedTimer* t) { t->SetInterval(0); },
         [](TacThreadedTimer* t) { t->SetInterval(50); }},
        {"Enabled", [](TacThreadedTimer* t) { t->SetEnabled(false); },
         [](TacThreadedTimer* t) { t->SetEnabled(true); }},
        {"OnTimer", [](TacThreadedTimer* t) { t->SetOnTimer(nullptr); },
         [handler](TacThreadedTimer* t) { t->SetOnTimer(handler); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ticks.clear();
        // The clock is not reset between cases, so the ticks are later made relative to this
        // start.
        const int64_t start = Now();
        TacThreadedTimer* timer = Recording(50);
        Advance(120);
        c.pause(timer);
        Advance(200);
        c.resume(timer);
        Advance(110);
        for (int64_t& tick : ticks)
            tick -= start;
        // Ticks come at 50 and 100, the pause begins at 120 and ends at 320. The wait then starts
        // afresh, giving 370 and 420; the 20 ms already waited before the pause are not credited.
        EXPECT_EQ(ticks, (std::vector<int64_t>{50, 100, 370, 420}));
        EXPECT_TRUE(timer->HasThread());
        timer->Free();
    }
}

TEST_F(ThreadedTimer, ANewIntervalTakesEffectFromTheNextWait) {
    TacThreadedTimer* timer = Recording(100);
    Advance(30);
    timer->SetInterval(40);
    Advance(190);
    // The change at 30 leaves the running wait of 100 alone. After it the new interval applies:
    // 140, 180 and 220, which is also the end of the 30 + 190 ms.
    EXPECT_EQ(ticks, (std::vector<int64_t>{100, 140, 180, 220}));
    timer->Free();
}

// Counts calls of TimerTick, the virtual method that a tick reaches when Route is true; with
// false, an enabled timer without a handler leaves the count at 0.
class TBoundTimer : public TacThreadedTimer {
public:
    TBoundTimer(vcl::TComponent* AOwner, bool Route) : TacThreadedTimer(AOwner, Route) {}
    int Ticks = 0;

protected:
    void TimerTick() override { ++Ticks; }
};

TEST_F(ThreadedTimer, ABoundTimerStartsDisabledAndRoutesItsTicksWhenAsked) {
    auto* owner = new vcl::TComponent(nullptr);
    auto* routed = new TBoundTimer(owner, true);
    auto* plain = new TBoundTimer(owner, false);
    for (TBoundTimer* timer : {routed, plain}) {
        EXPECT_FALSE(timer->Enabled());
        EXPECT_EQ(timer->BoundOwner(), owner);
        timer->SetInterval(20);
    }
    Advance(100);
    EXPECT_EQ(routed->Ticks, 0);
    routed->SetEnabled(true);
    plain->SetEnabled(true);
    Advance(100);
    // 100 ms at an interval of 20 makes five ticks, counted from the moment of enabling and not
    // from the idle 100 ms before.
    EXPECT_EQ(routed->Ticks, 5);
    EXPECT_EQ(plain->Ticks, 0);
    // The owner frees both with their workers.
    owner->Free();
}

TEST_F(ThreadedTimer, FreedWithATickOnItsWayTheTickDoesNothing) {
    TacThreadedTimer* timer = Recording(50);
    // A sleeping user-interface thread lets the worker time out and queue its tick without running it.
    platform::clock::Sleep(60);
    timer->Free();
    Advance(200);
    EXPECT_TRUE(ticks.empty());
}

TEST_F(ThreadedTimer, DisabledWithATickOnItsWayTheTickDoesNothing) {
    TacThreadedTimer* timer = Recording(50);
    platform::clock::Sleep(60);
    // The tick due at 50 is already queued at 60, so being disabled must be checked when the tick
    // is delivered, too.
    timer->SetEnabled(false);
    Advance(200);
    EXPECT_TRUE(ticks.empty());
    timer->SetEnabled(true);
    Advance(50);
    // 60 + 200 ms pass before enabling at 260, and a full interval of 50 leads to 310.
    EXPECT_EQ(ticks, std::vector<int64_t>{310});
    timer->Free();
}

TEST_F(ThreadedTimer, FreedInsideItsOwnTickNeitherHangsNorTicksAgain) {
    auto* owner = new vcl::TComponent(nullptr);
    auto* timer = new TacThreadedTimer(owner);
    timer->SetInterval(30);
    int count = 0;
    timer->SetOnTimer([&](vcl::TObject*) {
        ++count;
        // Freeing the owner destroys the timer while its handler is still running, so the timer
        // must neither wait for this tick to finish nor touch itself afterwards.
        owner->Free();
    });
    Advance(300);
    // 300 ms would have room for ten ticks at an interval of 30.
    EXPECT_EQ(count, 1);
}

// Two timers due at the same moment: the first tick frees the other, whose tick is already queued.
TEST_F(ThreadedTimer, ATickThatFreesAnotherTimerWithAQueuedTick) {
    TacThreadedTimer* timers[2] = {};
    int count = 0;
    for (int i = 0; i < 2; ++i) {
        timers[i] = new TacThreadedTimer(nullptr);
        timers[i]->SetInterval(50);
    }
    // The handlers are set after both timers exist, with no time passing in between, so both waits
    // end at 50.
    for (int i = 0; i < 2; ++i) {
        timers[i]->SetOnTimer([&, i](vcl::TObject*) {
            ++count;
            // Whichever timer ticks first frees the other and then, as its last step, itself.
            // FreeAndNil also clears the shared array, which the checks below rely on.
            vcl::FreeAndNil(timers[1 - i]);
            vcl::FreeAndNil(timers[i]);
        });
    }
    Advance(200);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(timers[0], nullptr);
    EXPECT_EQ(timers[1], nullptr);
}

TEST_F(ThreadedTimer, AnErrorInTheHandlerIsReportedAndTheTimerGoesOn) {
    int count = 0;
    auto* timer = new TacThreadedTimer(nullptr);
    timer->SetInterval(50);
    timer->SetOnTimer([&](vcl::TObject*) {
        // The first tick alone throws; the second, at 100, shows that the worker survived the
        // error.
        if (++count == 1)
            throw vcl::Exception("Tick failed");
    });
    std::vector<vcl::TObject*> reported;
    vcl::Application->OnException = [&](vcl::TObject* sender, vcl::Exception*) {
        reported.push_back(sender);
    };
    Advance(100);
    vcl::Application->OnException = nullptr;
    EXPECT_EQ(count, 2);
    // The error must reach the application's handler with the timer as its sender.
    EXPECT_EQ(reported, std::vector<vcl::TObject*>{timer});
    timer->Free();
}

// Termination cannot be undone in a process, so these run in a child process; it exits 0 when every
// check held and prints the first that did not.
[[noreturn]] void ExitWith(const std::string& failure) {
    if (!failure.empty())
        std::fprintf(stderr, "%s\n", failure.c_str());
    // _Exit ends the child at once, without running destructors or exit handlers that could wait
    // for a worker.
    std::_Exit(failure.empty() ? 0 : 1);
}

std::string TerminationScenario() {
    int before = 0;
    auto* running = new TacThreadedTimer(nullptr);
    running->SetInterval(50);
    running->SetOnTimer([&](vcl::TObject*) { ++before; });
    Advance(60);
    if (before != 1)
        return "the timer did not tick before termination";
    vcl::Application->Terminate();
    vcl::Application->ProcessMessages();
    if (!vcl::Application->Terminated())
        return "the application is not terminating";
    // Six more ticks would fit into this span if the timer were still running.
    Advance(300);
    if (before != 1)
        return "a tick ran after termination";

    int late = 0;
    auto* made = new TacThreadedTimer(nullptr);
    if (made->HasThread() || made->Enabled() || made->Interval() != 0)
        return "a timer made while terminating has a thread, is enabled or has an interval";
    // Each of these setters could start a worker on an ordinary timer; after termination none of
    // them may.
    made->SetInterval(10);
    made->SetEnabled(true);
    made->SetThreadPriority(vcl::tpHigher);
    made->SetOnTimer([&](vcl::TObject*) { ++late; });
    Advance(100);
    if (late != 0 || made->HasThread())
        return "a timer made while terminating ticked";
    made->Free();
    // This timer was started before termination, so freeing it must still return and not wait for
    // a tick that will no longer be delivered.
    running->Free();
    return "";
}

TEST(ThreadedTimerTermination, NoTickAfterTerminationAndATimerMadeThenHasNoThread) {
    // In this style the child runs the test program anew up to the statement below, so it does not
    // inherit the state of threads already running. It needs its own StartPlatform, as this test
    // has no fixture.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::testing::StartPlatform();
            ExitWith(TerminationScenario());
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
