// The graph is edited while another thread renders: every render succeeds and
// every buffer is the output of one whole graph, before or after an edit.

#include "tests/platform/engine/EngineTestNodes.h"

#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/units/SystemAudioUnits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using enginetest::FunctionSource;
using enginetest::ramp;

TEST(EngineConcurrency, EditsWhileAnotherThreadRenders) {
    registerSystemAudioUnits();
    constexpr double RATE = 48000.0;
    constexpr AVAudioFrameCount FRAMES = 128;
    constexpr int BUFFERS = 3000;
    constexpr int EDITS = 100;
    const auto stereo = AVAudioFormat::standardFormat(RATE, 2);

    AVAudioEngine engine;
    ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, FRAMES));
    auto mixer = engine.mainMixerNode();
    auto base = std::make_shared<FunctionSource>(2, RATE, ramp);
    ASSERT_TRUE(engine.attachNode(base));
    ASSERT_TRUE(engine.connect(base, mixer, stereo));
    ASSERT_TRUE(engine.start());

    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, mixed{0}, edits{0};
    std::thread renderer([&] {
        AVAudioPCMBuffer buffer(stereo, FRAMES);
        // Renders at least BUFFERS buffers, and on until the edits are done.
        for (int b = 0; b < BUFFERS || edits < EDITS; ++b) {
            const AUEventSampleTime start = engine.manualRenderingSampleTime();
            if (engine.renderOffline(FRAMES, buffer, nullptr) != AVAudioEngineManualRenderingStatus::Success) {
                ++failures;
                continue;
            }
            // The extra source adds exactly 1.0 to every sample, or is absent for the whole buffer.
            const float extra = buffer.channelData(0)[0] - ramp(0, start);
            if (extra != 0.0f && extra != 1.0f) ++failures;
            if (extra != 0.0f) ++mixed;
            for (AVAudioFrameCount i = 0; i < FRAMES; ++i)
                for (AVAudioChannelCount c = 0; c < 2; ++c)
                    if (buffer.channelData(c)[i] != ramp(c, start + i) + extra) ++failures;
        }
        done = true;
    });

    while (!done) {
        auto extra = std::make_shared<FunctionSource>(2, RATE, [](AVAudioChannelCount, AUEventSampleTime) { return 1.0f; });
        auto effect = std::make_shared<AVAudioUnitEffect>(AudioComponentDescription{});
        ASSERT_TRUE(engine.attachNode(extra));
        ASSERT_TRUE(engine.attachNode(effect));
        ASSERT_TRUE(engine.connect(extra, effect, stereo));
        ASSERT_TRUE(engine.connect(effect, mixer, 0, 1, stereo));
        std::this_thread::yield();
        engine.disconnectNodeOutput(effect);
        ASSERT_TRUE(engine.connect(effect, mixer, 0, 1, stereo));
        ASSERT_TRUE(engine.detachNode(extra)); // the effect now renders silence from no input
        ASSERT_TRUE(engine.detachNode(effect));
        ++edits;
    }
    renderer.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(mixed.load(), 0); // some buffers did render the extra source
    engine.stop();
}
