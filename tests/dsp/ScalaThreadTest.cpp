// Semitone bands built on several threads at once each get their own names
// (the name look-up writes into a buffer; ThreadSanitizer runs this too).

#include "dsp/Scala.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

TEST(ScalaThreads, BandsBuiltAtOnceOnTwoThreadsKeepTheirNames) {
    const auto reference = std::make_unique<Scala>();
    std::vector<std::string> expected;
    for (const Tone& tone : reference->tones) expected.emplace_back(tone.name);
    ASSERT_EQ(expected[72], "A 4");

    constexpr int ROUNDS = 200;
    std::atomic<int> ready{0};
    std::atomic<int> wrong[2] = {0, 0};
    auto build = [&](int which) {
        ++ready;
        while (ready.load() < 2) std::this_thread::yield(); // start together
        for (int round = 0; round < ROUNDS; ++round) {
            const auto scala = std::make_unique<Scala>();
            for (int i = 0; i < Scala::kBands; ++i)
                if (expected[static_cast<std::size_t>(i)] != scala->tones[i].name) ++wrong[which];
        }
    };
    std::thread first(build, 0);
    std::thread second(build, 1);
    first.join();
    second.join();
    EXPECT_EQ(wrong[0].load(), 0);
    EXPECT_EQ(wrong[1].load(), 0);
}
