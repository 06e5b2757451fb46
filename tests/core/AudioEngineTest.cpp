// The audio engine object as scripts and the kernel see it: values, parameters,
// event arrays, audio arrays, commands and the print queue.

#include "tests/core/script/ScriptHostFixture.h"
#include "platform/dispatch/RunLoop.h"

#include <memory>
#include <utility>

using moqtest::CaptureStdout;

namespace {

// Pops until the queue answers null, copying each record into a string of its own. Records come
// out in slot order, which is not always the order they were printed in.
std::vector<std::string> PopAll(AudioEngine& au) {
    std::vector<std::string> lines;
    while (const char* line = au.PopPrintedString()) lines.emplace_back(line);
    return lines;
}

} // namespace

// ---- print queue ---------------------------------------------------------------------

TEST(AudioEnginePrintQueue, KeepsTheFirst256LinesWhileStdoutGetsAll) {
    AudioEngine au;
    CaptureStdout out;
    // 300 records meet a queue of 256: records 0 to 255 fill it and 256 to 299 find no slot, so
    // the queue keeps the oldest while stdout receives all 300.
    for (int i = 0; i < 300; ++i) au.PrintString("line " + std::to_string(i) + "\n");
    const std::string printed = out.finish();
    EXPECT_NE(printed.find("line 0\n"), std::string::npos);
    EXPECT_NE(printed.find("line 299\n"), std::string::npos);
    const auto lines = PopAll(au);
    ASSERT_EQ(lines.size(), 256u);
    // Queued records carry a ">: " prefix that the stdout copy lacks.
    EXPECT_EQ(lines.front(), ">: line 0\n");
    EXPECT_EQ(lines.back(), ">: line 255\n");
}

TEST(AudioEnginePrintQueue, LowestFreeSlotIsReusedFirst) {
    AudioEngine au;
    CaptureStdout out;
    // An empty queue answers nullptr, not an empty string, and that is what ends the loop in
    // PopAll.
    EXPECT_EQ(au.PopPrintedString(), nullptr);
    au.PrintString("A");
    au.PrintString("B");
    au.PrintString("C");
    EXPECT_STREQ(au.PopPrintedString(), ">: A");
    au.PrintString("D"); // takes A's slot, ahead of B and C
    // Pop order follows slot index, not arrival: D sits in slot 0, B in slot 1 and C in slot 2.
    EXPECT_EQ(PopAll(au), (std::vector<std::string>{">: D", ">: B", ">: C"}));
    // Stdout keeps arrival order and has no prefix.
    EXPECT_EQ(out.finish(), "A\nB\nC\nD\n"); // each record on a line of its own
}

// ---- values seen by scripts ----------------------------------------------------------

TEST_F(ScriptHostTest, ScalarValuesReachTheScript) {
    // Set before the build so onCreate sees it. The -1 comes back to the script as
    // 18446744073709551615, the same 64 bits read as unsigned, while rate, tempo and frame count
    // still hold 48000, 120 and 0.
    host.SetSampletime(-1);
    ASSERT_EQ(Setup("void onCreate() {\n"
                    "  au.print('' + au.getSampleTime() + ' ' + au.getSampleRate() + ' ' + au.getTempo()"
                    "    + ' ' + au.getFrameCount());\n"
                    "}\n"
                    "void onProcess() { au.print('' + au.getSampleTime() + ' ' + au.getSampleRate()); }\n"),
              0);
    // Changed after the build, so only onProcess sees 1024 and 44100. The first expected line
    // comes from onCreate during Setup, the second from Execute_Process.
    host.SetSampletime(1024);
    host.SetSamplerate(44100);
    EXPECT_EQ(host.Execute_Process(), 0);
    EXPECT_EQ(Drain(), (std::vector<std::string>{">: 18446744073709551615 48000 120 0", ">: 1024 44100"}));
}

TEST_F(ScriptHostTest, ParametersAreMadeOnceWithDefaultsAndNames) {
    AudioEngine& au = host.GetAudioEngine();
    EXPECT_EQ(au.GetParameterValue(5), 0.0f); // no parameter array yet
    const std::string name128(128, 'n');
    const std::string name129(129, 'x');
    // The script shows the naming rules: 128 characters are kept, 129 are refused and leave the
    // name empty, and '' clears an earlier name. Address 200 reads 0, and a second getParameters()
    // returns the same array, so the 128 parameters are made once.
    ASSERT_EQ(Setup("void onCreate() {\n"
                    "  array<Parameter>@ p = au.getParameters();\n"
                    "  p[0].name = '" + name128 + "';\n"
                    "  p[1].name = '" + name129 + "';\n"
                    "  p[2].name = 'abc';\n"
                    "  p[2].name = '';\n"
                    "  p[3].name = 'Cutoff';\n"
                    "  p[5].value = 0.25;\n"
                    "  au.print('' + p.length() + ' ' + au.getParameterValue(5) + ' ' + au.getParameterValue(200)\n"
                    "    + ' ' + (au.getParameters() is p ? 'same' : 'new') + ' ' + p[3].name);\n"
                    "}\n"),
              0);
    EXPECT_EQ(Drain(), std::vector<std::string>{">: 128 0.25 0 same Cutoff"});
    EXPECT_EQ(au.GetParameter(0)->GetName(), name128);
    EXPECT_EQ(au.GetParameter(1)->GetName(), "");
    EXPECT_EQ(au.GetParameter(2)->GetName(), "");
    // 127 is the last address, with range 0 to 1 and value 0 at the start; 128 is past the end.
    ScriptParameter* p = au.GetParameter(127);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetAddress(), 127);
    EXPECT_EQ(p->GetMin(), 0.0f);
    EXPECT_EQ(p->GetMax(), 1.0f);
    EXPECT_EQ(p->GetValue(), 0.0f);
    EXPECT_EQ(au.GetParameter(128), nullptr);
    host.FinalizeScript(); // parameters start again at their defaults with the next build
    EXPECT_EQ(au.GetParameter(0), nullptr);
}

// ---- events ------------------------------------------------------------------------------

TEST_F(ScriptHostTest, MIDIMessagesGoInAndOutWhole) {
    // The script transposes each message up an octave (data1 + 12), delays it one frame, writes it
    // back and sends the array. The null send is ignored, and the return value reports how many
    // messages the script saw.
    ASSERT_EQ(Setup("void onCreate() {}\n"
                    "int onMIDIEvents() {\n"
                    "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
                    "  for (uint i = 0; i < m.length(); i++) {\n"
                    "    MIDIMessage e = m[i];\n"
                    "    e.data1 = e.data1 + 12;\n"
                    "    e.sampletime = e.sampletime + 1;\n"
                    "    m[i] = e;\n"
                    "  }\n"
                    "  au.sendMIDIMessages(m);\n"
                    "  au.sendMIDIMessages(null);\n"
                    "  return m.length();\n"
                    "}\n"),
              0);
    ScriptMIDIMessage in[AudioEngine::SLOT_COUNT];
    // Field order is data0, data1, data2, the reserved byte, then sample time, so in[0] leaves as
    // 60 + 12 = 72 at 5 + 1 = 6.
    in[0] = {0x90, 60, 100, 9, 5};
    in[1] = {0x80, 62, 0, 0, 7};
    in[3] = {0x90, 1, 1, 0, 0}; // behind the first free slot: not copied
    // Input is read from slot 0 up to the first empty slot. in[2] is empty, so exactly two
    // messages arrive.
    host.PopulateMIDIEvents(in);
    EXPECT_EQ(host.Execute_MIDIEvents(), 2);
    const ScriptMIDIMessage* out = host.GetMIDIMessages();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0]._data0, 0x90);
    EXPECT_EQ(out[0]._data1, 72);
    EXPECT_EQ(out[0]._data2, 100);
    EXPECT_EQ(out[0]._reserved, 9); // the hidden byte travels with the message
    EXPECT_EQ(out[0]._sampletime, 6);
    EXPECT_EQ(out[1]._data1, 74);
    // Only two messages were sent, so the third output slot stays empty.
    EXPECT_TRUE(out[2].IsEmpty());
}

// Each segment's input array holds that segment's messages only; a handle a script
// kept from an earlier segment still shows the earlier messages.
TEST_F(ScriptHostTest, EachSegmentGetsItsOwnMessagesAndKeptArraysStayAsTheyWere) {
    ASSERT_EQ(Setup("array<MIDIMessage>@ kept;\n"
                    "void onCreate() {}\n"
                    "int onMIDIEvents() {\n"
                    "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
                    "  if (kept is null) @kept = m;\n"
                    "  return m.length() * 1000 + kept.length() * 100 + (m.length() > 0 ? m[0].data1 : 0);\n"
                    "}\n"),
              0);
    // The script's return packs three counts into one number: current length × 1000, kept length ×
    // 100, plus the first note. For {60, 61, 62} that is 3000 + 300 + 60.
    struct Segment { std::vector<std::uint8_t> notes; int expected; };
    const Segment segments[] = {
        {{60, 61, 62}, 3000 + 300 + 60}, // kept from here on: three messages
        {{70}, 1000 + 300 + 70},
        {{}, 0 + 300 + 0},
        {{80, 81}, 2000 + 300 + 80},
    };
    for (const Segment& seg : segments) {
        // A fresh array each segment leaves the slots past seg.notes empty, marking where input
        // ends. The third segment sends none at all.
        ScriptMIDIMessage in[AudioEngine::SLOT_COUNT];
        for (std::size_t i = 0; i < seg.notes.size(); ++i) in[i] = {0x90, seg.notes[i], 100, 0, 0};
        host.PopulateMIDIEvents(in);
        EXPECT_EQ(host.Execute_MIDIEvents(), seg.expected);
    }
}

TEST_F(ScriptHostTest, OutgoingMIDIDropsWhatFindsNoFreeSlot) {
    // 300 outgoing messages meet 256 slots. Message 1 has a zero status byte, so it counts as
    // empty and slot 1 stays free. Message 2 then takes slot 1 as the lowest free one, and from
    // there slot k holds message k + 1. Slot 255 gets message 256, and messages 257 to 299 are
    // dropped.
    ASSERT_EQ(Setup("void onCreate() {\n"
                    "  array<MIDIMessage> m(300);\n"
                    "  for (uint i = 0; i < m.length(); i++) {\n"
                    "    m[i].data0 = i == 1 ? 0 : 0x90;\n" // a message with a zero first byte stays free
                    "    m[i].data1 = 1; m[i].data2 = 2; m[i].sampletime = i;\n"
                    "  }\n"
                    "  au.sendMIDIMessages(m);\n"
                    "}\n"),
              0);
    const ScriptMIDIMessage* out = host.GetMIDIMessages();
    EXPECT_EQ(out[0]._sampletime, 0);
    EXPECT_EQ(out[1]._sampletime, 2); // slot 1 was filled again by the third message
    EXPECT_EQ(out[255]._sampletime, 256);
    // Every slot ends up filled, the freed slot 1 included.
    for (size_t i = 0; i < AudioEngine::SLOT_COUNT; ++i) EXPECT_FALSE(out[i].IsEmpty()) << i;
}

TEST_F(ScriptHostTest, ParameterEventsReachTheScript) {
    ASSERT_EQ(Setup("void onCreate() {}\n"
                    "void onParameterEvents() {\n"
                    "  array<ParameterEvent>@ e = au.getParameterEvents();\n"
                    "  string s = '' + e.length();\n"
                    "  for (uint i = 0; i < e.length(); i++)\n"
                    "    s += ' ' + e[i].address + '=' + e[i].value + '@' + e[i].sampletime;\n"
                    "  au.print(s);\n"
                    "  au.sendParameterEvents(e);\n"
                    "}\n"),
              0);
    // Initialisers are value, address, sample time, so {0.5, 3, 10} prints as 3=0.5@10.
    ScriptParameterEvent in[AudioEngine::SLOT_COUNT];
    in[0] = {0.5f, 3, 10};
    in[1] = {1.0f, 4, 11};
    host.PopulateParameterEvents(in);
    EXPECT_EQ(host.Execute_ParameterEvents(), 0);
    EXPECT_EQ(Drain(), std::vector<std::string>{">: 2 3=0.5@10 4=1@11"});
    // Sending parameter events writes no MIDI slot: the first status byte is still 0, that is,
    // empty.
    EXPECT_EQ(host.GetMIDIMessages()[0]._data0, 0); // no effect on MIDI
}

// ---- audio -------------------------------------------------------------------------------

class ScriptAudioTest : public ScriptHostTest {
protected:
    // Owns the segment's sample vectors. Populate hands it out through a unique_ptr so a test can
    // free the buffers at a chosen moment with reset().
    struct Segment {
        std::vector<float> inL, inR, outL, outR;
    };

    // A segment whose input (copied to the output, as the kernel does) counts up.
    std::unique_ptr<Segment> Populate(int frames) {
        auto s = std::make_unique<Segment>();
        for (int i = 0; i < frames; ++i) {
            s->inL.push_back(static_cast<float>(i));
            s->inR.push_back(static_cast<float>(-i));
        }
        s->outL = s->inL;
        s->outR = s->inR;
        // The host keeps raw pointers into these vectors, valid only while the returned Segment
        // lives.
        host.PopulateAudioInputs(s->inL.data(), s->inR.data(), frames);
        host.PopulateAudioOutputs(s->outL.data(), s->outR.data(), frames);
        return s;
    }
};

TEST_F(ScriptAudioTest, ScriptWritesOnlyThroughItsOutputArray) {
    // Only writeSamples of the handle from getAudioOutput(0, 0) reaches the buffer, so the left
    // output doubles to 2i. The array of 9s is ignored. Writing the right input array after
    // setting its first sample to 99 leaves the right output at -i.
    ASSERT_EQ(Setup("void onCreate() {}\n"
                    "void onProcess() {\n"
                    "  array<float>@ dst = au.getAudioOutput(0, 0);\n"
                    "  for (uint i = 0; i < au.getFrameCount(); i++) dst[i] = dst[i] * 2;\n"
                    "  au.writeSamples(dst);\n"
                    "  array<float> mine(au.getFrameCount(), 9);\n"
                    "  au.writeSamples(mine);\n"
                    "  array<float>@ right = au.getAudioInput(0, 1);\n"
                    "  right[0] = 99;\n"
                    "  au.writeSamples(right);\n"
                    "  au.writeSamples(null);\n"
                    "}\n"),
              0);
    auto s = Populate(64);
    EXPECT_EQ(host.Execute_Process(), 0);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(s->outL[i], 2.0f * i) << i;
        EXPECT_EQ(s->outR[i], -1.0f * i) << i;
    }
}

TEST_F(ScriptAudioTest, ArraysAreCachedPerChannelAndGrowOnlyForLongerSegments) {
    ASSERT_EQ(Setup("void onCreate() {}\n"
                    "void onProcess() {\n"
                    "  array<float>@ l = au.getAudioInput(0, 0);\n"
                    "  array<float>@ r = au.getAudioInput(0, 1);\n"
                    "  au.print('' + l.length() + ' ' + (au.getAudioInput(3, 7) is l ? 'same' : 'other')\n"
                    "    + ' ' + (au.getAudioOutput(0, 0) is l ? 'shared' : 'own')\n"
                    "    + ' ' + l[au.getFrameCount() - 1] + ' ' + r[1]);\n"
                    "}\n"),
              0);
    // The segments are 512 frames, then a shorter 256, then a longer 1024. The cached left array
    // stays 512 long for the 256-frame segment, with valid samples ending at index 255, and grows
    // to 1024 only for the longer one.
    for (int frames : {512, 256, 1024}) {
        auto s = Populate(frames);
        EXPECT_EQ(host.Execute_Process(), 0);
    }
    // getAudioInput(3, 7) hands back the very array of (0, 0), and the output array is a different
    // object from the input one.
    EXPECT_EQ(Drain(), (std::vector<std::string>{">: 512 same own 511 -1", ">: 512 same own 255 -1",
                                                 ">: 1024 same own 1023 -1"}));
}

TEST_F(ScriptAudioTest, OutsideTheProcessCallNoStaleBufferIsTouched) {
    ASSERT_EQ(Setup("void onCreate() {}\n"
                    "void onProcess() { au.getAudioOutput(0, 0); }\n"
                    "void onMIDIEvents() {\n"
                    "  array<float>@ src = au.getAudioInput(0, 0);\n"
                    "  array<float>@ dst = au.getAudioOutput(0, 0);\n"
                    "  dst[0] = 42;\n"
                    "  au.writeSamples(dst);\n"
                    "  au.print('' + au.getFrameCount() + ' ' + src[5] + ' ' + src.length());\n"
                    "}\n"),
              0);
    // onProcess fetches the output array during the 16-frame segment, and onMIDIEvents then runs
    // with no segment. It still sees 16 frames, but reads 0 where the freed input held 5, and its
    // write must not reach the freed buffer.
    auto s = Populate(16);
    EXPECT_EQ(host.Execute_Process(), 0);
    s.reset(); // the segment's buffers are gone; a stale access would trip the sanitizer
    EXPECT_EQ(host.Execute_MIDIEvents(), 0);
    EXPECT_EQ(Drain(), std::vector<std::string>{">: 16 0 16"});
}

// ---- commands ------------------------------------------------------------------------------

namespace {

struct Command {
    std::string command;
    std::string argument; // "(null)" for a null argument
    // Defaulted comparison, so whole vectors of commands compare in one EXPECT_EQ.
    bool operator==(const Command&) const = default;
};

void RecordCommand(void* context, const char* command, const char* argument) {
    // The context is the vector registered with SetScriptEngineCallback. A null argument becomes
    // the text (null), since a std::string cannot be built from a null pointer.
    static_cast<std::vector<Command>*>(context)->push_back({command, argument ? argument : "(null)"});
}

} // namespace

TEST_F(ScriptHostTest, CommandsReachTheCallbackWithTheirPaths) {
    std::vector<Command> received;
    host.GetAudioEngine().SetScriptEngineCallback(RecordCommand, &received);
    // Setup expects onCreate to return 0, so loadSequencer and saveRecorder both answer 0 here and
    // getMIDIFileEvents() is null. The start and stop commands carry no argument.
    ASSERT_EQ(Setup("int onCreate() {\n"
                    "  int r = au.loadSequencer('/music/song.mid');\n"
                    "  au.startSequencer();\n"
                    "  au.stopSequencer();\n"
                    "  r += au.saveRecorder('/music/take 1.mid');\n"
                    "  au.startRecorder();\n"
                    "  au.stopRecorder();\n"
                    "  return r + (au.getMIDIFileEvents() is null ? 0 : 100);\n"
                    "}\n"),
              0);
    EXPECT_EQ(received, (std::vector<Command>{{"SEQUENCER_LOAD", "/music/song.mid"},
                                              {"SEQUENCER_START", "(null)"},
                                              {"SEQUENCER_STOP", "(null)"},
                                              {"RECORDER_SAVE", "/music/take 1.mid"},
                                              {"RECORDER_START", "(null)"},
                                              {"RECORDER_STOP", "(null)"}}));
}

// A path with a NUL byte would reach the file system cut at it, naming another
// file: the command is refused whole, with a line, and later commands still go.
TEST_F(ScriptHostTest, PathsHoldingANulByteAreRefusedWithALine) {
    std::vector<Command> received;
    host.GetAudioEngine().SetScriptEngineCallback(RecordCommand, &received);
    // Runs what is already queued on the main loop, so earlier output stays out of the capture.
    dispatch::RunLoop::main().drain();
    CaptureStdout out;
    // '\\x00' in the C++ text reaches the script as the escape \x00, so the script's string holds
    // a real NUL after .mid.
    ASSERT_EQ(Setup("int onCreate() {\n"
                    "  au.loadSequencer('/music/song.mid\\x00.txt');\n"
                    "  au.saveRecorder('/music/target.mid\\x00.txt');\n"
                    "  au.saveRecorder('/music/take.mid');\n"
                    "  return 0;\n"
                    "}\n"),
              0);
    // Drained again so any work queued to the main loop during the build has run before the
    // capture ends.
    dispatch::RunLoop::main().drain();
    const std::string log = out.finish();
    // Both NUL paths are refused, and the clean save after them still reaches the callback.
    EXPECT_EQ(received, (std::vector<Command>{{"RECORDER_SAVE", "/music/take.mid"}}));
    EXPECT_NE(log.find("AUMIDISequencer::ERROR: The MIDI file's path holds a NUL byte: nothing was loaded.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("AUMIDIRecorder::save() : ERROR: The take could not be saved (its path holds a NUL byte); it "
                       "was kept and can be saved to another file.\n"),
              std::string::npos)
        << log;
}

TEST_F(ScriptHostTest, CommandsWithoutCallbackAreNotSent) {
    // With no callback set the commands go nowhere, yet both calls still answer 0, so onCreate
    // returns 0.
    EXPECT_EQ(Setup("int onCreate() { return au.loadSequencer('a.mid') + au.saveRecorder('b.mid'); }\n"), 0);
}
