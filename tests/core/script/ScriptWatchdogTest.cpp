// A script call that never returns, or recurses without end, must not hold the
// render thread: the call ends within its budget, the script is switched off with
// one line naming the entry function and the budget, the audio passes through, a
// reset from another thread gets the engine back, and the next load runs normally.

#include "core/script/ScriptWatchdog.h"
#include "tests/core/KernelFixture.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <time.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kerneltest::KernelTest;

constexpr AUAudioFrameCount FRAMES = 256;
// At the kernel's 48 kHz, ten 256-frame segments are 53.3 ms: above the 50 ms floor.
constexpr auto CYCLE_BUDGET = 53333us;
constexpr auto CREATE_BUDGET = 300ms;
// Leeway for the watchdog's tick, the take-over around the call and a loaded
// (sanitized, two-core) machine: a call nobody stops would hold the thread for
// ever, so the bound only has to tell the two apart. How late a stop may come is
// not a wall-clock question on such a machine: the deadline a call is given is
// checked exactly below. The stopped line names the budget that ended the call. A
// reset also finalises the stopped script, which takes its own time: it only has
// to come back.
constexpr auto LEEWAY = 1500ms;
constexpr auto RESET_LEEWAY = 3000ms;

struct RunawayCase {
    const char* name;
    const char* source;
    const char* expectedLine; // after the ">: " prefix
    bool create;              // the runaway is the create call
};

const RunawayCase RUNAWAYS[] = {
    {"CreateLoops",
     "void onCreate() { while (true) {} }\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n",
     "MOQ_Ornitone::Execute_Create() : ERROR: The script ran longer than its budget of 300 ms and was stopped.", true},
    {"MIDIEventsLoops",
     "void onCreate() {}\nvoid onMIDIEvents() { int i = 0; while (true) { i++; } }\nvoid onParameterEvents() {}\n"
     "void onProcess() {}\n",
     "MOQ_Ornitone::Execute_MIDIEvents() : ERROR: The script ran longer than its budget of 53 ms and was stopped.",
     false},
    {"ParameterEventsLoops",
     "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() { for (;;) {} }\nvoid onProcess() {}\n",
     "MOQ_Ornitone::Execute_ParameterEvents() : ERROR: The script ran longer than its budget of 53 ms and was "
     "stopped.",
     false},
    // Writes the output first: what the stopped call left there must not reach the host.
    {"ProcessLoops",
     "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
     "void onProcess() {\n  array<float>@ o = au.getAudioOutput(0, 1);\n"
     "  for (uint i = 0; i < o.length(); i++) o[i] = 0.0;\n  au.writeSamples(o);\n  do {} while (true);\n}\n",
     "MOQ_Ornitone::Execute_Process() : ERROR: The script ran longer than its budget of 53 ms and was stopped.",
     false},
};

// The deadlines are read on the coarse clock: a call may end up to one of its steps
// before its budget has passed on a finer one.
std::chrono::nanoseconds coarseStep() {
    timespec res{};
    ::clock_getres(CLOCK_MONOTONIC_COARSE, &res);
    return std::chrono::seconds(res.tv_sec) + std::chrono::nanoseconds(res.tv_nsec);
}

// A call is given its budget from its start, no more and no less.
TEST(ScriptWatchdog, ACallsDeadlineIsItsBudgetFromItsStart) {
    ScriptWatchdog watchdog;
    for (const int64_t budget : {int64_t{1'000'000}, int64_t{53'333'333}, int64_t{300'000'000}, int64_t{20'000'000'000}}) {
        SCOPED_TRACE(budget);
        const int64_t before = ScriptWatchdog::nowNanos();
        const int64_t deadline = watchdog.callStarted(nullptr, budget);
        const int64_t after = ScriptWatchdog::nowNanos();
        EXPECT_GE(deadline, before + budget);
        EXPECT_LE(deadline, after + budget);
        watchdog.callEnded();
    }
}

// Only a call past its deadline reads as overdue, and as timed out when it ends.
TEST(ScriptWatchdog, OnlyACallPastItsDeadlineIsOverdue) {
    ScriptWatchdog watchdog;
    watchdog.callStarted(nullptr, 20'000'000'000);
    EXPECT_FALSE(ScriptWatchdog::runningCallOverdue());
    EXPECT_FALSE(watchdog.callEnded());

    const int64_t deadline = watchdog.callStarted(nullptr, 1'000'000);
    while (ScriptWatchdog::nowNanos() <= deadline) std::this_thread::yield();
    EXPECT_TRUE(ScriptWatchdog::runningCallOverdue());
    EXPECT_TRUE(watchdog.callEnded());
    EXPECT_FALSE(ScriptWatchdog::runningCallOverdue()); // outside a call
    EXPECT_EQ(watchdog.abortCount(), 0); // it watched no context
}

class ScriptWatchdogTest : public KernelTest, public ::testing::WithParamInterface<RunawayCase> {};

TEST_P(ScriptWatchdogTest, RunawayCallEndsInTimeAndTheHostStaysResponsive) {
    const RunawayCase& c = GetParam();
    kernel.setScriptCallBudgets(0ms, CREATE_BUDGET);
    const std::string path = Script(c.source);
    ASSERT_EQ(kernel.loadScript(path.c_str()), 0);

    // The render thread takes the script over (running its create call) and then
    // renders one script cycle; meanwhile another thread resets the kernel.
    Clock::duration renderTook{};
    std::thread render([&] {
        const auto start = Clock::now();
        Render(FRAMES, 0);
        if (!c.create) Render(FRAMES, FRAMES);
        renderTook = Clock::now() - start;
        AngelScript::asThreadCleanup();
    });
    std::this_thread::sleep_for(20ms);
    const auto resetStart = Clock::now();
    kernel.reset();
    const auto resetTook = Clock::now() - resetStart;
    render.join();

    const auto budget = c.create ? std::chrono::duration_cast<std::chrono::microseconds>(CREATE_BUDGET) : CYCLE_BUDGET;
    EXPECT_GE(renderTook, budget - coarseStep()); // not stopped before its time
    EXPECT_LT(renderTook, budget + LEEWAY);
    EXPECT_LT(resetTook, budget + RESET_LEEWAY);

    const std::vector<std::string> lines = Drain();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), c.expectedLine), 1) << ::testing::PrintToString(lines);
    if (c.create) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Script initialization failed."), lines.end());
    }
    EXPECT_EQ(kernel.getLastExecuteSuccess(), -1);
    for (int ch = 0; ch < 2; ++ch)
        for (AUAudioFrameCount i = 0; i < FRAMES; ++i) ASSERT_EQ(buffers.out[ch][i], buffers.in[ch][i]) << ch << "/" << i;

    // Switched off: the next cycles run no script.
    Render(FRAMES, 2 * FRAMES);
    EXPECT_EQ(Drain(), std::vector<std::string>{"Execute_Process() failed."});

    // A new load runs its script normally.
    EXPECT_EQ(Load("void onCreate() { au.print('again'); }\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() { au.print('cycle'); }\n"),
              0);
    Render(FRAMES, 3 * FRAMES);
    const std::vector<std::string> after = Drain();
    EXPECT_NE(std::find(after.begin(), after.end(), "cycle"), after.end()) << ::testing::PrintToString(after);
    EXPECT_EQ(kernel.getLastExecuteSuccess(), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, ScriptWatchdogTest, ::testing::ValuesIn(RUNAWAYS),
                         [](const auto& info) { return std::string(info.param.name); });

// The recursion ends as the engine's own stack overflow, not by the watchdog. The
// budget is generous so that a slow (sanitized, loaded) machine still sees the
// overflow first; the limit on the call depth is what ends the call.
TEST_F(KernelTest, UnboundedRecursionIsAStackOverflow) {
    constexpr auto RECURSION_BUDGET = 20000ms;
    kernel.setScriptCallBudgets(RECURSION_BUDGET, 0ms);
    ASSERT_EQ(Load("int deeper(int n) { return deeper(n + 1) + 1; }\n"
                   "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() { deeper(0); }\n"),
              0);
    const auto start = Clock::now();
    Render(FRAMES, 0);
    EXPECT_LT(Clock::now() - start, RECURSION_BUDGET);
    const std::vector<std::string> lines = Drain();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "MOQ_Ornitone::Execute_Process() : ERROR: The script failed with an exception."),
              lines.end());
    const bool overflow = std::any_of(lines.begin(), lines.end(),
                                      [](const std::string& l) { return l.find("Stack overflow") != std::string::npos; });
    EXPECT_TRUE(overflow) << ::testing::PrintToString(lines);
    EXPECT_EQ(kernel.getWatchdogAbortCount(), 0);
    EXPECT_EQ(kernel.getLastExecuteSuccess(), -1);
}

// A call that finishes within its budget is never disturbed, also when calls
// follow each other closely for many cycles. The budget leaves room for a test
// thread that a loaded machine does not schedule for a while: the watchdog
// measures wall-clock time.
TEST_F(KernelTest, CallsWithinTheirBudgetAreNeverAborted) {
    kernel.setScriptCallBudgets(500ms, 0ms);
    ASSERT_EQ(Load("void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() { int s = 0; for (int i = 0; i < 1000; i++) s += i; }\n"),
              0);
    for (int i = 0; i < 2000; ++i) Render(64, i * 64);
    EXPECT_EQ(kernel.getWatchdogAbortCount(), 0);
    EXPECT_EQ(kernel.getLastExecuteSuccess(), 0);
    EXPECT_EQ(Drain(), std::vector<std::string>{});
}

// Script code the library runs without the watchdog (global initialisers) is held to
// a deadline of its own: a library call there sees it as a watched call sees its
// budget, and only while the deadline lasts.
TEST(ScriptWatchdogDeadline, LibraryCallsSeeTheDeadlineOnlyWhileItLasts) {
    EXPECT_FALSE(ScriptWatchdog::runningCallOverdue());
    {
        const ScriptWatchdog::Deadline passed(ScriptWatchdog::nowNanos() - 1);
        EXPECT_TRUE(ScriptWatchdog::runningCallOverdue());
        {
            const ScriptWatchdog::Deadline later(ScriptWatchdog::nowNanos() + 3'600'000'000'000);
            EXPECT_FALSE(ScriptWatchdog::runningCallOverdue());
        }
        EXPECT_TRUE(ScriptWatchdog::runningCallOverdue());
    }
    EXPECT_FALSE(ScriptWatchdog::runningCallOverdue());
}

} // namespace
