// Renders 10 s of 48 kHz stereo through the kernel adapter in 128-frame buffers for
// four scripts (timed in the rendering thread's processor time), next to the same scripts called straight on the script host with no
// kernel around them ("bare_engine": the same entry calls per segment with the same
// messages). Reports µs per render call, the ratio to the bare engine, the heap
// calls per buffer on the render thread (the whole malloc family, interposed) and
// the real-time factor.

#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptWatchdog.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/ScriptMemoryPool.h"
#include "platform/foundation/Bundle.h"
#include "tests/common/RealtimeGuard.h"

#include <benchmark/benchmark.h>

#include <array>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double SAMPLE_RATE = 48000.0;
constexpr AUAudioFrameCount FRAMES = 128;
constexpr int BUFFERS = static_cast<int>(10 * SAMPLE_RATE / FRAMES); // 10 s
constexpr int WARM_UP = 16;
constexpr int NOTES_PER_BUFFER = 32;

const char* const EMPTY = "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                          "void onProcess() {}\n";
const char* const GAIN = "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                         "void onProcess() {\n"
                         "  for (uint c = 0; c < 2; c++) {\n"
                         "    array<float>@ src = au.getAudioInput(0, c);\n"
                         "    array<float>@ dst = au.getAudioOutput(0, c);\n"
                         "    for (uint i = 0; i < src.length(); i++) dst[i] = src[i] * 0.5;\n"
                         "    au.writeSamples(dst);\n"
                         "  }\n"
                         "}\n";
const char* const TRANSPOSE = "void onCreate() {}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n"
                              "void onMIDIEvents() {\n"
                              "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
                              "  for (uint i = 0; i < m.length(); i++) m[i].data1 = m[i].data1 + 12;\n"
                              "  au.sendMIDIMessages(m);\n"
                              "}\n";

// Seconds per run of the bypass and bare-engine cases, for the ratios.
double bypassSecondsPerRun = 0.0;
std::map<std::string, double> bareSecondsPerRun;

std::filesystem::path writeScript(const char* script) {
    const auto dir = std::filesystem::temp_directory_path() / ("moq-kernel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "default.as") << script;
    return dir;
}

void report(benchmark::State& state, double seconds, long heapCalls, long buffers, const std::string& name) {
    const double perRun = seconds / static_cast<double>(state.iterations());
    state.counters["us_per_call"] = perRun * 1e6 / BUFFERS;
    state.counters["realtime_factor"] = 10.0 / perRun;
    state.counters["allocs_per_buffer"] = static_cast<double>(heapCalls) / static_cast<double>(buffers);
    if (bypassSecondsPerRun > 0.0) state.counters["us_over_bypass"] = (perRun - bypassSecondsPerRun) * 1e6 / BUFFERS;
    if (auto bare = bareSecondsPerRun.find(name); bare != bareSecondsPerRun.end())
        state.counters["x_bare_engine"] = perRun / bare->second;
}

// The rendering thread's own processor time: the figures hold on a busy machine too.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Warms up, then renders 10 s per iteration with the guard counting heap calls;
// reports and answers the seconds spent rendering.
template <class Render>
double measure(benchmark::State& state, Render& renderOne, const std::string& name) {
    long heapCalls = 0;
    long countedBuffers = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; ++i) renderOne();
        moqtest::RealtimeGuard guard;
        const double start = threadSeconds();
        for (int i = 0; i < BUFFERS; ++i) renderOne();
        seconds += threadSeconds() - start;
        guard.disarm();
        heapCalls += guard.counts().heap;
        countedBuffers += BUFFERS;
        dispatch::ConsoleRing::shared().flush();
    }
    report(state, seconds, heapCalls, countedBuffers, name);
    return seconds;
}

void RenderTenSeconds(benchmark::State& state, const char* name, const char* script, bool bypass, bool notes) {
    const auto dir = writeScript(script);
    ::setenv(foundation::RESOURCES_DIR_SETTING, dir.c_str(), 1);

    MOQ_Ornitone_ExtensionDSPKernelAdapter adapter;
    adapter.setMaximumFramesToRender(FRAMES);
    adapter.allocateRenderResources();
    adapter.setBypass(bypass);
    long sent = 0;
    adapter.setAUMIDIOutputEventBlock([&sent](AUEventSampleTime, uint8_t, NSInteger, const uint8_t*) {
        ++sent;
        return noErr;
    });

    std::vector<float> out[2] = {std::vector<float>(FRAMES), std::vector<float>(FRAMES)};
    AudioBufferListStorage list(2);
    AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n,
                                     NSInteger, AudioBufferList* in) {
        for (uint32_t c = 0; c < in->mNumberBuffers; ++c)
            for (uint32_t i = 0; i < n; ++i) static_cast<float*>(in->mBuffers[c].mData)[i] = 0.25f;
        return noErr;
    };
    std::vector<AURenderEvent> events(NOTES_PER_BUFFER);
    AudioTimeStamp ts{};

    auto renderOne = [&] {
        for (int c = 0; c < 2; ++c) list.list()->mBuffers[c] = AudioBuffer{1, FRAMES * 4, out[c].data()};
        const AURenderEvent* head = nullptr;
        if (notes) {
            for (int i = 0; i < NOTES_PER_BUFFER; ++i) {
                AUMIDIEvent& e = events[i].MIDI;
                e.next = i + 1 < NOTES_PER_BUFFER ? &events[i + 1] : nullptr;
                e.eventSampleTime = static_cast<AUEventSampleTime>(ts.mSampleTime) + i * 4;
                e.eventType = AURenderEventType::MIDI;
                e.length = 3;
                e.data[0] = 0x90;
                e.data[1] = static_cast<uint8_t>(40 + i);
                e.data[2] = 100;
            }
            head = events.data();
        }
        adapter.render(nullptr, &ts, FRAMES, 0, list.list(), head, &pull);
        ts.mSampleTime += FRAMES;
    };

    const double seconds = measure(state, renderOne, name);
    if (bypass) bypassSecondsPerRun = seconds / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(sent);
    ::unsetenv(foundation::RESOURCES_DIR_SETTING);
    std::filesystem::remove_all(dir);
}

// The same script on the script host alone: per segment the same populate and
// entry calls the kernel makes, with the same messages, and nothing else.
void BareEngine(benchmark::State& state, const char* name, const char* script, bool notes) {
    const auto dir = writeScript(script);
    ScriptEngine host;
    host.SetSamplerate(static_cast<float>(SAMPLE_RATE));
    if (host.SetupScript((dir / "default.as").string().c_str()) != 0) {
        state.SkipWithError("the script did not build");
        return;
    }
    ScriptMemoryPool::useOnThisThread();
    std::vector<float> in[2] = {std::vector<float>(FRAMES, 0.25f), std::vector<float>(FRAMES, 0.25f)};
    std::vector<float> out[2] = {std::vector<float>(FRAMES), std::vector<float>(FRAMES)};
    std::array<ScriptMIDIMessage, AudioEngine::SLOT_COUNT> midi{};
    std::array<ScriptParameterEvent, AudioEngine::SLOT_COUNT> parameters{};
    for (auto& p : parameters) p._address = -1;
    long sent = 0;
    int64_t time = 0;

    auto segment = [&](int32_t frames, int32_t offset) {
        host.SetSampletime(time + offset);
        host.PopulateMIDIEvents(midi.data());
        host.Execute_MIDIEvents();
        host.PopulateParameterEvents(parameters.data());
        host.Execute_ParameterEvents();
        host.PopulateAudioInputs(in[0].data() + offset, in[1].data() + offset, frames);
        host.PopulateAudioOutputs(out[0].data() + offset, out[1].data() + offset, frames);
        host.Execute_Process();
        for (auto& m : midi) m._data0 = 0;
        ScriptMIDIMessage* outgoing = host.GetMIDIMessages();
        for (size_t i = 0; outgoing && i < AudioEngine::SLOT_COUNT; ++i)
            if (outgoing[i]._data0 != 0) {
                ++sent;
                outgoing[i]._data0 = 0;
            }
    };
    // The kernel's segmentation: events every 4 frames from offset 0 make 32 segments
    // of 4 frames, each starting with one message.
    auto renderOne = [&] {
        if (!notes) {
            segment(FRAMES, 0);
        } else {
            for (int i = 0; i < NOTES_PER_BUFFER; ++i) {
                midi[0] = ScriptMIDIMessage{};
                midi[0]._data0 = 0x90;
                midi[0]._data1 = static_cast<uint8_t>(40 + i);
                midi[0]._data2 = 100;
                midi[0]._sampletime = time + i * 4;
                const int32_t end = i + 1 < NOTES_PER_BUFFER ? (i + 1) * 4 : static_cast<int32_t>(FRAMES);
                segment(end - i * 4, i * 4);
            }
        }
        time += FRAMES;
    };

    const double seconds = measure(state, renderOne, "");
    bareSecondsPerRun[name] = seconds / static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(sent);
    std::filesystem::remove_all(dir);
}

// What the watchdog costs the thread that runs a script call: marking its start
// and its end (the kernel does this around each of its three calls per segment).
// No context is marked, so the watchdog thread never aborts anything here.
void WatchdogCallMarks(benchmark::State& state) {
    ScriptWatchdog watchdog;
    const int64_t budget = 50'000'000;
    bool late = false;
    for (auto _ : state) {
        watchdog.callStarted(nullptr, budget);
        late |= watchdog.callEnded();
    }
    benchmark::DoNotOptimize(late);
}

} // namespace

BENCHMARK(WatchdogCallMarks);

// Bypass and the bare engine first: the others are reported against them.
BENCHMARK_CAPTURE(RenderTenSeconds, bypass, "bypass", EMPTY, true, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BareEngine, gain_script_bare_engine, "gain", GAIN, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BareEngine, transpose_32_notes_bare_engine, "transpose", TRANSPOSE, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(RenderTenSeconds, empty_script, "empty", EMPTY, false, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(RenderTenSeconds, gain_script, "gain", GAIN, false, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RenderTenSeconds, transpose_32_notes, "transpose", TRANSPOSE, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
