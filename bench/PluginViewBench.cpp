// The plug-in window's two steady costs: a log-timer tick that drains a full print
// queue into a full log view, and parameter changes from a host thread reaching
// the parameter list through the main queue. Offscreen QApplication, real unit.

#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "bench/BenchReport.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Folders.h"
#include "ui/AudioUnitViewController.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {
constexpr AUAudioFrameCount FRAMES = 128;

// A private HOME for the unit's Documents folder, removed at the end.
struct PrivateHome {
    std::filesystem::path path;
    PrivateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "moq-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        ::setenv("HOME", path.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        std::filesystem::create_directories(path / "Documents");
    }
    ~PrivateHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct Window {
    PrivateHome home;
    std::shared_ptr<AudioUnitViewController> vc = std::make_shared<AudioUnitViewController>();
    std::shared_ptr<MOQ_Ornitone_Extension_AudioUnit> unit;
    std::vector<float> left = std::vector<float>(FRAMES), right = std::vector<float>(FRAMES);
    AudioBufferListStorage output{2};
    double sampleTime = 0;

    Window() {
        dispatch::RunLoop::main().useManualClock(true); // no timer fires by itself
        vc->view()->resize(1000, 800);
        vc->view()->show();
        QApplication::processEvents();
        unit = MOQ_Ornitone_Extension_AudioUnit::create({0x61756d66, 0x6d714f72, 0x514c4d52, 0, 0}); // aumf mqOr QLMR
        vc->setAudioUnit(unit);
        dispatch::RunLoop::main().drain();
    }
    ~Window() {
        vc->view()->hide();
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useManualClock(false);
    }
    void render() {
        output.list()->mBuffers[0] = AudioBuffer{1, std::uint32_t(FRAMES * sizeof(float)), left.data()};
        output.list()->mBuffers[1] = AudioBuffer{1, std::uint32_t(FRAMES * sizeof(float)), right.data()};
        AudioTimeStamp ts{};
        ts.mSampleTime = sampleTime;
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        sampleTime += FRAMES;
        AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount n,
                                         NSInteger, AudioBufferList* data) {
            for (std::uint32_t b = 0; b < data->mNumberBuffers; ++b)
                std::fill_n(static_cast<float*>(data->mBuffers[b].mData), n, 0.0f);
            return noErr;
        };
        unit->renderBlock()(nullptr, &ts, FRAMES, 0, output.list(), nullptr, &pull);
    }
};
} // namespace

// One draining tick: 256 printed lines of 100 characters into a log view already
// holding its 4096 units, so every line also trims the front.
static void BM_LogDrain256(benchmark::State& state) {
    Window w;
    const std::filesystem::path script = w.home.path / "Documents/printer.as";
    std::ofstream(script) << "string line = \"" << std::string(99, 'x') << "\";\n"
                          << "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                          << "void onProcess() { for (int i = 0; i < 256; i++) au.print(line + (i % 10)); }\n";
    w.unit->setMaximumFramesToRender(FRAMES);
    w.unit->allocateRenderResources();
    w.unit->compileScript(script.string());
    w.render();
    std::int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (w.unit->popPrintedString()) {}
        w.render(); // fills the 256 slots
        w.vc->logView->setText(std::string(4096, 'l'));
        w.vc->counter = 0; // the next tick is a draining one
        const auto before = w.vc->logView->length();
        state.ResumeTiming();
        w.vc->onTimer();
        state.PauseTiming();
        lines += std::int64_t(w.vc->logView->toPlainText().count('\n'));
        benchmark::DoNotOptimize(before);
        state.ResumeTiming();
    }
    state.counters["lines_per_tick"] = benchmark::Counter(double(lines) / double(state.iterations()));
    w.unit->deallocateRenderResources();
}
BENCHMARK(BM_LogDrain256)->Unit(benchmark::kMillisecond);

// 128 parameter changes made on a host thread, then one pass of the main queue
// that puts each value into its row of the parameter list.
static void BM_ParameterEcho128(benchmark::State& state) {
    Window w;
    const auto tree = w.unit->parameterTree();
    float flip = 0.0f;
    for (auto _ : state) {
        flip = flip == 0.0f ? 1.0f : 0.0f;
        std::thread host([&] {
            for (AUParameterAddress a = 0; a < 128; ++a) w.unit->setParameter(std::int32_t(a), flip);
        });
        host.join();
        dispatch::RunLoop::main().drain();
    }
    // Rows that show the last value set: 128 when every change reached the list.
    const auto& values = w.vc->mainView->baseClass().values;
    state.counters["rows_set"] = double(std::count(values.begin(), values.end(), CGFloat(flip)));
}
BENCHMARK(BM_ParameterEcho128)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (!bench::initialize(argc, argv)) return 1;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::setenv("MOQ_RESOURCES_DIR", MOQ_BENCH_RESOURCES_DIR, 0);
    return bench::run();
}
