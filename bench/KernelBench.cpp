// Renders 10 s of 48 kHz stereo through the kernel adapter in 128-frame buffers for
// four scripts, and reports the real-time factor, the cost relative to bypass and
// the heap allocations per buffer on the render thread once it has warmed up.

#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "platform/foundation/Folders.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

namespace {
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};
} // namespace

// Counting allocator: only allocations made while the render loop counts are tallied.
// The replacements pair malloc with free; the compiler cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (countAllocations) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

double bypassSecondsPerRun = 0.0;

void RenderTenSeconds(benchmark::State& state, const char* script, bool bypass, bool notes) {
    const auto dir = std::filesystem::temp_directory_path() / ("moq-kernel-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "default.as") << script;
    foundation::setResourcesDirectoryOverride(foundation::URL::fileURLWithPath(dir.string()));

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

    long counted = 0;
    long countedBuffers = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; ++i) renderOne();
        const long before = allocations.load();
        const auto start = std::chrono::steady_clock::now();
        countAllocations = true;
        for (int i = 0; i < BUFFERS; ++i) renderOne();
        countAllocations = false;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        counted += allocations.load() - before;
        countedBuffers += BUFFERS;
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    if (bypass) bypassSecondsPerRun = perRun;
    state.counters["realtime_factor"] = 10.0 / perRun;
    state.counters["x_bypass"] = bypassSecondsPerRun > 0.0 ? perRun / bypassSecondsPerRun : 0.0;
    state.counters["allocs_per_buffer"] = static_cast<double>(counted) / static_cast<double>(countedBuffers);
    benchmark::DoNotOptimize(sent);
    foundation::setResourcesDirectoryOverride(std::nullopt);
    std::filesystem::remove_all(dir);
}

} // namespace

// Bypass first: the others are reported as multiples of it.
BENCHMARK_CAPTURE(RenderTenSeconds, bypass, EMPTY, true, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RenderTenSeconds, empty_script, EMPTY, false, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RenderTenSeconds, gain_script, GAIN, false, false)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(RenderTenSeconds, transpose_32_notes, TRANSPOSE, false, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
