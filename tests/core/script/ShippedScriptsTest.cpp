// Every script the plug-in ships must build and run its create and process functions.

#include "tests/core/script/ScriptHostFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// The resources as they ship, assembled in the build tree.
fs::path resources() { return fs::path(std::getenv("MOQ_RESOURCES_DIR")); }

// Collects every regular file with the .as extension anywhere under the resources tree; sorting
// gives a fixed order, since directory iteration order is unspecified.
std::vector<fs::path> shippedScripts() {
    std::vector<fs::path> scripts;
    for (const auto& e : fs::recursive_directory_iterator(resources()))
        if (e.is_regular_file() && e.path().extension() == ".as") scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}
} // namespace

TEST_F(ScriptHostTest, EveryShippedScriptBuildsAndRuns) {
    const auto scripts = shippedScripts();
    ASSERT_GE(scripts.size(), 7u); // the resource default and the factory scripts
    for (const fs::path& script : scripts) {
        SCOPED_TRACE(script.string());
        // Output is captured while each script runs; afterwards any logged line containing "ERR"
        // fails, and the script is finalised before the next one is set up.
        moqtest::CaptureStdout quiet;
        EXPECT_EQ(host.SetupScript(script.c_str()), 0);
        EXPECT_EQ(host.Execute_MIDIEvents(), 0);
        EXPECT_EQ(host.Execute_ParameterEvents(), 0);
        EXPECT_EQ(host.Execute_Process(), 0);
        quiet.finish();
        for (const std::string& line : Drain())
            EXPECT_EQ(line.find("ERR"), std::string::npos) << line;
        host.FinalizeScript();
    }
}

TEST_F(ScriptHostTest, TheShippedModuleBuildsWhenIncluded) {
    // The module is copied into the fixture's directory under the name the include directive uses;
    // the script prints "bad" unless channelOf gives 3 for status 0x93, and the drain loop fails
    // on that line.
    fs::copy_file(resources() / "default.module", dir.path() / "shared.module");
    moqtest::CaptureStdout quiet;
    EXPECT_EQ(Setup("#include \"shared.module\"\n"
                    "void onCreate() { MIDIMessage m; m.data0 = 0x93; if (channelOf(m) != 3) au.print(\"bad\"); }\n"
                    "void onProcess() {}\n"),
              0);
    quiet.finish();
    for (const std::string& line : Drain()) EXPECT_EQ(line.find("bad"), std::string::npos) << line;
}
