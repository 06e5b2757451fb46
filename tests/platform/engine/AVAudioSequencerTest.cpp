// The platform sequencer: loading, transport, positions, track lengths and
// routing into units, on a virtual clock.

#include "platform/engine/AVAudioEngine.h"
#include "platform/engine/AVAudioSequencer.h"
#include "platform/engine/AVAudioUnit.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/engine/RecordingInstrument.h"
#include "tests/platform/sequence/SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

using namespace seqtest;
using enginetest::RecordingInstrument;
using Message = std::vector<std::uint8_t>;

namespace {

// Standard MIDI File bytes: channel 0 holds a note at 0 for 4 beats, channel 1
// a note at 1 for 2 beats, and a system-exclusive message at beat 2; the tempo
// is `bpm` from beat 0.
std::vector<std::uint8_t> twoChannelFile(double bpm = 120.0) {
    // Each step uses EXPECT rather than ASSERT because gtest's ASSERT cannot return from a
    // function that returns a value; after a failure the bytes come back as they are.
    Sequence s;
    MusicTrack a, b;
    EXPECT_EQ(MusicSequenceNewTrack(s, &a), noErr);
    EXPECT_EQ(MusicSequenceNewTrack(s, &b), noErr);
    EXPECT_EQ(add(a, note(0.0, 0, 60, 100, 0, 4.0f)), noErr);
    EXPECT_EQ(add(b, note(1.0, 1, 67, 90, 0, 2.0f)), noErr);
    // This event carries no channel, so a channel-split load moves it out of channel 1's track
    // into a third track of its own.
    EXPECT_EQ(add(b, raw(2.0, {0xF0, 0x43, 0x10, 0xF7})), noErr);
    EXPECT_EQ(add(tempoTrack(s), tempo(0.0, bpm)), noErr);
    std::vector<std::uint8_t> bytes;
    // 480 is the resolution written to the file, in ticks per beat.
    EXPECT_EQ(MusicSequenceFileCreateData(s, kMusicSequenceFile_MIDIType, kMusicSequenceFileFlags_EraseFile, 480,
                                          &bytes),
              noErr);
    return bytes;
}

// Runs each test's sequencers on a virtual clock, so positions move only when the test calls
// clock->advance and every time check is exact.
class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before any test builds a sequencer; the registration lets instrument() make
        // the "recd" and "schd" units.
        MusicPlayerSetDefaultClock(clock);
        enginetest::registerRecordingInstruments();
    }
    // Clears the default so this fixture's clock does not reach later tests.
    void TearDown() override { MusicPlayerSetDefaultClock(nullptr); }

    // The array holds a four-letter subtype plus its terminator.
    std::shared_ptr<AVAudioUnitMIDIInstrument> instrument(const char (&subtype)[5]) {
        auto node = std::make_shared<AVAudioUnitMIDIInstrument>(enginetest::instrumentDescription(subtype));
        EXPECT_NE(node->audioUnit(), nullptr);
        return node;
    }
    static std::vector<Message> received(const std::shared_ptr<AVAudioUnitMIDIInstrument>& node) {
        // The cast holds only for units made from the registered recording subtypes.
        return std::static_pointer_cast<RecordingInstrument>(node->auAudioUnit())->messages();
    }

    // As the first member it is destroyed last, after the engine and clock have gone.
    ScopedAudioComponentRegistry savedRegistry;
    std::shared_ptr<VirtualMusicPlayerClock> clock = std::make_shared<VirtualMusicPlayerClock>();
    std::shared_ptr<AVAudioEngine> engine = std::make_shared<AVAudioEngine>();
    moqtest::TempDir dir;
};

TEST_F(SequencerTest, LoadsFromFileAndFromDataWithOneTrackPerChannel) {
    const auto bytes = twoChannelFile(60.0);
    const auto path = dir.path() / "two.mid";
    // Writes the same bytes the data case loads, so the two loads must agree.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "file" : "data");
        AVAudioSequencer sequencer(engine);
        EXPECT_EQ(sequencer.engine(), engine);
        EXPECT_TRUE(sequencer.tracks().empty());
        // Filled in beforehand so the test can see that a successful load leaves it untouched.
        NSError error{"untouched", 1, {}};
        const bool loaded =
            fromFile ? sequencer.loadFromURL(foundation::URL::fileURLWithPath(path.string()),
                                             AVMusicSequenceLoadSMF_ChannelsToTracks, &error)
                     : sequencer.loadFromData(bytes, AVMusicSequenceLoadSMF_ChannelsToTracks, &error);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(error, (NSError{"untouched", 1, {}}));
        const auto tracks = sequencer.tracks();
        // Channel 0, channel 1, then the track of what has no channel (the system exclusive).
        ASSERT_EQ(tracks.size(), 3u);
        EXPECT_DOUBLE_EQ(tracks[0]->lengthInBeats(), 4.0);
        // At 60 beats per minute a beat lasts one second, so seconds and beats are equal for every
        // track.
        EXPECT_DOUBLE_EQ(tracks[0]->lengthInSeconds(), 4.0); // 60 beats per minute
        // The reader may end a split track where its source track ends.
        EXPECT_GE(tracks[1]->lengthInBeats(), 3.0);
        EXPECT_LE(tracks[1]->lengthInBeats(), 4.0);
        EXPECT_DOUBLE_EQ(tracks[1]->lengthInSeconds(), tracks[1]->lengthInBeats());
        ASSERT_NE(sequencer.tempoTrack(), nullptr);
    }
}

TEST_F(SequencerTest, FailedLoadsAnswerTheStatusAndKeepTheLoadedFile) {
    AVAudioSequencer sequencer(engine);
    ASSERT_TRUE(sequencer.loadFromData(twoChannelFile(), AVMusicSequenceLoadSMF_ChannelsToTracks));
    const auto before = sequencer.tracks();

    auto bytes = twoChannelFile();
    const auto truncatedPath = dir.path() / "truncated.mid";
    // Only the first 30 bytes are written, cutting the file short.
    std::ofstream(truncatedPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 30);
    const auto textPath = dir.write("text.mid", "this is no MIDI file at all");
    struct Case {
        const char* what;
        std::function<bool(NSError*)> load;
    };
    const Case cases[] = {
        {"missing file", [&](NSError* e) {
             return sequencer.loadFromURL(foundation::URL::fileURLWithPath((dir.path() / "none.mid").string()),
                                          AVMusicSequenceLoadSMF_ChannelsToTracks, e);
         }},
        {"truncated file", [&](NSError* e) {
             return sequencer.loadFromURL(foundation::URL::fileURLWithPath(truncatedPath.string()),
                                          AVMusicSequenceLoadSMF_ChannelsToTracks, e);
         }},
        {"not a MIDI file", [&](NSError* e) {
             return sequencer.loadFromURL(foundation::URL::fileURLWithPath(textPath.string()),
                                          AVMusicSequenceLoadSMF_ChannelsToTracks, e);
         }},
        {"truncated data", [&](NSError* e) {
             return sequencer.loadFromData({bytes.begin(), bytes.begin() + 30},
                                           AVMusicSequenceLoadSMF_ChannelsToTracks, e);
         }},
        {"no data", [&](NSError* e) { return sequencer.loadFromData({}, AVMusicSequenceLoadSMF_ChannelsToTracks, e); }},
    };
    // Each case runs twice, once with an error and once without, and neither failure may replace
    // the tracks loaded earlier.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NSError error;
        EXPECT_FALSE(c.load(&error));
        EXPECT_EQ(error.domain, "NSOSStatusErrorDomain");
        EXPECT_NE(error.code, 0);
        EXPECT_FALSE(c.load(nullptr)); // the error is optional
        // Compares the track pointers, so the same track objects must remain.
        EXPECT_EQ(sequencer.tracks(), before);
        EXPECT_DOUBLE_EQ(sequencer.tracks()[0]->lengthInBeats(), 4.0);
    }
}

TEST_F(SequencerTest, TransportAndPositions) {
    AVAudioSequencer sequencer(engine);
    NSError error;
    EXPECT_FALSE(sequencer.startAndReturnError(&error)); // nothing loaded
    // With nothing loaded, starting fails with the player-state status.
    EXPECT_EQ(error, NSError::osStatus(kAudioToolboxErr_InvalidPlayerState));
    EXPECT_FALSE(sequencer.isPlaying());

    // Without a file the position runs at 120 beats per minute.
    sequencer.setCurrentPositionInBeats(29.0);
    EXPECT_EQ(sequencer.currentPositionInBeats(), 29.0);
    // 29 beats at 120 beats per minute is 29 / 2 = 14.5 seconds.
    EXPECT_DOUBLE_EQ(sequencer.currentPositionInSeconds(), 14.5);
    // Neither value moves the position, which stays at 29.
    for (double bad : {NAN, INFINITY}) sequencer.setCurrentPositionInBeats(bad);
    EXPECT_EQ(sequencer.currentPositionInBeats(), 29.0);

    ASSERT_TRUE(sequencer.loadFromData(twoChannelFile(60.0), AVMusicSequenceLoadSMF_ChannelsToTracks));
    EXPECT_EQ(sequencer.currentPositionInBeats(), 0.0); // a load rewinds
    sequencer.setCurrentPositionInSeconds(3.0);
    // At the file's 60 beats per minute, 3 seconds is 3 beats.
    EXPECT_DOUBLE_EQ(sequencer.currentPositionInBeats(), 3.0);
    sequencer.setCurrentPositionInBeats(1.0);
    sequencer.prepareToPlay();
    ASSERT_TRUE(sequencer.startAndReturnError(&error));
    EXPECT_TRUE(sequencer.isPlaying());
    clock->advance(0.5);
    // 0.5 seconds at 60 beats per minute adds half a beat to 1.0.
    EXPECT_DOUBLE_EQ(sequencer.currentPositionInBeats(), 1.5);
    EXPECT_DOUBLE_EQ(sequencer.currentPositionInSeconds(), 1.5);

    sequencer.setRate(2.0f);
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) sequencer.setRate(bad);
    EXPECT_EQ(sequencer.rate(), 2.0f);
    clock->advance(0.5);
    // At rate 2, 0.5 seconds covers a whole beat: 1.5 becomes 2.5.
    EXPECT_DOUBLE_EQ(sequencer.currentPositionInBeats(), 2.5);
    sequencer.setCurrentPositionInBeats(0.5); // while playing
    EXPECT_TRUE(sequencer.isPlaying());
    EXPECT_DOUBLE_EQ(sequencer.currentPositionInBeats(), 0.5);

    sequencer.stop();
    EXPECT_FALSE(sequencer.isPlaying());
    // Stopped, the position stays put however far the clock moves.
    clock->advance(1.0);
    EXPECT_DOUBLE_EQ(sequencer.currentPositionInBeats(), 0.5);
    EXPECT_TRUE(sequencer.userInfo().empty());
    sequencer.setUserInfo({{"title", "two"}});
    EXPECT_EQ(sequencer.userInfo().at("title"), "two");
}

TEST_F(SequencerTest, TracksPlayIntoTheirDestinationUnits) {
    AVAudioSequencer sequencer(engine);
    ASSERT_TRUE(sequencer.loadFromData(twoChannelFile(), AVMusicSequenceLoadSMF_ChannelsToTracks));
    auto first = instrument("recd");
    auto second = instrument("schd");
    const auto tracks = sequencer.tracks();
    ASSERT_EQ(tracks.size(), 3u);
    tracks[0]->setDestinationAudioUnit(first);
    tracks[1]->setDestinationAudioUnit(second);
    tracks[2]->setDestinationAudioUnit(first); // the system exclusive: first has no block for it
    sequencer.tempoTrack()->setDestinationAudioUnit(first);
    EXPECT_EQ(tracks[1]->destinationAudioUnit(), second);

    // The load rewound to beat 0, and this file keeps its default tempo of 120.
    ASSERT_TRUE(sequencer.startAndReturnError());
    clock->advance(2.5); // 5 beats at 120 beats per minute
    // Channel 0 arrives as 0x90 and 0x80, channel 1 as 0x91 and 0x81, and each note-off has
    // velocity 0. The second note ends at beat 3, well inside the 5 beats.
    EXPECT_EQ(received(first), (std::vector<Message>{{0x90, 60, 100}, {0x80, 60, 0}}));
    EXPECT_EQ(received(second), (std::vector<Message>{{0x91, 67, 90}, {0x81, 67, 0}}));
    // The one dropped message is the system exclusive sent to the first unit.
    EXPECT_EQ(sequencer.droppedMessageCount(), 1u);

    // The system exclusive reaches a unit with a schedule-MIDI block.
    sequencer.stop();
    tracks[2]->setDestinationAudioUnit(second);
    sequencer.setCurrentPositionInBeats(1.5);
    // From beat 1.5, half a second at 120 beats per minute reaches 2.5, past the message at beat
    // 2.
    ASSERT_TRUE(sequencer.startAndReturnError());
    clock->advance(0.5);
    EXPECT_EQ(received(second).back(), (Message{0xF0, 0x43, 0x10, 0xF7}));
    // The count stays at 1, so this time the message was delivered.
    EXPECT_EQ(sequencer.droppedMessageCount(), 1u);
}

TEST_F(SequencerTest, DestructionWhilePlayingEndsTheNotes) {
    MusicPlayerSetDefaultClock(nullptr); // real time: the playback thread really runs
    auto unit = instrument("recd");
    {
        AVAudioSequencer sequencer(engine);
        ASSERT_TRUE(sequencer.loadFromData(twoChannelFile(), AVMusicSequenceLoadSMF_ChannelsToTracks));
        sequencer.tracks()[0]->setDestinationAudioUnit(unit);
        ASSERT_TRUE(sequencer.startAndReturnError());
        // Waits up to 30 seconds for the note-on, then ends the scope and destroys the sequencer
        // while it plays.
        for (int i = 0; i < 6000 && received(unit).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The note-off must be there even though the scope can end before the note's four beats have
    // passed.
    EXPECT_EQ(received(unit), (std::vector<Message>{{0x90, 60, 100}, {0x80, 60, 0}}));
}

} // namespace
