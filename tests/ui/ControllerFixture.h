#pragma once
// A plug-in view controller with a real audio unit in a temporary HOME (the
// resources come from the build through MOQ_RESOURCES_DIR), its window shown on
// the offscreen platform, and what it logs, line by line.

#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "audiounit/MOQ_Ornitone_Extension_AudioUnit.h"
#include "platform/audio/AudioBufferListStorage.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/UIKit.h"
#include "support/FileEnumerator.h"
#include "ui/AudioUnitViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace vctest {

namespace fs = std::filesystem;
using Unit = MOQ_Ornitone_Extension_AudioUnit;

inline AudioComponentDescription unitDescription() {
    return {fourCharCode("aumf"), fourCharCode("mqOr"), fourCharCode("QLMR"), 0, 0};
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return std::size_t(std::count(lines.begin(), lines.end(), line));
}

class ControllerFixture : public ::testing::Test {
protected:
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    fs::path docs = home.path() / "Documents";
    fs::path scripts = docs / "MOQ Ornitone/User Scripts";
    fs::path userPresets = docs / "Presets/User";
    std::shared_ptr<AudioUnitViewController> vc = std::make_shared<AudioUnitViewController>();
    std::vector<std::shared_ptr<UIAlertController>> alerts;
    std::vector<std::shared_ptr<UIDocumentPickerViewController>> pickers;
    static constexpr AUAudioFrameCount FRAMES = 128;
    std::vector<float> left_, right_;
    AudioBufferListStorage output_{2};
    std::int64_t sampleTime_ = 0;

    void SetUp() override {
        fs::create_directories(docs);
        FileEnumerator::shared().fileTree = FileTree();
        UIAlertController::setTestPresenter([this](std::shared_ptr<UIAlertController> a) { alerts.push_back(a); });
        UIDocumentPickerViewController::setTestPresenter(
            [this](std::shared_ptr<UIDocumentPickerViewController> p) { pickers.push_back(p); });
        // Timers fire only when a test moves the clock: the log timer never races a test.
        dispatch::RunLoop::main().useManualClock(true);
        dispatch::RunLoop::main().drain();
    }
    void TearDown() override {
        if (vc && vc->isViewLoaded() && vc->presentedViewController()) vc->dismiss(false, {});
        moqtest::processPendingEvents();
        dispatch::RunLoop::main().drain();
        UIAlertController::setTestPresenter(nullptr);
        UIDocumentPickerViewController::setTestPresenter(nullptr);
        dispatch::RunLoop::main().useManualClock(false);
    }

    // Shows the window at 1000 x 800 and lets every queued step run.
    void show(AudioUnitViewController& c) {
        c.view()->resize(1000, 800);
        c.view()->show();
        settle();
    }
    void show() { show(*vc); }
    static void settle() {
        moqtest::processPendingEvents();
        dispatch::RunLoop::main().drain();
        moqtest::processPendingEvents();
    }
    std::shared_ptr<Unit> makeUnit() {
        auto made = Unit::create(unitDescription());
        vc->setAudioUnit(made);
        settle();
        return made;
    }
    // Everything logged while `body` runs and the queues settle.
    std::vector<std::string> logged(const std::function<void()>& body) {
        settle(); // lines of earlier steps are not this step's
        moqtest::CaptureStdout out;
        body();
        settle();
        return splitLines(out.finish());
    }
    void write(const fs::path& path, const std::string& content = "x") {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    // Runs a script whose cycle after "ready" prints `lines`, one au.print each (the
    // queue shows them as ">: " + line). The build runs off the render thread, so
    // buffers are rendered until the script has taken over; what it printed until
    // then is taken out of the queue.
    void printThroughScript(Unit& unit, const std::vector<std::string>& lines) {
        std::string body;
        for (const auto& line : lines) body += "au.print(\"" + line + "\");";
        const fs::path path = docs / "printer.as";
        write(path, "int n = 0;\nvoid onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                    "void onProcess() { n++; if (n == 1) au.print(\"ready\"); if (n == 2) { " + body + " } }\n");
        unit.setMaximumFramesToRender(FRAMES);
        ASSERT_TRUE(unit.allocateRenderResources());
        unit.compileScript(path.string());
        bool ready = false;
        for (int i = 0; i < 6000 && !ready; ++i) { // up to 30 s on a loaded machine
            render(unit);
            while (const auto line = unit.popPrintedString())
                if (*line == ">: ready") ready = true;
            if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(ready) << "the script never ran";
        render(unit);
    }
    void render(Unit& unit) {
        left_.assign(FRAMES, 0.0f);
        right_.assign(FRAMES, 0.0f);
        output_.list()->mBuffers[0] = AudioBuffer{1, std::uint32_t(FRAMES * sizeof(float)), left_.data()};
        output_.list()->mBuffers[1] = AudioBuffer{1, std::uint32_t(FRAMES * sizeof(float)), right_.data()};
        AudioTimeStamp ts{};
        ts.mSampleTime = double(sampleTime_);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        sampleTime_ += FRAMES;
        AURenderPullInputBlock pull = [](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount frames,
                                         NSInteger, AudioBufferList* data) {
            for (std::uint32_t b = 0; b < data->mNumberBuffers; ++b)
                std::fill_n(static_cast<float*>(data->mBuffers[b].mData), frames, 0.0f);
            return noErr;
        };
        unit.renderBlock()(nullptr, &ts, FRAMES, 0, output_.list(), nullptr, &pull);
    }

    std::shared_ptr<UIViewController> presented() const { return vc->presentedViewController(); }
    std::string logText() const { return vc->logView->text(); }
};

} // namespace vctest
