// The sixteen-channel sequence: its tracks, the track check and the track export.

#include "midi/sequence/MIDISequence16.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <algorithm>

namespace {

// Empty fixture, so every test here shares SequenceCoreTest's setup and teardown.
class SixteenChannels : public SequenceCoreTest {};

using Lines = std::vector<std::string>;

} // namespace

// A freshly made sixteen-channel sequence already has one track per channel, both in the music
// sequence and in its node tree. That is why checkTracks passes without printing anything. A later
// create call replaces the count, here 16 becomes 3.
TEST_F(SixteenChannels, FreshSequenceHasSixteenTracksAndPassesTheCheck) {
    auto s = MIDISequence::make<MIDISequence16>();
    EXPECT_EQ(s->getMaxTracks(), 16);
    EXPECT_EQ(s->getNumberOfTracks(), 16);
    EXPECT_EQ(s->getSequenceNode()->getTrackCount(), 16);
    bool ok = false;
    EXPECT_TRUE(linesPrintedBy([&] { ok = s->checkTracks(); }).empty());
    EXPECT_TRUE(ok);
    s->create(3);   // later calls make what they are asked for
    EXPECT_EQ(s->getNumberOfTracks(), 3);
}

// The file has one tempo track and one note track that uses channels 0 to 2. After loading, the
// sequence holds far fewer than sixteen tracks, so checkTracks returns false. It prints the
// warning with the status, then a separate error line for the same status. What the load prints is
// discarded.
TEST_F(SixteenChannels, FileOnThreeChannelsFailsTheCheck) {
    moqtest::TempDir dir;
    const std::string mid = midiFileFromCsv(dir, "three",
                               "0, 0, Header, 1, 2, 96\n"
                               "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
                               "2, 0, Start_track\n"
                               "2, 0, Note_on_c, 0, 60, 90\n2, 0, Note_on_c, 1, 62, 90\n"
                               "2, 0, Note_on_c, 2, 64, 90\n2, 48, Note_off_c, 0, 60, 0\n"
                               "2, 48, Note_off_c, 1, 62, 0\n2, 48, Note_off_c, 2, 64, 0\n"
                               "2, 96, End_track\n0, 0, End_of_file\n");
    auto s = MIDISequence::make<MIDISequence16>();
    linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(mid)); });
    bool ok = true;
    const auto lines = linesPrintedBy([&] { ok = s->checkTracks(); });
    EXPECT_FALSE(ok);
    // ASSERT_GE comes first so that reading lines[0] and lines[1] can never run past the end when
    // fewer lines are printed.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Warnung: Die Sequenz ist nicht kompatibel. Es müssen 16 Spuren für 16 MIDI Kanäle "
                        "vorhanden sein. : -10859");
    EXPECT_EQ(lines[1], "Fehler: -10859");
}

// Events land on the track named by their channel: the note and the controller go to track 4. The
// text meta event and the system-exclusive event take no channel and go to track 0.
TEST_F(SixteenChannels, TrackExportCopiesRecordsInTrackOrder) {
    auto s = MIDISequence::make<MIDISequence16>();
    linesPrintedBy([&] {
        s->createNoteEvent(1.5, 4, 60, 100, 20, 2.0f);
        s->createMetaTextEvent(2.0, "hello");
        s->createSysExEvent(3.0, 3, {0xF0, 0x43, 0xF7});
    });
    // Two records of kinds the export does not copy are inserted straight into track 4 through the
    // test hooks, between the note and the controller. The placeholder only gives the first of
    // them a body of the right size.
    const MIDINoteMessage placeholder{};
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(s->getTrack(4), 2.5, kMusicEventType_ExtendedControl, &placeholder,
                                                  sizeof placeholder),
              noErr);
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(s->getTrack(4), 2.6, kMusicEventType_AUPreset, nullptr, 0), noErr);
    s->createControllerEvent(3.0, 4, 7, 99);

    std::vector<MIDISequence16::TimedMIDIEvent> events;
    const auto lines = linesPrintedBy([&] { events = s->getTrackEvents(4); });
    // Each skipped record prints one line and the walk carries on, so track 4 yields just the note
    // and the controller, in time order.
    EXPECT_EQ(lines, (Lines{"Something or other 2", "Something or other 10"}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].eventType, kMusicEventType_MIDINoteMessage);
    EXPECT_DOUBLE_EQ(events[0].eventTimeStamp, 1.5);
    const auto& note = std::get<MIDINoteMessage>(events[0].event);
    EXPECT_EQ(note.channel, 4);
    EXPECT_EQ(note.note, 60);
    EXPECT_EQ(note.velocity, 100);
    EXPECT_EQ(note.releaseVelocity, 20);
    EXPECT_FLOAT_EQ(note.duration, 2.0f);
    EXPECT_EQ(events[1].eventType, kMusicEventType_MIDIChannelMessage);
    // The controller status combines 0xB0 with channel 4.
    EXPECT_EQ(std::get<MIDIChannelMessage>(events[1].event).status, 0xB4);

    const auto track0 = s->getTrackEvents(s->getTrack(0));
    ASSERT_EQ(track0.size(), 2u);
    const auto& meta = std::get<MIDIMetaEvent>(track0[0].event);
    EXPECT_EQ(meta.metaEventType, 0x01);
    // dataLength 5 is the length of "hello", and the first data byte is its 'h'.
    EXPECT_EQ(meta.dataLength, 5u);
    EXPECT_EQ(meta.data[0], 'h');
    const auto& raw = std::get<MIDIRawData>(track0[1].event);
    EXPECT_EQ(raw.length, 3u);
    EXPECT_EQ(raw.data[0], 0xF0);

    // setTempo puts a single extended tempo event at 90 onto the tempo track, and the same export
    // reads it back.
    linesPrintedBy([&] { s->setTempo(90.0); });
    const auto tempo = s->getTrackEvents(s->getTempoTrack());
    ASSERT_EQ(tempo.size(), 1u);
    EXPECT_EQ(tempo[0].eventType, kMusicEventType_ExtendedTempo);
    EXPECT_DOUBLE_EQ(std::get<ExtendedTempoEvent>(tempo[0].event).bpm, 90.0);

    // Track 9 received nothing, so the result is an empty list rather than an error.
    EXPECT_TRUE(s->getTrackEvents(9).empty());
}

TEST_F(SixteenChannels, NoTrackGivesTheIteratorLinesAndAnEmptyList) {
    auto s = MIDISequence::make<MIDISequence16>();
    // The vector is seeded with one element so the test proves the call returns a fresh empty list
    // instead of leaving the old contents.
    std::vector<MIDISequence16::TimedMIDIEvent> events{MIDISequence16::TimedMIDIEvent()};
    const auto lines = linesPrintedBy([&] { events = s->getTrackEvents(MusicTrack()); });
    EXPECT_TRUE(events.empty());
    ASSERT_GE(lines.size(), 2u);
    // rfind with position 0 equal to 0 is a prefix test: the line must start with the shown text,
    // whatever status follows it.
    EXPECT_EQ(lines[0].rfind("108 Fehler: ", 0), 0u);
    EXPECT_EQ(lines[1], "Es konnte kein Iterator erzeugt werden.");
}

TEST_F(SixteenChannels, FailedEventInfoAppendsNothingAndTheWalkGoesOn) {
    auto s = MIDISequence::make<MIDISequence16>();
    linesPrintedBy([&] {
        s->createProgramChangeEvent(0.0, 2, 5);
        s->createProgramChangeEvent(1.0, 2, 6);
    });
    // Only the first GetEventInfo call fails, with -50. That record, the program change at beat 0,
    // is dropped after two lines, and the second record, value 6, is still exported.
    MusicSequenceTestHooks::failNextCalls("MusicEventIteratorGetEventInfo", 1, -50);
    std::vector<MIDISequence16::TimedMIDIEvent> events;
    const auto lines = linesPrintedBy([&] { events = s->getTrackEvents(2); });
    EXPECT_EQ(lines, (Lines{"132 Fehler: -50. ", "Es konnten keine Event Information abgerufen werden."}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<MIDIChannelMessage>(events[0].event).data1, 6);
}
