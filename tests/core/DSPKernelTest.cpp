/*
 * Drives the DSP kernel through KernelFixture. Load builds a script, and Render runs one render
 * call of a frame count at a sample time with a host event list. Drain collects printed lines, and
 * sent collects MIDI handed to the host. The kernel cuts each buffer at event times into segments,
 * and the recording script's lines show each cycle taking MIDI, then parameters, then audio.
 * Events wait in 256 slots until a cycle runs, and commands wait in a queue of 128. A new script
 * builds on the loading thread and the render thread takes it over at a segment start.
 */
#include "tests/core/KernelFixture.h"

#include <angelscript.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <sstream>
#include <thread>

using namespace kerneltest;
using Lines = std::vector<std::string>;

// ---- segmentation -------------------------------------------------------------------------

struct SegmentationCase {
    // Names the instantiated test through the lambda at the end of INSTANTIATE_TEST_SUITE_P.
    const char* name;
    EventList events;
    Lines expected;
};

class SegmentationTest : public KernelTest, public ::testing::WithParamInterface<SegmentationCase> {};

TEST_P(SegmentationTest, CutsTheBufferAtEventTimes) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    // Each case renders 64 frames starting at sample 1000.
    Render(64, 1000, GetParam().events);
    EXPECT_EQ(Drain(), GetParam().expected);
}

// One uncut cycle: no MIDI, no parameters, and an audio call covering all 64 frames from 1000.
const Lines EMPTY_CYCLE_AT_1000 = {"midi 0", "params 0", "X @1000 n64"};

// An event at 1032 splits the 64 frames into 32 + 32, and events sharing 1016 make one cut and
// arrive together, 16 + 48. A late event at 900 or the immediate time arrives at the start with
// its time unchanged and makes no cut. A ramp arrives as a parameter event with its value. A MIDI
// event list is not handed over, yet still cuts at 1010, giving 10 + 54.
INSTANTIATE_TEST_SUITE_P(
    Kernel, SegmentationTest,
    ::testing::Values(
        SegmentationCase{"NoEvents", EventList(), EMPTY_CYCLE_AT_1000},
        SegmentationCase{"EventAtStart", EventList().midi(1000, {0x90, 60, 100}),
                         {"midi 1", "M 144 60 100 @1000", "params 0", "X @1000 n64"}},
        SegmentationCase{"LateEventHandledAtOnce", EventList().midi(900, {0x80, 60, 0}),
                         {"midi 1", "M 128 60 0 @900", "params 0", "X @1000 n64"}},
        SegmentationCase{"ImmediateEvent", EventList().midi(AUEventSampleTimeImmediate, {0xB0, 7, 1}),
                         {"midi 1", "M 176 7 1 @-4294967296", "params 0", "X @1000 n64"}},
        SegmentationCase{"MidBuffer", EventList().midi(1032, {0x90, 61, 90}),
                         {"midi 0", "params 0", "X @1000 n32", "midi 1", "M 144 61 90 @1032", "params 0",
                          "X @1032 n32"}},
        SegmentationCase{"SeveralAtOneTime",
                         EventList().midi(1016, {0x90, 60, 1}).midi(1016, {0x90, 64, 2}).parameter(1016, 5, 0.25f),
                         {"midi 0", "params 0", "X @1000 n16", "midi 2", "M 144 60 1 @1016", "M 144 64 2 @1016",
                          "params 1", "P 5 0.25 @1016", "X @1016 n48"}},
        SegmentationCase{"ParameterAndRamp",
                         EventList()
                             .parameter(1000, 3, 0.25f, AURenderEventType::ParameterRamp)
                             .parameter(1048, 4, 0.5f),
                         {"midi 0", "params 1", "P 3 0.25 @1000", "X @1000 n48", "midi 0", "params 1",
                          "P 4 0.5 @1048", "X @1048 n16"}},
        SegmentationCase{"EventListsAndUnknownTypesIgnored",
                         EventList().midi(1010, {0x90, 1, 1}, AURenderEventType::MIDIEventList),
                         {"midi 0", "params 0", "X @1000 n10", "midi 0", "params 0", "X @1010 n54"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KernelTest, EventsAtAndPastTheEndReachTheNextCycle) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    // 1064 is the first frame of the next buffer and 5000 lies far beyond it. Neither is handled
    // now; at the 1064 cycle both arrive in its first segment, the 5000 one early but with its own
    // time.
    Render(64, 1000, EventList().midi(1064, {0x90, 60, 1}).midi(5000, {0x90, 62, 2}));
    EXPECT_EQ(Drain(), EMPTY_CYCLE_AT_1000);
    Render(64, 1064);
    EXPECT_EQ(Drain(), (Lines{"midi 2", "M 144 60 1 @1064", "M 144 62 2 @5000", "params 0", "X @1064 n64"}));
}

TEST_F(KernelTest, ZeroFramesRenderNothingAndHandleNoEvent) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    // Zero frames run no cycle, and the parameter event is not applied either.
    Render(0, 1000, EventList().parameter(1000, 1, 0.5f));
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(kernel.getParameter(1), 0.0f);
}

// ---- input slots ----------------------------------------------------------------------------

TEST_F(KernelTest, OnlyMessagesOfOneToThreeBytesReachTheScript) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    EventList events;
    // Messages of 0 bytes, 4 bytes and a 6-byte exclusive are dropped. The 2-byte program change
    // and the 3-byte exclusive pass, so two messages arrive.
    events.midi(0, {}).midi(0, {0x90, 1, 2, 3}).midi(0, {0xF0, 1, 2, 3, 4, 0xF7}, AURenderEventType::MIDISysEx);
    events.midi(0, {0xC0, 5}).midi(0, {0xF0, 0x7E, 0xF7}, AURenderEventType::MIDISysEx);
    Render(16, 0, events);
    const Lines lines = Drain();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "midi 2");
    // Only the leading bytes are compared, so the test does not pin the printed third byte of a
    // 2-byte message.
    EXPECT_EQ(lines[1].substr(0, 6), "M 192 ");
    EXPECT_EQ(lines[2], "M 240 126 247 @0");
}

TEST_F(KernelTest, SlotsHoldTheFirst256UntilTheScriptRuns) {
    ASSERT_EQ(Load("void onCreate() {}\n"
                   "void onMIDIEvents() {\n"
                   "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
                   "  au.print('midi ' + m.length() + ' last ' + int(m[m.length() - 1].data1));\n"
                   "}\n"
                   "void onParameterEvents() { au.print('params ' + au.getParameterEvents().length()); }\n"
                   "void onProcess() {}\n"),
              0);
    kernel.setBypassed(true); // events pile up while no cycle runs
    EventList events;
    // 300 notes cycle through 0..127, and the 44 past the 256 slots are dropped, so the last kept
    // note is 255 % 128 = 127.
    for (int i = 0; i < 300; ++i) events.midi(0, {0x90, static_cast<uint8_t>(i % 128), 1});
    Render(16, 0, events);
    // 300 changes from this thread over 128 addresses; they too stop at 256 for the waiting cycle.
    for (int i = 0; i < 300; ++i) kernel.setParameter(static_cast<AUParameterAddress>(i % 128), 0.5f);
    Render(16, 16);
    EXPECT_TRUE(Drain().empty());
    kernel.setBypassed(false);
    Render(16, 32);
    EXPECT_EQ(Drain(), (Lines{"midi 256 last 127", "params 256"})); // message 255 is the last
}

TEST_F(KernelTest, FullParameterSlotsCoalescePerAddressSoTheLastValueSetArrives) {
    // Sixteen events a line: a line each would overrun the print queue.
    ASSERT_EQ(Load("void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onProcess() {}\n"
                   "void onParameterEvents() {\n"
                   "  array<ParameterEvent>@ p = au.getParameterEvents();\n"
                   "  string line;\n"
                   "  for (uint i = 0; i < p.length(); i++) {\n"
                   "    line += ' P ' + p[i].address + ' ' + p[i].value;\n"
                   "    if (i % 16 == 15 || i + 1 == p.length()) { au.print(line); line = ''; }\n"
                   "  }\n"
                   "}\n"),
              0);
    kernel.setBypassed(true); // events pile up while no cycle runs
    // Each value is the order in which it was set: from other threads, past the
    // inbox's room, then from the host's render list, past the slots' room.
    int order = 0;
    // Phase one, from this thread: values 0..299 go to address order % 128, so an address a gets
    // a, a + 128 and, for a < 44, a + 256.
    for (; order < 300; ++order) kernel.setParameter(static_cast<AUParameterAddress>(order % 128), float(order));
    Render(16, 0);
    EventList events;
    // Phase two, from the render list: values 300..399 go to the seven addresses 0..6, more than
    // the slots have room for.
    for (; order < 400; ++order) events.parameter(16, static_cast<AUParameterAddress>(order % 7), float(order));
    Render(16, 16, events);
    kernel.setBypassed(false);
    Render(16, 32);

    std::map<int, float> last;
    float previous = -1.0f;
    int count = 0;
    for (const std::string& line : Drain()) {
        std::istringstream in(line);
        std::string p;
        int address = 0;
        float value = 0.0f;
        // Each line holds up to sixteen triples of P, address, value.
        while (in >> p >> address >> value) {
            ++count;
            // Values were set in increasing order, so delivery must keep them increasing.
            EXPECT_GT(value, previous) << "events out of order";
            previous = value;
            last[address] = value;
        }
    }
    // 256 events arrive in all, and every one of the 128 addresses is among them.
    EXPECT_EQ(count, 256);
    ASSERT_EQ(last.size(), 128u);
    for (int a = 0; a < 128; ++a) {
        // Each address ends at the latest value set for it. Address 3 ends at 395, the last of
        // 300..399 with 395 % 7 = 3. Address 10 ends at 266 = 256 + 10, and address 50 at 178 =
        // 128 + 50, since 306 was never set.
        const int expected = a < 7 ? 399 - (399 - a) % 7 : (a < 44 ? 256 + a : 128 + a);
        EXPECT_EQ(last[a], float(expected)) << "address " << a;
    }
}

TEST_F(KernelTest, ParameterAddressesStopAt127) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    kernel.setParameter(127, 0.75f);
    // Address 128 is ignored and reads 0, and the render-list event for address 200 never reaches
    // the script.
    kernel.setParameter(128, 0.5f);
    EXPECT_EQ(kernel.getParameter(127), 0.75f);
    EXPECT_EQ(kernel.getParameter(128), 0.0f);
    Render(16, 2000, EventList().parameter(2000, 200, 0.5f));
    // A change from another thread carries the boundary at which it was drained.
    EXPECT_EQ(Drain(), (Lines{"midi 0", "params 1", "P 127 0.75 @2000", "X @2000 n16"}));
}

// ---- pass-through -----------------------------------------------------------------------------

TEST_F(KernelTest, ScriptThatWritesNothingPassesAudioThrough) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    // A note at 20 cuts the buffer in two, yet both channels still equal the input across all 64
    // frames.
    Render(64, 0, EventList().midi(20, {0x90, 1, 1}));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i) ASSERT_EQ(buffers.out[c][i], buffers.in[c][i]) << c << ":" << i;
    // Frames past the 64 rendered stay untouched.
    EXPECT_EQ(buffers.out[0][64], 0.0f);
}

TEST_F(KernelTest, InPlaceBuffersAreNotCopiedAndStillRunTheCycle) {
    ASSERT_EQ(Load("void onCreate() {}\n"
                   "void onProcess() {\n"
                   "  array<float>@ o = au.getAudioOutput(0, 0);\n"
                   "  for (uint i = 0; i < o.length(); i++) o[i] = o[i] * 2;\n"
                   "  au.writeSamples(o);\n"
                   "}\n"),
              0);
    // Input and output lists are the same buffers, so the kernel copies nothing and the script
    // doubles the input samples where they lie.
    kernel.setBuffers(buffers.inList.list(), buffers.inList.list(), 0);
    const float before = buffers.in[0][3];
    Render(32, 0);
    EXPECT_EQ(buffers.in[0][3], before * 2);
    // The separate output buffer is never written.
    EXPECT_EQ(buffers.out[0][3], 0.0f);
}

TEST_F(KernelTest, MonoOrBypassedCopiesButRunsNoScript) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    // Bypassed: the input is copied, but no script line appears.
    kernel.setBypassed(true);
    Render(32, 0);
    EXPECT_EQ(buffers.out[1][5], buffers.in[1][5]);
    EXPECT_TRUE(Drain().empty());

    kernel.setBypassed(false);
    // Switched to one channel at 44.1 kHz. Drain discards the lines so far, and the right output
    // is zeroed so a stray copy would show.
    kernel.init(1, 44100.0);
    Drain();
    buffers.out[1].assign(StereoBuffers::CAPACITY, 0.0f);
    Render(32, 32);
    EXPECT_EQ(buffers.out[0][1], buffers.in[0][1]);
    // Mono copies the left channel only and still runs no script.
    EXPECT_EQ(buffers.out[1][1], 0.0f);
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(kernel.getSamplerate(), 44100.0f);
}

TEST_F(KernelTest, ChannelLoopsStopAtTheShorterBufferList) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    AudioBufferListStorage one(1);
    // An output list of a single buffer of 4096 floats, 4096 × 4 bytes.
    one.list()->mBuffers[0] = AudioBuffer{1, 4096 * 4, buffers.out[0].data()};
    kernel.setBuffers(buffers.inList.list(), one.list(), 0);
    Render(32, 0);
    // The copy covers channel 0 only, the length of the shorter list.
    EXPECT_EQ(buffers.out[0][1], buffers.in[0][1]);
    EXPECT_TRUE(Drain().empty()); // a stereo cycle needs two output buffers
}

// ---- failing scripts ------------------------------------------------------------------------

TEST_F(KernelTest, FailingProcessSwitchesTheScriptOffAfterSendingItsMIDI) {
    ASSERT_EQ(Load("void onCreate() {}\n"
                   "void onMIDIEvents() {}\n"
                   "void onParameterEvents() {}\n"
                   "int onProcess() {\n"
                   "  array<MIDIMessage> m(1);\n"
                   "  m[0].data0 = 0x90; m[0].data1 = 60; m[0].data2 = 1; m[0].sampletime = 7;\n"
                   "  au.sendMIDIMessages(m);\n"
                   "  return 1;\n"
                   "}\n"),
              0);
    // onProcess returns 1, which fails the call, but the note it sent during that call still
    // reaches the host.
    Render(16, 0);
        ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(kernel.getLastExecuteSuccess(), 1);
    for (int segment = 1; segment <= 12; ++segment) {
        Render(16, segment * 16);
        const Lines lines = Drain();
        // The failure line appears for segments 1 to 10 and then no more, and the error count
        // stays at 10.
        EXPECT_EQ(lines, segment <= 10 ? Lines{"Execute_Process() failed."} : Lines{}) << segment;
    }
    EXPECT_EQ(kernel.getErrorCount(), 10);
    // The switched-off script sends nothing further.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(KernelTest, ScriptThatFailsToBuildIsOff) {
    EXPECT_NE(Load("void onCreate() { this does not compile }\n"), 0);
    // A script whose onCreate returns 3 is loaded directly; _loadScript hands back that 3 and
    // reports the initialisation as failed.
    const std::string path = Script("int onCreate() { return 3; }\nvoid onProcess() {}\n", "three.as");
    kernel.loadScript(path.c_str());
    EXPECT_EQ(kernel._loadScript(nullptr), 3);
    const Lines lines = Drain();
    EXPECT_EQ(lines.back(), "Script initialization failed.");
    // The script is then off, so the next render reports a failed process call.
    Render(16, 0);
    EXPECT_EQ(Drain(), Lines{"Execute_Process() failed."});
}

TEST_F(KernelTest, ResetFinalisesTheEngineAndTheScriptStaysOff) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    // After reset the first render prints nothing, and the second reports a failed process call.
    kernel.reset();
    Render(16, 0);
    EXPECT_TRUE(Drain().empty()); // the cycle finds no engine
    Render(16, 16);
    EXPECT_EQ(Drain(), Lines{"Execute_Process() failed."});
}

// ---- MIDI output ------------------------------------------------------------------------------

TEST_F(KernelTest, ScriptMIDIReachesTheHostInOrderWithItsLength) {
    ASSERT_EQ(Load("void onCreate() {}\n"
                   "void add(array<MIDIMessage>@ m, uint8 a, uint8 b, uint8 c, int64 t) {\n"
                   "  MIDIMessage x; x.data0 = a; x.data1 = b; x.data2 = c; x.sampletime = t; m.insertLast(x);\n"
                   "}\n"
                   "void onMIDIEvents() {\n"
                   "  array<MIDIMessage> m;\n"
                   "  add(m, 0x90, 60, 100, au.getSampleTime() + 3);\n"
                   "  add(m, 0xC0, 5, 0, au.getSampleTime());\n"
                   "  add(m, 0xF8, 0, 0, au.getSampleTime() + 1);\n"
                   "  add(m, 0xF0, 0xF7, 0, au.getSampleTime() + 2);\n"
                   "  au.sendMIDIMessages(m);\n"
                   "}\n"
                   "void onProcess() {}\n"),
              0);
    // Messages reach the host in the order the script sent them, not sorted by time: 483 comes
    // before 480.
    Render(16, 480);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].time, 483);
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0x90, 60, 100}));
    EXPECT_EQ(sent[1].time, 480);
    EXPECT_EQ(sent[1].bytes, (std::vector<uint8_t>{0xC0, 5}));
    // The length comes from the status byte: three bytes for note on, two for program change, one
    // for F8, and an exclusive up to its F7.
    EXPECT_EQ(sent[2].bytes, (std::vector<uint8_t>{0xF8}));
    EXPECT_EQ(sent[3].bytes, (std::vector<uint8_t>{0xF0, 0xF7})) << "an exclusive message ends at its F7";
    for (const SentMIDI& m : sent) EXPECT_EQ(m.cable, 0);

    // The slots were emptied: without a block the next cycle's messages are discarded.
    AudioTimeStamp ts{};
    kernel.processWithEvents(ts, 16, nullptr, nullptr);
    Render(16, 496);
    // The total is 4 + 4 = 8. Had the discarded cycle's messages stayed in the slots, this render
    // would have sent more than four.
    EXPECT_EQ(sent.size(), 8u);
}

// ---- loading and the command queue --------------------------------------------------------

TEST_F(KernelTest, LoadIsBuiltAtOnceAndTakenOverAtTheNextSegment) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    const std::string path = Script(RECORDING_SCRIPT, "second.as");
    moqtest::CaptureStdout out;
    // loadScript builds the new script on this thread, prints the path, and marks a take-over
    // pending without running the script.
    EXPECT_EQ(kernel.loadScript(path.c_str()), 0);
    EXPECT_EQ(out.finish(), "We are about to execute a script at: '" + path + "'\n");
    EXPECT_EQ(kernel.getCurrentScript(), path);
    EXPECT_TRUE(kernel.getLoadPending());

    std::thread render([&] {
        Render(16, 0, EventList().midi(8, {0x90, 1, 1}));
        EXPECT_EQ(AngelScript::asThreadCleanup(), 0); // the engine keeps data per thread that used it
    });
    render.join();
    // The first segment took the built script over instead of a cycle; the second ran a cycle.
    EXPECT_EQ(Drain(), (Lines{"created", "midi 1", "M 144 1 1 @8", "params 0", "X @8 n8"}));
    EXPECT_FALSE(kernel.getLoadPending());
}

TEST_F(KernelTest, NullPathStopsTheScriptUntilTheNextLoad) {
    ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
    // A null path answers -1, forgets the current script and switches the running one off.
    EXPECT_EQ(kernel.loadScript(nullptr), -1);
    EXPECT_EQ(kernel.getCurrentScript(), std::nullopt);
    Render(16, 0);
    EXPECT_EQ(Drain(), Lines{"Execute_Process() failed."});
}

// Scales the left output by the given factor; `extra` goes before the entry functions.
std::string GainScript(const std::string& factor, const std::string& extra = "") {
    // The factor is pasted into the script as text, so "0.25" makes the loop compute o[i] * 0.25.
    return extra + "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() {\n"
                   "  array<float>@ o = au.getAudioOutput(0, 0);\n"
                   "  for (uint i = 0; i < o.length(); i++) o[i] = o[i] * " +
           factor + ";\n  au.writeSamples(o);\n}\n";
}

// The two lines that say a script is off: a failed process call or a failed initialisation.
bool IsFailureLine(const std::string& line) {
    return line == "Execute_Process() failed." || line == "Script initialization failed.";
}

TEST_F(KernelTest, FailedBuildLeavesTheRunningScriptRunningWithOnlyTheCompilersLines) {
    // A plain typo, and one in a default argument that the compiler meets where it makes a value.
    const char* const brokenTexts[] = {
        "void onCreate() { this does not compile }\n",
        "class D { int v; D(int a = nosuch) { v = a; } }\nD d;\nvoid onCreate() {}\n",
    };
    for (const char* text : brokenTexts) {
        ASSERT_EQ(Load(RECORDING_SCRIPT), 0);
        Drain();
        const std::string broken = Script(text, "broken.as");
        // A broken build still answers 0 and prints only the compiler's lines, while the running
        // recording script goes on for both renders.
        EXPECT_EQ(kernel.loadScript(broken.c_str()), 0);
        const Lines compiler = Drain();
        EXPECT_FALSE(compiler.empty());
        EXPECT_TRUE(std::none_of(compiler.begin(), compiler.end(), IsFailureLine));
        Render(16, 0);
        Render(16, 16);
        EXPECT_EQ(Drain(), (Lines{"midi 0", "params 0", "X @0 n16", "midi 0", "params 0", "X @16 n16"})) << text;
        // The host learns that the script it asked for did not build; its path stays for the editor.
        EXPECT_EQ(kernel.getScriptRunState(), ScriptRunState::NotBuilt);
        EXPECT_EQ(kernel.getCurrentScript(), broken);
    }
}

// A script that is not running is replaced by a failed build, which then says so.
TEST_F(KernelTest, FailedBuildWithNoScriptRunningSwitchesTheScriptOff) {
    const std::string broken = Script("void onCreate() { this does not compile }\n", "broken.as");
    // _loadScript takes over the failed build, answering -1 and printing the initialisation
    // failure as its last line.
    kernel.loadScript(broken.c_str());
    EXPECT_EQ(kernel._loadScript(nullptr), -1);
    EXPECT_EQ(Drain().back(), "Script initialization failed.");
}

// One thread renders without pause while another loads a large script, a broken one
// and a small one in turn. Every buffer is either the running script's (gain 0.5 or
// 0.25) or the one segment of a take-over (passed through, gain 1): the running script
// goes on while the next one builds, and nothing says it failed.
TEST_F(KernelTest, LoadsWhileRenderingKeepTheRunningScriptUntilTheNewOneIsTakenOver) {
    // On a loaded machine the render thread may be off its core longer than a cycle's
    // budget of ten 64-frame buffers; what is checked here is the take-over, not the watchdog.
    kernel.setScriptCallBudgets(std::chrono::milliseconds(60000), std::chrono::milliseconds(60000));
    std::string functions;
    // 2000 small functions make the large script slow to build, so renders run during its build.
    for (int i = 0; i < 2000; ++i)
        functions += "int f" + std::to_string(i) + "(int x) { return x + " + std::to_string(i) + "; }\n";
    const std::string large = Script(GainScript("0.25", functions), "large.as");
    const std::string small = Script(GainScript("0.5"), "small.as");
    const std::string broken = Script("void onCreate() { this does not compile }\n", "broken.as");
    ASSERT_EQ(Load(GainScript("0.5")), 0);

    std::atomic<bool> done{false}, building{false};
    std::atomic<long> rendered{0}, renderedWhileBuilding{0}, takeOvers{0}, unexpected{0};
    std::thread render([&] {
        for (int64_t t = 0; !done.load(); t += 64) {
            const bool before = building.load();
            Render(64, t);
            // Sample 10 of the left channel shows which script rendered: gain 0.5 or 0.25, or 1
            // for a take-over segment passed through.
            const float ratio = buffers.out[0][10] / buffers.in[0][10];
            if (ratio == 1.0f)
                ++takeOvers;
            else if (ratio != 0.5f && ratio != 0.25f)
                ++unexpected;
            // Counts renders that began and ended while a load was building.
            if (before && building.load()) ++renderedWhileBuilding;
            ++rendered;
        }
        AngelScript::asThreadCleanup();
    });
    Lines lines;
    int goodLoads = 0, brokenLoads = 0;
    const std::string order[] = {large, broken, small, broken};
    // At least one round of the four loads, then more rounds up to 40 loads, until 20 renders have
    // overlapped a build.
    for (int i = 0; i < 4 || (renderedWhileBuilding.load() < 20 && i < 40); ++i) {
        const std::string& path = order[i % 4];
        building = true;
        EXPECT_EQ(kernel.loadScript(path.c_str()), 0);
        building = false;
        (path == broken ? brokenLoads : goodLoads)++;
        while (kernel.getLoadPending()) std::this_thread::yield(); // the render thread decides
        for (Lines more = Drain(); !more.empty(); more = Drain()) lines.insert(lines.end(), more.begin(), more.end());
    }
    // Eight more renders run so the last take-over is followed by ordinary cycles.
    for (const long until = rendered.load() + 8; rendered.load() < until;) std::this_thread::yield();
    done = true;
    render.join();
    for (Lines more = Drain(); !more.empty(); more = Drain()) lines.insert(lines.end(), more.begin(), more.end());

    EXPECT_EQ(unexpected.load(), 0);
    // Each good load is taken over in exactly one segment; a broken one in none.
    EXPECT_EQ(takeOvers.load(), goodLoads);
    EXPECT_GT(renderedWhileBuilding.load(), 0);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), IsFailureLine), 0);
    // Each broken load prints one compile error line and nothing that reports a failure.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "MOQ_Ornitone::SetupScript() : ERROR while compiling the script."),
              brokenLoads);
    EXPECT_EQ(kernel.getLastExecuteSuccess(), 0);
}

// The stop a null path asks for takes effect at the next segment start, so a cycle
// that was running when it came cannot switch the script back on.
TEST_F(KernelTest, NullPathIsNotUndoneByACycleThatWasRunning) {
    kernel.setScriptCallBudgets(std::chrono::milliseconds(60000), std::chrono::milliseconds(0));
    ASSERT_EQ(Load("void onCreate() {}\n"
                   "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() { au.print('inside'); for (int i = 0; i < 3000000; i++) {} }\n"),
              0);
    std::thread render([&] {
        Render(16, 0);
        AngelScript::asThreadCleanup();
    });
    // Waits until the script prints inside, so the null path below arrives while that cycle is
    // running.
    for (bool inside = false; !inside;)
        if (const char* line = kernel.popPrintedString()) inside = std::string(line).find("inside") != std::string::npos;
    EXPECT_EQ(kernel.loadScript(nullptr), -1);
    render.join();
    Render(16, 16);
    // The stop holds: the next render reports the failed call instead of the cycle turning the
    // script back on.
    EXPECT_EQ(Drain(), Lines{"Execute_Process() failed."});
    EXPECT_NE(kernel.getLastExecuteSuccess(), 0);
}

// Each command keeps the path it came with: two loads or two saves in one cycle
// are two commands with two paths, in the order the script sent them.
TEST_F(KernelTest, CommandsQueueInOrderEachWithItsOwnPath) {
    EXPECT_EQ(kernel.getPoppedPath(), std::nullopt);
    ASSERT_EQ(Load("void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() {\n"
                   "  au.loadSequencer('/m/a.mid'); au.startSequencer(); au.stopSequencer();\n"
                   "  au.loadSequencer('/m/b.mid');\n"
                   "  au.startRecorder(); au.stopRecorder();\n"
                   "  au.saveRecorder('/proc/nope/y.mid'); au.saveRecorder('take5.mid'); au.saveRecorder('');\n"
                   "}\n"),
              0);
    Render(16, 0);
    using Popped = std::pair<std::string, std::optional<std::string>>;
    // getPoppedPath reads the path of the command just popped. Commands without a path give
    // nullopt, while '' gives an empty path, a different thing.
    std::vector<Popped> popped;
    while (const char* command = kernel.popScriptMessageQueue()) popped.emplace_back(command, kernel.getPoppedPath());
    EXPECT_EQ(popped, (std::vector<Popped>{{"SEQUENCER_LOAD", "/m/a.mid"},
                                           {"SEQUENCER_START", std::nullopt},
                                           {"SEQUENCER_STOP", std::nullopt},
                                           {"SEQUENCER_LOAD", "/m/b.mid"},
                                           {"RECORDER_START", std::nullopt},
                                           {"RECORDER_STOP", std::nullopt},
                                           {"RECORDER_SAVE", "/proc/nope/y.mid"},
                                           {"RECORDER_SAVE", "take5.mid"},
                                           {"RECORDER_SAVE", ""}}));
    // Paths are queued as given: '/proc/nope/y.mid' is not checked, so no line is printed.
    EXPECT_EQ(Drain(), Lines{});
}

// The queue keeps 128 commands, each with a path of up to 4095 bytes; a command past
// that, or a longer path, is refused with one line of its own, and the rest keep theirs.
TEST_F(KernelTest, QueueHolds128CommandsWithTheirPathsAndRefusesTheRestWithALineEach) {
    // 4095 bytes is the longest path kept. '/' + longest is 4096 bytes and is refused at once,
    // taking no queue place.
    const std::string longest(4095, 'p');
    ASSERT_EQ(Load("void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                   "void onProcess() {\n"
                   "  string longest = '" + longest + "';\n"
                   "  au.saveRecorder('/' + longest);\n" // 4096 bytes: refused
                   "  for (int i = 0; i < 127; i++) au.loadSequencer(i == 0 ? longest : '/p' + i);\n"
                   "  au.saveRecorder('/last.mid');\n"
                   "  au.saveRecorder('/one-too-many.mid'); au.startSequencer();\n"
                   "}\n"),
              0);
    Render(16, 0);
    std::vector<std::pair<std::string, std::string>> popped;
    while (const char* command = kernel.popScriptMessageQueue())
        popped.emplace_back(command, kernel.getPoppedPath().value_or("(none)"));
    // 127 loads and '/last.mid' fill the 128 places, and the two commands after them are dropped.
    ASSERT_EQ(popped.size(), 128u);
    EXPECT_EQ(popped[0], (std::pair<std::string, std::string>{"SEQUENCER_LOAD", longest}));
    for (int i = 1; i < 127; ++i) EXPECT_EQ(popped[i].second, "/p" + std::to_string(i));
    EXPECT_EQ(popped[127], (std::pair<std::string, std::string>{"RECORDER_SAVE", "/last.mid"}));
    EXPECT_EQ(kernel.popScriptMessageQueue(), nullptr);
    // The refusal line quotes only the first 64 bytes of the path, '/' and 63 'p's, then an
    // ellipsis.
    EXPECT_EQ(Drain(), (Lines{"MOQ_Ornitone::au.saveRecorder() : ERROR: The command for '/" + longest.substr(0, 63) +
                                  "…' was refused: the path is longer than 4095 bytes.",
                              "MOQ_Ornitone::au.saveRecorder() : ERROR: The command for '/one-too-many.mid' was "
                              "dropped: the script sent more than 128 commands before the unit could carry them out.",
                              "MOQ_Ornitone::au.startSequencer() : ERROR: The command was dropped: the script sent "
                              "more than 128 commands before the unit could carry them out."}));
    // Emptied, the queue takes the next cycle's commands, in order.
    Render(16, 16);
    EXPECT_STREQ(kernel.popScriptMessageQueue(), "SEQUENCER_LOAD");
    EXPECT_EQ(kernel.getPoppedPath(), longest);
    EXPECT_STREQ(kernel.popScriptMessageQueue(), "SEQUENCER_LOAD");
    EXPECT_EQ(kernel.getPoppedPath(), "/p1");
    // The same script runs again, so its three refusal lines come back too.
    EXPECT_EQ(Drain().size(), 3u);
}

TEST_F(KernelTest, CallbackWithoutContextOrArgumentChangesNothing) {
    // A null context does nothing, and a null argument queues the command with no path. An unknown
    // command name is queued with its path like any other.
    MOQ_Ornitone_Extension_DSPKernel::scriptEngineCallback(nullptr, "SEQUENCER_LOAD", "/x");
    MOQ_Ornitone_Extension_DSPKernel::scriptEngineCallback(&kernel, "SEQUENCER_LOAD", nullptr);
    MOQ_Ornitone_Extension_DSPKernel::scriptEngineCallback(&kernel, "ANYTHING", "/y");
    EXPECT_STREQ(kernel.popScriptMessageQueue(), "SEQUENCER_LOAD");
    EXPECT_EQ(kernel.getPoppedPath(), std::nullopt);
    EXPECT_STREQ(kernel.popScriptMessageQueue(), "ANYTHING");
    EXPECT_EQ(kernel.getPoppedPath(), "/y");
    EXPECT_EQ(kernel.popScriptMessageQueue(), nullptr);
}

TEST_F(KernelTest, ScriptParametersAreExportedWhileTheEngineLives) {
    // No engine yet, so no parameters to export.
    EXPECT_EQ(kernel.getScriptParameters(), nullptr);
    ASSERT_EQ(Load("void onCreate() {\n"
                   "  array<Parameter>@ p = au.getParameters();\n"
                   "  p[2].name = 'Cutoff'; p[2].value = 0.5;\n"
                   "}\nvoid onProcess() {}\n"),
              0);
    const ScriptParameterStruct* all = kernel.getScriptParameters();
    ASSERT_NE(all, nullptr);
    EXPECT_STREQ(all[2]._name, "Cutoff");
    EXPECT_EQ(all[2]._value, 0.5f);
    // The exported array runs to address 127; 200 is past it and answers null.
    EXPECT_EQ(all[127]._address, 127);
    EXPECT_EQ(kernel.getScriptParameter(200), nullptr);
    ASSERT_NE(kernel.getScriptParameter(2), nullptr);
    EXPECT_STREQ(kernel.getScriptParameter(2)->_name, "Cutoff");
}
