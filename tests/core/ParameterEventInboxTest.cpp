// The parameter inbox between host threads and the render thread: changes arrive
// in the order they were made, and a full inbox coalesces per address, so the
// last value set for every address always arrives.

#include "core/ParameterEventInbox.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using Change = ParameterEventInbox::Change;

std::vector<std::pair<int32_t, AUValue>> drained(ParameterEventInbox& inbox) {
    std::vector<std::pair<int32_t, AUValue>> out;
    inbox.drain([&](const Change& change) { out.emplace_back(change.address, change.value); });
    return out;
}

} // namespace

TEST(ParameterEventInbox, ChangesArriveInTheOrderTheyWereMade) {
    ParameterEventInbox inbox;
    inbox.push({5, 0.25f});
    inbox.push({127, 0.0f});
    inbox.push({5, 0.75f});
    inbox.push({128, 0.5f}); // no such parameter
    inbox.push({-1, 0.5f});
    EXPECT_EQ(drained(inbox), (std::vector<std::pair<int32_t, AUValue>>{{5, 0.25f}, {127, 0.0f}, {5, 0.75f}}));
    EXPECT_TRUE(drained(inbox).empty());
}

TEST(ParameterEventInbox, AFullInboxKeepsTheLastValueOfEachAddressInOrder) {
    ParameterEventInbox inbox;
    for (std::size_t i = 0; i < ParameterEventInbox::CAPACITY; ++i)
        inbox.push({static_cast<int32_t>(i % 128), 1.0f});
    // These find the inbox full.
    inbox.push({5, 0.25f});
    inbox.push({127, 0.0f});
    inbox.push({9, 0.5f});
    inbox.push({5, 0.75f}); // replaces 0.25 and is now the latest change

    auto out = drained(inbox);
    ASSERT_EQ(out.size(), ParameterEventInbox::CAPACITY + 3);
    for (std::size_t i = 0; i < ParameterEventInbox::CAPACITY; ++i)
        ASSERT_EQ(out[i], (std::pair<int32_t, AUValue>{static_cast<int32_t>(i % 128), 1.0f}));
    EXPECT_EQ(std::vector(out.end() - 3, out.end()),
              (std::vector<std::pair<int32_t, AUValue>>{{127, 0.0f}, {9, 0.5f}, {5, 0.75f}}));

    // With room again, changes go through the inbox one by one.
    inbox.push({5, 0.1f});
    inbox.push({5, 0.2f});
    EXPECT_EQ(drained(inbox), (std::vector<std::pair<int32_t, AUValue>>{{5, 0.1f}, {5, 0.2f}}));
}

TEST(ParameterEventInbox, ProducersOnSeveralThreadsNeverLoseTheLastValue) {
    // Each thread owns a range of addresses and sets rising values; the render
    // thread drains meanwhile. Every address must see rising values only, and
    // its last value at the end.
    ParameterEventInbox inbox;
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 3000;
    std::array<float, 128> lastSeen{};
    lastSeen.fill(-1.0f);
    std::atomic<int> producing{THREADS};
    bool inOrder = true;
    std::thread render([&] {
        auto take = [&](const Change& change) {
            if (change.value <= lastSeen[change.address]) inOrder = false;
            lastSeen[change.address] = change.value;
        };
        while (producing.load() > 0) inbox.drain(take);
        inbox.drain(take); // no producer holds the lock now: everything arrives
    });
    std::vector<std::thread> producers;
    for (int t = 0; t < THREADS; ++t)
        producers.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round)
                for (int a = t * 32; a < (t + 1) * 32; ++a) inbox.push({a, static_cast<float>(round)});
            producing.fetch_sub(1);
        });
    for (auto& producer : producers) producer.join();
    render.join();
    EXPECT_TRUE(inOrder);
    for (int a = 0; a < 128; ++a) EXPECT_EQ(lastSeen[a], static_cast<float>(ROUNDS - 1)) << "address " << a;
}
