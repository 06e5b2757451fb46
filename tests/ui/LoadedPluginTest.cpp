// The real plug-in as a host meets it: found in the component registry and made
// on the loader's thread, rendering MIDI and audio through scripts, its window
// reached through the view request (which alone opens the view library), and all
// of it freed when the host lets go.
// This program links none of the plug-in's classes: it sees the plug-in only
// through the platform's types, as every host does.

#include "tests/common/TestSupport.h"
#include "tests/common/qt/UiTestSupport.h"
#include "platform/audio/AUAudioUnitFactory.h"
#include "ui/extension/ExtensionViewEntry.h"
#include "platform/audio/AudioComponent.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/UIViewController.h"
#include "tools/HostMIDIEvents.h"
#include "tools/HostRenderer.h"
#include "tools/OrnitoneHostedUnit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>
#include <cmath>
#include <filesystem>
#include <future>
#include <numbers>
#include <sstream>
#include <thread>

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;
constexpr AUAudioFrameCount FRAMES = 512;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

double rms(const std::vector<float>& samples, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < samples.size(); ++i) sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(samples.size() - from));
}

class LoadedPlugin : public ::testing::Test {
protected:
    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    // The registry reads only the build's components folder.
    moqtest::ScopedEnv componentsEnv{"MOQ_COMPONENT_PATH", fs::path(MOQ_EXTENSION_COMPONENT).parent_path().string()};
    const fs::path component = fs::canonical(MOQ_EXTENSION_COMPONENT);

    void SetUp() override {
        fs::create_directories(home.path() / "Documents");
        AudioComponentRegistry::shared().rescan();
    }
    void TearDown() override { settle(); }

    static void settle() {
        moqtest::processPendingEvents();
        dispatch::RunLoop::main().drain();
        moqtest::processPendingEvents();
    }

    struct Rendered {
        std::vector<std::string> midi;      // "MIDI <sample time> <bytes>"
        std::vector<std::vector<float>> in; // per channel, what the host fed
        std::vector<std::vector<float>> out;
    };

    // Runs `script` in the unit over `buffers` buffers of a 441 Hz sine at half scale
    // and the MIDI events given, as a host does: render calls on a render thread of
    // their own, MIDI output and audio collected between them.
    Rendered render(HostedUnit& hosted, const std::string& script, const std::string& midiEvents,
                    std::uint64_t buffers) {
        AUAudioUnit& unit = *hosted.unit;
        const auto format = (*unit.outputBusses())[0]->format();
        const double rate = format->sampleRate();
        const std::uint32_t channels = format->channelCount();
        HostAudio input{rate, channels, {}};
        for (std::uint32_t c = 0; c < channels; ++c) {
            std::vector<float> tone(buffers * FRAMES);
            for (std::size_t i = 0; i < tone.size(); ++i)
                tone[i] = float(0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * double(i) / rate));
            input.samples.push_back(std::move(tone));
        }

        std::FILE* log = std::tmpfile();
        HostRenderSettings settings;
        settings.framesPerBuffer = FRAMES;
        settings.bufferCount = buffers;
        settings.log = log;
        unit.setMaximumFramesToRender(FRAMES);
        const fs::path wav = home.path() / "out.wav";
        {
            HostRenderer renderer(unit, parseHostMIDIEvents(midiEvents, "events"), settings);
            NSError error;
            EXPECT_TRUE(unit.allocateRenderResources(&error)) << error.code;
            hosted.compileScript(home.write("script.as", script).string());
            dispatch::RunLoop::main().drain();
            HostWavWriter writer(wav.string(), rate, channels);
            renderer.run(&input, &writer);
            EXPECT_TRUE(writer.finish()) << writer.error();
            EXPECT_EQ(hosted.scriptProblem(), std::nullopt);
            unit.deallocateRenderResources();
            dispatch::RunLoop::main().drain();
        }
        std::rewind(log);
        std::string text;
        for (int c; (c = std::fgetc(log)) != EOF;) text += char(c);
        std::fclose(log);
        return {linesOf(text), std::move(input.samples), readHostAudioFile(wav.string()).samples};
    }

    // The unit's view controller, asked for as a host asks: answered on the loader's thread.
    static std::shared_ptr<AUViewControllerBase> requestView(AUAudioUnit& unit) {
        std::promise<std::shared_ptr<AUViewControllerBase>> answer;
        unit.requestViewController([&](std::shared_ptr<AUViewControllerBase> view) {
            answer.set_value(std::move(view));
        });
        return answer.get_future().get();
    }
};

const char* const TRANSPOSE = R"(
void onCreate() {}
void onMIDIEvents() {
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    for (uint i = 0; i < messages.length(); i++) {
        uint8 kind = messages[i].data0 & 0xF0;
        if (kind == 0x80 || kind == 0x90) messages[i].data1 = uint8(messages[i].data1 + 12);
    }
    if (messages.length() > 0) au.sendMIDIMessages(messages);
}
void onParameterEvents() {}
void onProcess() {}
)";

const char* const QUARTER_GAIN = R"(
void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {
    for (uint c = 0; c < 2; c++) {
        array<float>@ samples = au.getAudioOutput(0, c);
        for (uint i = 0; i < au.getFrameCount(); i++) samples[i] *= 0.25;
        au.writeSamples(samples);
    }
}
)";

TEST_F(LoadedPlugin, RendersATransposingScriptsMIDIAndAGainScriptsAudio) {
    HostedUnit hosted = makeOrnitoneHostedUnit();
    ASSERT_TRUE(hosted.unit);

    const Rendered midi = render(hosted, TRANSPOSE, "0 90 3C 64\n700 80 3C 00\n1030 91 40 50\n1535 81 40 00\n", 4);
    EXPECT_EQ(midi.midi, (std::vector<std::string>{"MIDI 0 90 48 64", "MIDI 700 80 48 00", "MIDI 1030 91 4C 50",
                                                   "MIDI 1535 81 4C 00"}));

    const Rendered audio = render(hosted, QUARTER_GAIN, "", 8);
    ASSERT_EQ(audio.out.size(), audio.in.size());
    for (std::size_t c = 0; c < audio.out.size(); ++c) {
        SCOPED_TRACE(c);
        ASSERT_EQ(audio.out[c].size(), audio.in[c].size());
        // A quarter of the level is 12.04 dB down; the first buffer may still belong
        // to the previous script.
        EXPECT_NEAR(20.0 * std::log10(rms(audio.out[c], FRAMES) / rms(audio.in[c], FRAMES)), -12.04, 0.05);
    }
}

TEST_F(LoadedPlugin, ViewLoadsOffscreenThroughTheViewRequestWithTheLinkedParametersAndItsOwnResources) {
    HostedUnit hosted = makeOrnitoneHostedUnit();
    ASSERT_TRUE(hosted.unit);
    ASSERT_EQ(hosted.unit->parameterTree()->allParameters().size(), 128u);

    // The view code is a library of its own, opened by the first view request.
    EXPECT_FALSE(moqtest::mapsFileNamed(EXTENSION_VIEW_LIBRARY));
    const auto answer = requestView(*hosted.unit);
    std::string viewLibrary;
    EXPECT_TRUE(moqtest::mapsFileNamed(EXTENSION_VIEW_LIBRARY, &viewLibrary));
    EXPECT_EQ(fs::path(viewLibrary).parent_path(), component);
    // The plug-in's view controller, known to this program by its base type only.
    const auto controller = std::dynamic_pointer_cast<AUViewController>(answer);
    ASSERT_TRUE(controller);
    EXPECT_EQ(requestView(*hosted.unit), answer) << "a second request answers the same controller";
    std::error_code ec;
    const auto self = fs::read_symlink("/proc/self/exe", ec);
    ASSERT_FALSE(ec);
    int status = -1;
    const std::string symbols = moqtest::commandOutput("nm -C '" + self.string() + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(symbols.find("AudioUnitViewController"), std::string::npos) << "this program carries the plug-in's class";

    moqtest::CaptureStdout out;
    UIView* view = controller->view();
    ASSERT_TRUE(view);
    view->resize(1000, 800);
    view->show();
    settle();
    const auto log = linesOf(out.finish());

    EXPECT_THAT(log, Contains("AU Diagnostics: We are about to connect the audio unit to its view controller."));
    EXPECT_THAT(log, Contains("AudioUnitViewController::connectParameters() : Connected parameters to the plugins "
                              "interface."));
    // The plug-in's lookups find its own resources, beside its library; the
    // program's bundle keeps the program's.
    EXPECT_THAT(log, Contains("AudioUnitViewController::getPaths() : Audio Unit's resources path is: " +
                              (component / "Resources").string()));
    const auto programResources = foundation::Bundle::main().resourceURL();
    ASSERT_TRUE(programResources);
    EXPECT_EQ(fs::canonical(programResources->path()), fs::canonical(std::getenv("MOQ_RESOURCES_DIR")));
    EXPECT_NE(fs::canonical(programResources->path()), component / "Resources");

    // The parameter list is in the window.
    bool listShown = false;
    for (QWidget* child : view->findChildren<QWidget*>())
        if (std::string(child->metaObject()->className()) == "MOQWrappedView") listShown = child->isVisible();
    EXPECT_TRUE(listShown);
    view->hide();
}

TEST_F(LoadedPlugin, DroppingTheUnitOnAHostThreadFreesTheUnitTheControllerAndItsWindow) {
    std::weak_ptr<AUAudioUnit> unitGone;
    std::weak_ptr<AUViewControllerBase> controllerGone;
    QPointer<UIView> window;
    {
        HostedUnit hosted = makeOrnitoneHostedUnit();
        ASSERT_TRUE(hosted.unit);
        unitGone = hosted.unit;
        auto answer = requestView(*hosted.unit);
        controllerGone = answer;
        auto controller = std::dynamic_pointer_cast<AUViewController>(answer);
        ASSERT_TRUE(controller);
        window = controller->view();
        window->show();
        settle();
        answer.reset();
        controller.reset();
        EXPECT_FALSE(controllerGone.expired()) << "the unit keeps its principal, which keeps the controller";
        // The host lets go on a thread of its own: the controller goes with the unit there.
        std::thread([held = std::move(hosted)]() mutable { held = HostedUnit{}; }).join();
    }
    EXPECT_TRUE(unitGone.expired());
    EXPECT_TRUE(controllerGone.expired());
    // The window is the GUI thread's: it goes once the main queue runs there.
    EXPECT_TRUE(window);
    settle();
    EXPECT_FALSE(window);
}

} // namespace
