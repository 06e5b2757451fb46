/*
 * Checks a MIDISequence object on its own: the state make leaves, the three status lines
 * checkStatus prints, how create rebuilds both the platform sequence and the node tree, track
 * property getters and setters, clear, null sequences, tracks and indices, and saving and loading
 * files. Each case builds its object with MIDISequence::make and reads printed output through
 * linesPrintedBy. Platform failures are forced by arming MusicSequenceTestHooks::failNextCalls
 * with a function name, a count and a status before the call under test. Several cases compare the
 * platform track count with the number of track nodes in the tree, because some calls change one
 * and not the other.
 */
#include "tests/midi/sequence/RecordingDelegate.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

namespace {

// Subclass that records the track count of every create call and then forwards to the base create,
// so a case can see whether make reached the derived override.
class CountingCreate : public MIDISequence {
public:
    // One entry per create call, in call order.
    std::vector<std::uint16_t> created;
    void create(std::uint16_t numberOfTracks) override {
        created.push_back(numberOfTracks);
        MIDISequence::create(numberOfTracks);
    }
};

} // namespace

using MIDISequenceObject = SequenceCoreTest;

// A fresh object has one platform track and one matching track node, 120 bpm, no delegate and
// empty channel and patch tables.
TEST_F(MIDISequenceObject, FreshDefaultsAndTheOverrideRunByMake) {
    auto s = MIDISequence::make();
    EXPECT_EQ(s->getMaxTracks(), 16);
    EXPECT_EQ(s->getLoadFlag(), 1u);
    EXPECT_EQ(s->getSequenceLength(), 0.0);
    EXPECT_EQ(s->getCurrentTempo(), 120.0);
    EXPECT_EQ(s->getDelegate(), nullptr);
    EXPECT_TRUE(s->getChannelAssignments().empty());
    EXPECT_EQ(s->getPatches(), MIDISequence::Patches{});
    EXPECT_EQ(s->getNumberOfTracks(), 1);
    ASSERT_TRUE(s->getSequenceNode());
    EXPECT_EQ(s->getSequenceNode()->tracks.size(), 1u);
    // Channel 16 and assignment index 0 both read as 0 although both tables are empty.
    EXPECT_EQ(s->getPatchForChannel(16), 0);
    EXPECT_EQ(s->getChannelAssignment(0), 0);

    // A virtual call made inside a constructor never reaches a derived override, so the recorded
    // {1} shows that make calls create(1) after the object is fully built, and only once.
    auto derived = MIDISequence::make<CountingCreate>();
    EXPECT_EQ(derived->created, (std::vector<std::uint16_t>{1}));
}

// Each status gives "Fehler: " plus its number, then description(status), then a fixed sentence
// for that code.
TEST_F(MIDISequenceObject, CheckStatusPrintsThreeLines) {
    auto s = MIDISequence::make();
    struct Case {
        OSStatus status;
        const char* text;
    };
    // Codes without a sentence of their own share the generic text, and so does 0.
    for (const Case& c : {Case{-10859, "Falscher Spur Index."}, Case{-10846, "Ungültiger Sequenztyp."},
                          Case{-10863, "Aktion im momentanen Kontext nicht möglich."},
                          Case{-50, "Etwas ist fehlgeschlagen."}, Case{0, "Etwas ist fehlgeschlagen."}}) {
        EXPECT_EQ(linesPrintedBy([&] { s->checkStatus(c.status); }),
                  (Lines{"Fehler: " + std::to_string(c.status), description(c.status), c.text}));
    }
}

// create(16) replaces the MusicSequence handle and builds nodes with channels 0 to 15, one per
// track, while createTrack adds a platform track but no node, so the counts drift apart to 17
// against 16.
TEST_F(MIDISequenceObject, CreateReplacesSequenceAndTreeAndCreateTrackAddsNoNode) {
    auto s = MIDISequence::make();
    const MusicSequence first = s->getMusicSequence();
    s->create(16);
    EXPECT_FALSE(s->getMusicSequence() == first);
    EXPECT_EQ(s->getNumberOfTracks(), 16);
    ASSERT_EQ(s->getSequenceNode()->tracks.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s->getSequenceNode()->tracks[i]->channel, i);
    EXPECT_TRUE(s->createTrack());
    EXPECT_EQ(s->getNumberOfTracks(), 17);
    EXPECT_EQ(s->getSequenceNode()->tracks.size(), 16u);

    // A refused MusicSequenceNewTrack makes createTrack return false; its own line comes first,
    // followed by the three lines of checkStatus.
    MusicSequenceTestHooks::failNextCalls("MusicSequenceNewTrack", 1, -10854);
    Lines lines = linesPrintedBy([&] { EXPECT_FALSE(s->createTrack()); });
    EXPECT_EQ(lines, (Lines{"MIDISequence::Fehler: Die Spur konnte nicht erzeugt werden. : -10854", "Fehler: -10854",
                            description(-10854), "Keine Sequenz."}));
    // A failed track in create keeps the old tree.
    const auto tree = s->getSequenceNode();
    // With the first new track refused, create(4) prints its error and leaves the earlier tree
    // pointer in place.
    MusicSequenceTestHooks::failNextCalls("MusicSequenceNewTrack", 1, -50);
    lines = linesPrintedBy([&] { s->create(4); });
    EXPECT_EQ(lines.front(), "MIDISequence::Fehler: Die Spuren für die Aufnahme konnten nicht erzeugt werden. : -50");
    EXPECT_EQ(s->getSequenceNode(), tree);
}

// The setters and getters work on the platform track returned for index 0.
TEST_F(MIDISequenceObject, PropertySettersAndGetters) {
    auto s = MIDISequence::make();
    const MusicTrack t = s->getTrack(0);
    ASSERT_TRUE(t);
    // A negative length reads back as 0.0.
    s->setTrackLength(t, -3.0);
    EXPECT_EQ(s->getTrackLength(t), 0.0);
    // With no length given, the track length becomes 4.0.
    s->setTrackLength(t);
    EXPECT_EQ(s->getTrackLength(t), 4.0);
    // The loop duration reads back as the second value, 4.0, and the loop count reads back as 0.
    s->setLoopInfo(t, 8.0, 4.0);
    EXPECT_EQ(s->getTrackLoopInfo(t).loopDuration, 4.0);
    EXPECT_EQ(s->getTrackLoopInfo(t).numberOfLoops, 0);
    s->setOfssetTime(t, 2.5);
    EXPECT_EQ(s->getTrackOffsetTime(t), 2.5);
    s->setSoloStatus(t, true);
    EXPECT_TRUE(s->getTrackSoloStatus(t));
    EXPECT_FALSE(s->getTrackMuteStaus(t));
    s->setMuteStatus(t, true);
    EXPECT_TRUE(s->getTrackMuteStaus(t));
    // A fresh track reports a time resolution of 480.
    EXPECT_EQ(s->getTrackTimeResolution(t), 480);
    EXPECT_FALSE(s->getTrackAutomatedParameters(t));

    // A getter whose platform call fails returns its starting value after its line.
    struct Case {
        std::function<void()> call;
        const char* sentence;
    };
    // On failure each getter returns its starting value: -1.0 for the offset, and 0 or false for
    // the others.
    const Case cases[] = {
        {[&] { EXPECT_EQ(s->getTrackOffsetTime(t), -1.0); }, "Der Zeitverstaz der Spur konnte nicht ermittelt werden."},
        {[&] { EXPECT_EQ(s->getTrackLength(t), 0.0); }, "Die Länge der Spur konnte nicht ermittelt werden."},
        {[&] { EXPECT_FALSE(s->getTrackMuteStaus(t)); }, "Die Stumm Schaltung der Spur konnte nicht ermittelt werden."},
        {[&] { EXPECT_EQ(s->getTrackTimeResolution(t), 0); }, "Die Zeitauflösung der Spur konnte nicht ermittelt werden."},
        {[&] { EXPECT_EQ(s->getTrackLoopInfo(t).loopDuration, 0.0); }, "Loop Info für die Spur konnte nicht ermittelt werden."},
    };
    for (const auto& c : cases) {
        // Only one call is armed before each getter, and every case still fails, so each getter
        // makes exactly one property read.
        MusicSequenceTestHooks::failNextCalls("MusicTrackGetProperty", 1, -10858);
        EXPECT_EQ(linesPrintedBy(c.call), (Lines{"MIDISequence::Fehler: -10858. ", c.sentence}));
    }
    // A refused set prints the status line and then a sentence, just as a failed get does.
    MusicSequenceTestHooks::failNextCalls("MusicTrackSetProperty", 1, -50);
    EXPECT_EQ(linesPrintedBy([&] { s->setSoloStatus(t, false); }),
              (Lines{"MIDISequence::Fehler: -50. ", "Die Stumm Schaltung der Spur konnte nicht gesetzt werden."}));
}

// Track 0 holds two events and a length of 4; track 1 holds only a length; track 2 stays
// untouched.
TEST_F(MIDISequenceObject, ClearEmptiesWholeTracksAndKeepsTheTree) {
    auto s = MIDISequence::make();
    s->create(3);
    const MusicTrack full = s->getTrack(0);
    const MusicTrack emptyWithLength = s->getTrack(1);
    const MIDIChannelMessage cc{0xB0, 1, 2, 0};
    ASSERT_EQ(MusicTrackNewMIDIChannelEvent(full, 0.0, &cc), noErr);
    ASSERT_EQ(MusicTrackNewMIDIChannelEvent(full, 4.0, &cc), noErr);
    s->setTrackLength(full, 4.0);
    s->setTrackLength(emptyWithLength, 2.0);
    s->ensureSongLength(4.0);
    const auto tree = s->getSequenceNode();
    const Lines lines = linesPrintedBy([&] { s->clear(); });
    // Exactly one warning line is printed, although two of the three tracks hold no events.
    EXPECT_EQ(lines, (Lines{"MIDISequence::Warnung: Die Spur ist leer."}));
    EXPECT_EQ(eventCount(full), 0u);
    // clear removes the events and resets the length to 0, but keeps the track count and the same
    // tree object.
    EXPECT_EQ(s->getLength(), 0.0);
    EXPECT_EQ(s->getNumberOfTracks(), 3);
    EXPECT_EQ(s->getSequenceNode(), tree);
}

// Shows how each call reports a missing track, an out-of-range index, and a sequence set to null.
TEST_F(MIDISequenceObject, MissingSequenceTrackAndIndex) {
    auto s = MIDISequence::make();
    // A default-constructed MusicTrack is reported as undefined and still counts as empty.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(s->isEmpty(MusicTrack())); }),
              (Lines{"MIDISequence::Fehler: Die Spur ist undefiniert."}));
    EXPECT_TRUE(s->isEmpty(s->getTrack(0)));
    // A bad index gives five lines: the status line, the lookup sentence, and then the three lines
    // of checkStatus.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_FALSE(s->getTrack(-1)); }),
              (Lines{"MIDISequence::Fehler: -10859. ", "Für den Index konnte keine Spur gefunden werden.",
                     "Fehler: -10859", description(-10859), "Falscher Spur Index."}));
    // Index 5 on a one-track sequence fails the same way, with five lines.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_FALSE(s->getTrack(5)); }).size(), 5u);
    // Setting a null sequence only warns; after that the count reads -1, getTrack returns nothing,
    // and saveToFile prints a single line.
    EXPECT_EQ(linesPrintedBy([&] { s->setMusicSequence(MusicSequence()); }),
              (Lines{"MIDISequence::Warnung: Die Sequenz wurde auf NULL gesetzt."}));
    Lines lines = linesPrintedBy([&] { EXPECT_EQ(s->getNumberOfTracks(), -1); });
    EXPECT_EQ(lines, (Lines{"MIDISequence::Fehler: Die Sequenz ist undefiniert."}));
    lines = linesPrintedBy([&] { EXPECT_FALSE(s->getTrack(0)); });
    EXPECT_EQ(lines, (Lines{"MIDISequence::Fehler: Die Sequenz ist undefiniert."}));
    lines = linesPrintedBy([&] { s->saveToFile(foundation::URL::fileURLWithPath("/tmp/never.mid")); });
    EXPECT_EQ(lines, (Lines{"MIDISequence::Fehler: MusicSequence konnte nicht initialisiert werden."}));
    // Adopting a real sequence prints nothing.
    MusicSequence adopted;
    ASSERT_EQ(NewMusicSequence(&adopted), noErr);
    EXPECT_TRUE(linesPrintedBy([&] { s->setMusicSequence(adopted); }).empty());
}

// The track and its event belong to a sequence made outside the object, which is then adopted with
// setMusicSequence.
TEST_F(MIDISequenceObject, DestructionKeepsTheEventsOfAnAdoptedSequence) {
    MusicSequence shared;
    ASSERT_EQ(NewMusicSequence(&shared), noErr);
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(shared, &t), noErr);
    const MIDIChannelMessage cc{0xB0, 1, 2, 0};
    ASSERT_EQ(MusicTrackNewMIDIChannelEvent(t, 1.0, &cc), noErr);
    {
        auto s = MIDISequence::make();
        s->setMusicSequence(shared);
    }
    // The event is still there after the object is gone, so destroying the object leaves an
    // adopted sequence's tracks alone; the case disposes of the sequence itself afterwards.
    EXPECT_EQ(eventCount(t), 1u);
    DisposeMusicSequence(shared);
}

using MIDISequenceFiles = SequenceCoreTest;

// A missing file gives the status line and the load sentence, then the checkStatus lines for -43.
TEST_F(MIDISequenceFiles, MissingFileLeavesSixteenEmptyTracksAndNodes) {
    moqtest::TempDir dir;
    auto s = MIDISequence::make();
    const Lines lines = linesPrintedBy([&] { s->loadFromFile(foundation::URL::fileURLWithPath(dir.str() + "/none.mid")); });
    EXPECT_EQ(lines, (Lines{"MIDISequence::Fehler: -43. ", "Die MIDI Datei konnte nicht geladen werden.", "Fehler: -43",
                            description(-43), "Etwas ist fehlgeschlagen."}));
    // Even after the failed load, the one-track object ends up with 16 tracks and 16 nodes.
    EXPECT_EQ(s->getNumberOfTracks(), 16);
    EXPECT_EQ(s->getSequenceNode()->tracks.size(), 16u);
}

// A freshly made object with one track is saved and the file is compared byte for byte.
TEST_F(MIDISequenceFiles, AFreshObjectSavesATempoChunkAndOneEmptyChunk) {
    moqtest::TempDir dir;
    const auto url = foundation::URL::fileURLWithPath(dir.str() + "/fresh.mid");
    auto s = MIDISequence::make();
    s->saveToFile(url);
    // The whole file is compared at once, so any change to the header or to either chunk breaks
    // this equality.
    const std::string expected{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, char(0xE0),
                               'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, char(0xFF), 0x2F, 0x00,
                               'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, char(0xFF), 0x2F, 0x00};
    EXPECT_EQ(moqtest::readFile(dir.path() / "fresh.mid"), expected);
    // Saving again replaces the file; loading it keeps the old tree until it is read.
    const MIDIChannelMessage cc{0xB0, 1, 2, 0};
    // The event is written straight onto the platform track, bypassing the tree, so only the
    // second file differs.
    ASSERT_EQ(MusicTrackNewMIDIChannelEvent(s->getTrack(0), 0.0, &cc), noErr);
    s->saveToFile(url);
    EXPECT_NE(moqtest::readFile(dir.path() / "fresh.mid"), expected);
    // After loadFromFile the tree is the same object and its node for track 0 is still empty,
    // while the platform track already holds the loaded event; the tree is rebuilt only by a later
    // musicSequenceToSequenceNode call.
    auto loaded = MIDISequence::make();
    const auto tree = loaded->getSequenceNode();
    loaded->loadFromFile(url);
    EXPECT_EQ(loaded->getSequenceNode(), tree);
    EXPECT_TRUE(tree->tracks[0]->events.empty());
    EXPECT_EQ(eventCount(loaded->getTrack(0)), 1u);
}

// The refused track makes the create(1) run by make fail, so the object keeps a sequence handle
// but has no tree.
TEST_F(MIDISequenceObject, AFailedFirstCreateLeavesNoTreeAndNothingCrashes) {
    MusicSequenceTestHooks::failNextCalls("MusicSequenceNewTrack", 1, -50);
    std::shared_ptr<MIDISequence> s;
    // The output is collected only to keep it out of the log.
    linesPrintedBy([&] { s = MIDISequence::make(); });
    ASSERT_TRUE(s->getMusicSequence());
    EXPECT_FALSE(s->getSequenceNode());
    // Without a tree, musicSequenceToSequenceNode prints one line, and nodesToAUMIDIEvent returns
    // an empty list both with and without its second argument.
    EXPECT_EQ(linesPrintedBy([&] { s->musicSequenceToSequenceNode(); }),
              (Lines{"MIDISequence::Fehler: Die Sequenz ist undefiniert."}));
    EXPECT_TRUE(s->nodesToAUMIDIEvent(48000.0, 0).empty());
    EXPECT_TRUE(s->nodesToAUMIDIEvent(48000.0).empty());
    // A later create works normally and builds the missing tree.
    s->create(2);
    EXPECT_EQ(s->getSequenceNode()->tracks.size(), 2u);
}
