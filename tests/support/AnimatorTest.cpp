/*
 * Checks an animator that, once started, reports values through its onAnimation, onFinished and
 * onLoop callbacks as a TickDriver advances ticks. The recorded helper sends all three callbacks
 * into the driver's log, so each test compares a single ordered list that mixes tick lines with
 * callback lines. The tests cover a plain run, runs without frames, looping, reverse and rewind,
 * undo, a repeated start, and a stop made from inside a callback.
 */
#include "support/Animator.h"

#include "tests/support/AnimationTestSupport.h"

#include <gtest/gtest.h>

namespace {
// Captures the driver by reference, so the animator must not fire after the driver is gone. The
// prefix tells several animators apart in one log, and an empty name leaves the lines unprefixed.
std::shared_ptr<Animator> recorded(TickDriver& d, std::shared_ptr<Animator> a, const std::string& name = "") {
    const std::string prefix = name.empty() ? "" : name + " ";
    a->onAnimation = [&d, prefix](Animator&, float v) { d.record(prefix + "anim", v); };
    a->onFinished = [&d, prefix](Animator&, float v) { d.record(prefix + "finished", v); };
    a->onLoop = [&d, prefix](Animator&) { d.record(prefix + "loop"); };
    return a;
}
} // namespace

TEST(Animator, ARunReportsEveryFrameThenTheDestination) {
    TickDriver d(0.009f);
    std::weak_ptr<Animator> weak;
    {
        auto a = recorded(d, std::make_shared<Animator>(0.0f, 1.0f, 4));
        weak = a;
        a->start();
    } // the timer keeps the running animator alive
    // With four frames from 0 to 1, each frame adds 0.25. Ticks 1 to 4 report 0, 0.25, 0.5 and
    // 0.75, and tick 5 reports the destination as finished. Ticks 6 and 7 log nothing because the
    // run has ended.
    d.ticks(7);
    EXPECT_EQ(d.log, (Log{"tick 1", "anim 0", "tick 2", "anim 0.25", "tick 3", "anim 0.5", "tick 4", "anim 0.75",
                          "tick 5", "finished 1", "tick 6", "tick 7"}));
    // The test's own pointer left scope earlier, so expiry shows the finished run released its
    // hold on the animator.
    EXPECT_TRUE(weak.expired());
}

TEST(Animator, RunsWithoutFramesFinishAtTheFirstTick) {
    struct Case {
        float source, destination;
        std::int64_t frames;
    };
    // Zero frames, negative frames, and a source equal to the destination all skip the frame
    // reports. The first tick logs only finished with the destination.
    for (auto c : {Case{0, 1, 0}, Case{0, 1, -3}, Case{2, 2, 5}}) {
        TickDriver d;
        auto a = recorded(d, std::make_shared<Animator>(c.source, c.destination, c.frames, 0.005f));
        EXPECT_FALSE(a->isFinished());
        a->start();
        d.ticks(2);
        // %g prints 1.0 as 1 and 2.0 as 2, the form the expected log lines use.
        EXPECT_EQ(d.log, (Log{"tick 1", "finished " + foundation::formatC("%g", c.destination), "tick 2"}));
        EXPECT_TRUE(a->isFinished());
        EXPECT_FALSE(a->isRunning());
    }
    // A default-constructed animator counts as finished without ever being started.
    EXPECT_TRUE(Animator().isFinished());
}

TEST(Animator, ALoopedRunGoesBackAndForthUntilStopped) {
    TickDriver d;
    auto a = recorded(d, std::make_shared<Animator>(0.0f, 1.0f, 2, 0.005f));
    a->looped = true;
    a->start();
    d.ticks(7);
    a->stop();
    // With two frames, the run reports 0, then 0.5, then a loop tick with no value. It then comes
    // back through 1 and 0.5, loops again, and reaches 0. The direction flips at each loop, and
    // finished never fires while looping.
    EXPECT_EQ(d.log, (Log{"tick 1", "anim 0", "tick 2", "anim 0.5", "tick 3", "loop", "tick 4", "anim 1", "tick 5",
                          "anim 0.5", "tick 6", "loop", "tick 7", "anim 0"}));
    // stop also clears looped, besides ending the run.
    EXPECT_FALSE(a->looped);
    EXPECT_TRUE(a->isFinished());
}

TEST(Animator, ReverseKeepsTheCurveRewindRestoresTheRequestedRun) {
    Animator a(1.0f, 5.0f, 8, 0.02f, EASING_easeInQuad);
    // reverse swaps source and destination but keeps the easing and the interval. rewind then
    // resets the easing to easeNone and the interval to 0.009, and keeps the frame count.
    a.reverse();
    EXPECT_EQ(a.getSourceValue(), 5.0f);
    EXPECT_EQ(a.getDestinationValue(), 1.0f);
    EXPECT_EQ(a.type(), EASING_easeInQuad);
    EXPECT_EQ(a.interval(), 0.02f);
    a.rewind();
    EXPECT_EQ(a.type(), EASING_easeNone);
    EXPECT_EQ(a.interval(), 0.009f);
    EXPECT_EQ(a.frames(), 8);

    // frameCount returns the count as given, while frames reports a negative count as 0.
    Animator clamped(0.0f, 1.0f, -5);
    clamped.rewind();
    EXPECT_EQ(clamped.frameCount(), -5);
    EXPECT_EQ(clamped.frames(), 0);
}

TEST(Animator, UndoJumpsToTheDestination) {
    TickDriver d;
    auto a = recorded(d, std::make_shared<Animator>(2.0f, 8.0f, 10, 0.05f, EASING_easeOutBack));
    // Without any tick, undo fires onAnimation once with the source and then onFinished with the
    // destination. It also resets the easing and interval as rewind does.
    a->undo();
    EXPECT_EQ(d.log, (Log{"anim 2", "finished 8"}));
    EXPECT_TRUE(a->isFinished());
    EXPECT_EQ(a->type(), EASING_easeNone);
    EXPECT_EQ(a->interval(), 0.009f);
}

TEST(Animator, ASecondStartReplacesTheRunningTimer) {
    TickDriver d;
    auto a = recorded(d, std::make_shared<Animator>(0.0f, 4.0f, 4, 0.005f));
    a->start();
    // The second start replaces the first timer rather than adding a second one. Each tick
    // therefore gives one frame: 0, then 1, since 4 split over 4 frames is 1 per frame.
    a->start();
    d.ticks(2);
    EXPECT_EQ(d.log, (Log{"tick 1", "anim 0", "tick 2", "anim 1"}));
    a->stop();
}

TEST(Animator, StopInsideOnAnimationLeavesItIdle) {
    TickDriver d;
    auto a = std::make_shared<Animator>(0.0f, 1.0f, 4, 0.005f);
    // Stopping during the first frame callback ends the run, so the later ticks produce no further
    // frames.
    a->onAnimation = [](Animator& self, float) { self.stop(); };
    a->start();
    d.ticks(3);
    EXPECT_TRUE(a->isFinished());
    EXPECT_FALSE(a->isRunning());
    EXPECT_FLOAT_EQ(a->getValue(), -1.0f); // the tick completes with a duration of -1
}
