// DSP timings: the transform at 256 to 8192 points (ours and the FFTW reference), one analyser frame at
// 48 kHz, and the follower and modulator per 512-frame block. Prints our transform time as a
// ratio of the reference's for every size.

#include "dsp/Follower.h"
#include "dsp/Modulator.h"
#include "dsp/Spectro.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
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
    for (int points = 256; points <= 8192; points *= 2) {
        const auto ours = reporter.times.find("BM_Transform/" + std::to_string(points));
        const auto reference = reporter.times.find("BM_Fftw/" + std::to_string(points));
        if (ours != reporter.times.end() && reference != reporter.times.end() && reference->second > 0.0)
            std::printf("%d-point transform: %.2f x the FFTW time\n", points, ours->second / reference->second);
    }
    benchmark::Shutdown();
    return 0;
}
