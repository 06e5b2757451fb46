// Rendering in steady state, watched by the real-time guard: the engine with
// the pass-through effect and the limiter, and the synthesizer with sounding
// notes, make no heap call, take no blocking lock and never wait.

#include "tests/common/RealtimeGuard.h"
#include "tests/platform/engine/EngineTestNodes.h"

#include "platform/audio/AudioUnitCalls.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/units/SystemAudioUnits.h"

#include <gtest/gtest.h>

using enginetest::FunctionSource;

TEST(EngineRealtime, SteadyStateRenderingNeitherAllocatesNorBlocks) {
    registerSystemAudioUnits();
    constexpr double RATE = 48000.0;
    constexpr AVAudioFrameCount FRAMES = 512;
    const auto stereo = AVAudioFormat::standardFormat(RATE, 2);
    AVAudioEngine engine;
    ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, FRAMES));
    auto source = std::make_shared<FunctionSource>(2, RATE, [](AVAudioChannelCount, AUEventSampleTime t) {
        return (t % 100) < 50 ? 3.0f : -3.0f; // loud: the limiter works
    });
    auto thru = std::make_shared<AVAudioUnitEffect>(PASS_THROUGH_DESCRIPTION);
    auto limiter = std::make_shared<AVAudioUnitEffect>(PEAK_LIMITER_DESCRIPTION);
    auto synth = std::make_shared<AVAudioUnitMIDIInstrument>(MIDI_SYNTH_DESCRIPTION);
    for (const auto& node : std::vector<std::shared_ptr<AVAudioNode>>{source, thru, limiter, synth})
        ASSERT_TRUE(engine.attachNode(node));
    ASSERT_TRUE(engine.connect(source, thru, stereo));
    ASSERT_TRUE(engine.connect(thru, limiter, stereo));
    ASSERT_TRUE(engine.connect(limiter, engine.mainMixerNode(), stereo));
    ASSERT_TRUE(engine.connect(synth, engine.mainMixerNode(), stereo));
    ASSERT_TRUE(engine.start());
    for (std::uint32_t n = 0; n < 8; ++n) ASSERT_EQ(MusicDeviceMIDIEvent(synth->audioUnit(), 0x90, 60 + n, 100, n * 7), noErr);

    AVAudioPCMBuffer buffer(stereo, FRAMES);
    for (int i = 0; i < 4; ++i) engine.renderOffline(FRAMES, buffer, nullptr); // the notes start
    moqtest::RealtimeGuard guard;
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(engine.renderOffline(FRAMES, buffer, nullptr), AVAudioEngineManualRenderingStatus::Success);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    engine.stop();
}
