/*
 * Tests the run loop. Items queued with async run only when drain is called, in queue order,
 * including items queued during that drain. Timed items wait on a manual or the real clock.
 * Several producer threads each keep their own order. Drain hooks get a turn between items. A wake
 * hook fires on the first enqueue after a drain.
 */
#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatch::RunLoop;

TEST(RunLoop, RunsItemsInEnqueueOrderOnlyWhenDrained) {
    RunLoop loop;
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) loop.async([&, i] { seen.push_back(i); });
    EXPECT_TRUE(seen.empty());
    // Drain returns how many items it ran; with the queue empty, the second drain runs none.
    EXPECT_EQ(loop.drain(), 5u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(loop.drain(), 0u);
}

TEST(RunLoop, ItemsEnqueuedWhileDrainingRunInTheSameDrain) {
    RunLoop loop;
    std::vector<int> seen;
    loop.async([&] {
        seen.push_back(1);
        // Queued behind item 2 during the drain, yet run by this same drain, giving 1, 2, 3.
        loop.async([&] { seen.push_back(3); });
    });
    loop.async([&] { seen.push_back(2); });
    loop.drain();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(RunLoop, CurrentIsTheLoopBeingDrained) {
    RunLoop loop;
    RunLoop* inside = nullptr;
    loop.async([&] { inside = &RunLoop::current(); });
    loop.drain();
    EXPECT_EQ(inside, &loop);
    // Outside any drain, current falls back to the main loop.
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
}

TEST(RunLoop, AsyncAfterWaitsForItsTimeOnTheManualClock) {
    RunLoop loop;
    // On the manual clock, time moves only through runFor. Items run by due time, not queue order:
    // the 10 ms item at 15 ms, the 30 ms item at 30 ms.
    loop.useManualClock(true);
    std::vector<int> seen;
    loop.asyncAfter(30ms, [&] { seen.push_back(30); });
    loop.asyncAfter(10ms, [&] { seen.push_back(10); });
    loop.drain();
    EXPECT_TRUE(seen.empty());
    loop.runFor(15ms);
    EXPECT_EQ(seen, (std::vector<int>{10}));
    loop.runFor(15ms);
    EXPECT_EQ(seen, (std::vector<int>{10, 30}));
}

TEST(RunLoop, AsyncAfterOnTheRealClock) {
    RunLoop loop;
    std::atomic<bool> ran{false};
    loop.asyncAfter(5ms, [&] { ran = true; });
    // The 50 ms run is ten times the 5 ms delay, leaving room on a real clock.
    loop.runFor(50ms);
    EXPECT_TRUE(ran);
}

TEST(RunLoop, ManyProducerThreadsKeepEachThreadsOrder) {
    RunLoop loop;
    constexpr int kThreads = 4, kEach = 2000;
    std::vector<std::vector<int>> perThread(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            ++ready;
            // Spin until all four producers are ready, so their async calls overlap.
            while (ready < kThreads) {}
            for (int i = 0; i < kEach; ++i) loop.async([&, t, i] { perThread[t].push_back(i); });
        });
    std::size_t total = 0;
    while (total < kThreads * kEach) total += loop.drain();
    for (auto& p : producers) p.join();
    loop.drain();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(perThread[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(perThread[t][i], i);
    }
}

// Another thread enqueues each item while the one before it runs, so the queue
// never runs dry; the drain hooks, which empty the rings of threads that may not
// enqueue (a player's file loads), still get their turn between the items.
TEST(RunLoop, DrainHooksHaveTheirTurnWhileAnotherThreadKeepsEnqueuing) {
    RunLoop loop;
    constexpr int kItems = 200;
    int hookRuns = 0; // the hooks run on the draining thread
    const auto hook = loop.addDrainHook([&] { ++hookRuns; });
    std::atomic<int> started{0}, enqueued{0};
    int hookRunsAtFirst = 0, hookRunsAtLast = 0;
    std::thread producer([&] {
        for (int i = 0; i < kItems; ++i) {
            while (started.load() < i) std::this_thread::yield();
            loop.async([&, i] {
                if (i == 0) hookRunsAtFirst = hookRuns;
                if (i == kItems - 1) hookRunsAtLast = hookRuns;
                started = i + 1;
                // The next item is in the queue before this one ends.
                while (i + 1 < kItems && enqueued.load() < i + 2) std::this_thread::yield();
            });
            enqueued = i + 1;
        }
    });
    while (started.load() < kItems) loop.drain();
    producer.join();
    loop.removeDrainHook(hook);
    // With 200 items there are 199 gaps, and the hook must run at least once in each.
    EXPECT_GE(hookRunsAtLast - hookRunsAtFirst, kItems - 1);
}

namespace {
struct WakeCounter {
    std::atomic<int> calls{0};
    // Matches the wake hook's plain function-plus-context form.
    static void hook(void* self) { static_cast<WakeCounter*>(self)->calls.fetch_add(1); }
};
} // namespace

TEST(RunLoop, WakeHookFiresOncePerDrainFromAnyThread) {
    RunLoop loop;
    WakeCounter counter;
    loop.setWakeHook(&WakeCounter::hook, &counter);
    std::thread other([&] {
        for (int i = 0; i < 100; ++i) loop.async([] {});
    });
    other.join();
    for (int i = 0; i < 10; ++i) loop.async([] {});
    // 110 enqueues yet one call: once woken, the loop is not woken again until it drains.
    EXPECT_EQ(counter.calls.load(), 1); // one wake-up until the loop drains
    EXPECT_EQ(loop.drain(), 110u);
    loop.async([] {});
    EXPECT_EQ(counter.calls.load(), 2);
    loop.drain();
    // An item enqueued by an item wakes again: the drain that runs it began earlier.
    loop.async([&] { loop.async([] {}); });
    // The outer item's enqueue makes three. The inner item, queued during the drain, wakes again
    // and makes four.
    EXPECT_EQ(counter.calls.load(), 3);
    loop.drain();
    EXPECT_EQ(counter.calls.load(), 4);
    // With the hook cleared, later enqueues call nothing.
    loop.setWakeHook(nullptr, nullptr);
    loop.async([] {});
    EXPECT_EQ(counter.calls.load(), 4);
    loop.drain();
}

TEST(RunLoop, TimedItemsWakeAndReportWhenTheyAreDue) {
    RunLoop loop;
    loop.useManualClock(true);
    WakeCounter counter;
    EXPECT_FALSE(loop.nextDue().has_value());
    loop.setWakeHook(&WakeCounter::hook, &counter);
    loop.asyncAfter(50ms, [] {});
    // A timed item wakes the hook too.
    EXPECT_EQ(counter.calls.load(), 1); // an outside loop must learn of the new deadline
    const auto first = loop.nextDue();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, loop.now() + 50ms);
    loop.asyncAfter(10ms, [] {});
    // A nearer deadline replaces the later one as the next due.
    EXPECT_EQ(*loop.nextDue(), loop.now() + 10ms);
    loop.runFor(60ms);
    // Running 60 ms passes both deadlines, so nothing remains due.
    EXPECT_FALSE(loop.nextDue().has_value());
    loop.setWakeHook(nullptr, nullptr);
}
