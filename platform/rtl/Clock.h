// The platform clock: the one source of time for GetTickCount, Sleep, timers, Now/Date and waits with a
// time-out.
//
// In a program the clock is real. In tests it is virtual: time moves only when a test advances it, or
// when the user-interface thread would otherwise sleep or wait; then the clock jumps to the next
// deadline. A one-hour countdown runs in milliseconds and gives the same result every time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::clock {

// Milliseconds on the platform clock (monotonic; starts near 0 in a virtual clock).
int64_t NowMs();
// Low 32 bits of NowMs(), as GetTickCount answers.
uint32_t TickCount();
// Local wall-clock time in milliseconds since 1970-01-01 00:00:00 (local, not UTC). Virtual clocks
// start at a fixed, settable moment and move with NowMs().
int64_t WallMs();

bool IsVirtual();
// Switches to a virtual clock starting at `wallStartMs` (local ms since 1970); NowMs() restarts at 0.
void UseVirtualClock(int64_t wallStartMs);
void UseRealClock();
// Virtual clock only: moves time forward deadline by deadline, waking every waiter whose deadline has
// passed, in deadline order. Called on the main thread it also runs queued main-thread work between the
// steps, as an idle message loop would, so a threaded timer ticks once per interval.
void Advance(int64_t ms);
// Virtual clock only: sets the wall-clock time without moving NowMs() (like changing the PC's clock).
void SetWallMs(int64_t wallMs);

// The user-interface thread is the thread that first uses the platform (or the one set here).
void SetMainThread();
bool IsMainThread();

// Sleeps on the platform clock. On a virtual clock: the main thread jumps the clock forward by `ms`
// (waking earlier deadlines of other threads in order, but running no queued work, as a sleeping thread
// would not); other threads wait until virtual time reaches their deadline.
void Sleep(uint32_t ms);

// An event on the platform clock (manual or automatic reset).
class Event {
public:
    explicit Event(bool manualReset = true, bool initialState = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    void Set();
    void Reset();
    // Waits until the event is set or `timeoutMs` passed on the platform clock (negative: forever).
    // Returns true when the event was set. On a virtual clock the main thread's timed wait jumps the
    // clock to its deadline when nothing sets the event first.
    bool Wait(int64_t timeoutMs);

    struct State;

private:
    friend bool WaitAndServe(Event& event, int64_t timeoutMs);
    State* state_;
};

// On the main thread: waits like Event::Wait while running queued main-thread work (TThread::WaitFor, so
// that a worker blocked in Synchronize can finish). On other threads: the same as Event::Wait.
bool WaitAndServe(Event& event, int64_t timeoutMs);

// Queue of work for the main thread (TThread::Synchronize). `Post` is called from any thread; the main
// thread runs the queue with RunPending (the message loop calls it whenever it is idle). The window
// manager installs a waker so that a blocked message loop wakes when work arrives.
void PostToMainThread(std::function<void()> work);
// Runs every queued item on the main thread; returns true when something ran.
bool RunPending();
void SetMainThreadWaker(std::function<void()> waker);
// Queues `work` for the main thread and waits until it has run there; an exception it raises is raised
// again here. On the main thread it runs directly.
void SendToMainThread(std::function<void()> work);

// Keeping a virtual clock deterministic with several threads: after the clock wakes a thread (deadline
// reached, event set, work sent to the main thread done) or a new thread starts, the virtual clock does
// not move on until that thread blocks on the clock again, sends work to the main thread or ends (or a
// real-time safety limit of a few seconds passes). TThread announces its thread with these two calls.
struct ThreadRecord;
// On the creating thread, before the new thread may run.
std::shared_ptr<ThreadRecord> ExpectThread();
// First thing on the new thread; the record lives until the thread ends.
void EnterThread(std::shared_ptr<ThreadRecord> record);

} // namespace platform::clock
