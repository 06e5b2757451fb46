/*
 * Checks the generated wave tables, each one cycle of kSize samples. All 66 tables must share a
 * common shape: the named sine, tri, saw and sqr, plus the numbered tables 3 to 64. The named
 * shapes must also hit their landmarks and harmonic ratios. Each numbered table must have the
 * expected strongest harmonic, bandwidth, zero-crossing count and half-cycle symmetry. measure()
 * collects peak, mean, extremes and sign changes in one pass, and harmonics() takes amplitudes
 * from the reference DFT in Dft.h. The tests compare both against fixed expectations with
 * tolerances.
 */
#include "dsp/WaveTables.h"
#include "tests/dsp/support/Dft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Every loop and the harmonic analysis treat a table as exactly N samples. A table shorter than
// kSize would be read out of bounds.
constexpr size_t N = WaveTables::kSize;

struct Shape {
    double peak = 0, mean = 0;
    int argmax = 0, argmin = 0, signChanges = 0;
};

// argmax and argmin start at index 0 and move only on a strict comparison, so a tie keeps the
// earliest index. signChanges counts over the cyclic waveform, so it is always even.
Shape measure(const float* t) {
    Shape s;
    for (size_t i = 0; i < N; ++i) {
        s.peak = std::max(s.peak, std::fabs(static_cast<double>(t[i])));
        s.mean += t[i];
        if (t[i] > t[s.argmax]) s.argmax = static_cast<int>(i);
        if (t[i] < t[s.argmin]) s.argmin = static_cast<int>(i);
        // The modulo wraps the last sample onto the first, so a jump at the seam counts too. Zero
        // counts as positive, so a run of exact zeros adds no crossing.
        if ((t[i] >= 0.0f) != (t[(i + 1) % N] >= 0.0f)) ++s.signChanges;
    }
    s.mean /= N;
    return s;
}

// h[0] is left at zero so that h[k] is harmonic k directly. Each entry is a full N-term DFT sum,
// so upTo = 400 costs 400 passes over the table.
std::vector<double> harmonics(const float* t, size_t upTo) {
    std::vector<double> h(upTo + 1);
    for (size_t k = 1; k <= upTo; ++k) h[k] = dsptest::harmonic(t, N, k);
    return h;
}

struct Named {
    std::string name;
    const float* table;
    // NaN selects the common start rule in CommonShape. A number instead gives the expected first
    // sample, within 0.01, for tables that start elsewhere.
    double firstEntry; // NAN: the common rule
};

std::vector<Named> allTables() {
    std::vector<Named> all = {{"sine", WaveTables::table_sine(), NAN}, {"tri", WaveTables::table_tri(), NAN},
                              {"saw", WaveTables::table_saw(), NAN}, {"sqr", WaveTables::table_sqr(), 0.514}};
    // 62 numbered tables plus the 4 named ones give the 66 that CommonShape asserts.
    for (int n = 3; n <= 64; ++n)
        all.push_back({"table_" + std::to_string(n), WaveTables::table_number(n), n == 57 ? 0.356 : NAN});
    return all;
}

TEST(WaveTables, CommonShape) {
    const auto all = allTables();
    ASSERT_EQ(all.size(), 66u);
    for (const Named& t : all) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(t.table, nullptr);
        const Shape s = measure(t.table);
        // The peak may overshoot full scale a little, up to 1.006, and the mean must stay within
        // 0.011 of zero.
        EXPECT_GE(s.peak, 0.99);
        EXPECT_LE(s.peak, 1.006);
        EXPECT_LT(std::fabs(s.mean), 0.011);
        EXPECT_LT(t.table[0], t.table[1]); // rising from the start
        // The common rule starts a table just above zero (0 < t[0] <= 0.11) and ends it within
        // 0.01 of zero, so the cycle closes without a step.
        if (std::isnan(t.firstEntry)) {
            EXPECT_GT(t.table[0], 0.0f);
            EXPECT_LE(t.table[0], 0.11f);
            EXPECT_LT(std::fabs(t.table[N - 1]), 0.01f);
        } else {
            EXPECT_NEAR(t.table[0], t.firstEntry, 0.01);
        }
        // A minimum below -0.3 rules out a table that is mostly one-sided.
        EXPECT_LT(*std::min_element(t.table, t.table + N), -0.3f); // bipolar
    }
    // table_number answers null outside 3 to 64. Asking twice for the same number must give the
    // same pointer.
    EXPECT_EQ(WaveTables::table_number(2), nullptr);
    EXPECT_EQ(WaveTables::table_number(65), nullptr);
    EXPECT_EQ(WaveTables::table_number(12), WaveTables::table_number(12)); // built once
}

// Landmarks of the three named shapes as described: index (to a sample) and value of the extremes.
TEST(WaveTables, NamedShapeLandmarks) {
    // Expected landmarks per named shape. argmin and argmax may be one sample off, and the values
    // may be off by 0.0015.
    const struct {
        const char* name;
        const float* table;
        int argmax;
        double max;
        int argmin;
        double min;
    } cases[] = {{"sine", WaveTables::table_sine(), 1025, 0.999, 3071, -1.0},
                 {"tri", WaveTables::table_tri(), 1249, 0.98, 3307, -1.0},
                 {"saw", WaveTables::table_saw(), 2364, 0.576, 2504, -0.99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Shape s = measure(c.table);
        EXPECT_NEAR(s.argmax, c.argmax, 1);
        EXPECT_NEAR(c.table[s.argmax], c.max, 0.0015);
        EXPECT_NEAR(s.argmin, c.argmin, 1);
        EXPECT_NEAR(c.table[s.argmin], c.min, 0.0015);
    }
}

// One sine cycle leading by about four samples: first entry 0.0105, within 0.005 of the pure sine.
TEST(WaveTables, SineStaysCloseToAPureSine) {
    const float* t = WaveTables::table_sine();
    EXPECT_NEAR(t[0], 0.0105, 0.0005);
    double deviation = 0;
    for (size_t i = 0; i < N; ++i)
        deviation = std::max(deviation, std::fabs(t[i] - std::sin(2.0 * M_PI * (i + 4.0) / N)));
    EXPECT_LT(deviation, 0.005);
}

// The saw rises on a concave curve on both sides of zero and falls within about 140 samples.
TEST(WaveTables, SawRisesConcavely) {
    const float* t = WaveTables::table_saw();
    // The range runs from just past the saw's minimum (about 2504) through the wrap at N to just
    // before its maximum (about 2364 + N). Indices are reduced mod N, so the whole rising part is
    // covered, including both sides of zero.
    for (size_t i = 2506; i < N + 2362; ++i) {
        // This is the discrete second difference. A value at most 1e-6 means the curve never bends
        // upward along the rise.
        const double bend = static_cast<double>(t[(i + 1) % N]) - 2.0 * t[i % N] + t[(i - 1) % N];
        ASSERT_LE(bend, 1e-6) << i % N;
    }
    EXPECT_GT(t[0], 0.0f);
    EXPECT_LT(t[N - 1], 0.0f);
}

// Ratios are taken against the fundamental h[1]. Only harmonics up to 8 are computed, so a ratio
// for k > 8 would read out of range.
void expectRatios(const float* t, const std::vector<std::pair<size_t, double>>& ratios, double tolerance) {
    const auto h = harmonics(t, 8);
    for (auto [k, ratio] : ratios) EXPECT_NEAR(h[k] / h[1], ratio, tolerance) << "harmonic " << k;
}

TEST(WaveTables, TriangleSawSquareHarmonics) {
    // These are the textbook spectra. The triangle has odd harmonics only, near 1/k² (1/9 ≈ 0.11,
    // 1/25 = 0.04, 1/49 ≈ 0.02). The saw has all harmonics near 1/k. The square has odd harmonics
    // near 1/k.
    expectRatios(WaveTables::table_tri(), {{2, 0.0}, {3, 0.11}, {4, 0.0}, {5, 0.04}, {7, 0.02}}, 0.006);
    expectRatios(WaveTables::table_saw(), {{2, 0.51}, {3, 0.34}, {4, 0.25}}, 0.012);
    expectRatios(WaveTables::table_sqr(), {{2, 0.0}, {3, 0.34}, {5, 0.20}, {7, 0.14}}, 0.012);
}

TEST(WaveTables, SawFallsFast) {
    const Shape s = measure(WaveTables::table_saw());
    EXPECT_GT(s.argmin, s.argmax);
    // The saw falls from its peak to its trough after the peak, within 140 samples plus 20 of
    // slack.
    EXPECT_LT(s.argmin - s.argmax, 140 + 20);
}

TEST(WaveTables, SquareDroops) {
    const float* t = WaveTables::table_sqr();
    // Mid-edge at the start, up to the plateau within 128 samples, drooping to 0.40 before the
    // falling edge near the middle, and mirrored in the second half.
    for (size_t i = 32; i <= 128; ++i) ASSERT_GT(t[i], 0.94f) << i;
    // Near index 1920 the first-half plateau has drooped to about 0.40, just before the falling
    // edge. Index 2032 is already past that edge, below zero.
    EXPECT_NEAR(t[1920], 0.40f, 0.06f);
    EXPECT_NEAR(t[N - 96], -0.41f, 0.03f);
    EXPECT_LT(t[2048 - 16], 0.0f);
    for (size_t i = 0; i < N / 2; ++i) ASSERT_NEAR(t[i], -t[i + N / 2], 1e-5) << i; // odd harmonics only
}

// This is the expected index of the strongest harmonic per numbered table. Any table not listed
// has its fundamental strongest.
int strongestOf(int n) {
    switch (n) {
    case 7: case 8: case 11: case 16: case 18: case 23: case 29: case 36: case 42: case 43: case 44:
    case 49: case 53: case 59: case 60: return 2;
    case 21: case 30: return 3;
    case 15: case 20: case 22: case 28: case 45: case 52: return 4;
    case 24: case 27: case 48: case 57: return 6;
    case 56: return 14;
    case 47: case 58: return 16;
    case 46: return 22;
    default: return 1;
    }
}

TEST(WaveTables, NumberedTimbres) {
    int lowestTop = 1000, highestTop = 0, lowestTable = 0, highestTable = 0;
    for (int n = 3; n <= 64; ++n) {
        SCOPED_TRACE(n);
        const float* t = WaveTables::table_number(n);
        const auto h = harmonics(t, 400);
        // Starting at begin() + 1 skips the unused h[0]. max_element returns the first maximum, so
        // a tie reports the lower harmonic.
        const size_t strongest = std::max_element(h.begin() + 1, h.end()) - h.begin();
        EXPECT_EQ(static_cast<int>(strongest), strongestOf(n));
        int top = 0;
        // top is the highest harmonic, up to 400, whose amplitude exceeds 1% of the strongest one.
        // Strict comparisons below keep the first table that reaches each extreme.
        for (size_t k = 1; k < h.size(); ++k)
            if (h[k] > 0.01 * h[strongest]) top = static_cast<int>(k);
        if (top < lowestTop) lowestTop = top, lowestTable = n;
        if (top > highestTop) highestTop = top, highestTable = n;

        const Shape s = measure(t);
        // Between 4 and 52 zero crossings per cycle bounds how busy a numbered waveform may look.
        EXPECT_GE(s.signChanges, 4);
        EXPECT_LE(s.signChanges, 52);

        // In these tables the second half repeats the first, so the largest difference between
        // halves stays under 0.12. Every other table must differ by more than that.
        const bool evenOnly = n == 42 || n == 43 || n == 44 || n == 46 || n == 47 || n == 53 || n == 56;
        double halves = 0;
        for (size_t i = 0; i < N / 2; ++i) halves = std::max(halves, std::fabs(static_cast<double>(t[i] - t[i + N / 2])));
        if (evenOnly) EXPECT_LT(halves, 0.12);
        else EXPECT_GT(halves, 0.12);

        // Tables 61 to 63 must be near-sinusoidal. Every harmonic from 2 to 400 must stay below a
        // tenth of the fundamental.
        if (n >= 61 && n <= 63) {
            for (size_t k = 2; k < h.size(); ++k) ASSERT_LT(h[k], 0.1 * h[1]) << "harmonic " << k;
        }
    }
    // Table 30 has the narrowest band (top harmonic 16) and table 56 the widest (285).
    EXPECT_EQ(lowestTop, 16);
    EXPECT_EQ(lowestTable, 30);
    EXPECT_EQ(highestTop, 285);
    EXPECT_EQ(highestTable, 56);
}

} // namespace
