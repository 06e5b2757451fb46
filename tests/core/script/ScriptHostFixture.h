#pragma once
// A script host with a temporary folder for its scripts and a drain of its print queue.

#include "core/script/ScriptEngine.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

// The entry functions a script must define, empty, for a script that adds only what a test needs.
const char* const ENTRIES = "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n";
// The same without onCreate, for a script that brings its own.
const char* const EVENT_ENTRIES = "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n";
// The memory budget the budget tests give a script.
constexpr size_t BUDGET = size_t{16} << 20;

// `text`, `times` times over.
inline std::string Repeat(const std::string& text, unsigned times) {
    std::string out;
    out.reserve(text.size() * times);
    for (unsigned i = 0; i < times; ++i) out += text;
    return out;
}

class ScriptHostTest : public ::testing::Test {
protected:
    // Writes `source` as a script file and returns its path.
    std::string Script(const std::string& source, const std::string& name = "test.as") {
        return dir.write(name, source).string();
    }

    // Sets up a script built from `source`, returning the set-up result.
    int Setup(const std::string& source) { return host.SetupScript(Script(source).c_str()); }

    // Every queued line, oldest slot first; empties the queue.
    std::vector<std::string> Drain() {
        std::vector<std::string> lines;
        while (const char* line = host.PopPrintedString()) lines.emplace_back(line);
        return lines;
    }

    // Runs the process call, which the memory budget stops with its one line.
    void ExpectProcessStoppedByTheMemoryBudget(int megabytes) {
        EXPECT_EQ(host.Execute_Process(), -1);
        EXPECT_EQ(Drain(), std::vector<std::string>{">: MOQ_Ornitone::Execute_Process() : ERROR: The script used more "
                                                    "than its memory budget of " +
                                                    std::to_string(megabytes) + " MB and was stopped."});
        EXPECT_TRUE(host.OutOfMemory());
    }

    // Tears the script's engine down: all it held is given back, and the host goes on
    // with the next script.
    void ExpectTornDownWholeAndTheNextScriptRuns() {
        host.FinalizeScript();
        AngelScript::asThreadCleanup();
        EXPECT_EQ(host.MemoryInUse(), 0u);
        ASSERT_EQ(Setup("void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                        "int onProcess() { string s = 'a'; s += 'b'; s.resize(3); return int(s.length()); }\n"),
                  0);
        EXPECT_EQ(host.Execute_Process(), 3);
    }

    // Sets up a script whose `onProcess` runs each check (a block calling `check(ok, what)`)
    // after `declarations`, and expects every one to pass: the call returns 0 and prints
    // nothing (a failed check prints its `what`).
    void ExpectChecksPass(const std::vector<const char*>& checks, const std::string& declarations = "") {
        std::string body;
        for (const char* check : checks) body += std::string("  { ") + check + " }\n";
        ASSERT_EQ(Setup("void onMIDIEvents() {}\nvoid onParameterEvents() {}\nvoid onCreate() {}\n" + declarations +
                        "int failed = 0;\nvoid check(bool ok, const string &in what) { if (!ok) { au.print(what); "
                        "failed++; } }\nint onProcess() {\n" +
                        body + "  return failed; }\n"),
                  0)
            << ::testing::PrintToString(Drain());
        Drain();
        EXPECT_EQ(host.Execute_Process(), 0);
        EXPECT_EQ(Drain(), std::vector<std::string>{});
    }

    static bool Contains(const std::vector<std::string>& lines, const std::string& line) {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }

    moqtest::TempDir dir;
    ScriptEngine host;
};
