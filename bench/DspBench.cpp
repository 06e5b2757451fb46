// DSP timings: the transform at 256 to 8192 points (ours and the FFTW reference), one analyser frame at
// 48 kHz, the follower and modulator per 512-frame block, and the five spectral effects per
// 512-sample block at 48 kHz (frame 4096, overlap 4) as a fraction of real time with their heap
// calls per block. Prints our transform time as a ratio of the reference's for every size.

#include "bench/BenchReport.h"
#include "dsp/ChromaticFilter.h"
#include "dsp/ChromaticPitch.h"
#include "dsp/CrossModulator.h"
#include "dsp/Follower.h"
#include "dsp/Modulator.h"
#include "dsp/PitchShifter.h"
#include "dsp/Spectro.h"
#include "dsp/SuperSpectro.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Heap calls are counted by interposing the whole malloc family (operator new and DynaBuffer's
// posix_memalign both end there); only calls made while a benchmark loop counts are tallied.
// A sanitizer build keeps the sanitizer's own allocator: there the count reads -1.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MOQ_COUNT_HEAP_CALLS 0
#else
#define MOQ_COUNT_HEAP_CALLS 1
#endif
namespace {
std::atomic<bool> countHeapCalls{false};
std::atomic<long> heapCalls{0};
} // namespace

#if MOQ_COUNT_HEAP_CALLS
namespace {
void tally() {
    if (countHeapCalls.load(std::memory_order_relaxed)) heapCalls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);

void* malloc(size_t size) {
    tally();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    tally();
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    tally();
    return __libc_realloc(block, size);
}
void* memalign(size_t alignment, size_t size) {
    tally();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    tally();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** block, size_t alignment, size_t size) {
    tally();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *block = p;
    return 0;
}
}
#endif

namespace {

constexpr int kPoints = 4096;
constexpr int kBlock = 512;

std::vector<float> noise(size_t n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = u(rng);
    return v;
}

// The transform base on its own: the stages are not needed to time the transform.
struct Transform : SPECTRO::FFTBase {
    explicit Transform(int32_t points) : FFTBase(points, 2, 48000.0f) {}
    void process(float*, int32_t) override {}
    void onBufferReady() override {}
};

// Both transforms start every iteration from the same input (the unscaled results would
// otherwise grow without bound); the copy is the same for both.

void BM_Transform(benchmark::State& state) {
    const int32_t points = static_cast<int32_t>(state.range(0));
    Transform t(points);
    const std::vector<float> source = noise(2 * static_cast<size_t>(points));
    std::vector<float> frame(source.size());
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), frame.begin());
        t.fft(-1, frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Transform)->RangeMultiplier(2)->Range(256, 8192);

void BM_Fftw(benchmark::State& state) {
    const int points = static_cast<int>(state.range(0));
    fftwf_complex* frame = fftwf_alloc_complex(static_cast<size_t>(points));
    fftwf_plan plan = fftwf_plan_dft_1d(points, frame, frame, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<float> source = noise(2 * static_cast<size_t>(points));
    float* target = reinterpret_cast<float*>(frame);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), target);
        fftwf_execute(plan);
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(frame);
}
BENCHMARK(BM_Fftw)->RangeMultiplier(2)->Range(256, 8192);

// One hop of samples completes and analyses one frame (update rate 128: every frame).
void BM_AnalyzerFrame48k(benchmark::State& state) {
    auto analyzer = std::make_unique<SPECTRO::Analyzer>(kPoints, 2, 48000.0f);
    std::vector<float> hop = noise(kPoints / 2);
    for (auto _ : state) {
        analyzer->process(hop.data(), static_cast<int32_t>(hop.size()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AnalyzerFrame48k);

void BM_FollowerBlock512(benchmark::State& state) {
    Follower follower;
    const std::vector<float> in = noise(kBlock);
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        follower.process(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FollowerBlock512);

void BM_ModulatorBlock512(benchmark::State& state) {
    Modulator modulator;
    modulator.setTable(1);
    modulator.setShape(0.5f);
    modulator.setFrequency(5.0f);
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        modulator.process(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ModulatorBlock512);

// One 512-sample block at 48 kHz per iteration, frame 4096, overlap 4. rt_fraction is the time
// per block over the block's duration; allocs_per_block the heap calls per block after warm-up.
constexpr float kRate = 48000.0f;
constexpr double kBlockSeconds = kBlock / 48000.0;

template <class Process>
void runBlocks(benchmark::State& state, Process process) {
    const std::vector<float> source = noise(64 * kBlock);
    std::vector<float> block(kBlock);
    size_t at = 0;
    const auto next = [&] {
        std::copy_n(source.begin() + static_cast<long>(at), kBlock, block.begin());
        at = (at + kBlock) % source.size();
        process(block.data());
    };
    for (int warm = 0; warm < 32; ++warm) next(); // past the first frames and the glides
    heapCalls = 0;
    countHeapCalls = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        next();
        benchmark::DoNotOptimize(block.data());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    countHeapCalls = false;
    const double blocks = static_cast<double>(state.iterations());
    state.counters["rt_fraction"] = blocks > 0 ? elapsed.count() / blocks / kBlockSeconds : 0.0;
    state.counters["allocs_per_block"] =
        MOQ_COUNT_HEAP_CALLS ? static_cast<double>(heapCalls.load()) / std::max(blocks, 1.0) : -1.0;
}

void BM_CrossModulatorBlock512(benchmark::State& state) {
    auto effect = std::make_unique<SPECTRO::CrossModulator>(kPoints, 4, kRate);
    const std::vector<float> driver = noise(kBlock);
    std::vector<float> first(kBlock);
    runBlocks(state, [&](float* block) {
        first = driver;
        effect->process(first.data(), block, kBlock);
    });
}
BENCHMARK(BM_CrossModulatorBlock512);

void BM_PitchShifterBlock512(benchmark::State& state) {
    auto effect = std::make_unique<SPECTRO::PitchShifter>(kPoints, 4, kRate);
    effect->setShift(1.5f);
    runBlocks(state, [&](float* block) { effect->process(block, kBlock); });
}
BENCHMARK(BM_PitchShifterBlock512);

void BM_ChromaticFilterBlock512(benchmark::State& state) {
    auto effect = std::make_unique<SPECTRO::ChromaticFilter>(kPoints, 4, kRate);
    effect->setChromaticFilterRange(48, 83, 0.0f);
    runBlocks(state, [&](float* block) { effect->process(block, kBlock); });
}
BENCHMARK(BM_ChromaticFilterBlock512);

void BM_ChromaticPitchBlock512(benchmark::State& state) {
    auto effect = std::make_unique<SPECTRO::ChromaticPitch>(kPoints, 4, kRate);
    effect->setMode(0);
    for (int note = 0; note < 128; ++note) effect->setChromaticPitch(note, 0.75f, 2.0f);
    runBlocks(state, [&](float* block) { effect->process(block, kBlock); });
}
BENCHMARK(BM_ChromaticPitchBlock512);

void BM_SuperSpectroBlock512(benchmark::State& state) {
    auto effect = std::make_unique<SPECTRO::SuperSpectro>(kPoints, 4, kRate);
    runBlocks(state, [&](float* block) { effect->process(block, kBlock); });
}
BENCHMARK(BM_SuperSpectroBlock512);

// Keeps the mean time per iteration of every run and hands the runs on to the
// reporter the flags asked for.
class RecordingReporter : public benchmark::BenchmarkReporter {
public:
    explicit RecordingReporter(benchmark::BenchmarkReporter& shown) : shown_(shown) {}
    bool ReportContext(const Context& context) override { return shown_.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        shown_.ReportRuns(runs);
    }
    void Finalize() override { shown_.Finalize(); }
    std::map<std::string, double> times;

private:
    benchmark::BenchmarkReporter& shown_;
};

} // namespace

int main(int argc, char** argv) {
    if (!bench::initialize(argc, argv)) return 1;
    RecordingReporter reporter(bench::displayReporter());
    const int status = bench::run(&reporter);
    // Under the table, or on standard error next to a JSON or CSV report.
    std::ostream& out = bench::reportIsTable() ? bench::report() : std::cerr;
    for (int points = 256; points <= 8192; points *= 2) {
        const auto ours = reporter.times.find("BM_Transform/" + std::to_string(points));
        const auto reference = reporter.times.find("BM_Fftw/" + std::to_string(points));
        if (ours != reporter.times.end() && reference != reporter.times.end() && reference->second > 0.0)
            out << points << "-point transform: " << std::fixed << std::setprecision(2)
                << ours->second / reference->second << " x the FFTW time\n";
    }
    out.flush();
    return status;
}
