// The platform-sequencer file player: connection, loads, patches, routing,
// transport and the end of a file, on a virtual clock with recording units.

#include "midi/sequence/MIDISequencer.h"
#include "platform/engine/AVAudioEngine.h"
#include "platform/engine/AVAudioUnit.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Folders.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"
#include "tests/platform/engine/RecordingInstrument.h"

#include <filesystem>
#include <string>

namespace {

using Lines = std::vector<std::string>;
using Message = std::vector<std::uint8_t>;

// Programs 5 on channel 0, 5 on channel 1, 0 on channel 2 and 40 on channel 9.
const char* const PROGRAMS_CSV = "0, 0, Header, 1, 2, 96\n"
                                 "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
                                 "2, 0, Start_track\n"
                                 "2, 0, Program_c, 0, 5\n2, 0, Program_c, 1, 5\n2, 0, Program_c, 2, 0\n"
                                 "2, 0, Program_c, 9, 40\n2, 0, Note_on_c, 9, 36, 100\n"
                                 "2, 96, Note_off_c, 9, 36, 0\n2, 96, End_track\n0, 0, End_of_file\n";
// One note on channel 0 for 20 beats: 10 seconds at 120 beats per minute.
const char* const TEN_SECONDS_CSV = "0, 0, Header, 1, 2, 96\n"
                                    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
                                    "2, 0, Start_track\n2, 0, Note_on_c, 0, 60, 100\n"
                                    "2, 1920, Note_off_c, 0, 60, 0\n2, 1920, End_track\n0, 0, End_of_file\n";
// One note each on channels 0, 1 and 2, at beats 0, 1 and 2, one beat long.
const char* const THREE_CHANNELS_CSV = "0, 0, Header, 1, 2, 96\n"
                                       "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
                                       "2, 0, Start_track\n"
                                       "2, 0, Note_on_c, 0, 60, 100\n2, 96, Note_off_c, 0, 60, 0\n"
                                       "2, 96, Note_on_c, 1, 62, 100\n2, 192, Note_off_c, 1, 62, 0\n"
                                       "2, 192, Note_on_c, 2, 64, 100\n2, 288, Note_off_c, 2, 64, 0\n"
                                       "2, 288, End_track\n0, 0, End_of_file\n";

// Fixture for the file-player tests. Playback runs on a virtual clock, so beats move only when a
// test calls clock->advance. Instrument nodes come from a registered recording unit, so the MIDI
// bytes a node received can be read back. Each test gets its own temporary folder, engine and
// clock.
class SequencerPlayer : public SequenceCoreTest {
protected:
    void SetUp() override {
        SequenceCoreTest::SetUp();
        // The clock is installed before any test body makes a sequencer, so every player a test
        // creates runs on it. At the 500000 µs tempo in the CSV files, one second of clock is two
        // beats.
        MusicPlayerSetDefaultClock(clock);
        enginetest::registerRecordingInstruments();
    }
    void TearDown() override {
        // Clearing the default clock before the base teardown keeps this fixture's clock out of
        // later tests; the base then resets the sequence hooks and drains the main run loop.
        MusicPlayerSetDefaultClock(nullptr);
        SequenceCoreTest::TearDown();
    }
    // Writes the CSV into the test folder, has csvmidi turn it into a .mid next to it, and returns
    // a file URL for that .mid.
    foundation::URL file(const char* name, const char* csv) {
        return foundation::URL::fileURLWithPath(midiFileFromCsv(dir, name, csv));
    }
    // The "recd" description resolves to the recording instrument that SetUp registered; if it did
    // not resolve, the EXPECT records a failure and the node is still returned.
    std::shared_ptr<AVAudioUnitMIDIInstrument> instrument() {
        auto node = std::make_shared<AVAudioUnitMIDIInstrument>(enginetest::instrumentDescription("recd"));
        EXPECT_NE(node->audioUnit(), nullptr);
        return node;
    }
    // Valid only for nodes made by instrument(), whose audio unit is a RecordingInstrument. Each
    // message is a status byte followed by its data bytes, in arrival order.
    static std::vector<Message> received(const std::shared_ptr<AVAudioUnitMIDIInstrument>& node) {
        return std::static_pointer_cast<enginetest::RecordingInstrument>(node->auAudioUnit())->messages();
    }
    // A player is given a platform sequencer by connecting it to an engine;
    // WithoutASequencerNothingPlays shows what an unconnected player does.
    std::shared_ptr<MIDISequencer> connected() {
        auto player = MIDISequencer::make();
        player->connect(engine);
        return player;
    }

    // Declared first, so it is destroyed last, after the engine and the clock.
    ScopedAudioComponentRegistry savedRegistry;
    std::shared_ptr<VirtualMusicPlayerClock> clock = std::make_shared<VirtualMusicPlayerClock>();
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    moqtest::TempDir dir;
};

// A new player reports patch 0 for any channel, empty patch lists and a length and beat count of
// 1.0 until a file is loaded. The default file is looked up in the resources folder when the
// player is made.
TEST_F(SequencerPlayer, FreshPlayerAndTheDefaultFile) {
    auto player = MIDISequencer::make();
    EXPECT_EQ(player->getPatch(3), 0);
    EXPECT_TRUE(player->getMelodicPatches().empty());
    EXPECT_TRUE(player->getRhythmicPatches().empty());
    EXPECT_EQ(player->getLength(), 1.0);
    EXPECT_EQ(player->getBeats(), 1.0);

    // The shipped file, from the suite's resources folder.
    const auto shipped = MIDISequencer::make()->defaultMIDIFile;
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->lastPathComponent(), "test1.mid");
    EXPECT_TRUE(std::filesystem::is_regular_file(shipped->path()));

    const auto resources = dir.path() / "resources";
    // The program's resources folder comes from the environment, for this test only.
    moqtest::ScopedEnv resourcesSetting(foundation::RESOURCES_DIR_SETTING, resources.string());
    // The setting points at a folder with no test1.mid, so no default file is set.
    EXPECT_FALSE(MIDISequencer::make()->defaultMIDIFile);
    // Four header bytes are enough here: the player is made after the file exists, and the default
    // file is then set to that path.
    dir.write("resources/test1.mid", "MThd");
    const auto withFile = MIDISequencer::make();
    ASSERT_TRUE(withFile->defaultMIDIFile);
    EXPECT_EQ(withFile->defaultMIDIFile->path(), (resources / "test1.mid").string());
}

// With no platform sequencer, start, play and stop return false and the position and time read 0.
// Loading and setting the tempo or position print nothing. pause still returns true.
TEST_F(SequencerPlayer, WithoutASequencerNothingPlays) {
    auto player = MIDISequencer::make();
    player->connect(std::shared_ptr<AVAudioEngine>()); // none: still no sequencer
    Lines lines = linesPrintedBy([&] {
        EXPECT_FALSE(player->isPlaying());
        EXPECT_FALSE(player->start());
        EXPECT_FALSE(player->play());
        EXPECT_FALSE(player->stop());
        EXPECT_EQ(player->getPosition(), 0.0);
        EXPECT_EQ(player->getTime(), 0.0);
        EXPECT_TRUE(player->getInfo().empty());
        player->setTempo(2.0f);
        player->setPosition(4.0f);
        player->loadMIDIFile(file("ten", TEN_SECONDS_CSV));
        player->setTrackPorts({instrument()});
    });
    // The only line the block prints comes from setTrackPorts, so the load and the setters fail
    // silently here.
    EXPECT_EQ(lines, (Lines{"MIDISequencer::setTrackPorts() : ERROR: The unit count is smaller than the channel "
                            "number."}));
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(player->pause()); }), (Lines{"The sequencer was paused."}));
    // A fresh player's list was empty, but after loadMIDIFile it holds {0}, so the load resets the
    // list even without a sequencer.
    EXPECT_EQ(player->getMelodicPatches(), (std::vector<std::uint8_t>{0}));
}

// Only the first connect creates the sequencer. Connecting again to a new engine or to none keeps
// the loaded file, so start still succeeds.
TEST_F(SequencerPlayer, TheFirstEngineKeepsTheSequencer) {
    auto player = connected();
    linesPrintedBy([&] { player->loadMIDIFile(file("ten", TEN_SECONDS_CSV)); });
    // A sequencer made on a later engine would hold no file and refuse to start.
    player->connect(std::make_shared<AVAudioEngine>());
    player->connect(std::shared_ptr<AVAudioEngine>());
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(player->start()); }), (Lines{"The sequencer is playing."}));
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(player->stop()); }), (Lines{"The sequencer was stopped."}));
}

// A parsed load records each program change. 5 appears once although two channels set it, and 0
// from channel 2 is not repeated, so the list holds each program once. Program 40 on channel 9
// also goes into the melodic list, and the rhythmic list stays {0}.
TEST_F(SequencerPlayer, ParsedFileRecordsItsPrograms) {
    auto player = connected();
    const auto url = file("programs", PROGRAMS_CSV);
    const Lines lines = linesPrintedBy([&] { player->loadMIDIFileAndParse(url); });
    EXPECT_EQ(lines, (Lines{"MIDISequencer::loadMIDIFileAndParse() : The external sequencer was loaded with data."}));
    EXPECT_EQ(player->getMelodicPatches(), (std::vector<std::uint8_t>{0, 5, 40}));
    EXPECT_EQ(player->getRhythmicPatches(), (std::vector<std::uint8_t>{0}));
    // Channels 16 and -1 lie outside the sixteen slots and read 0, like a channel that never got a
    // program.
    const std::pair<int, int> patches[] = {{0, 5}, {1, 5}, {2, 0}, {9, 40}, {16, 0}, {-1, 0}};
    for (const auto& [channel, program] : patches) EXPECT_EQ(player->getPatch(channel), program) << channel;
    ASSERT_TRUE(player->sequences);
    EXPECT_EQ(player->sequences->getDelegate(), nullptr); // let go once read

    // A program change on a channel without a slot only joins the list.
    auto outside = std::make_shared<MidiProgramChangeEvent>();
    outside->channel = 20;
    outside->value = 77;
    player->foundProgramChangeEvent(outside);
    EXPECT_EQ(player->getMelodicPatches(), (std::vector<std::uint8_t>{0, 5, 40, 77}));
    for (const auto& [channel, program] : patches) EXPECT_EQ(player->getPatch(channel), program) << channel;

    // A plain load resets what the parse recorded.
    linesPrintedBy([&] { player->loadMIDIFile(url); });
    EXPECT_EQ(player->getMelodicPatches(), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(player->getPatch(9), 0);

    // Without a sequencer the parse stops at once.
    auto idle = MIDISequencer::make();
    EXPECT_EQ(linesPrintedBy([&] { idle->loadMIDIFileAndParse(url); }),
              (Lines{"MIDISequencer::loadMIDIFileAndParse() : ERROR: sequencer is nil"}));
    EXPECT_EQ(idle->getMelodicPatches(), (std::vector<std::uint8_t>{0}));
    EXPECT_EQ(idle->getRhythmicPatches(), (std::vector<std::uint8_t>{0}));
    EXPECT_FALSE(idle->sequences);
}

// Loads that fail, for a missing file and for a file of plain text, print one error line each and
// leave the length and beats at 1.0. After that, start and play both fail with status -10852.
TEST_F(SequencerPlayer, FailedLoadsLeaveNothingRouted) {
    auto player = connected();
    auto unit = instrument();
    player->connect(unit);
    const auto missing = foundation::URL::fileURLWithPath((dir.path() / "missing.mid").string());
    const auto text = foundation::URL::fileURLWithPath(dir.write("text.mid", "no MIDI here").string());
    for (const auto& url : {missing, text}) {
        SCOPED_TRACE(url.path());
        const Lines lines = linesPrintedBy([&] { player->loadMIDIFile(url); });
        ASSERT_EQ(lines.size(), 1u);
        // rfind from position 0 equal to 0 is a starts-with test. The status number at the end of
        // the line is not checked.
        EXPECT_EQ(lines[0].rfind("MIDISequencer::loadMIDIFile() : ERROR: The MIDI file could not be loaded: The "
                                 "operation couldn't be completed. (NSOSStatusErrorDomain error ",
                                 0),
                  0u)
            << lines[0];
        EXPECT_EQ(player->getLength(), 1.0);
        EXPECT_EQ(player->getBeats(), 1.0);
    }
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_FALSE(player->start()); }),
              (Lines{"Error: The sequencer could not be started: The operation couldn't be completed. "
                     "(NSOSStatusErrorDomain error -10852.)"}));
    player->setPosition(2.0f);
    // The message differs from start's in wording ("started. Status:"), so both paths are checked
    // separately.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_FALSE(player->play()); }),
              (Lines{"Error: The sequencer could not be started. Status: The operation couldn't be completed. "
                     "(NSOSStatusErrorDomain error -10852.)"}));
    EXPECT_EQ(player->getPosition(), 0.0); // a failed play rewinds
}

// Stopping a loaded player that is not running returns false and prints nothing. Pausing returns
// true and keeps beat 3. start then plays from beat 0: 0.5 s at two beats per second gives beat 1.
TEST_F(SequencerPlayer, IdleStopAndPauseThenPlayFromThePausedBeat) {
    auto player = connected();
    linesPrintedBy([&] { player->loadMIDIFile(file("ten", TEN_SECONDS_CSV)); });
    EXPECT_TRUE(linesPrintedBy([&] { EXPECT_FALSE(player->stop()); }).empty());
    player->setPosition(3.0f);
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(player->pause()); }), (Lines{"The sequencer was paused."}));

    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(player->start()); }), (Lines{"The sequencer is playing."}));
    clock->advance(0.5);
    EXPECT_DOUBLE_EQ(player->getPosition(), 1.0);
    // play stops the running sequencer and continues from the paused beat, 3.0, not from the 1.0
    // that start reached.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(player->play()); }),
              (Lines{"The sequencer was stopped.", "The sequencer is playing / continuing."}));
    EXPECT_DOUBLE_EQ(player->getPosition(), 3.0);
    clock->advance(1.0);
    // 1 s later the beat is 3 + 2 = 5. getTime reports 5 beats / 2 beats per second = 2.5 s.
    EXPECT_DOUBLE_EQ(player->getPosition(), 5.0);
    EXPECT_DOUBLE_EQ(player->getTime(), 2.5);
    player->setTempo(2.0f);
    clock->advance(1.0);
    // Tempo 2.0 doubles the rate to four beats per second, so 1 s more gives 5 + 4 = 9.
    EXPECT_DOUBLE_EQ(player->getPosition(), 9.0);
    EXPECT_TRUE(player->getInfo().empty());
}

// Reading the position ends playback, prints two lines and rewinds to 0 once the beat lies far
// enough past the end. With a unit the length is 10 s: 14.5 s ends and 13.9 s does not. Without a
// unit the length stays 1.0: 5.1 s ends and 4.9 s does not.
TEST_F(SequencerPlayer, PositionPastTheEndStopsAndRewinds) {
    struct Case {
        const char* what;
        bool withUnit;
        float beat;
        bool ends;
    };
    const Case cases[] = {
        {"10 s file at 14.5 s", true, 29.0f, true},
        {"10 s file at 13.9 s", true, 27.8f, false},
        {"length 1.0 without a unit, at 5.1 s", false, 10.2f, true},
        {"length 1.0 without a unit, at 4.9 s", false, 9.8f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto player = connected();
        if (c.withUnit) player->connect(instrument());
        const Lines loadLines = linesPrintedBy([&] { player->loadMIDIFile(file("ten", TEN_SECONDS_CSV)); });
        if (c.withUnit) {
            // The second load line carries the lengths and is printed only when a unit is
            // connected. The ASSERT guards the index below.
            ASSERT_GE(loadLines.size(), 2u);
            EXPECT_EQ(loadLines[1], "lengthInSeconds: 10.0, lengthInBeats: 20.0");
            EXPECT_EQ(player->getLength(), 10.0);
            EXPECT_EQ(player->getBeats(), 20.0);
        } else {
            EXPECT_EQ(loadLines.size(), 1u);
            EXPECT_EQ(player->getLength(), 1.0);
        }
        linesPrintedBy([&] { player->start(); });
        player->setPosition(c.beat);
        // Starts at -1, so a lambda that did not run would fail in either branch.
        double position = -1;
        const Lines lines = linesPrintedBy([&] { position = player->getPosition(); });
        if (c.ends) {
            EXPECT_EQ(lines, (Lines{"The sequencer was stopped.", "The sequencer has been finished."}));
            EXPECT_EQ(position, 0.0);
            EXPECT_FALSE(player->isPlaying());
        } else {
            EXPECT_TRUE(lines.empty());
            EXPECT_DOUBLE_EQ(position, double(c.beat));
            EXPECT_TRUE(player->isPlaying());
        }
        // Stopped so that this case's player does not go on playing while the next case advances
        // the shared clock.
        linesPrintedBy([&] { player->stop(); });
    }
}

// The load, made with `all` connected, gives every track that unit. setTrackPorts then gives the
// track on channel N unit N. With two units, the channel-2 track has none, so routing logs the
// error and stops, and that track keeps `all`.
TEST_F(SequencerPlayer, TrackPortsFollowTheChannelOfEachTrack) {
    auto player = connected();
    auto all = instrument(), first = instrument(), second = instrument();
    player->connect(all);
    const Lines loadLines = linesPrintedBy([&] { player->loadMIDIFileAndParse(file("three", THREE_CHANNELS_CSV)); });
    EXPECT_EQ(loadLines.front(), "MIDISequencer::loadMIDIFileAndParse() : The external sequencer was loaded with data.");
    const Lines routeLines = linesPrintedBy([&] { player->setTrackPorts({first, second}); });
    ASSERT_FALSE(routeLines.empty());
    EXPECT_EQ(routeLines.back(),
              "MIDISequencer::setTrackPorts() : ERROR: The unit count is smaller than the channel number.");
    EXPECT_EQ(routeLines.size(), 4u); // three length lines, the third track stops the routing

    linesPrintedBy([&] { player->start(); });
    // The last note ends at beat 3, so all three notes have played. The status bytes carry the
    // channel: 0x90 and 0x80 plus the channel number.
    clock->advance(2.0); // four beats
    EXPECT_EQ(received(first), (std::vector<Message>{{0x90, 60, 100}, {0x80, 60, 0}}));
    EXPECT_EQ(received(second), (std::vector<Message>{{0x91, 62, 100}, {0x81, 62, 0}}));
    // The third track keeps the unit the load gave it.
    EXPECT_EQ(received(all), (std::vector<Message>{{0x92, 64, 100}, {0x82, 64, 0}}));

    // An empty list only logs.
    EXPECT_EQ(linesPrintedBy([&] { player->setTrackPorts({}); }),
              (Lines{"MIDISequencer::setTrackPorts() : ERROR: The unit count is smaller than the channel number."}));
}

// checkStatus prints the code, the platform description and a name. -10852 has its own name, and
// -1 prints "unknown error".
TEST_F(SequencerPlayer, StatusLinesWithTheirNames) {
    auto player = MIDISequencer::make();
    EXPECT_EQ(linesPrintedBy([&] { player->checkStatus(-10852); }),
              (Lines{"Error: -10852", description(-10852), "kAudioToolboxErr_InvalidPlayerState"}));
    EXPECT_EQ(linesPrintedBy([&] { player->checkStatus(-1); }), (Lines{"Error: -1", description(-1), "unknown error"}));
}

} // namespace
