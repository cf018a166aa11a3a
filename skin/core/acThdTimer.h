// A timer whose ticks are timed by a worker thread instead of WM_TIMER, so that animations keep a steady
// pace while the message queue is busy. The worker only waits; every tick runs on the user-interface
// thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/rtl/Threads.h"
#include "platform/vcl/Classes.h"

namespace skin {

class TacThreadedTimer;

// The worker of one timer. It reads nothing but its own settings, which the timer writes under the
// thread's lock; one event wakes it for a stop or a pause change.
class TacTimerThread : public vcl::TThread {
public:
    TacTimerThread(TacThreadedTimer* Timer, unsigned Interval);
    ~TacTimerThread() override;

    void SetInterval(unsigned Value);
    // A paused worker waits without a time-out; resuming starts a full interval.
    void SetRunning(bool Value);
    // Ends the loop and detaches the timer: a tick already on its way to the user-interface thread does
    // nothing.
    void Stop();

protected:
    void Execute() override;

private:
    struct TSettings {
        unsigned Interval = 0;
        bool Running = false;
        bool Stopping = false;
    };
    // Takes the settings and clears the wake-up, in one step with the writers.
    TSettings TakeSettings();
    // On the user-interface thread; false ends the worker.
    bool Tick();

    TacThreadedTimer* timer_; // user-interface thread only
    std::mutex lock_;
    TSettings settings_;
    vcl::TSimpleEvent wake_;
};

class TacThreadedTimer : public vcl::TComponent {
    VCL_CLASS(TacThreadedTimer, vcl::TComponent)
public:
    explicit TacThreadedTimer(vcl::TComponent* AOwner);
    // Made disabled for a descendant that remembers its owner; with RouteToTick the ticks call TimerTick.
    TacThreadedTimer(vcl::TComponent* AOwner, bool RouteToTick);
    ~TacThreadedTimer() override;
    void BeforeDestruction() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned Value);
    vcl::TNotifyEvent OnTimer() const { return onTimer_; }
    void SetOnTimer(vcl::TNotifyEvent Value);
    vcl::TThreadPriority ThreadPriority() const { return threadPriority_; }
    void SetThreadPriority(vcl::TThreadPriority Value);
    // The owner given when made for a descendant; nullptr otherwise.
    vcl::TComponent* BoundOwner() const { return boundOwner_; }
    // Whether the worker exists (a timer made while the application terminates has none).
    bool HasThread() const { return thread_ != nullptr; }

protected:
    // What a routed tick does; nothing here.
    virtual void TimerTick() {}
    // Fires OnTimer with the timer as sender.
    virtual void Timer();

private:
    friend class TacTimerThread;
    static void DescribeClass(vcl::TClassBuilder<TacThreadedTimer>& c);
    void StartThread();
    void UpdateThread();
    void StopThread();

    TacTimerThread* thread_ = nullptr;
    bool inHandler_ = false;
    bool enabled_ = false;
    unsigned interval_ = 0;
    vcl::TNotifyEvent onTimer_;
    vcl::TThreadPriority threadPriority_ = vcl::tpNormal;
    vcl::TComponent* boundOwner_ = nullptr;
};

} // namespace skin
