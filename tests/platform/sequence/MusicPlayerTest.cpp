// Music players on a virtual clock: what goes out, when, and to where.

#include "platform/sequence/MusicPlayer.h"
#include "platform/sequence/TempoMap.h"
#include "tests/platform/sequence/RecordingSink.h"
#include "tests/platform/sequence/SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace seqtest;

namespace {

using Message = std::vector<std::uint8_t>;

// Each test gets a player on a virtual clock and a sequence whose default destination is a sink
// recording every message with the clock time and the beat it arrived at.
class MusicPlayerTest : public ::testing::Test {
protected:
    // The sink is set on the sequence before the sequence is given to the player, so every test
    // starts with a player ready to play into the sink.
    void SetUp() override {
        ASSERT_EQ(NewMusicPlayerWithClock(&player, clock), noErr);
        ASSERT_EQ(MusicSequenceSetDefaultSink(seq, sink), noErr);
        ASSERT_EQ(MusicPlayerSetSequence(player, seq), noErr);
    }
    void TearDown() override { DisposeMusicPlayer(player); }

    MusicTrack newTrack() {
        MusicTrack t;
        EXPECT_EQ(MusicSequenceNewTrack(seq, &t), noErr);
        return t;
    }
    // Advances the clock in small steps up to `seconds` from now.
    void runFor(double seconds, double step = 0.01) {
        // Event times are then known to within one step; the 1e-12 keeps rounding in the running
        // sum from adding one extra step.
        for (double t = 0.0; t < seconds - 1e-12; t += step) clock->advance(step);
    }
    double beatNow() {
        // beat starts at -1 so a call that writes nothing would show.
        MusicTimeStamp beat = -1;
        EXPECT_EQ(MusicPlayerGetTime(player, &beat), noErr);
        return beat;
    }
    bool playing() {
        Boolean p = 0;
        EXPECT_EQ(MusicPlayerIsPlaying(player, &p), noErr);
        return p != 0;
    }

    std::shared_ptr<VirtualMusicPlayerClock> clock = std::make_shared<VirtualMusicPlayerClock>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>(clock);
    Sequence seq;
    MusicPlayer player;
};

TEST_F(MusicPlayerTest, EventsGoOutAtTheirBeatsInTimeOrder) {
    MusicTrack a = newTrack(), b = newTrack();
    // note(0.0, 0, 60, 100, 40, 1.0f) sends 0x90 60 100 at beat 0 and, one beat later, 0x80 60 40,
    // the 40 being the note-off's velocity.
    ASSERT_EQ(add(a, note(0.0, 0, 60, 100, 40, 1.0f)), noErr);
    ASSERT_EQ(add(a, channel(0.5, 0xB0, 7, 90)), noErr);
    ASSERT_EQ(add(a, meta(0.25, 0x01, {'h', 'i'})), noErr); // not sent
    ASSERT_EQ(add(a, raw(1.5, {0xF0, 0x7E, 0x01, 0xF7})), noErr);
    // At beat 0.5 the expected list has track a's controller before track b's program change, the
    // order in which the tracks were made.
    ASSERT_EQ(add(b, channel(0.5, 0xC1, 5)), noErr);
    ASSERT_EQ(add(b, note(0.75, 1, 64, 80, 0, 0.25f)), noErr);
    ASSERT_EQ(add(b, channel(1.75, 0xF0, 0x7D, 0xF7)), noErr); // an exclusive message in a channel record
    ASSERT_EQ(add(tempoTrack(seq), tempo(0.0, 120.0)), noErr); // not sent

    ASSERT_EQ(MusicPlayerPreroll(player), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    // One second at 120 beats per minute is two beats, so every event up to beat 1.75 is out.
    runFor(1.0);

    struct Want {
        double beat;
        Message bytes;
    };
    const std::vector<Want> want = {
        {0.0, {0x90, 60, 100}}, {0.5, {0xB0, 7, 90}},   {0.5, {0xC1, 5}},
        {0.75, {0x91, 64, 80}}, {1.0, {0x80, 60, 40}},  {1.0, {0x81, 64, 0}},
        {1.5, {0xF0, 0x7E, 0x01, 0xF7}}, {1.75, {0xF0, 0x7D, 0xF7}},
    };
    const auto got = sink->received();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].bytes, want[i].bytes);
        EXPECT_DOUBLE_EQ(got[i].beat, want[i].beat);
        // 120 beats per minute: due at beat / 2 seconds, delivered within one step.
        EXPECT_GE(got[i].at, want[i].beat / 2.0 - 1e-9);
        EXPECT_LT(got[i].at, want[i].beat / 2.0 + 0.01 + 1e-9);
    }
    EXPECT_TRUE(playing()); // a player goes on past the last event
    // Two beats have passed with nothing left ahead, and the player reports beat 2.0.
    EXPECT_NEAR(beatNow(), 2.0, 1e-9);
}

TEST_F(MusicPlayerTest, TempoMapAndRateSetWhenEventsArrive) {
    struct Case {
        const char* what;
        bool tempoChange; // 60 beats per minute from beat 2 on
        double rate;
        std::vector<double> seconds; // arrival of the events at beats 1, 2, 3, 4
    };
    // At 120 beats per minute a beat takes 0.5 s; after the change to 60 at beat 2, beats 3 and 4
    // come 1 s apart at 2.0 and 3.0 s; rate 2 halves every time, giving 0.25, 0.5, 1.0 and 1.5.
    const Case cases[] = {
        {"no tempo track events", false, 1.0, {0.5, 1.0, 1.5, 2.0}},
        {"tempo halves at beat 2", true, 1.0, {0.5, 1.0, 2.0, 3.0}},
        {"rate 2", false, 2.0, {0.25, 0.5, 0.75, 1.0}},
        {"tempo change at rate 2", true, 2.0, {0.25, 0.5, 1.0, 1.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sequence s;
        auto recorder = std::make_shared<RecordingSink>(clock);
        ASSERT_EQ(MusicSequenceSetDefaultSink(s, recorder), noErr);
        MusicTrack t;
        ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
        // Each event carries its beat as the third byte, checked below as i + 1 to show the order.
        for (int beat = 1; beat <= 4; ++beat) ASSERT_EQ(add(t, channel(beat, 0xB0, 1, beat)), noErr);
        if (c.tempoChange) {
            ASSERT_EQ(add(tempoTrack(s), tempo(0.0, 120.0)), noErr);
            ASSERT_EQ(add(tempoTrack(s), tempo(2.0, 60.0)), noErr);
        }
        ASSERT_EQ(MusicPlayerSetSequence(player, s), noErr);
        // The one player serves every case, so its time is reset to 0 here and it is stopped at
        // the end of each case.
        ASSERT_EQ(MusicPlayerSetTime(player, 0.0), noErr);
        ASSERT_EQ(MusicPlayerSetPlayRateScalar(player, c.rate), noErr);
        // Arrivals are measured from start because the shared clock keeps running across cases.
        const double start = clock->now();
        ASSERT_EQ(MusicPlayerStart(player), noErr);
        // 3.5 s covers the slowest case, whose last event comes at 3.0 s.
        runFor(3.5, 0.05);
        const auto got = recorder->received();
        ASSERT_EQ(got.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(got[i].bytes[2], i + 1);
            EXPECT_GE(got[i].at - start, c.seconds[i] - 1e-9) << i;
            EXPECT_LT(got[i].at - start, c.seconds[i] + 0.05 + 1e-9) << i;
        }
        ASSERT_EQ(MusicPlayerStop(player), noErr);
    }
}

TEST_F(MusicPlayerTest, MuteSoloOffsetAndLoopOfEachTrack) {
    // Track i holds one controller message with number i at beat 0.5.
    struct Setup {
        Boolean mute = 0, solo = 0;
        double offset = 0.0;
        MusicTrackLoopInfo loop{0.0, 0};
    };
    struct Case {
        const char* what;
        std::vector<Setup> tracks;
        std::vector<std::pair<double, int>> want; // beat, controller number, within 8 beats
    };
    // A muted track stays silent even when solo; offset 2.0 moves beat 0.5 to 2.5, after the other
    // tracks; a 2-beat loop with 3 passes repeats at 0.5, 2.5 and 4.5; a count of 0 loops to the
    // end of the run; with offset 1.0 the two passes come at 1.5 and 3.5.
    const Case cases[] = {
        {"all play", {{}, {}, {}}, {{0.5, 0}, {0.5, 1}, {0.5, 2}}},
        {"muted track is silent", {{}, {1, 0}, {}}, {{0.5, 0}, {0.5, 2}}},
        {"solo silences the others", {{}, {}, {0, 1}}, {{0.5, 2}}},
        {"a muted solo track stays silent", {{}, {1, 1}, {}}, {}},
        {"offset moves a track", {{0, 0, 2.0}, {}, {}}, {{0.5, 1}, {0.5, 2}, {2.5, 0}}},
        {"three passes of a 2-beat loop", {{0, 0, 0.0, {2.0, 3}}}, {{0.5, 0}, {2.5, 0}, {4.5, 0}}},
        {"endless loop", {{0, 0, 0.0, {3.0, 0}}}, {{0.5, 0}, {3.5, 0}, {6.5, 0}}},
        {"loop after an offset", {{0, 0, 1.0, {2.0, 2}}}, {{1.5, 0}, {3.5, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sequence s;
        auto recorder = std::make_shared<RecordingSink>(clock);
        ASSERT_EQ(MusicSequenceSetDefaultSink(s, recorder), noErr);
        for (std::size_t i = 0; i < c.tracks.size(); ++i) {
            MusicTrack t;
            ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
            ASSERT_EQ(add(t, channel(0.5, 0xB0, std::uint8_t(i), 1)), noErr);
            const Setup& set = c.tracks[i];
            ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_MuteStatus, &set.mute, 1), noErr);
            ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_SoloStatus, &set.solo, 1), noErr);
            // Each property is passed with its size: 1 byte for the flags, sizeof(double) for the
            // offset and the whole record for the loop.
            ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_OffsetTime, &set.offset, sizeof(double)), noErr);
            ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_LoopInfo, &set.loop, sizeof set.loop), noErr);
        }
        ASSERT_EQ(MusicPlayerSetSequence(player, s), noErr);
        ASSERT_EQ(MusicPlayerSetTime(player, 0.0), noErr);
        ASSERT_EQ(MusicPlayerStart(player), noErr);
        runFor(3.9, 0.05); // up to beat 7.8
        ASSERT_EQ(MusicPlayerStop(player), noErr);
        std::vector<std::pair<double, int>> got;
        // Only the beat and the controller number, the second byte, are compared.
        for (const auto& r : recorder->received()) got.emplace_back(r.beat, r.bytes[1]);
        EXPECT_EQ(got, c.want);
    }
}

TEST_F(MusicPlayerTest, TracksSendToTheirOwnDestination) {
    MusicTrack a = newTrack(), b = newTrack();
    auto own = std::make_shared<RecordingSink>(clock);
    // Track b reads back the sink it was given, while a, with none of its own, uses the sequence's
    // default.
    ASSERT_EQ(MusicTrackSetDestinationSink(b, own), noErr);
    std::shared_ptr<MIDISink> read;
    ASSERT_EQ(MusicTrackGetDestinationSink(b, &read), noErr);
    EXPECT_EQ(read, own);
    ASSERT_EQ(add(a, channel(0.0, 0xB0, 1, 1)), noErr);
    ASSERT_EQ(add(b, channel(0.0, 0xB0, 2, 2)), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    clock->settle();
    EXPECT_EQ(sink->messages(), (std::vector<Message>{{0xB0, 1, 1}}));
    EXPECT_EQ(own->messages(), (std::vector<Message>{{0xB0, 2, 2}}));

    // Without any destination a track is silent.
    ASSERT_EQ(MusicPlayerStop(player), noErr);
    // With the default cleared, track a has nowhere to send, while b still gets its message, its
    // second.
    ASSERT_EQ(MusicSequenceSetDefaultSink(seq, nullptr), noErr);
    ASSERT_EQ(MusicPlayerSetTime(player, 0.0), noErr);
    sink->clear();
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    clock->settle();
    EXPECT_TRUE(sink->received().empty());
    EXPECT_EQ(own->received().size(), 2u);
}

TEST_F(MusicPlayerTest, SetTimeWhilePlayingEndsSoundingNotesAndGoesOnFromThere) {
    MusicTrack t = newTrack();
    // An 8-beat note on channel 2 is still sounding when the time jumps from 0.5 to 2.5.
    ASSERT_EQ(add(t, note(0.0, 2, 48, 90, 10, 8.0f)), noErr);
    ASSERT_EQ(add(t, channel(1.0, 0xB2, 1, 1)), noErr);
    ASSERT_EQ(add(t, channel(3.0, 0xB2, 3, 3)), noErr);

    ASSERT_EQ(MusicPlayerSetTime(player, 0.0), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    runFor(0.25); // beat 0.5
    EXPECT_NEAR(beatNow(), 0.5, 1e-9);
    // The jump sends the note-off at once, skips the controller at beat 1.0, and playing goes on
    // to send the one at 3.0.
    ASSERT_EQ(MusicPlayerSetTime(player, 2.5), noErr);
    EXPECT_TRUE(playing());
    EXPECT_NEAR(beatNow(), 2.5, 1e-9);
    runFor(0.5); // beat 3.5
    EXPECT_NEAR(beatNow(), 3.5, 1e-9);
    EXPECT_EQ(sink->messages(), (std::vector<Message>{{0x92, 48, 90}, {0x82, 48, 10}, {0xB2, 3, 3}}));

    // Stopped, the time is kept and set without sound.
    ASSERT_EQ(MusicPlayerStop(player), noErr);
    EXPECT_NEAR(beatNow(), 3.5, 1e-9);
    // Half a second passes while stopped, yet the beat stays at 3.5.
    runFor(0.5);
    EXPECT_NEAR(beatNow(), 3.5, 1e-9);
    ASSERT_EQ(MusicPlayerSetTime(player, 1.0), noErr);
    EXPECT_EQ(beatNow(), 1.0);
    // Setting the time while stopped sent nothing: still three messages.
    EXPECT_EQ(sink->received().size(), 3u);
}

TEST_F(MusicPlayerTest, StopAndDisposeEndSoundingNotes) {
    MusicTrack t = newTrack();
    // Two 16-beat notes, on channels 0 and 1, are both sounding when the stop comes at beat 1.
    ASSERT_EQ(add(t, note(0.0, 0, 60, 100, 0, 16.0f)), noErr);
    ASSERT_EQ(add(t, note(0.5, 1, 62, 100, 0, 16.0f)), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    runFor(0.5);
    ASSERT_EQ(MusicPlayerStop(player), noErr);
    EXPECT_FALSE(playing());
    // Stop sends a note-off for each sounding note, in the order they started.
    EXPECT_EQ(sink->messages(),
              (std::vector<Message>{{0x90, 60, 100}, {0x91, 62, 100}, {0x80, 60, 0}, {0x81, 62, 0}}));
    EXPECT_EQ(MusicPlayerStop(player), noErr); // stopping twice is no error

    // Disposing of a playing player joins its thread after the note-offs.
    sink->clear();
    ASSERT_EQ(MusicPlayerSetTime(player, 0.0), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    clock->settle();
    // Disposal comes right after the first note-on at beat 0.
    ASSERT_EQ(DisposeMusicPlayer(player), noErr);
    EXPECT_EQ(sink->messages(), (std::vector<Message>{{0x90, 60, 100}, {0x80, 60, 0}}));
    // A disposed player refuses further calls with paramErr.
    EXPECT_EQ(MusicPlayerStart(player), paramErr);
    runFor(1.0); // nothing left to wake
    EXPECT_EQ(sink->received().size(), 2u);
}

TEST_F(MusicPlayerTest, SequenceDisposedUnderAPlayingPlayerStopsIt) {
    MusicSequence doomed;
    ASSERT_EQ(NewMusicSequence(&doomed), noErr);
    ASSERT_EQ(MusicSequenceSetDefaultSink(doomed, sink), noErr);
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(doomed, &t), noErr);
    // Eight half-beat notes, one at each whole beat from 0 to 7.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(add(t, note(i, 0, 60, 100, 0, 0.5f)), noErr);
    ASSERT_EQ(MusicPlayerSetSequence(player, doomed), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    runFor(0.1); // beat 0.2: the first note sounds
    // Disposing the sequence at beat 0.2 ends the first note and stops the player; none of the
    // other seven notes go out in the two seconds after.
    ASSERT_EQ(DisposeMusicSequence(doomed), noErr);
    EXPECT_FALSE(playing());
    runFor(2.0);
    EXPECT_EQ(sink->messages(), (std::vector<Message>{{0x90, 60, 100}, {0x80, 60, 0}}));
    // With its sequence gone the player refuses Start as an invalid state, while Stop still
    // returns noErr.
    EXPECT_EQ(MusicPlayerStart(player), kAudioToolboxErr_InvalidPlayerState);
    EXPECT_EQ(MusicPlayerStop(player), noErr);

    // The same while the playback thread waits with nothing ahead of it.
    MusicSequence idle;
    ASSERT_EQ(NewMusicSequence(&idle), noErr);
    ASSERT_EQ(MusicPlayerSetSequence(player, idle), noErr);
    ASSERT_EQ(MusicPlayerStart(player), noErr);
    clock->settle();
    ASSERT_EQ(DisposeMusicSequence(idle), noErr);
    EXPECT_FALSE(playing());
    EXPECT_EQ(MusicPlayerStart(player), kAudioToolboxErr_InvalidPlayerState);
}

TEST_F(MusicPlayerTest, RefusedCallsChangeNothing) {
    MusicPlayer empty;
    ASSERT_EQ(NewMusicPlayerWithClock(&empty, clock), noErr);
    // A player never given a sequence refuses Start and Preroll but still answers whether it
    // plays.
    EXPECT_EQ(MusicPlayerStart(empty), kAudioToolboxErr_InvalidPlayerState);
    EXPECT_EQ(MusicPlayerPreroll(empty), kAudioToolboxErr_InvalidPlayerState);
    // p starts at 1 so the 0 read below shows that IsPlaying wrote it.
    Boolean p = 1;
    EXPECT_EQ(MusicPlayerIsPlaying(empty, &p), noErr);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(DisposeMusicPlayer(empty), noErr);
    // A default-made MusicPlayer is refused with paramErr.
    EXPECT_EQ(MusicPlayerStop(MusicPlayer()), paramErr);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ASSERT_EQ(MusicPlayerSetPlayRateScalar(player, 1.5), noErr);
    // A rate must be finite and above zero; refused values leave the 1.5 set before.
    for (double bad : {0.0, -1.0, nan, inf}) EXPECT_EQ(MusicPlayerSetPlayRateScalar(player, bad), paramErr) << bad;
    double rate = 0;
    ASSERT_EQ(MusicPlayerGetPlayRateScalar(player, &rate), noErr);
    EXPECT_EQ(rate, 1.5);
    ASSERT_EQ(MusicPlayerSetTime(player, 2.0), noErr);
    // A time must be finite; refused times leave the beat at 2.0.
    for (double bad : {nan, inf, -inf}) EXPECT_EQ(MusicPlayerSetTime(player, bad), paramErr) << bad;
    EXPECT_EQ(beatNow(), 2.0);
}

TEST(TempoMapTest, SecondsAndBeatsBothWays) {
    Sequence s;
    ASSERT_EQ(add(tempoTrack(s), tempo(0.0, 120.0)), noErr);
    ASSERT_EQ(add(tempoTrack(s), tempo(4.0, 60.0)), noErr);
    ASSERT_EQ(add(tempoTrack(s), tempo(6.0, 240.0)), noErr);
    // Pairs are beats then seconds: 4 beats at 120 take 2 s, 2 beats at 60 another 2 s, reaching 4
    // s at beat 6, and 4 beats at 240 take 1 s, so beat 10 falls at 5 s.
    const std::pair<double, double> points[] = {{0.0, 0.0}, {2.0, 1.0}, {4.0, 2.0}, {5.0, 3.0}, {6.0, 4.0}, {10.0, 5.0}};
    for (const auto& [beats, seconds] : points) {
        double sec = -1, beat = -1;
        ASSERT_EQ(MusicSequenceGetSecondsForBeats(s, beats, &sec), noErr);
        ASSERT_EQ(MusicSequenceGetBeatsForSeconds(s, seconds, &beat), noErr);
        EXPECT_DOUBLE_EQ(sec, seconds) << beats;
        EXPECT_DOUBLE_EQ(beat, beats) << seconds;
    }
    double out = 0;
    // NaN beats are refused with paramErr.
    EXPECT_EQ(MusicSequenceGetSecondsForBeats(s, std::nan(""), &out), paramErr);
    // 29 beats at 0.5 s each make 14.5 s.
    EXPECT_EQ(musicsequence::TempoMap().secondsForBeats(29.0), 14.5); // none: 120 beats per minute
}

} // namespace
