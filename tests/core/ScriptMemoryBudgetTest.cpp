// A script that takes ever more memory is refused past its engine's budget and
// stopped with one line naming the budget; tearing its engine down gives all of
// it back and never crashes. A runaway recursion reports a bounded call stack.

#include "tests/core/KernelFixture.h"
#include "tests/core/ScriptHostFixture.h"

#include <scripthelper.h>

#include <algorithm>

namespace {

using kerneltest::KernelTest;

constexpr size_t BUDGET = size_t{16} << 20;
const char* const ENTRIES = "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n";

struct HoardCase {
    const char* name;
    const char* source;
    const char* entry; // the call that is stopped
    bool holds;        // keeps what it was given until it is stopped
};

const HoardCase HOARDS[] = {
    {"ArraysInALoop",
     "array<array<int>@> keep;\nvoid onCreate() {}\nvoid onProcess() { while (true) keep.insertLast(array<int>(4096)); }\n",
     "Execute_Process()", true},
    // Batches of strings: the array add-on grows a list by one element at a time.
    {"StringsInALoop",
     "array<array<string>@> keep;\nvoid onCreate() {}\n"
     "void onProcess() { while (true) keep.insertLast(array<string>(4096, 'sixteen letters.')); }\n",
     "Execute_Process()", true},
    // Text: one string that grows (refused once a request is large), and many of
    // 64 KB each (granted one by one until the script is stopped).
    {"OneGrowingString",
     "string keep;\nvoid onCreate() {}\n"
     "void onProcess() { string chunk; chunk.resize(65536); while (true) keep += chunk; }\n",
     "Execute_Process()", false},
    {"LongStringsKept",
     "array<string> keep;\nvoid onCreate() {}\n"
     "void onProcess() { string s; s.resize(65536); while (true) keep.insertLast(s); }\n",
     "Execute_Process()", true},
    {"CaughtAndGoingOn",
     "array<array<int>@> keep;\nvoid onCreate() {}\n"
     "void onProcess() { for (int i = 0; i < 100000; i++) { try { keep.insertLast(array<int>(1048576)); } catch {} } }\n",
     "Execute_Process()", true},
    {"GlobalInitialiser", "array<int> big(100000000);\nvoid onCreate() {}\nvoid onProcess() {}\n", "Execute_Create()", false},
};

class ScriptMemoryBudgetTest : public ScriptHostTest, public ::testing::WithParamInterface<HoardCase> {};

TEST_P(ScriptMemoryBudgetTest, RunawayIsStoppedAtTheBudgetAndTornDownWhole) {
    const HoardCase& c = GetParam();
    host.SetMemoryBudget(BUDGET);
    const bool inCreate = std::string(c.entry) == "Execute_Create()";
    const int created = Setup(std::string(ENTRIES) + c.source);
    if (!inCreate) {
        ASSERT_EQ(created, 0);
        Drain();
        EXPECT_EQ(host.Execute_Process(), -1);
    } else {
        EXPECT_EQ(created, -1);
    }
    // The line naming the budget is the last; a global's initialiser also gets the
    // engine's own line for the global it could not make.
    const std::string line =
        std::string(">: MOQ_Ornitone::") + c.entry + " : ERROR: The script used more than its memory budget of 16 MB and was stopped.";
    const auto lines = Drain();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), line);
    EXPECT_EQ(lines.size(), inCreate ? 2u : 1u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(host.OutOfMemory());
    EXPECT_TRUE(host.OverBudget());
    EXPECT_FALSE(host.TimedOut());
    // Held to the budget, give or take the last request and what ran before the stop.
    if (c.holds) {
        EXPECT_GT(host.MemoryInUse(), BUDGET / 2);
    }
    EXPECT_LE(host.MemoryInUse(), BUDGET + (size_t{2} << 20));

    host.FinalizeScript();
    AngelScript::asThreadCleanup();
    EXPECT_EQ(host.MemoryInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hoards, ScriptMemoryBudgetTest, ::testing::ValuesIn(HOARDS),
                         [](const auto& info) { return std::string(info.param.name); });

// The kernel switches a script off whichever entry function ran out, as after a
// timed-out call: the rest of the cycle does not run and the audio passes through.
// On the render thread, arrays and text alike.
TEST_F(KernelTest, AScriptOutOfMemoryIsSwitchedOff) {
    kernel.setScriptMemoryBudget(BUDGET);
    // Time enough for a slow (sanitized, loaded) machine: the memory budget ends the call.
    kernel.setScriptCallBudgets(std::chrono::milliseconds(5000), std::chrono::milliseconds(0));
    const char* const hoards[] = {
        "array<array<int>@> keep;\nvoid onMIDIEvents() { while (true) keep.insertLast(array<int>(65536)); }\n",
        "array<string> keep;\nvoid onMIDIEvents() { string s; s.resize(100000); while (true) keep.insertLast(s); }\n",
        // Batches: the array add-on grows a list by one element at a time.
        "array<array<string>@> keep;\n"
        "void onMIDIEvents() { while (true) keep.insertLast(array<string>(4096, 'twenty-one characters')); }\n",
    };
    int64_t start = 0;
    for (const char* hoard : hoards) {
        SCOPED_TRACE(hoard);
        ASSERT_EQ(Load(std::string(hoard) + "void onCreate() {}\nvoid onParameterEvents() { au.print('parameters'); }\n"
                                            "void onProcess() { au.print('process'); }\n"),
                  0);
        Render(256, start);
        EXPECT_EQ(Drain(), std::vector<std::string>{"MOQ_Ornitone::Execute_MIDIEvents() : ERROR: The script used more "
                                                    "than its memory budget of 16 MB and was stopped."});
        EXPECT_EQ(kernel.getLastExecuteSuccess(), -1);
        for (int ch = 0; ch < 2; ++ch)
            for (AUAudioFrameCount i = 0; i < 256; ++i)
                ASSERT_EQ(buffers.out[ch][i], buffers.in[ch][i]) << ch << "/" << i;
        Render(256, start + 256);
        EXPECT_EQ(Drain(), std::vector<std::string>{"Execute_Process() failed."});
        start += 512;
    }
    kernel.setScriptMemoryBudget(0);
}

// A new build starts with a fresh budget: the next script runs normally.
TEST_F(ScriptHostTest, TheNextScriptStartsWithAFreshBudget) {
    host.SetMemoryBudget(BUDGET);
    ASSERT_EQ(Setup(std::string(ENTRIES) + HOARDS[0].source), 0);
    EXPECT_EQ(host.Execute_Process(), -1);
    ASSERT_EQ(Setup(std::string(ENTRIES) + "array<int> a;\nvoid onCreate() {}\nint onProcess() { a.resize(1000); return 5; }\n"), 0);
    EXPECT_FALSE(host.OutOfMemory());
    EXPECT_EQ(host.Execute_Process(), 5);
    EXPECT_GT(host.MemoryInUse(), 0u);
}

// The call stack of a stack overflow lists its innermost frames and counts the rest;
// a short one reads as the add-on's own description.
TEST_F(ScriptHostTest, ExceptionCallStacksAreBounded) {
    // The lines of a process call that fails.
    auto failing = [this](const std::string& functions) {
        EXPECT_EQ(Setup(std::string(ENTRIES) + "void onCreate() {}\n" + functions), 0);
        Drain();
        EXPECT_EQ(host.Execute_Process(), -1);
        return Drain();
    };
    const auto lines = failing("int deeper(int n) { return n > 1000000 ? n : deeper(n + 1) + 1; }\n"
                               "void onProcess() { deeper(0); }\n");
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    const std::string& report = lines[1];
    EXPECT_NE(report.find("Stack overflow"), std::string::npos) << report;
    const auto frames = static_cast<size_t>(std::count(report.begin(), report.end(), '\n'));
    // Five header lines, the stack's title, twenty frames, the count of the rest.
    EXPECT_EQ(frames, 5u + 1u + ScriptEngine::MAX_REPORTED_FRAMES + 1u) << report;
    // The frame that failed is described above the stack; the frames below the
    // twenty listed are counted.
    const AngelScript::asUINT depth = host.RunContext()->GetCallstackSize();
    EXPECT_GT(depth, 1000u);
    const std::string more = "\u2026 " + std::to_string(depth - 1 - ScriptEngine::MAX_REPORTED_FRAMES) + " more\n";
    ASSERT_GE(report.size(), more.size());
    EXPECT_EQ(report.substr(report.size() - more.size()), more) << report;

    // A shallow stack is described exactly as the add-on describes it.
    const auto shallow = failing("void fail(int n) { if (n == 0) { array<int> a; a[1] = 0; } else fail(n - 1); }\n"
                                 "void onProcess() { fail(3); }\n");
    ASSERT_EQ(shallow.size(), 2u);
    EXPECT_EQ(shallow[1], ">: " + AngelScript::GetExceptionInfo(host.RunContext(), true));
}

} // namespace
