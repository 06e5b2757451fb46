/*
 * Drives timers on a run loop with a manual clock, so runFor advances time by exactly the given
 * amount. A repeating timer fires once per interval until its block invalidates it, and a one-shot
 * fires once and turns invalid. An invalidated timer never fires and is released. scheduledTimer
 * without a loop argument attaches to the loop that is running the call.
 */
#include "platform/dispatch/Timer.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using dispatch::RunLoop;
using dispatch::Timer;

TEST(Timer, RepeatingTimerFiresEveryIntervalUntilInvalidated) {
    RunLoop loop;
    loop.useManualClock(true);
    int fired = 0;
    auto timer = Timer::scheduledTimer(10ms, true, [&](Timer& t) {
        if (++fired == 3) t.invalidate();
    }, loop);
    loop.runFor(9ms);
    EXPECT_EQ(fired, 0);
    // At 10 ms in total the first interval is due: one firing.
    loop.runFor(1ms);
    EXPECT_EQ(fired, 1);
    // 100 more ms would allow ten more firings, but the block invalidates the timer on the third.
    loop.runFor(100ms);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
}

TEST(Timer, OneShotFiresOnceAndBecomesInvalid) {
    RunLoop loop;
    loop.useManualClock(true);
    int fired = 0;
    auto timer = Timer::scheduledTimer(5ms, false, [&](Timer&) { ++fired; }, loop);
    loop.runFor(50ms);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
}

TEST(Timer, InvalidateBeforeFiringCancelsAndReleasesTheTimer) {
    RunLoop loop;
    loop.useManualClock(true);
    int fired = 0;
    std::weak_ptr<Timer> weak;
    {
        auto timer = Timer::scheduledTimer(5ms, true, [&](Timer&) { ++fired; }, loop);
        weak = timer;
        timer->invalidate();
    }
    loop.runFor(50ms);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(weak.expired());
}

TEST(Timer, ScheduledTimerUsesTheLoopThatIsRunning) {
    RunLoop loop;
    loop.useManualClock(true);
    int fired = 0;
    std::shared_ptr<Timer> timer;
    loop.async([&] { timer = Timer::scheduledTimer(1ms, false, [&](Timer&) { ++fired; }); });
    loop.drain();
    // Draining the main loop as well shows the timer was not put there; it fires only once this
    // loop's own clock passes 1 ms.
    RunLoop::main().drain();
    EXPECT_EQ(fired, 0);
    loop.runFor(2ms);
    EXPECT_EQ(fired, 1);
}
