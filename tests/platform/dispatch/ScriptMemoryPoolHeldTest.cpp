// A pool block the render thread gives back stays resident for its next request, so
// the budget it was charged to holds it until it is taken again: a script cannot free
// memory the host still holds and allocate as much again elsewhere.

#include "platform/dispatch/ScriptMemoryPool.h"
#include "tests/common/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <thread>

// Named: the helpers below share the program's unit with ScriptMemoryPoolTest.cpp's own.
namespace heldtest {

using ScriptMemoryPool::Budget;
using ScriptMemoryPool::ChargeScope;

template <class F> void onRenderThread(F work) {
    std::thread t([&] {
        ScriptMemoryPool::useOnThisThread();
        work();
    });
    t.join();
}

TEST(ScriptMemoryPoolHeldTest, ABlockGivenBackOnTheRenderThreadStaysChargedUntilTakenAgain) {
    ScriptMemoryPool::prepare();
    for (const std::size_t size : {std::size_t{48}, std::size_t{20000}, std::size_t{1} << 20}) {
        Budget first(std::size_t{64} << 20);
        Budget second(std::size_t{64} << 20);
        void* block = nullptr;
        std::size_t held = 0;
        onRenderThread([&] {
            {
                ChargeScope charge(&first, true);
                block = ScriptMemoryPool::allocate(size);
                held = first.held();
                EXPECT_EQ(first.used(), held) << size;
                ScriptMemoryPool::release(block);
                EXPECT_EQ(first.used(), 0u) << size;
                EXPECT_EQ(first.held(), held) << size;
                // Taken again by its budget, the block costs nothing more.
                void* again = ScriptMemoryPool::allocate(size);
                EXPECT_EQ(again, block) << size;
                EXPECT_EQ(first.used(), held) << size;
                EXPECT_EQ(first.held(), held) << size;
                ScriptMemoryPool::release(again);
            }
            // Taken by another budget, the charge moves with it.
            ChargeScope charge(&second, true);
            block = ScriptMemoryPool::allocate(size);
        });
        EXPECT_GE(held, size) << size;
        EXPECT_EQ(first.held(), 0u) << size;
        EXPECT_EQ(second.held(), held) << size;
        ScriptMemoryPool::release(block); // off the render thread: given back, charge ended
        EXPECT_EQ(second.held(), 0u) << size;
    }
}

int stopRequests = 0;
void countStop() { ++stopRequests; }

TEST(ScriptMemoryPoolHeldTest, WhatTheRenderThreadGaveBackCountsTowardsTheLimit) {
    ScriptMemoryPool::prepare();
    stopRequests = 0;
    constexpr std::size_t MB = std::size_t{1} << 20;
    Budget budget(4 * MB, &countStop);
    void* kept[2] = {};
    onRenderThread([&] {
        ChargeScope charge(&budget, true);
        // A buffer outgrown and given back still takes its pages: with two more of
        // half its size the script holds more than its limit.
        ScriptMemoryPool::release(ScriptMemoryPool::allocate(2 * MB));
        kept[0] = ScriptMemoryPool::allocate(MB);
        EXPECT_FALSE(budget.exceeded());
        kept[1] = ScriptMemoryPool::allocate(MB);
    });
    EXPECT_TRUE(budget.exceeded());
    EXPECT_EQ(stopRequests, 1);
    for (void* block : kept) ScriptMemoryPool::release(block);
}

TEST(ScriptMemoryPoolHeldTest, TakingTheLastBlockOfAnEndedBudgetCallsNoHeapOnTheRenderThread) {
    ScriptMemoryPool::prepare();
    constexpr std::size_t SIZE = std::size_t{256} << 10;
    auto ended = std::make_unique<Budget>(std::size_t{16} << 20);
    void* given = nullptr;
    onRenderThread([&] {
        ChargeScope charge(ended.get(), true);
        given = ScriptMemoryPool::allocate(SIZE);
        ScriptMemoryPool::release(given);
    });
    ended.reset(); // its bookkeeping lives on with the block still charged to it
    Budget next(std::size_t{16} << 20);
    void* taken = nullptr;
    moqtest::RealtimeCounts counts;
    onRenderThread([&] {
        moqtest::RealtimeGuard guard;
        ChargeScope charge(&next, true);
        taken = ScriptMemoryPool::allocate(SIZE);
        guard.disarm();
        counts = guard.counts();
    });
    EXPECT_EQ(taken, given);
    EXPECT_TRUE(counts.allZero()) << counts.describe();
    ScriptMemoryPool::release(taken);
    EXPECT_EQ(next.held(), 0u);
}

// An engine torn down off the render thread: what its objects give back is no longer
// charged, and what the library makes meanwhile takes those blocks again rather than
// new heap, through either door; what it gives back then is discharged as well.
TEST(ScriptMemoryPoolHeldTest, InAPoolScopeBlocksGivenBackAreTakenAgainAndDischarged) {
    ScriptMemoryPool::prepare();
    for (const std::size_t size : {std::size_t{48}, std::size_t{20000}}) {
        Budget budget(std::size_t{64} << 20);
        void* block = nullptr;
        onRenderThread([&] {
            ChargeScope charge(&budget, true);
            block = ScriptMemoryPool::allocate(size);
        });
        const std::size_t held = budget.held();
        ChargeScope charge(&budget, true);
        ScriptMemoryPool::PoolScope reuse;
        ScriptMemoryPool::release(block);
        EXPECT_EQ(budget.held(), 0u) << size;
        void* again = ScriptMemoryPool::allocate(size);
        EXPECT_EQ(again, block) << size;
        EXPECT_EQ(budget.held(), held) << size;
        ScriptMemoryPool::release(again);
        void* object = ScriptMemoryPool::allocateObject(size);
        EXPECT_EQ(object, block) << size;
        ScriptMemoryPool::release(object);
        EXPECT_EQ(budget.held(), 0u) << size;
    }
    // Outside the scope this thread's requests go to the heap again.
    Budget budget(std::size_t{64} << 20);
    ChargeScope charge(&budget, true);
    const std::size_t pooled = ScriptMemoryPool::blocksInUse();
    void* heap = ScriptMemoryPool::allocate(48);
    EXPECT_EQ(ScriptMemoryPool::blocksInUse(), pooled);
    ScriptMemoryPool::release(heap);
}

} // namespace heldtest
