/*
 * Unit tests for the envelope follower. setSamplerate turns the attack, release and decay settings
 * in seconds into sample counts and per-sample step sizes, and the setters refuse values outside
 * their ranges. process rectifies its input and follows it: it rises over attackTime samples,
 * holds for decayTime samples and falls over releaseTime samples.
 */
#include "dsp/Follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One sample rate with the times the default settings should give; decay is the hold in whole
// samples.
struct RateCase {
    float rate;
    float attack, release;
    int decay;
};

TEST(Follower, TimesInSamplesFollowTheRate) {
    // At 48000 Hz the defaults of 0.01 s and 0.5 s give 480 and 24000 samples, and the 0.0001 s
    // decay truncates 4.8 to 4. A rate of 0 lifts both attack and release to the 16-sample floor,
    // while at 1000 Hz only the attack (10 samples) is lifted.
    const RateCase cases[] = {{48000.0f, 480.0f, 24000.0f, 4}, {44100.0f, 441.0f, 22050.0f, 4},
                              {0.0f, 16.0f, 16.0f, 0}, {1000.0f, 16.0f, 500.0f, 0}};
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.rate);
        Follower f;
        f.setSamplerate(c.rate);
        EXPECT_EQ(f.attackTime, c.attack);
        EXPECT_EQ(f.releaseTime, c.release);
        EXPECT_EQ(f.decayTime, c.decay);
        EXPECT_DOUBLE_EQ(f.increase, 1.0 / c.attack);
        EXPECT_DOUBLE_EQ(f.decrease, 1.0 / c.release);
        EXPECT_EQ(f.currentPeak, 0.0);
    }
}

// Attack accepts 0 to 1 and release up to 10 s, and a call out of range keeps the old value. reset
// clears only the peak, while setSamplerate brings back the default times.
TEST(Follower, SettersAcceptTheirRangesOnly) {
    Follower f;
    f.setAttack(0.0f);
    EXPECT_EQ(f.fAttack, 0.0f);
    EXPECT_EQ(f.attackTime, 16.0f);
    EXPECT_DOUBLE_EQ(f.increase, 0.0625);
    for (float bad : {1.5f, -0.1f}) f.setAttack(bad);
    EXPECT_EQ(f.fAttack, 0.0f);

    f.setRelease(10.0f);
    EXPECT_EQ(f.releaseTime, 480000.0f);
    f.setRelease(10.5f);
    EXPECT_EQ(f.fRelease, 10.0f);
    f.setDecay(2.0f);
    EXPECT_EQ(f.fDecay, 0.0001f);
    f.setDecay(0.5f);
    EXPECT_EQ(f.decayTime, 24000);

    f.setAttack(0.2f);
    f.currentPeak = 0.7;
    f.reset();
    EXPECT_EQ(f.currentPeak, 0.0);
    EXPECT_EQ(f.fAttack, 0.2f);
    f.setSamplerate(48000.0f); // back to the default times
    EXPECT_EQ(f.fAttack, 0.01f);
    EXPECT_EQ(f.fRelease, 0.5f);
}

// A full-scale step takes attackTime samples to reach; after the hold, a drop to silence takes
// releaseTime samples.
TEST(Follower, EnvelopeTiming) {
    for (float rate : {44100.0f, 48000.0f}) {
        SCOPED_TRACE(rate);
        Follower f;
        f.setSamplerate(rate);
        f.setAttack(0.001f); // 44.1 and 48 samples
        const int attack = static_cast<int>(std::ceil(f.attackTime));
        std::vector<float> in(attack + 10, 1.0f), out(in.size());
        f.process(in.data(), out.data(), static_cast<int32_t>(in.size()));
        // Rising by 1/attackTime per sample, the output reaches full scale only on index attack -
        // 1 (47 at 48000 Hz, 44 at 44100 Hz).
        EXPECT_LT(out[attack - 2], 1.0f);
        EXPECT_NEAR(out[attack - 1], 1.0f, 1e-9);

        f.setRelease(0.01f);
        const int release = static_cast<int>(std::ceil(f.releaseTime));
        std::vector<float> silence(f.decayTime + release + 5, 0.0f), tail(silence.size());
        f.process(silence.data(), tail.data(), static_cast<int32_t>(silence.size()));
        // During the decayTime samples after the input drops, the peak stays at full scale before
        // the release ramp starts.
        EXPECT_EQ(tail[f.decayTime - 1], 1.0f); // held
        EXPECT_GT(tail[f.decayTime + release - 2], 0.0f);
        EXPECT_NEAR(tail[f.decayTime + release - 1], 0.0f, 1e-9);
    }
}

TEST(Follower, SixteenSampleMinimum) {
    Follower f;
    f.setSamplerate(1000.0f); // 0.01 s would be 10 samples
    f.setAttack(0.0f);
    std::vector<float> in(20, -1.0f), out(20);
    f.process(in.data(), out.data(), 20);
    // The input of -1 is rectified, so the output climbs towards +1 and arrives there on index 15.
    EXPECT_LT(out[14], 1.0f);
    EXPECT_NEAR(out[15], 1.0f, 1e-9); // sixteenth sample
    f.process(nullptr, nullptr, 5);   // nothing to read
}

} // namespace
