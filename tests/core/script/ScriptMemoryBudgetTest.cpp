// A script that takes ever more memory is refused past its engine's budget and
// stopped with one line naming the budget; tearing its engine down gives all of
// it back and never crashes. A runaway recursion reports a bounded call stack.

#include "tests/core/KernelFixture.h"
#include "tests/core/script/ScriptHostFixture.h"

#include <scripthelper.h>

#include <algorithm>

namespace {

using kerneltest::KernelTest;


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
    // Batches of strings: the array add-on grows a list by one element at a time. The
    // text is made at run time: the string add-on keeps its constants for the whole
    // process, outside any one engine.
    {"StringsInALoop",
     "array<array<string>@> keep;\nvoid onCreate() {}\n"
     "void onProcess() { string s = 'sixteen'; s += ' letters.'; while (true) keep.insertLast(array<string>(4096, s)); }\n",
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
    const int created = Setup(std::string(EVENT_ENTRIES) + c.source);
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
    // A large array buffer is granted up to 16 MB past the limit (add-ons fill some
    // arrays unchecked); only a larger one is refused.
    EXPECT_LE(host.MemoryInUse(), BUDGET + (size_t{16} << 20));

    host.FinalizeScript();
    AngelScript::asThreadCleanup();
    EXPECT_EQ(host.MemoryInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hoards, ScriptMemoryBudgetTest, ::testing::ValuesIn(HOARDS),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever library call takes a script past its budget — an operator that makes text,
// a string function, a container — the script is stopped with the budget line and
// its engine comes down whole, for pieces below and above 1 MB. The operators that
// return text by value once ended the process when the request was refused inside them.
struct LibraryCallCase {
    const char* name;
    const char* statement; // run until the budget stops it; `piece` holds the piece's text
};

const LibraryCallCase LIBRARY_CALLS[] = {
    {"TextPlusText", "string c = piece + 'x'; keep.insertLast(c);"},
    {"TextPlusInteger", "keep.insertLast(piece + 5);"},
    {"IntegerPlusText", "keep.insertLast(5 + piece);"},
    {"TextPlusDouble", "keep.insertLast(piece + 2.5);"},
    {"TextPlusBool", "keep.insertLast(piece + true);"},
    {"AddAssign", "string c = 'x'; c += piece; keep.insertLast(c);"},
    {"Assignment", "string c; c = piece; keep.insertLast(c);"},
    {"Substring", "keep.insertLast(piece.substr(1));"},
    {"Join", "keep.insertLast(join(array<string> = {piece, 'y'}, ','));"},
    {"Split", "lists.insertLast((piece + ',' + piece).split(','));"},
    {"FormatInt", "keep.insertLast(formatInt(7, 'l', piece.length()));"},
    {"FormatUInt", "keep.insertLast(formatUInt(7, '0', piece.length()));"},
    {"FormatFloat", "keep.insertLast(formatFloat(1.5, '', piece.length(), 2));"},
    {"ArrayOfText", "lists.insertLast(array<string>(2, piece));"},
    {"Dictionary", "dictionary d; d.set('k' + keep.length(), piece); dicts.insertLast(d); keep.insertLast('');"},
    {"DictionaryKeys", "dictionary d; d.set(piece, 1); d.set(piece + 'z', 2); lists.insertLast(d.getKeys());"},
    // The keys' array is larger than 1 MB and comes when the budget is nearly spent.
    {"ManyDictionaryKeys", "if (many.isEmpty()) for (uint i = 0; i < 140000; i++) many.set('' + i, i); "
                           "lists.insertLast(many.getKeys());"},
};

class LibraryCallPastTheBudget
    : public ScriptHostTest,
      public ::testing::WithParamInterface<std::tuple<LibraryCallCase, size_t>> {};

TEST_P(LibraryCallPastTheBudget, StopsTheScriptAndTheEngineComesDownWhole) {
    const auto& [c, pieceBytes] = GetParam();
    host.SetMemoryBudget(BUDGET);
    const std::string source = std::string(EVENT_ENTRIES) +
                               "array<string> keep;\narray<array<string>@> lists;\narray<dictionary@> dicts;\ndictionary many;\n"
                               "string piece;\nvoid onCreate() { piece.resize(" +
                               std::to_string(pieceBytes) + "); }\nvoid onProcess() { while (true) { " +
                               c.statement + " } }\n";
    ASSERT_EQ(Setup(source), 0) << ::testing::PrintToString(Drain());
    Drain();
    ExpectProcessStoppedByTheMemoryBudget(16);
    // The call that went past the limit ran to its end: within the stated margin.
    EXPECT_LE(host.MemoryInUse(), BUDGET + (size_t{16} << 20));

    ExpectTornDownWholeAndTheNextScriptRuns();
}

INSTANTIATE_TEST_SUITE_P(Calls, LibraryCallPastTheBudget,
                         ::testing::Combine(::testing::ValuesIn(LIBRARY_CALLS),
                                            ::testing::Values(size_t{100} << 10, size_t{2} << 20)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param) >> 10) + "KB";
                         });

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
        // Operators that return text, stopped inside the operator.
        "array<string> keep;\nvoid onMIDIEvents() { string piece; piece.resize(2097152); "
        "while (true) { string c = piece + 'x'; keep.insertLast(c); } }\n",
        "array<string> keep;\nvoid onMIDIEvents() { string big; big.resize(2097152); "
        "while (true) keep.insertLast(big + 5); }\n",
        // One call that asks for gigabytes: stopped before it makes them.
        "string keep;\nvoid onMIDIEvents() { keep.resize(4000000000); }\n",
        "array<array<int>>@ keep;\nvoid onMIDIEvents() { @keep = array<array<int>>(30000000); }\n",
        "array<string>@ keep;\nvoid onMIDIEvents() { string big; big.resize(1048575); @keep = array<string>(100000, big); }\n",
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
    // The engines stopped at their budget were torn down as the next ones came in; the
    // plug-in goes on with the next script.
    ASSERT_EQ(Load("void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() { string s = 'fine'; au.print(s + ' ' + s.length()); }\n"),
              0);
    Render(256, start);
    EXPECT_EQ(Drain(), std::vector<std::string>{"fine 4"});
    kernel.setScriptMemoryBudget(0);
}

// A new build starts with a fresh budget: the next script runs normally.
TEST_F(ScriptHostTest, TheNextScriptStartsWithAFreshBudget) {
    host.SetMemoryBudget(BUDGET);
    ASSERT_EQ(Setup(std::string(EVENT_ENTRIES) + HOARDS[0].source), 0);
    EXPECT_EQ(host.Execute_Process(), -1);
    ASSERT_EQ(Setup(std::string(EVENT_ENTRIES) + "array<int> a;\nvoid onCreate() {}\nint onProcess() { a.resize(1000); return 5; }\n"), 0);
    EXPECT_FALSE(host.OutOfMemory());
    EXPECT_EQ(host.Execute_Process(), 5);
    EXPECT_GT(host.MemoryInUse(), 0u);
}

// The call stack of a stack overflow lists its innermost frames and counts the rest;
// a short one reads as the add-on's own description.
TEST_F(ScriptHostTest, ExceptionCallStacksAreBounded) {
    // The lines of a process call that fails.
    auto failing = [this](const std::string& functions) {
        EXPECT_EQ(Setup(std::string(EVENT_ENTRIES) + "void onCreate() {}\n" + functions), 0);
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
