#include "skin/core/acThdTimer.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

namespace vcl {
// The priority is published; the run-time library leaves its names to the forms library.
inline const TTypeInfo* VclTypeInfo(TThreadPriority*) {
    static const TTypeInfo info = detail::MakeEnumInfo(
        "TThreadPriority", "tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical");
    return &info;
}
} // namespace vcl

namespace skin {

namespace {

bool ApplicationTerminating() {
    return vcl::Application != nullptr && vcl::Application->Terminated();
}

constexpr unsigned kNoTimeout = 0xFFFFFFFFu;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TacTimerThread

TacTimerThread::TacTimerThread(TacThreadedTimer* Timer, unsigned Interval)
    : vcl::TThread(true), timer_(Timer) {
    settings_.Interval = Interval;
}

TacTimerThread::~TacTimerThread() = default;

void TacTimerThread::SetInterval(unsigned Value) {
    // A wait under way keeps its time-out; the next one takes the new interval.
    std::lock_guard lk(lock_);
    settings_.Interval = Value;
}

void TacTimerThread::SetRunning(bool Value) {
    std::lock_guard lk(lock_);
    if (settings_.Running == Value)
        return;
    settings_.Running = Value;
    wake_.SetEvent();
}

void TacTimerThread::Stop() {
    timer_ = nullptr;
    std::lock_guard lk(lock_);
    settings_.Stopping = true;
    wake_.SetEvent();
}

TacTimerThread::TSettings TacTimerThread::TakeSettings() {
    std::lock_guard lk(lock_);
    if (!settings_.Stopping)
        wake_.ResetEvent();
    return settings_;
}

// Waits an interval at a time while running and without limit while paused; a wake-up re-reads the
// settings, so a resumed timer waits a full interval before its first tick.
void TacTimerThread::Execute() {
    for (;;) {
        const TSettings settings = TakeSettings();
        if (settings.Stopping)
            return;
        const vcl::TWaitResult waited = wake_.WaitFor(settings.Running ? settings.Interval : kNoTimeout);
        if (waited == vcl::wrSignaled)
            continue;
        if (waited != vcl::wrTimeout)
            return;
        bool goOn = false;
        Synchronize([this, &goOn] { goOn = Tick(); });
        if (!goOn)
            return;
    }
}

bool TacTimerThread::Tick() {
    if (timer_ == nullptr || ApplicationTerminating())
        return false;
    TacThreadedTimer* timer = timer_;
    if (timer->ComponentState().Contains(vcl::csDestroying))
        return false;
    // Paused after this tick was timed: the handler must not see it.
    if (!timer->enabled_ || timer->interval_ == 0)
        return true;
    timer->inHandler_ = true;
    try {
        timer->Timer();
    } catch (...) {
        vcl::Application->HandleException(timer_);
    }
    // The handler may have freed the timer (Stop cleared timer_ then).
    if (timer_ == nullptr)
        return false;
    timer->inHandler_ = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// TacThreadedTimer

void TacThreadedTimer::DescribeClass(vcl::TClassBuilder<TacThreadedTimer>& c) {
    c.Prop("Enabled", &TacThreadedTimer::Enabled, &TacThreadedTimer::SetEnabled)
        .Prop("Interval", &TacThreadedTimer::Interval, &TacThreadedTimer::SetInterval)
        .Prop("OnTimer", &TacThreadedTimer::OnTimer, &TacThreadedTimer::SetOnTimer)
        .Prop("ThreadPriority", &TacThreadedTimer::ThreadPriority, &TacThreadedTimer::SetThreadPriority);
}

// Made while the application terminates, a timer gets no thread and stays disabled with interval 0.
TacThreadedTimer::TacThreadedTimer(vcl::TComponent* AOwner) : vcl::TComponent(AOwner) {
    if (ApplicationTerminating())
        return;
    enabled_ = true;
    interval_ = 1000;
    StartThread();
}

TacThreadedTimer::TacThreadedTimer(vcl::TComponent* AOwner, bool RouteToTick) : TacThreadedTimer(AOwner) {
    SetEnabled(false);
    boundOwner_ = AOwner;
    if (RouteToTick)
        SetOnTimer([this](vcl::TObject*) { TimerTick(); });
}

TacThreadedTimer::~TacThreadedTimer() {
    StopThread();
}

// Before any destructor runs, so that no tick reaches a half-destroyed descendant.
void TacThreadedTimer::BeforeDestruction() {
    StopThread();
    vcl::TComponent::BeforeDestruction();
}

void TacThreadedTimer::StartThread() {
    thread_ = new TacTimerThread(this, interval_);
    thread_->SetPriority(threadPriority_);
    thread_->FreeOnTerminate = false;
    thread_->Resume();
}

void TacThreadedTimer::UpdateThread() {
    if (thread_ != nullptr)
        thread_->SetRunning(interval_ != 0 && enabled_ && onTimer_);
}

// Inside the timer's own tick the worker is waiting for that tick to return, so it cannot be waited for:
// it is left to free itself once the tick is over.
void TacThreadedTimer::StopThread() {
    if (thread_ == nullptr)
        return;
    TacTimerThread* thread = thread_;
    thread_ = nullptr;
    thread->Stop();
    if (inHandler_) {
        thread->FreeOnTerminate = true;
        return;
    }
    thread->WaitFor();
    delete thread;
}

void TacThreadedTimer::SetEnabled(bool Value) {
    if (Value == enabled_)
        return;
    enabled_ = Value;
    UpdateThread();
}

void TacThreadedTimer::SetInterval(unsigned Value) {
    if (Value == interval_)
        return;
    interval_ = Value;
    if (thread_ != nullptr)
        thread_->SetInterval(Value);
    UpdateThread();
}

void TacThreadedTimer::SetOnTimer(vcl::TNotifyEvent Value) {
    onTimer_ = std::move(Value);
    UpdateThread();
}

void TacThreadedTimer::SetThreadPriority(vcl::TThreadPriority Value) {
    if (Value == threadPriority_)
        return;
    threadPriority_ = Value;
    if (thread_ != nullptr)
        thread_->SetPriority(Value);
    UpdateThread();
}

void TacThreadedTimer::Timer() {
    if (onTimer_)
        onTimer_(this);
}

} // namespace skin
