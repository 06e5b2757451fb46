// The pattern sequence: a save and load of 64 sections with sixteen events in
// each pattern (goal: round trip under 50 ms), and the heap bytes one empty
// section holds, as the C library counts them for every allocation call, malloc,
// calloc, realloc and operator new alike (goal: under 16 KB, so that a
// grid of 65536 sections stays under 1 GB), and those of a whole grid grown
// to its last section at once by getPattern (a file is refused long before:
// it may need at most 10000 tracks). The sequence prints a line for every section it makes and the
// reader its START and STOP lines: those go nowhere while a benchmark runs.

#include "bench/BenchReport.h"
#include "midi/model/EventNodes.h"
#include "midi/patterns/MIDIPatternSequence.h"
#include "platform/dispatch/RunLoop.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {
// Bytes the heap holds in use: small chunks plus separately mapped large ones.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::string benchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / ("moq_pattern_bench_" + std::to_string(::getpid()) + name))
        .string();
}

void BM_SaveAndLoad64Sections(benchmark::State& state) {
    bench::QuietOutput quiet;
    const std::string source = benchFile("_source.mid");
    const std::string copy = benchFile("_copy.mid");
    auto grid = MIDIPatternSequence::make();
    for (std::uint16_t s = 0; s < 64; ++s)
        for (std::uint8_t c = 0; c < 16; ++c) {
            auto pattern = grid->getPattern(s, c);
            for (int e = 0; e < 16; ++e) {
                auto node = std::make_shared<MidiControllerEvent>();
                node->position = e * 0.25;
                node->channel = c;
                node->number = 7;
                node->value = static_cast<std::uint8_t>(e);
                pattern->addEvent(node);
            }
        }
    grid->saveToFile(foundation::URL::fileURLWithPath(source));
    auto reader = MIDIPatternSequence::make();
    for (auto _ : state) {
        reader->loadFromFile(foundation::URL::fileURLWithPath(source));
        reader->saveToFile(foundation::URL::fileURLWithPath(copy));
        dispatch::RunLoop::main().drain();
    }
    state.counters["sections"] = static_cast<double>(reader->getSections().size());
    std::filesystem::remove(source);
    std::filesystem::remove(copy);
}
BENCHMARK(BM_SaveAndLoad64Sections)->Unit(benchmark::kMillisecond);

void BM_EmptySectionBytes(benchmark::State& state) {
    bench::QuietOutput quiet;
    auto grid = MIDIPatternSequence::make();
    std::size_t bytes = 0;
    std::size_t sections = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        grid->createSection();
        bytes += heapInUse() - before;
        ++sections;
        if (grid->getSections().size() >= MIDIPatternSequence::maxSections) {
            state.PauseTiming();
            grid = MIDIPatternSequence::make();
            state.ResumeTiming();
        }
    }
    state.counters["bytes_per_section"] = static_cast<double>(bytes) / static_cast<double>(sections);
    dispatch::RunLoop::main().drain(); // the sections' lines, while they still go nowhere
}
BENCHMARK(BM_EmptySectionBytes);

void BM_FullGridBytes(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = MIDIPatternSequence::make();
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        grid->getPattern(static_cast<std::uint16_t>(MIDIPatternSequence::maxSections - 1), 0);
        state.PauseTiming();
        bytes = heapInUse() - before;
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["grid_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["bytes_per_section"] = static_cast<double>(bytes) / MIDIPatternSequence::maxSections;
}
BENCHMARK(BM_FullGridBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
