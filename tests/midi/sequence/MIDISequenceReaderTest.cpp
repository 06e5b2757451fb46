/*
 * Tests how MIDISequence turns the platform music sequence into its node tree and how it sets
 * tempo and song length. Each reader test builds platform events with the MusicTrack calls and
 * runs musicSequenceToSequenceNode through a Reading. It then checks the delegate's calls, the
 * printed lines, the nodes per track node, and derived state such as length, channel assignments
 * and patches. Meta and length-prefixed records are built as raw byte vectors and cast to the
 * platform structs. MusicSequenceTestHooks makes chosen platform calls fail or inserts events with
 * null data, so each error path is checked down to its printed lines.
 */
#include "tests/midi/sequence/RecordingDelegate.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include "midi/model/EventNodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

namespace {

// Builds the byte image of a meta event: the type byte, three zero bytes, the 32-bit length in
// host byte order at offset 4, then length payload bytes of fill from offset 8. For example,
// metaRecord(0x58, 4) gives 12 bytes: 58 00 00 00, the length 4, then four 0x41. A length of 0
// still yields the full 8-byte header.
std::vector<std::uint8_t> metaRecord(std::uint8_t type, std::size_t length, std::uint8_t fill = 0x41) {
    std::vector<std::uint8_t> r(8 + length, fill);
    r[0] = type;
    // The vector was filled with fill throughout, so the header bytes after the type must be
    // cleared explicitly.
    r[1] = r[2] = r[3] = 0;
    const auto n = static_cast<std::uint32_t>(length);
    // memcpy writes the length without an unaligned uint32 store.
    std::memcpy(r.data() + 4, &n, 4);
    return r;
}

// Builds a 32-bit host-order length followed by the payload, the layout passed below as user event
// data and as MIDI raw data.
std::vector<std::uint8_t> lengthRecord(const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> r(4 + payload.size());
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::memcpy(r.data(), &n, 4);
    // An empty payload is skipped because its data() may be null and the copy target is already
    // the vector's end.
    if (!payload.empty()) std::memcpy(r.data() + 4, payload.data(), payload.size());
    return r;
}

// Fatal ASSERT_EQ in a void helper only leaves the helper; the calling test goes on, with the
// failure recorded.
void addChannel(MusicTrack t, double time, std::uint8_t status, std::uint8_t d1, std::uint8_t d2 = 0) {
    const MIDIChannelMessage m{status, d1, d2, 0};
    ASSERT_EQ(MusicTrackNewMIDIChannelEvent(t, time, &m), noErr);
}

void addNote(MusicTrack t, double time, std::uint8_t channel, std::uint8_t key, float duration = 1.0f) {
    // Velocity is fixed at 100 and release velocity at 0; only channel, key and duration vary.
    const MIDINoteMessage n{channel, key, 100, 0, duration};
    ASSERT_EQ(MusicTrackNewMIDINoteEvent(t, time, &n), noErr);
}

// Ties one sequence to one recording delegate and keeps the lines printed by the most recent read.
struct Reading {
    explicit Reading(std::shared_ptr<MIDISequence> s) : sequence(std::move(s)) {}
    std::shared_ptr<MIDISequence> sequence;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    Lines lines;
    void read() {
        // The delegate is set again on every read, so a second read reports to the same delegate
        // object.
        sequence->setDelegate(delegate);
        // lines is replaced, not appended, so each check sees only the output of the latest read.
        lines = linesPrintedBy([&] { sequence->musicSequenceToSequenceNode(); });
    }
    const std::vector<std::shared_ptr<EventNode>>& events(std::size_t track) const {
        // at() throws on a track node index the tree lacks, so such a case fails the test rather
        // than reading out of range.
        return sequence->getSequenceNode()->tracks.at(track)->events;
    }
};

} // namespace

using MIDISequenceReader = SequenceCoreTest;

// The tempo event is reported first although it sits at 8.0, after the note at 0.0 and the user
// event at 1.0.
TEST_F(MIDISequenceReader, TempoNoteUserInReadingOrderEachAlreadyInTheTree) {
    Reading r{MIDISequence::make()};
    ASSERT_EQ(MusicTrackNewExtendedTempoEvent(r.sequence->getTempoTrack(), 8.0, 90.0), noErr);
    addNote(r.sequence->getTrack(0), 0.0, 0, 60, 2.0f);
    const auto user = lengthRecord({1, 2, 3});
    ASSERT_EQ(MusicTrackNewUserEvent(r.sequence->getTrack(0), 1.0, reinterpret_cast<const MusicEventUserData*>(user.data())), noErr);
    r.read();
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(r.delegate->names(), (Names{"TempoEvent", "NoteEvent", "UserEvent"}));
    for (const auto& [name, node] : r.delegate->calls) {
        EXPECT_GT(node->uid, 0) << name;
        EXPECT_FALSE(node->track.expired()) << name;
    }
    const auto tempo = std::dynamic_pointer_cast<TempoEvent>(r.delegate->calls[0].second);
    ASSERT_TRUE(tempo);
    EXPECT_EQ(tempo->value, 90.0);
    EXPECT_EQ(tempo->position, 8.0);
    // Only the one tempo event is in the tempo track node, and reading leaves the current tempo at
    // 120 although the read tempo event is 90.
    EXPECT_EQ(r.sequence->getSequenceNode()->getTempoTrack()->events.size(), 1u);
    EXPECT_EQ(r.sequence->getCurrentTempo(), 120.0);
    // Length is the latest event start over all tracks, the tempo track included: 8.0 from the
    // tempo event, not 2.0 from the note's end.
    EXPECT_EQ(r.sequence->getLength(), 8.0);
    // The user event at 1.0 follows the note at 0.0, so it is the second node of track node 0.
    const auto userNode = std::dynamic_pointer_cast<UserEvent>(r.events(0).at(1));
    ASSERT_TRUE(userNode);
    EXPECT_EQ(userNode->length, 3u);
    EXPECT_EQ(userNode->data, (std::vector<std::uint8_t>{1, 2, 3}));

    // Read again: the same content, not doubled, with later ids.
    const std::int64_t firstId = r.events(0).at(0)->uid;
    r.read();
    ASSERT_EQ(r.events(0).size(), 2u);
    // The rebuilt tree holds new nodes, so the first node's id is larger than before.
    EXPECT_GT(r.events(0).at(0)->uid, firstId);
}

TEST_F(MIDISequenceReader, NotesGoToTheirChannelsTrackNode) {
    {
        // A tree with one track node has nowhere to put channel 5, so that note is clamped to node
        // 0 and the warning names the maximum 1.
        SCOPED_TRACE("one track node: every channel lands on it, with the tree's warning");
        Reading r{MIDISequence::make()};
        addNote(r.sequence->getTrack(0), 0.0, 0, 60);
        addNote(r.sequence->getTrack(0), 4.0, 5, 62, 2.0f);
        r.read();
        EXPECT_EQ(r.events(0).size(), 2u);
        EXPECT_EQ(r.lines, (Lines{"Warnung: Der Spur Index wurde auf das Maximum (1) gesetzt. "}));
        EXPECT_EQ(r.sequence->getLength(), 4.0); // the start of the last note, not its end
    }
    {
        SCOPED_TRACE("sixteen track nodes: channel 9 from platform track 2");
        // With sixteen track nodes a note goes to the node of its channel, not of its platform
        // track: channel 9 from platform track 2 lands in node 9.
        Reading r{Sequence16::make16()};
        addNote(r.sequence->getTrack(2), 0.0, 9, 38);
        addChannel(r.sequence->getTrack(3), 0.0, 0xC4, 17);
        r.read();
        ASSERT_EQ(r.events(9).size(), 1u);
        EXPECT_EQ(r.events(9)[0]->channel, 9);
        // Reading records, per platform track, the channel its events used: track 2 gets 9, and
        // track 3 gets 4 from the 0xC4 program change.
        EXPECT_EQ(r.sequence->getChannelAssignment(2), 9);
        EXPECT_EQ(r.sequence->getChannelAssignment(3), 4);
        EXPECT_EQ(r.sequence->getChannelAssignment(0), 0);
        // The program change's first data byte becomes the patch of channel 4.
        EXPECT_EQ(r.sequence->getPatchForChannel(4), 17);
        EXPECT_EQ(r.sequence->getChannelAssignments().size(), 16u);
    }
}

// Four platform tracks against a maximum of two: the test expects the warning printed twice and
// still reads every track.
TEST_F(MIDISequenceReader, TracksBeyondMaxTracksAreReadWithAWarningEach) {
    Reading r{MIDISequence::make()};
    r.sequence->create(4);
    r.sequence->setMaxTracks(2);
    for (int i = 0; i < 4; ++i) addChannel(r.sequence->getTrack(i), i, 0xB0, 1, 1);
    r.read();
    const std::string warning = "MIDISequence::Warnung: Die Anzahl der Spuren (4) in der Sequenz ist größer als das Maximum: 2.";
    EXPECT_EQ(r.lines, (Lines{warning, warning}));
    // All four controller events are on channel 0, so all of them land in node 0.
    EXPECT_EQ(r.events(0).size(), 4u);
    EXPECT_EQ(r.sequence->getChannelAssignments().size(), 4u);
}

// Each case names the meta type written, the delegate call expected, the type stored on the node
// and the track node it lands in.
TEST_F(MIDISequenceReader, MetaEventsByType) {
    struct Case {
        std::uint8_t type;
        const char* found;
        std::uint8_t nodeType;
        std::size_t trackNode; // read from platform track 3
    };
    // Names of tracks, instruments, programs and devices, channel prefix and end of track stay
    // with their platform track's node 3; the other kinds go to node 0. Types 0x4B and 0xFF become
    // MetaUnknownEvent with stored type 0xFF.
    const Case cases[] = {
        {0x00, "MetaSequenceNumberEvent", 0x00, 0}, {0x01, "MetaTextEvent", 0x01, 0},
        {0x03, "MetaTrackNameEvent", 0x03, 3},      {0x04, "MetaInstrumentNameEvent", 0x04, 3},
        {0x06, "MetaMarkerEvent", 0x06, 0},         {0x08, "MetaProgramNameEvent", 0x08, 3},
        {0x09, "MetaDeviceNameEvent", 0x09, 3},     {0x20, "MetaChannelPrefixEvent", 0x20, 3},
        {0x21, "MetaMidiPortEvent", 0x21, 0},       {0x2F, "MetaEndOfTrackEvent", 0x2F, 3},
        {0x51, "MetaSetTempoEvent", 0x51, 0},       {0x54, "MetaSMTPOffsetEvent", 0x54, 0},
        {0x58, "MetaTimeSignatureEvent", 0x58, 0},  {0x59, "MetaKeySignatureEvent", 0x59, 0},
        {0x7F, "MetaSequencerSpecificEvent", 0x7F, 0}, {0x4B, "MetaUnknownEvent", 0xFF, 0},
        {0xFF, "MetaUnknownEvent", 0xFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        Reading r{Sequence16::make16()};
        const auto record = metaRecord(c.type, 3);
        ASSERT_EQ(MusicTrackNewMetaEvent(r.sequence->getTrack(3), 2.5, reinterpret_cast<const MIDIMetaEvent*>(record.data())), noErr);
        r.read();
        EXPECT_EQ(r.delegate->names(), (Names{c.found}));
        ASSERT_EQ(r.events(c.trackNode).size(), 1u);
        const auto node = std::dynamic_pointer_cast<MetaEvent>(r.events(c.trackNode)[0]);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->type, c.nodeType);
        EXPECT_EQ(node->length, 3u);
        EXPECT_EQ(node->data, (std::vector<std::uint8_t>{0x41, 0x41, 0x41}));
        EXPECT_EQ(node->position, 2.5);
        // Only unknown meta types print a warning.
        EXPECT_EQ(r.lines, c.nodeType == 0xFF ? Lines{"MIDISequence::Warnung: Unbekanntes Meta Event erhalten."} : Lines{});
    }
}

// Meta kinds that belong to their own track are clamped to the last track node when their platform
// track has no node; kinds that go to node 0 need no clamping.
TEST_F(MIDISequenceReader, MetaEventsOfATrackBeyondTheTreeWarnOnlyWhenTheyBelongOnThatTrack) {
    // Two track nodes, four platform tracks: tracks 2 and 3 have no node of their own.
    Reading r{MIDISequence::make()};
    r.sequence->create(2);
    MusicTrack extra[2];
    // These tracks are added to the platform sequence directly, so the tree's two nodes stay as
    // create(2) made them.
    for (MusicTrack& t : extra) ASSERT_EQ(MusicSequenceNewTrack(r.sequence->getMusicSequence(), &t), noErr);
    // Per track: a track name and an end of track (their own track's), a text, a
    // time signature and a set tempo (track node 0's).
    for (int i = 0; i < 4; ++i) {
        const MusicTrack t = i < 2 ? r.sequence->getTrack(i) : extra[i - 2];
        for (const std::uint8_t type : {0x03, 0x01, 0x58, 0x51, 0x2F}) {
            // End of track is written with an empty payload, the others with three bytes.
            const auto record = metaRecord(type, type == 0x2F ? 0 : 3);
            ASSERT_EQ(MusicTrackNewMetaEvent(t, 1.0, reinterpret_cast<const MIDIMetaEvent*>(record.data())), noErr);
        }
    }
    r.read();
    // One warning per own-track event of tracks 2 and 3, none for the others; it
    // names the tree's track count.
    const std::string warning = "Warnung: Der Spur Index wurde auf das Maximum (2) gesetzt. ";
    // Tracks 2 and 3 each have a track name and an end of track, giving four warnings; tracks 0
    // and 1 give none.
    EXPECT_EQ(r.lines, (Lines{warning, warning, warning, warning}));
    // Node 0 holds track 0's own two events plus text, time signature and set tempo from each of
    // the four tracks: 2 + 12 = 14.
    EXPECT_EQ(r.events(0).size(), 2u + 4 * 3);
    // Node 1 holds its own two plus the two own-track events of each of tracks 2 and 3: 2 + 4 = 6.
    EXPECT_EQ(r.events(1).size(), 2u + 2 * 2); // its own two, and the clamped ones of tracks 2 and 3
}

TEST_F(MIDISequenceReader, MetaPayloadsBeyond1024BytesAndOwnKindsOnTheTempoTrack) {
    Reading r{Sequence16::make16()};
    // A 2000-byte payload, larger than the 1024 bytes kept.
    const auto big = metaRecord(0x7F, 2000, 0x33);
    const auto name = metaRecord(0x03, 2);
    ASSERT_EQ(MusicTrackNewMetaEvent(r.sequence->getTrack(0), 0.0, reinterpret_cast<const MIDIMetaEvent*>(big.data())), noErr);
    // A track name on the tempo track goes to node 0, and ahead of track 0's event because the
    // tempo track is read first.
    ASSERT_EQ(MusicTrackNewMetaEvent(r.sequence->getTempoTrack(), 0.0, reinterpret_cast<const MIDIMetaEvent*>(name.data())), noErr);
    // The hook inserts a meta event with null data; reading prints one error line and makes no
    // node for it.
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(r.sequence->getTrack(1), 0.0, kMusicEventType_Meta, nullptr, 0), noErr);
    r.read();
    EXPECT_EQ(r.lines, (Lines{"MIDISequence::Fehler: Es wurde ein NULL Pointer als Event übergeben!"}));
    ASSERT_EQ(r.events(0).size(), 2u);
    const auto trackName = std::dynamic_pointer_cast<MetaTrackNameEvent>(r.events(0)[0]);
    const auto specific = std::dynamic_pointer_cast<MetaSequencerSpecificEvent>(r.events(0)[1]);
    ASSERT_TRUE(trackName && specific);
    EXPECT_EQ(specific->length, 2000u);
    // length keeps the declared 2000 while data holds only the first 1024 bytes.
    EXPECT_EQ(specific->data.size(), 1024u);
}

// found is empty for a status that must make no delegate call at all.
TEST_F(MIDISequenceReader, ChannelMessagesByKind) {
    struct Case {
        std::uint8_t status;
        const char* found; // empty: no node
        std::size_t trackNode;
    };
    // Voice statuses 0xA0 to 0xEF go to the node of their channel, here 3; system statuses go to
    // node 0. 0x93, 0xF9 and 0x45 become UnknownEvent on node 0 with channel 0, and 0xF0 makes no
    // node.
    const Case cases[] = {
        {0xA3, "PolyPressureEvent", 3}, {0xB3, "ControllerEvent", 3}, {0xC3, "ProgramChangeEvent", 3},
        {0xD3, "ChannelPressureEvent", 3}, {0xE3, "PitchBendEvent", 3}, {0xF0, "", 0},
        {0xF1, "SystemTimeCodeEvent", 0}, {0xF2, "SystemSongPositionPointerEvent", 0},
        {0xF3, "SystemSongSelectEvent", 0}, {0xF6, "SystemTuneRequestEvent", 0}, {0xF8, "SystemClockEvent", 0},
        {0xFA, "SystemStartEvent", 0}, {0xFB, "SystemContinueEvent", 0}, {0xFC, "SystemStopEvent", 0},
        {0xFE, "SystemActiveSensingEvent", 0}, {0xFF, "SystemResetEvent", 0}, {0x93, "UnknownEvent", 0},
        {0xF9, "UnknownEvent", 0}, {0x45, "UnknownEvent", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.status));
        Reading r{Sequence16::make16()};
        addChannel(r.sequence->getTrack(5), 1.5, c.status, 0x91, 0x22);
        r.read();
        // An empty found string marks the status that is dropped without a delegate call.
        if (!*c.found) {
            EXPECT_TRUE(r.delegate->calls.empty());
            continue;
        }
        EXPECT_EQ(r.delegate->names(), (Names{c.found}));
        ASSERT_EQ(r.events(c.trackNode).size(), 1u);
        const auto& node = r.events(c.trackNode)[0];
        EXPECT_EQ(node->position, 1.5);
        // Same range as above: 0x93 is below 0xA0 and 0x45 far below, so both count as non-voice
        // and expect channel 0.
        const bool voice = c.status >= 0xA0 && c.status < 0xF0;
        EXPECT_EQ(node->channel, voice ? 3 : 0);
        // A non-voice status leaves platform track 5 assigned to channel 0.
        EXPECT_EQ(r.sequence->getChannelAssignment(5), voice ? 3 : 0);
    }
    // The pitch bend on channel 2 lands in node 2 as its only node, so at(0) is that bend.
    Reading r{Sequence16::make16()};
    addChannel(r.sequence->getTrack(0), 0.0, 0xE2, 0x91, 0x22);
    addChannel(r.sequence->getTrack(0), 1.0, 0xC2, 0x85);
    r.read();
    const auto bend = std::dynamic_pointer_cast<MidiPitchBendEvent>(r.events(2).at(0));
    ASSERT_TRUE(bend);
    EXPECT_EQ(bend->bend->msb, 0x91); // taken as they are, unmasked
    EXPECT_EQ(bend->bend->lsb, 0x22);
    // 0x85 has the high bit set and is still stored as channel 2's patch.
    EXPECT_EQ(r.sequence->getPatchForChannel(2), 0x85);
}

TEST_F(MIDISequenceReader, RawDataParameterPresetAndUnknownTypes) {
    Reading r{Sequence16::make16()};
    const MusicTrack t = r.sequence->getTrack(3);
    // A complete six-byte system exclusive message, an empty record and a 2000-byte record all go
    // to one track.
    const auto sysex = lengthRecord({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    const auto empty = lengthRecord({});
    const auto big = lengthRecord(std::vector<std::uint8_t>(2000, 0x11));
    for (const auto* rec : {&sysex, &empty, &big})
        ASSERT_EQ(MusicTrackNewMIDIRawDataEvent(t, 0.0, reinterpret_cast<const MIDIRawData*>(rec->data())), noErr);
    // The null raw data event at 0.5 prints the English error line and makes no node, so the
    // parameter event becomes nodes[3].
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(t, 0.5, kMusicEventType_MIDIRawData, nullptr, 0), noErr);
    const ParameterEvent parameter{7, 0, 0, 1.0f};
    ASSERT_EQ(MusicTrackNewParameterEvent(t, 1.5, &parameter), noErr);
    const AUPresetEvent preset{0, 0, nullptr};
    ASSERT_EQ(MusicTrackNewAUPresetEvent(t, 2.0, &preset), noErr);
    // Event types 0, 2 and 11, inserted with null data, are each reported as UnknownEvent.
    for (MusicEventType type : {0u, 2u, 11u})
        ASSERT_EQ(MusicSequenceTestHooks::insertEvent(t, 3.0, type, nullptr, 0), noErr);
    const ExtendedNoteOnEvent extended{1, 0, 1.0f, {0, 60.0f, 100.0f}};
    // The extended note event at 9.0 makes neither a node nor a delegate call, yet it sets the
    // length.
    ASSERT_EQ(MusicTrackNewExtendedNoteEvent(t, 9.0, &extended), noErr);
    r.read();
    EXPECT_EQ(r.lines, (Lines{"MIDISequence::Error: Sysex event pointer is nil."}));
    EXPECT_EQ(r.delegate->names(), (Names{"SysExEvent", "SysExEvent", "SysExEvent", "ParameterEvent", "AUPresetEvent",
                                          "UnknownEvent", "UnknownEvent", "UnknownEvent"}));
    const auto& nodes = r.events(0);
    // Three SysEx nodes, the parameter, the AU preset and three unknowns give eight nodes in all.
    ASSERT_EQ(nodes.size(), 8u);
    const auto first = std::dynamic_pointer_cast<SystemExclusiveEvent>(nodes[0]);
    const auto none = std::dynamic_pointer_cast<SystemExclusiveEvent>(nodes[1]);
    const auto cut = std::dynamic_pointer_cast<SystemExclusiveEvent>(nodes[2]);
    ASSERT_TRUE(first && none && cut);
    EXPECT_EQ(first->data, (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(none->length, 0u);
    EXPECT_TRUE(none->data.empty());
    EXPECT_EQ(cut->length, 2000u);
    // Like meta payloads, raw data keeps its declared length but only 1024 bytes of data.
    EXPECT_EQ(cut->data.size(), 1024u);
    EXPECT_EQ(nodes[3]->position, 1.5);
    EXPECT_EQ(r.sequence->getLength(), 9.0); // the extended note counts, and makes no node
}

// Each read here runs with one kind of platform failure armed and checks that the walk reports it
// and ends.
TEST_F(MIDISequenceReader, FailedPlatformCallsAreReportedAndNeverLoop) {
    Reading r{MIDISequence::make()};
    for (int i = 0; i < 3; ++i) addChannel(r.sequence->getTrack(0), i + 1.0, 0xB0, std::uint8_t(i), 0);
    // The first GetEventInfo call fails once, so the event at 1.0 makes no node, and the walk goes
    // on to the other two.
    MusicSequenceTestHooks::failNextCalls("MusicEventIteratorGetEventInfo", 1, -10857);
    r.read();
    EXPECT_EQ(r.lines, (Lines{"MIDISequence::Fehler: -10857. ", "Zum Event konnten keine Informationen abgerufen werden."}));
    EXPECT_EQ(r.events(0).size(), 2u); // the first event made no node
    // The length still reaches 3.0 from the last event even though the first was skipped.
    EXPECT_EQ(r.sequence->getLength(), 3.0);

    // A failed step to the next event ends that track's walk, so only the first event becomes a
    // node.
    MusicSequenceTestHooks::failNextCalls("MusicEventIteratorNextEvent", 1, -50);
    r.read();
    EXPECT_EQ(r.events(0).size(), 1u);
    EXPECT_EQ(r.lines.at(0), "MIDISequence::Warnung: -50. ");
    EXPECT_EQ(r.lines.at(1), "Das Folge Event konnte nicht abgerufen werden (Ende der Spur?).");

    // HasNextEvent fails for the whole read, yet all three events are read: the walk relies on the
    // step itself failing at the end.
    MusicSequenceTestHooks::failNextCalls("MusicEventIteratorHasNextEvent", 100, -50);
    r.read(); // the flag stays set; stepping past the end ends the walk
    EXPECT_EQ(r.events(0).size(), 3u);

    // reset disarms any failures left over before the iterator failure is armed.
    MusicSequenceTestHooks::reset();
    // Both iterators, presumably the tempo track's and track 0's, fail, printing two pairs of
    // lines and making no nodes.
    MusicSequenceTestHooks::failNextCalls("NewMusicEventIterator", 2, -108);
    r.read();
    EXPECT_EQ(r.lines, (Lines{"MIDISequence::Fehler: -108. ", "Es konnte kein Iterator erzeugt werden.",
                              "MIDISequence::Fehler: -108. ", "Es konnte kein Iterator erzeugt werden."}));
    EXPECT_TRUE(r.events(0).empty());

    // Its own output is swallowed so only the following read's lines are checked.
    linesPrintedBy([&] { r.sequence->setMusicSequence(MusicSequence()); });
    const auto before = r.events(0).size();
    r.lines = linesPrintedBy([&] { r.sequence->musicSequenceToSequenceNode(); });
    EXPECT_EQ(r.lines, (Lines{"MIDISequence::Fehler: Die Sequenz ist undefiniert."}));
    // With no sequence the read stops at once and leaves the existing tree as it was.
    EXPECT_EQ(r.events(0).size(), before);
}

using MIDISequenceTempo = SequenceCoreTest;

TEST_F(MIDISequenceTempo, SetTempoKeepsOneTempoAndOtherEvents) {
    auto s = MIDISequence::make();
    const MusicTrack tempo = s->getTempoTrack();
    // Three tempo events at 0, 4 and 8 with values 100, 104 and 108, plus a time signature at 2.0
    // between them.
    for (double at : {0.0, 4.0, 8.0}) ASSERT_EQ(MusicTrackNewExtendedTempoEvent(tempo, at, 100.0 + at), noErr);
    const auto signature = metaRecord(0x58, 4);
    ASSERT_EQ(MusicTrackNewMetaEvent(tempo, 2.0, reinterpret_cast<const MIDIMetaEvent*>(signature.data())), noErr);
    const Lines lines = linesPrintedBy([&] { s->setTempo(90.0); });
    // Tempo events are deleted in position order, the meta event in between gets a warning and is
    // kept, and the closing line names the new tempo.
    EXPECT_EQ(lines, (Lines{"MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht.",
                            "MIDISequence::Info: Lösche Extended Tempo Message: 100.0, Position = 0.0",
                            "MIDISequence::Warnung: Anderes MIDI Event auf der Tempospur vom Type 5 gefunden.",
                            "MIDISequence::Info: Lösche Extended Tempo Message: 104.0, Position = 4.0",
                            "MIDISequence::Info: Lösche Extended Tempo Message: 108.0, Position = 8.0",
                            "Das Tempo der Sequenz wurde auf 90.0 gesetzt."}));
    // After setTempo the tempo track holds the new tempo and the kept time signature.
    EXPECT_EQ(eventCount(tempo), 2u);
    EXPECT_EQ(s->getTempo(), 90.0);
    // A tempo with a position is added without deleting anything and leaves getTempo at 90.
    const Lines more = linesPrintedBy([&] { s->setTempo(100.0, 16.0); });
    EXPECT_EQ(more, (Lines{"MIDISequence::Info: Ein neues Tempo '100.0' wurde in die Tempo Spur eingefügt."}));
    EXPECT_EQ(eventCount(tempo), 3u);
    EXPECT_EQ(s->getTempo(), 90.0);

    auto fresh = MIDISequence::make();
    // On an empty tempo track setTempo warns that the track has no data before setting the tempo.
    EXPECT_EQ(linesPrintedBy([&] { fresh->setTempo(75.0); }),
              (Lines{"MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht.",
                     "MIDISequence::Warnung: Die Spur enthält keine Daten.", "Das Tempo der Sequenz wurde auf 75.0 gesetzt."}));
    linesPrintedBy([&] { fresh->removeTempoEvents(fresh->getTempoTrack()); });
    // Once the tempo events are removed, getTempo reports 120 and the track is empty.
    EXPECT_EQ(fresh->getTempo(), 120.0);
    EXPECT_EQ(eventCount(fresh->getTempoTrack()), 0u);
}

TEST_F(MIDISequenceTempo, SongLengthOnlyGrows) {
    auto s = MIDISequence::make();
    // A negative length leaves the length at 0.
    s->ensureSongLength(-1.0);
    EXPECT_EQ(s->getLength(), 0.0);
    s->ensureSongLength(8.0);
    s->ensureSongLength(4.0);
    s->ensureSongLength(std::numeric_limits<double>::quiet_NaN());
    // 4.0 is below 8.0 and NaN compares false, so neither lowers or replaces the length.
    EXPECT_EQ(s->getLength(), 8.0);
}

TEST_F(MIDISequenceReader, EndToEndFromACsvmidiFile) {
    moqtest::TempDir dir;
    // A two-track format 1 file at 96 ticks per quarter: tick 96 is beat 1.0, and the note held to
    // tick 192 lasts one beat.
    const std::string mid = midiFileFromCsv(dir, "song",
        "0, 0, Header, 1, 2, 96\n"
        "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Title_t, \"Song\"\n1, 0, End_track\n"
        "2, 0, Start_track\n"
        "2, 0, Program_c, 9, 3\n"
        "2, 0, Note_on_c, 9, 36, 100\n2, 48, Note_off_c, 9, 36, 0\n"
        "2, 96, Note_on_c, 1, 60, 90\n2, 192, Note_off_c, 1, 60, 10\n"
        "2, 192, End_track\n0, 0, End_of_file\n");
    Reading r{Sequence16::make16()};
    // Output of loading is not checked; only the read after it must print nothing.
    linesPrintedBy([&] { r.sequence->loadFromFile(foundation::URL::fileURLWithPath(mid)); });
    r.read();
    EXPECT_TRUE(r.lines.empty());
    // Loaded by channel: channel 1, channel 9, then the track of the other events.
    EXPECT_EQ(r.delegate->names(), (Names{"TempoEvent", "NoteEvent", "ProgramChangeEvent", "NoteEvent", "MetaTrackNameEvent"}));
    EXPECT_EQ(r.events(2).size(), 1u);
    // Channel 9 holds the program change and the drum note.
    ASSERT_EQ(r.events(9).size(), 2u);
    ASSERT_EQ(r.events(1).size(), 1u);
    const auto note = std::dynamic_pointer_cast<MidiNoteEvent>(r.events(1)[0]);
    ASSERT_TRUE(note);
    // The channel 1 note starts at tick 96, which is 1.0 beat.
    EXPECT_EQ(note->position, 1.0);
    EXPECT_EQ(note->duration, 1.0f);
    // The note off velocity of 10 becomes the release velocity.
    EXPECT_EQ(note->releaseVelocity, 10);
    EXPECT_EQ(r.sequence->getPatchForChannel(9), 3);
    // Length is the start of the latest note, 1.0, not the end of any note.
    EXPECT_EQ(r.sequence->getLength(), 1.0);
}

// Each failing platform call prints its own line (and the status lines where the
// operation asks for them); the operation goes on or stops as its steps say.
TEST_F(MIDISequenceReader, EveryFailingCallHasItsLine) {
    // Each case names the platform call to fail once with -7, the action to run, the lines
    // expected first, and whether checkStatus's three lines must follow them.
    struct Case {
        const char* function;
        std::function<void(MIDISequence&)> action;
        Lines expected; // the first lines printed
        bool statusLines; // checkStatus's three lines follow
    };
    const auto read = [](MIDISequence& s) { s.musicSequenceToSequenceNode(); };
    const auto tempo = [](MIDISequence& s) { s.setTempo(100.0); };
    // In the setTempo cases the controller event placed on the tempo track produces the warning
    // about another event type before the failing step.
    const Case cases[] = {
        {"MusicSequenceGetTempoTrack", read, {"MIDISequence::Fehler: -7. ", "Die Tempo Spur konnte nicht ermittelt werden."}, true},
        {"MusicSequenceGetTrackCount", read, {"MIDISequence::Fehler: -7. ", "Die Anzahl der Spuren konnte nicht ermittelt werden."}, true},
        {"MusicSequenceGetIndTrack", read, {"MIDISequence::Fehler: -7. ", "Für den Index konnte keine Spur ermittelt werden."}, true},
        {"MusicEventIteratorHasCurrentEvent", read, {"MIDISequence::Fehler: -7. ", "Es konnte nicht festgestellt werden, ob sich Daten in der Spur befinden."}, false},
        {"MusicEventIteratorHasNextEvent", read, {"MIDISequence::Warnung: -7. ", "Das Folge Event konnte nicht ermittelt werden."}, true},
        {"MusicTrackNewExtendedTempoEvent", tempo, {"MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht.", "MIDISequence::Info: Lösche Extended Tempo Message: 90.0, Position = 0.0", "MIDISequence::Warnung: Anderes MIDI Event auf der Tempospur vom Type 7 gefunden.", "MIDISequence::Fehler: -7. ", "Das Tempo für die Sequenz konnte nicht festgelegt weren."}, true},
        {"MusicEventIteratorDeleteEvent", tempo, {"MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht.", "MIDISequence::Info: Lösche Extended Tempo Message: 90.0, Position = 0.0", "MIDISequence::Warnung: -7. ", "Ein Tempo Event konnte nicht gelöscht werden."}, true},
        {"MusicEventIteratorGetEventInfo", tempo, {"MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht.", "MIDISequence::Warnung: -7. ", "Zum Event konnten keine Timestamp Informationen abgerufen werden."}, false},
        {"MusicEventIteratorNextEvent", tempo, {"MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht.", "MIDISequence::Info: Lösche Extended Tempo Message: 90.0, Position = 0.0", "MIDISequence::Warnung: Anderes MIDI Event auf der Tempospur vom Type 7 gefunden.", "MIDISequence::Warnung: -7. ", "Das Folge Event konnte nicht abgerufen werden (Ende der Spur?)."}, true},
        {"MusicSequenceGetTempoTrack", [](MIDISequence& s) { s.setTempo(100.0, 4.0); }, {"MIDISequence::Fehler: -7. ", "Die Tempo Spur konnte nicht ermittelt werden."}, true},
        {"MusicTrackNewExtendedTempoEvent", [](MIDISequence& s) { s.setTempo(100.0, 4.0); }, {"MIDISequence::Fehler: -7. ", "Das Tempo konnte nicht zur Tempo Spur hinzugefügt werden."}, true},
        {"MusicSequenceDisposeTrack", [](MIDISequence& s) { s.deleteTrack(s.getTrack(0)); }, {"MIDISequence::Fehler: Die Spur konnte nicht gelöscht werden. : -7"}, true},
        {"MusicSequenceGetTrackIndex", [](MIDISequence& s) { s.getTrackIndex(s.getTrack(0)); }, {"MIDISequence::Fehler: Der Spur Index konnte nicht ermittelt werden."}, false},
        {"MusicTrackClear", [](MIDISequence& s) { s.clear(s.getTrack(0)); }, {"MIDISequence::Warnung: Die Spur konnte nicht geleert werden oder hatte keine Events."}, false},
        {"MusicSequenceFileCreate", [](MIDISequence& s) { s.saveToFile(foundation::URL::fileURLWithPath("/tmp/x.mid")); }, {"MIDISequence::Fehler: Die MIDI Datei konnte nicht gespeichert werden. : -7"}, true},
        {"NewMusicSequence", [](MIDISequence& s) { s.loadFromFile(foundation::URL::fileURLWithPath("/tmp/x.mid")); }, {"MIDISequence::Fehler: -7. ", "Es konnte keine Sequenz erzeugt werden."}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        auto s = MIDISequence::make();
        // Every case starts from the same state: a tempo of 90 and a controller on the tempo
        // track, and a controller on track 0 with track length 2.
        ASSERT_EQ(MusicTrackNewExtendedTempoEvent(s->getTempoTrack(), 0.0, 90.0), noErr);
        const MIDIChannelMessage cc{0xB0, 1, 2, 0};
        ASSERT_EQ(MusicTrackNewMIDIChannelEvent(s->getTempoTrack(), 1.0, &cc), noErr);
        ASSERT_EQ(MusicTrackNewMIDIChannelEvent(s->getTrack(0), 1.0, &cc), noErr);
        s->setTrackLength(s->getTrack(0), 2.0);
        MusicSequenceTestHooks::failNextCalls(c.function, 1, -7);
        const Lines lines = linesPrintedBy([&] { c.action(*s); });
        // The hooks are reset before any assertion, so a fatal assertion leaving the loop cannot
        // leave a failure armed.
        MusicSequenceTestHooks::reset();
        // This guard makes the slice of the first expected lines below stay inside lines.
        ASSERT_GE(lines.size(), c.expected.size());
        EXPECT_EQ(Lines(lines.begin(), lines.begin() + c.expected.size()), c.expected);
        // checkStatus prints these three lines for an error code, the middle one being the code's
        // description.
        const Lines status{"Fehler: -7", description(-7), "Etwas ist fehlgeschlagen."};
        // The size check is made first, so a short output counts as not followed instead of being
        // read past its end.
        const bool followed = lines.size() >= c.expected.size() + 3 &&
                              Lines(lines.begin() + c.expected.size(), lines.begin() + c.expected.size() + 3) == status;
        EXPECT_EQ(followed, c.statusLines);
    }
}
