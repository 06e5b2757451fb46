/*
 * Checks that the main dispatch run loop, attached to Qt's event loop, runs work queued from other
 * threads, prints from worker threads and fires timed items in deadline order. Nothing runs until
 * the test pumps Qt events through moqtest::processEventsUntil.
 */
#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/MainRunLoop.h"
#include "support/Extensions.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

TEST(MainRunLoop, QtEventLoopRunsWorkFromOtherThreadsWithoutDrain) {
    ui::attachMainRunLoop(); // a second attach changes nothing
    std::atomic<int> ran{0};
    std::thread other([&] {
        // Fifty items are queued from a thread that is not the GUI thread.
        for (int i = 0; i < 50; ++i) dispatch::RunLoop::main().async([&] { ran.fetch_add(1); });
    });
    other.join();
    EXPECT_EQ(ran.load(), 0); // nothing runs on the enqueuing thread
    // Only Qt events are processed here and no drain of the run loop is called, so reaching 50
    // shows that the Qt loop alone delivers the items.
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return ran.load() == 50; }));
}

TEST(MainRunLoop, SafeprintFromAnotherThreadIsWrittenByTheEventLoop) {
    {
        moqtest::CaptureStdout before;
        std::thread other([] { safeprint("line from a worker"); });
        other.join();
        EXPECT_EQ(before.finish(), ""); // not yet: the GUI thread writes it
    }
    moqtest::CaptureStdout out;
    (void)moqtest::processEventsUntil([] { return false; }, 200ms); // just let the event loop run
    EXPECT_EQ(out.finish(), "line from a worker\n");
}

TEST(MainRunLoop, TimedItemsFireFromQtsTimerInOrder) {
    std::vector<int> fired;
    auto start = std::chrono::steady_clock::now();
    // The 60 ms item is queued first, so the order {1, 2} shows that items fire by deadline, not
    // by insertion order.
    dispatch::RunLoop::main().asyncAfter(60ms, [&] { fired.push_back(2); });
    dispatch::RunLoop::main().asyncAfter(20ms, [&] { fired.push_back(1); });
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return fired.size() == 2; }));
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
}

TEST(MainRunLoop, TimedItemAddedFromTheLoopItselfStillFires) {
    bool second = false;
    dispatch::RunLoop::main().asyncAfter(10ms, [&] {
        // This item is queued while the loop is running the first timed item.
        dispatch::RunLoop::main().asyncAfter(10ms, [&] { second = true; });
    });
    EXPECT_TRUE(moqtest::processEventsUntil([&] { return second; }));
}
