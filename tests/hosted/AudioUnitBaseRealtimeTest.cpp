// The hosted base on the hosted unit's render thread: MIDI that finds no
// delegate is reported through the console ring, with no heap call, lock or
// console write on that thread.

#include "tests/hosted/HostedTestSupport.h"

#include "hosted/AudioUnitBase.h"
#include "tests/common/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <thread>

TEST(AudioUnitBaseRealtime, MIDIWithoutADelegateWarnsThroughTheConsoleRing) {
    const std::uint8_t noteOn[3] = {0x90, 60, 100};
    dispatch::RunLoop::main().drain(); // the ring is made before a render thread writes into it
    moqtest::CaptureStdout capture;
    std::shared_ptr<AudioUnitBase> base;
    moqtest::RealtimeCounts counts;
    auto renderThread = [&] {
        moqtest::RealtimeGuard guard;
        if (base)
            base->midi(0, 0, 3, noteOn); // an object without a delegate
        else
            midi_static(0, 0, 3, noteOn); // no object initialised yet
        guard.disarm();
        counts = guard.counts();
    };
    std::thread(renderThread).join();
    EXPECT_TRUE(counts.allZero()) << "no object: " << counts.describe();
    base = AudioUnitBase::init(std::make_shared<AVAudioEngine>());
    std::thread(renderThread).join();
    EXPECT_TRUE(counts.allZero()) << "no delegate: " << counts.describe();

    dispatch::RunLoop::main().drain();
    EXPECT_EQ(hostedtest::lines(capture.finish()),
              std::vector<std::string>(2, "WARNING: No delegate defined for Audio Unit MIDI messages."));
}
