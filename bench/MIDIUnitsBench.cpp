// The file player in steady playback: process() over 10 s of 512-frame buffers at
// 48 kHz of a dense generated file (sixteen channels of sixteenth notes with
// controller sweeps), alone and through the audio unit with a pass-through
// script, and of a two-second file that loops, so that its end and its wraps are
// played too. Counts the render thread's heap calls (the whole malloc family) and
// the events per buffer; the real-time factor is 10 s over the time spent. Also the
// memory of the largest files the player takes, of each kind (PlayerFileAtLimit).

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "bench/BenchReport.h"
#include "bench/GeneratedSMF.h"
#include "bench/MemoryUse.h"
#include "midi/units/AUMIDISequencer.h"
#include "midi/units/PlayerFileWork.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/dispatch/ConsoleRing.h"
#include "platform/dispatch/RunLoop.h"
#include "tests/common/RealtimeGuard.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t FRAMES = 512;
constexpr int BUFFERS = 48000 * 10 / FRAMES; // 10 s
constexpr int WARM_UP = 16;

std::filesystem::path benchFolder() {
    const auto dir = std::filesystem::temp_directory_path() / ("moq-midiunits-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::string denseFile() {
    const auto path = benchFolder() / "dense.mid";
    const auto& bytes = benchsmf::generatedFile();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Warms up, then times BUFFERS render calls with the guard counting heap calls.
template <class Render>
void measure(benchmark::State& state, Render&& renderOne) {
    long heap = 0, events = 0, buffers = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < WARM_UP; ++i) renderOne();
        moqtest::RealtimeGuard guard;
        const double start = threadSeconds();
        for (int i = 0; i < BUFFERS; ++i) events += renderOne();
        seconds += threadSeconds() - start;
        guard.disarm();
        heap += guard.counts().heap;
        buffers += BUFFERS;
        // The render thread's log lines (a loop wrap's among them) are not the report.
        static std::FILE* const discard = std::fopen("/dev/null", "w");
        if (discard) dispatch::ConsoleRing::shared().flush(discard);
        dispatch::RunLoop::main().drain();
    }
    state.counters["allocs_per_buffer"] = static_cast<double>(heap) / static_cast<double>(buffers);
    state.counters["events_per_buffer"] = static_cast<double>(events) / static_cast<double>(buffers);
    state.counters["realtime_percent"] = 100.0 * seconds / (10.0 * static_cast<double>(state.iterations()));
}

void PlayerDenseFile(benchmark::State& state) {
    const std::string file = denseFile();
    AUMIDISequencer player;
    player.loadMIDIFile(foundation::URL::fileURLWithPath(file), true);
    player.isLooping = true;
    player.start(0);
    dispatch::RunLoop::main().drain(); // the file is read here
    std::int64_t time = 0;
    measure(state, [&] {
        long n = 0;
        for (const AURenderEvent* e = player.process(time, FRAMES); e; e = e->head.next) ++n;
        time += FRAMES;
        return n;
    });
}

// Two seconds at 120 bpm: a sixteenth note on each of the sixteen channels in turn.
std::string loopingFile() {
    std::vector<std::uint8_t> track;
    for (int i = 0; i < 16; ++i) {
        const auto channel = static_cast<std::uint8_t>(i);
        const auto key = static_cast<std::uint8_t>(60 + i);
        track.insert(track.end(), {std::uint8_t(i == 0 ? 0 : 60), std::uint8_t(0x90 | channel), key, 100});
        track.insert(track.end(), {60, std::uint8_t(0x80 | channel), key, 0});
    }
    track.insert(track.end(), {0, 0xFF, 0x2F, 0});
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    benchsmf::put32(file, static_cast<std::uint32_t>(track.size()));
    file.insert(file.end(), track.begin(), track.end());
    const auto path = benchFolder() / "looping.mid";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return path.string();
}

void PlayerLoopingFile(benchmark::State& state) {
    AUMIDISequencer player;
    player.loadMIDIFile(foundation::URL::fileURLWithPath(loopingFile()), true);
    player.isLooping = true;
    player.start(0);
    dispatch::RunLoop::main().drain(); // the file is read here
    std::int64_t time = 0;
    const std::int64_t wrapsBefore = player.loopCount;
    measure(state, [&] {
        long n = 0;
        for (const AURenderEvent* e = player.process(time, FRAMES); e; e = e->head.next) ++n;
        time += FRAMES;
        return n;
    });
    // The wraps played in all iterations (one every two seconds of buffers).
    state.counters["wraps"] = static_cast<double>(player.loopCount - wrapsBefore);
}

void UnitDenseFile(benchmark::State& state) {
    const auto home = benchFolder() / "home";
    std::filesystem::create_directories(home / "Documents");
    ::setenv("HOME", home.c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    const std::string file = denseFile();
    auto unit = MOQ_Ornitone_Extension_AudioUnit::create({0x61756D66, 0x6D714F72, 0x514C4D52, 0, 0});
    unit->setMaximumFramesToRender(FRAMES);
    long sent = 0;
    unit->setMIDIOutputEventBlock([&sent](AUEventSampleTime, std::uint8_t, NSInteger, const std::uint8_t*) {
        ++sent;
        return noErr;
    });
    unit->allocateRenderResources();
    const auto script = home / "Documents" / "pass.as";
    std::ofstream(script) << "void onCreate() {}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n"
                             "void onMIDIEvents() {\n  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
                             "  if (m.length() > 0) au.sendMIDIMessages(m);\n}\n";
    unit->compileScript(script.string());
    auto block = unit->renderBlock();
    std::vector<float> out[2] = {std::vector<float>(FRAMES), std::vector<float>(FRAMES)};
    AudioBufferListStorage list(2);
    AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n,
                                     NSInteger, AudioBufferList* in) {
        for (std::uint32_t c = 0; c < in->mNumberBuffers; ++c)
            for (std::uint32_t i = 0; i < n; ++i) static_cast<float*>(in->mBuffers[c].mData)[i] = 0.25f;
        return noErr;
    };
    AudioTimeStamp ts{};
    ts.mFlags = kAudioTimeStampSampleTimeValid;
    auto renderOne = [&] {
        for (int c = 0; c < 2; ++c) list.list()->mBuffers[c] = AudioBuffer{1, FRAMES * 4, out[c].data()};
        const long before = sent;
        block(nullptr, &ts, FRAMES, 0, list.list(), nullptr, &pull);
        ts.mSampleTime += FRAMES;
        return sent - before;
    };
    renderOne(); // takes the script over
    dispatch::RunLoop::main().drain();
    unit->loadMIDIFile(foundation::URL::fileURLWithPath(file));
    unit->startSequencer();
    renderOne();
    dispatch::RunLoop::main().drain(); // the file is read here
    measure(state, renderOne);
    unit->deallocateRenderResources();
    dispatch::RunLoop::main().drain();
}

// Memory of the largest files the player takes: a file of the player's limit of
// each kind of event (GeneratedSMF.h), loaded by a player as a script's load does
// it (read on the main run loop, taken over by the next render call). Reports the
// heap's peak during the load and what the player holds once it plays, whole and
// per event of the file, as bench/MemoryUse.h counts them (every heap call).
void PlayerFileAtLimit(benchmark::State& state) {
    bench::QuietOutput quiet;
    const auto kind = static_cast<benchsmf::DenseKind>(state.range(0));
    state.SetLabel(benchsmf::kindName(kind));
    std::int64_t fileEvents = 0;
    const auto path = benchFolder() / (std::string(benchsmf::kindName(kind)) + ".mid");
    {
        const auto bytes = benchsmf::denseFile(kind, PlayerFileWork::FILE_LIMIT, fileEvents);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }
    std::size_t held = 0, peak = 0, renderEvents = 0;
    for (auto _ : state) {
        auto player = std::make_unique<AUMIDISequencer>();
        dispatch::RunLoop::main().drain();
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        player->loadMIDIFile(foundation::URL::fileURLWithPath(path.string()), true);
        player->start(0);
        dispatch::RunLoop::main().drain(); // the file is read here
        player->process(0, FRAMES);        // and taken over here
        dispatch::RunLoop::main().drain(); // what the player let go of is freed here
        held = bench::heapInUse() - before;
        peak = bench::heapPeak() - before;
        renderEvents = player->getFileEventCount(); // none for text events: the player plays no meta event
        player.reset();
        dispatch::RunLoop::main().drain();
    }
    constexpr double MB = 1024.0 * 1024.0;
    const auto perEvent = [&](std::size_t n) { return static_cast<double>(n) / static_cast<double>(fileEvents); };
    state.counters["file_events"] = static_cast<double>(fileEvents);
    state.counters["render_events"] = static_cast<double>(renderEvents);
    state.counters["peak_MB"] = static_cast<double>(peak) / MB;
    state.counters["held_MB"] = static_cast<double>(held) / MB;
    state.counters["peak_bytes_per_event"] = perEvent(peak);
    state.counters["held_bytes_per_event"] = perEvent(held);
    std::filesystem::remove(path);
}

} // namespace

BENCHMARK(PlayerFileAtLimit)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlayerDenseFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlayerLoopingFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(UnitDenseFile)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (!bench::initialize(argc, argv)) return 1;
    const int status = bench::run();
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder(), ignored);
    return status;
}
