// The player's render-time work: file events by sample time and speed, running
// notes, filters, the end of the file and the clamping of stray events.
#include "midi/units/AUMIDISequencer.h"
#include "tests/midi/units/UnitsFixture.h"

#include <gtest/gtest.h>

using namespace moqtest;

namespace {

struct Listener : AUMIDISequencerDelegate {
    int ends = 0;
    std::vector<std::int64_t> loops;
    int loads = 0;
    void onSequencerEnd() override { ++ends; }
    void onSequencerLoop(std::int64_t count) override { loops.push_back(count); }
    void onSequencerLoaded() override { ++loads; }
};

// A started player whose stop messages have gone out already.
struct Playing {
    AUMIDISequencer p;
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();

    explicit Playing(std::vector<AUMIDIEventExRef> events) {
        dispatch::RunLoop::main().drain();
        p.delegate = listener;
        p.setEventList(std::move(events));
        p.start(0);
        p.stopped = true;
        p.process(-512, 512); // sends the queued stop messages
        p.stopped = false;
    }
    ~Playing() { logOf([] {}); }
};

} // namespace

TEST(AUMIDISequencerPlayback, EventsFallIntoTheirBufferAtTheirSampleTime) {
    Playing f({fileEvent(0, {0x90, 60, 100}), fileEvent(256, {0xB0, 7, 90}), fileEvent(512, {0x80, 60, 0}),
               fileEvent(513, {0x90, 62, 100}), fileEvent(2000, {0x80, 62, 0})});
    EXPECT_EQ(f.listener->loads, 1);
    EXPECT_EQ(sentOf(f.p.process(10000, 512)), (std::vector<Sent>{{10000, {0x90, 60, 100}, 1},
                                                                    {10256, {0xB0, 7, 90}, 1},
                                                                    {10512, {0x80, 60, 0}, 1}}));
    EXPECT_EQ(f.p.getCurrentPositionInSamples(), 512);
    EXPECT_EQ(f.p.getCurrentEventIndex(), 3);
    EXPECT_EQ(sentOf(f.p.process(10512, 512)), (std::vector<Sent>{{10513, {0x90, 62, 100}, 1}}));
    EXPECT_EQ(f.p.getRunningNotesCount(), 1);
}

TEST(AUMIDISequencerPlayback, SpeedScalesTheWindowAndTheStamps) {
    const struct {
        double factor, rate;
        std::int64_t eventAt, stamp, position;
    } cases[] = {
        {2.0, 1.0, 1000, 500, 1024}, // twice as fast: 1024 file samples per 512 frames
        {1.0, 0.5, 100, 200, 256},   // half as fast
        {2.0, 2.0, 2000, 500, 2048}, // the two factors multiply
    };
    for (const auto& c : cases) {
        Playing f({fileEvent(c.eventAt, {0x90, 60, 100}), fileEvent(48000, {0x80, 60, 0})});
        f.p.setTempoFactor(c.factor);
        f.p.setRate(c.rate);
        EXPECT_EQ(sentOf(f.p.process(1000, 512)), (std::vector<Sent>{{1000 + c.stamp, {0x90, 60, 100}, 1}}))
            << c.factor;
        EXPECT_EQ(f.p.getCurrentPositionInSamples(), c.position);
    }
}

TEST(AUMIDISequencerPlayback, SoundingNotesEndWhenStoppedOrMoved) {
    Playing f({fileEvent(0, {0x90, 60, 100}), fileEvent(0, {0x91, 64, 90}), fileEvent(9000, {0x80, 60, 0})});
    f.p.process(1000, 512);
    ASSERT_EQ(f.p.getRunningNotesCount(), 2);
    f.p.stop();
    const auto sent = sentOf(f.p.process(1512, 512));
    ASSERT_EQ(sent.size(), 82u);
    EXPECT_EQ(sent[0], (Sent{1512, {0x90, 60, 0}, 1})); // velocity 0 ends each note, at the buffer start
    EXPECT_EQ(sent[1], (Sent{1512, {0x91, 64, 0}, 1}));
    EXPECT_EQ(sent[2], (Sent{2024, {0xB0, 123, 0}, 1})); // then the stop's messages
    EXPECT_EQ(f.p.getRunningNotesCount(), 0);
    EXPECT_FALSE(f.p.seeking);
    EXPECT_EQ(f.p.getEventList()[0]->array(), Bytes({0x90, 60, 100})); // the file keeps its velocity
    EXPECT_EQ(f.p.process(2024, 512), nullptr);

    // A jump while playing silences the same way, and playback goes on from there.
    f.p.start(0);
    f.p.process(3000, 512);
    f.p.seekToEvent(2);
    const auto jumped = sentOf(f.p.process(3512, 512));
    ASSERT_EQ(jumped.size(), 3u);
    EXPECT_EQ(jumped[0], (Sent{3512, {0x90, 60, 0}, 1}));
    EXPECT_EQ(jumped[2], (Sent{3512, {0x80, 60, 0}, 1}));
}

TEST(AUMIDISequencerPlayback, FiltersAndMetaEvents) {
    Playing f({fileEvent(0, {0xFD, 0x51, 120}), fileEvent(10, {0x93, 60, 100}), fileEvent(20, {0xB0, 7, 100}),
               fileEvent(30, {0x40, 1, 2}), fileEvent(40, {0xF0, 1, 2}), fileEvent(50, {0x90, 61, 100}),
               fileEvent(9000, {0x80, 61, 0})});
    f.p.mute(3);
    f.p.statusFilter = {0xB0};
    f.p.process(-256, 256); // the mute's notes-off
    f.p.sendEvent(0, 0xB0, 1, 2); // queued controllers pass the status filter
    EXPECT_EQ(sentOf(f.p.process(1000, 512)),
              (std::vector<Sent>{{1512, {0xB0, 1, 2}, 1}, {1050, {0x90, 61, 100}, 1}}));
    ASSERT_EQ(f.p.getSpecialEvents().size(), 1u);
    EXPECT_EQ(f.p.getSpecialEvents()[0]->event().eventSampleTime, 1000);
    EXPECT_EQ(f.p.getEventList()[0]->event().eventSampleTime, 0); // the stored event keeps its place
    EXPECT_EQ(f.p.getRunningNotesCount(), 1); // the muted note was not tracked either
}

TEST(AUMIDISequencerPlayback, TheLastEventStopsAPlayerThatDoesNotLoop) {
    Playing f({fileEvent(0, {0x90, 60, 100}), fileEvent(100, {0x80, 60, 0})});
    EXPECT_EQ(sentOf(f.p.process(1000, 512)).size(), 2u);
    EXPECT_TRUE(f.p.stopped);
    EXPECT_EQ(f.listener->ends, 1);
    EXPECT_EQ(f.p.getCurrentPositionInSamples(), 0);
    const auto next = sentOf(f.p.process(1512, 512));
    ASSERT_EQ(next.size(), 80u); // only the stop's messages, at the buffer end
    EXPECT_EQ(next[0].time, 2024);
    EXPECT_EQ(f.listener->ends, 1);
}

TEST(AUMIDISequencerPlayback, ALoopingPlayerWrapsAndCountsWraps) {
    Playing f({fileEvent(0, {0x90, 60, 100}), fileEvent(100, {0x80, 60, 0})});
    f.p.isLooping = true;
    for (int wrap = 1; wrap <= 3; ++wrap) {
        const std::int64_t time = wrap * 1000;
        const auto sent = sentOf(f.p.process(time, 512));
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], (Sent{time, {0x90, 60, 100}, 1})); // from the top, stamped from this call
        EXPECT_FALSE(f.p.stopped);
    }
    EXPECT_EQ(f.listener->loops, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(f.p.loopCount, 3);
}

// The end of the file is where its last event lies, whether or not that event is sent.
TEST(AUMIDISequencerPlayback, AnUnsentLastEventStillEndsTheFile) {
    struct Case {
        const char* name;
        Bytes last;
        bool muteChannel5;
    };
    for (const Case& c : {Case{"muted channel", {0x95, 60, 0}, true}, Case{"meta event", {0xFD, 0x51, 120}, false},
                          Case{"system exclusive", {0xF0, 1, 0xF7}, false}, Case{"data byte", {0x40, 1, 2}, false}}) {
        Playing f({fileEvent(0, {0x90, 60, 100}), fileEvent(100, c.last)});
        if (c.muteChannel5) f.p.mute(5);
        f.p.process(1000, 512);
        EXPECT_TRUE(f.p.stopped) << c.name;
        EXPECT_EQ(f.listener->ends, 1) << c.name;
    }
}

TEST(AUMIDISequencerPlayback, SuspendTimeHoldsFileEventsBack) {
    Playing f({fileEvent(0, {0x90, 60, 100}), fileEvent(9000, {0x80, 60, 0})});
    f.p.setSuspendTime(512);
    EXPECT_EQ(f.p.process(512, 512), nullptr);
    EXPECT_EQ(sentOf(f.p.process(513, 512)).size(), 1u);
}

TEST(AUMIDISequencerPlayback, AnEventBehindThePositionGoesOutAtOnceOrIsDropped) {
    Playing f({fileEvent(0, {0xB0, 7, 1}), fileEvent(0, {0x90, 60, 1}), fileEvent(100, {0xB0, 7, 2}),
               fileEvent(9000, {0x80, 60, 0})});
    f.p.seekToEvent(2);
    f.p.process(0, 0); // the jump is taken; nothing sounded yet
    f.p.currentEventIndex = 0; // points behind the play position
    std::vector<Sent> sent;
    const std::string log = logOf([&] { sent = sentOf(f.p.process(5000, 512)); });
    EXPECT_EQ(sent, (std::vector<Sent>{{AUEventSampleTimeImmediate, {0xB0, 7, 1}, 1}, {5000, {0xB0, 7, 2}, 1}}));
    const std::string lines = "sequencer position: 5000\n"
                              "AUMIDISequencer::WARNING: A MIDI events is out of the timeframe (in the past) and will be "
                              "scheduled now.\n"
                              "expected frame time: 5000\n"
                              "allowed frame min: 5000\n"
                              "current: 4900 (-612)\n"
                              "tempo factor: 1.0 (120.0) bpm\n";
    EXPECT_EQ(log, lines + lines); // the note is warned about too, then dropped
    EXPECT_EQ(f.p.getRunningNotesCount(), 0);
}

TEST(AUMIDISequencerPlayback, ProcessInternalPlaysByStartTimeWithoutTheQueue) {
    Playing f({fileEvent(0, {0x90, 60, 100}), fileEvent(300, {0x92, 61, 100}), fileEvent(400, {0x80, 60, 0})});
    f.p.mute(2);
    f.p.start(1000);
    EXPECT_EQ(f.p.processInternal(1000, 0).size(), 1u);
    const auto values = f.p.processInternal(1256, 256);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].eventSampleTime, 1400);
    EXPECT_TRUE(f.p.stopped); // the last event ended the file
    EXPECT_EQ(f.listener->ends, 1);
    EXPECT_GT(sentOf(f.p.process(2000, 16)).size(), 80u); // the queue was left for process()

    AUMIDISequencer idle;
    idle.setEventList({fileEvent(0, {0x90, 60, 100})});
    EXPECT_TRUE(idle.processInternal(77, 64).empty());
    logOf([] {});
}

TEST(AUMIDISequencerPlayback, MetaCopiesStayBoundedAndStartAnewAtStart) {
    Playing f({fileEvent(0, {0xFD, 0x51, 120}), fileEvent(0, {0x90, 60, 100}), fileEvent(10, {0x80, 60, 0})});
    f.p.isLooping = true;
    for (int call = 1; call <= 2048; ++call) f.p.process(call * 64, 64);
    EXPECT_EQ(f.p.getSpecialEvents().size(), 2048u);
    EXPECT_EQ(f.p.getSpecialEvents().back()->event().eventSampleTime, 2048 * 64);
    f.p.process(2049 * 64, 64);
    EXPECT_EQ(f.p.getSpecialEvents().size(), 1u); // begun anew once full instead of growing for ever
    f.p.start(0);
    EXPECT_TRUE(f.p.getSpecialEvents().empty());
}
