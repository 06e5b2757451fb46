/*
 * Tests the spectrum analyzer through a probe that exposes its fields and counts its analyses. The
 * tests cover the defaults and address it prints when built, how an update rate and a sample rate
 * give the frame divisor, when fed samples trigger an analysis, how stereo input is summed, and
 * how FFT bins are assigned to chromatic bands. Each test builds its own analyzer through
 * makeAnalyzer, which defaults to 4096 points, overlap 2 and 48 kHz, so a frame completes every
 * 2048 samples.
 */
#include "tests/dsp/SpectroProbe.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<AnalyzerProbe> makeAnalyzer(int32_t size = 4096, int32_t overlap = 2, float rate = 48000.0f) {
    return std::make_unique<AnalyzerProbe>(size, overlap, rate);
}

TEST(Analyzer, ConstructionPrintsItsAddressAndSetsDefaults) {
    moqtest::CaptureStdout capture;
    auto a = makeAnalyzer();
    const std::string printed = capture.finish();
    char expected[64];
    // The expected text uses the same %p format on the pointer cast to the Analyzer base, so it
    // matches the address the constructor prints for itself rather than the probe's.
    std::snprintf(expected, sizeof expected, "DIAGNOSTICS: FFT Analyzer loaded. [ %p ]\n",
                  static_cast<void*>(static_cast<SPECTRO::Analyzer*>(a.get())));
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(a->lUpdaterate, 128);
    EXPECT_EQ(a->updaterate, 1);
    EXPECT_EQ(a->skip, 0);
    EXPECT_FALSE(a->chromatic);
    EXPECT_EQ(a->chromaticIndex, nullptr);
}

TEST(Analyzer, UpdateDivisor) {
    auto a = makeAnalyzer();
    a->setSamplerate(44100.0f);
    EXPECT_EQ(a->updaterate, 1);
    a->setSamplerate(48000.0f);
    // Each pair is an update rate and the divisor expected at 48 kHz; zero and negative rates
    // store 0 and leave the divisor at 1.
    const std::pair<int, int> cases[] = {{128, 1}, {23, 2}, {10, 3}, {0, 1}, {-5, 1}};
    for (auto [rate, divisor] : cases) {
        a->setUpdateRate(rate);
        EXPECT_EQ(a->lUpdaterate, rate > 0 ? rate : 0);
        EXPECT_EQ(a->updaterate, divisor) << rate;
    }
    a->setSamplerate(96000.0f);
    EXPECT_EQ(a->updaterate, 1);
    a->setUpdateRate(1);
    a->setSamplerate(0.0f); // refused: the divisor never reaches zero
    EXPECT_EQ(a->getSamplerate(), 96000.0f);
    EXPECT_GE(a->updaterate, 1);
}

// The frame count restarts at the top of its range without breaking the every-third rhythm.
TEST(Analyzer, FrameCountWrapsWithoutOverflow) {
    auto a = makeAnalyzer();
    a->setUpdateRate(10); // every 3rd frame at 48 kHz
    a->skip = std::numeric_limits<int32_t>::max() - 1; // a multiple of 3
    std::vector<float> hop(2048, 0.0f);
    std::vector<int> analysed;
    for (int frame = 0; frame < 5; ++frame) {
        const int before = a->analyses;
        a->process(hop.data(), 2048);
        analysed.push_back(a->analyses - before);
    }
    // With a divisor of 3 the first frame is analysed and the next one three frames later, so
    // 1,0,0,1,0 shows the rhythm held across the wrap and the count never went negative.
    EXPECT_EQ(analysed, (std::vector<int>{1, 0, 0, 1, 0}));
    EXPECT_GE(a->skip, 0);
}

TEST(Analyzer, FramesAreAnalysedPerHopAndDivisor) {
    auto a = makeAnalyzer();
    std::vector<float> silence(2047, 0.0f);
    // 2047 samples are one short of a 2048-sample hop, so nothing is analysed until the single
    // extra sample completes the frame.
    a->process(silence.data(), 2047);
    EXPECT_EQ(a->analyses, 0);
    float one = 0.0f;
    a->process(&one, 1);
    EXPECT_EQ(a->analyses, 1);

    a->setUpdateRate(10); // every third frame: the 1st, 4th, 7th after the call
    std::vector<float> hop(2048, 0.0f);
    std::vector<int> analysed;
    for (int frame = 1; frame <= 7; ++frame) {
        const int before = a->analyses;
        a->process(hop.data(), 2048);
        if (a->analyses > before) analysed.push_back(frame);
    }
    EXPECT_EQ(analysed, (std::vector<int>{1, 4, 7}));
}

TEST(Analyzer, StereoFeedingSumsTheChannels) {
    auto a = makeAnalyzer();
    std::vector<float> left(10, 0.5f), right(10, 0.5f);
    a->process(left.data(), right.data(), 10);
    // Each stereo sample is left plus right, 0.5 + 0.5 = 1.0; the ten fed samples are read back at
    // positions 2048 through 2057.
    EXPECT_EQ(a->getWave(2048), 1.0f);
    EXPECT_EQ(a->getWave(2057), 1.0f);
}

TEST(Analyzer, ChromaticSpectrumOfA440) {
    auto a = makeAnalyzer();
    a->setChromatic(true);
    ASSERT_NE(a->chromaticIndex, nullptr);
    std::vector<float> tone(48000);
    // One second of a 440 Hz sine; the loudest bin and its louder neighbour must both fall in band
    // 72, while the chromatic view over notes 0 to 127 must peak at 69.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
    a->process(tone.data(), static_cast<int32_t>(tone.size()));

    int loudest = 0;
    for (int k = 1; k <= a->fftFrameSize2; ++k)
        if (a->getMagnitudes(k) > a->getMagnitudes(loudest)) loudest = k;
    EXPECT_EQ(a->chromaticIndex[loudest], 72);
    const int neighbour = a->getMagnitudes(loudest + 1) > a->getMagnitudes(loudest - 1) ? loudest + 1 : loudest - 1;
    EXPECT_EQ(a->chromaticIndex[neighbour], 72);

    const float* chromatic = a->scala.getChromatic(0, 127, false);
    int top = 0;
    for (int n = 1; n < 127; ++n)
        if (chromatic[n] > chromatic[top]) top = n;
    EXPECT_EQ(top, 69);

    // Turning chromatic mode off releases the band index, and further processing must leave
    // chromaticCount unchanged.
    a->setChromatic(false);
    EXPECT_EQ(a->chromaticIndex, nullptr);
    const int32_t count = a->scala.chromaticCount;
    a->process(tone.data(), 4096);
    EXPECT_EQ(a->scala.chromaticCount, count);
}

TEST(Analyzer, BinsOnBandEdges) {
    auto a = makeAnalyzer(16, 2, 48000.0f);
    a->setChromatic(true);
    const Tone* tones = a->scala.tones;
    float* f = a->frequencies.getBuffer();
    // Frequencies are written straight into the buffer and createSpectrum assigns the bands; bins
    // 4 through 8 keep a value above band 139, which gives that band its five bins.
    for (int k = 0; k <= a->fftFrameSize2; ++k) f[k] = tones[139].upperfreq * 2.0f; // all above band 139
    f[0] = -5.0f;                     // below everything: band 0
    f[1] = tones[72].lowerfreq;       // the lower edge belongs to the band below
    f[2] = tones[72].upperfreq;       // the upper edge belongs to the band
    f[3] = 100.0f;                    // fell below the current band: the band under the current one
    a->createSpectrum();
    EXPECT_EQ(a->chromaticIndex[0], 0);
    EXPECT_EQ(a->chromaticIndex[1], 71);
    EXPECT_EQ(a->chromaticIndex[2], 72);
    EXPECT_EQ(a->chromaticIndex[3], 72);
    EXPECT_EQ(a->chromaticIndex[8], 139);
    EXPECT_EQ(a->scala.tones[139].bins.Count(), 5);
}

TEST(Analyzer, LargerFrameAfterConstructionResizesTheBandIndex) {
    // The band index is first sized for 256 points; after setSize(4096), processing 8192 samples
    // of a 1 kHz tone must index bands for the larger frame and still count analyses and bands.
    auto a = makeAnalyzer(256, 2, 48000.0f);
    a->setChromatic(true);
    a->setSize(4096);
    std::vector<float> tone(8192);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    a->process(tone.data(), static_cast<int32_t>(tone.size())); // every bin index stays in bounds
    EXPECT_GT(a->analyses, 0);
    EXPECT_GT(a->scala.chromaticCount, 0);
}

} // namespace
