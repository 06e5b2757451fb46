// A host that never asks for the plug-in's view, built as moq-host is built: it
// loads the real plug-in through the registry and renders a script through it,
// and its memory map shows none of the window's libraries.

#include "tests/common/TestSupport.h"
#include "platform/dispatch/RunLoop.h"
#include "tools/HostMIDIEvents.h"
#include "tools/HostRenderer.h"
#include "tools/OrnitoneHostedUnit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Raises data1 of every incoming message by 7 and sends the messages on: note 0x3C becomes 0x43, a
// fifth up, while velocity stays as it was.
const char* const TRANSPOSE = R"(
void onCreate() {}
void onMIDIEvents() {
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    for (uint i = 0; i < messages.length(); i++) messages[i].data1 = uint8(messages[i].data1 + 7);
    if (messages.length() > 0) au.sendMIDIMessages(messages);
}
void onParameterEvents() {}
void onProcess() {}
)";

TEST(HeadlessHost, RendersThroughThePlugInWithoutMappingTheWindowsLibraries) {
    moqtest::TempDir home;
    // Isolates the run: HOME is a fresh folder with an empty Documents made below, and
    // XDG_DOCUMENTS_DIR is unset.
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    // Points the component lookup at the folder that holds the built extension.
    moqtest::ScopedEnv componentsEnv{"MOQ_COMPONENT_PATH",
                                     fs::path(MOQ_EXTENSION_COMPONENT).parent_path().string()};
    fs::create_directories(home.path() / "Documents");

    HostedUnit hosted = makeOrnitoneHostedUnit();
    ASSERT_TRUE(hosted.unit);
    std::FILE* log = std::tmpfile();
    ASSERT_TRUE(log);
    HostRenderSettings settings;
    settings.framesPerBuffer = 256;
    settings.bufferCount = 4;
    settings.log = log;
    // Set before allocation so the unit takes the renderer's 256-frame buffers.
    hosted.unit->setMaximumFramesToRender(settings.framesPerBuffer);
    {
        // Note on at 0 and note off at 300; with 256-frame buffers they fall in buffers 0 and 1.
        HostRenderer renderer(*hosted.unit, parseHostMIDIEvents("0 90 3C 64\n300 80 3C 00\n", "events"), settings);
        NSError error;
        ASSERT_TRUE(hosted.unit->allocateRenderResources(&error)) << error.code;
        hosted.compileScript(home.write("transpose.as", TRANSPOSE).string());
        // Lets the work that compiling queued on the main run loop finish before anything is
        // rendered.
        dispatch::RunLoop::main().drain();
        renderer.run(nullptr, nullptr);
        EXPECT_EQ(hosted.scriptProblem(), std::nullopt);
        hosted.unit->deallocateRenderResources();
        // Runs what the release queued before the log is read.
        dispatch::RunLoop::main().drain();
    }
    // The renderer wrote its MIDI lines into the temporary file, so it is read back from the
    // start.
    std::rewind(log);
    std::string midi;
    for (int c; (c = std::fgetc(log)) != EOF;) midi += char(c);
    std::fclose(log);
    // The plug-in ran: its script sent the notes up a fifth.
    EXPECT_NE(midi.find("MIDI 0 90 43 64"), std::string::npos) << midi;
    EXPECT_NE(midi.find("MIDI 300 80 43 00"), std::string::npos) << midi;
    std::string found;
    // Shows that the check can see the plug-in's own library, so each absence below means
    // something.
    ASSERT_TRUE(moqtest::mapsFileNamed("libMOQ_Ornitone_Extension.so", &found));

    // No user-interface, web or view library may appear in the process's memory map.
    for (const char* library : {"libQt6Widgets", "libQt6Gui", "libQt6WebEngine", "libQt6Pdf", "libmoqplatform_ui",
                                "libmoqplatform_web", "libMOQ_Ornitone_ExtensionView"}) {
        EXPECT_FALSE(moqtest::mapsFileNamed(library, &found)) << "mapped: " << found;
        found.clear();
    }
}

} // namespace
