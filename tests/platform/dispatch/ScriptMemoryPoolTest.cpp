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
        {"render thread, beyond every size class", true, 100000},
        {"building thread, 100 characters", false, 100},
    };
    for (const auto& c : cases) {
        Budget budget(LIMIT);
        const std::size_t pooledBefore = ScriptMemoryPool::blocksInUse();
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
        // render thread, unless the text is larger than every block.
        const bool pooled = c.render && c.length < 16384;
        EXPECT_GE(budget.used(), c.length + 1 + sizeof(std::string)) << c.name;
        EXPECT_FALSE(budget.exceeded()) << c.name;
        EXPECT_EQ(ScriptMemoryPool::blocksInUse() - pooledBefore, c.render ? (pooled ? 2u : 1u) : 0u) << c.name;
        if (pooled) EXPECT_TRUE(counts.allZero()) << c.name << ": " << counts.describe();
        else EXPECT_GT(counts.heap, 0) << c.name;

        kept.reset(); // on this thread, outside any scope
        EXPECT_EQ(budget.used(), 0u) << c.name;
        EXPECT_EQ(ScriptMemoryPool::blocksInUse(), pooledBefore) << c.name;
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

TEST(ScriptMemoryPoolTest, TextPastAnEnforcedBudgetStopsTheScript) {
    ScriptMemoryPool::prepare();
    const struct {
        const char* name;
        std::size_t length;
        bool refused; // large requests are refused; small ones granted, and the script stopped
    } cases[] = {
        {"small", 600, false},
        {"large", std::size_t{2} << 20, true},
    };
    for (const auto& c : cases) {
        for (const bool render : {true, false}) {
            stopRequests = 0;
            Budget budget(LIMIT, &countStop);
            std::string held;
            bool threw = false;
            onThread(render, [&] {
                ChargeScope charge(&budget, true);
                held.assign(LIMIT - 100, 'h');
                try {
                    const std::string more(c.length, 'm');
                    EXPECT_EQ(more.size(), c.length);
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            });
            EXPECT_EQ(threw, c.refused) << c.name << (render ? " on the render thread" : "");
            EXPECT_TRUE(budget.exceeded()) << c.name;
            EXPECT_EQ(stopRequests, 1) << c.name;
            std::string().swap(held); // gives the text back here
            EXPECT_EQ(budget.used(), 0u) << c.name;
        }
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
