/*
 * Tests three containers that drive several Animator objects from the main run loop. AnimatorStack
 * animates all of its animators on each tick and drops each one as it finishes. AnimatorChain runs
 * them one after another, forwards or backwards, or with async starts each on a timer of its own.
 * AnimationSequencer starts each at a given frame and can seek and pause. Every test uses a
 * TickDriver on a manual clock, so a tick is one 5 ms interval and callbacks are logged between
 * "tick N" lines; the expected logs thus fix the tick on which each callback falls.
 */
#include "support/AnimationSequencer.h"
#include "support/AnimatorChain.h"
#include "support/AnimatorStack.h"

#include "tests/support/AnimationTestSupport.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// An animator from 0 to `frames` with one unit per frame, named for the log.
std::shared_ptr<Animator> named(TickDriver& d, const std::string& name, std::int64_t frames) {
    // Runs from 0 to frames in frames steps of 5 ms; the name is copied into the callback, but the
    // driver is held by reference and must outlive the animator's runs.
    auto a = std::make_shared<Animator>(0.0f, static_cast<float>(frames), frames, 0.005f);
    a->onFinished = [&d, name](Animator&, float) { d.record(name + " done"); };
    return a;
}
} // namespace

// A, with 2 frames, is done at tick 3 and B, with 4, at tick 5; the stack reports finished one
// tick after dropping its last running animator.
TEST(AnimatorStack, AnimatesTogetherAndFinishesTheTickAfterTheLast) {
    TickDriver d;
    auto stack = std::make_shared<AnimatorStack>();
    auto a = named(d, "A", 2), b = named(d, "B", 4);
    // A default Animator is already finished: the stack counts it but never animates it, so
    // "finished 1" shows it still counted when onFinished runs.
    auto done = std::make_shared<Animator>(); // finished before it is added
    std::map<Animator*, std::string> names{{a.get(), "A"}, {b.get(), "B"}, {done.get(), "idle"}};
    stack->onAnimation = [&](AnimatorStack&, Animator& x) { d.record("on " + names[&x]); };
    stack->onRemovedItem = [&](AnimatorStack&, Animator& x) { d.record("removed " + names[&x]); };
    stack->onFinished = [&](AnimatorStack& s) { d.record("finished", static_cast<float>(s.getCount())); };
    stack->add(a);
    // Null is ignored, so the count is 3 and not 4.
    stack->add(nullptr);
    stack->add(done);
    stack->add(b);
    EXPECT_EQ(stack->getCount(), 3);
    stack->start();
    d.ticks(7);
    EXPECT_EQ(d.log, (Log{"tick 1", "on A", "on B", "tick 2", "on A", "on B", "tick 3", "on A", "A done", "removed A",
                          "on B", "tick 4", "on B", "tick 5", "on B", "B done", "removed B", "tick 6", "finished 1",
                          "tick 7"}));
    EXPECT_EQ(stack->getCount(), 0);
}

TEST(AnimatorStack, EmptyStackFinishesAtOnceAndDuplicatesRunTwice) {
    TickDriver d;
    auto stack = std::make_shared<AnimatorStack>();
    stack->onFinished = [&](AnimatorStack&) { d.record("finished"); };
    // An empty stack reports finished on its first tick.
    stack->start();
    d.ticks(2);
    EXPECT_EQ(d.log, (Log{"tick 1", "finished", "tick 2"}));

    auto a = std::make_shared<Animator>(0.0f, 4.0f, 4, 0.005f);
    stack->add(a);
    // The same animator added twice is animated twice per animate call: two steps of 1 from 0 to 4
    // give 2.
    stack->add(a);
    stack->animate();
    EXPECT_FLOAT_EQ(a->getValue(), 2.0f);
    stack->reset();
    EXPECT_EQ(stack->getCount(), 0);
}

TEST(AnimatorChain, RunsOneAfterAnotherForwards) {
    TickDriver d;
    auto chain = std::make_shared<AnimatorChain>();
    auto a = named(d, "A", 2), b = named(d, "B", 2), c = named(d, "C", 2);
    chain->add(a);
    chain->add(b);
    chain->add(c);
    chain->onFinished = [&](AnimatorChain& ch) { d.record("finished", static_cast<float>(ch.getCurrentIndex())); };
    // Before starting, the current item is already the first one.
    EXPECT_EQ(chain->getCurrentItem(), a);
    chain->start();
    d.ticks(3);
    EXPECT_EQ(chain->getCurrentItem(), b);
    d.ticks(7);
    // Each 2-frame animator is done on the third tick of its turn, at ticks 3, 6 and 9; finished
    // reports index 3, one past the last, and the index is back at 0 afterwards.
    EXPECT_EQ(d.log, (Log{"tick 1", "tick 2", "tick 3", "A done", "tick 4", "tick 5", "tick 6", "B done", "tick 7",
                          "tick 8", "tick 9", "C done", "finished 3", "tick 10"}));
    EXPECT_EQ(chain->getCurrentIndex(), 0);
}

TEST(AnimatorChain, AsyncStartsEachAnimatorOnItsOwnTimer) {
    TickDriver d;
    auto chain = std::make_shared<AnimatorChain>();
    chain->async = true;
    auto a = named(d, "A", 2), b = named(d, "B", 2);
    chain->add(a);
    chain->add(b);
    chain->onAnimation = [&](AnimatorChain&, Animator& x) { d.record(&x == a.get() ? "start A" : "start B"); };
    chain->onFinished = [&](AnimatorChain&) { d.record("finished"); };
    chain->start();
    d.ticks(5);
    // With async each tick starts the next animator, and the chain reports finished as soon as the
    // last one has started, before either is done.
    EXPECT_EQ(d.log, (Log{"tick 1", "start A", "tick 2", "start B", "finished", "tick 3", "tick 4", "A done",
                          "tick 5", "B done"}));
}

TEST(AnimatorChain, BackwardsRunsFromTheLastToTheFirst) {
    TickDriver d;
    auto chain = std::make_shared<AnimatorChain>();
    chain->add(named(d, "A", 1));
    chain->add(named(d, "B", 1));
    chain->onFinished = [&](AnimatorChain&) { d.record("finished"); };
    chain->setBackwards(true);
    chain->start();
    d.ticks(4);
    // Backwards runs B first; each 1-frame animator is done on the second tick of its turn.
    EXPECT_EQ(d.log, (Log{"tick 1", "tick 2", "B done", "tick 3", "tick 4", "A done", "finished"}));
    EXPECT_EQ(chain->getCurrentIndex(), 0);
}

TEST(AnimatorChain, EmptyChainWarnsAtEveryTickAndRemovalsAreSafe) {
    TickDriver d;
    auto chain = std::make_shared<AnimatorChain>();
    EXPECT_EQ(chain->getCurrentItem(), nullptr);
    moqtest::CaptureStdout out;
    chain->start();
    d.ticks(2);
    EXPECT_EQ(out.finish(), "WARNUNG: Es sind keine Animator Objekte definiert.\n"
                            "WARNUNG: Es sind keine Animator Objekte definiert.\n");
    auto a = named(d, "A", 3);
    chain->add(a);
    // Removing an animator that was never added, or null, leaves the count at 1.
    chain->remove(std::make_shared<Animator>());
    chain->remove(nullptr);
    EXPECT_EQ(chain->getCount(), 1);
    d.ticks(1);
    // removeAll also stops the chain's timer and sets the index to 0, so the next ticks print no
    // warning.
    chain->removeAll();
    EXPECT_EQ(chain->getCount(), 0);
    EXPECT_EQ(chain->getCurrentIndex(), 0);
    moqtest::CaptureStdout quiet;
    d.ticks(2);
    EXPECT_EQ(quiet.finish(), ""); // the timer is gone
}

namespace {
struct SequencerFixture : ::testing::Test {
    TickDriver d;
    std::shared_ptr<AnimationSequencer> seq = std::make_shared<AnimationSequencer>();
    std::shared_ptr<Animator> a = named(d, "A", 3), b = named(d, "B", 2);
    void SetUp() override {
        seq->onFinished = [this](AnimationSequencer& s) {
            // Records getCurrentCount at finish, which the tests expect to be 0 or 2.
            d.record("finished", static_cast<float>(s.getCurrentCount()));
        };
    }
};
} // namespace

TEST_F(SequencerFixture, BringsAnimatorsInAtTheirFrames) {
    seq->add(b, 5);
    seq->add(a, 1);
    // 7 is the latest end: B from frame 5 plus 2 frames, against A from frame 1 plus 3 frames,
    // which is 4.
    EXPECT_EQ(seq->getMaxFrames(), 7);
    seq->start();
    d.ticks(8);
    // A is done at tick 4 (1 + 3) and B at tick 7 (5 + 2); finished comes on the same tick as the
    // last done, then the frame and index go back to 0.
    EXPECT_EQ(d.log, (Log{"tick 1", "tick 2", "tick 3", "tick 4", "A done", "tick 5", "tick 6", "tick 7", "B done",
                          "finished 0", "tick 8"}));
    EXPECT_EQ(seq->getCurrentFrame(), 0);
    EXPECT_EQ(seq->getCurrentIndex(), 0);
}

TEST_F(SequencerFixture, SeekStopsEarlierAnimatorsAndRewindsLaterOnes) {
    seq->add(a, 1);
    seq->add(b, 5);
    // Frame 4 is past A's end, so A is finished; B, due at frame 5, is rewound and the index
    // points at it.
    seq->seek(4);
    EXPECT_TRUE(a->isFinished());
    EXPECT_FALSE(b->isFinished());
    EXPECT_EQ(seq->getCurrentIndex(), 1);
    seq->start();
    d.ticks(3);
    // Starting from frame 4, three ticks reach frame 7, where B is done.
    EXPECT_EQ(d.log, (Log{"tick 1", "tick 2", "tick 3", "B done", "finished 0"}));

    // A seek past the last frame sets the frame back to 0.
    seq->seek(100);
    EXPECT_EQ(seq->getCurrentFrame(), 0);
}

TEST_F(SequencerFixture, PausedTicksCountFramesButAnimateNothing) {
    seq->add(a, 1);
    seq->add(b, 5);
    seq->start();
    d.ticks(2);
    seq->pause();
    d.ticks(10);
    // Paused ticks still advance the frame: 2 + 10 = 12.
    EXPECT_EQ(seq->getCurrentFrame(), 12);
    seq->continue_();
    d.ticks(1);
    // A, paused mid-run, and B, due since frame 5, both run at tick 13, which is past the end.
    EXPECT_EQ(d.log.back(), "finished 2");
}

TEST_F(SequencerFixture, EmptyAndInvalidSchedules) {
    moqtest::CaptureStdout out;
    seq->add(nullptr, 3);
    EXPECT_EQ(seq->getCount(), 0);
    seq->add(a, 1);
    seq->add(b, 2);
    seq->remove(b);
    seq->remove(std::make_shared<Animator>()); // not in the schedule
    // Both a (1 + 3) and b (2 + 2) end at frame 4, so the maximum stays 4 after b's removal.
    EXPECT_EQ(seq->getMaxFrames(), 4);         // never shrinks
    seq->start();
    d.ticks(1);
    seq->removeAll();
    // removeAll while running brings one warning on the next tick, after the error printed for the
    // null add.
    d.ticks(1);
    seq->stop();
    EXPECT_EQ(out.finish(), "FEHLER: Das Animator Objekt ist ungültig.\n"
                            "WARNUNG: Es sind keine Animator Objekte definiert.\n");
}

TEST_F(SequencerFixture, AnIndexPastTheEndAfterRemovalIsClamped) {
    auto c = named(d, "C", 1);
    seq->add(a, 1);
    seq->add(b, 2);
    seq->add(c, 6);
    seq->start();
    d.ticks(2); // index now at B
    // Removing entries shifts later ones down; the index that pointed at B is clamped to the last
    // entry, so C still starts at frame 6.
    seq->remove(a);
    seq->remove(b); // the index stands past the only entry left
    d.ticks(5);
    // A and B are still done at tick 4 after being removed, and C, from frame 6 with 1 frame, is
    // done at tick 7 together with finished.
    EXPECT_EQ(d.log, (Log{"tick 1", "tick 2", "tick 3", "tick 4", "A done", "B done", "tick 5", "tick 6", "tick 7",
                          "C done", "finished 0"}));
}
