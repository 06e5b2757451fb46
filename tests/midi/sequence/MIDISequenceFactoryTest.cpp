// The event factory: every kind's node, music-track record, song-length rule and
// notification, and the failure paths.

#include "tests/midi/sequence/RecordingDelegate.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <functional>
#include <typeinfo>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One row per event kind. callback is the delegate method the creation must trigger, and isClass
// checks the node's exact type. type and bytes describe the record read back from the music track.
// raisesLength says whether the sequence length grows from 1 to the event's beat.
struct KindCase {
    const char* callback;
    std::function<void(MIDISequence&)> create;   // at beat 3.0
    std::function<bool(const EventNode&)> isClass;
    std::uint8_t channel;                        // track node and music track
    MusicEventType type;
    Bytes bytes;
    bool raisesLength;
};

// The typeid comparison matches only the exact class, so a node of a derived class fails. For
// example, a text meta node fails when checked against MetaEvent.
template <class T>
std::function<bool(const EventNode&)> is() {
    return [](const EventNode& n) { return typeid(n) == typeid(T); };
}

// Status bytes combine the kind with the channel, so a controller on 9 is 0xB9 and a program
// change on 15 is 0xCF. One-value messages carry a trailing 0, and note bytes are channel, note,
// velocity and release velocity. System-exclusive and system events all go to track 0, and the 6
// given to createSysExEvent is a length. Channel kinds, system kinds and the generic meta raise
// the length; the named meta kinds do not. Text is written as UTF-8, and 0x1234 is split high byte
// first.
std::vector<KindCase> kindCases() {
    return {
        {"NoteEvent", [](MIDISequence& s) { s.createNoteEvent(3.0, 2, 60, 100, 40, 2.0f); }, is<MidiNoteEvent>(), 2,
         kMusicEventType_MIDINoteMessage, {2, 60, 100, 40}, true},
        {"PolyPressureEvent", [](MIDISequence& s) { s.createPolyphonicPressureEvent(3.0, 4, 60, 90); },
         is<MidiPolyPressureEvent>(), 4, kMusicEventType_MIDIChannelMessage, {0xA4, 60, 90}, true},
        {"ControllerEvent", [](MIDISequence& s) { s.createControllerEvent(3.0, 9, 7, 100); },
         is<MidiControllerEvent>(), 9, kMusicEventType_MIDIChannelMessage, {0xB9, 7, 100}, true},
        {"ProgramChangeEvent", [](MIDISequence& s) { s.createProgramChangeEvent(3.0, 15, 33); },
         is<MidiProgramChangeEvent>(), 15, kMusicEventType_MIDIChannelMessage, {0xCF, 33, 0}, true},
        {"ChannelPressureEvent", [](MIDISequence& s) { s.createAfterTouchEvent(3.0, 1, 77); },
         is<MidiChannelPressureEvent>(), 1, kMusicEventType_MIDIChannelMessage, {0xD1, 77, 0}, true},
        {"PitchBendEvent", [](MIDISequence& s) { s.createPitchWheelEvent(3.0, 3, 0x12, 0x34); },
         is<MidiPitchBendEvent>(), 3, kMusicEventType_MIDIChannelMessage, {0xE3, 0x12, 0x34}, true},
        {"SysExEvent", [](MIDISequence& s) { s.createSysExEvent(3.0, 6, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}); },
         is<SystemExclusiveEvent>(), 0, kMusicEventType_MIDIRawData, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, true},
        {"SystemTimeCodeEvent", [](MIDISequence& s) { s.createSystemTimeCodeEvent(3.0, 0x35); },
         is<SystemTimeCodeEvent>(), 0, kMusicEventType_MIDIChannelMessage, {0xF1, 0x35, 0}, true},
        {"SystemSongPositionPointerEvent",
         [](MIDISequence& s) { s.createSystemSongPositionPointerEvent(3.0, 0x12, 0x34); },
         is<SystemSongPositionPointerEvent>(), 0, kMusicEventType_MIDIChannelMessage, {0xF2, 0x12, 0x34}, true},
        {"SystemSongSelectEvent", [](MIDISequence& s) { s.createSystemSongSelectEvent(3.0, 0xFF); },
         is<SystemSongSelectEvent>(), 0, kMusicEventType_MIDIChannelMessage, {0xF3, 0xFF, 0}, true},
        {"SystemTuneRequestEvent", [](MIDISequence& s) { s.createSystemTuneRequestEvent(3.0); },
         is<SystemTuneRequestEvent>(), 0, kMusicEventType_MIDIChannelMessage, {0xF6, 0, 0}, true},
        {"SystemClockEvent", [](MIDISequence& s) { s.createSystemTimingClockEvent(3.0); }, is<SystemClockEvent>(), 0,
         kMusicEventType_MIDIChannelMessage, {0xF8, 0, 0}, true},
        {"SystemStartEvent", [](MIDISequence& s) { s.createSystemStartEvent(3.0); }, is<SystemStartEvent>(), 0,
         kMusicEventType_MIDIChannelMessage, {0xFA, 0, 0}, true},
        {"SystemContinueEvent", [](MIDISequence& s) { s.createSystemContinueEvent(3.0); }, is<SystemContinueEvent>(),
         0, kMusicEventType_MIDIChannelMessage, {0xFB, 0, 0}, true},
        {"SystemStopEvent", [](MIDISequence& s) { s.createSystemStopEvent(3.0); }, is<SystemStopEvent>(), 0,
         kMusicEventType_MIDIChannelMessage, {0xFC, 0, 0}, true},
        {"SystemActiveSensingEvent", [](MIDISequence& s) { s.createSystemActiveSensingEvent(3.0); },
         is<SystemActiveSensingEvent>(), 0, kMusicEventType_MIDIChannelMessage, {0xFE, 0, 0}, true},
        {"SystemResetEvent", [](MIDISequence& s) { s.createSystemResetEvent(3.0); }, is<SystemResetEvent>(), 0,
         kMusicEventType_MIDIChannelMessage, {0xFF, 0, 0}, true},
        {"MetaEvent", [](MIDISequence& s) { s.createMetaEvent(3.0, 5, {0xFF, 0x01, 0x02, 0x41, 0x42}, 0x01); },
         is<MetaEvent>(), 0, kMusicEventType_Meta, {0x01, 0x41, 0x42}, true},
        {"MetaSequenceNumberEvent", [](MIDISequence& s) { s.createMetaSequenceNumberEvent(3.0, 0x1234); },
         is<MetaSequenceNumberEvent>(), 0, kMusicEventType_Meta, {0x00, 0x12, 0x34}, false},
        {"MetaTextEvent", [](MIDISequence& s) { s.createMetaTextEvent(3.0, "aüßbc"); }, is<MetaTextEvent>(), 0,
         kMusicEventType_Meta, {0x01, 'a', 0xC3, 0xBC, 0xC3, 0x9F, 'b', 'c'}, false},
        {"MetaCopyrightEvent", [](MIDISequence& s) { s.createMetaCopyrightEvent(3.0, "C"); },
         is<MetaCopyrightEvent>(), 0, kMusicEventType_Meta, {0x02, 'C'}, false},
        {"MetaTrackNameEvent", [](MIDISequence& s) { s.createMetaTrackNameEvent(3.0, "T"); },
         is<MetaTrackNameEvent>(), 0, kMusicEventType_Meta, {0x03, 'T'}, false},
        {"MetaInstrumentNameEvent", [](MIDISequence& s) { s.createMetaInstrumentNameEvent(3.0, "I"); },
         is<MetaInstrumentNameEvent>(), 0, kMusicEventType_Meta, {0x04, 'I'}, false},
        {"MetaLyricsEvent", [](MIDISequence& s) { s.createMetaLyricsEvent(3.0, "L"); }, is<MetaLyricsEvent>(), 0,
         kMusicEventType_Meta, {0x05, 'L'}, false},
        {"MetaMarkerEvent", [](MIDISequence& s) { s.createMetaMarkerEvent(3.0, "M"); }, is<MetaMarkerEvent>(), 0,
         kMusicEventType_Meta, {0x06, 'M'}, false},
        {"MetaCuePointEvent", [](MIDISequence& s) { s.createMetaCuePointEvent(3.0, "Q"); }, is<MetaCuePointEvent>(),
         0, kMusicEventType_Meta, {0x07, 'Q'}, false},
        {"MetaProgramNameEvent", [](MIDISequence& s) { s.createMetaProgramNameEvent(3.0, "P"); },
         is<MetaProgramNameEvent>(), 0, kMusicEventType_Meta, {0x08, 'P'}, false},
        {"MetaDeviceNameEvent", [](MIDISequence& s) { s.createMetaDeviceNameEvent(3.0, "D"); },
         is<MetaDeviceNameEvent>(), 0, kMusicEventType_Meta, {0x09, 'D'}, false},
        {"MetaChannelPrefixEvent", [](MIDISequence& s) { s.createMetaChannelPrefixEvent(3.0, 5); },
         is<MetaChannelPrefixEvent>(), 0, kMusicEventType_Meta, {0x20, 5}, false},
        {"MetaMidiPortEvent", [](MIDISequence& s) { s.createMetaMidiPortEvent(3.0, 200); }, is<MetaMidiPortEvent>(),
         0, kMusicEventType_Meta, {0x21, 200}, false},
        {"MetaEndOfTrackEvent", [](MIDISequence& s) { s.createMetaEndOfTrackEvent(3.0); },
         is<MetaEndOfTrackEvent>(), 0, kMusicEventType_Meta, {0x2F}, false},
        {"MetaSetTempoEvent", [](MIDISequence& s) { s.createMetaSetTempoEvent(3.0, 0x07, 0xA1, 0x20); },
         is<MetaSetTempoEvent>(), 0, kMusicEventType_Meta, {0x51, 0x07, 0xA1, 0x20}, false},
        {"MetaSMTPOffsetEvent", [](MIDISequence& s) { s.createMetaSMTPOffsetEvent(3.0, 1, 2, 3, 4, 5); },
         is<MetaSMTPOffsetEvent>(), 0, kMusicEventType_Meta, {0x54, 1, 2, 3, 4, 5}, false},
        {"MetaTimeSignatureEvent", [](MIDISequence& s) { s.createMetaTimeSignatureEvent(3.0, 4, 4, 24, 8); },
         is<MetaTimeSignatureEvent>(), 0, kMusicEventType_Meta, {0x58, 4, 4, 24, 8}, false},
        {"MetaKeySignatureEvent", [](MIDISequence& s) { s.createMetaKeySignatureEvent(3.0, 0xFD, 1); },
         is<MetaKeySignatureEvent>(), 0, kMusicEventType_Meta, {0x59, 0xFD, 1}, false},
        {"MetaSequencerSpecificEvent",
         [](MIDISequence& s) { s.createMetaSequencerSpecificEvent(3.0, 10, {1, 2, 3}); },
         is<MetaSequencerSpecificEvent>(), 0, kMusicEventType_Meta, {0x7F, 1, 2, 3}, false},
    };
}

// Empty fixture, so the tests share SequenceCoreTest's setup and teardown.
class EventFactory : public SequenceCoreTest {};

// Copies a track node's children into a vector so tests can count them and index into them.
std::vector<std::shared_ptr<EventNode>> nodesOf(const std::shared_ptr<TrackNode>& track) {
    std::vector<std::shared_ptr<EventNode>> out;
    for (const auto& n : track->eventChildren()) out.push_back(n);
    return out;
}

} // namespace

// Each kind runs on a fresh sixteen-track sequence with its length preset to 1. A kind that raises
// the length then shows 3, and one that does not stays at 1.
TEST_F(EventFactory, EveryKindNodeRecordLengthAndOneCallback) {
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(c.callback);
        auto s = Sequence16::make16();
        auto first = std::make_shared<RecordingDelegate>();
        auto second = std::make_shared<RecordingDelegate>();
        s->setDelegate(first);
        s->setSequenceLength(1.0);
        linesPrintedBy([&] {
            c.create(*s);
            // A delegate swapped in before the run loop drains receives the call.
            s->setDelegate(second);
        });
        const auto nodes = nodesOf(s->getSequenceNode()->getTrack(c.channel));
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_TRUE(c.isClass(*nodes[0]));
        EXPECT_EQ(nodes[0]->channel, c.channel);
        EXPECT_DOUBLE_EQ(nodes[0]->position, 3.0);
        const auto events = trackEvents(s->getTrack(c.channel));
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, c.type);
        EXPECT_EQ(events[0].bytes, c.bytes);
        EXPECT_DOUBLE_EQ(events[0].time, 3.0);
        EXPECT_DOUBLE_EQ(s->getSequenceLength(), c.raisesLength ? 3.0 : 1.0);
        // The first delegate never hears the call, because the delegate is read when the queued
        // notification runs, not when the event is created.
        EXPECT_TRUE(first->calls.empty());
        ASSERT_EQ(second->names(), std::vector<std::string>{c.callback});
        // The notification hands over the very node that was hung on the track.
        EXPECT_EQ(second->calls[0].second, nodes[0]);
    }
}

// The duration of 2.5 is stored on the record, but the length only reaches the note's start, 3.0,
// not its end at 5.5.
TEST_F(EventFactory, NoteKeepsDurationAndRaisesLengthToItsStart) {
    auto s = Sequence16::make16();
    s->createNoteEvent(3.0, 0, 60, 0, 0, 2.5f);
    const auto events = trackEvents(s->getTrack(0));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FLOAT_EQ(events[0].duration, 2.5f);
    EXPECT_DOUBLE_EQ(s->getSequenceLength(), 3.0);
}

// drain returns how many tasks ran. The first drain clears anything left over, so 0 afterwards
// means creating an event with no delegate queues no task.
TEST_F(EventFactory, NoDelegateQueuesNothing) {
    auto s = Sequence16::make16();
    dispatch::RunLoop::main().drain();
    s->createControllerEvent(0.0, 0, 1, 2);
    std::fflush(stdout);
    EXPECT_EQ(dispatch::RunLoop::main().drain(), 0u);
}

// The default sequence has no track for channel 5. The lookup prints its lines and ends with the
// undefined-track error, yet the node still goes onto track node 0. No record is written, no
// callback is queued and the length stays 0.
TEST_F(EventFactory, ChannelPastTheTracksHangsOnLastTrackNodeAndWritesNothing) {
    auto s = MIDISequence::make();
    auto delegate = std::make_shared<RecordingDelegate>();
    s->setDelegate(delegate);
    const auto lines = linesPrintedBy([&] { s->createNoteEvent(0.0, 5, 60, 100, 0, 1.0f); });
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "MIDISequence::Fehler: Die Spur ist undefiniert.");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Für den Index konnte keine Spur gefunden werden."), lines.end());
    EXPECT_EQ(nodesOf(s->getSequenceNode()->getTrack(0)).size(), 1u);
    EXPECT_TRUE(trackEvents(s->getTrack(0)).empty());
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_DOUBLE_EQ(s->getSequenceLength(), 0.0);
}

// Eight extra tracks give the sequence 24, yet channel 20 is still refused. The result is one
// line, no record on track 20 and no callback.
TEST_F(EventFactory, ChannelAbove15IsNoTrackEvenWhenTheIndexExists) {
    auto s = Sequence16::make16();
    for (int i = 0; i < 8; ++i) s->createTrack();
    auto delegate = std::make_shared<RecordingDelegate>();
    s->setDelegate(delegate);
    auto node = std::make_shared<MidiControllerEvent>(1.0, 20, 7, 100);
    const auto lines = linesPrintedBy([&] { s->createControllerMessage(node); });
    EXPECT_EQ(lines, std::vector<std::string>{"MIDISequence::Die Spur ist undefiniert."});
    EXPECT_TRUE(trackEvents(s->getTrack(20)).empty());
    EXPECT_TRUE(delegate->calls.empty());
}

// Each case makes the next named platform call return -50. The kind then prints the status head,
// its own sentence and the checkStatus line. The node is still added to track node 0, but the
// record, the callback and the length update are all absent.
TEST_F(EventFactory, RefusalsPrintTheKindsLineAndKeepTheNode) {
    struct Refusal {
        const char* function;
        std::function<void(MIDISequence&)> create;
        std::string head;
    };
    const std::vector<Refusal> cases = {
        {"MusicTrackNewMIDIChannelEvent", [](MIDISequence& s) { s.createSystemStartEvent(1.0); },
         "1662 Fehler: -50. "},
        {"MusicTrackNewMIDIChannelEvent", [](MIDISequence& s) { s.createSystemStopEvent(1.0); },
         "MIDISequence::Fehler: -50. "},
        {"MusicTrackNewMIDINoteEvent", [](MIDISequence& s) { s.createNoteEvent(1.0, 0, 60, 1, 0, 1.0f); },
         "MIDISequence::Fehler: -50. "},
        {"MusicTrackNewMetaEvent", [](MIDISequence& s) { s.createMetaChannelPrefixEvent(1.0, 5); },
         "MIDISequence::Fehler: -50. "},
        {"MusicTrackNewMIDIRawDataEvent", [](MIDISequence& s) { s.createSysExEvent(1.0, 2, {0xF0, 0xF7}); },
         "MIDISequence::Fehler: -50. "},
        // No hook: the track itself refuses a position before the start.
        {"no such call", [](MIDISequence& s) { s.createControllerEvent(-1.0, 0, 7, 1); },
         "MIDISequence::Fehler: -50. "},
    };
    // The sentences pair with the cases by index and are matched word for word.
    const std::vector<std::string> sentences = {
        "Es konnte kein START Event erzeugt werden.", "Es konnte kein STOP Event erzeugt werden.",
        "Es konnte keine neue Note für Kanal 0 erzeugt werden.", "Es konnte kein META CANNELPREFIX Event erzeugt werden.",
        "Es konnte kein SYSEX Event erzeugt werden.", "Es konnte kein CONTROLLER Eventfür Kanal 0 erzeugt werden."};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(sentences[i]);
        auto s = Sequence16::make16();
        auto delegate = std::make_shared<RecordingDelegate>();
        s->setDelegate(delegate);
        // The hook is armed for a single call. The last case names no real call, so the hook never
        // fires and the refusal comes from the track itself.
        MusicSequenceTestHooks::failNextCalls(cases[i].function, 1, -50);
        const auto lines = linesPrintedBy([&] { cases[i].create(*s); });
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], cases[i].head);
        EXPECT_EQ(lines[1], sentences[i]);
        EXPECT_EQ(lines[2].rfind("Fehler: ", 0), 0u);   // checkStatus follows
        EXPECT_EQ(nodesOf(s->getSequenceNode()->getTrack(0)).size(), 1u);
        EXPECT_TRUE(trackEvents(s->getTrack(0)).empty());
        EXPECT_TRUE(delegate->calls.empty());
        EXPECT_DOUBLE_EQ(s->getSequenceLength(), 0.0);
    }
}

// With no data the factory warns and writes no record, though the node is still added. When the
// length is shorter than the data it cuts the record, 3 of 5 bytes here. When it is longer, the
// record is limited to the data: 3 bytes of a requested 900.
TEST_F(EventFactory, SysExLengthAgainstData) {
    auto s = Sequence16::make16();
    const auto empty = linesPrintedBy([&] { s->createSysExEvent(1.0, 4, {}); });
    EXPECT_EQ(empty, std::vector<std::string>{
                         "MIDISequence::Warnung: Es befinden sich keine Einträge im übergebenen Daten Objekt."});
    EXPECT_TRUE(trackEvents(s->getTrack(0)).empty());
    EXPECT_EQ(nodesOf(s->getSequenceNode()->getTrack(0)).size(), 1u);
    s->createSysExEvent(2.0, 3, {0xF0, 1, 2, 3, 0xF7});    // shorter length: first bytes only
    s->createSysExEvent(3.0, 900, {0xF0, 5, 0xF7});        // longer length: cut to the data
    const auto events = trackEvents(s->getTrack(0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].bytes, (Bytes{0xF0, 1, 2}));
    EXPECT_EQ(events[1].bytes, (Bytes{0xF0, 5, 0xF7}));
}

// The generic meta factory drops the three-byte head of the message and writes the type byte
// followed by the rest, so {0xFF, 0x06, 0x01, 'X'} becomes {0x06, 'X'}. A head alone still writes
// the type byte, and a length past the data is cut to the data.
TEST_F(EventFactory, GenericMetaLinesAndShortData) {
    auto s = Sequence16::make16();
    auto lines = linesPrintedBy([&] { s->createMetaEvent(1.0, 5, {255, 1, 2, 65, 66}, 0x01); });
    // The META line shows the whole message, head included, and the node keeps all of it.
    EXPECT_EQ(lines, std::vector<std::string>{"META: length: 5, data : [255, 1, 2, 65, 66]"});
    auto node = std::dynamic_pointer_cast<MetaEvent>(nodesOf(s->getSequenceNode()->getTrack(0)).at(0));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->data, (Bytes{255, 1, 2, 65, 66}));
    EXPECT_EQ(node->length, 5u);

    // This call adds neither a node nor a record and prints nothing. The track therefore keeps one
    // node, and the later records follow straight after the first.
    lines = linesPrintedBy([&] { s->createMetaEvent(2.0, 3, {1, 2, 3}, 0x01); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(nodesOf(s->getSequenceNode()->getTrack(0)).size(), 1u);

    s->createMetaEvent(4.0, 4, {0xFF, 0x06, 0x01, 'X'}, 0x06);
    s->createMetaEvent(5.0, 9, {0xFF, 0x06, 0x01, 'Y', 'Z'}, 0x06);   // fewer bytes than length
    s->createMetaEvent(6.0, 9, {0xFF, 0x06}, 0x06);                    // nothing past the head
    // Empty data warns and writes nothing, so the length rests at 6.0 from the last written event
    // rather than 7.0.
    lines = linesPrintedBy([&] { s->createMetaEvent(7.0, 6, {}, 0x06); });
    EXPECT_EQ(lines.back(), "MIDISequence::Warnung: Es befinden sich keine Einträge im übergebenen Daten Objekt.");
    const auto events = trackEvents(s->getTrack(0));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].bytes, (Bytes{0x06, 'X'}));
    EXPECT_EQ(events[2].bytes, (Bytes{0x06, 'Y', 'Z'}));
    EXPECT_EQ(events[3].bytes, (Bytes{0x06}));
    EXPECT_DOUBLE_EQ(s->getSequenceLength(), 6.0);
}

// The nodes keep the full 2000-byte payload and length. Only the records written to the track are
// cut to 1024 data bytes, 1025 with the meta type byte in front.
TEST_F(EventFactory, LongPayloadsAreCutTo1024InTheTrackOnly) {
    auto s = Sequence16::make16();
    s->createMetaTextEvent(0.0, std::string(2000, 'a'));
    s->createMetaSequencerSpecificEvent(1.0, 10, Bytes(2000, 7));
    const auto nodes = nodesOf(s->getSequenceNode()->getTrack(0));
    ASSERT_EQ(nodes.size(), 2u);
    for (const auto& n : nodes) {
        const auto meta = std::dynamic_pointer_cast<MetaEvent>(n);
        EXPECT_EQ(meta->data.size(), 2000u);
        EXPECT_EQ(meta->length, 2000u);
    }
    const auto events = trackEvents(s->getTrack(0));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].bytes.size(), 1025u);
    EXPECT_EQ(events[1].bytes.size(), 1025u);
}

// A generic meta event is not cut: its record holds the type byte and all 2000 payload bytes after
// the dropped head, and the saved file carries the same 2000 bytes.
TEST_F(EventFactory, AGenericMetaEventKeepsItsWholePayloadUpToTheFile) {
    moqtest::TempDir dir;
    auto s = Sequence16::make16();
    Bytes message{0xFF, 0x7F, 0x00}; // the head stays in the node only
    for (int i = 0; i < 2000; ++i) message.push_back(static_cast<std::uint8_t>(i % 128));
    linesPrintedBy([&] { s->createMetaEvent(1.0, 2003, message, 0x7F); });
    const auto events = trackEvents(s->getTrack(0));
    ASSERT_EQ(events.size(), 1u);
    Bytes written{0x7F};
    written.insert(written.end(), message.begin() + 3, message.end());
    EXPECT_EQ(events[0].bytes, written);
    // The file holds all of it, as midicsv reads it.
    const std::string path = dir.str() + "/long.mid";
    linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath(path)); });
    // midicsv must be on the path. The 480 in the expected line is beat 1 at the 480 ticks per
    // beat of the saved file.
    const std::string csv = moqtest::commandOutput("midicsv '" + path + "' | grep Sequencer_specific");
    std::string expected = "2, 480, Sequencer_specific, 2000";
    for (int i = 0; i < 2000; ++i) expected += ", " + std::to_string(i % 128);
    EXPECT_EQ(csv, expected + "\n");
}

// User and extra events change only the length, and only upward: 8 raises 4 to 8, 6 leaves it at
// 8, and 16 raises it to 16. They add no node, record or callback.
TEST_F(EventFactory, UserAndExtraOnlyRaiseTheLength) {
    auto s = Sequence16::make16();
    auto delegate = std::make_shared<RecordingDelegate>();
    s->setDelegate(delegate);
    s->setSequenceLength(4.0);
    linesPrintedBy([&] { s->createUserEvent(8.0); });
    EXPECT_DOUBLE_EQ(s->getSequenceLength(), 8.0);
    linesPrintedBy([&] { s->createExtraEvent(6.0); });
    EXPECT_DOUBLE_EQ(s->getSequenceLength(), 8.0);
    linesPrintedBy([&] { s->createExtraEvent(16.0); });
    EXPECT_DOUBLE_EQ(s->getSequenceLength(), 16.0);
    EXPECT_TRUE(nodesOf(s->getSequenceNode()->getTrack(0)).empty());
    EXPECT_TRUE(trackEvents(s->getTrack(0)).empty());
    EXPECT_TRUE(delegate->calls.empty());
}

// With the node tree removed, the factory prints one warning and still writes the record to track
// 2.
TEST_F(EventFactory, WithoutATreeTheEventIsStillWritten) {
    auto s = Sequence16::make16();
    s->setSequenceNodeField(nullptr);
    const auto lines = linesPrintedBy([&] { s->createControllerEvent(1.0, 2, 7, 1); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("MIDISequence::Warnung: ", 0), 0u);
    EXPECT_EQ(trackEvents(s->getTrack(2)).size(), 1u);
}

// The queued notifications keep the sequence alive after its scope ends, until the run loop
// drains. The calls then arrive in creation order, and the cleared node still reports its
// position.
TEST_F(EventFactory, NotificationKeepsSequenceAndNodeAliveAndRunsInOrder) {
    auto delegate = std::make_shared<RecordingDelegate>();
    std::weak_ptr<MIDISequence> weak;
    dispatch::RunLoop::main().drain();
    {
        auto s = Sequence16::make16();
        weak = s;
        s->setDelegate(delegate);
        s->createSystemTimingClockEvent(1.0);
        s->createMetaKeySignatureEvent(2.0, 1, 0);
        s->getSequenceNode()->clear();   // the task still holds the node
    }
    EXPECT_FALSE(weak.expired());
    std::fflush(stdout);
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(weak.expired());
    ASSERT_EQ(delegate->names(), (std::vector<std::string>{"SystemClockEvent", "MetaKeySignatureEvent"}));
    EXPECT_DOUBLE_EQ(delegate->calls[1].second->position, 2.0);
}

// Writes one event of each kind a file can hold, saves it and reads it back with midicsv. At 480
// ticks per beat, beat 1 is 480 and beat 2 is 960. The system-exclusive line counts 5 bytes
// because the leading 0xF0 is not listed, and 0x1234 shows as 4660.
TEST_F(EventFactory, SavedFileOfEveryWritableKindIsReadByMidicsv) {
    moqtest::TempDir dir;
    const std::string mid = dir.str() + "/kinds.mid";
    auto s = Sequence16::make16();
    linesPrintedBy([&] {
        s->createNoteEvent(0.0, 1, 60, 100, 0, 1.0f);
        s->createControllerEvent(1.0, 2, 7, 99);
        s->createPitchWheelEvent(1.0, 3, 0x12, 0x34);
        s->createSysExEvent(2.0, 6, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
        s->createMetaTextEvent(2.0, "hello");
        s->createMetaSequenceNumberEvent(0.0, 0x1234);
        s->createSystemTimeCodeEvent(3.0, 0x35);
        s->createSystemSongPositionPointerEvent(3.0, 0x12, 0x34);
        s->createSystemSongSelectEvent(3.0, 5);
        s->createSystemTuneRequestEvent(3.0);
        s->createSystemTimingClockEvent(3.0);
        s->createSystemStartEvent(3.0);
        s->createSystemContinueEvent(3.0);
        s->createSystemStopEvent(3.0);
        s->createSystemActiveSensingEvent(3.0);
        s->createSystemResetEvent(3.0);
        s->saveToFile(foundation::URL::fileURLWithPath(mid));
    });
    const std::string csvPath = dir.str() + "/kinds.csv";
    ASSERT_EQ(std::system(("midicsv '" + mid + "' '" + csvPath + "' 2>&1").c_str()), 0) << "midicsv refused the file";
    std::ifstream in(csvPath);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The pitch bend is matched only up to its channel, so the form of its value does not matter.
    for (const char* expected : {"0, Note_on_c, 1, 60, 100", "480, Control_c, 2, 7, 99", "480, Pitch_bend_c, 3, ",
                                 "960, System_exclusive, 5, 126, 127, 9, 1, 247", "960, Text_t, \"hello\"",
                                 "0, Sequence_number, 4660"}) {
        EXPECT_NE(csv.find(expected), std::string::npos) << expected << "\n" << csv;
    }
    // Ten system messages travel as escaped packets.
    std::size_t packets = 0;
    // Counts the occurrences by restarting the search one character after each hit. One occurrence
    // is expected for each system message created, from time code through reset.
    for (std::size_t at = csv.find("System_exclusive_packet"); at != std::string::npos;
         at = csv.find("System_exclusive_packet", at + 1))
        ++packets;
    EXPECT_EQ(packets, 10u) << csv;
}
