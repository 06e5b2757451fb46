// The outputs a started engine renders into: a WAV file that holds exactly what
// was rendered, refusals that carry the backend's text, and a null output whose
// render thread neither allocates, blocks nor waits while another thread rewires
// the graph and loads files.

#include "tests/platform/engine/AudioFixtures.h"
#include "tests/platform/engine/EngineTestNodes.h"

#include "platform/engine/AVAudioPlayerNode.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/AudioOutput.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "tests/common/RealtimeGuard.h"
#include "tests/common/TestSupport.h"
#include "tools/LoopSynth.h"
#include "tools/M4AEncoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using enginetest::FunctionSource;
using enginetest::ramp;

namespace {

const std::shared_ptr<AVAudioFormat> STEREO = AVAudioFormat::standardFormat(engine::AudioOutput::SAMPLE_RATE, 2);

TEST(AudioOutput, FileOutputHoldsWhatWasRendered) {
    moqtest::TempDir dir;
    const auto wav = dir.path() / "out.wav";
    moqtest::ScopedEnv output(engine::AUDIO_OUTPUT_SETTING, "file:" + wav.string());
    AVAudioEngine engine;
    constexpr AUEventSampleTime WANTED = 4 * engine::AudioOutput::FRAMES_PER_BUFFER;
    std::atomic<AUEventSampleTime> reached{0};
    auto source = std::make_shared<FunctionSource>(2, engine::AudioOutput::SAMPLE_RATE,
                                                   [&](AVAudioChannelCount c, AUEventSampleTime t) {
                                                       if (t + 1 > reached.load()) reached = t + 1;
                                                       return ramp(c, t);
                                                   });
    ASSERT_TRUE(engine.attachNode(source));
    ASSERT_TRUE(engine.connect(source, engine.mainMixerNode(), STEREO));
    EXPECT_EQ(*engine.outputNode()->outputFormatForBus(0), *STEREO); // the hardware format
    NSError error;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine.start(&error)) << error.localizedDescription();
    // At least a few buffers rendered, however loaded the machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto limit = started + std::chrono::seconds(60);
    while (reached.load() < WANTED && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine.stop();
    const double ranFor = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    int rate = 0, format = 0;
    const auto written = enginetest::readWav(wav, rate, &format);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(written.size(), 2u);
    // Whole buffers, all present and in order, paced by the clock: no more than the
    // run's time holds, plus the one second the output may catch up after a stall.
    ASSERT_GE(written[0].size(), static_cast<std::size_t>(WANTED));
    EXPECT_EQ(written[0].size() % engine::AudioOutput::FRAMES_PER_BUFFER, 0u);
    EXPECT_LE(written[0].size(), static_cast<std::size_t>((ranFor + 1.0) * 48000) + engine::AudioOutput::FRAMES_PER_BUFFER);
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t t = 0; t < written[c].size(); ++t)
            ASSERT_EQ(written[c][t], ramp(static_cast<AVAudioChannelCount>(c), static_cast<AUEventSampleTime>(t)))
                << c << " " << t;
}

TEST(AudioOutput, RefusalsCarryTheBackendsText) {
    moqtest::TempDir dir;
    struct Case {
        const char* what;
        std::string setting;
        std::string textPart;
    };
    const Case cases[] = {
        {"an unknown device", "device:No Such Device 42", "No Such Device 42"},
        {"an unknown kind of output", "speakers", "speakers"},
        {"a file in a missing folder", "file:" + (dir.path() / "no" / "such" / "x.wav").string(), ""},
    };
    for (const auto& c : cases) {
        moqtest::ScopedEnv output(engine::AUDIO_OUTPUT_SETTING, c.setting);
        AVAudioEngine engine;
        engine.mainMixerNode();
        NSError error;
        EXPECT_FALSE(engine.start(&error)) << c.what;
        EXPECT_FALSE(engine.isRunning()) << c.what;
        EXPECT_FALSE(error.message.empty()) << c.what;
        EXPECT_NE(error.localizedDescription().find(c.textPart), std::string::npos)
            << c.what << ": " << error.localizedDescription();
    }
}

// Silent; arms the guard on whichever thread renders it (the output's own render
// thread, which the test cannot reach otherwise) and disarms it there on request.
class GuardProbe final : public AVAudioNode {
public:
    explicit GuardProbe(moqtest::RealtimeGuard& guard) : AVAudioNode(0, 1, STEREO), guard_(guard) {}
    std::string className() const override { return "GuardProbe"; }
    bool resourcesDependOnFormats() const override { return false; }

    OSStatus renderNode(const AudioTimeStamp&, AVAudioFrameCount frames, const AudioBufferList* const*, NSInteger,
                        AudioBufferList* output) override {
        silenceAudioBufferList(*output, frames);
        if (disarmRequested_.load()) {
            guard_.disarm();
            disarmed_.store(true);
        } else if (!disarmed_.load()) {
            guard_.arm();
            rendered_.fetch_add(1);
        }
        return noErr;
    }

    // Buffers rendered while the guard was armed.
    long rendered() const { return rendered_.load(); }
    void requestDisarm() { disarmRequested_.store(true); }
    bool disarmed() const { return disarmed_.load(); }

private:
    moqtest::RealtimeGuard& guard_;
    std::atomic<long> rendered_{0};
    std::atomic<bool> disarmRequested_{false};
    std::atomic<bool> disarmed_{false};
};

// Polls for an outcome; the bound only keeps a broken build from hanging.
template <class Done>
bool waitUntil(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(AudioOutput, NullOutputRendersUnderTheGuardWhileAnotherThreadRewires) {
    registerSystemAudioUnits();
    moqtest::TempDir dir;
    const auto wav = dir.path() / "loop.wav";
    ASSERT_TRUE(enginetest::writeWav(wav, {std::vector<float>(2000, 0.25f)}, 44100));
    const auto m4a = dir.path() / "loop.m4a";
    std::string text;
    ASSERT_TRUE(loops::writeM4A(m4a.string(), loops::sineTone(440.0, 0.3, 0.1, 44100.0, 2), 44100, text)) << text;

    moqtest::ScopedEnv output(engine::AUDIO_OUTPUT_SETTING, "null");
    moqtest::RealtimeGuard guard;
    guard.disarm(); // armed on the render thread only, by the probe
    AVAudioEngine engine;
    auto mixer = engine.mainMixerNode();
    auto probe = std::make_shared<GuardProbe>(guard);
    auto player = std::make_shared<AVAudioPlayerNode>();
    ASSERT_TRUE(engine.attachNode(probe));
    ASSERT_TRUE(engine.attachNode(player));
    ASSERT_TRUE(engine.connect(probe, mixer, 0, 0, STEREO));
    ASSERT_TRUE(engine.connect(player, mixer, 0, 1, nullptr));
    NSError error;
    ASSERT_TRUE(engine.start(&error)) << error.localizedDescription();
    player->play();
    // A few buffers in steady state before the first edit.
    ASSERT_TRUE(waitUntil([&] { return probe->rendered() >= 4; }));

    // Whether `node` has rendered a buffer that began after `since` (output sample time).
    auto renderedSince = [](const std::shared_ptr<AVAudioNode>& node, AUEventSampleTime since) {
        return waitUntil([&] {
            const auto time = node->lastRenderTime();
            return time && time->sampleTime() > since;
        });
    };
    auto now = [&] { return engine.manualRenderingSampleTime(); };

    constexpr int ROUNDS = 12;
    std::atomic<int> completions{0};
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE(round);
        // Loaded on this thread, then queued while the render thread plays.
        auto file = AVAudioFile::initForReading(foundation::URL::fileURLWithPath((round % 2 ? m4a : wav).string()),
                                                &error);
        ASSERT_TRUE(file) << error.localizedDescription();
        ASSERT_TRUE(player->scheduleFile(file, std::nullopt, [&] { ++completions; }));

        // A unit goes in between the player and the mixer ...
        auto a = std::make_shared<AVAudioUnitEffect>(PASS_THROUGH_DESCRIPTION);
        ASSERT_TRUE(engine.attachNode(a));
        ASSERT_TRUE(engine.connect(player, a, file->processingFormat()));
        ASSERT_TRUE(engine.connect(a, mixer, 0, 1, file->processingFormat()));
        ASSERT_TRUE(renderedSince(a, now()));

        // ... is replaced by another on the same busses ...
        auto b = std::make_shared<AVAudioUnitEffect>(PEAK_LIMITER_DESCRIPTION);
        ASSERT_TRUE(engine.attachNode(b));
        ASSERT_TRUE(engine.connect(player, b, file->processingFormat()));
        ASSERT_TRUE(engine.connect(b, mixer, 0, 1, file->processingFormat()));
        ASSERT_TRUE(engine.detachNode(a));
        ASSERT_TRUE(renderedSince(b, now()));

        // ... an instrument joins on a bus of its own and sounds a note ...
        auto synth = std::make_shared<AVAudioUnitMIDIInstrument>(MIDI_SYNTH_DESCRIPTION);
        ASSERT_TRUE(engine.attachNode(synth));
        ASSERT_TRUE(engine.connect(synth, mixer, 0, 2, STEREO));
        ASSERT_EQ(MusicDeviceMIDIEvent(synth->audioUnit(), 0x90, 60 + round, 100, 0), noErr);
        ASSERT_TRUE(renderedSince(synth, now()));
        engine.disconnectNodeOutput(synth);
        ASSERT_TRUE(engine.detachNode(synth));

        // ... and the player goes straight to the mixer again.
        engine.disconnectNodeInput(b);
        engine.disconnectNodeOutput(b);
        ASSERT_TRUE(engine.detachNode(b));
        ASSERT_TRUE(engine.connect(player, mixer, 0, 1, file->processingFormat()));
        ASSERT_TRUE(waitUntil([&] { return completions.load() == round + 1; })); // played through
    }
    ASSERT_TRUE(renderedSince(probe, now()));
    probe->requestDisarm();
    ASSERT_TRUE(waitUntil([&] { return probe->disarmed(); }));
    engine.stop();
    EXPECT_GT(probe->rendered(), ROUNDS);
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
}

} // namespace
