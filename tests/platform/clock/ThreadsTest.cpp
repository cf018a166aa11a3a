/*
 * Checks the thread, event and critical-section classes on top of the platform clock. Two small
 * thread classes drive the tests: one ticks at an interval until its stop event is set, the other
 * runs a function given to it. Workers reach the main thread through Synchronize, which blocks
 * them until that thread serves the queue in Advance, WaitFor or WaitAndServe. Tests that depend
 * on exact times use the virtual clock, while those on a thread's life cycle run in real time.
 */
#include "platform/rtl/Threads.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace vcl;
namespace clk = platform::clock;

namespace {

// A worker that waits an interval on its stop event and hands each tick to the main thread.
class TickThread : public TThread {
public:
    TickThread(uint32_t interval, std::vector<int64_t>& ticks)
        : TThread(true), interval_(interval), ticks_(ticks) {}
    // Sets the event first, so the wait in Execute ends at once and no virtual time has to pass.
    // The thread must be over before Stop and interval_ are destroyed, since Execute uses both. A
    // thread that never started is skipped because WaitFor throws for it.
    ~TickThread() override {
        Stop.SetEvent();
        if (!Suspended())
            WaitFor();
    }
    TSimpleEvent Stop;

protected:
    void Execute() override {
        // Only a timeout counts as a tick; a set Stop ends the loop without one.
        while (!Terminated() && Stop.WaitFor(interval_) == wrTimeout)
            Synchronize([this] { ticks_.push_back(clk::NowMs()); });
    }

private:
    uint32_t interval_;
    std::vector<int64_t>& ticks_;
};

// Runs a function as its Execute.
class FnThread : public TThread {
public:
    explicit FnThread(std::function<void(FnThread&)> body, std::atomic<bool>* destroyed = nullptr)
        : TThread(true), body_(std::move(body)), destroyed_(destroyed) {}
    // As ~TThread would, but while the body is still alive.
    ~FnThread() override {
        // WaitFor throws EThread for a thread that never started, and an exception leaving a
        // destructor would end the program. With FreeOnTerminate the object goes away by itself
        // after its run, so nobody waits for it here.
        if (!Suspended() && !FreeOnTerminate) {
            Terminate();
            WaitFor();
        }
        if (destroyed_)
            *destroyed_ = true;
    }
    using TThread::SetReturnValue;

protected:
    void Execute() override { body_(*this); }

private:
    std::function<void(FnThread&)> body_;
    std::atomic<bool>* destroyed_;
};

class VirtualTime : public ::testing::Test {
protected:
    void SetUp() override { clk::UseVirtualClock(0); }
    void TearDown() override { clk::UseRealClock(); }
};

} // namespace

TEST_F(VirtualTime, ThreadedTimerTicksOncePerIntervalEveryRun) {
    for (int run = 0; run < 200; ++run) {
        clk::UseVirtualClock(0);
        std::vector<int64_t> ticks;
        {
            // The block ends the thread before ticks is read below. With an interval of 40, time
            // 1000 gives 25 ticks, 1039 still 25, and 1040 the 26th.
            TickThread timer(40, ticks);
            timer.Start();
            clk::Advance(1000);
            ASSERT_EQ(ticks.size(), 25u) << "run " << run;
            clk::Advance(39);
            ASSERT_EQ(ticks.size(), 25u) << "run " << run;
            clk::Advance(1);
            ASSERT_EQ(ticks.size(), 26u) << "run " << run;
        }
        EXPECT_EQ(ticks.front(), 40);
        EXPECT_EQ(ticks.back(), 1040);
    }
}

TEST_F(VirtualTime, EventWaitForTimesOutOnVirtualTime) {
    TEvent automatic(nullptr, false, false, "");
    EXPECT_EQ(automatic.WaitFor(300), wrTimeout);
    EXPECT_EQ(clk::NowMs(), 300);
    automatic.SetEvent();
    EXPECT_EQ(automatic.WaitFor(300), wrSignaled);
    EXPECT_EQ(automatic.WaitFor(0), wrTimeout);

    TSimpleEvent simple;
    // Declared after simple, so it is destroyed first and its thread cannot outlive the event it
    // sets. It starts at 300 and sleeps 1000, hence 1300 below.
    FnThread setter([&](FnThread&) {
        clk::Sleep(1000);
        simple.SetEvent();
    });
    setter.Start();
    EXPECT_EQ(simple.WaitFor(), wrSignaled) << "waits without limit";
    EXPECT_EQ(clk::NowMs(), 1300);
    EXPECT_EQ(simple.WaitFor(0), wrSignaled) << "stays set";
    simple.ResetEvent();
    EXPECT_EQ(simple.WaitFor(0), wrTimeout);
}

TEST(TThreadTest, WaitForServesSynchronizeAndAnswersTheReturnValue) {
    std::vector<bool> ranOnMain;
    FnThread worker([&](FnThread& self) {
        for (int i = 0; i < 3; ++i)
            self.Synchronize([&] { ranOnMain.push_back(clk::IsMainThread()); });
        TThread::Synchronize(&self, [&] { ranOnMain.push_back(clk::IsMainThread()); });
        self.SetReturnValue(42);
    });
    worker.Start();
    EXPECT_NE(worker.ThreadID(), 0u);
    // Has to serve the queue while waiting, or the worker would stay blocked in its first
    // Synchronize. The four entries are three from the member call and one from the static one.
    EXPECT_EQ(worker.WaitFor(), 42u);
    EXPECT_EQ(ranOnMain, std::vector<bool>(4, true));
    EXPECT_TRUE(worker.Finished());
    EXPECT_EQ(worker.WaitFor(), 42u) << "a second wait returns at once";
}

TEST(TThreadTest, OnTerminateRunsOnTheMainThreadBeforeWaitForReturns) {
    std::atomic<bool> executed{false};
    bool terminatedOnMain = false;
    TObject* sender = nullptr;
    FnThread worker([&](FnThread&) { executed = true; });
    worker.OnTerminate = [&](TObject* s) {
        terminatedOnMain = clk::IsMainThread() && executed;
        sender = s;
    };
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(terminatedOnMain);
    EXPECT_EQ(sender, &worker);
}

TEST(TThreadTest, FreeOnTerminateFreesTheThreadAfterOnTerminate) {
    std::atomic<bool> destroyed{false};
    // Starts true, so the check below passes only if OnTerminate ran and found the object still
    // alive.
    std::atomic<bool> destroyedBeforeOnTerminate{true};
    clk::Event gone(true, false);
    auto* worker = new FnThread([](FnThread&) {}, &destroyed);
    worker->FreeOnTerminate = true;
    worker->OnTerminate = [&](TObject*) {
        destroyedBeforeOnTerminate = destroyed.load();
        gone.Set();
    };
    // From here the object may be deleted at any moment, so the test watches only its own locals
    // and never touches worker again.
    worker->Start();
    EXPECT_TRUE(clk::WaitAndServe(gone, -1));
    EXPECT_FALSE(destroyedBeforeOnTerminate.load());
    // The object is freed after the handler has set gone, so the flag is polled, for at least 5000
    // sleeps of 1 ms before giving up.
    for (int i = 0; i < 5000 && !destroyed; ++i)
        clk::Sleep(1);
    EXPECT_TRUE(destroyed.load());
}

TEST(TThreadTest, DestroyingARunningThreadTerminatesAndWaitsForIt) {
    std::atomic<bool> executeStarted{false};
    std::atomic<bool> executeEnded{false};
    auto worker = std::make_unique<FnThread>([&](FnThread& self) {
        executeStarted = true;
        while (!self.Terminated())
            clk::Sleep(1);
        executeEnded = true;
    });
    worker->Start();
    // A Terminate that comes before Execute makes the thread skip it, as
    // TerminatedBeforeStartSkipsExecute shows, and executeEnded would then stay false.
    while (!executeStarted)
        std::this_thread::yield();
    worker.reset();
    EXPECT_TRUE(executeEnded.load());
}

TEST(TThreadTest, AnExceptionEndsExecuteAndIsKept) {
    FnThread worker([](FnThread&) { throw std::runtime_error("boom"); });
    worker.Start();
    worker.WaitFor();
    // Must stop the test on failure, because rethrow_exception may not be given a null pointer.
    ASSERT_TRUE(worker.FatalException());
    EXPECT_THROW(std::rethrow_exception(worker.FatalException()), std::runtime_error);
}

TEST(TThreadTest, SynchronizeRaisesTheMainThreadsErrorInTheWorker) {
    std::atomic<bool> caught{false};
    FnThread worker([&](FnThread& self) {
        try {
            self.Synchronize([] { throw EConvertError("bad"); });
        } catch (const EConvertError&) {
            caught = true;
        }
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(caught.load());
    EXPECT_FALSE(worker.FatalException());
}

TEST(TThreadTest, StartRulesAndTheNeverStartedThread) {
    std::atomic<int> runs{0};
    {
        FnThread never([&](FnThread&) { ++runs; });
        EXPECT_TRUE(never.Suspended());
        EXPECT_THROW(never.WaitFor(), EThread);
        never.SetPriority(tpHigher);
        EXPECT_EQ(never.Priority(), tpHigher);
    }
    EXPECT_EQ(runs.load(), 0) << "freeing a thread that never started runs nothing";

    FnThread once([&](FnThread&) { ++runs; });
    // Resume starts a thread that is still suspended; after that Start throws, while another
    // Resume does nothing.
    once.Resume();
    EXPECT_FALSE(once.Suspended());
    EXPECT_THROW(once.Start(), EThread);
    once.Resume(); // a running thread: nothing
    once.WaitFor();
    EXPECT_EQ(runs.load(), 1);
}

TEST(TThreadTest, TerminatedBeforeStartSkipsExecute) {
    std::atomic<int> runs{0};
    FnThread worker([&](FnThread&) { ++runs; });
    worker.Terminate();
    worker.Start();
    worker.WaitFor();
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(worker.Terminated());
}

TEST(TCriticalSectionTest, IsRecursiveAndExcludesOtherThreads) {
    TCriticalSection cs;
    cs.Enter();
    cs.Acquire();
    std::atomic<bool> otherGot{true};
    // The attempt needs a second thread, since the owner would get in again. otherGot starts true,
    // so only a refused TryEnter makes it false.
    FnThread other([&](FnThread&) {
        otherGot = cs.TryEnter();
        if (otherGot)
            cs.Leave();
    });
    other.Start();
    other.WaitFor();
    EXPECT_FALSE(otherGot.load());
    cs.Release();
    cs.Leave();
    EXPECT_TRUE(cs.TryEnter());
    cs.Leave();
}

TEST(CheckSynchronizeTest, RunsQueuedWork) {
    int ran = 0;
    // Post queues even on the main thread, where Send would run the work directly, so
    // CheckSynchronize has something to find.
    clk::PostToMainThread([&] { ++ran; });
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(CheckSynchronize());
}
