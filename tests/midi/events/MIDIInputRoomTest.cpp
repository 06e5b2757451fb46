#include "midi/events/MIDIInputRoom.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

// A host list of channel messages at the given times (and one system message,
// which never takes a slot), linked in order.
struct TimedHostList {
    std::deque<AURenderEvent> nodes;
    explicit TimedHostList(const std::vector<AUEventSampleTime>& times) {
        for (AUEventSampleTime t : times) add(t, 0xB1);
        add(times.empty() ? 0 : times.front(), 0xF8);
    }
    void add(AUEventSampleTime t, std::uint8_t status) {
        AURenderEvent ev{};
        ev.MIDI.eventType = AURenderEventType::MIDI;
        ev.MIDI.eventSampleTime = t;
        ev.MIDI.length = status >= 0xF8 ? 1 : 3;
        ev.MIDI.data[0] = status;
        nodes.push_back(ev);
    }
    const AURenderEvent* head() {
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].head.next = &nodes[i + 1];
        return nodes.empty() ? nullptr : &nodes.front();
    }
};

std::vector<AUEventSampleTime> repeated(AUEventSampleTime t, int n) { return std::vector<AUEventSampleTime>(n, t); }

// A call of 8 frames from 100 whose cycles take 4 messages each.
TEST(MIDIInputRoom, EachMessageTakesASlotInItsOwnCycleOrTheNextWithOne) {
    constexpr AUEventSampleTime START = 100, END = 108;
    const AUEventSampleTime NONE = -1;
    struct Case {
        const char* name;
        std::size_t taken; // slots of the first cycle taken before the call
        bool oneCycle;
        std::vector<AUEventSampleTime> host;
        std::vector<AUEventSampleTime> asked;
        std::vector<AUEventSampleTime> placed; // NONE: no room left
    };
    const std::vector<Case> cases = {
        {"host at other times leaves each cycle its slots", 0, false, {100, 101, 102, 103, 104, 105}, {102, 102, 102},
         {102, 102, 102}},
        {"a full cycle sends the message to the next time", 0, false, repeated(103, 4), {103, 103}, {104, 104}},
        {"past several full cycles", 0, false, {103, 103, 103, 103, 104, 104, 104, 104}, {103}, {105}},
        {"times before the call are its first cycle's; its end and later wait for the next call", 0, false, {},
         {90, 120, 100, 108, 107}, {90, NONE, 100, NONE, 107}},
        {"the immediate time is the first cycle's, and kept", 3, false, {}, {AUEventSampleTimeImmediate, 100},
         {AUEventSampleTimeImmediate, 101}},
        {"the slots still taken fill the first cycle", 4, false, {}, {100, AUEventSampleTimeImmediate}, {101, 101}},
        {"the last cycle has no next one in the call", 0, false, repeated(END - 1, 3), {END - 1, END - 1},
         {END - 1, NONE}},
        {"late host messages count at the last cycle", 0, false, {107, 107, 107, 107, 200, 200, 200, 200}, {106, 107},
         {106, NONE}},
        {"one cycle for the whole call: no later time helps", 1, true, {105, 106}, {101, 107}, {101, NONE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MIDIInputRoom room(64);
        room.begin(START, END - START, 4, c.taken, c.oneCycle);
        TimedHostList host(c.host);
        room.addHostEvents(host.head(), 64);
        std::vector<AUEventSampleTime> placed;
        for (AUEventSampleTime t : c.asked) placed.push_back(room.take(t).value_or(NONE));
        EXPECT_EQ(placed, c.placed);
    }
}

// Calls of 4 frames whose cycles take 2 messages each, every one filled by the host.
TEST(MIDIInputRoom, OnlyWhatACallWithNoSlotLeftBehindTakesTheHostsPlace) {
    MIDIInputRoom room(64);
    // `late` host messages also fill the cycle at the call's end.
    const auto crowdedCall = [&](AUEventSampleTime start, int late = 0) {
        room.begin(start, 4, 2, 0, false);
        TimedHostList host({start, start, start + 1, start + 1, start + 2, start + 2, start + 3, start + 3});
        for (int i = 0; i < late; ++i) host.add(start + 4, 0xB1);
        room.addHostEvents(host.head(), 64);
    };
    const std::optional<AUEventSampleTime> none;
    crowdedCall(0);
    EXPECT_EQ(room.take(0), none);
    EXPECT_EQ(room.leadsUpTo(), none);
    // Refused all through the last call: due at the start, it takes its place there
    // ahead of the host's; a message due later in the call does not.
    crowdedCall(4);
    EXPECT_EQ(room.take(4), std::optional<AUEventSampleTime>(4));
    EXPECT_EQ(room.take(AUEventSampleTimeImmediate), std::optional<AUEventSampleTime>(AUEventSampleTimeImmediate));
    EXPECT_EQ(room.take(5), none);
    EXPECT_EQ(room.leadsUpTo(), std::optional<AUEventSampleTime>(4));
    EXPECT_EQ(room.freeAt(4), 0u);
    // The last call gave the sender slots: nothing takes the host's place.
    crowdedCall(8);
    EXPECT_EQ(room.take(8), none);
    EXPECT_EQ(room.takeAtEnd(12), std::optional<AUEventSampleTime>(12)); // the next call's first cycle
    EXPECT_EQ(room.takeAtEnd(12), std::optional<AUEventSampleTime>(12));
    EXPECT_EQ(room.takeAtEnd(12), none);
    EXPECT_EQ(room.leadsUpTo(), none);
    crowdedCall(12, 2);
    EXPECT_EQ(room.takeAtEnd(16), none);
    // A message for the call's end that waited a whole call goes at its start instead.
    crowdedCall(16, 2);
    EXPECT_EQ(room.takeAtEnd(20), std::optional<AUEventSampleTime>(16));
    EXPECT_EQ(room.leadsUpTo(), std::optional<AUEventSampleTime>(16));
    // A call with room again leaves the host be.
    room.begin(20, 4, 2, 0, false);
    EXPECT_EQ(room.take(20), std::optional<AUEventSampleTime>(20));
    EXPECT_EQ(room.leadsUpTo(), none);
    room.beginUnbounded();
    EXPECT_EQ(room.takeAtEnd(30), std::optional<AUEventSampleTime>(30));
}

TEST(MIDIInputRoom, FreeSlotsLimitsAndUnboundedCalls) {
    MIDIInputRoom room(4);
    room.begin(0, 64, 3, 1, false);
    TimedHostList host({5, 5, 9, 20, 30});
    room.addHostEvents(host.head(), 4); // the fifth never reaches the slots
    EXPECT_EQ(room.freeAt(0), 2u);
    EXPECT_EQ(room.freeAt(5), 1u);
    EXPECT_EQ(room.freeAt(30), 3u);
    // Four distinct times are the room's bound: a message needing a fifth finds none,
    // one at a counted time still does.
    EXPECT_EQ(room.take(40), std::nullopt);
    EXPECT_EQ(room.take(9), std::optional<AUEventSampleTime>(9));
    EXPECT_EQ(room.take(5), std::optional<AUEventSampleTime>(5));
    EXPECT_EQ(room.freeAt(5), 0u);

    // A new call starts afresh; an unbounded one places everything where it is due.
    room.begin(64, 64, 3, 0, false);
    EXPECT_EQ(room.freeAt(69), 3u);
    room.beginUnbounded();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(room.take(70), std::optional<AUEventSampleTime>(70));
    EXPECT_GT(room.freeAt(70), 1000u);
}

} // namespace
