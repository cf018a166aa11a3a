/*
 * Checks the platform clock in virtual and in real mode: reading time, sleeping, waiting on events
 * and handing work to the main thread. The fixture puts ticks at 0 and the wall clock at a fixed
 * date; the test body then is the main thread and moves time by Advance, Sleep or a timed wait.
 * Workers come from StartWorker, and their ticks run on the main thread when it serves its queue.
 * The queue and the clock mode are shared between tests, so TearDown puts both back. The tests
 * after the fixture's use real time and plain threads.
 */
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace clk = platform::clock;

namespace {

constexpr int64_t kWallStart = 1'700'000'000'000;

// A thread announced to the clock the way TThread announces its own.
std::thread StartWorker(std::function<void()> body) {
    // Taken on the calling thread, so the clock has a record of the worker before the test goes on
    // to Advance, even if the system has not run the new thread yet. The worker hands the record
    // back in EnterThread before its body sleeps or waits.
    auto record = clk::ExpectThread();
    return std::thread([record = std::move(record), body = std::move(body)]() mutable {
        clk::EnterThread(std::move(record));
        body();
    });
}

class VirtualClock : public ::testing::Test {
protected:
    void SetUp() override { clk::UseVirtualClock(kWallStart); }
    void TearDown() override {
        // An item left in the queue would make a later test's EXPECT_FALSE(RunPending()) fail.
        clk::RunPending();
        // A waker may capture locals of the test body by reference, as
        // WakerIsCalledWhenWorkArrives does, and those are gone by now.
        clk::SetMainThreadWaker(nullptr);
        clk::UseRealClock();
    }
};

} // namespace

TEST_F(VirtualClock, StartsAtZeroAndMovesOnlyWhenTold) {
    EXPECT_TRUE(clk::IsVirtual());
    EXPECT_EQ(clk::NowMs(), 0);
    EXPECT_EQ(clk::WallMs(), kWallStart);
    clk::Advance(1500);
    EXPECT_EQ(clk::NowMs(), 1500);
    EXPECT_EQ(clk::TickCount(), 1500u);
    EXPECT_EQ(clk::WallMs(), kWallStart + 1500);
    clk::Advance(-10);
    EXPECT_EQ(clk::NowMs(), 1500);
}

TEST_F(VirtualClock, SetWallMsChangesTheDateButNotTheTicks) {
    clk::Advance(100);
    clk::SetWallMs(86'400'000);
    EXPECT_EQ(clk::NowMs(), 100);
    EXPECT_EQ(clk::WallMs(), 86'400'000);
    clk::Advance(50);
    EXPECT_EQ(clk::WallMs(), 86'400'050);
}

TEST_F(VirtualClock, TickCountWrapsLikeGetTickCount) {
    // The cast keeps the sum in 64 bits: 2^32 + 5, which TickCount cuts to 5. In 32 bits the sum
    // would itself wrap to 5 and the clock would never pass the limit.
    clk::Advance(int64_t(0xFFFFFFFF) + 6);
    EXPECT_EQ(clk::TickCount(), 5u);
}

TEST_F(VirtualClock, SleepOnTheMainThreadJumpsTheClock) {
    clk::Sleep(250);
    EXPECT_EQ(clk::NowMs(), 250);
    clk::Sleep(0);
    EXPECT_EQ(clk::NowMs(), 250);
}

TEST_F(VirtualClock, MainThreadTimedWaitJumpsToItsDeadlineUnlessSet) {
    clk::Event manual(true, false);
    EXPECT_FALSE(manual.Wait(400));
    EXPECT_EQ(clk::NowMs(), 400);

    manual.Set();
    EXPECT_TRUE(manual.Wait(400));
    EXPECT_TRUE(manual.Wait(400)) << "a manual-reset event stays set";
    EXPECT_EQ(clk::NowMs(), 400);

    // Starts set, so the first wait takes the signal at 400 and the second runs out at 400 + 100 =
    // 500.
    clk::Event automatic(false, true);
    EXPECT_TRUE(automatic.Wait(100));
    EXPECT_FALSE(automatic.Wait(100)) << "an automatic event resets when a wait takes it";
    EXPECT_EQ(clk::NowMs(), 500);

    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
    EXPECT_EQ(clk::NowMs(), 500);
}

TEST_F(VirtualClock, WorkerSleepEndsWhenVirtualTimeReachesItsDeadline) {
    std::atomic<int64_t> wokeAt{-1};
    std::thread worker = StartWorker([&] {
        clk::Sleep(300);
        wokeAt = clk::NowMs();
    });
    clk::Advance(299);
    EXPECT_EQ(wokeAt.load(), -1);
    // The value is read with no join in between, so Advance may return only after the woken worker
    // has stored its time.
    clk::Advance(1);
    EXPECT_EQ(wokeAt.load(), 300);
    worker.join();
}

TEST_F(VirtualClock, WorkersWakeInDeadlineOrderAtTheirOwnTimes) {
    std::mutex m;
    std::vector<std::pair<std::string, int64_t>> log;
    auto sleeper = [&](std::string name, std::vector<uint32_t> naps) {
        // Name and naps are copied because they end when sleeper returns, while the thread runs
        // on; m and log outlive the joins.
        return StartWorker([&, name, naps] {
            for (uint32_t nap : naps) {
                clk::Sleep(nap);
                std::lock_guard lk(m);
                log.emplace_back(name, clk::NowMs());
            }
        });
    };
    std::thread a = sleeper("a", {30, 30, 30});
    std::thread b = sleeper("b", {20, 50});
    // One Advance has to stop at each deadline in turn: a sleeps to 30, 60 and 90, b to 20 and 70.
    clk::Advance(1000);
    a.join();
    b.join();
    std::vector<std::pair<std::string, int64_t>> expected{
        {"b", 20}, {"a", 30}, {"a", 60}, {"b", 70}, {"a", 90}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(clk::NowMs(), 1000);
}

// A worker that waits an interval and hands each tick to the main thread, as a threaded timer does.
TEST_F(VirtualClock, ThreadedTimerGivesTheSameTicksForTheSameAdvanceEveryRun) {
    for (int run = 0; run < 200; ++run) {
        clk::UseVirtualClock(kWallStart);
        clk::Event stop(true, false);
        std::vector<int64_t> ticks;
        std::thread worker = StartWorker([&] {
            // SendToMainThread blocks the worker until its tick has run, so ticks needs no lock
            // and NowMs is read before the next wait begins.
            while (!stop.Wait(100))
                clk::SendToMainThread([&] { ticks.push_back(clk::NowMs()); });
        });
        clk::Advance(1000);
        ASSERT_EQ(ticks.size(), 10u) << "run " << run;
        EXPECT_EQ(ticks.front(), 100);
        EXPECT_EQ(ticks.back(), 1000);
        // Reaches 1250, past the ticks at 1100 and 1200; the next wait would end at 1300, so Set
        // has to end it.
        clk::Advance(250);
        ASSERT_EQ(ticks.size(), 12u) << "run " << run;
        stop.Set();
        worker.join();
        EXPECT_EQ(clk::NowMs(), 1250);
    }
}

TEST_F(VirtualClock, SleepOnTheMainThreadRunsNoQueuedWork) {
    int ticks = 0;
    clk::Event stop(true, false);
    std::thread worker = StartWorker([&] {
        while (!stop.Wait(100))
            clk::SendToMainThread([&] { ++ticks; });
    });
    clk::Sleep(1000);
    EXPECT_EQ(ticks, 0) << "the worker is blocked handing over its first tick";
    EXPECT_EQ(clk::NowMs(), 1000);
    EXPECT_TRUE(clk::RunPending());
    EXPECT_EQ(ticks, 1);
    stop.Set();
    worker.join();
}

TEST_F(VirtualClock, WorkerWaitEndsWhenTheMainThreadSetsTheEvent) {
    clk::Event go(false, false);
    std::atomic<int> result{-1};
    std::thread worker = StartWorker([&] { result = go.Wait(5000) ? 1 : 0; });
    clk::Advance(100);
    EXPECT_EQ(result.load(), -1);
    go.Set();
    // Moves no time, but lets the worker woken by Set store its result before it is read.
    clk::Advance(0);
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(clk::NowMs(), 100);
    worker.join();
}

TEST_F(VirtualClock, MainThreadWaitIsSatisfiedByAWorkerAtTheWorkersTime) {
    struct Case {
        int64_t workerDelay;
        int64_t mainTimeout;
        bool expectSignal;
        int64_t expectNow;
    };
    // The earlier of the two times decides: 200 before 1000 signals, -1 waits without limit until
    // 700, and 300 before 900 times out.
    for (Case c : {Case{200, 1000, true, 200}, Case{700, -1, true, 700}, Case{900, 300, false, 300}}) {
        clk::UseVirtualClock(kWallStart);
        clk::Event e(true, false);
        std::thread worker = StartWorker([&] {
            clk::Sleep(static_cast<uint32_t>(c.workerDelay));
            e.Set();
        });
        EXPECT_EQ(e.Wait(c.mainTimeout), c.expectSignal) << c.workerDelay << " " << c.mainTimeout;
        EXPECT_EQ(clk::NowMs(), c.expectNow);
        // In the third case the worker sleeps until 900 while the clock stands at 300; without
        // this step join would wait for ever.
        clk::Advance(1000);
        worker.join();
    }
}

TEST_F(VirtualClock, WakerIsCalledWhenWorkArrives) {
    std::atomic<int> wakes{0};
    clk::SetMainThreadWaker([&] { ++wakes; });
    std::thread worker = StartWorker([&] { clk::PostToMainThread([] {}); });
    worker.join();
    EXPECT_EQ(wakes.load(), 1);
    EXPECT_TRUE(clk::RunPending());
    EXPECT_FALSE(clk::RunPending());
}

TEST(MainThreadQueue, SendRunsOnTheMainThreadAndRaisesItsErrorInTheSender) {
    ASSERT_TRUE(clk::IsMainThread());
    clk::Event finished(true, false);
    std::atomic<bool> ranOnMain{false};
    std::string caught;
    std::thread worker([&] {
        EXPECT_FALSE(clk::IsMainThread());
        EXPECT_FALSE(clk::RunPending()) << "only the main thread runs the queue";
        clk::SendToMainThread([&] { ranOnMain = clk::IsMainThread(); });
        try {
            clk::SendToMainThread([] { throw std::runtime_error("tick failed"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        finished.Set();
    });
    // Serves the queue while it waits; a plain Wait would leave the worker blocked in
    // SendToMainThread and finished never set.
    EXPECT_TRUE(clk::WaitAndServe(finished, -1));
    worker.join();
    EXPECT_TRUE(ranOnMain.load());
    EXPECT_EQ(caught, "tick failed");
}

TEST(MainThreadQueue, SendOnTheMainThreadRunsDirectly) {
    int ran = 0;
    clk::SendToMainThread([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(clk::RunPending());
}

TEST(RealClock, TimedWaitsTimeOutAndSetWakesAWaiter) {
    ASSERT_FALSE(clk::IsVirtual());
    clk::Event e(false, false);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.Wait(20));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));

    std::thread setter([&] {
        clk::Sleep(5);
        e.Set();
    });
    EXPECT_TRUE(e.Wait(-1));
    setter.join();
    EXPECT_FALSE(e.Wait(0)) << "automatic reset";

    int64_t before = clk::NowMs();
    clk::Sleep(10);
    EXPECT_GE(clk::NowMs() - before, 9);
}

TEST(RealClock, WallClockIsNearTheSystemsLocalTime) {
    using namespace std::chrono;
    int64_t utc = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    int64_t diff = clk::WallMs() - utc;
    // WallMs counts local time, so it may differ from UTC by the zone offset, which stays within
    // 14 hours.
    EXPECT_LE(std::abs(diff), 15 * 3'600'000) << "within a time-zone offset";
}
