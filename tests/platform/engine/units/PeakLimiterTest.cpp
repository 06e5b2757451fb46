// The system peak limiter in an engine: loud signals never pass full scale and
// settle just below it, quiet ones pass unchanged but delayed by the reported
// latency, the gain recovers with the decay time, refused parameters.

#include "tests/platform/engine/EngineTestNodes.h"

#include "platform/audio/AudioUnitCalls.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/units/PeakLimiterKernel.h"
#include "platform/engine/units/SystemAudioUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using enginetest::FunctionSource;

namespace {
// Tests the system peak limiter either inside an offline engine, through the fixture's run(), or
// as a bare PeakLimiterKernel fed by hand. run() builds a fresh engine each time around the
// fixture's single limiter node, renders whole 512-frame buffers of a FunctionSource signal and
// detaches the limiter again, so one test may call it more than once. Tests check the output
// ceiling, exact delayed pass-through, the input gain, gain recovery against the decay time,
// non-finite samples and parameter range checks.
constexpr double LIMITER_RATE = 48000.0;
constexpr AVAudioFrameCount LIMITER_FRAMES = 512;

float sine(double amplitude, double hz, AUEventSampleTime t) {
    return static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(t) / LIMITER_RATE));
}

class PeakLimiterTest : public ::testing::Test {
public:
    void SetUp() override {
        registerSystemAudioUnits();
        limiter = std::make_shared<AVAudioUnitEffect>(PEAK_LIMITER_DESCRIPTION);
        ASSERT_NE(limiter->audioUnit(), nullptr);
        EXPECT_EQ(limiter->name(), "Peak Limiter");
    }

    // Renders `seconds` of the signal through the limiter; both channels.
    std::vector<std::vector<float>> run(FunctionSource::Signal signal, double seconds) {
        AVAudioEngine engine;
        const auto stereo = AVAudioFormat::standardFormat(LIMITER_RATE, 2);
        EXPECT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, LIMITER_FRAMES));
        auto src = std::make_shared<FunctionSource>(2, LIMITER_RATE, std::move(signal));
        EXPECT_TRUE(engine.attachNode(src));
        EXPECT_TRUE(engine.attachNode(limiter));
        EXPECT_TRUE(engine.connect(src, limiter, stereo));
        EXPECT_TRUE(engine.connect(limiter, engine.mainMixerNode(), stereo));
        EXPECT_TRUE(engine.start());
        // Rounds up to whole buffers: 1.0 s is 93.75 buffers, so 94 buffers or 48128 frames.
        // renderRun returns an empty vector if any render fails.
        auto out = enginetest::renderRun(engine, LIMITER_FRAMES, static_cast<int>(std::ceil(seconds * LIMITER_RATE / LIMITER_FRAMES)));
        engine.stop();
        // Detaching lets the next call attach the same limiter node to a new engine.
        engine.detachNode(limiter);
        return out;
    }

    std::shared_ptr<AVAudioUnitEffect> limiter;
};

// Largest magnitude in [from, to), cut off at the vector's length; an empty range gives 0.
float peak(const std::vector<float>& v, std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < to && i < v.size(); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}
} // namespace

TEST_F(PeakLimiterTest, LoudSineNeverPassesFullScaleAndSettlesBelowIt) {
    // 10^(12/20) ≈ 3.98 is a sine 12 dB over full scale on channel 0, with half that amplitude on
    // channel 1.
    const double amplitude = std::pow(10.0, 12.0 / 20.0);
    for (double hz : {60.0, 440.0, 5000.0}) {
        const auto out = run([&](AVAudioChannelCount c, AUEventSampleTime t) { return sine(amplitude * (c ? 0.5 : 1), hz, t); }, 1.0);
        ASSERT_EQ(out.size(), 2u);
        for (const auto& channel : out) EXPECT_LE(peak(channel, 0, channel.size()), 1.0f) << hz;
        // The second half of the run lies past the attack, where the peak must be 0.98 or more.
        const std::size_t half = out[0].size() / 2;
        EXPECT_GE(peak(out[0], half, out[0].size()), 0.98f) << hz;
        // One gain for both channels: the quieter one keeps its ratio.
        EXPECT_NEAR(peak(out[1], half, out[1].size()), 0.5f * peak(out[0], half, out[0].size()), 0.01f) << hz;
    }
}

TEST_F(PeakLimiterTest, QuietSignalPassesUnchangedButDelayed) {
    // 0.1 is 20 dB below full scale, played at 997 Hz on channel 0 and 1000 Hz on channel 1.
    const double quiet = std::pow(10.0, -20.0 / 20.0);
    const auto signal = [&](AVAudioChannelCount c, AUEventSampleTime t) { return sine(quiet, 997.0 + 3 * c, t); };
    const auto out = run(signal, 0.2);
    const auto delay = static_cast<std::size_t>(std::lround(limiter->latency() * LIMITER_RATE));
    EXPECT_EQ(delay, 576u); // 12 ms at 48 kHz
    for (AVAudioChannelCount c = 0; c < 2; ++c) {
        // Uses exact equality: the first delay samples are exactly zero, and each later one is the
        // input from delay samples earlier, bit for bit.
        for (std::size_t t = 0; t < delay; ++t) ASSERT_EQ(out[c][t], 0.0f);
        for (std::size_t t = delay; t < out[c].size(); ++t)
            ASSERT_EQ(out[c][t], signal(c, static_cast<AUEventSampleTime>(t - delay))) << t;
    }
}

TEST_F(PeakLimiterTest, PreGainScalesTheInput) {
    // Parameter 2 at -6 dB scales a constant 0.5 to 0.5 × 10^(-6/20) ≈ 0.2506, which is below full
    // scale; the last of 2560 samples is read.
    ASSERT_EQ(AudioUnitSetParameter(limiter->audioUnit(), 2, kAudioUnitScope_Global, 0, -6.0f, 0), noErr);
    const auto out = run([](AVAudioChannelCount, AUEventSampleTime) { return 0.5f; }, 0.05);
    EXPECT_NEAR(out[0].back(), 0.5f * std::pow(10.0f, -6.0f / 20.0f), 1e-6f);
}

TEST(PeakLimiterKernel, GainRecoversWithTheDecayTime) {
    PeakLimiterKernel kernel;
    kernel.prepare(LIMITER_RATE, 1);
    const double decay = 0.024;
    kernel.setParameters(0.012, decay, 0.0);
    const std::size_t delay = kernel.delaySamples();
    // 0.024 × 48000 = 1152 samples.
    const auto decaySamples = static_cast<std::size_t>(decay * LIMITER_RATE);

    std::vector<float> gains;
    auto feed = [&](float value, std::size_t count) {
        // One sample per process() call, so the gain after every sample is recorded.
        for (std::size_t i = 0; i < count; ++i) {
            float x = value;
            float* ch = &x;
            kernel.process(&ch, 1, 1);
            gains.push_back(kernel.gain());
        }
    };
    feed(4.0f, 4800);                 // 100 ms at 4 × full scale
    // A steady 4.0 needs a gain of 0.25 to reach full scale.
    EXPECT_NEAR(gains.back(), 0.25f, 1e-6f);
    const std::size_t end = gains.size();
    feed(0.1f, 10 * decaySamples);
    // While the loud part is still in the delay, the gain holds.
    EXPECT_NEAR(gains[end + delay - 1], 0.25f, 1e-6f);
    // Released: it rises toward 1 and never falls on the way.
    for (std::size_t i = end + 1; i < gains.size(); ++i) ASSERT_GE(gains[i], gains[i - 1]);
    // The need is back to 1 once the loud samples left the window and its
    // average (two delays); from there one decay time closes all but 1/e of the gap.
    const std::size_t freed = end + 2 * delay + 1;
    // After one decay time of 1152 samples, the remaining gap must be within 0.01 of gap / e,
    // which is about 0.368 of it.
    const float gap = 1.0f - gains[freed];
    EXPECT_NEAR(1.0f - gains[freed + decaySamples], gap / std::numbers::e_v<float>, 0.01f);
    EXPECT_GT(gains[end + 2 * delay + decaySamples], 0.6f);
    // After ten decay times, less the two delays, the gain is within 0.001 of 1.
    EXPECT_GT(gains.back(), 0.999f);
}

TEST(PeakLimiterKernel, NonFiniteSamplesComeOutAsZeroAndLeaveTheDetectorAlone) {
    PeakLimiterKernel kernel;
    kernel.prepare(LIMITER_RATE, 2);
    kernel.setParameters(0.001, 0.024, 0.0);
    const std::size_t delay = kernel.delaySamples();
    // Buffers of 2·delay samples, so sample 3 leaves the delay at index delay + 3 within the same
    // call.
    std::vector<float> left(2 * delay, 0.5f), right(2 * delay, 0.5f);
    left[3] = std::numeric_limits<float>::quiet_NaN();
    right[3] = std::numeric_limits<float>::infinity();
    float* channels[2] = {left.data(), right.data()};
    kernel.process(channels, 2, static_cast<std::uint32_t>(left.size()));
    EXPECT_EQ(left[delay + 3], 0.0f);
    EXPECT_EQ(right[delay + 3], 0.0f);
    EXPECT_EQ(left[delay + 4], 0.5f);
    // A gain still at 1 shows the NaN and the infinity were not counted as peaks, and the next
    // sample, 0.5, passes exactly.
    EXPECT_EQ(kernel.gain(), 1.0f);
}

TEST_F(PeakLimiterTest, RefusesParametersOutsideTheirRange) {
    const AudioUnit au = limiter->audioUnit();
    struct Case {
        AudioUnitParameterID parameter;
        float value;
        OSStatus expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases run in order on one unit, so each accepted value stays until the next accepted one
    // and refusals change nothing; the reads below therefore see 0.03, 0.06 and -40. Parameter 3
    // is refused even at 0.
    const Case cases[] = {
        {0, 0.001f, noErr},  {0, 0.03f, noErr},  {0, 0.0005f, kAudioUnitErr_InvalidParameter},
        {0, 0.5f, kAudioUnitErr_InvalidParameter}, {0, nan, kAudioUnitErr_InvalidParameter},
        {1, 0.06f, noErr},   {1, 0.2f, kAudioUnitErr_InvalidParameter},
        {2, -40.0f, noErr},  {2, 41.0f, kAudioUnitErr_InvalidParameter},
        {2, std::numeric_limits<float>::infinity(), kAudioUnitErr_InvalidParameter},
        {3, 0.0f, kAudioUnitErr_InvalidParameter},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AudioUnitSetParameter(au, c.parameter, kAudioUnitScope_Global, 0, c.value, 0), c.expected)
            << c.parameter << " " << c.value;
    float value = 0;
    for (auto [parameter, expected] : {std::pair{0u, 0.03f}, {1u, 0.06f}, {2u, -40.0f}}) {
        ASSERT_EQ(AudioUnitGetParameter(au, parameter, kAudioUnitScope_Global, 0, &value), noErr);
        EXPECT_EQ(value, expected);
    }
    // The reported latency follows parameter 0, which was last set to 0.03.
    EXPECT_NEAR(limiter->latency(), 0.03, 1e-9);
    const std::uint32_t one = 1;
    // Property 1100 is refused, and the effect rejects MIDI events as unimplemented.
    EXPECT_EQ(AudioUnitSetProperty(au, 1100, kAudioUnitScope_Global, 0, &one, sizeof one), kAudioUnitErr_InvalidProperty);
    EXPECT_EQ(MusicDeviceMIDIEvent(au, 0x90, 60, 100, 0), kAudio_UnimplementedError);
}
