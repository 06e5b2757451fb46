// The render kernel holds one analyser, one modulator and four followers by value, passes its
// sample rate to the analyser and the followers, and resets the followers.

#include "dsp/Follower.h"
#include "dsp/Modulator.h"
#include "dsp/Spectro.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Holds the render kernel's members by value; the analyser is built with a 4096-sample frame,
// overlap 2 and 48000 Hz.
struct KernelMembers {
    Modulator mod;
    SPECTRO::Analyzer analyzer{4096, 2, 48000.0};
    Follower follower1[2];
    Follower follower2[2];

    // Only the analyser and the four followers take the new rate, and the modulator keeps its own.
    void setSamplerate(float rate) {
        analyzer.setSamplerate(rate);
        for (Follower* f : {&follower1[0], &follower1[1], &follower2[0], &follower2[1]}) f->setSamplerate(rate);
    }
    // Reset reaches only the followers, clearing their peaks without touching their times.
    void reset() {
        for (Follower* f : {&follower1[0], &follower1[1], &follower2[0], &follower2[1]}) f->reset();
    }
};

TEST(KernelMembers, ConstructedConfiguredAndReset) {
    const int64_t modulators = Modulator::count;
    moqtest::CaptureStdout capture;
    auto k = std::make_unique<KernelMembers>();
    // rfind at position 0 returns 0 only when the captured output starts with the analyser's load
    // message.
    EXPECT_EQ(capture.finish().rfind("DIAGNOSTICS: FFT Analyzer loaded. [ ", 0), 0u);
    // Modulator::count tracks live modulators, so building the members adds one and destroying
    // them with k.reset takes it back.
    EXPECT_EQ(Modulator::count, modulators + 1);
    EXPECT_EQ(k->analyzer.getSize(), 4096);
    EXPECT_EQ(k->analyzer.getOverlap(), 2);
    EXPECT_EQ(k->analyzer.getSamplerate(), 48000.0f);
    EXPECT_EQ(k->mod.fSamplerate, 48000.0f);
    EXPECT_EQ(k->follower2[1].attackTime, 480.0f);

    // At 44100 Hz the follower defaults become 441 attack and 22050 release samples.
    k->setSamplerate(44100.0f);
    EXPECT_EQ(k->analyzer.getSamplerate(), 44100.0f);
    EXPECT_EQ(k->mod.fSamplerate, 48000.0f); // the modulator keeps its rate
    for (const Follower* f : {&k->follower1[0], &k->follower1[1], &k->follower2[0], &k->follower2[1]}) {
        EXPECT_EQ(f->attackTime, 441.0f);
        EXPECT_EQ(f->releaseTime, 22050.0f);
    }
    k->follower1[1].currentPeak = 0.5;
    k->reset();
    EXPECT_EQ(k->follower1[1].currentPeak, 0.0);
    EXPECT_EQ(k->follower1[1].attackTime, 441.0f);

    k.reset();
    EXPECT_EQ(Modulator::count, modulators);
}

} // namespace
