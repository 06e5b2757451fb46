/*
 * Checks that a serial queue keeps its label, runs queued items in the order they were added, and
 * lets sync run from inside a block already on the queue. It also checks that items from several
 * producer threads never overlap, so an unguarded counter ends at exactly their total.
 */
#include "platform/dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(SerialQueue, KeepsLabelAndRunsItemsInOrder) {
    dispatch::SerialQueue q("com.example.queue");
    EXPECT_EQ(q.label(), "com.example.queue");
    std::vector<int> seen;
    for (int i = 0; i < 100; ++i) q.async([&, i] { seen.push_back(i); });
    // sync is queued behind the 100 async items, so when it returns all of them have run and 100
    // is the last entry.
    q.sync([&] { seen.push_back(100); });
    ASSERT_EQ(seen.size(), 101u);
    for (int i = 0; i <= 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST(SerialQueue, SyncFromInsideTheQueueDoesNotDeadlock) {
    dispatch::SerialQueue q("inner");
    int value = 0;
    // The inner sync is called while the outer block holds the queue; the test expects it to
    // complete and set the value rather than block.
    q.sync([&] { q.sync([&] { value = 7; }); });
    EXPECT_EQ(value, 7);
}

TEST(SerialQueue, ProducersOnManyThreadsNeverRunTwoItemsAtOnce) {
    dispatch::SerialQueue q("counter");
    int counter = 0; // only touched on the queue
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) q.async([&] { ++counter; });
        });
    for (auto& t : threads) t.join();
    int seen = 0;
    // Reading through sync waits behind every queued increment: 4 threads × 500 = 2000.
    q.sync([&] { seen = counter; });
    EXPECT_EQ(seen, 2000);
}
