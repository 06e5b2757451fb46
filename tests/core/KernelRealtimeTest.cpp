// Steady-state render calls of the kernel do nothing the render thread may not do:
// no heap call, blocking lock, wait, join or console write, for every kind of script,
// and on the rare paths: a print longer than a console record, a new script while
// every retired slot is taken, host events dropped while the engine was busy.

#include "tests/core/KernelFixture.h"
#include "platform/dispatch/ScriptMemoryPool.h"
#include "tests/common/RealtimeGuard.h"

#include <angelscript.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace kerneltest {
namespace {

const char* const EMPTY = "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n";
const char* const GAIN = R"(void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {
  for (uint c = 0; c < 2; c++) {
    array<float>@ src = au.getAudioInput(0, c);
    array<float>@ dst = au.getAudioOutput(0, c);
    for (uint i = 0; i < src.length(); i++) dst[i] = src[i] * 0.5;
    au.writeSamples(dst);
  }
})";
const char* const TRANSPOSE = R"(void onCreate() {}
void onParameterEvents() {}
void onProcess() {}
void onMIDIEvents() {
  array<MIDIMessage>@ m = au.getMIDIMessages();
  for (uint i = 0; i < m.length(); i++) m[i].data1 = m[i].data1 + 12;
  au.sendMIDIMessages(m);
})";
const char* const PRINTING = R"(int n = 0;
void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() { au.print("buffer " + n); n++; })";
// Text of 16, 100 and 600 characters built every cycle, some of it kept for a few
// cycles and freed later: all of it the script's, none of it from the heap.
const char* const STRINGS = R"(int n = 0;
array<string> kept(4);
void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {
  string s16 = "sixteen letters" + (n % 10);
  string s100;
  for (int i = 0; i < 10; i++) s100 += "ten chars.";
  string s600 = s100 + s100 + s100;
  s600 += s600;
  kept[n % 4] = s600 + n;
  au.print(s16);
  au.print(s100.substr(0, 90) + n);
  au.print("" + s600.length() + " " + kept[n % 4].length());
  n++;
})";

struct Case {
    const char* name;
    const char* script;
    bool bypass;
    int notesPerBuffer;
    bool parameterPerBuffer;
};

class KernelRealtime : public KernelTest, public ::testing::WithParamInterface<Case> {};

TEST_P(KernelRealtime, SteadyStateRenderCallsNeitherAllocateNorBlock) {
    const Case& c = GetParam();
    ASSERT_EQ(Load(c.script), 0);
    kernel.setBypassed(c.bypass);
    constexpr AUAudioFrameCount FRAMES = 128;
    // The event list is made before the guard is armed; its times move with each buffer.
    EventList events;
    for (int i = 0; i < c.notesPerBuffer; ++i) events.midi(i * 4, {0x90, static_cast<uint8_t>(40 + i), 100});
    if (c.parameterPerBuffer) events.parameter(64, 3, 0.5f);
    const AURenderEvent* head = events.head();
    auto render = [&](int64_t start) {
        for (auto* e = const_cast<AURenderEvent*>(head); e; e = const_cast<AURenderEvent*>(e->head.next))
            e->head.eventSampleTime = start + (e->head.eventSampleTime % FRAMES);
        AudioTimeStamp timestamp{};
        timestamp.mSampleTime = static_cast<double>(start);
        kernel.processWithEvents(timestamp, FRAMES, head, &midiOut);
    };
    // A MIDI output that keeps only a count and the last message: no heap call of its own.
    long sentCount = 0;
    uint8_t lastSent[3] = {};
    midiOut = [&](AUEventSampleTime, uint8_t, NSInteger length, const uint8_t* bytes) {
        ++sentCount;
        for (NSInteger i = 0; i < 3 && i < length; ++i) lastSent[i] = bytes[i];
        return noErr;
    };
    for (int i = 0; i < 16; ++i) render(i * FRAMES); // warm up
    Drain();

    moqtest::RealtimeGuard guard;
    for (int i = 16; i < 64; ++i) render(i * FRAMES);
    guard.disarm();

    EXPECT_TRUE(guard.counts().allZero()) << c.name << ": " << guard.counts().describe();
    if (std::string(c.name) == "transpose") {
        EXPECT_EQ(sentCount, 64L * c.notesPerBuffer);
        EXPECT_EQ(lastSent[1], 40 + c.notesPerBuffer - 1 + 12);
    }
    if (std::string(c.name) == "strings") {
        const auto lines = Drain();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], "sixteen letters3");
        EXPECT_EQ(lines.back(), "600 602");
    }
    if (std::string(c.name) == "print") {
        // The lines are all there, in order, for the reader.
        const auto lines = Drain();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "buffer 63");
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, KernelRealtime,
                         ::testing::Values(Case{"bypass", EMPTY, true, 4, true}, Case{"empty", EMPTY, false, 0, false},
                                           Case{"gain", GAIN, false, 0, true},
                                           Case{"transpose", TRANSPOSE, false, 32, false},
                                           Case{"print", PRINTING, false, 0, false},
                                           Case{"strings", STRINGS, false, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The console lines of `text` that contain `part`.
std::vector<std::string> linesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos) lines.push_back(line);
    return lines;
}

// The fixture's Render makes an event list for each call, which calls the heap:
// these render calls take a list made beforehand, or none.
class KernelRarePaths : public KernelTest {
protected:
    void RenderPlain(int64_t start, const AURenderEvent* events = nullptr) {
        AudioTimeStamp timestamp{};
        timestamp.mSampleTime = static_cast<double>(start);
        kernel.processWithEvents(timestamp, 128, events, &midiOut);
    }
};

TEST_F(KernelRarePaths, APrintLongerThanAConsoleRecordIsWholeWithoutAHeapCall) {
    // A constant text: the engine makes it once, printing it is all a cycle does.
    std::string text = "long ";
    while (text.size() < 600) text += "0123456789";
    text.resize(600);
    ASSERT_EQ(Load("void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() { au.print(\"" + text + "\"); }\n"),
              0);
    for (int i = 0; i < 16; ++i) Render(128, i * 128);
    Drain();
    moqtest::CaptureStdout out;
    moqtest::RealtimeGuard guard;
    for (int i = 16; i < 48; ++i) RenderPlain(i * 128);
    guard.disarm();
    const std::string console = out.finish(); // a failure reported meanwhile would be captured too
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    // Whole on the console and in the log.
    EXPECT_EQ(linesWith(console, "long "), std::vector<std::string>(32, text));
    EXPECT_EQ(Drain(), std::vector<std::string>(32, text));
}

// Taking a script over runs its global initialisers and its create function on the
// render thread; then each cycle builds text of 16 bytes to 1 MB. None of it calls the
// heap, and the pool never falls back to it.
TEST_F(KernelRarePaths, TakingAScriptOverAndTextOfAnySizeCallNoHeap) {
    // Time enough for a slow (sanitized, loaded) machine to build a megabyte.
    kernel.setScriptCallBudgets(std::chrono::milliseconds(5000), std::chrono::milliseconds(0));
    const long fallbacks = ScriptMemoryPool::heapFallbacks();
    int64_t start = 0;
    for (const size_t length : {size_t{16}, size_t{1000}, size_t{20000}, size_t{100000}, size_t{1} << 20}) {
        SCOPED_TRACE(length);
        const std::string n = std::to_string(length);
        const std::string path = Script("uint cycle = 0;\nstring kept;\nvoid onCreate() { kept.resize(" + n +
                                            "); }\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                                            "void onProcess() { string s; s.resize(" + n +
                                            "); s[0] = 97; string t = s + cycle; kept = t.substr(1); cycle++;\n"
                                            "  au.print('text ' + t.length() + ' ' + kept.length()); }\n",
                                        "text" + n + ".as");
        kernel.loadScript(path.c_str()); // built here; taken over by the next render call
        Drain();
        moqtest::RealtimeGuard guard;
        for (int i = 0; i < 4; ++i) RenderPlain(start += 128);
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        EXPECT_FALSE(kernel.getLoadPending());
        // The call that took the script over ran its create function; the three after it its cycles.
        EXPECT_EQ(Drain(), std::vector<std::string>(3, "text " + std::to_string(length + 1) + " " + n));
    }
    EXPECT_EQ(ScriptMemoryPool::heapFallbacks(), fallbacks);
}

// Searches through a megabyte of text for half a megabyte that nearly matches at every
// place, or for a set of bytes spelt out over half a megabyte: each takes time linear
// in the two, so the calls end far within their budget (the library's own searches held
// each call for many seconds) and call no heap.
TEST_F(KernelRarePaths, SearchesOfLongTextEndWithinTheCallsBudgetWithoutAHeapCall) {
    // Time enough for a slow (sanitized, loaded) machine to search a few megabytes.
    kernel.setScriptCallBudgets(std::chrono::milliseconds(5000), std::chrono::milliseconds(5000));
    ASSERT_EQ(Load(R"(string text = 'a', part, backPart, set = 'b', notSet;
void onCreate() {
  while (text.length() < 1048576) text += text;
  part = text.substr(0, 524287) + 'b';
  backPart = 'b' + text.substr(0, 524287);
  while (set.length() < 524288) set += set;
  notSet = set + 'a';
}
void onMIDIEvents() {}
void onParameterEvents() {}
void onProcess() {
  au.print('' + text.findFirst(part) + ' ' + text.findLast(backPart) + ' ' + text.findFirstOf(set) + ' ' +
           text.findLastOf(set) + ' ' + text.findFirstNotOf(notSet) + ' ' + text.findLastNotOf(notSet) + ' ' +
           text.split(part).length() + ' ' + (text + 'b').findFirst(part) + ' ' + ('b' + text).findLast(backPart));
})"),
              0);
    for (int i = 0; i < 2; ++i) Render(128, i * 128); // warm up
    Drain();
    moqtest::RealtimeGuard guard;
    for (int i = 2; i < 4; ++i) RenderPlain(i * 128);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_EQ(Drain(), std::vector<std::string>(2, "-1 -1 -1 -1 -1 -1 1 524289 0"));
}

// An object with a handle to its own class is the collector's: its destructor runs on a
// context of the engine's pool once a call's code has finished (in the call that made it
// garbage or a later one), which the watchdog does not watch. A destructor that loops
// there is stopped at its call's budget like the call itself, the script is switched off
// with the line that names the call, and none of it calls the heap, waits or writes to
// the console. (The library's collector takes an uncontended lock of its own for each
// object it tracks, in every call of such a script: those locks are not counted here.)
TEST_F(KernelRarePaths, ALoopingDestructorTheCollectorRunsIsHeldToItsCallsBudget) {
    kernel.setScriptCallBudgets(std::chrono::milliseconds(60), std::chrono::milliseconds(300));
    struct Case {
        const char* name;
        const char* source;
        const char* budget; // of the stop line
    };
    const Case cases[] = {
        {"create",
         "class O { O@ next; ~O() { while (true) {} } }\nvoid onCreate() { O o; au.print('made'); }\n"
         "void onMIDIEvents() {}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n",
         "300 ms"},
        {"process",
         "class O { O@ next; ~O() { while (true) {} } }\nO@ head;\nvoid onCreate() { O o; @head = o; }\n"
         "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
         "void onProcess() { if (head !is null) { O o; @o.next = head; @head = null; au.print('made'); } }\n",
         "60 ms"},
    };
    int64_t start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kernel.loadScript(Script(c.source, std::string(c.name) + ".as").c_str());
        Drain();
        moqtest::RealtimeGuard guard;
        for (int i = 0; i < 4; ++i) RenderPlain(start += 128); // the take-over (create), then cycles
        guard.disarm();
        const moqtest::RealtimeCounts counts = guard.counts();
        EXPECT_EQ(counts.heap + counts.waits + counts.joins + counts.console, 0) << counts.describe();
        const std::vector<std::string> lines = Drain();
        const std::string stopEnd = std::string(" : ERROR: The script ran longer than its budget of ") + c.budget +
                                    " and was stopped.";
        const auto stops = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("MOQ_Ornitone::Execute_", 0) == 0 && line.size() > stopEnd.size() &&
                   line.compare(line.size() - stopEnd.size(), stopEnd.size(), stopEnd) == 0;
        });
        EXPECT_EQ(stops, 1) << ::testing::PrintToString(lines);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "made"), lines.end()) << ::testing::PrintToString(lines);
        EXPECT_EQ(kernel.getLastExecuteSuccess(), -1);
    }
}

// One library call over a long array or text (a sort of numbers, of objects by their
// opCmp, by a callback; a split; a search or comparison by opEquals or opCmp, of
// numbers, by reference; a reverse) ends within its call's budget: the script is
// stopped with the time line at once, never going on past the call, and nothing in it
// calls the heap, blocks, waits or writes to the console. Each case's data is made at
// create; the second process call makes the call that is stopped.
TEST_F(KernelRarePaths, ALongLibraryCallIsStoppedWithinItsCallsBudget) {
    kernel.setScriptCallBudgets(std::chrono::milliseconds(5), std::chrono::milliseconds(60'000));
    const std::string common = "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                               "uint seed = 1;\nint next() { seed = seed * 1103515245 + 12345; return int(seed >> 4); }\n"
                               "class K { int key; int opCmp(const K &in o) const { return key - o.key; } }\n"
                               "class E { int key; bool opEquals(const E &in o) const { return key == o.key; } }\n"
                               "bool less(const int &in a, const int &in b) { return a < b; }\n"
                               "int calls = 0;\n";
    struct Case {
        const char* name;
        const char* create;
        const char* call;
    };
    // Four million numbers take a second or more to sort, whatever the machine; two
    // hundred thousand comparisons by script code, and four million parts found, as long.
    const Case cases[] = {
        {"numbers ascending",
         "array<int> a(4096);\nvoid onCreate() { for (uint i = 0; i < 4096; i++) a[i] = next(); "
         "while (a.length() < 4194304) a.insertAt(a.length(), a); }\n",
         "a.sortAsc();"},
        {"a range descending",
         "array<double> a(4096);\nvoid onCreate() { for (uint i = 0; i < 4096; i++) a[i] = next(); "
         "while (a.length() < 4194304) a.insertAt(a.length(), a); }\n",
         "a.sortDesc(1, a.length() - 2);"},
        {"objects by opCmp",
         "array<K> a(200000);\nvoid onCreate() { for (uint i = 0; i < a.length(); i++) a[i].key = next() % 100000; }\n",
         "a.sortAsc();"},
        {"a callback",
         "array<int> a(200000);\nvoid onCreate() { for (uint i = 0; i < a.length(); i++) a[i] = next(); }\n",
         "a.sort(less);"},
        {"a split on a two-byte delimiter",
         "string text = 'xab';\nvoid onCreate() { while (text.length() < 12000000) text += text; }\n",
         "array<string>@ parts = text.split('ab'); au.print('parts ' + parts.length());"},
        // A million objects: as many calls of their opEquals or opCmp. (Handles would put
        // the arrays in the library's collector, whose steps walk them in every call.)
        {"a find by opEquals", "array<E> a(1048576);\nvoid onCreate() {}\n",
         "E other; other.key = 1; au.print('found ' + a.find(other));"},
        {"a find from an index by opCmp", "array<K> a(1048576);\nvoid onCreate() {}\n",
         "K other; other.key = 1; au.print('found ' + a.find(1, other));"},
        {"two arrays compared by opEquals", "array<E> a(1048576), b(1048576);\nvoid onCreate() {}\n",
         "au.print('equal ' + (a == b));"},
        // A hundred million numbers.
        {"a find of a number",
         "array<uint8> a(100000000);\nvoid onCreate() {}\n", "au.print('found ' + a.find(1));"},
        {"a find by reference",
         "array<uint8> a(100000000);\nvoid onCreate() {}\n", "uint8 x = 0; au.print('found ' + a.findByRef(x));"},
        {"a reverse", "array<uint8> a(100000000);\nvoid onCreate() {}\n", "a.reverse();"},
    };
    int64_t start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kernel.loadScript(Script(common + c.create + "void onProcess() { if (++calls < 2) return; " + c.call +
                                     " au.print('went on'); }\n",
                                 "long.as")
                              .c_str());
        RenderPlain(start += 128); // take-over, create and the first process call
        ASSERT_EQ(kernel.getLastExecuteSuccess(), 0) << ::testing::PrintToString(Drain());
        Drain();
        moqtest::RealtimeGuard guard;
        for (int i = 0; i < 3; ++i) RenderPlain(start += 128);
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        EXPECT_EQ(Drain(), (std::vector<std::string>{"MOQ_Ornitone::Execute_Process() : ERROR: The script ran longer "
                                                     "than its budget of 5 ms and was stopped.",
                                                     "Execute_Process() failed."}));
        EXPECT_EQ(kernel.getLastExecuteSuccess(), -1);
    }
}

// The same for every script the plug-in ships: taken over, created and run for its
// first cycles without a heap call.
TEST_F(KernelRarePaths, ShippedScriptsAreTakenOverWithoutAHeapCall) {
    std::vector<std::filesystem::path> scripts;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::getenv("MOQ_RESOURCES_DIR")))
        if (e.is_regular_file() && e.path().extension() == ".as") scripts.push_back(e.path());
    ASSERT_GE(scripts.size(), 7u);
    const long fallbacks = ScriptMemoryPool::heapFallbacks();
    int64_t start = 0;
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.string());
        kernel.loadScript(script.c_str());
        Drain();
        moqtest::RealtimeGuard guard;
        for (int i = 0; i < 4; ++i) RenderPlain(start += 128);
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        EXPECT_EQ(kernel.getLastExecuteSuccess(), 0);
        Drain();
    }
    EXPECT_EQ(ScriptMemoryPool::heapFallbacks(), fallbacks);
}

// Loads and saves queue each with its own path, and a path too long to keep is
// refused with its line, without a heap call.
TEST_F(KernelRarePaths, CommandsKeepTheirOwnPathsWithoutAHeapCall) {
    ASSERT_EQ(Load("string longPath;\n"
                   "void onCreate() { for (int i = 0; i < 500; i++) longPath += 'xxxxxxxxxx'; }\n"
                   "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() {\n"
                   "  au.loadSequencer('/m/a.mid'); au.saveRecorder('/r/one.mid');\n"
                   "  au.saveRecorder(longPath); au.saveRecorder('/r/two.mid'); au.startSequencer();\n"
                   "}\n"),
              0);
    using Popped = std::pair<std::string, std::string>;
    std::vector<Popped> popped;
    popped.reserve(32 * 4 + 16);
    const auto popAll = [&] {
        while (const char* command = kernel.popScriptMessageQueueLocked()) {
            const char* path = kernel.poppedPathLocked();
            popped.emplace_back(command, path ? path : "-");
        }
    };
    for (int i = 0; i < 4; ++i) {
        RenderPlain(i * 128);
        popAll();
    }
    Drain();
    popped.clear();
    moqtest::RealtimeGuard guard;
    for (int i = 4; i < 36; ++i) {
        RenderPlain(i * 128);
        guard.disarm(); // the test's own copies of what was popped are not the kernel's
        popAll();
        guard.arm();
    }
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    ASSERT_EQ(popped.size(), 32u * 4);
    EXPECT_EQ((std::vector<Popped>(popped.begin(), popped.begin() + 4)),
              (std::vector<Popped>{{"SEQUENCER_LOAD", "/m/a.mid"},
                                   {"RECORDER_SAVE", "/r/one.mid"},
                                   {"RECORDER_SAVE", "/r/two.mid"},
                                   {"SEQUENCER_START", "-"}}));
    const auto lines = Drain();
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "MOQ_Ornitone::au.saveRecorder() : ERROR: The command for '" + std::string(64, 'x') +
                            "…' was refused: the path is longer than 4095 bytes.");
}

// A command keeps the script that queued it: one taken over after that script's cycle,
// before the command is popped (later in the same render call), is not its owner.
TEST_F(KernelRarePaths, ACommandKeepsTheScriptThatQueuedIt) {
    const std::string body = "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n";
    ASSERT_EQ(Load("void onCreate() {}\n" + body + "void onProcess() { au.startRecorder(); }\n"), 0);
    const uint64_t starter = kernel.scriptRunLocked();
    RenderPlain(0);
    ASSERT_EQ(Load("void onCreate() { au.stopRecorder(); }\n" + body + "void onProcess() {}\n"), 0);
    ASSERT_NE(kernel.scriptRunLocked(), starter);
    std::vector<std::pair<std::string, bool>> popped; // each command, and whether the starter queued it
    while (const char* command = kernel.popScriptMessageQueueLocked())
        popped.emplace_back(command, kernel.poppedScriptRunLocked() == starter);
    EXPECT_EQ(popped, (std::vector<std::pair<std::string, bool>>{{"RECORDER_START", true}, {"RECORDER_STOP", false}}));
}

TEST_F(KernelRarePaths, ANewScriptWaitsForAFreeRetiredSlotRatherThanFreeingOnTheRenderThread) {
    const auto version = [](int n) {
        return "void onCreate() { au.print('created " + std::to_string(n) +
               "'); }\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\nvoid onProcess() { au.print('v ' + " +
               std::to_string(n) + "); }\n";
    };
    kernel.holdRetiredEngines(true); // nobody finalises the replaced engines meanwhile
    // Each new script, taken over by a render call, leaves the one it replaces in a slot.
    int n = 0;
    while (kernel.getRetiredEngineCount() < 8) {
        ASSERT_LT(n, 16);
        ++n;
        const std::string path = Script(version(n), "v" + std::to_string(n) + ".as");
        kernel.loadScript(path.c_str());
        Render(128, n * 128);
        ASSERT_FALSE(kernel.getLoadPending());
    }
    for (int i = 0; i < 16; ++i) Render(128, (n + 1 + i) * 128); // the running script's first cycles
    const std::string path = Script(version(++n), "last.as");
    kernel.loadScript(path.c_str());
    Drain();
    n += 16;
    moqtest::RealtimeGuard guard;
    for (int i = 0; i < 4; ++i) RenderPlain((n + i) * 128);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_TRUE(kernel.getLoadPending());
    EXPECT_EQ(Drain(), std::vector<std::string>(4, "v 8")); // the running script goes on

    // Once another thread has finalised the replaced engines, the next call takes it over.
    kernel.holdRetiredEngines(false);
    Drain();
    EXPECT_EQ(kernel.getRetiredEngineCount(), 0u);
    Render(128, (n + 4) * 128);
    EXPECT_FALSE(kernel.getLoadPending());
    EXPECT_EQ(Drain(), std::vector<std::string>{"created 9"});
}

TEST_F(KernelRarePaths, HostEventsDroppedWhileTheEngineWasBusyAreSaidOnce) {
    // Counts, in lines short enough to need no heap call of their own.
    ASSERT_EQ(Load("void onCreate() {}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n"
                   "void onMIDIEvents() {\n  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
                   "  if (m.length() > 0) au.print('midi ' + m.length() + ' ' + int(m[0].data1) + ' ' + int(m[0].data2));\n}\n"),
              0);
    for (int i = 0; i < 16; ++i) RenderPlain(i * 128);
    Drain();
    constexpr size_t KEPT = MOQ_Ornitone_Extension_DSPKernel::DEFERRED_EVENT_COUNT;
    EventList first, second;
    for (size_t i = 0; i < KEPT + 76; ++i) first.midi(128, {0xB0, 1, static_cast<uint8_t>(i % 128)});
    for (size_t i = 0; i < 24; ++i) second.midi(256, {0xB0, 2, static_cast<uint8_t>(i)});
    const AURenderEvent* firstHead = first.head();
    const AURenderEvent* secondHead = second.head();

    moqtest::CaptureStdout out;
    moqtest::RealtimeCounts busy, after;
    {
        auto hold = kernel.lockEngine(); // a host thread resetting, say
        std::thread render([&] {
            moqtest::RealtimeGuard guard;
            RenderPlain(128, firstHead);
            RenderPlain(256, secondHead);
            guard.disarm();
            busy = guard.counts();
            AngelScript::asThreadCleanup(); // the engine keeps data per thread that used it
        });
        render.join();
    }
    const long dropped = kernel.getDeferredDropCount();
    std::thread render([&] {
        moqtest::RealtimeGuard guard;
        RenderPlain(384); // delivers the kept events: room again
        RenderPlain(512);
        guard.disarm();
        after = guard.counts();
        AngelScript::asThreadCleanup();
    });
    render.join();
    const std::string console = out.finish();
    EXPECT_TRUE(busy.allZero()) << busy.describe();
    EXPECT_TRUE(after.allZero()) << after.describe();
    EXPECT_EQ(dropped, 76 + 24);
    const auto said = linesWith(console, "while the engine was busy");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "MOQ_Ornitone_Extension_DSPKernel: the events kept while the engine was busy were too many: "
                       "100 events were dropped.");
    // The first kept events reached the script in the cycle that delivered them.
    const auto lines = Drain();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "midi 256 1 0"); // its MIDI slots hold 256 a cycle
}

// A script that sends more in a cycle than its output slots hold: the first
// SLOT_COUNT leave, and one line a render call, however many cycles it ran, says how
// many were dropped; a call that dropped none says nothing. No heap call.
TEST_F(KernelRarePaths, MessagesPastTheScriptsOutputSlotsAreCountedOnceACall) {
    constexpr long SLOTS = static_cast<long>(MOQ_Ornitone_Extension_DSPKernel::SLOT_COUNT);
    struct Case {
        long perCycle; // messages the script sends in each cycle
    };
    for (const Case c : {Case{SLOTS}, Case{SLOTS + 1}, Case{300}, Case{100000}}) {
        SCOPED_TRACE(c.perCycle);
        ASSERT_EQ(Load("array<MIDIMessage> burst(" + std::to_string(c.perCycle) + ");\n"
                       "void onCreate() { for (uint i = 0; i < burst.length(); i++) { burst[i].data0 = 0xB0;"
                       " burst[i].data1 = 7; burst[i].data2 = uint8(i % 128); } }\n"
                       "void onMIDIEvents() { au.sendMIDIMessages(burst); }\n"
                       "void onParameterEvents() {}\nvoid onProcess() {}\n"),
                  0);
        long leaving = 0;
        midiOut = [&leaving](AUEventSampleTime, uint8_t, NSInteger, const uint8_t*) {
            ++leaving;
            return noErr;
        };
        for (int i = 0; i < 4; ++i) RenderPlain(i * 128);
        Drain();
        // Two events at distinct times cut each call into three cycles.
        constexpr int CALLS = 2;
        std::array<EventList, CALLS> cuts;
        std::array<const AURenderEvent*, CALLS> heads{};
        for (int i = 0; i < CALLS; ++i) {
            cuts[i].parameter(1024 + i * 128 + 32, 0, 0.5f);
            cuts[i].parameter(1024 + i * 128 + 64, 0, 0.25f);
            heads[i] = cuts[i].head();
        }
        const long droppedBefore = kernel.getMIDIOutputDropCount();
        leaving = 0;
        moqtest::CaptureStdout out;
        moqtest::RealtimeGuard guard;
        for (int i = 0; i < CALLS; ++i) RenderPlain(1024 + i * 128, heads[i]);
        guard.disarm();
        const std::string console = out.finish();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        const long perCall = 3 * (c.perCycle - SLOTS);
        EXPECT_EQ(leaving, CALLS * 3 * SLOTS);
        EXPECT_EQ(kernel.getMIDIOutputDropCount() - droppedBefore, CALLS * perCall);
        const auto said = linesWith(console, "output slots");
        if (perCall == 0) {
            EXPECT_TRUE(said.empty()) << console;
            continue;
        }
        const std::string line = "MOQ_Ornitone_Extension_DSPKernel: the script's MIDI output slots were full: " +
                                 std::to_string(perCall) + " messages were dropped.";
        EXPECT_EQ(said, std::vector<std::string>(CALLS, line));
    }
}

} // namespace
} // namespace kerneltest
