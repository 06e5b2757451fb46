// Offline rendering of 512-frame buffers at 48 kHz through the engine: the
// engine's own overhead (a source through the pass-through effect and the
// mixer), the peak limiter on a loud signal, the synthesizer with 16
// sounding voices through the limiter into the mixer, and the container's loop
// (44.1 kHz, converted to the engine's rate) from the player node into the mixer.
// Besides: the container's MIDI output block per message, and decoding a loop. Reports each buffer's time
// as a fraction of its real-time duration, and per buffer the heap calls (the
// whole malloc family) and the blocking locks and waits of the rendering thread.

#include "platform/audio/AudioUnitCalls.h"
#include "platform/engine/AVAudioEngine.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/engine/units/SystemAudioUnits.h"
#include "bench/BenchReport.h"
#include "container/AUEnginePlayer.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/engine/AVAudioFile.h"
#include "platform/engine/AVAudioPlayerNode.h"
#include "tests/common/RealtimeGuard.h"
#include "tools/LoopSynth.h"
#include "tools/M4AEncoder.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>


namespace {

constexpr double RATE = 48000.0;
constexpr AVAudioFrameCount FRAMES = 512;
constexpr double BUFFER_SECONDS = FRAMES / RATE;

// A source that loops a precomputed table: no work of its own worth timing.
class TableSource final : public AVAudioNode {
public:
    explicit TableSource(float amplitude)
        : AVAudioNode(0, 1, AVAudioFormat::standardFormat(RATE, 2)), table_(48000) {
        for (std::size_t i = 0; i < table_.size(); ++i)
            table_[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 440.0 * double(i) / RATE));
    }
    std::string className() const override { return "TableSource"; }
    OSStatus renderNode(const AudioTimeStamp&, AVAudioFrameCount frames, const AudioBufferList* const*, NSInteger,
                        AudioBufferList* output) override {
        for (std::uint32_t c = 0; c < output->mNumberBuffers; ++c) {
            auto* d = static_cast<float*>(output->mBuffers[c].mData);
            std::size_t pos = position_;
            for (AVAudioFrameCount i = 0; i < frames; ++i) {
                d[i] = table_[pos];
                pos = pos + 1 == table_.size() ? 0 : pos + 1;
            }
        }
        position_ = (position_ + frames) % table_.size();
        return noErr;
    }

private:
    std::vector<float> table_;
    std::size_t position_ = 0;
};

// Renders buffers until the benchmark has its figures; the first buffers warm up.
void renderLoop(benchmark::State& state, AVAudioEngine& engine) {
    AVAudioPCMBuffer buffer(engine.manualRenderingFormat(), FRAMES);
    for (int i = 0; i < 16; ++i) engine.renderOffline(FRAMES, buffer, nullptr);
    moqtest::RealtimeGuard guard; // counts the whole malloc family, locks and waits while armed
    guard.disarm();
    double seconds = 0;
    long buffers = 0;
    for (auto _ : state) {
        guard.arm();
        const auto t0 = std::chrono::steady_clock::now();
        const auto status = engine.renderOffline(FRAMES, buffer, nullptr);
        const auto t1 = std::chrono::steady_clock::now();
        guard.disarm();
        if (status != AVAudioEngineManualRenderingStatus::Success) {
            state.SkipWithError("render failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.channelData(0)[0]);
        seconds += std::chrono::duration<double>(t1 - t0).count();
        ++buffers;
    }
    if (buffers == 0) return;
    state.counters["rt_fraction"] = seconds / double(buffers) / BUFFER_SECONDS;
    const auto counts = guard.counts();
    state.counters["allocs_per_buffer"] = double(counts.heap) / double(buffers);
    state.counters["blocking_per_buffer"] = double(counts.locks + counts.waits + counts.joins) / double(buffers);
}

struct Rig {
    AVAudioEngine engine;
    std::shared_ptr<AVAudioFormat> stereo = AVAudioFormat::standardFormat(RATE, 2);
    Rig() {
        registerSystemAudioUnits();
        engine.enableManualRenderingMode(AVAudioEngineManualRenderingMode::Offline, stereo, FRAMES);
    }
    std::shared_ptr<AVAudioUnit> unit(const AudioComponentDescription& d) {
        auto node = std::make_shared<AVAudioUnitEffect>(d);
        engine.attachNode(node);
        return node;
    }
};

// A table source through one effect into the mixer.
void renderEffect(benchmark::State& state, const AudioComponentDescription& effect, float amplitude) {
    Rig rig;
    auto source = std::make_shared<TableSource>(amplitude);
    rig.engine.attachNode(source);
    auto unit = rig.unit(effect);
    rig.engine.connect(source, unit, rig.stereo);
    rig.engine.connect(unit, rig.engine.mainMixerNode(), rig.stereo);
    rig.engine.start();
    renderLoop(state, rig.engine);
    rig.engine.stop();
}

void BM_PassThroughEngine512(benchmark::State& state) { renderEffect(state, PASS_THROUGH_DESCRIPTION, 0.5f); }
BENCHMARK(BM_PassThroughEngine512);

// +12 dB: the limiter works all the time.
void BM_Limiter512(benchmark::State& state) { renderEffect(state, PEAK_LIMITER_DESCRIPTION, 4.0f); }
BENCHMARK(BM_Limiter512);

void BM_SynthLimiterChain512(benchmark::State& state) {
    Rig rig;
    auto synth = std::make_shared<AVAudioUnitMIDIInstrument>(MIDI_SYNTH_DESCRIPTION);
    rig.engine.attachNode(synth);
    auto limiter = rig.unit(PEAK_LIMITER_DESCRIPTION);
    rig.engine.connect(synth, limiter, rig.stereo);
    rig.engine.connect(limiter, rig.engine.mainMixerNode(), rig.stereo);
    rig.engine.start();
    // 16 voices that sound as long as they are held: an organ, four notes on
    // each of four channels.
    for (std::uint32_t ch = 0; ch < 4; ++ch) {
        MusicDeviceMIDIEvent(synth->audioUnit(), 0xC0 | ch, 16 + ch, 0, 0);
        for (std::uint32_t n = 0; n < 4; ++n) MusicDeviceMIDIEvent(synth->audioUnit(), 0x90 | ch, 48 + 7 * n + ch, 90, 0);
    }
    renderLoop(state, rig.engine);
    rig.engine.stop();
}
BENCHMARK(BM_SynthLimiterChain512);

// Loop 6 of the container: two bars at 120 beats a minute, four seconds, encoded
// once per run into the temporary folder.
std::filesystem::path fourSecondLoop() {
    static const std::filesystem::path path = [] {
        const auto p = std::filesystem::temp_directory_path() / ("moq-engine-bench-" + std::to_string(getpid()) + ".m4a");
        const auto loop = loops::synthesizeLoop(6);
        std::string error;
        if (!loops::writeM4A(p.string(), loop.channels, 44100, error)) std::fprintf(stderr, "loop: %s\n", error.c_str());
        return p;
    }();
    return path;
}

void BM_PlayerMixer44to48_512(benchmark::State& state) {
    Rig rig;
    auto file = AVAudioFile::initForReading(foundation::URL::fileURLWithPath(fourSecondLoop().string()));
    if (!file) {
        state.SkipWithError("no loop");
        return;
    }
    auto player = std::make_shared<AVAudioPlayerNode>();
    rig.engine.attachNode(player);
    rig.engine.connect(player, rig.engine.mainMixerNode(), file->processingFormat());
    rig.engine.start(); // the file is converted to 48 kHz here, before rendering
    for (std::size_t i = 0; i < AVAudioPlayerNode::SCHEDULE_CAPACITY; ++i) player->scheduleFile(file, std::nullopt, {});
    player->play();
    renderLoop(state, rig.engine);
    player->stop();
    rig.engine.stop();
}
BENCHMARK(BM_PlayerMixer44to48_512)->Iterations(10000); // 107 s of audio: within the schedule

// The block the container installs on the plug-in: copy and return. The lines
// it leads to are printed on the main queue, outside the timing, to nowhere.
void BM_MIDIOutBlock(benchmark::State& state) {
    bench::QuietOutput quiet;
    auto player = std::make_shared<AUEnginePlayer>(container::ContainerBundle(std::nullopt), [] { return 1; });
    constexpr int PER_ROUND = 512; // fits the ring: nothing is dropped
    const std::uint8_t note[3] = {0x90, 60, 100};
    moqtest::RealtimeGuard guard;
    guard.disarm();
    double seconds = 0;
    long messages = 0;
    for (auto _ : state) {
        guard.arm();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < PER_ROUND; ++i) benchmark::DoNotOptimize(player->midiOutBlock(i, 0, 3, note));
        const auto t1 = std::chrono::steady_clock::now();
        guard.disarm();
        seconds += std::chrono::duration<double>(t1 - t0).count();
        messages += PER_ROUND;
        state.PauseTiming();
        dispatch::RunLoop::main().drain();
        state.ResumeTiming();
    }
    if (messages > 0) {
        state.counters["ns_per_message"] = seconds * 1e9 / double(messages);
        state.counters["allocs_per_message"] = double(guard.counts().heap) / double(messages);
        state.counters["blocking_per_message"] =
            double(guard.counts().locks + guard.counts().waits) / double(messages);
    }
}
BENCHMARK(BM_MIDIOutBlock);

void BM_DecodeLoopM4A(benchmark::State& state) {
    const auto url = foundation::URL::fileURLWithPath(fourSecondLoop().string());
    double audioSeconds = 0, seconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto file = AVAudioFile::initForReading(url);
        const auto t1 = std::chrono::steady_clock::now();
        if (!file) {
            state.SkipWithError("decode failed");
            break;
        }
        seconds += std::chrono::duration<double>(t1 - t0).count();
        audioSeconds += double(file->length()) / file->processingFormat()->sampleRate();
    }
    if (seconds > 0) state.counters["times_real_time"] = audioSeconds / seconds;
}
BENCHMARK(BM_DecodeLoopM4A);

} // namespace
