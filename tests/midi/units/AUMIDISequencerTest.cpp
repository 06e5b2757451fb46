// The player's state, transport, realtime messages, speed, seeking, channels and loading.
#include "midi/events/MIDIInputRoom.h"
#include "midi/units/AUMIDISequencer.h"
#include "tests/midi/units/UnitsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace moqtest;

namespace {

// The 80 messages of a stop, in order, at `time`.
std::vector<Sent> stopMessages(std::int64_t time) {
    std::vector<Sent> m;
    for (std::uint8_t c = 0; c < 16; ++c) m.push_back({time, {std::uint8_t(0xB0 + c), 123, 0}, 1});
    for (std::uint8_t c = 0; c < 16; ++c) m.push_back({time, {std::uint8_t(0xB0 + c), 120, 0}, 1});
    for (std::uint8_t c = 0; c < 16; ++c) {
        m.push_back({time, {std::uint8_t(0xB0 + c), 121, 0}, 1});
        m.push_back({time, {std::uint8_t(0xB0 + c), 64, 0}, 1});
    }
    for (std::uint8_t c = 0; c < 16; ++c) m.push_back({time, {std::uint8_t(0xC0 + c), 0, 0}, 1});
    return m;
}

// Four controller events at file samples 0, 1000, 2000 and 3000 (beats 0 to 0.125 at 48 kHz).
std::vector<AUMIDIEventExRef> fourEvents() {
    std::vector<AUMIDIEventExRef> events;
    for (int i = 0; i < 4; ++i) events.push_back(fileEvent(i * 1000, {0xB0, 7, std::uint8_t(i)}, i * 1000 / 24000.0));
    return events;
}

struct Silent {
    Silent() { dispatch::RunLoop::main().drain(); }
    ~Silent() { logOf([] {}); }
};

} // namespace

TEST(AUMIDISequencer, NewPlayerIsStoppedAndEmpty) {
    Silent quiet;
    AUMIDISequencer p;
    EXPECT_TRUE(p.stopped);
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.getEventList().empty());
    EXPECT_EQ(p.channelFilter, Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_TRUE(p.statusFilter.empty());
    EXPECT_EQ(p.getSamplerate(), 48000.0);
    EXPECT_EQ(p.getCable(), 1);
    EXPECT_TRUE(p.isMultiChannel);
    EXPECT_FALSE(p.isLooping);
    EXPECT_TRUE(p.isEmpty());
    EXPECT_FALSE(p.currentFile());
    EXPECT_EQ(p.getCurrentEvent(), nullptr);
    EXPECT_EQ(p.getProgress(), 0.0);
    EXPECT_EQ(p.getDurationInSamples(), 0);
    EXPECT_EQ(p.getDurationInBeats(), 0.0);
    EXPECT_EQ(p.getPatchForChannel(16), 0);
    EXPECT_EQ(p.process(0, 512), nullptr);
    EXPECT_EQ(p.queueLabel(), "com.qelmarin.aumidi-queue");
}

TEST(AUMIDISequencer, StopQueuesTheAllOffMessagesForTheNextCallOnly) {
    Silent quiet;
    AUMIDISequencer p;
    EXPECT_EQ(logOf([&] { p.stop(); }), "AUMIDISequencer::stop()\nAUMIDISequencer::seek(0.0)\n");
    EXPECT_TRUE(p.seeking);
    EXPECT_EQ(sentOf(p.process(1000, 512)), stopMessages(1512));
    EXPECT_FALSE(p.seeking);
    // The next call frees that list and has nothing of its own.
    EXPECT_EQ(p.process(1512, 512), nullptr);
    EXPECT_EQ(p.getLastResult(), nullptr);
}

// A stop and a start in every call while the receiver takes few or none of the
// player's messages: a reset set still waiting stands for the next stop's, so the
// queue never fills and nothing is dropped; a message queued between a stop and
// the start's own stop makes that set one of its own, after it.
TEST(AUMIDISequencer, StopsWhileTheReceiverIsFullQueueWholeResetSetsAndDropNothing) {
    Silent quiet;
    struct Case {
        std::size_t room; // what the receiver takes in each of the busy calls
        bool noteBetween; // a message queued after each stop
        int calls;
        std::size_t sets; // reset sets that arrive in the end
    };
    // With 6 slots a call, the first set is sent by the 14th call: the 15th stop queues a second.
    for (const Case c : {Case{0, false, 16, 1}, Case{6, false, 16, 2}, Case{0, true, 4, 5}}) {
        AUMIDISequencer p;
        std::vector<Bytes> received;
        const auto take = [&](const AURenderEvent* head) {
            for (const Sent& m : sentOf(head)) received.push_back(m.bytes);
        };
        std::int64_t time = 0;
        const std::string log = logOf([&] {
            for (int i = 0; i < c.calls; ++i, time += 512) {
                p.stop();
                if (c.noteBetween) p.sendEvent(0, 0x90, 60, 1);
                p.start(time);
                MIDIInputRoom room(8);
                room.begin(time, 512, c.room, 0, true);
                take(p.process(time, 512, &room));
            }
            for (int i = 0; i < 4; ++i, time += 512) take(p.process(time, 512));
        });
        const std::string name = "room " + std::to_string(c.room) + (c.noteBetween ? ", a note between" : "");
        EXPECT_EQ(log.find("was full"), std::string::npos) << name << "\n" << log;
        std::vector<Bytes> set;
        for (const Sent& m : stopMessages(0)) set.push_back(m.bytes);
        // Each call's note follows the set before it and is followed by the start's.
        std::vector<Bytes> expected = set;
        for (std::size_t n = 1; n < c.sets; ++n) {
            if (c.noteBetween) expected.push_back({0x90, 60, 1});
            expected.insert(expected.end(), set.begin(), set.end());
        }
        EXPECT_EQ(received, expected) << name;
    }
}

TEST(AUMIDISequencer, QueuedMessagesComeOutInOrderAtTheBufferEnd) {
    Silent quiet;
    AUMIDISequencer p;
    p.sendEvent(3, 0x90, 60, 100);
    EXPECT_TRUE(p.seeking);
    // A queued event carries three bytes at most: a longer message is refused whole.
    EXPECT_EQ(logOf([&] { p.sendEvent({0xF0, 0x7E, 0x01, 0x02, 0xF7}); }),
              "AUMIDISequencer::sendEvent() : ERROR: A message of 5 bytes does not fit a realtime event (3 bytes at "
              "most); nothing was queued.\n");
    p.sendEvent({0xF8});
    const auto sent = p.process(2048, 256);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->MIDI.eventType, AURenderEventType::MIDI);
    EXPECT_EQ(sent->head.next->MIDI.eventType, AURenderEventType::MIDISysEx);
    EXPECT_EQ(sentOf(sent), (std::vector<Sent>{{2304, {0x93, 60, 100}, 1}, {2304, {0xF8}, 1}}));
    EXPECT_EQ(p.getLastResult(), sent);
    EXPECT_EQ(p.process(2304, 256), nullptr);
}

TEST(AUMIDISequencer, ChannelWideMessages) {
    struct Case {
        const char* name;
        void (*send)(AUMIDISequencer&);
        std::vector<Bytes> bytes;
    };
    const Case cases[] = {
        {"notes off", [](AUMIDISequencer& p) { p.allNotesOff(2); }, {{0xB2, 123, 0}}},
        {"sounds off", [](AUMIDISequencer& p) { p.allSoundsOff(3); }, {{0xB3, 120, 0}}},
        {"controllers", [](AUMIDISequencer& p) { p.resetControllers(15); }, {{0xBF, 121, 0}, {0xBF, 64, 0}}},
        {"program", [](AUMIDISequencer& p) { p.resetProgram(9); }, {{0xC9, 0, 0}}},
        {"status plus channel", [](AUMIDISequencer& p) { p.sendEvent(1, 0x90, 60, 0); }, {{0x91, 60, 0}}},
    };
    Silent quiet;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AUMIDISequencer p;
        c.send(p);
        std::vector<Bytes> got;
        for (const auto& s : sentOf(p.process(0, 64))) got.push_back(s.bytes);
        EXPECT_EQ(got, c.bytes);
    }
    AUMIDISequencer p;
    p.allNotesOff();
    const auto all = sentOf(p.process(0, 64));
    ASSERT_EQ(all.size(), 16u);
    for (std::uint8_t c = 0; c < 16; ++c) EXPECT_EQ(all[c].bytes, Bytes({std::uint8_t(0xB0 + c), 123, 0}));
}

TEST(AUMIDISequencer, SpeedFactorsStayWithinTheirRange) {
    const struct {
        double in, out;
    } cases[] = {{0.05, 0.1}, {0.1, 0.1}, {20.0, 10.0}, {10.0, 10.0}, {2.5, 2.5}, {-3.0, 0.1},
                 {std::numeric_limits<double>::infinity(), 10.0}};
    Silent quiet;
    for (const auto& c : cases) {
        AUMIDISequencer p;
        p.setRate(c.in);
        p.setTempoFactor(c.in);
        EXPECT_EQ(p.getRate(), c.out) << c.in;
        EXPECT_EQ(p.getTempoFactor(), c.out) << c.in;
    }
    AUMIDISequencer p;
    p.setRate(2.0);
    p.setRate(std::nan("")); // keeps the factor it had: render windows stay finite
    EXPECT_EQ(p.getRate(), 2.0);
    p.reset(); // the rate survives a reset, the tempo factor does not
    EXPECT_EQ(p.getRate(), 2.0);
}

TEST(AUMIDISequencer, SeekClampsToTheFileAndFindsTheEvent) {
    const struct {
        double value;
        std::int64_t position, index;
        const char* line;
    } cases[] = {
        {-1.0, 0, 0, "AUMIDISequencer::seek(-1.0)\n"},  {2.0, 3000, 3, "AUMIDISequencer::seek(2.0)\n"},
        {0.5, 1500, 2, "AUMIDISequencer::seek(0.5)\n"}, {0.34, 1020, 2, "AUMIDISequencer::seek(0.34)\n"},
        {1.0, 3000, 3, "AUMIDISequencer::seek(1.0)\n"},
    };
    Silent quiet;
    for (const auto& c : cases) {
        AUMIDISequencer p;
        p.setEventList(fourEvents());
        EXPECT_EQ(logOf([&] { p.seekToPosition(c.value); }), c.line);
        EXPECT_EQ(p.getCurrentPositionInSamples(), c.position) << c.value;
        EXPECT_EQ(p.getCurrentEventIndex(), c.index) << c.value;
        EXPECT_TRUE(p.seeking);
    }
    AUMIDISequencer empty;
    empty.currentEventIndex = 5;
    empty.seekToPosition(0.5);
    EXPECT_EQ(empty.getCurrentPositionInSamples(), 0);
    EXPECT_EQ(empty.getCurrentEventIndex(), 5); // no event at or after the position: unchanged
}

TEST(AUMIDISequencer, SeekToEventAndProgressQueries) {
    Silent quiet;
    AUMIDISequencer p;
    p.setEventList(fourEvents());
    p.seekToEvent(3);
    EXPECT_EQ(p.getCurrentEventIndex(), 3);
    EXPECT_EQ(p.getCurrentPositionInSamples(), 3000);
    EXPECT_EQ(p.getCurrentEvent()->array(), Bytes({0xB0, 7, 3}));
    p.seekToEvent(1);
    p.seeking = false;
    p.seekToEvent(4); // outside: only marks the jump
    EXPECT_TRUE(p.seeking);
    EXPECT_EQ(p.getCurrentEventIndex(), 1);
    EXPECT_EQ(p.getCurrentPositionInSamples(), 1000);

    EXPECT_EQ(p.getDurationInSamples(), 3000);
    EXPECT_DOUBLE_EQ(p.getDurationInBeats(), 0.125);
    EXPECT_DOUBLE_EQ(p.getProgress(), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(p.getCurrentPositionInBeats(), 0.125 / 3.0);
    EXPECT_DOUBLE_EQ(p.getPositionInSeconds(), 1000 / 48000.0);
    EXPECT_DOUBLE_EQ(p.getDurationInSeconds(), 3000 / 48000.0);
    p.setSamplerate(44100.0);
    EXPECT_DOUBLE_EQ(p.getDurationInSeconds(), 3000 / 44100.0);
    p.currentEventIndex = 4; // the index at the end names no event
    EXPECT_EQ(p.getCurrentEvent(), nullptr);
}

TEST(AUMIDISequencer, StartNeedsFileEvents) {
    Silent quiet;
    AUMIDISequencer p;
    EXPECT_EQ(logOf([&] { p.start(1000); }),
              "AUMIDISequencer::stop()\nAUMIDISequencer::seek(0.0)\nAUMIDISequencer::start() at 1000\n"
              "AUMIDISequencer::ERROR: There is no MIDI data available for playing.\n");
    EXPECT_TRUE(p.stopped);
    EXPECT_EQ(sentOf(p.process(1000, 512)), stopMessages(1512)); // its stop's messages go out all the same

    p.setEventList(fourEvents());
    EXPECT_EQ(logOf([&] { p.start(1000); }),
              "AUMIDISequencer::stop()\nAUMIDISequencer::seek(0.0)\nAUMIDISequencer::start() at 1000\n");
    EXPECT_FALSE(p.stopped);
    EXPECT_DOUBLE_EQ(p.getCurrentTimeInSeconds(), 0.0);
}

TEST(AUMIDISequencer, PauseKeepsThePlaceAndContinueShiftsTheStart) {
    Silent quiet;
    AUMIDISequencer p;
    p.setEventList(fourEvents());
    p.start(0);
    p.process(4488, 512);
    p.process(5000, 512); // plays to file sample 1024
    EXPECT_EQ(logOf([&] { p.pause(); }), "AUMIDISequencer::pause()\n");
    EXPECT_TRUE(p.stopped);
    EXPECT_EQ(p.getCurrentPositionInSamples(), 1024);
    const auto paused = sentOf(p.process(9000, 512)); // stopped: only the notes-off of the pause
    ASSERT_EQ(paused.size(), 16u);
    EXPECT_EQ(paused[0], (Sent{9512, {0xB0, 123, 0}, 1}));
    EXPECT_EQ(logOf([&] { p._continue(); }), "AUMIDISequencer::continue()\n");
    EXPECT_FALSE(p.stopped);
    // Started at 0, paused at 5000, continued at 9000: 4000 samples of pause do not count.
    EXPECT_DOUBLE_EQ(p.getCurrentTimeInSeconds(), 5000 / 48000.0);
    // Playback goes on from where it paused: the event at 2000 is 976 file samples ahead.
    EXPECT_EQ(sentOf(p.process(9512, 1024)), (std::vector<Sent>{{10488, {0xB0, 7, 2}, 1}}));
}

TEST(AUMIDISequencer, ChannelFilterOperations) {
    Silent quiet;
    AUMIDISequencer p;
    p.mute(3);
    p.mute(3);
    EXPECT_EQ(std::count(p.channelFilter.begin(), p.channelFilter.end(), 3), 0);
    EXPECT_EQ(p.channelFilter.size(), 15u);
    EXPECT_EQ(sentOf(p.process(0, 8)), (std::vector<Sent>{{8, {0xB3, 123, 0}, 1}, {8, {0xB3, 123, 0}, 1}}));

    p.solo(9);
    EXPECT_EQ(p.channelFilter, Bytes({9}));
    EXPECT_EQ(sentOf(p.process(8, 8)).size(), 15u);

    p.muteAll();
    EXPECT_TRUE(p.channelFilter.empty());
    p.unmute(5);
    p.unmute(2);
    p.unmute(5);
    p.unmute(16);
    EXPECT_EQ(p.channelFilter, Bytes({5, 2}));
    p.unmuteAll();
    EXPECT_EQ(p.channelFilter.size(), 16u);
}

TEST(AUMIDISequencer, SetChannelMovesChannelMessagesOnly) {
    Silent quiet;
    AUMIDISequencer p;
    std::vector<AUMIDIEventExRef> events{fileEvent(0, {0x95, 60, 100}), fileEvent(0, {0xB0, 7, 1}),
                                         fileEvent(0, {0xFD, 0x51, 120}), fileEvent(0, {0xF8})};
    events[0]->beats = 1.5;
    events[0]->id = 7;
    p.setEventList(events);
    EXPECT_EQ(logOf([&] { p.setChannel(16); }), "AUMIDISequencer::ERROR: The channel is invalid.\n");
    EXPECT_EQ(p.getEventList()[0]->array()[0], 0x95);
    const auto before = p.getEventList();
    p.setChannel(2);
    std::vector<std::uint8_t> statuses;
    for (const auto& e : p.getEventList()) statuses.push_back(e->pEvent()->data[0]);
    EXPECT_EQ(statuses, Bytes({0x92, 0xB2, 0xFD, 0xF8}));
    // The list handed out before is not changed under its reader; the moved event keeps its place in time.
    EXPECT_EQ(before[0]->pEvent()->data[0], 0x95);
    EXPECT_EQ(before[1]->pEvent()->data[0], 0xB0);
    EXPECT_EQ(p.getEventList()[0]->beats, 1.5);
    EXPECT_EQ(p.getEventList()[0]->id, 7);
    EXPECT_EQ(p.currentChannel, 2);

    // A single-channel player moves every newly set file there.
    p.isMultiChannel = false;
    p.currentChannel = 5;
    p.setEventList({fileEvent(0, {0x90, 60, 100})});
    EXPECT_EQ(p.getEventList()[0]->pEvent()->data[0], 0x95);
    p.transpose(12);
    EXPECT_EQ(p.getEventList()[0]->array(), Bytes({0x95, 60, 100}));
}

TEST(AUMIDISequencer, LoadingAMissingFileKeepsTheEarlierEvents) {
    Silent quiet;
    TempDir dir;
    AUMIDISequencer p;
    p.setEventList(fourEvents());
    p.setTempoFactor(3.0);
    const auto missing = foundation::URL::fileURLWithPath((dir.path() / "none.mid").string());
    EXPECT_EQ(logOf([&] { p.loadMIDIFile(missing, true); }),
              "AUMIDISequencer::stop()\nAUMIDISequencer::seek(0.0)\n"
              "AUMIDISequencer::ERROR: The given MIDI file (" + missing.path() + " does not exist.\n");
    EXPECT_FALSE(p.currentFile());
    EXPECT_TRUE(p.isEmpty());
    EXPECT_EQ(p.getEventList().size(), 4u);
    EXPECT_EQ(p.getTempoFactor(), 1.0);
    EXPECT_TRUE(p.stopped);
    EXPECT_EQ(sentOf(p.process(0, 16)).size(), 80u);
}

TEST(AUMIDISequencer, DumpoutListsTheFileEvents) {
    Silent quiet;
    AUMIDISequencer p;
    const std::string heading = "AUMIDISequencer: The following MIDI data is loaded and scheduled for playing: \n";
    EXPECT_EQ(logOf([&] { p.dumpout(); }), heading);
    p.setEventList({fileEvent(24000, {0x90, 60, 100})});
    EXPECT_EQ(logOf([&] { p.dumpout(); }), heading + " - 24000 : (144, 60, 100)\n");
}
