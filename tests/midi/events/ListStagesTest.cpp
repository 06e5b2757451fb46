/*
 * Tests the three stages that turn host render-event lists into new linked lists of channel
 * messages. The mixer merges a host list and a player list by time, applying offsets, velocity
 * mapping, muting and a note filter, and it sets system messages aside for the current call. The
 * sorter sorts one list by shifted time, and the splitter builds one held list per channel plus
 * one for system messages at index -1. Each test builds input with HostList, runs one stage and
 * reads the result through readList, statusesOf or timesOf. Tests that check printed lines drain
 * the main run loop before and after capturing stdout, so lines queued by other calls stay out of
 * the capture and the call's own lines get in.
 */
#include "midi/events/AUMIDIEventListMixer.h"
#include "midi/events/AUMIDIEventListSorter.h"
#include "midi/events/AUMIDIEventListSplitter.h"
#include "tests/midi/events/EventListFixture.h"
#include "midi/model/MIDIConstants.h"
#include "platform/dispatch/RunLoop.h"

#include "tests/common/RealtimeGuard.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using Bytes = std::vector<std::uint8_t>;
using Statuses = std::vector<std::uint8_t>;
using Times = std::vector<AUEventSampleTime>;
using dispatch::RunLoop;
using moqtest::HostList;
using moqtest::readList;
using moqtest::statusesOf;
using moqtest::timesOf;

namespace {
// The exact line expected when a host note-on velocity maps to zero; it is compared whole, so its
// wording must match what mixEvents prints.
const std::string ZERO_WARNING = "AUMIDIEvents::mixEvents() : WARNING: An ON velocity was mapped to zero!\n";

// Every kind of event no stage may take as a channel message.
HostList& addNonChannelEvents(HostList& list, AUEventSampleTime time) {
    // The first event is MIDI-typed, but its first byte 0x3C has no status bit, so it is no
    // channel message; the three parameter events, one of them typed MIDIEventList, are not MIDI
    // events at all. Every stage must skip all four. The list is returned so the call can be
    // chained.
    return list.midi(time, {0x3C, 0x40, 0x00})
        .parameter(time)
        .parameter(time, AURenderEventType::ParameterRamp)
        .parameter(time, AURenderEventType::MIDIEventList);
}
} // namespace

// ---------------------------------------------------------------------------
// Mixer

TEST(AUMIDIEventListMixer, MergesByTimeWithHostFirstOnTies) {
    // The host list is out of time order (20, 5, 5). The result is sorted by time with the
    // immediate time first, and at the tie on 5 the host's two messages come, in their input
    // order, before the player's.
    AUMIDIEventListMixer mixer;
    HostList host, player;
    host.midi(20, {0x91, 0x40, 0x64}).midi(5, {0x90, 0x3C, 0x64}).midi(5, {0xB0, 0x07, 0x50});
    player.midi(5, {0x92, 0x3E, 0x64}).midi(10, {0x93, 0x41, 0x64}).midi(AUEventSampleTimeImmediate, {0xC0, 0x05});
    const AURenderEvent* merged = mixer.mixEvents(host.head(), player.head(), 0, 0);
    EXPECT_EQ(statusesOf(merged), (Statuses{0xC0, 0x90, 0xB0, 0x92, 0x93, 0x91}));
    EXPECT_EQ(timesOf(merged), (Times{AUEventSampleTimeImmediate, 5, 5, 5, 10, 20}));
}

// The first call makes the mixer hold a result, which the second call, with nothing in it, must
// free and replace with null. A call whose lists hold only skipped events also yields null and
// sets nothing aside.
TEST(AUMIDIEventListMixer, EmptyInputGivesNullAndFreesThePreviousResult) {
    AUMIDIEventListMixer mixer;
    HostList host;
    host.midi(0, {0x90, 0x3C, 0x64});
    ASSERT_NE(mixer.mixEvents(host.head(), nullptr, 0, 0), nullptr);
    EXPECT_EQ(mixer.mixEvents(nullptr, nullptr, 0, 0), nullptr);
    HostList onlyOthers;
    addNonChannelEvents(onlyOthers, 0);
    EXPECT_EQ(mixer.mixEvents(onlyOthers.head(), onlyOthers.head(), 0, 0), nullptr);
    EXPECT_TRUE(mixer.specialEvents.empty());
}

// The third argument offsets host times and the fourth offsets player times, so host 10 becomes 15
// while player 12 stays 12. Output nodes are on cable 0 even though the host message was on cable
// 3, and the four-byte message keeps every byte.
TEST(AUMIDIEventListMixer, NodesAreOwnCopiesWithOffsetsCableZeroAndAllBytes) {
    AUMIDIEventListMixer mixer;
    HostList host, player;
    host.midi(10, {0x90, 0x3C, 0x64}, AURenderEventType::MIDI, 3, 7);
    player.midi(12, {0xB1, 0x07, 0x10, 0x55}, AURenderEventType::MIDI, 1); // a long channel message
    const auto nodes = readList(mixer.mixEvents(host.head(), player.head(), 5, 0));
    const std::vector<moqtest::NodeView> expected = {
        {12, AURenderEventType::MIDI, 0, 4, 0, {0xB1, 0x07, 0x10, 0x55}},
        {15, AURenderEventType::MIDI, 0, 3, 0, {0x90, 0x3C, 0x64}},
    };
    EXPECT_EQ(nodes, expected);
    EXPECT_EQ(host.head()->MIDI.eventSampleTime, 10); // the input is never written
    EXPECT_EQ(host.head()->MIDI.cable, 3);
}

// Each case runs on a fresh mixer. The first call grows the result list, and the second call is
// the one checked under the realtime guard and stdout capture.
TEST(AUMIDIEventListMixer, VelocityMapAndItsZeroWarning) {
    struct Case {
        const char* name;
        bool fromHost;
        std::uint8_t status;
        std::uint8_t velocity;
        std::uint8_t mapTo; // velocities[velocity] when the velocity is 1..127
        std::uint8_t expected;
        bool warns;
    };
    const Case cases[] = {
        {"reset table leaves velocities", true, 0x90, 100, 100, 100, false},
        {"velocity 0 is note off, never mapped", true, 0x90, 0, 0, 0, false},
        {"mapped", true, 0x9F, 100, 50, 50, false},
        {"host mapped to zero warns and keeps", true, 0x90, 100, 0, 0, true},
        {"player mapped to zero keeps silently", false, 0x90, 100, 0, 0, false},
        {"note off velocity not mapped", true, 0x80, 100, 0, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AUMIDIEventListMixer mixer;
        // Only velocities 1..127 index the table. A note-on of velocity 0 is a note-off and stays
        // 0. For "mapped", 0x9F with velocity 100 and velocities[100] = 50 gives 50, while the
        // 0x80 note-off keeps its 100 even though the table maps it to 0.
        if (c.velocity > 0) mixer.velocities[c.velocity] = c.mapTo;
        HostList list;
        list.midi(0, {c.status, 0x3C, c.velocity});
        const auto mix = [&] {
            return c.fromHost ? mixer.mixEvents(list.head(), nullptr, 0, 0) : mixer.mixEvents(nullptr, list.head(), 0, 0);
        };
        // Without this first call, the guarded call would be the one that takes the result list's
        // room, and the guard's counts would not be all zero.
        mix(); // the result list takes its room
        // Drained before capture so that earlier queued lines do not end up in this case's output.
        RunLoop::main().drain();
        moqtest::CaptureStdout out;
        // The warning is a render-thread line like any other: through the console ring.
        moqtest::RealtimeGuard guard;
        const AURenderEvent* mixed = mix();
        // Disarmed before readList and the drain, so only the mixEvents call is counted.
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        const auto nodes = readList(mixed);
        // The warning reaches stdout only through this drain, so the check comes after it.
        RunLoop::main().drain();
        EXPECT_EQ(out.finish(), c.warns ? ZERO_WARNING : "");
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0].bytes[2], c.expected);
        // The mapping is written to the mixer's own copy; the caller's velocity byte is left as
        // given.
        EXPECT_EQ(list.head()->MIDI.data[2], c.velocity);
    }
}

// Host offset 100 and player offset 200 apply only to merged channel messages, so the note at 4
// comes out at 104. The set-aside system messages keep their input times (3 and 2), in
// host-then-player order.
TEST(AUMIDIEventListMixer, SystemMessagesGoAsideForTheCurrentCallOnly) {
    AUMIDIEventListMixer mixer;
    HostList host, player;
    host.midi(3, {0xF0, 0x7E, 0x01, 0xF7}, AURenderEventType::MIDISysEx).midi(4, {0x90, 0x3C, 0x64});
    addNonChannelEvents(host, 4);
    player.midi(1, {0xF8}).midi(2, {0xFE});
    const auto merged = readList(mixer.mixEvents(host.head(), player.head(), 100, 200));
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].time, 104);
    ASSERT_EQ(mixer.specialEvents.size(), 3u);
    EXPECT_EQ(mixer.specialEvents[0]->array(), (Bytes{0xF0, 0x7E, 0x01, 0xF7}));
    EXPECT_EQ(mixer.specialEvents[0]->event().eventType, AURenderEventType::MIDISysEx);
    EXPECT_EQ(mixer.specialEvents[0]->event().eventSampleTime, 3);
    EXPECT_EQ(mixer.specialEvents[1]->array(), Bytes{0xF8});
    EXPECT_EQ(mixer.specialEvents[2]->event().eventSampleTime, 2);

    // specialEvents holds only the current call's messages: after this call it has the player's
    // 0xF8 and 0xFE, not the 3 + 2 of both calls.
    mixer.mixEvents(nullptr, player.head(), 0, 0);
    EXPECT_EQ(mixer.specialEvents.size(), 2u); // not 5: earlier calls' messages are gone
}

// A call takes what its preallocated room holds: the earliest channel messages in
// time order, the first system messages, and one line naming the rest.
TEST(AUMIDIEventListMixer, AFloodedCallKeepsItsRoomAndNamesTheDroppedInOneLine) {
    // Host notes MAX_EVENTS + 300 and player SysEx MAX_SPECIAL_EVENTS + 40 overflow both pools,
    // and a player note-off at 0 joins them.
    constexpr std::size_t extraNotes = 300, extraSystem = 40;
    AUMIDIEventListMixer mixer;
    HostList host, player;
    // Host notes in reverse time order, so the sort decides which are taken: the
    // player's channel message keeps its room, the first host notes met take the
    // rest, sorted.
    for (std::size_t i = 0; i < AUMIDIEventListMixer::MAX_EVENTS + extraNotes; ++i) {
        // t counts down from MAX_EVENTS + 300 to 1, so input order is the reverse of time order.
        const auto t = static_cast<AUEventSampleTime>(AUMIDIEventListMixer::MAX_EVENTS + extraNotes - i);
        // The velocity 1 + i / 128 is never zero, so no note is read as a note-off and no zero
        // warning is printed.
        host.midi(t, {0x90, static_cast<std::uint8_t>(i % 128), static_cast<std::uint8_t>(1 + i / 128)});
    }
    for (std::size_t i = 0; i < AUMIDIEventListMixer::MAX_SPECIAL_EVENTS + extraSystem; ++i)
        player.midi(static_cast<AUEventSampleTime>(i), {0xF0, static_cast<std::uint8_t>(i % 128), 0xF7},
                    AURenderEventType::MIDISysEx);
    // Placed at time 0, this player channel message must be first in the result and must keep its
    // room against the host flood.
    player.midi(0, {0x80, 1, 0});
    HostList tooLong; // a SysEx past the pool's record size is dropped, not cut
    // MAXBYTES + 1 bytes is one more than a pool record holds. The expected line names 257 bytes
    // against 256.
    Bytes longSysEx(AUMIDIEventEx::MAXBYTES + 1, 0x01);
    longSysEx.front() = 0xF0;
    longSysEx.back() = 0xF7;
    tooLong.midi(0, longSysEx, AURenderEventType::MIDISysEx);

    RunLoop::main().drain();
    moqtest::CaptureStdout out;
    const auto merged = readList(mixer.mixEvents(host.head(), player.head(), 0, 0));
    // This call is also the one that empties specialEvents, since the too-long SysEx is its only
    // input.
    const auto alone = readList(mixer.mixEvents(tooLong.head(), nullptr, 0, 0));
    // A call with no drops prints nothing, so the lines above come from the two earlier calls, one
    // line each.
    mixer.mixEvents(nullptr, nullptr, 0, 0); // nothing new: no line
    RunLoop::main().drain();

    ASSERT_EQ(merged.size(), AUMIDIEventListMixer::MAX_EVENTS);
    EXPECT_EQ(merged[0].time, 0);
    EXPECT_EQ(merged[0].bytes, (Bytes{0x80, 1, 0}));
    // The host notes met first, i = 0 .. MAX_EVENTS - 2, fill the MAX_EVENTS - 1 slots left, so
    // 301 host notes are dropped. After sorting, the highest i comes first: for k = 1, i =
    // MAX_EVENTS - 2 and the time is MAX_EVENTS + 300 - i = 302.
    for (std::size_t k = 1; k < merged.size(); ++k) {
        const std::size_t i = AUMIDIEventListMixer::MAX_EVENTS - 1 - k; // host event i lies at MAX+extra-i
        ASSERT_EQ(merged[k].time, static_cast<AUEventSampleTime>(AUMIDIEventListMixer::MAX_EVENTS + extraNotes - i));
        ASSERT_EQ(merged[k].bytes, (Bytes{0x90, static_cast<std::uint8_t>(i % 128), static_cast<std::uint8_t>(1 + i / 128)}));
    }
    EXPECT_TRUE(alone.empty());
    EXPECT_TRUE(mixer.specialEvents.empty());
    // 300 + 1 host notes plus 40 SysEx give 341. The too-long SysEx is not counted here; it gets
    // its own line.
    EXPECT_EQ(mixer.droppedEvents(), static_cast<long>(extraNotes + 1 + extraSystem));
    EXPECT_EQ(out.finish(), "AUMIDIEventListMixer: the events of a render call were too many: " +
                                std::to_string(extraNotes + 1 + extraSystem) +
                                " events were dropped.\n"
                                "AUMIDIEventListMixer: a system-exclusive message of 257 bytes was dropped: it is "
                                "longer than the 256 bytes a render call passes on.\n");

    // The pool's records hold the first system messages of the call, in order.
    mixer.mixEvents(nullptr, player.head(), 0, 0);
    // Mixing the player alone again shows which system messages the pool takes: the first
    // MAX_SPECIAL_EVENTS in input order, with the rest dropped.
    ASSERT_EQ(mixer.specialEvents.size(), AUMIDIEventListMixer::MAX_SPECIAL_EVENTS);
    for (std::size_t i = 0; i < mixer.specialEvents.size(); ++i) {
        ASSERT_EQ(mixer.specialEvents[i]->array(), (Bytes{0xF0, static_cast<std::uint8_t>(i % 128), 0xF7}));
        ASSERT_EQ(mixer.specialEvents[i]->event().eventSampleTime, static_cast<AUEventSampleTime>(i));
        // Each pool record is a single event, not linked to the next.
        ASSERT_EQ(mixer.specialEvents[i]->event().next, nullptr);
    }
}

// A system message too long for a pool record is dropped for its length, and its
// line says so, whatever room the call has left; shorter ones pass.
TEST(AUMIDIEventListMixer, ASystemMessageTooLongIsNamedWithItsLength) {
    // Builds a SysEx of the given length, framed by 0xF0 and 0xF7 with filler between.
    const auto sysEx = [](std::size_t length) {
        Bytes bytes(length, 0x01);
        bytes.front() = 0xF0;
        bytes.back() = 0xF7;
        return bytes;
    };
    const std::string reason = " bytes a render call passes on.\n";
    // A SysEx of exactly MAXBYTES bytes fits. A single longer one gets a singular line with its
    // own length. In {3, 300, MAXLENGTH, 4}, 3 and 4 are kept, and the two long ones share one
    // plural line naming the largest length.
    const struct {
        std::vector<std::size_t> lengths;
        std::size_t kept;
        std::string line;
    } cases[] = {
        {{AUMIDIEventEx::MAXBYTES}, 1, ""},
        {{AUMIDIEventEx::MAXLENGTH}, 0,
         "AUMIDIEventListMixer: a system-exclusive message of 65535 bytes was dropped: it is longer than the 256" +
             reason},
        {{3, 300, AUMIDIEventEx::MAXLENGTH, 4}, 2,
         "AUMIDIEventListMixer: 2 system-exclusive messages of up to 65535 bytes were dropped: they are longer "
         "than the 256" +
             reason},
    };
    for (const auto& c : cases) {
        AUMIDIEventListMixer mixer;
        HostList host;
        for (std::size_t length : c.lengths) host.midi(0, sysEx(length), AURenderEventType::MIDISysEx);
        RunLoop::main().drain();
        moqtest::CaptureStdout out;
        mixer.mixEvents(host.head(), nullptr, 0, 0);
        const std::size_t kept = mixer.specialEvents.size();
        mixer.mixEvents(nullptr, nullptr, 0, 0); // nothing new: no line
        RunLoop::main().drain();
        EXPECT_EQ(kept, c.kept) << c.lengths.size();
        EXPECT_EQ(out.finish(), c.line);
        // Drops for length never count toward droppedEvents, which counts only messages that found
        // no room.
        EXPECT_EQ(mixer.droppedEvents(), 0);
    }
}

// With every channel muted, the host's sounds-off, reset-controllers and notes-off controllers
// still pass, but its volume controller and note do not. Nothing from the player passes, not even
// those controllers.
TEST(AUMIDIEventListMixer, MutedChannelsLetOnlyTheHostsPanicControllersThrough) {
    AUMIDIEventListMixer mixer;
    mixer.muteAll();
    HostList list;
    list.midi(0, {0xB0, CONTROLLER_SOUNDS_OFF, 0})
        .midi(1, {0xB1, CONTROLLER_RESET_CONTROLLERS, 0})
        .midi(2, {0xB2, CONTROLLER_NOTES_OFF, 0})
        .midi(3, {0xB3, CONTROLLER_VOLUME, 100})
        .midi(4, {0x90, 0x3C, 0x64});
    EXPECT_EQ(statusesOf(mixer.mixEvents(list.head(), nullptr, 0, 0)), (Statuses{0xB0, 0xB1, 0xB2}));
    EXPECT_EQ(mixer.mixEvents(nullptr, list.head(), 0, 0), nullptr);

    // reset clears the mutes, so afterwards only channel 4 is muted. The same list given as host
    // and player yields the channel-5 note twice, once per side.
    mixer.reset();
    mixer.mute(4);
    HostList two;
    two.midi(0, {0x94, 0x3C, 0x64}).midi(0, {0x95, 0x3C, 0x64});
    EXPECT_EQ(statusesOf(mixer.mixEvents(two.head(), two.head(), 0, 0)), (Statuses{0x95, 0x95}));
}

// The fifth argument turns the note filter on. Right after construction notes holds all 128
// numbers, so every message passes.
TEST(AUMIDIEventListMixer, NoteSplitDropsNotesOutsideTheNoteSet) {
    AUMIDIEventListMixer mixer;
    HostList list;
    list.midi(0, {0x90, 0x3C, 0x64}).midi(1, {0x80, 0x3D, 0}).midi(2, {0xB0, 0x07, 1}).midi(3, {0xC0, 0x05});
    EXPECT_EQ(statusesOf(mixer.mixEvents(list.head(), nullptr, 0, 0, true)), (Statuses{0x90, 0x80, 0xB0, 0xC0}));

    // With an empty note set, notes are dropped while controllers and program changes pass. With
    // the filter off, notes is ignored.
    mixer.notes.clear();
    EXPECT_EQ(statusesOf(mixer.mixEvents(list.head(), nullptr, 0, 0, true)), (Statuses{0xB0, 0xC0}));
    EXPECT_EQ(statusesOf(mixer.mixEvents(list.head(), nullptr, 0, 0, false)), (Statuses{0x90, 0x80, 0xB0, 0xC0}));

    // makeNoteFilter(12, 1) gives 1, 13, … 61, …. Note 0x3D = 61 is in the set, but 0x3C = 60 is
    // not, so only the note-off passes.
    mixer.makeNoteFilter(12, 0x3D - 12 * 5); // every C#
    EXPECT_EQ(statusesOf(mixer.mixEvents(list.head(), nullptr, 0, 0, true)), (Statuses{0x80, 0xB0, 0xC0}));
}

// makeNoteFilter(step, first) lists first, first + step, … up to 127: (40, 10) gives 10, 50, 90. A
// start above 127 or a step of 0 yields an empty set.
TEST(AUMIDIEventListMixer, MakeNoteFilterAndResetTables) {
    AUMIDIEventListMixer mixer;
    mixer.makeNoteFilter(40, 10);
    EXPECT_EQ(mixer.notes, (Bytes{10, 50, 90}));
    mixer.makeNoteFilter(1, 126);
    EXPECT_EQ(mixer.notes, (Bytes{126, 127}));
    mixer.makeNoteFilter(1, 128);
    EXPECT_TRUE(mixer.notes.empty());
    mixer.makeNoteFilter(0, 0);
    EXPECT_TRUE(mixer.notes.empty());

    // reset rebuilds the velocity table, which the test expects to read 1 at index 0 and identity
    // from 1 to 127, and the note set with all 128 numbers.
    mixer.velocities[5] = 0;
    mixer.reset();
    EXPECT_EQ(mixer.velocities[0], 1);
    EXPECT_EQ(mixer.velocities[5], 5);
    EXPECT_EQ(mixer.velocities[127], 127);
    EXPECT_EQ(mixer.notes.size(), 128u);
    EXPECT_EQ(mixer.notes.back(), 127);
}

// ---------------------------------------------------------------------------
// Sorter

TEST(AUMIDIEventListSorter, SortsChannelMessagesByShiftedTimeKeepingTies) {
    // The sorter adds its offset (here 100) to every time. It drops system messages and skipped
    // events and sets nothing aside. Ties keep input order (0x92 before 0x93), and, unlike the
    // mixer, the first node keeps its cable 1.
    AUMIDIEventListSorter sorter;
    HostList list;
    list.midi(30, {0x90, 0x3C, 0x64}).midi(10, {0x91, 0x3C, 0x64}, AURenderEventType::MIDI, 1).midi(20, {0x92, 1, 2})
        .midi(20, {0x93, 1, 2}).midi(25, {0xF8}).midi(15, {0xF0, 1, 0xF7}, AURenderEventType::MIDISysEx);
    addNonChannelEvents(list, 0);
    const AURenderEvent* sorted = sorter.sortEvents(list.head(), 100);
    EXPECT_EQ(timesOf(sorted), (Times{110, 120, 120, 130}));
    EXPECT_EQ(statusesOf(sorted), (Statuses{0x91, 0x92, 0x93, 0x90}));
    EXPECT_EQ(readList(sorted)[0].cable, 1);
    EXPECT_EQ(list.head()->MIDI.eventSampleTime, 30);
    EXPECT_TRUE(sorter.specialEvents.empty());
}

// The sorter's mute drops every message on the channel, notes-off controller included. The
// four-byte message on channel 3 passes whole.
TEST(AUMIDIEventListSorter, MutedChannelDropsEverythingAndEmptyInputGivesNull) {
    AUMIDIEventListSorter sorter;
    sorter.mute(2);
    HostList list;
    list.midi(0, {0xB2, CONTROLLER_NOTES_OFF, 0}).midi(1, {0x92, 1, 1}).midi(2, {0x93, 1, 1, 9});
    const auto nodes = readList(sorter.sortEvents(list.head()));
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].bytes, (Bytes{0x93, 1, 1, 9}));
    // A null input gives a null result.
    EXPECT_EQ(sorter.sortEvents(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Splitter

TEST(AUMIDIEventListSplitter, ChannelListsKeepInputOrderAndSystemMessagesGoToMinusOne) {
    // Split lists are not sorted: channel 0 gets its messages at 5 and then 1, in input order with
    // times unchanged. A status's low bits pick the channel only below 0xF0.
    AUMIDIEventListSplitter splitter;
    HostList list;
    list.midi(5, {0x90, 0x3C, 0x64}, AURenderEventType::MIDI, 2, 9)
        .midi(3, {0x91, 0x3C, 0x64})
        .midi(4, {0xF8})
        .midi(1, {0x80, 0x3C, 0x00})
        .midi(2, {0xF0, 0x01, 0x02, 0xF7}, AURenderEventType::MIDISysEx);
    addNonChannelEvents(list, 0);

    const auto zero = readList(splitter.splitRealtimeEventListHead(list.head(), 0));
    const std::vector<moqtest::NodeView> expectedZero = {
        {5, AURenderEventType::MIDI, 0, 3, 2, {0x90, 0x3C, 0x64}},
        {1, AURenderEventType::MIDI, 0, 3, 0, {0x80, 0x3C, 0x00}},
    };
    EXPECT_EQ(zero, expectedZero); // the sysex (low bits 0) is not channel 0's
    EXPECT_EQ(statusesOf(splitter.splitRealtimeEventListHead(list.head(), 1)), Statuses{0x91});
    EXPECT_EQ(splitter.splitRealtimeEventListHead(list.head(), 8), nullptr); // 0xF8 is no channel-8 message

    // Index -1 gathers the system messages in input order: the clock, then the SysEx.
    const auto system = readList(splitter.splitRealtimeEventListHead(list.head(), -1));
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[0].bytes[0], 0xF8);
    EXPECT_EQ(system[1].bytes, (Bytes{0xF0, 0x01, 0x02, 0xF7}));
    // A split list is held by the splitter until deallocateRealtimeEventListHead releases its
    // index.
    EXPECT_NE(splitter.channelHead(-1), nullptr);
    splitter.deallocateRealtimeEventListHead(-1);
    EXPECT_EQ(splitter.channelHead(-1), nullptr);
}

// Each index holds its own list, so splitting channel 3 leaves channel 2's list in place.
TEST(AUMIDIEventListSplitter, ListsLiveUntilReleasedOneByOne) {
    AUMIDIEventListSplitter splitter;
    HostList list;
    list.midi(0, {0x92, 1, 1}).midi(0, {0x93, 1, 1}).midi(0, {0x90, 1, 1});
    const AURenderEvent* two = splitter.splitRealtimeEventListHead(list.head(), 2);
    const AURenderEvent* three = splitter.splitRealtimeEventListHead(list.head(), 3);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(three, nullptr);

    // Indices outside -1..15 yield null, and a null input yields null without touching the list
    // already held for channel 2.
    for (int bad : {16, 255, -2}) EXPECT_EQ(splitter.splitRealtimeEventListHead(list.head(), bad), nullptr) << bad;
    EXPECT_EQ(splitter.splitRealtimeEventListHead(nullptr, 2), nullptr);
    EXPECT_EQ(splitter.channelHead(2), two);

    splitter.mute(0);
    // A muted channel splits to nothing even though the list holds a channel-0 note.
    EXPECT_EQ(splitter.splitRealtimeEventListHead(list.head(), 0), nullptr);

    // Releasing 2 leaves 3's list readable. Releasing 2 a second time, or the out-of-range 16, is
    // expected to do nothing.
    splitter.deallocateRealtimeEventListHead(2);
    EXPECT_EQ(splitter.channelHead(2), nullptr);
    EXPECT_EQ(statusesOf(three), Statuses{0x93}); // still valid
    splitter.deallocateRealtimeEventListHead(2);
    splitter.deallocateRealtimeEventListHead(16);
    EXPECT_EQ(splitter.channelHead(3), three);
    // Splitting again for an unreleased instance replaces (and frees) its list.
    EXPECT_EQ(statusesOf(splitter.splitRealtimeEventListHead(list.head(), 3)), Statuses{0x93});
}
