// Parameter changes made on other threads reach the list's sink through the main
// queue: one pass per burst, every change, in the order each thread made them.

#include "platform/dispatch/RunLoop.h"
#include "ui/ParameterEcho.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace {
using Change = ParameterEcho::Change;
using Batches = std::vector<std::vector<Change>>;

std::shared_ptr<ParameterEcho> recordingEcho(Batches& batches) {
    return std::make_shared<ParameterEcho>(
        [&batches](std::span<const Change> changes) { batches.emplace_back(changes.begin(), changes.end()); });
}
} // namespace

TEST(ParameterEcho, ABurstReachesTheSinkInOneMainQueuePassInOrder) {
    auto& loop = dispatch::RunLoop::main();
    // Draining first clears blocks left by earlier tests, so the count checked below covers only
    // this burst.
    loop.drain();
    Batches batches;
    auto echo = recordingEcho(batches);
    // All three posts finish, and the thread is joined, before the main queue runs, so they must
    // all be waiting in the echo together.
    std::thread([&] {
        echo->post(1, 0.1f);
        echo->post(2, 0.2f);
        echo->post(1, 0.3f);
    }).join();
    EXPECT_TRUE(batches.empty()) << "nothing arrives before the main queue runs";
    EXPECT_EQ(loop.drain(), 1u) << "one block carries the burst";
    EXPECT_EQ(batches, (Batches{{{1, 0.1f}, {2, 0.2f}, {1, 0.3f}}}));

    echo->post(3, 0.5f); // after the hand-over: a block of its own
    EXPECT_EQ(loop.drain(), 1u);
    EXPECT_EQ(batches.back(), (std::vector<Change>{{3, 0.5f}}));
}

TEST(ParameterEcho, AChangeMadeWhileTheListIsBeingToldComesInTheNextPass) {
    Batches batches;
    std::shared_ptr<ParameterEcho> echo;
    // The sink reaches echo through a reference captured before assignment, so it can post on the
    // echo it belongs to; the batch-count guard limits this to one extra post.
    echo = std::make_shared<ParameterEcho>([&](std::span<const Change> changes) {
        batches.emplace_back(changes.begin(), changes.end());
        if (batches.size() == 1) echo->post(9, 1.0f);
    });
    echo->post(8, 0.5f);
    dispatch::RunLoop::main().drain();
    // One drain yields both batches, so the block queued while the sink ran also runs in that same
    // drain.
    EXPECT_EQ(batches, (Batches{{{8, 0.5f}}, {{9, 1.0f}}}));
    echo.reset();
}

TEST(ParameterEcho, PostersOnSeveralThreadsWhileTheMainQueueRunsLoseNothing) {
    // Each thread posts under its own index as the address, with values 0 to 1999, so order can be
    // checked per thread.
    constexpr int THREADS = 4, CHANGES = 2000;
    Batches batches;
    auto echo = recordingEcho(batches);
    std::vector<std::thread> posters;
    for (int t = 0; t < THREADS; ++t)
        posters.emplace_back([&echo, t] {
            for (int i = 0; i < CHANGES; ++i) echo->post(t, float(i));
        });
    // The main thread keeps draining while the posters run, so a second thread joins them and
    // flags when they are done.
    std::atomic<int> done{0};
    std::thread joiner([&] {
        for (auto& p : posters) p.join();
        done = 1;
    });
    while (!done) dispatch::RunLoop::main().drain(); // hand-overs race the posters
    joiner.join();
    // This last drain delivers anything posted after the loop's final pass.
    dispatch::RunLoop::main().drain();

    std::map<std::int64_t, std::vector<float>> perThread;
    for (const auto& batch : batches)
        for (const auto& [address, value] : batch) perThread[address].push_back(value);
    ASSERT_EQ(perThread.size(), std::size_t(THREADS));
    for (const auto& [address, values] : perThread) {
        ASSERT_EQ(values.size(), std::size_t(CHANGES)) << "thread " << address;
        for (int i = 0; i < CHANGES; ++i) ASSERT_EQ(values[std::size_t(i)], float(i)) << "thread " << address;
    }
}
