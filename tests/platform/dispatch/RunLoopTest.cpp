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
    EXPECT_EQ(loop.drain(), 5u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(loop.drain(), 0u);
}

TEST(RunLoop, ItemsEnqueuedWhileDrainingRunInTheSameDrain) {
    RunLoop loop;
    std::vector<int> seen;
    loop.async([&] {
        seen.push_back(1);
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
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
}

TEST(RunLoop, AsyncAfterWaitsForItsTimeOnTheManualClock) {
    RunLoop loop;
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
