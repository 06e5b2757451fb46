#pragma once
// What the container's tests share: three short generated loops in a temporary
// resources folder, a null audio output, an engine player with injected loop
// numbers, a delegate that records what it hears, a test effect that names a
// MIDI output and sends a note each buffer, and the printed lines.

#include "container/AUEnginePlayer.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/engine/units/SystemUnitBase.h"
#include "tests/common/TestSupport.h"
#include "tools/LoopSynth.h"
#include "tools/M4AEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>

namespace containertest {

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A stereo effect that halves its input and, when it names MIDI outputs, sends a
// note-on of middle C at velocity 100 at the start of every buffer.
class HalvingEffect final : public SystemUnitBase {
public:
    HalvingEffect() : SystemUnitBase(1, 1) {}
    std::vector<std::string> MIDIOutputNames() override { return {"notes"}; }

protected:
    bool prepare(double, AUAudioFrameCount, AVAudioChannelCount) override {
        block_ = MIDIOutputEventBlock();
        return true;
    }
    AUAudioUnitStatus process(const AudioTimeStamp& timestamp, AUAudioFrameCount frames, AudioBufferList& io) override {
        for (std::uint32_t c = 0; c < io.mNumberBuffers; ++c) {
            auto* d = static_cast<float*>(io.mBuffers[c].mData);
            for (AUAudioFrameCount i = 0; i < frames; ++i) d[i] *= 0.5f;
        }
        static constexpr std::uint8_t NOTE[3] = {0x90, 60, 100};
        if (block_) block_(static_cast<AUEventSampleTime>(timestamp.mSampleTime), 0, 3, NOTE);
        return noErr;
    }

private:
    AUMIDIOutputEventBlock block_;
};

// The same without MIDI outputs.
class SilentNamesEffect final : public SystemUnitBase {
public:
    SilentNamesEffect() : SystemUnitBase(1, 1) {}

protected:
    bool prepare(double, AUAudioFrameCount, AVAudioChannelCount) override { return true; }
    AUAudioUnitStatus process(const AudioTimeStamp&, AUAudioFrameCount, AudioBufferList&) override { return noErr; }
};

class RecordingDelegate final : public AUEnginePlayerDelegate {
public:
    void onPlayerStateChanged(bool playing) override { events.push_back(playing ? "state true" : "state false"); }
    void onFileSelect(const std::string& file) override { events.push_back("file " + file); }
    void onLoop(long count) override { events.push_back("loop " + std::to_string(count)); }
    std::vector<std::string> events; // main thread (and the loading thread)
};

class ContainerTest : public ::testing::Test {
public:
    // Three loops of a quarter second each, so two passes end quickly.
    static void makeLoops(const std::filesystem::path& folder, double seconds = 0.25) {
        for (int n = 1; n <= 3; ++n) {
            std::string error;
            ASSERT_TRUE(loops::writeM4A((folder / (std::to_string(n) + ".m4a")).string(),
                                        loops::sineTone(220.0 * n, 0.3, seconds, 44100.0, 2), 44100, error))
                << error;
        }
    }

    void SetUp() override { makeLoops(dir.path()); }

    void TearDown() override {
        for (auto& p : players) p->finalize();
        dispatch::RunLoop::main().drain();
    }

    std::shared_ptr<AUEnginePlayer> makePlayer(std::vector<int> numbers) {
        auto queue = std::make_shared<std::deque<int>>(numbers.begin(), numbers.end());
        auto player = std::make_shared<AUEnginePlayer>(
            container::ContainerBundle(foundation::URL::fileURLWithPath(dir.str())), [queue] {
                const int n = queue->empty() ? 1 : queue->front();
                if (!queue->empty()) queue->pop_front();
                return n;
            });
        players.push_back(player);
        return player;
    }

    std::string loopPath(int n) const { return (dir.path() / (std::to_string(n) + ".m4a")).string(); }

    // Runs the main queue until `done` holds (bounded).
    template <class Done>
    bool runUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            dispatch::RunLoop::main().drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    moqtest::TempDir dir;
    moqtest::ScopedEnv output{"MOQ_AUDIO_OUTPUT", "null"};
    std::vector<std::shared_ptr<AUEnginePlayer>> players;
};

} // namespace containertest
