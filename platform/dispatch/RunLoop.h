#pragma once
// The run loop: a queue of work items and timers that one thread drains.
//
// RunLoop::main() is the process's main loop. Nothing runs it by itself: a Qt
// program drains it on its GUI thread, tests and the headless host call drain()
// or runFor(). async() may be called from any thread but the render thread: it
// never takes a lock, but each item is a heap allocation. The render thread hands
// work over through preallocated rings instead (ConsoleRing for log records), which
// the main loop empties whenever it drains.
//
// Time comes from the loop's clock. Tests may switch a loop to a manual clock and
// move it forward with runFor(), which then fires every due item in time order
// without sleeping.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace dispatch {

using Work = std::function<void()>;
using Clock = std::chrono::steady_clock;
using Duration = std::chrono::nanoseconds;

class RunLoop {
public:
    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    static RunLoop& main();
    // The loop that is running on this thread (inside drain/runFor), else the main loop.
    static RunLoop& current();

    // Runs `work` on the loop, after everything enqueued before it. Any thread; lock-free.
    void async(Work work);
    // Runs `work` once `delay` has passed on the loop's clock.
    void asyncAfter(Duration delay, Work work);

    // Runs every item enqueued so far and every timed item that is due; returns how many ran.
    // Items enqueued meanwhile run in further passes, each pass after the drain hooks.
    // The main loop flushes standard output after each pass, so items may print unflushed.
    std::size_t drain();
    // Keeps running items and timed items for `duration` of the loop's clock.
    void runFor(Duration duration);

    // Work run at every drain (after the queued items' console records): how other
    // threads' rings are emptied on this loop. Any thread but the render thread.
    using HookId = std::uint64_t;
    HookId addDrainHook(Work hook);
    void removeDrainHook(HookId id);

    // Manual clock for deterministic tests: time stands still unless runFor() moves it.
    void useManualClock(bool manual);
    bool usesManualClock() const { return manual_; }
    Clock::time_point now() const;

    // Timed items are keyed so that timers can cancel theirs.
    using TimedId = std::uint64_t;
    TimedId scheduleAt(Clock::time_point when, Work work);
    void cancel(TimedId id);
    // When the earliest timed item is due, if there is one.
    std::optional<Clock::time_point> nextDue();

    // Lets an event loop of its own (the GUI's) learn that the loop has work. The hook is
    // called once after the first async() or timed item since the last drain() began, on
    // the enqueuing thread, so it must be cheap and must not block or allocate (writing an
    // eventfd is the intended use). Set it once, before other threads enqueue; null clears it.
    using WakeHook = void (*)(void* context);
    void setWakeHook(WakeHook hook, void* context);

private:
    struct Node {
        std::atomic<Node*> next{nullptr};
        Work work;
    };
    Node* popImmediate();
    std::size_t runDueTimed(Clock::time_point upTo);
    void wake();

    // Vyukov multi-producer single-consumer list; the consumer side is serialised by drainMutex_.
    std::atomic<Node*> head_;
    Node* tail_;
    Node stub_;
    std::recursive_mutex drainMutex_;
    // Items linked so far, and items taken (under drainMutex_): a pass of drain()
    // runs no more than the difference it saw when it began.
    std::atomic<std::uint64_t> enqueued_{0};
    std::uint64_t dequeued_ = 0;

    std::mutex timedMutex_;
    std::multimap<std::pair<Clock::time_point, TimedId>, Work> timed_;
    std::map<TimedId, Clock::time_point> timedIndex_;
    TimedId nextId_ = 1;

    std::mutex hooksMutex_;
    std::map<HookId, std::shared_ptr<Work>> hooks_;
    HookId nextHookId_ = 1;
    void runDrainHooks();

    bool manual_ = false;
    Clock::time_point manualNow_{};

    std::atomic<WakeHook> wakeHook_{nullptr};
    std::atomic<void*> wakeContext_{nullptr};
    std::atomic<bool> wakePending_{false};
};

} // namespace dispatch
