// The pattern sequence: a save and load of 64 sections with sixteen events in
// each pattern (goal: round trip under 50 ms), and the heap bytes one empty
// section holds, as bench/MemoryUse.h counts them at every allocation call, malloc,
// calloc, realloc and operator new alike (goal: under 16 KB, so that a
// grid of 65536 sections stays under 1 GB), and those of a whole grid grown
// to its last section at once by getPattern; the memory a grid file takes to
// load, per pattern read (the largest a file may hold: 10000 patterns); and that
// of a small file whose one pattern stands in the last section (the grid grows as
// far, with sections that name nothing). The sequence prints a line for every section it makes and the
// reader its START and STOP lines: those go nowhere while a benchmark runs.

#include "bench/BenchReport.h"
#include "bench/MemoryUse.h"
#include "midi/model/EventNodes.h"
#include "midi/patterns/MIDIPatternSequence.h"
#include "platform/dispatch/RunLoop.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>
#include <string>
#include <unistd.h>

namespace {
using bench::heapInUse;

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

// A grid file as dense as grids get: one track in which every section number is
// followed, channel by channel, by a channel prefix and one controller.
std::string gridFile(std::uint32_t sections, std::uint32_t first = 0) {
    std::vector<std::uint8_t> body;
    for (std::uint32_t s = first; s < first + sections; ++s) {
        body.insert(body.end(), {0, 0xFF, 0x00, 0x02, std::uint8_t(s >> 8), std::uint8_t(s & 0xFF)});
        for (std::uint8_t c = 0; c < 16; ++c)
            body.insert(body.end(), {0, 0xFF, 0x20, 0x01, c, 0, std::uint8_t(0xB0 | c), 7, std::uint8_t(s % 128)});
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(body.size() >> shift));
    file.insert(file.end(), body.begin(), body.end());
    const std::string path = benchFile("_grid.mid");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return path;
}

// What loading a file into a fresh grid takes: the heap bytes the loaded grid holds and the peak growth of
// the heap's bytes in use during the load. `inspect` looks at the loaded grid.
struct LoadCost {
    std::size_t held = 0;
    std::size_t peak = 0;
};

template <class Inspect>
LoadCost measureLoads(benchmark::State& state, const std::string& path, Inspect inspect) {
    LoadCost cost;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = MIDIPatternSequence::make();
        dispatch::RunLoop::main().drain();
        const std::size_t heapBefore = heapInUse();
        bench::resetHeapPeak();
        state.ResumeTiming();
        grid->loadFromFile(foundation::URL::fileURLWithPath(path));
        state.PauseTiming();
        cost.held = heapInUse() - heapBefore;
        cost.peak = bench::heapPeak() - heapBefore;
        inspect(*grid);
        grid.reset();
        dispatch::RunLoop::main().drain();
        state.ResumeTiming();
    }
    return cost;
}

// Loading such a file of `sections` sections: the heap bytes the loaded grid holds
// and the peak of the heap's growth during the load, per pattern (three
// events each: prefix, controller and, on channel 0, the section number), and the
// peak scaled to the full grid of 65536 sections.
void BM_GridFileBytes(benchmark::State& state) {
    bench::QuietOutput quiet;
    const auto sections = static_cast<std::uint32_t>(state.range(0));
    const std::string path = gridFile(sections);
    std::size_t patterns = 0;
    const LoadCost cost = measureLoads(state, path, [&](const MIDIPatternSequence& grid) {
        patterns = 0;
        for (const auto& section : grid.getSections())
            for (std::size_t c = 0; c < section->patterns.size(); ++c)
                patterns += section->patterns.isMade(c) && !section->patterns[c]->isEmpty() ? 1 : 0;
    });
    const double perPattern = static_cast<double>(sections) * 16.0;
    state.counters["patterns"] = static_cast<double>(patterns);
    state.counters["held_bytes_per_pattern"] = static_cast<double>(cost.held) / perPattern;
    state.counters["peak_bytes_per_pattern"] = static_cast<double>(cost.peak) / perPattern;
    state.counters["peak_MB_full_grid"] =
        static_cast<double>(cost.peak) / perPattern * MIDIPatternSequence::maxSections * 16.0 / (1024.0 * 1024.0);
    std::filesystem::remove(path);
}
BENCHMARK(BM_GridFileBytes)->Arg(625)->Unit(benchmark::kMillisecond)->Iterations(1);

// A small file (its size is reported) whose sixteen patterns stand in the last section: what the grid grown
// that far holds, and the peak of the load.
void BM_FarSectionFileBytes(benchmark::State& state) {
    bench::QuietOutput quiet;
    const std::string path = gridFile(1, MIDIPatternSequence::maxSections - 1);
    std::size_t sections = 0;
    const LoadCost cost =
        measureLoads(state, path, [&](const MIDIPatternSequence& grid) { sections = grid.getSections().size(); });
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    state.counters["sections"] = static_cast<double>(sections);
    state.counters["held_MB"] = static_cast<double>(cost.held) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = static_cast<double>(cost.peak) / (1024.0 * 1024.0);
    std::filesystem::remove(path);
}
BENCHMARK(BM_FarSectionFileBytes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
