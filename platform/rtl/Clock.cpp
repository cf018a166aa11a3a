#include "platform/rtl/Clock.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

namespace platform::clock {

namespace {

constexpr int64_t kNoDeadline = std::numeric_limits<int64_t>::max();
// How long the virtual clock waits for a woken thread that neither blocks again nor ends: long enough for
// any scheduler, short enough that a thread stuck outside the clock cannot hang a test.
constexpr auto kSettleLimit = std::chrono::seconds(3);

struct SyncCall {
    bool done = false;
    std::exception_ptr error;
};

struct WorkItem {
    std::function<void()> work;
    SyncCall* call = nullptr;
    ThreadRecord* sender = nullptr;
};

} // namespace

struct Event::State {
    bool manual;
    bool signaled;
};

// Per-thread bookkeeping, guarded by the clock's mutex.
struct ThreadRecord {
    std::thread::id tid;
    bool awaited = false; // woken or started: the virtual clock waits for it to block again
    bool waiting = false; // blocked in a clock wait
    const void* waitingOn = nullptr;
    int64_t deadline = kNoDeadline;
    bool deadlineWoken = false; // the current wait's deadline has already woken it

    ThreadRecord();
    ~ThreadRecord();
    ThreadRecord(const ThreadRecord&) = delete;
    ThreadRecord& operator=(const ThreadRecord&) = delete;
};

namespace {

struct Global {
    std::mutex m;
    std::condition_variable cv;
    bool virtualClock = false;
    uint64_t generation = 0; // bumped on every switch of clock
    int64_t virtualNow = 0;
    int64_t wallStart = 0;
    std::thread::id mainId;
    std::set<ThreadRecord*> records;
    int awaitedCount = 0;
    std::deque<WorkItem> queue;
    std::function<void()> waker;
};

// Never destroyed: threads may still use the clock while the process exits.
Global& G() {
    static Global* g = new Global;
    return *g;
}

// The thread that runs static initialisation is the user-interface thread unless told otherwise.
[[maybe_unused]] const bool kMainThreadKnown = [] {
    G().mainId = std::this_thread::get_id();
    return true;
}();

thread_local std::shared_ptr<ThreadRecord> tlsRecord;

ThreadRecord* Self() {
    if (!tlsRecord) {
        tlsRecord = std::make_shared<ThreadRecord>();
        std::lock_guard lk(G().m);
        tlsRecord->tid = std::this_thread::get_id();
    }
    return tlsRecord.get();
}

bool IsMainLocked(const ThreadRecord* r) {
    return r->tid == G().mainId;
}

void MarkAwaited(ThreadRecord* r) {
    Global& g = G();
    if (!r->awaited && !IsMainLocked(r)) {
        r->awaited = true;
        ++g.awaitedCount;
    }
}

void Settle(ThreadRecord* r) {
    Global& g = G();
    if (r->awaited) {
        r->awaited = false;
        --g.awaitedCount;
        g.cv.notify_all();
    }
}

void WakeWaitersOn(const void* object) {
    for (ThreadRecord* r : G().records)
        if (r->waiting && r->waitingOn == object)
            MarkAwaited(r);
}

bool Consume(Event::State* ev) {
    if (!ev || !ev->signaled)
        return false;
    if (!ev->manual)
        ev->signaled = false;
    return true;
}

int64_t RealNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t RealWallMs() {
    using namespace std::chrono;
    int64_t utcMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
    localtime_r(&secs, &local);
    return utcMs + static_cast<int64_t>(local.tm_gmtoff) * 1000;
}

void CallWaker() {
    std::function<void()> waker;
    {
        std::lock_guard lk(G().m);
        waker = G().waker;
    }
    if (waker)
        waker();
}

// A thread other than the main one blocks until the event is set or virtual time reaches its deadline.
bool WorkerWaitVirtual(std::unique_lock<std::mutex>& lk, ThreadRecord* self, Event::State* ev,
                       int64_t timeoutMs) {
    Global& g = G();
    if (Consume(ev))
        return true;
    if (timeoutMs == 0)
        return false;
    const uint64_t generation = g.generation;
    self->waiting = true;
    self->waitingOn = ev;
    self->deadline = timeoutMs < 0 ? kNoDeadline : g.virtualNow + timeoutMs;
    self->deadlineWoken = false;
    g.cv.notify_all(); // a main thread waiting for any deadline looks again
    bool result = false;
    for (;;) {
        if (Consume(ev)) {
            result = true;
            break;
        }
        if (!g.virtualClock || g.generation != generation || g.virtualNow >= self->deadline)
            break;
        Settle(self);
        g.cv.wait(lk);
    }
    self->waiting = false;
    self->waitingOn = nullptr;
    self->deadline = kNoDeadline;
    return result;
}

// The main thread's wait on a virtual clock: other threads' deadlines up to `target` are reached in
// order, each time letting the woken threads run until they block again; then time jumps to `target`.
// With no target it waits until the event is set, jumping to each next deadline when all is quiet.
// `serve` runs queued main-thread work meanwhile.
bool MainWaitVirtual(std::unique_lock<std::mutex>& lk, Event::State* ev, int64_t target, bool serve) {
    Global& g = G();
    const uint64_t generation = g.generation;
    for (;;) {
        auto limit = std::chrono::steady_clock::now() + kSettleLimit;
        for (;;) {
            if (Consume(ev))
                return true;
            if (serve && !g.queue.empty()) {
                lk.unlock();
                RunPending();
                lk.lock();
                limit = std::chrono::steady_clock::now() + kSettleLimit;
                continue;
            }
            if (g.awaitedCount == 0)
                break;
            if (g.cv.wait_until(lk, limit) == std::cv_status::timeout && g.awaitedCount != 0) {
                // A thread busy outside the clock: give up on it rather than hang.
                for (ThreadRecord* r : g.records)
                    r->awaited = false;
                g.awaitedCount = 0;
                break;
            }
        }
        if (!g.virtualClock || g.generation != generation)
            return false;
        int64_t next = kNoDeadline;
        for (ThreadRecord* r : g.records)
            if (r->waiting && !r->deadlineWoken && r->deadline < next && !IsMainLocked(r))
                next = r->deadline;
        if (next != kNoDeadline && (target == kNoDeadline || next <= target)) {
            if (next > g.virtualNow)
                g.virtualNow = next;
            for (ThreadRecord* r : g.records)
                if (r->waiting && !r->deadlineWoken && r->deadline <= g.virtualNow && !IsMainLocked(r)) {
                    r->deadlineWoken = true;
                    MarkAwaited(r);
                }
            g.cv.notify_all();
            continue;
        }
        if (target != kNoDeadline) {
            if (target > g.virtualNow)
                g.virtualNow = target;
            return false;
        }
        // Nothing scheduled: only another thread can change things now.
        g.cv.wait(lk);
    }
}

bool RealWait(std::unique_lock<std::mutex>& lk, Event::State* ev, int64_t timeoutMs, bool serve) {
    Global& g = G();
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (Consume(ev))
            return true;
        if (serve && !g.queue.empty()) {
            lk.unlock();
            RunPending();
            lk.lock();
            continue;
        }
        if (timeoutMs < 0) {
            g.cv.wait(lk);
        } else if (g.cv.wait_until(lk, deadline) == std::cv_status::timeout) {
            return Consume(ev);
        }
    }
}

bool WaitOn(Event::State* ev, int64_t timeoutMs, bool serve) {
    ThreadRecord* self = Self();
    Global& g = G();
    std::unique_lock lk(g.m);
    const bool main = IsMainLocked(self);
    if (!g.virtualClock) {
        Settle(self);
        self->waiting = true;
        self->waitingOn = ev;
        bool result = RealWait(lk, ev, timeoutMs, serve && main);
        self->waiting = false;
        self->waitingOn = nullptr;
        return result;
    }
    if (main) {
        int64_t target = timeoutMs < 0 ? kNoDeadline : g.virtualNow + timeoutMs;
        return MainWaitVirtual(lk, ev, target, serve);
    }
    return WorkerWaitVirtual(lk, self, ev, timeoutMs);
}

} // namespace

ThreadRecord::ThreadRecord() {
    std::lock_guard lk(G().m);
    G().records.insert(this);
}

ThreadRecord::~ThreadRecord() {
    std::lock_guard lk(G().m);
    Settle(this);
    G().records.erase(this);
    G().cv.notify_all();
}

int64_t NowMs() {
    Global& g = G();
    std::lock_guard lk(g.m);
    return g.virtualClock ? g.virtualNow : RealNowMs();
}

uint32_t TickCount() {
    return static_cast<uint32_t>(NowMs());
}

int64_t WallMs() {
    Global& g = G();
    std::lock_guard lk(g.m);
    return g.virtualClock ? g.wallStart + g.virtualNow : RealWallMs();
}

bool IsVirtual() {
    std::lock_guard lk(G().m);
    return G().virtualClock;
}

void UseVirtualClock(int64_t wallStartMs) {
    Global& g = G();
    std::lock_guard lk(g.m);
    g.virtualClock = true;
    ++g.generation;
    g.virtualNow = 0;
    g.wallStart = wallStartMs;
    g.cv.notify_all();
}

void UseRealClock() {
    Global& g = G();
    std::lock_guard lk(g.m);
    g.virtualClock = false;
    ++g.generation;
    g.cv.notify_all();
}

void Advance(int64_t ms) {
    ThreadRecord* self = Self();
    Global& g = G();
    std::unique_lock lk(g.m);
    if (!g.virtualClock || ms < 0)
        return;
    Settle(self);
    MainWaitVirtual(lk, nullptr, g.virtualNow + ms, IsMainLocked(self));
}

void SetWallMs(int64_t wallMs) {
    Global& g = G();
    std::lock_guard lk(g.m);
    if (g.virtualClock)
        g.wallStart = wallMs - g.virtualNow;
}

void SetMainThread() {
    std::lock_guard lk(G().m);
    G().mainId = std::this_thread::get_id();
}

bool IsMainThread() {
    std::lock_guard lk(G().m);
    return std::this_thread::get_id() == G().mainId;
}

void Sleep(uint32_t ms) {
    ThreadRecord* self = Self();
    Global& g = G();
    std::unique_lock lk(g.m);
    if (!g.virtualClock) {
        Settle(self);
        lk.unlock();
        if (ms == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (IsMainLocked(self)) {
        MainWaitVirtual(lk, nullptr, g.virtualNow + ms, false);
        return;
    }
    WorkerWaitVirtual(lk, self, nullptr, ms);
    if (ms == 0) {
        lk.unlock();
        std::this_thread::yield();
    }
}

Event::Event(bool manualReset, bool initialState) : state_(new State{manualReset, initialState}) {}

Event::~Event() {
    delete state_;
}

void Event::Set() {
    Global& g = G();
    std::lock_guard lk(g.m);
    state_->signaled = true;
    WakeWaitersOn(state_);
    g.cv.notify_all();
}

void Event::Reset() {
    std::lock_guard lk(G().m);
    state_->signaled = false;
}

bool Event::Wait(int64_t timeoutMs) {
    return WaitOn(state_, timeoutMs, false);
}

bool WaitAndServe(Event& event, int64_t timeoutMs) {
    return WaitOn(event.state_, timeoutMs, true);
}

void PostToMainThread(std::function<void()> work) {
    {
        Global& g = G();
        std::lock_guard lk(g.m);
        g.queue.push_back(WorkItem{std::move(work), nullptr, nullptr});
        g.cv.notify_all();
    }
    CallWaker();
}

bool RunPending() {
    Global& g = G();
    size_t count;
    {
        std::lock_guard lk(g.m);
        if (std::this_thread::get_id() != g.mainId)
            return false;
        count = g.queue.size();
    }
    bool ran = false;
    // Only what was queued on entry: a worker that keeps sending cannot keep the caller here.
    for (size_t i = 0; i < count; ++i) {
        WorkItem item;
        {
            std::lock_guard lk(g.m);
            if (g.queue.empty())
                break;
            item = std::move(g.queue.front());
            g.queue.pop_front();
        }
        ran = true;
        if (!item.call) {
            item.work();
            continue;
        }
        std::exception_ptr error;
        try {
            item.work();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lk(g.m);
        item.call->error = error;
        item.call->done = true;
        MarkAwaited(item.sender);
        g.cv.notify_all();
    }
    return ran;
}

void SetMainThreadWaker(std::function<void()> waker) {
    std::lock_guard lk(G().m);
    G().waker = std::move(waker);
}

void SendToMainThread(std::function<void()> work) {
    ThreadRecord* self = Self();
    Global& g = G();
    if (IsMainThread()) {
        work();
        return;
    }
    SyncCall call;
    {
        std::lock_guard lk(g.m);
        g.queue.push_back(WorkItem{std::move(work), &call, self});
        // Registered in the same step as the work is queued, so the main thread cannot complete it
        // before the clock knows this thread is waiting for it.
        self->waiting = true;
        self->waitingOn = &call;
        Settle(self);
        g.cv.notify_all();
    }
    CallWaker();
    {
        std::unique_lock lk(g.m);
        g.cv.wait(lk, [&] { return call.done; });
        self->waiting = false;
        self->waitingOn = nullptr;
    }
    if (call.error)
        std::rethrow_exception(call.error);
}

std::shared_ptr<ThreadRecord> ExpectThread() {
    auto record = std::make_shared<ThreadRecord>();
    std::lock_guard lk(G().m);
    MarkAwaited(record.get());
    return record;
}

void EnterThread(std::shared_ptr<ThreadRecord> record) {
    {
        std::lock_guard lk(G().m);
        record->tid = std::this_thread::get_id();
    }
    tlsRecord = std::move(record);
}

} // namespace platform::clock
