#include "platform/dispatch/RunLoop.h"

#include "platform/dispatch/ConsoleRing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace dispatch {

namespace {
thread_local RunLoop* tRunning = nullptr;

struct RunningScope {
    RunLoop* saved;
    explicit RunningScope(RunLoop* loop) : saved(tRunning) { tRunning = loop; }
    ~RunningScope() { tRunning = saved; }
};
} // namespace

RunLoop::RunLoop() : head_(&stub_), tail_(&stub_) {}

RunLoop::~RunLoop() {
    while (Node* n = popImmediate()) delete n;
}

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

RunLoop& RunLoop::current() { return tRunning ? *tRunning : main(); }

void RunLoop::async(Work work) {
    Node* n = new Node;
    n->work = std::move(work);
    Node* prev = head_.exchange(n, std::memory_order_acq_rel);
    prev->next.store(n, std::memory_order_release);
    enqueued_.fetch_add(1, std::memory_order_release);
    wake();
}

void RunLoop::setWakeHook(WakeHook hook, void* context) {
    wakeContext_.store(context, std::memory_order_relaxed);
    wakeHook_.store(hook, std::memory_order_release);
    wakePending_.store(false, std::memory_order_relaxed);
}

void RunLoop::wake() {
    WakeHook hook = wakeHook_.load(std::memory_order_acquire);
    if (!hook) return;
    // One wake-up per drain: later items ride on the pending one.
    if (wakePending_.exchange(true, std::memory_order_acq_rel)) return;
    hook(wakeContext_.load(std::memory_order_relaxed));
}

std::optional<Clock::time_point> RunLoop::nextDue() {
    std::lock_guard lock(timedMutex_);
    if (timed_.empty()) return std::nullopt;
    return timed_.begin()->first.first;
}

RunLoop::Node* RunLoop::popImmediate() {
    Node* tail = tail_;
    Node* next = tail->next.load(std::memory_order_acquire);
    if (tail == &stub_) {
        if (!next) return nullptr;
        tail_ = next;
        tail = next;
        next = next->next.load(std::memory_order_acquire);
    }
    if (next) {
        tail_ = next;
        return tail;
    }
    if (tail != head_.load(std::memory_order_acquire)) return nullptr; // a producer is mid-push
    stub_.next.store(nullptr, std::memory_order_relaxed);
    Node* prev = head_.exchange(&stub_, std::memory_order_acq_rel);
    prev->next.store(&stub_, std::memory_order_release);
    next = tail->next.load(std::memory_order_acquire);
    if (next) {
        tail_ = next;
        return tail;
    }
    return nullptr;
}

void RunLoop::useManualClock(bool manual) {
    std::lock_guard lock(timedMutex_);
    if (manual && !manual_) manualNow_ = Clock::now();
    manual_ = manual;
}

Clock::time_point RunLoop::now() const { return manual_ ? manualNow_ : Clock::now(); }

RunLoop::TimedId RunLoop::scheduleAt(Clock::time_point when, Work work) {
    TimedId id;
    {
        std::lock_guard lock(timedMutex_);
        id = nextId_++;
        timed_.emplace(std::make_pair(when, id), std::move(work));
        timedIndex_.emplace(id, when);
    }
    wake(); // an outside event loop re-arms its timer for the new earliest item
    return id;
}

void RunLoop::asyncAfter(Duration delay, Work work) { scheduleAt(now() + delay, std::move(work)); }

void RunLoop::cancel(TimedId id) {
    Work doomed; // destroyed outside the lock: it may own the timer that cancels
    {
        std::lock_guard lock(timedMutex_);
        auto it = timedIndex_.find(id);
        if (it == timedIndex_.end()) return;
        auto t = timed_.find(std::make_pair(it->second, id));
        if (t != timed_.end()) {
            doomed = std::move(t->second);
            timed_.erase(t);
        }
        timedIndex_.erase(it);
    }
}

std::size_t RunLoop::runDueTimed(Clock::time_point upTo) {
    std::size_t ran = 0;
    for (;;) {
        Work work;
        {
            std::lock_guard lock(timedMutex_);
            if (timed_.empty() || timed_.begin()->first.first > upTo) break;
            auto it = timed_.begin();
            work = std::move(it->second);
            timedIndex_.erase(it->first.second);
            timed_.erase(it);
        }
        work();
        ++ran;
    }
    return ran;
}

std::size_t RunLoop::drain() {
    std::lock_guard consumer(drainMutex_);
    RunningScope scope(this);
    // Cleared before anything is taken, so an item enqueued from here on wakes again.
    wakePending_.store(false, std::memory_order_release);
    std::size_t total = 0;
    // Log records of threads that may not write to the console come out first.
    const bool isMain = this == &main();
    if (isMain) ConsoleRing::shared().flush();
    for (;;) {
        runDrainHooks();
        std::size_t ran = 0;
        // A pass runs only the items counted when it began: a thread that keeps
        // enqueuing (a stream of log lines) would otherwise keep the pass going and
        // the hooks, with the rings they empty, from ever having their turn again.
        // What arrives meanwhile runs in the next pass of this drain.
        auto due = static_cast<std::int64_t>(enqueued_.load(std::memory_order_acquire) - dequeued_);
        for (; due > 0; --due) {
            Node* n = popImmediate();
            if (!n) break; // counted, but its producer has not linked it yet
            ++dequeued_;
            Work w = std::move(n->work);
            delete n;
            w();
            ++ran;
        }
        ran += runDueTimed(now());
        if (isMain) {
            ConsoleRing::shared().flush();
            // Items that print through stdio without flushing: their lines leave here.
            std::fflush(stdout);
        }
        if (ran == 0) break;
        total += ran;
    }
    return total;
}

RunLoop::HookId RunLoop::addDrainHook(Work hook) {
    std::lock_guard lock(hooksMutex_);
    const HookId id = nextHookId_++;
    hooks_.emplace(id, std::make_shared<Work>(std::move(hook)));
    return id;
}

void RunLoop::removeDrainHook(HookId id) {
    std::shared_ptr<Work> doomed; // released outside the lock
    std::lock_guard lock(hooksMutex_);
    auto it = hooks_.find(id);
    if (it == hooks_.end()) return;
    doomed = std::move(it->second);
    hooks_.erase(it);
}

// The hooks run outside the lock: one may remove itself or another.
void RunLoop::runDrainHooks() {
    std::vector<std::shared_ptr<Work>> due;
    {
        std::lock_guard lock(hooksMutex_);
        if (hooks_.empty()) return;
        due.reserve(hooks_.size());
        for (auto& [id, hook] : hooks_) due.push_back(hook);
    }
    for (auto& hook : due) (*hook)();
}

void RunLoop::runFor(Duration duration) {
    const auto end = now() + duration;
    for (;;) {
        drain();
        if (manual_) {
            Clock::time_point next;
            {
                std::lock_guard lock(timedMutex_);
                if (timed_.empty() || timed_.begin()->first.first > end) {
                    manualNow_ = end;
                    break;
                }
                next = std::max(manualNow_, timed_.begin()->first.first);
                manualNow_ = next;
            }
            continue;
        }
        auto t = Clock::now();
        if (t >= end) break;
        auto wakeAt = std::min(end, t + std::chrono::milliseconds(1));
        {
            std::lock_guard lock(timedMutex_);
            if (!timed_.empty()) wakeAt = std::min(wakeAt, timed_.begin()->first.first);
        }
        std::this_thread::sleep_until(wakeAt);
    }
    drain();
}

} // namespace dispatch
