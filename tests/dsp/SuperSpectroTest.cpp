#include "tests/dsp/EffectsProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Bands per frame: one complex2buffer2 call each.
int bandsPerFrame(float rate, std::vector<float>* firstBand = nullptr) {
    SuperSpectroProbe s(4096, 4, rate);
    std::vector<float> hop = dsptest::sine(440.0, rate, 1024);
    s.process(hop.data(), 1024);
    if (firstBand) *firstBand = s.firstBand;
    return s.bands;
}

TEST(SuperSpectro, BandsPerFrame) {
    EXPECT_EQ(bandsPerFrame(48000.0f), 382);
    EXPECT_EQ(bandsPerFrame(44100.0f), 351);
}

// Below 1760 Hz the shortest period is 2 samples: the first band lies on bin N / 2.
TEST(SuperSpectro, ShortestScaleIsTwoBelow1760Hz) {
    std::vector<float> first;
    // sMax = 1000 / 110 = 9.09: periods 2 .. 9.09 in 7.09 steps of the ratio, 8 bands.
    EXPECT_EQ(bandsPerFrame(1000.0f, &first), 8);
    ASSERT_FALSE(first.empty());
    // The weighted bins run from 0.9 N / 2 to 1.1 N / 2, real parts only.
    size_t lo = first.size(), hi = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] != 0.0f) lo = std::min(lo, i / 2), hi = std::max(hi, i / 2);
    EXPECT_GE(lo, static_cast<size_t>(0.9 * 2048) - 1);
    EXPECT_LE(hi, static_cast<size_t>(1.1 * 2048));
    for (size_t i = 1; i < first.size(); i += 2) ASSERT_EQ(first[i], 0.0f);
}

TEST(SuperSpectro, WaveletPeaksAtTheBandsBin) {
    SuperSpectroProbe s(4096, 4, 48000.0f);
    for (double scale : {54.54546, 100.0, 436.3636}) {
        const double n = 4096.0;
        const float got = s.wavelet(static_cast<float>(n / scale), static_cast<float>(scale / n), 10.0f);
        const double expected = std::sqrt(10.0 * scale / n) * 1.8827925;
        EXPECT_NEAR(got, expected, 1e-5 * expected) << scale;
    }
    // One sigma (1 / (2 pi 10) of the centre bin) away, the weight falls to e^-0.5.
    const double centre = 4096.0 / 100.0;
    const float peak = s.wavelet(static_cast<float>(centre), 100.0f / 4096.0f, 10.0f);
    const float side = s.wavelet(static_cast<float>(centre * (1.0 + 1.0 / (2.0 * M_PI * 10.0))), 100.0f / 4096.0f, 10.0f);
    EXPECT_NEAR(side / peak, std::exp(-0.5), 1e-3);
}

TEST(SuperSpectro, DoOutputAdds) {
    SuperSpectroProbe s(64, 4, 48000.0f);
    for (int32_t k = 0; k < 64; ++k) {
        s.output[k] = 1.0f;
        s.resynth[k] = 2.0f;
    }
    s.doOutput(nullptr);
    for (int32_t k = 0; k < 64; ++k) EXPECT_EQ(s.output[k], k < s.stepSize ? 3.0f : 1.0f) << k;
    std::vector<float> mine(16, 0.5f);
    s.doOutput(mine.data());
    for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(mine[k], 2.5f);
}

TEST(SuperSpectro, NothingForANullBufferOrNoSamples) {
    SuperSpectroProbe s(4096, 4, 48000.0f);
    const int32_t at = s.iterator;
    s.process(nullptr, 4096);
    std::vector<float> x(8, 0.25f);
    s.process(x.data(), 0);
    s.process(x.data(), -3);
    EXPECT_EQ(s.iterator, at);
    EXPECT_EQ(s.bands, 0);
    EXPECT_EQ(x, std::vector<float>(8, 0.25f));
}

// The output carries the 110 .. 880 Hz content of the input after the latency.
TEST(SuperSpectro, ResynthesisesABandSignal) {
    SuperSpectroProbe s(4096, 4, 48000.0f);
    s.setSize(4096);
    std::vector<float> x = dsptest::sine(440.0, 48000.0, 96 * 512);
    for (size_t at = 0; at < x.size(); at += 512) s.process(x.data() + at, 512);
    EXPECT_GT(dsptest::level(x, 16384, 16384, 440.0, 48000.0), 1e-3);
    for (float v : x) ASSERT_TRUE(std::isfinite(v));
}

} // namespace
