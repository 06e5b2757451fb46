/*
 * Tests AUMIDIMonitor: stored copies of fed events, per-channel tracking of sounding notes under
 * the sustain pedal (controller 0x40), clearing past 512 events, popping, stable sorting, reset
 * dispatch, and the static message classifiers. message() builds MIDI events whose length equals
 * their byte count, so no length warning is logged. running() reduces the running notes to their
 * bytes so cases compare plain vectors. Each case feeds a fresh monitor.
 */
#include "midi/events/AUMIDIMonitor.h"

#include <gtest/gtest.h>

using Bytes = std::vector<std::uint8_t>;

namespace {

AUMIDIEventEx message(Bytes bytes, AUEventSampleTime time = 0) {
    const auto n = static_cast<std::uint32_t>(bytes.size());
    return AUMIDIEventEx(AURenderEventType::MIDI, bytes, n, time);
}

// The running notes as their bytes, in list order.
std::vector<Bytes> running(AUMIDIMonitor& m) {
    std::vector<Bytes> notes;
    for (const auto& n : m.getRunningNotes()) notes.push_back(n->array());
    return notes;
}

struct TrackCase {
    const char* name;
    std::vector<Bytes> feed;
    std::vector<Bytes> sounding;
};

} // namespace

TEST(AUMIDIMonitor, RunningNotesFollowNotesPedalAndChannels) {
    const TrackCase cases[] = {
        {"note on then note on velocity 0", {{0x90, 0x3C, 0x64}, {0x90, 0x3C, 0x00}}, {}},
        {"note off", {{0x90, 0x3C, 0x64}, {0x90, 0x3E, 0x64}, {0x80, 0x3C, 0x40}}, {{0x90, 0x3E, 0x64}}},
        {"same key on two channels: the note off removes its own channel's",
         {{0x91, 0x3C, 0x40}, {0x92, 0x3C, 0x40}, {0x82, 0x3C, 0x00}},
         {{0x91, 0x3C, 0x40}}},
        {"note off of a channel with no such note changes nothing",
         {{0x91, 0x3C, 0x40}, {0x83, 0x3C, 0x00}},
         {{0x91, 0x3C, 0x40}}},
        {"key pressure without pedal", {{0xA0, 0x3C, 0x20}}, {}},
        {"pedal down keeps every note message", {{0xB0, 0x40, 0x7F}, {0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}},
         {{0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}}},
        {"pedal up releases the channel's notes",
         {{0xB0, 0x40, 0x7F}, {0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}, {0xB0, 0x40, 0x00}},
         {}},
        {"pedal up leaves other channels' notes",
         {{0x91, 0x3C, 0x40}, {0xB0, 0x40, 0x7F}, {0x90, 0x3C, 0x64}, {0xB0, 0x40, 0x00}},
         {{0x91, 0x3C, 0x40}}},
        {"pedal of channel 3 leaves channel 0 tracked as usual",
         {{0xB3, 0x40, 0x7F}, {0x90, 0x3C, 0x64}, {0x80, 0x3C, 0x00}, {0x93, 0x40, 0x64}, {0x83, 0x40, 0x00}},
         {{0x93, 0x40, 0x64}, {0x83, 0x40, 0x00}}},
        {"other controllers and system messages change nothing", {{0xB0, 0x07, 0x64}, {0xF8}, {0xC0, 0x01}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AUMIDIMonitor m;
        for (const auto& bytes : c.feed) m.addMonitoring(message(bytes));
        EXPECT_EQ(running(m), c.sounding);
        EXPECT_EQ(m.getRunningNotesCount(), static_cast<std::int64_t>(c.sounding.size()));
        // getSize counts every stored message, notes or not.
        EXPECT_EQ(m.getSize(), static_cast<std::int64_t>(c.feed.size()));
    }
}

TEST(AUMIDIMonitor, PedalFlagsArePerChannel) {
    AUMIDIMonitor m;
    m.addMonitoring(message({0xB3, 0x40, 0x7F}));
    for (std::uint8_t c = 0; c < 16; ++c) EXPECT_EQ(m.isSustained(c), c == 3) << int(c);
    m.addMonitoring(message({0xB3, 0x40, 0x00}));
    EXPECT_FALSE(m.isSustained(3));
}

TEST(AUMIDIMonitor, StoredCopyDropsCableAndSuccessorAndSharesWithRunningNotes) {
    AUMIDIMonitor m;
    AUMIDIEventEx source = message({0x95, 0x3C, 0x64}, 42);
    AUMIDIEvent header = source.event();
    header.cable = 2;
    header.next = reinterpret_cast<AURenderEvent*>(&source);
    source.setEvent(header);
    source.id = 9;
    m.addMonitoring(source);
    const auto stored = m.getEvents();
    ASSERT_EQ(stored.size(), 1u);
    // The stored event is a new copy with cable 0, no successor and id 0. Its sample time and
    // bytes are kept, and the running note is the same shared object.
    EXPECT_NE(stored[0].get(), &source);
    EXPECT_EQ(stored[0]->event().cable, 0);
    EXPECT_EQ(stored[0]->event().next, nullptr);
    EXPECT_EQ(stored[0]->event().eventSampleTime, 42);
    EXPECT_EQ(stored[0]->id, 0);
    EXPECT_EQ(stored[0]->array(), (Bytes{0x95, 0x3C, 0x64}));
    EXPECT_EQ(m.getRunningNotes()[0], stored[0]);
}

TEST(AUMIDIMonitor, AutoClearEmptiesEverythingPastFiveHundredTwelve) {
    AUMIDIMonitor m;
    m.addMonitoring(message({0xB1, 0x40, 0x7F}));
    m.addMonitoring(message({0x90, 0x3C, 0x64}));
    for (int i = 2; i < 512; ++i) m.addMonitoring(message({0xB0, 0x07, 0x10}, i));
    EXPECT_EQ(m.getSize(), 512);
    EXPECT_EQ(m.getRunningNotesCount(), 1);
    // The 513th add empties events, running notes and pedal flags, and the added message is gone
    // too, so the size is 0.
    m.addMonitoring(message({0xB0, 0x07, 0x10}));
    EXPECT_EQ(m.getSize(), 0);
    EXPECT_EQ(m.getRunningNotesCount(), 0);
    EXPECT_FALSE(m.isSustained(1));

    AUMIDIMonitor keep;
    keep.autoClear = false;
    for (int i = 0; i < 1000; ++i) keep.addMonitoring(message({0xB0, 0x07, 0x10}, i));
    EXPECT_EQ(keep.getSize(), 1000);
}

// Pop removes in the order added and returns nullptr once empty.
TEST(AUMIDIMonitor, PopReturnsOldestFirstThenNothing) {
    AUMIDIMonitor m;
    EXPECT_EQ(m.popMonitoring(), nullptr);
    m.addMonitoring(message({0xB0, 1, 1}, 1));
    m.addMonitoring(message({0xB0, 2, 2}, 2));
    EXPECT_EQ(m.popMonitoring()->event().eventSampleTime, 1);
    EXPECT_EQ(m.popMonitoring()->event().eventSampleTime, 2);
    EXPECT_EQ(m.popMonitoring(), nullptr);
}

TEST(AUMIDIMonitor, SortIsStableBySampleTime) {
    AUMIDIMonitor m;
    // The two events at 100 keep their feed order (tag 2 before tag 4).
    const std::pair<AUEventSampleTime, std::uint8_t> stored[] = {{300, 1}, {100, 2}, {200, 3}, {100, 4}};
    for (const auto& [time, tag] : stored) m.addMonitoring(message({0xB0, tag, 0}, time));
    m.sort();
    std::vector<std::pair<AUEventSampleTime, std::uint8_t>> order;
    for (const auto& e : m.getEvents()) order.emplace_back(e->event().eventSampleTime, e->array()[1]);
    EXPECT_EQ(order, (std::vector<std::pair<AUEventSampleTime, std::uint8_t>>{{100, 2}, {100, 4}, {200, 3}, {300, 1}}));
}

TEST(AUMIDIMonitor, ClearMonitoringSkipsTheSubclassResetWhichResetReaches) {
    struct Player : AUMIDIMonitor {
        int resets = 0;
        // Called in Player's own constructor, reset reaches Player's override, so `resets` is 1.
        Player() { reset(); }
        void reset() override {
            AUMIDIMonitor::reset();
            ++resets;
        }
    } p;
    EXPECT_EQ(p.resets, 1);
    EXPECT_EQ(p.queueLabel(), "com.qelmarin.aumidi-queue");
    p.addMonitoring(message({0x90, 0x3C, 0x64}));
    // clearMonitoring empties the monitor without calling the virtual reset; an explicit reset
    // still does.
    p.clearMonitoring();
    EXPECT_EQ(p.resets, 1);
    EXPECT_EQ(p.getSize(), 0);
    EXPECT_EQ(p.getRunningNotesCount(), 0);
    p.reset();
    EXPECT_EQ(p.resets, 2);
}

TEST(AUMIDIMonitor, DirectTrackingKeepsTheCallersEvent) {
    AUMIDIMonitor m;
    auto note = std::make_shared<AUMIDIEventEx>(message({0x90, 0x40, 0x50}));
    // trackEvents puts the caller's pointer among the running notes but does not store it as an
    // event.
    m.trackEvents(note);
    EXPECT_EQ(m.getRunningNotes()[0], note);
    EXPECT_EQ(m.getSize(), 0);
    EXPECT_TRUE(AUMIDIMonitor::isNote(*note));
    EXPECT_FALSE(AUMIDIMonitor::isController(*note));
    // 0xBF is a controller on channel 15; the number check matches 0x40 and rejects 0x41.
    EXPECT_TRUE(AUMIDIMonitor::isController(message({0xBF, 0x40, 0}), 0x40));
    EXPECT_FALSE(AUMIDIMonitor::isController(message({0xBF, 0x41, 0}), 0x40));
}
