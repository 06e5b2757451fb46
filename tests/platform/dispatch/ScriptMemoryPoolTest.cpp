// C++ allocations made while a thread works for a script engine — text above all —
// come from the script pool on the render thread and are charged to the engine's
// budget on every thread; they are given back on whichever thread frees them, and
// a request past an enforced budget is refused or stops the script.

#include "platform/dispatch/ScriptMemoryPool.h"
#include "tests/common/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <cstdint>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using ScriptMemoryPool::Budget;
using ScriptMemoryPool::ChargeScope;

constexpr std::size_t LIMIT = std::size_t{4} << 20;

// Runs `work` on a thread of its own, marked as the render thread or not.
template <class F> void onThread(bool render, F work) {
    std::thread t([&] {
        if (render) ScriptMemoryPool::useOnThisThread();
        work();
    });
    t.join();
}

TEST(ScriptMemoryPoolTest, TextMadeForAScriptIsChargedAndGivenBackOnAnyThread) {
    ScriptMemoryPool::prepare();
    const struct {
        const char* name;
        bool render;
        std::size_t length;
    } cases[] = {
        {"render thread, 16 characters", true, 16},
        {"render thread, 600 characters", true, 600},
        {"render thread, 20,000 characters", true, 20000},
        {"render thread, 1 MB", true, std::size_t{1} << 20},
        {"render thread, 40 MB", true, std::size_t{40} << 20},
        {"building thread, 100 characters", false, 100},
        {"building thread, 1 MB", false, std::size_t{1} << 20},
    };
    for (const auto& c : cases) {
        Budget budget(std::size_t{256} << 20);
        const std::size_t pooledBefore = ScriptMemoryPool::blocksInUse();
        const long fallbacksBefore = ScriptMemoryPool::heapFallbacks();
        std::unique_ptr<std::string> kept;
        moqtest::RealtimeCounts counts;
        onThread(c.render, [&] {
            moqtest::RealtimeGuard guard;
            ChargeScope charge(&budget, true);
            kept = std::make_unique<std::string>(c.length, 'x');
            guard.disarm();
            counts = guard.counts();
        });
        // The text and the string object: both the script's, both from the pool on the
        // render thread, whatever the text's length.
        EXPECT_FALSE(budget.exceeded()) << c.name;
        EXPECT_EQ(ScriptMemoryPool::blocksInUse() - pooledBefore, c.render ? 2u : 0u) << c.name;
        EXPECT_EQ(ScriptMemoryPool::heapFallbacks(), fallbacksBefore) << c.name;
        if (c.render) EXPECT_TRUE(counts.allZero()) << c.name << ": " << counts.describe();
        else EXPECT_GT(counts.heap, 0) << c.name;
        // Charged what the host holds for both: more than their bytes, by the heap's
        // header and rounding or the pool block's bookkeeping, never more than double.
        const std::size_t bytes = c.length + 1 + sizeof(std::string);
        EXPECT_GE(budget.used(), bytes + 2 * 2 * sizeof(void*)) << c.name;
        EXPECT_LE(budget.used(), 2 * bytes + 128) << c.name;

        kept.reset(); // on this thread, outside any scope
        EXPECT_EQ(budget.used(), 0u) << c.name;
        EXPECT_EQ(ScriptMemoryPool::blocksInUse(), pooledBefore) << c.name;
    }
}

// Many small blocks are charged what the host holds for each, not their requested
// bytes: a script of short strings cannot hold far more than its budget.
TEST(ScriptMemoryPoolTest, SmallBlocksAreChargedWithTheirOverhead) {
    ScriptMemoryPool::prepare();
    constexpr int COUNT = 4096;
    constexpr std::size_t LENGTH = 20; // past the string's own room: each has a block of 21 bytes
    for (const bool render : {true, false}) {
        Budget budget(std::size_t{64} << 20);
        std::vector<std::string> texts(COUNT);
        onThread(render, [&] {
            ChargeScope charge(&budget, true);
            for (std::string& text : texts) text.assign(LENGTH, 's');
        });
        // A heap block holds a header and the allocator's word beside the 21 bytes; a
        // pool block is 32 bytes, with its free-list entry and owner beside it.
        EXPECT_GE(budget.used(), COUNT * (LENGTH + 1 + 2 * sizeof(void*))) << render;
        std::vector<std::string>().swap(texts);
        EXPECT_EQ(budget.used(), 0u) << render;
    }
}

TEST(ScriptMemoryPoolTest, OutsideAScopeNothingIsChargedOrPooled) {
    ScriptMemoryPool::prepare();
    Budget budget(LIMIT);
    const std::size_t pooledBefore = ScriptMemoryPool::blocksInUse();
    onThread(true, [&] {
        {
            ChargeScope charge(&budget, false);
        }
        const std::string text(600, 'y');
        EXPECT_EQ(ScriptMemoryPool::blocksInUse(), pooledBefore);
    });
    EXPECT_EQ(budget.used(), 0u);
}

int stopRequests = 0;
void countStop() { ++stopRequests; }

TEST(ScriptMemoryPoolTest, TextPastAnEnforcedBudgetStopsTheScriptAndIsNeverRefused) {
    ScriptMemoryPool::prepare();
    // Text is never refused for a budget: operator new could only say so by throwing,
    // through the script library's frames. The script is stopped instead.
    for (const std::size_t length : {std::size_t{600}, std::size_t{2} << 20}) {
        for (const bool render : {true, false}) {
            stopRequests = 0;
            Budget budget(LIMIT, &countStop);
            std::string held;
            bool threw = false;
            onThread(render, [&] {
                ChargeScope charge(&budget, true);
                held.assign(LIMIT - 100, 'h');
                try {
                    const std::string more(length, 'm');
                    EXPECT_EQ(more.size(), length);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            });
            EXPECT_FALSE(threw) << length << (render ? " on the render thread" : "");
            EXPECT_TRUE(budget.exceeded()) << length;
            EXPECT_GE(stopRequests, 1) << length;
            std::string().swap(held); // gives the text back here
            EXPECT_EQ(budget.used(), 0u) << length;
        }
    }
    // The engine's door refuses a large request that would go more than 16 MB past the
    // limit (its containers report it), and grants a smaller one, small or large.
    for (const bool render : {true, false}) {
        Budget budget(LIMIT, &countStop);
        onThread(render, [&] {
            ChargeScope charge(&budget, true);
            void* most = ScriptMemoryPool::allocate(LIMIT / 2);
            EXPECT_EQ(ScriptMemoryPool::allocate(std::size_t{32} << 20), nullptr);
            void* within = ScriptMemoryPool::allocate(LIMIT / 2);
            EXPECT_NE(within, nullptr);
            void* small = ScriptMemoryPool::allocate(64);
            EXPECT_NE(small, nullptr);
            ScriptMemoryPool::release(small);
            ScriptMemoryPool::release(within);
            ScriptMemoryPool::release(most);
        });
        EXPECT_TRUE(budget.exceeded());
        EXPECT_EQ(budget.used(), 0u);
    }
    // Not enforced (a build, a teardown): charged, never refused.
    Budget budget(LIMIT, &countStop);
    stopRequests = 0;
    {
        ChargeScope charge(&budget, false);
        const std::string big(2 * LIMIT, 'b');
        EXPECT_GT(budget.used(), 2 * LIMIT);
    }
    EXPECT_FALSE(budget.exceeded());
    EXPECT_EQ(stopRequests, 0);
}

TEST(ScriptMemoryPoolTest, OverAlignedObjectsKeepTheirAlignment) {
    struct alignas(256) Wide {
        unsigned char bytes[300];
    };
    for (int i = 0; i < 8; ++i) {
        auto one = std::make_unique<Wide>();
        auto many = std::make_unique<Wide[]>(3);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(one.get()) % 256, 0u);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(many.get()) % 256, 0u);
        one->bytes[299] = many[2].bytes[299] = 1;
    }
}

} // namespace
