// The outputs a started engine renders into: a WAV file that holds exactly what
// was rendered, refusals that carry the backend's text, and a null output that
// keeps rendering while another thread rewires the graph and loads files.

#include "tests/platform/engine/AudioFixtures.h"
#include "tests/platform/engine/EngineTestNodes.h"

#include "platform/engine/AVAudioPlayerNode.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/AudioOutput.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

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
    auto source = std::make_shared<FunctionSource>(2, engine::AudioOutput::SAMPLE_RATE, ramp);
    ASSERT_TRUE(engine.attachNode(source));
    ASSERT_TRUE(engine.connect(source, engine.mainMixerNode(), STEREO));
    EXPECT_EQ(*engine.outputNode()->outputFormatForBus(0), *STEREO); // the hardware format
    NSError error;
    ASSERT_TRUE(engine.start(&error)) << error.localizedDescription();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.stop();

    int rate = 0, format = 0;
    const auto written = enginetest::readWav(wav, rate, &format);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(written.size(), 2u);
    // Whole buffers, paced by the clock: roughly 0.3 s of them, all present and in order.
    ASSERT_GE(written[0].size(), 4u * engine::AudioOutput::FRAMES_PER_BUFFER);
    EXPECT_EQ(written[0].size() % engine::AudioOutput::FRAMES_PER_BUFFER, 0u);
    EXPECT_LT(written[0].size(), 48000u);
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

TEST(AudioOutput, NullOutputRendersWhileAnotherThreadRewires) {
    registerSystemAudioUnits();
    moqtest::TempDir dir;
    const auto loop = dir.path() / "loop.wav";
    ASSERT_TRUE(enginetest::writeWav(loop, {std::vector<float>(2000, 0.25f)}, 44100));
    moqtest::ScopedEnv output(engine::AUDIO_OUTPUT_SETTING, "null");
    AVAudioEngine engine;
    auto mixer = engine.mainMixerNode();
    auto player = std::make_shared<AVAudioPlayerNode>();
    ASSERT_TRUE(engine.attachNode(player));
    ASSERT_TRUE(engine.start());
    player->play();
    const auto startTime = engine.outputNode()->lastRenderTime();

    std::atomic<int> completions{0};
    for (int round = 0; round < 20; ++round) {
        auto file = AVAudioFile::initForReading(foundation::URL::fileURLWithPath(loop.string()));
        ASSERT_TRUE(file);
        // The pass-through effect stands in for a plug-in: attached, wired, replaced, removed.
        auto unit = std::make_shared<AVAudioUnitEffect>(AudioComponentDescription{});
        ASSERT_TRUE(engine.attachNode(unit));
        engine.disconnectNodeInput(mixer);
        ASSERT_TRUE(engine.connect(player, unit, file->processingFormat()));
        ASSERT_TRUE(engine.connect(unit, mixer, file->processingFormat()));
        ASSERT_TRUE(player->scheduleFile(file, std::nullopt, [&] { ++completions; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine.disconnectNodeInput(unit);
        engine.disconnectNodeInput(mixer);
        ASSERT_TRUE(engine.detachNode(unit));
        ASSERT_TRUE(engine.connect(player, mixer, file->processingFormat()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto later = engine.outputNode()->lastRenderTime();
    ASSERT_TRUE(later);
    EXPECT_TRUE(!startTime || later->sampleTime() > startTime->sampleTime()); // the clock kept going
    player->stop();
    engine.stop();
    for (int i = 0; i < 200 && completions.load() < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(completions.load(), 20); // played through or dropped by the stop: each one reported once
}

} // namespace
