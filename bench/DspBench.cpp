// DSP timings: the 4096-point transform (ours and the FFTW reference), one analyser frame at
// 48 kHz, and the follower and modulator per 512-frame block. Prints our transform time as a
// ratio of the reference's.

#include "Follower.h"
#include "Modulator.h"
#include "Spectro.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

// Exposes the transform of the analyser's base on a caller's frame.
struct Transform : SPECTRO::Analyzer {
    Transform() : Analyzer(kPoints, 2, 48000.0f) {}
};

void BM_Transform4096(benchmark::State& state) {
    Transform t;
    const std::vector<float> source = noise(2 * kPoints);
    std::vector<float> frame = source;
    for (auto _ : state) {
        t.fft(-1, frame.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Transform4096);

void BM_Fftw4096(benchmark::State& state) {
    fftwf_complex* frame = fftwf_alloc_complex(kPoints);
    fftwf_plan plan = fftwf_plan_dft_1d(kPoints, frame, frame, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<float> source = noise(2 * kPoints);
    for (int i = 0; i < kPoints; ++i) {
        frame[i][0] = source[2 * i];
        frame[i][1] = source[2 * i + 1];
    }
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(frame);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(frame);
}
BENCHMARK(BM_Fftw4096);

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

// Keeps the mean time per iteration of every run while printing as usual.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ours = reporter.times.find("BM_Transform4096");
    const auto reference = reporter.times.find("BM_Fftw4096");
    if (ours != reporter.times.end() && reference != reporter.times.end() && reference->second > 0.0)
        std::printf("4096-point transform: %.2f x the FFTW time\n", ours->second / reference->second);
    benchmark::Shutdown();
    return 0;
}
