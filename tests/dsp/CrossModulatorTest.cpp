#include "tests/dsp/EffectsProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr float kRate = 48000.0f;
constexpr int32_t kSize = 1024;
constexpr int32_t kOverlap = 4;

using dsptest::noise;

// A chord of three partials drives; noise is modulated.
std::vector<float> chord(size_t n) {
    std::vector<float> v(n, 0.0f);
    for (double hz : {261.63, 440.0, 1318.5}) {
        const auto s = dsptest::sine(hz, kRate, n, 0.3);
        for (size_t i = 0; i < n; ++i) v[i] += s[i];
    }
    return v;
}

TEST(CrossModulator, ConstructionValues) {
    CrossModulatorProbe x(kSize, kOverlap, kRate);
    EXPECT_EQ(x.getAmount(), 1.0f);
    EXPECT_EQ(x.lRangeFrom, 0);
    EXPECT_EQ(x.lRangeTo, 128);
    EXPECT_EQ(x.lAnalysisCounter, 0);
    EXPECT_GE(x.complex2.getSize(), 2 * (kSize + 1));
    // A larger frame resizes the added buffers with the base's.
    x.setSize(4096);
    EXPECT_GE(x.complex2.getSize(), 2 * (4096 + 1));
    std::vector<float> a = chord(3 * 4096), b = noise(3 * 4096, 1);
    x.process(a.data(), b.data(), static_cast<int32_t>(a.size())); // ASan: nothing written past the ends
    EXPECT_EQ(x.rebuiltOnAnalysis.front(), 1);
}

// The modulated spectrum equals the component-wise product with the band levels; elements
// N/2 - 1 and N/2 take a factor from each end.
TEST(CrossModulator, SpectrumIsTheComponentWiseProduct) {
    CrossModulatorProbe x(kSize, kOverlap, kRate);
    x.setAmount(0.7f);
    std::vector<float> a = chord(3 * kSize), b = noise(3 * kSize, 2);
    x.capture = true;
    x.process(a.data(), b.data(), static_cast<int32_t>(a.size()));
    ASSERT_FALSE(x.after.empty());

    const int32_t n = kSize;
    std::vector<double> factor(2 * n, 1.0);
    for (int32_t j = 0; j <= n / 2; ++j) {
        const double g = x.levels[x.bands[j]];
        for (int32_t p : {2 * j, 2 * j + 1, 2 * n - 1 - 2 * j, 2 * n - 2 - 2 * j})
            factor[p] *= static_cast<double>(x.first[p]) * 0.7 * g;
    }
    double largest = 0;
    for (float v : x.before) largest = std::max(largest, std::fabs(static_cast<double>(v)));
    for (int32_t p = 0; p < 2 * n; ++p)
        ASSERT_NEAR(x.after[p], x.before[p] * factor[p], 1e-5 * largest * largest) << "float " << p;

    // Element N/2 (floats N and N + 1): once as bin N/2, once mirrored from bin N/2 - 1.
    for (int32_t p : {n, n + 1}) {
        const double one = x.first[p] * 0.7 * x.levels[x.bands[n / 2]];
        const double other = x.first[p] * 0.7 * x.levels[x.bands[n / 2 - 1]];
        EXPECT_NEAR(x.after[p], x.before[p] * one * other, 1e-5 * largest * largest) << p;
    }
    // The levels are the band sums normalised to at most 1 and some band is loud.
    EXPECT_FLOAT_EQ(*std::max_element(x.levels.begin(), x.levels.end()), 1.0f);
}

TEST(CrossModulator, BandsAreRebuiltOnEveryEighthAnalysis) {
    CrossModulatorProbe x(kSize, kOverlap, kRate);
    std::vector<float> a = chord(18 * (kSize / kOverlap)), b = noise(a.size(), 3);
    // The first frame completes after one hop, every further one after another.
    x.process(a.data(), b.data(), static_cast<int32_t>(a.size()));
    EXPECT_EQ(x.lAnalysisCounter, 18);
    EXPECT_EQ(x.rebuiltOnAnalysis, (std::vector<int32_t>{1, 9, 17}));
}

TEST(CrossModulator, AmountZeroFallsSilentOnceTheAccumulatorDrains) {
    CrossModulatorProbe x(kSize, kOverlap, kRate);
    std::vector<float> a = chord(4 * kSize), b = noise(a.size(), 4);
    x.process(a.data(), b.data(), static_cast<int32_t>(a.size()));
    EXPECT_GT(*std::max_element(b.begin(), b.end()), 0.0f);
    x.setAmount(0.0f);
    std::vector<float> c = chord(4 * kSize), d = noise(c.size(), 5);
    x.process(c.data(), d.data(), static_cast<int32_t>(c.size()));
    // Earlier frames leave the accumulator within one frame and the output delay.
    for (size_t i = 2 * kSize; i < d.size(); ++i) ASSERT_EQ(d[i], 0.0f) << i;
}

TEST(CrossModulator, RangeLimitsTheBandsThatPass) {
    CrossModulatorProbe x(kSize, kOverlap, kRate);
    x.setRange(60, 72);
    x.capture = true;
    std::vector<float> a = noise(3 * kSize, 6), b = noise(a.size(), 7);
    x.process(a.data(), b.data(), static_cast<int32_t>(a.size()));
    ASSERT_FALSE(x.after.empty());
    int inside = 0, outside = 0;
    for (int32_t j = 0; j < kSize / 2 - 1; ++j) { // bins whose values are scaled once
        const int32_t band = x.bands[j];
        if (band >= 60 && band < 72) {
            ++inside;
            continue;
        }
        ++outside;
        ASSERT_EQ(x.after[2 * j], 0.0f) << "bin " << j << " band " << band;
        ASSERT_EQ(x.after[2 * j + 1], 0.0f) << "bin " << j << " band " << band;
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    for (int32_t note = 0; note < 137; ++note)
        if (note < 60 || note >= 72) {
            EXPECT_EQ(x.levels[note], 0.0f) << note;
        }
}

// Nothing is fed and nothing is written for a missing buffer, a count of 0 or less, or one input.
TEST(CrossModulator, CallsThatDoNothing) {
    CrossModulatorProbe x(kSize, kOverlap, kRate);
    std::vector<float> a(64, 0.25f), b(64, 0.5f);
    const int32_t start = x.iterator;
    x.process(nullptr, b.data(), 64);
    x.process(a.data(), nullptr, 64);
    x.process(a.data(), b.data(), 0);
    x.process(a.data(), b.data(), -5);
    x.process(b.data(), 64);
    EXPECT_EQ(x.iterator, start);
    EXPECT_EQ(b, std::vector<float>(64, 0.5f));
    EXPECT_EQ(a, std::vector<float>(64, 0.25f));
}

} // namespace
