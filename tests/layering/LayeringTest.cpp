// Every quoted include of the project's sources obeys the layer table
// (layers.txt), and only the Qt rooms include Qt.

#include "tests/layering/LayerTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using moqtest::layering::LayerTable;

namespace {

// The MOQ_SOURCE_DIR environment variable, when set, overrides the compiled-in
// MOQ_LAYERING_SOURCE_DIR.
fs::path sourceRoot() {
    const char* dir = std::getenv("MOQ_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(MOQ_LAYERING_SOURCE_DIR);
}

// If layers.txt cannot be read, the text is empty and parse yields an empty table. Under that
// table every file is reported as in no layer.
LayerTable loadTable() {
    std::ifstream in(sourceRoot() / "tests/layering/layers.txt");
    std::stringstream text;
    text << in.rdbuf();
    return LayerTable::parse(text.str());
}

bool isSourceFile(const fs::path& p) {
    auto ext = p.extension().string();
    // Only these four extensions are scanned; files such as .c or .mm are not checked.
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc";
}

// Top-level folders that hold no project code.
bool skippedTopFolder(const std::string& name) {
    // rfind("build", 0) == 0 is a prefix test, so "build", "build-debug" and "buildx" are all
    // skipped.
    return name.rfind("build", 0) == 0 || name == ".git" || name == "resources" || name == "scripts" ||
           name == "cmake" || name == ".ci";
}

bool isQtHeader(const std::string& name) {
    // A name counts as Qt if it is "Q" plus an uppercase letter (QString, QMainWindow) or if it
    // starts with "Qt" (for example QtCore/...).
    return (name.size() > 1 && name[0] == 'Q' && std::isupper(static_cast<unsigned char>(name[1]))) ||
           name.rfind("Qt", 0) == 0;
}

} // namespace

TEST(Layering, TableRejectsUpwardAndSidewaysIncludes) {
    struct Case {
        const char* file;
        const char* included;
        bool qt;
        bool allowed;
    };
    // Each row states whether violation should find nothing. The comments name the direction the
    // table forbids.
    const Case cases[] = {
        {"core/DSPKernel.cpp", "platform/audio/RenderTypes.h", false, true},
        {"core/DSPKernel.cpp", "dsp/Follower.h", false, true},
        {"core/DSPKernel.cpp", "core/script/ScriptEngine.h", false, true},
        {"core/script/ScriptEngine.cpp", "core/AudioEngine.h", false, true},  // one layer, two rooms
        {"core/script/ScriptFile.cpp", "platform/foundation/URL.h", false, true},
        {"core/script/ScriptFile.cpp", "audiounit/MOQPreset.h", false, false}, // upward
        {"core/script/ScriptEngine.cpp", "hosted/AudioUnitBase.h", false, false}, // sideways
        {"core/DSPKernel.cpp", "audiounit/MOQPreset.h", false, false},        // upward
        {"core/DSPKernel.cpp", "midi/events/AUMIDIEventEx.h", false, false},  // sideways
        {"dsp/FFTBase.cpp", "platform/foundation/URL.h", false, false},       // dsp stands alone
        {"platform/foundation/URL.cpp", "platform/dispatch/RunLoop.h", false, true},
        {"platform/dispatch/RunLoop.cpp", "platform/foundation/URL.h", false, false},
        {"platform/ui/UIKit.cpp", "platform/ui/web/WebView.h", false, false}, // deeper room of its own
        {"platform/ui/web/WebView.cpp", "platform/ui/UIKit.h", false, true},
        {"support/Extensions.cpp", "platform/ui/UIKit.h", false, false},
        {"midi/model/EventNode.cpp", "midi/events/AUMIDIEventEx.h", false, false},
        {"midi/units/AUMIDISequencer.cpp", "midi/model/MIDIConstants.h", false, true},
        {"audiounit/MOQPreset.cpp", "core/script/ScriptEngine.h", false, true},
        {"audiounit/MOQPreset.cpp", "ui/views/ParameterList.h", false, false},
        {"ui/views/Knob.cpp", "platform/ui/UIKit.h", false, true},
        {"tools/main.cpp", "audiounit/MOQPreset.h", false, true},
        {"core/DSPKernel.cpp", "QString", true, false},
        {"platform/dispatch/RunLoop.cpp", "QTimer", true, false},
        {"platform/ui/UIKit.cpp", "QWidget", true, true},
        {"container/MainWindow.cpp", "QMainWindow", true, true},
        {"newfolder/Thing.cpp", "core/script/ScriptEngine.h", false, false},         // every folder needs a row
    };
    auto table = loadTable();
    for (const auto& c : cases) {
        auto why = table.violation(c.file, c.included, c.qt);
        // The failure message carries violation's reason, so a wrong row shows why the table
        // judged as it did.
        EXPECT_EQ(!why.has_value(), c.allowed) << c.file << " -> " << c.included << (why ? ": " + *why : "");
    }
}

TEST(Layering, EveryProjectIncludeFollowsTheTable) {
    auto table = loadTable();
    const auto root = sourceRoot();
    // ^\s* anchors the match at the line start, so a commented-out "// #include" is not matched.
    const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
    const std::regex angled(R"re(^\s*#\s*include\s*<([^>]+)>)re");
    int files = 0;
    // Only top-level directories are walked; source files lying directly in the root are never
    // checked.
    for (const auto& top : fs::directory_iterator(root)) {
        if (!top.is_directory() || skippedTopFolder(top.path().filename().string())) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            if (!entry.is_regular_file() || !isSourceFile(entry.path())) continue;
            ++files;
            // generic_string gives '/' separators, which is what inFolder and the table rows
            // compare against.
            const auto rel = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (std::regex_search(line, m, quoted)) {
                    const std::string inc = m[1];
                    // Quoted includes must name a file from the source root. One written relative
                    // to the including file fails here and skips the layer check.
                    if (!fs::exists(root / inc)) {
                        ADD_FAILURE() << rel << ":" << number << ": \"" << inc
                                      << "\" is not named from the source root";
                        continue;
                    }
                    if (auto why = table.violation(rel, inc, false)) ADD_FAILURE() << rel << ":" << number << ": " << *why;
                } else if (std::regex_search(line, m, angled) && isQtHeader(std::string(m[1]))) {
                    if (auto why = table.violation(rel, m[1], true)) ADD_FAILURE() << rel << ":" << number << ": " << *why;
                }
            }
        }
    }
    // A wrong root would find few or no files and let every check pass vacuously; this count
    // catches that.
    EXPECT_GT(files, 100) << "the walk found too few source files under " << root;
}
