/*
 * Runs an overridden Execute on a std::thread and reports its end through an event on the platform
 * clock. Start creates the thread and holds it at a gate until the object's fields are written.
 * Run then executes, keeps an escaped exception, raises the finished flag, calls OnTerminate on
 * the main thread and last sets the ended event. WaitFor and the destructor wait on that event
 * before they join, since a bare join on the main thread would stop it from serving the queue a
 * worker may be blocked on.
 */
#include "platform/rtl/Threads.h"

#include <future>
#include <system_error>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

namespace vcl {

namespace clk = platform::clock;

TThread::TThread(bool CreateSuspended) {
    (void)CreateSuspended;
}

TThread::~TThread() {
    // Covers a thread that was never started and one that WaitFor has already joined.
    if (!thread_.joinable())
        return;
    if (thread_.get_id() == std::this_thread::get_id()) {
        // Freed from its own Execute or OnTerminate: nothing left to wait for.
        thread_.detach();
        return;
    }
    if (!finished_)
        Terminate();
    clk::WaitAndServe(ended_, -1);
    thread_.join();
}

void TThread::Start() {
    if (started_)
        throw EThread("Cannot call Start on a running or suspended thread");
    std::promise<TThreadID> id;
    std::future<TThreadID> idReady = id.get_future();
    std::promise<void> go;
    std::shared_future<void> goReady = go.get_future().share();
    auto record = clk::ExpectThread();
    try {
        thread_ = std::thread([this, record = std::move(record), id = std::move(id), goReady]() mutable {
            clk::EnterThread(std::move(record));
            id.set_value(static_cast<TThreadID>(::syscall(SYS_gettid)));
            // Not before Start has finished writing this object.
            goReady.wait();
            Run();
        });
    } catch (const std::system_error& e) {
        throw EThread(AnsiString("Thread creation error: ") + e.what());
    }
    started_ = true;
    // Blocks until the new thread has published its kernel id, so ThreadID() is valid once Start
    // returns.
    threadId_ = idReady.get();
    go.set_value();
}

void TThread::Resume() {
    if (!started_)
        Start();
}

void TThread::Terminate() {
    terminated_ = true;
}

uint32_t TThread::WaitFor() {
    if (!started_)
        throw EThread("Cannot wait for a thread that was never started");
    if (thread_.joinable() && thread_.get_id() == std::this_thread::get_id())
        throw EThread("A thread cannot wait for itself");
    clk::WaitAndServe(ended_, -1);
    if (thread_.joinable())
        thread_.join();
    return static_cast<uint32_t>(returnValue_.load());
}

std::exception_ptr TThread::FatalException() const {
    // fatal_ is a plain field written before finished_ is raised, so it is read only once the flag
    // is seen.
    return finished_ ? fatal_ : nullptr;
}

void TThread::Synchronize(const TThreadMethod& method) {
    clk::SendToMainThread(method);
}

void TThread::Synchronize(TThread* /*thread*/, const TThreadMethod& method) {
    clk::SendToMainThread(method);
}

void TThread::Run() {
    if (!terminated_) {
        try {
            Execute();
        } catch (...) {
            fatal_ = std::current_exception();
        }
    }
    const bool freeThread = FreeOnTerminate.load();
    finished_ = true;
    if (OnTerminate) {
        try {
            Synchronize([this] { OnTerminate(this); });
        } catch (...) {
            // The handler's error was the main thread's to report; the thread ends all the same.
        }
    }
    if (freeThread) {
        // The destructor now runs on this very thread and detaches it instead of joining; no
        // member may be touched afterwards.
        delete this;
        return;
    }
    // The last touch of this object: a waiter may free it as soon as the event is set.
    ended_.Set();
}

TEvent::TEvent(void* /*EventAttributes*/, bool ManualReset, bool InitialState, const AnsiString& /*Name*/)
    : event_(ManualReset, InitialState) {}

TEvent::TEvent(bool ManualReset, bool InitialState) : event_(ManualReset, InitialState) {}

void TEvent::SetEvent() {
    event_.Set();
}

void TEvent::ResetEvent() {
    event_.Reset();
}

TWaitResult TEvent::WaitFor(uint32_t Timeout) {
    // Widening to 64 bits keeps time-outs of 0x80000000 and above positive, apart from the -1 that
    // means no limit.
    int64_t timeout = Timeout == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(Timeout);
    return event_.Wait(timeout) ? wrSignaled : wrTimeout;
}

bool CheckSynchronize() {
    return clk::RunPending();
}

} // namespace vcl
