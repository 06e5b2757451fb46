/*
 * Drives an Impulse with a test tick driver and checks its callbacks: how many animation steps
 * pass before the push dies away, how a step that would pass a bound is taken back, and that an
 * impulse with no push finishes without any step. The driver logs each tick and each recorded
 * callback value in order, so the expected logs show exactly when each callback ran.
 */
#include "support/Impulse.h"

#include "tests/support/AnimationTestSupport.h"

#include <gtest/gtest.h>

TEST(Impulse, APushDiesAwayBelowTheThreshold) {
    TickDriver d(0.009f);
    auto impulse = std::make_shared<Impulse>(10, 1.0f);
    int steps = 0;
    float valueAtFinish = 0.0f;
    impulse->onAnimation = [&](Impulse&) { ++steps; };
    impulse->onFinished = [&](Impulse& i) { valueAtFinish = i.getValue(); };
    EXPECT_FALSE(impulse->isFinished());
    impulse->start();
    d.ticks(24);
    EXPECT_EQ(steps, 24);
    EXPECT_FALSE(impulse->isFinished());
    // The next tick ends the motion with no further animation step; the finish callback still sees
    // the last value, and the value reads zero afterwards.
    d.ticks(2);
    EXPECT_EQ(steps, 24);
    EXPECT_FLOAT_EQ(valueAtFinish, 2.9969897f);
    EXPECT_EQ(impulse->getValue(), 0.0f);
    EXPECT_TRUE(impulse->isFinished());
    EXPECT_EQ(impulse->getSourceValue(), 1.0f);
}

TEST(Impulse, AStepThatReachesABoundIsTakenBack) {
    TickDriver d(0.009f);
    auto impulse = std::make_shared<Impulse>(-4, 10.0f);
    // An upper bound of 15 lies within reach of the push, while the lower bound is far away.
    impulse->setMinMax(true, -1024.0f, 15.0f);
    impulse->onAnimation = [&](Impulse& i) { d.record("value", i.getValue()); };
    impulse->onCollision = [&](Impulse& i) { d.record("bounce", i.getValue()); };
    impulse->start();
    d.ticks(4);
    impulse->stop();
    // The value rises from 7.5 to 13.125. The third step would pass 15, so the bounce is reported
    // and the value stays at 13.125; the fourth step moves back down to 9.96094. stop then zeroes
    // the value and marks the impulse finished.
    EXPECT_EQ(d.log, (Log{"tick 1", "value 7.5", "tick 2", "value 13.125", "tick 3", "bounce 13.125", "value 13.125",
                          "tick 4", "value 9.96094"}));
    EXPECT_TRUE(impulse->isFinished());
    EXPECT_EQ(impulse->getValue(), 0.0f);
}

TEST(Impulse, StartWithoutPushFinishesAtTheFirstTick) {
    TickDriver d;
    auto impulse = std::make_shared<Impulse>();
    impulse->onAnimation = [&](Impulse&) { d.record("step"); };
    impulse->onFinished = [&](Impulse&) { d.record("finished"); };
    EXPECT_TRUE(impulse->isFinished());
    impulse->start();
    d.ticks(2);
    // No animation step is logged; only the finished callback appears, after the tick markers.
    EXPECT_EQ(d.log, (Log{"tick 1", "tick 2", "finished"}));
}
