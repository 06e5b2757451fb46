/*
 * Tests ChromaticFilter and ChromaticPitch through their probes at 48 kHz. make builds an effect
 * while capturing its stdout. run feeds a signal in place, in blocks of up to 512 samples.
 * expectScaledIdentity compares the output with the delayed input. As the tests use them, note n
 * maps to band n + 3 in a 140-band array, so MIDI notes 0..127 occupy bands 3..130. The tests
 * check how gains and pitch amounts map to band values, how ranges and inversion set the bands,
 * that unit settings pass the input through, that ranges pass or silence sines, the pitch modes,
 * and frame throttling.
 */
#include "tests/dsp/EffectsProbe.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr double kFilterRate = 48000.0;

// The note's frequency: 440 Hz at note 69.
double noteHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

using dsptest::noise;

template <class Effect>
std::unique_ptr<Effect> make(int32_t size = 4096, int32_t overlap = 4) {
    // Capturing keeps the analyser's announcement out of the test output.
    moqtest::CaptureStdout quiet; // the analyser announces itself
    auto effect = std::make_unique<Effect>(size, overlap, static_cast<float>(kFilterRate));
    quiet.finish();
    return effect;
}

template <class Effect>
std::vector<float> run(Effect& effect, std::vector<float> x) {
    // The last block is shorter when the length is not a multiple of 512.
    for (size_t at = 0; at < x.size(); at += 512)
        effect.process(x.data() + at, static_cast<int32_t>(std::min<size_t>(512, x.size() - at)));
    return x;
}

// With unit gains and four Hann overlaps the effect gives 1.5 x its input, a fixed number of
// samples late: the latency of the input buffer plus the hop that the output is read behind.
template <class Effect>
void expectScaledIdentity(Effect& effect) {
    const std::vector<float> in = noise(8 * 4096, 9);
    const std::vector<float> out = run(effect, in);
    // For a 4096 frame at overlap 4 the hop is 1024; the check starts one frame past the delay so
    // that warm-up samples are skipped.
    const size_t delay = static_cast<size_t>(effect.inFifoLatency) + 1024;
    for (size_t i = 4096 + delay; i < out.size(); ++i) ASSERT_NEAR(out[i], 1.5f * in[i - delay], 1e-4) << i;
}

TEST(ChromaticFilter, ConstructionValues) {
    auto f = make<ChromaticFilterProbe>();
    EXPECT_TRUE(f->chromatic);
    EXPECT_NE(f->chromaticIndex, nullptr);
    EXPECT_FALSE(f->bInverted);
    for (float g : f->chromaticFilterBands) EXPECT_EQ(g, 1.0f);
}

TEST(ChromaticFilter, GainMapping) {
    auto f = make<ChromaticFilterProbe>();
    // These cases fit a band value of 2 x gain up to 0.5 and (2 x gain) squared above, so 0.75
    // gives 1.5 squared, which is 2.25; setChromaticFilterBand2 stores the gain unchanged.
    const std::pair<float, float> cases[] = {{0.25f, 0.5f}, {0.5f, 1.0f}, {0.75f, 2.25f}, {1.0f, 4.0f}, {0.0f, 0.0f}};
    for (auto [gain, expected] : cases) {
        f->setChromaticFilterBand(60, gain);
        EXPECT_EQ(f->chromaticFilterBands[63], expected) << gain;
        f->setChromaticFilterBand2(60, gain);
        EXPECT_EQ(f->chromaticFilterBands[63], gain);
    }
    // Notes without a band are ignored.
    const std::vector<float> before(std::begin(f->chromaticFilterBands), std::end(f->chromaticFilterBands));
    // Notes outside -3..136 have no band, down to the int extremes.
    for (int note : {-4, 137, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        f->setChromaticFilterBand(note, 0.75f);
        f->setChromaticFilterBand2(note, 0.75f);
    }
    // The edge notes -3 and 136 reach bands 0 and 139, the first and last entries.
    f->setChromaticFilterBand2(-3, 0.125f);
    f->setChromaticFilterBand2(136, 0.25f);
    EXPECT_EQ(f->chromaticFilterBands[0], 0.125f);
    EXPECT_EQ(f->chromaticFilterBands[139], 0.25f);
    for (int b = 1; b < 139; ++b) EXPECT_EQ(f->chromaticFilterBands[b], before[b]) << b;
}

TEST(ChromaticFilter, RangesAndArrays) {
    for (bool inverted : {false, true}) {
        auto f = make<ChromaticFilterProbe>();
        f->setInverted(inverted);
        f->setChromaticFilterRange(60, 71, 0.0f);
        for (int b = 0; b < 140; ++b) {
            // Range 60..71 covers bands 63..74. Inverting changes which MIDI bands are cleared,
            // and bands outside 3..130 stay at 1 in either case.
            const bool kept = (b >= 63 && b <= 74) != inverted && b >= 3 && b <= 130;
            EXPECT_EQ(f->chromaticFilterBands[b], kept ? 1.0f : 0.0f) << "band " << b << " inverted " << inverted;
        }
    }
    auto f = make<ChromaticFilterProbe>();
    // A null array is ignored and every band keeps 1.
    f->setChromaticFilterBands(nullptr, 0.5f);
    for (float g : f->chromaticFilterBands) EXPECT_EQ(g, 1.0f);
    std::vector<float> gains(140, 0.25f);
    f->setChromaticFilterBands(gains.data(), 3.0f);
    // Each MIDI band takes 0.25 mapped as in GainMapping (0.5), and the other bands take the
    // second argument, 3.0.
    for (int b = 0; b < 140; ++b) EXPECT_EQ(f->chromaticFilterBands[b], b >= 3 && b <= 130 ? 0.5f : 3.0f) << b;
}

TEST(ChromaticFilter, UnitGainsGiveOneAndAHalfTimesTheInput) {
    auto f = make<ChromaticFilterProbe>();
    expectScaledIdentity(*f);
}

// Range 60 .. 71 keeps a note-64 sine at the identity's level and lowers a note-76 sine by at
// least 40 dB; inverted, the other way round.
TEST(ChromaticFilter, RangeKeepsNotesInsideAndSilencesNotesOutside) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        for (int note : {64, 76}) {
            auto f = make<ChromaticFilterProbe>();
            f->setInverted(inverted);
            f->setChromaticFilterRange(60, 71, 0.0f);
            const std::vector<float> out = run(*f, dsptest::sine(noteHz(note), kFilterRate, 2 * 48000));
            // The level is measured over 32768 samples starting one second in; the sine's default
            // amplitude of 0.5 times the identity's 1.5 gives the 0.75 expected below.
            const double level = dsptest::level(out, 48000, 32768, noteHz(note), kFilterRate);
            const bool passes = (note == 64) != inverted;
            if (passes) {
                EXPECT_NEAR(level, 1.5 * 0.5, 0.01) << note;
            } else {
                // A silenced note must sit at least 40 dB below the identity level of 0.75.
                EXPECT_LE(dsptest::decibels(level / 0.75), -40.0) << note;
            }
        }
    }
}

TEST(ChromaticFilter, LargerFrameResizesTheBandAssignment) {
    auto f = make<ChromaticFilterProbe>(512, 4);
    // Growing from 512 to 4096 must also resize the per-bin band assignment.
    f->setSize(4096);
    const std::vector<float> out = run(*f, noise(4 * 4096, 3)); // ASan: nothing written past the ends
    EXPECT_EQ(out.size(), 4u * 4096);
    std::vector<float> x(16, 0.5f);
    // A null buffer or a count of 0 processes nothing and leaves x untouched.
    f->process(nullptr, 16);
    f->process(x.data(), 0);
    EXPECT_EQ(x, std::vector<float>(16, 0.5f));
}

TEST(ChromaticPitch, ConstructionAndFactorMapping) {
    auto p = make<ChromaticPitchProbe>();
    EXPECT_EQ(p->getMode(), 4);
    EXPECT_FALSE(p->bThrottled);
    for (float f : p->chromaticPitches) EXPECT_EQ(f, 1.0f);
    // With a maximum of 2.0 these cases pin the amount-to-factor mapping; note 57 lands in band
    // 60, and an amount of 0 gives a factor of 1.
    const std::pair<float, float> cases[] = {{1.0f, 2.0f},   {0.75f, 1.5f}, {0.5f, 1.0f}, {0.25f, 0.5f},
                                             {-0.25f, 1.25f}, {-0.5f, 1.0f}, {-1.0f, 0.5f}, {0.0f, 1.0f}};
    for (auto [amount, factor] : cases) {
        p->setChromaticPitch(57, amount, 2.0f);
        EXPECT_EQ(p->chromaticPitches[60], factor) << amount;
    }
    p->setChromaticPitch(137, 1.0f, 2.0f); // no band: ignored
    std::vector<float> zeros(140, 0.0f);
    // An array of zero amounts sets every band back to a factor of 1.
    p->setChromaticPitches(zeros.data(), 2.0f);
    for (float f : p->chromaticPitches) EXPECT_EQ(f, 1.0f);
    p->setChromaticPitches(nullptr, 2.0f);
}

TEST(ChromaticPitch, RangeWithOutsideOneOnBothArrays) {
    auto p = make<ChromaticPitchProbe>();
    std::vector<float> amounts(140, 0.75f);
    p->setChromaticPitches(amounts.data(), 2.0f); // 1.5 in every MIDI band
    // The range also zeroes the pitch factors outside 60..71 in the MIDI bands, while the non-MIDI
    // bands stay at 1.
    p->setChromaticFilterRange(60, 71, 1.0f);
    for (int b = 0; b < 140; ++b) {
        const bool outer = b < 3 || b > 130;
        const bool kept = b >= 63 && b <= 74;
        EXPECT_EQ(p->chromaticFilterBands[b], outer || kept ? 1.0f : 0.0f) << b;
        EXPECT_EQ(p->chromaticPitches[b], outer ? 1.0f : kept ? 1.5f : 0.0f) << b;
    }
}

TEST(ChromaticPitch, ModeFourIsTheScaledIdentity) {
    auto p = make<ChromaticPitchProbe>();
    expectScaledIdentity(*p);
}

TEST(ChromaticPitch, ModeThreeEqualsTheFilter) {
    auto f = make<ChromaticFilterProbe>();
    auto p = make<ChromaticPitchProbe>();
    p->setMode(3);
    f->setChromaticFilterRange(60, 71, 0.0f);
    // Calling the base-class range keeps the pitch factors unchanged, so only the band gains match
    // the filter's.
    p->ChromaticFilter::setChromaticFilterRange(60, 71, 0.0f);
    const std::vector<float> in = noise(6 * 4096, 4);
    // The outputs must be equal sample for sample, not merely close.
    EXPECT_EQ(run(*p, in), run(*f, in));
}

TEST(ChromaticPitch, ModeZeroShiftsEveryBand) {
    auto p = make<ChromaticPitchProbe>();
    p->setMode(0);
    // Every band gets factor 1.5, so a 440 Hz sine should come out at 660 Hz, at least 40 dB above
    // both 440 and 880.
    for (int note = -3; note <= 136; ++note) p->setChromaticPitch(note, 0.75f, 2.0f); // 1.5 everywhere
    const std::vector<float> out = run(*p, dsptest::sine(440.0, kFilterRate, 2 * 48000));
    const double at660 = dsptest::level(out, 48000, 32768, 660.0, kFilterRate);
    EXPECT_GT(at660, 0.25);
    EXPECT_GE(dsptest::decibels(at660 / dsptest::level(out, 48000, 32768, 440.0, kFilterRate)), 40.0);
    EXPECT_GE(dsptest::decibels(at660 / dsptest::level(out, 48000, 32768, 880.0, kFilterRate)), 40.0);
}

// Throttled, or in mode 4, only every updaterate-th frame is analysed.
TEST(ChromaticPitch, ThrottlingCountsFrames) {
    auto p = make<ChromaticPitchProbe>();
    p->setMode(0);
    std::vector<float> hop(1024, 0.0f);
    p->process(hop.data(), 1024);
    EXPECT_EQ(p->skip, 0); // unthrottled in mode 0: the count is not taken
    p->bThrottled = true;
    // Throttled, even mode 0 counts the frame, so skip becomes 1.
    p->process(hop.data(), 1024);
    EXPECT_EQ(p->skip, 1);
    p->bThrottled = false;
    p->setMode(4);
    p->process(hop.data(), 1024);
    // Mode 4 counts frames even when not throttled.
    EXPECT_EQ(p->skip, 2);
}

} // namespace
