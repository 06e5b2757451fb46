// The facade on the file player and recorder, single MIDI messages, and the
// render-event trace and check.

#include "tests/audiounit/UnitFixture.h"

#include "midi/units/AUMIDISequencer.h"

using namespace moqtest;

namespace {
using Bytes = std::vector<std::uint8_t>;
} // namespace

// Each test drives the unit's facade and then reads back what its sequencer emits. queued()
// empties the queue as it reads, which is why AllChannelForms can count 16 + 16 after two fresh
// sends.
class Facade : public UnitFixture {
protected:
    // What the player emits at its next buffer.
    std::vector<Bytes> queued() {
        std::vector<Bytes> out;
        // Calls process(0, 512) once and follows head.next until null. Every event is cut to three
        // bytes, so messages with one data byte are expected with a trailing 0x00.
        for (const AURenderEvent* ev = unit->sequencer->process(0, 512); ev; ev = ev->head.next)
            out.push_back({ev->MIDI.data, ev->MIDI.data + 3});
        return out;
    }
};

TEST_F(Facade, MessageTable) {
    struct Case {
        const char* name;
        std::function<void(Unit&)> send;
        std::vector<Bytes> expected;
    };
    // The channel lands in the low nibble of the status byte, so sendNoteOn(3, ...) gives 0x93. A
    // bank change expands to controller 0x00, controller 0x20, then the program change, with
    // program 0 when none is given. A MIDISendTime changes no byte. The last three rows queue
    // nothing: channel 16 is outside 0 to 15, and 0xF5 on channel 15 is refused too.
    const std::vector<Case> cases{
        {"bank and program", [](Unit& u) { u.sendProgramChange(2, 1, 5, 10); },
         {{0xB2, 0x00, 0x01}, {0xB2, 0x20, 0x05}, {0xC2, 0x0A, 0x00}}},
        {"program", [](Unit& u) { u.sendProgramChange(4, 7); }, {{0xC4, 0x07, 0x00}}},
        {"note on with time", [](Unit& u) { u.sendNoteOn(3, 60, 100, MIDISendTime(1234)); }, {{0x93, 60, 100}}},
        {"bank with default program", [](Unit& u) { u.sendProgramChange(2, 1, 5); },
         {{0xB2, 0x00, 0x01}, {0xB2, 0x20, 0x05}, {0xC2, 0x00, 0x00}}},
        {"bank and program with time", [](Unit& u) { u.sendProgramChange(2, 1, 5, 10, MIDISendTime(99)); },
         {{0xB2, 0x00, 0x01}, {0xB2, 0x20, 0x05}, {0xC2, 0x0A, 0x00}}},
        {"program with time", [](Unit& u) { u.sendProgramChange(4, 7, MIDISendTime(5)); }, {{0xC4, 0x07, 0x00}}},
        {"program 0", [](Unit& u) { u.sendProgramChange(6); }, {{0xC6, 0x00, 0x00}}},
        {"event with value2 and time", [](Unit& u) { u.sendEvent(1, 0xB0, 7, 5, MIDISendTime(3)); }, {{0xB1, 7, 5}}},
        {"note off", [](Unit& u) { u.sendNoteOff(0, 60, 0); }, {{0x80, 60, 0}}},
        {"controller", [](Unit& u) { u.sendController(5, 7, 99); }, {{0xB5, 7, 99}}},
        {"event without value2", [](Unit& u) { u.sendEvent(1, 0x90, 60); }, {{0x91, 0x3C, 0x00}}},
        {"sounds off", [](Unit& u) { u.sendAllSoundsOff(3); }, {{0xB3, 0x78, 0x00}}},
        {"notes off", [](Unit& u) { u.sendAllNotesOff(2); }, {{0xB2, 0x7B, 0x00}}},
        {"controllers", [](Unit& u) { u.resetAllControllers(15); }, {{0xBF, 0x79, 0x00}}},
        {"program reset", [](Unit& u) { u.resetProgram(9); }, {{0xC9, 0x00, 0x00}}},
        {"channel 16", [](Unit& u) { u.sendNoteOn(16, 60, 100); }, {}},
        {"bank on channel 16", [](Unit& u) { u.sendProgramChange(16, 1, 5, 10); }, {}},
        {"status overflow", [](Unit& u) { u.sendEvent(15, 0xF5, 1); }, {}},
    };
    // All rows share one unit, and each row must see only its own bytes; queued() taking
    // everything keeps the rows apart.
    for (const auto& c : cases) {
        c.send(*unit);
        EXPECT_EQ(queued(), c.expected) << c.name;
    }
    // The rejected sends above left log lines waiting on the run loop. Draining first keeps them
    // out of the capture, so exactly one error line is expected.
    dispatch::RunLoop::main().drain();
    CaptureStdout capture;
    unit->sendNoteOn(16, 60, 100);
    auto lines = drainLines(capture);
    EXPECT_EQ(lines, std::vector<std::string>{P + "::sendNoteOn() : ERROR: The channel 16 is invalid (0 to 15)."});
}

// Forms without a channel send one message per channel, for channels 0 to 15 in order. Only
// sendAllNotesOff and sendAllSoundsOff log their own name; resetPrograms and resetAllControllers
// print nothing.
TEST_F(Facade, AllChannelForms) {
    CaptureStdout capture;
    unit->sendAllNotesOff();
    auto notesOff = queued();
    unit->resetPrograms();
    auto programs = queued();
    unit->sendAllSoundsOff();
    unit->resetAllControllers();
    EXPECT_EQ(queued().size(), 32u);
    auto lines = drainLines(capture);
    ASSERT_EQ(notesOff.size(), 16u);
    ASSERT_EQ(programs.size(), 16u);
    for (std::uint8_t c = 0; c < 16; ++c) {
        EXPECT_EQ(notesOff[c], (Bytes{static_cast<std::uint8_t>(0xB0 + c), 0x7B, 0x00}));
        EXPECT_EQ(programs[c], (Bytes{static_cast<std::uint8_t>(0xC0 + c), 0x00, 0x00}));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{P + "::sendAllNotesOff()", P + "::sendAllSoundsOff()"}));
}

// A fresh unit is idle and empty, so each query gives its zero value. The recorder time follows
// currentSampletime, and channel 16, being out of range, reports patch 0.
TEST_F(Facade, QueriesAndTransport) {
    EXPECT_FALSE(unit->isSequencerPlaying());
    EXPECT_FALSE(unit->isRecording());
    unit->currentSampletime = 777;
    EXPECT_EQ(unit->getRecorderTime(), 777);
    EXPECT_EQ(unit->getRecorderLength(), 0);
    EXPECT_EQ(unit->getRecorderCount(), 0);
    EXPECT_EQ(unit->getPatchForChannel(16), 0);
    EXPECT_FALSE(unit->getCurrentFile());
    EXPECT_TRUE(unit->getEvents().empty());
    EXPECT_EQ(unit->getSequenceerDurationInSamples(), 0);
    EXPECT_EQ(unit->getSequencerProgress(), 0.0);

    // 20 is read back as 10, so rates above 10 are clamped.
    unit->setRate(20.0);
    EXPECT_EQ(unit->getRate(), 10.0);
    unit->toggleSequencer(); // not playing: continues
    EXPECT_TRUE(unit->isSequencerPlaying());
    unit->toggleSequencer(); // playing: pauses
    EXPECT_FALSE(unit->isSequencerPlaying());
}

using Trace = UnitFixture;

// Each MIDI event yields two lines. The first gives its timing against the render call, where
// difftime = eventtime - currentSampletime (512 - 500 = 12, 480 - 500 = -20). The second gives its
// bytes with the status split, 0x93 shown as s:144 c:3. The parameter event and the null pointer
// print nothing.
TEST_F(Trace, TraceLinesRelateEventsToTheRenderCall) {
    HostEvents list;
    list.midi(512, {0x93, 60, 100}).midi(480, {0x80, 1, 2});
    AURenderEvent parameter{};
    parameter.head.eventType = AURenderEventType::Parameter;
    unit->currentSampletime = 500;
    unit->currentFrameCount = 256;
    CaptureStdout capture;
    unit->traceEvent(list.head(), 0, 7);
    unit->traceEvent(&parameter, 0, 0);
    unit->traceEvent(nullptr, 0, 0);
    auto lines = drainLines(capture);
    const std::vector<std::string> expected{
        "traceEvent() : 0? - 48000.0 eventtime: 512 - rendertime: 500 = difftime: 12 -> newtime: 512 - frames: 256",
        "traceEvent() : 0? - time:512 cable:0 MIDI = s:144 c:3 d1:60 d2:100 length: 3",
        "traceEvent() : 0? - 48000.0 eventtime: 480 - rendertime: 500 = difftime: -20 -> newtime: 480 - frames: 256",
        "traceEvent() : 0? - time:480 cable:0 MIDI = s:128 c:0 d1:1 d2:2 length: 3",
    };
    EXPECT_EQ(lines, expected);
}

// checkEvent returns true if any event in the list is malformed and prints one line per bad event,
// in list order. Length 0 gives the length error and status 0x00 the status error, while 0x05
// passes. Every line also quotes the event's sample time and type.
TEST_F(Trace, CheckFindsMalformedEvents) {
    struct Case {
        std::vector<Bytes> events; // an empty byte list is an event of length 0
        std::vector<std::string> prefixes;
    };
    const std::vector<Case> cases{
        {{}, {}},
        {{{0x90, 60, 100}, {0x05, 1, 2}}, {}},
        {{{}}, {"INVALID EVENT (length): "}},
        {{{0x00, 1, 2}}, {"INVALID EVENT (status): "}},
        {{{0x00, 1, 2}, {0x90, 1, 1}, {}}, {"INVALID EVENT (status): ", "INVALID EVENT (length): "}},
    };
    for (const auto& c : cases) {
        HostEvents list;
        for (const auto& bytes : c.events) list.midi(0, bytes, AURenderEventType::MIDISysEx);
        CaptureStdout capture;
        const bool invalid = unit->checkEvent(list.head());
        auto lines = drainLines(capture);
        EXPECT_EQ(invalid, !c.prefixes.empty());
        ASSERT_EQ(lines.size(), c.prefixes.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind(c.prefixes[i], 0), 0u) << lines[i];
            EXPECT_NE(lines[i].find("eventSampleTime: 0 eventType: 9"), std::string::npos);
        }
    }
}
