#include "tests/dsp/EffectsProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using SPECTRO::Interpolator2;
using SPECTRO::round1;

TEST(PitchShifter, Round1RoundsHalfUpAndSaturates) {
    const struct {
        float x;
        int32_t expected;
    } cases[] = {{2.5f, 3},
                 {-2.5f, -2},
                 {2.4999f, 2},
                 {-0.5f, 0},
                 {-0.51f, -1},
                 {0.49999997f, 0}, // x + 0.5 is not rounded up in single precision
                 {3e9f, std::numeric_limits<int32_t>::max()},
                 {-3e9f, std::numeric_limits<int32_t>::min()},
                 {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) EXPECT_EQ(round1(c.x), c.expected) << c.x;
    EXPECT_EQ(SPECTRO::getAbsVal(-1.5f), 1.5f);
    EXPECT_EQ(SPECTRO::getAbsVal(2.0f), 2.0f);
}

TEST(PitchShifter, GlideFromOneToTwoOverTwelveCalls) {
    Interpolator2 glide; // at rest on 1
    glide.setDestinationValue(2.0f, 12);
    std::vector<float> values;
    for (int call = 0; call < 14; ++call) values.push_back(glide.getValue());
    EXPECT_NEAR(values[0], 1.0 + 1.0 / 12.0, 1e-6);
    EXPECT_NEAR(values[1], 1.0 + 2.0 / 12.0, 1e-6);
    // Exactly 2 on the twelfth call, or on the thirteenth when the rounded steps fall short.
    EXPECT_TRUE(values[11] == 2.0f || (values[11] < 2.0f && values[12] == 2.0f)) << values[11];
    EXPECT_EQ(values[13], 2.0f);
    EXPECT_EQ(glide.fStep, 0.0f);
}

TEST(PitchShifter, GlideEdgeCases) {
    Interpolator2 near;
    near.setDestinationValue(1.00005f, 12); // closer than 0.0001: at once
    EXPECT_EQ(near.fValue, 1.00005f);
    EXPECT_EQ(near.fStep, 0.0f);

    for (long steps : {0L, -5L}) {
        Interpolator2 glide;
        glide.setDestinationValue(3.0f, steps);
        EXPECT_EQ(glide.lSteps, 1);
        EXPECT_EQ(glide.getValue(), 3.0f) << steps;
    }

    Interpolator2 delayed;
    delayed.lDelay = 2;
    delayed.setDestinationValue(0.5f, 1);
    EXPECT_EQ(delayed.getValue(), 1.0f);
    EXPECT_EQ(delayed.getValue(), 1.0f);
    EXPECT_EQ(delayed.getValue(), 0.5f);

    Interpolator2 same;
    same.setDestinationValue(1.0f, 12); // already the destination: nothing changes
    EXPECT_EQ(same.lSteps, 1);
}

TEST(PitchShifter, ConstructionAndBypass) {
    PitchShifterProbe p(4096, 4, 48000.0f);
    EXPECT_EQ(p.getShift(), 1.0f);
    EXPECT_EQ(p.interpolator.fValue, 1.0f);
    EXPECT_EQ(p.interpolator.fStep, 0.0f);
    EXPECT_EQ(p.fMaxFrequency, 24000.0f);
    EXPECT_GE(p.sum_phases.getSize(), 2049);

    // Factor 1: the buffer is untouched and nothing is fed, even while the glide is under way.
    p.setShift(2.0f);
    std::vector<float> x = dsptest::sine(440.0, 48000.0, 8192);
    p.process(x.data(), 4096);
    p.setShift(1.0f);
    EXPECT_EQ(p.getShift(), 1.0f);
    const std::vector<float> copy = x;
    const int32_t at = p.iterator;
    p.process(x.data(), 8192);
    EXPECT_EQ(x, copy);
    EXPECT_EQ(p.iterator, at);
}

// Output bin k takes source bin round1(k / factor), its frequency scaled by the factor.
TEST(PitchShifter, BinMap) {
    for (float factor : {2.0f, 0.5f}) {
        SCOPED_TRACE(factor);
        PitchShifterProbe p(256, 4, 48000.0f);
        p.interpolator.fValue = factor;
        p.interpolator.fDestination = factor;
        p.fMaxFrequency = 1e9f; // no bin is cut at the top here
        const int32_t n2 = p.fftFrameSize2;
        std::vector<float> mags(n2 + 1), freqs(n2 + 1);
        for (int32_t k = 0; k <= n2; ++k) {
            mags[k] = p.magnitudes[k] = 1.0f + k;
            freqs[k] = p.frequencies[k] = p.freqPerBin * k + 1.0f;
        }
        p.shiftPitch();
        for (int32_t k = 1; k <= n2; ++k) {
            int32_t source = -1;
            if (factor == 2.0f) source = (k % 2 == 0) ? k / 2 : (k + 1) / 2; // 2k <- k, 2k + 1 <- k + 1
            else if (k <= n2 / 2) source = 2 * k;                           // above n2 / 2: beyond the bins
            if (source < 0) {
                EXPECT_EQ(p.synth_magnitudes[k], 0.0f) << k;
                EXPECT_EQ(p.synth_frequencies[k], 0.0f) << k;
            } else {
                EXPECT_EQ(p.synth_magnitudes[k], mags[source]) << k;
                EXPECT_FLOAT_EQ(p.synth_frequencies[k], freqs[source] * factor) << k;
            }
        }
        EXPECT_EQ(p.magnitudes[0], 0.0f); // the DC bin is dropped
    }

    // Frequencies above the limit are silenced.
    PitchShifterProbe p(256, 4, 48000.0f);
    p.interpolator.fValue = p.interpolator.fDestination = 2.0f;
    for (int32_t k = 0; k <= p.fftFrameSize2; ++k) {
        p.magnitudes[k] = 1.0f;
        p.frequencies[k] = p.freqPerBin * k;
    }
    p.shiftPitch();
    for (int32_t k = 0; k <= p.fftFrameSize2; ++k)
        if (p.frequencies[(k + 1) / 2] * 2.0f > 24000.0f) {
            EXPECT_EQ(p.synth_magnitudes[k], 0.0f) << k;
        }
}

TEST(PitchShifter, SineAt440ComesOutAt660) {
    constexpr double rate = 48000.0;
    PitchShifterProbe p(4096, 4, static_cast<float>(rate));
    p.setShift(1.5f);
    std::vector<float> x = dsptest::sine(440.0, rate, 288 * 512);
    for (size_t at = 0; at < x.size(); at += 512) p.process(x.data() + at, 512);
    // After the glide (12 frames of 1024 samples) and the latency: the last second.
    const size_t from = x.size() - 48000, count = 32768;
    const double at660 = dsptest::level(x, from, count, 660.0, rate);
    const double at440 = dsptest::level(x, from, count, 440.0, rate);
    const double at880 = dsptest::level(x, from, count, 880.0, rate);
    EXPECT_GT(at660, 0.25);
    EXPECT_GE(dsptest::decibels(at660 / at440), 40.0);
    EXPECT_GE(dsptest::decibels(at660 / at880), 40.0);
}

TEST(PitchShifter, LargerFrameResizesTheSynthesisBins) {
    PitchShifterProbe p(512, 4, 48000.0f);
    p.setShift(2.0f);
    p.setSize(4096);
    EXPECT_GE(p.synth_magnitudes.getSize(), 2049);
    std::vector<float> x = dsptest::sine(300.0, 48000.0, 3 * 4096);
    p.process(x.data(), static_cast<int32_t>(x.size())); // ASan: nothing written past the ends
    p.process(nullptr, 100);
    p.process(x.data(), -1);
}

} // namespace
