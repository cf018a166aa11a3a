// Threads and synchronisation objects of the run-time library, on the platform clock: waits with a
// time-out follow virtual time in tests, and work handed to the main thread runs there through the
// clock's main-thread queue (the message loop serves it).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/System.h"

namespace vcl {

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

using TThreadID = uint32_t;
using TThreadMethod = std::function<void()>;
using TThreadNotifyEvent = std::function<void(TObject* Sender)>;

// A thread running the overridden Execute.
//
// The thread does not run before Start/Resume: a base-class constructor cannot safely start a thread
// that calls an override of a class still being constructed, so `CreateSuspended = false` also needs a
// Start() once the object is built.
//
// A derived class whose Execute uses its own members must see the thread ended (Terminate + WaitFor, or
// its own stop signal) in its destructor: by the time ~TThread runs those members are gone.
class TThread : public TObject {
public:
    explicit TThread(bool CreateSuspended);
    ~TThread() override;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a thread that was never started; EThread for one that was.
    void Start();
    // Starts the thread if it was never started; otherwise nothing.
    void Resume();
    // Asks Execute to end: it polls Terminated().
    void Terminate();
    // Waits until the thread has ended (OnTerminate included) and answers its ReturnValue. On the main
    // thread it keeps running queued main-thread work meanwhile, so a worker blocked in Synchronize can
    // finish. EThread when the thread was never started or waits for itself.
    uint32_t WaitFor();

    bool Terminated() const { return terminated_.load(); }
    bool Suspended() const { return !started_; }
    bool Finished() const { return finished_.load(); }
    TThreadID ThreadID() const { return threadId_; }
    TThreadPriority Priority() const { return priority_; }
    // Accepted and remembered; every thread runs at the same priority here.
    void SetPriority(TThreadPriority value) { priority_ = value; }
    int32_t ReturnValue() const { return returnValue_.load(); }
    // An exception that escaped Execute (the thread ended on it); null otherwise.
    std::exception_ptr FatalException() const;

    // Read when Execute ends: the thread then frees itself, after OnTerminate.
    std::atomic<bool> FreeOnTerminate{false};
    // Runs on the main thread after Execute ends, with the thread as sender.
    TThreadNotifyEvent OnTerminate;

    // Runs `method` on the main thread and waits for it; an exception it raises is raised again in the
    // caller. Called on the main thread it runs directly.
    void Synchronize(const TThreadMethod& method);
    static void Synchronize(TThread* thread, const TThreadMethod& method);

protected:
    virtual void Execute() = 0;
    void SetReturnValue(int32_t value) { returnValue_ = value; }

private:
    void Run();

    std::thread thread_;
    bool started_ = false;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int32_t> returnValue_{0};
    TThreadID threadId_ = 0;
    TThreadPriority priority_ = tpNormal;
    std::exception_ptr fatal_;
    // Set once the thread has done everything it does with this object (OnTerminate included).
    platform::clock::Event ended_{true, false};
};

// An event object: manual or automatic reset. Waits run on the platform clock.
class TEvent : public TObject {
public:
    // The attributes and the name are accepted for the familiar signature; events are local to the
    // process.
    TEvent(void* EventAttributes, bool ManualReset, bool InitialState, const AnsiString& Name);
    TEvent(bool ManualReset = true, bool InitialState = false);

    void SetEvent();
    void ResetEvent();
    // Timeout in milliseconds; 0xFFFFFFFF (INFINITE) waits without limit.
    TWaitResult WaitFor(uint32_t Timeout = 0xFFFFFFFFu);

private:
    platform::clock::Event event_;
};

// A manual-reset event created unset.
class TSimpleEvent : public TEvent {
public:
    TSimpleEvent() : TEvent(true, false) {}
};

// A recursive lock.
class TCriticalSection : public TObject {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }
    bool TryEnter() { return mutex_.try_lock(); }

private:
    std::recursive_mutex mutex_;
};

// Runs the work other threads queued for the main thread; true when something ran.
bool CheckSynchronize();

} // namespace vcl
