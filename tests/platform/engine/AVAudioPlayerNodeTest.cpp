// The player node: its schedule, pause and stop, completions from its own thread
// (never the render thread), and files (WAV and AAC) at another rate or channel count.

#include "tests/platform/engine/AudioFixtures.h"
#include "tests/platform/engine/EngineTestNodes.h"

#include "platform/engine/AVAudioPlayerNode.h"
#include "tests/common/RealtimeGuard.h"
#include "tests/common/TestSupport.h"
#include "tools/LoopSynth.h"
#include "tools/M4AEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using enginetest::Planar;
using enginetest::renderRun;

namespace {
constexpr double RATE = 48000.0;
constexpr AVAudioFrameCount FRAMES = 256;

// Sample i of a test file: distinct, exact in float.
float sampleAt(std::size_t channel, std::size_t i) {
    return static_cast<float>(channel + 1) * 0.25f + static_cast<float>(i % 512) / 2048.0f;
}

class PlayerNodeTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline,
                                                     AVAudioFormat::standardFormat(RATE, 2), FRAMES));
        ASSERT_TRUE(engine.attachNode(player));
    }
    std::shared_ptr<AVAudioFile> file(const std::string& name, std::size_t frames, double rate = RATE,
                                      int channels = 2) {
        Planar samples(static_cast<std::size_t>(channels), std::vector<float>(frames));
        for (std::size_t c = 0; c < samples.size(); ++c)
            for (std::size_t i = 0; i < frames; ++i) samples[c][i] = sampleAt(c, i);
        const auto path = dir.path() / name;
        EXPECT_TRUE(enginetest::writeWav(path, samples, static_cast<int>(rate)));
        return AVAudioFile::initForReading(foundation::URL::fileURLWithPath(path.string()));
    }
    // Waits (bounded) until `done` holds.
    template <class Done>
    bool waitFor(Done done) {
        for (int i = 0; i < 15000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }

    moqtest::TempDir dir;
    AVAudioEngine engine;
    std::shared_ptr<AVAudioPlayerNode> player = std::make_shared<AVAudioPlayerNode>();
};

TEST_F(PlayerNodeTest, PlaysTheScheduleInOrderAndCompletesOffTheRenderThread) {
    const auto a = file("a.wav", 300);
    const auto b = file("b.wav", 100);
    ASSERT_TRUE(a && b);
    std::mutex mutex;
    std::vector<std::pair<char, std::thread::id>> completed;
    auto note = [&](char which) {
        return [&, which] {
            std::lock_guard lock(mutex);
            completed.emplace_back(which, std::this_thread::get_id());
        };
    };
    ASSERT_TRUE(engine.connect(player, engine.mainMixerNode(), a->processingFormat()));
    ASSERT_TRUE(player->scheduleFile(a, std::nullopt, note('a')));
    ASSERT_TRUE(player->scheduleFile(b, std::nullopt, note('b')));
    ASSERT_TRUE(engine.start());

    EXPECT_EQ(renderRun(engine, FRAMES, 1)[0], std::vector<float>(FRAMES, 0.0f)); // not playing yet: silence
    player->play();
    const auto out = renderRun(engine, FRAMES, 2);
    ASSERT_EQ(out.size(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
        for (std::size_t i = 0; i < 300; ++i) ASSERT_EQ(out[c][i], sampleAt(c, i)) << c << " " << i;
        for (std::size_t i = 0; i < 100; ++i) ASSERT_EQ(out[c][300 + i], sampleAt(c, i)) << c << " " << i;
        for (std::size_t i = 400; i < 2 * FRAMES; ++i) ASSERT_EQ(out[c][i], 0.0f) << "after the schedule";
    }
    ASSERT_TRUE(waitFor([&] { std::lock_guard lock(mutex); return completed.size() == 2; }));
    EXPECT_EQ(completed[0].first, 'a');
    EXPECT_EQ(completed[1].first, 'b');
    for (const auto& [which, thread] : completed) EXPECT_NE(thread, std::this_thread::get_id()) << which;
}

TEST_F(PlayerNodeTest, PauseKeepsThePlaceAndStopClearsTheSchedule) {
    const auto a = file("a.wav", 4 * FRAMES);
    ASSERT_TRUE(a);
    std::atomic<int> completions{0};
    ASSERT_TRUE(engine.connect(player, engine.mainMixerNode(), a->processingFormat()));
    ASSERT_TRUE(player->scheduleFile(a, std::nullopt, [&] { ++completions; }));
    ASSERT_TRUE(engine.start());
    player->play();
    renderRun(engine, FRAMES, 1);
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(renderRun(engine, FRAMES, 1)[0], std::vector<float>(FRAMES, 0.0f));
    player->play();
    const auto resumed = renderRun(engine, FRAMES, 1);
    EXPECT_EQ(resumed[1][0], sampleAt(1, FRAMES)); // on from where the pause left it
    EXPECT_EQ(completions.load(), 0);

    player->stop(); // the rest of the file is dropped, and its completion fires
    EXPECT_TRUE(waitFor([&] { return completions.load() == 1; }));
    player->play();
    EXPECT_EQ(renderRun(engine, FRAMES, 1)[0], std::vector<float>(FRAMES, 0.0f));
    EXPECT_FALSE(player->scheduleFile(nullptr, std::nullopt, {}));
}

TEST_F(PlayerNodeTest, StopReturnsOnceTheDroppedCompletionsHaveRunAndBeenLetGo) {
    const auto a = file("a.wav", 4 * FRAMES);
    ASSERT_TRUE(a);
    ASSERT_TRUE(engine.connect(player, engine.mainMixerNode(), a->processingFormat()));
    // What a completion holds (its owner, as a rule) is let go of before stop()
    // returns, never afterwards on the notifier thread.
    auto owner = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = owner;
    std::atomic<int> completions{0};
    ASSERT_TRUE(player->scheduleFile(a, std::nullopt, [owner, &completions] { ++completions; }));
    ASSERT_TRUE(player->scheduleFile(a, std::nullopt, [owner, &completions] { ++completions; }));
    owner.reset();
    ASSERT_TRUE(engine.start());
    player->play();
    renderRun(engine, FRAMES, 1);
    player->stop();
    EXPECT_EQ(completions.load(), 2);
    EXPECT_TRUE(watch.expired());

    // A completion that stops its own node does not wait for itself.
    ASSERT_TRUE(player->scheduleFile(a, std::nullopt, [this, &completions] {
        player->stop();
        ++completions;
    }));
    player->stop();
    EXPECT_EQ(completions.load(), 3);
}

TEST_F(PlayerNodeTest, ConvertsRateKeepingToneAndLevel) {
    // A 1 kHz tone at 44.1 kHz played into a 48 kHz stereo engine: as a mono WAV,
    // and as a stereo AAC file made by the loop encoder. The level after the
    // conversion is the decoded file's own (AAC may shift it a little itself).
    const double amplitude = 0.5;
    const auto wavPath = dir.path() / "tone.wav";
    ASSERT_TRUE(enginetest::writeWav(wavPath, loops::sineTone(1000.0, amplitude, 1.0, 44100.0, 1), 44100));
    const auto m4aPath = dir.path() / "tone.m4a";
    std::string text;
    ASSERT_TRUE(loops::writeM4A(m4aPath.string(), loops::sineTone(1000.0, amplitude, 1.0, 44100.0, 2), 44100, text))
        << text;

    for (const auto& path : {wavPath, m4aPath}) {
        SCOPED_TRACE(path.filename().string());
        AVAudioEngine engine;
        auto player = std::make_shared<AVAudioPlayerNode>();
        ASSERT_TRUE(engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline,
                                                     AVAudioFormat::standardFormat(RATE, 2), FRAMES));
        ASSERT_TRUE(engine.attachNode(player));
        const auto f = AVAudioFile::initForReading(foundation::URL::fileURLWithPath(path.string()));
        ASSERT_TRUE(f);
        ASSERT_EQ(f->processingFormat()->sampleRate(), 44100.0);
        const auto& decoded = f->channelData()[0];
        const std::size_t fileFrames = decoded.size();
        auto lastSound = [](const std::vector<float>& x) {
            std::size_t last = 0;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (std::abs(x[i]) > 1e-3f) last = i;
            return static_cast<double>(last);
        };
        const double decodedEnd = lastSound(decoded);
        const double fileLevel = enginetest::rms(decoded, 2000, static_cast<std::size_t>(decodedEnd) - 2000);
        EXPECT_NEAR(enginetest::decibels(fileLevel / (amplitude / std::sqrt(2.0))), 0.0, 0.2);

        ASSERT_TRUE(engine.connect(player, engine.mainMixerNode(), f->processingFormat()));
        ASSERT_TRUE(player->scheduleFile(f, std::nullopt, {}));
        ASSERT_TRUE(engine.start());
        player->play();
        const auto out = renderRun(engine, FRAMES, 200); // a little over one second at 48 kHz
        ASSERT_EQ(out.size(), 2u);
        // The sound lasts as long at the engine's rate: 48000 frames a second.
        ASSERT_LT(static_cast<double>(fileFrames) * RATE / 44100.0 + 100.0, static_cast<double>(out[0].size()));
        const double soundEnd = lastSound(out[0]);
        EXPECT_NEAR(soundEnd, decodedEnd * RATE / 44100.0, 4.0);
        for (std::size_t c = 0; c < 2; ++c) {
            SCOPED_TRACE(c);
            const std::size_t from = 2000, to = static_cast<std::size_t>(soundEnd) - 2000;
            EXPECT_NEAR(enginetest::toneFrequency(out[c], from, to, RATE), 1000.0, 0.5);
            EXPECT_NEAR(enginetest::decibels(enginetest::rms(out[c], from, to) / fileLevel), 0.0, 0.1);
        }
        engine.stop();
    }
}

TEST_F(PlayerNodeTest, RenderingTheScheduleNeitherAllocatesNorBlocks) {
    const auto a = file("a.wav", 3 * FRAMES / 2);
    ASSERT_TRUE(a);
    ASSERT_TRUE(engine.connect(player, engine.mainMixerNode(), a->processingFormat()));
    ASSERT_TRUE(player->scheduleFile(a, std::nullopt, {}));
    ASSERT_TRUE(player->scheduleFile(a, std::nullopt, {}));
    ASSERT_TRUE(engine.start());
    player->play();
    AVAudioPCMBuffer buffer(engine.manualRenderingFormat(), FRAMES);
    renderRun(engine, FRAMES, 1); // the first buffer may touch pages the guard would count
    moqtest::RealtimeGuard guard;
    for (int i = 0; i < 4; ++i) // through the end of one file, the next, and silence
        ASSERT_EQ(engine.renderOffline(FRAMES, buffer, nullptr), AVAudioEngineManualRenderingStatus::Success);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
}

} // namespace

namespace {

TEST(PlayerNodeLifetime, NodeHeldOnlyByItsCompletionEndsOnItsNotifierThread) {
    moqtest::TempDir dir;
    const auto path = dir.path() / "short.wav";
    ASSERT_TRUE(enginetest::writeWav(path, {std::vector<float>(64, 0.1f)}, 48000));
    auto node = std::make_shared<AVAudioPlayerNode>();
    std::weak_ptr<AVAudioPlayerNode> watch = node;
    auto file = AVAudioFile::initForReading(foundation::URL::fileURLWithPath(path.string()));
    ASSERT_TRUE(file);
    // The completion keeps the node alive, as an owner's completion keeps its owner.
    ASSERT_TRUE(node->scheduleFile(file, std::nullopt, [keep = node] {}));
    node->stop();
    node.reset();
    for (int i = 0; i < 500 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(watch.expired());
}

} // namespace
