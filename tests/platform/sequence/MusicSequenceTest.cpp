/*
 * Exercises the sequence interface through the seqtest helpers: a Sequence supplies tracks, add
 * and the note, channel, tempo, meta and raw builders create events, and eventsOf reads a track
 * back as events with time, type and record bytes, compared whole. The tests cover track handles
 * and indices, the status each refused call returns and the outputs it leaves alone, event order
 * and payload fidelity, and iterators stepping, deleting and outliving their track. They also
 * cover track properties and length, range edits between and within tracks, the injected failures
 * of MusicSequenceTestHooks, and the text CAShow prints.
 */
#include "platform/sequence/MusicSequence.h"
#include "platform/sequence/MusicSequenceTestHooks.h"

#include "tests/common/TestSupport.h"
#include "tests/platform/sequence/SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace seqtest;

namespace {
// Non-finite values, used with -1.0 as the times, tempos and lengths that calls must refuse.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
} // namespace

// Resolution 480 is reported for the tempo track and a new track alike, and the size is written
// back as 2, the width of the int16 value.
TEST(MusicSequence, FreshSequenceHasAnEmptyTempoTrackNoTracksAndResolution480) {
    Sequence s;
    EXPECT_EQ(trackCount(s), 0u);
    EXPECT_TRUE(eventsOf(tempoTrack(s)).empty());
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    for (MusicTrack each : {tempoTrack(s), t}) {
        std::int16_t resolution = 0;
        std::uint32_t size = sizeof resolution;
        EXPECT_EQ(MusicTrackGetProperty(each, kSequenceTrackProperty_TimeResolution, &resolution, &size), noErr);
        EXPECT_EQ(resolution, 480);
        EXPECT_EQ(size, 2u);
    }
}

// Disposing the first of three tracks shifts c from index 2 to 1. The handle still names the same
// track, with its one event, and track(s, 1) returns it.
TEST(MusicSequence, TrackHandlesKeepTheirTrackWhileIndicesShift) {
    Sequence s;
    MusicTrack a, b, c;
    ASSERT_EQ(MusicSequenceNewTrack(s, &a), noErr);
    ASSERT_EQ(MusicSequenceNewTrack(s, &b), noErr);
    ASSERT_EQ(MusicSequenceNewTrack(s, &c), noErr);
    ASSERT_EQ(add(c, channel(1.0, 0xB0, 7, 100)), noErr);
    ASSERT_EQ(MusicSequenceDisposeTrack(s, a), noErr);
    std::uint32_t index = 99;
    EXPECT_EQ(MusicSequenceGetTrackIndex(s, c, &index), noErr);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(eventsOf(c).size(), 1u);
    EXPECT_TRUE(track(s, 1) == c);
    EXPECT_EQ(trackCount(s), 2u);
}

// Each refusal returns a specific status and leaves its output at the sentinel it held: out stays
// t, index stays 77.
TEST(MusicSequence, RefusedCallsSayWhyAndLeaveOutputsUntouched) {
    Sequence s, other;
    MusicTrack t, foreign, gone;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    ASSERT_EQ(MusicSequenceNewTrack(other, &foreign), noErr);
    ASSERT_EQ(MusicSequenceNewTrack(s, &gone), noErr);
    ASSERT_EQ(MusicSequenceDisposeTrack(s, gone), noErr);
    // The tempo track is not one of the indexed tracks, so asking its index or disposing it fails
    // like a foreign or disposed handle.
    const MusicTrack tempo = tempoTrack(s);

    MusicTrack out = t;
    // With gone disposed, only t remains, at index 0, so index 1 is out of range.
    EXPECT_EQ(MusicSequenceGetIndTrack(s, 1, &out), kAudioToolboxErr_TrackIndexError);
    EXPECT_TRUE(out == t);
    std::uint32_t index = 77;
    EXPECT_EQ(MusicSequenceGetTrackIndex(s, foreign, &index), kAudioToolboxErr_TrackNotFound);
    EXPECT_EQ(MusicSequenceGetTrackIndex(s, tempo, &index), kAudioToolboxErr_TrackNotFound);
    EXPECT_EQ(MusicSequenceGetTrackIndex(s, gone, &index), kAudioToolboxErr_TrackNotFound);
    EXPECT_EQ(index, 77u);
    EXPECT_EQ(MusicSequenceDisposeTrack(s, tempo), kAudioToolboxErr_TrackNotFound);
    EXPECT_EQ(MusicSequenceDisposeTrack(s, foreign), kAudioToolboxErr_TrackNotFound);
    EXPECT_EQ(add(gone, channel(0, 0x90, 1, 1)), kAudioToolboxErr_TrackNotFound);

    // Default-constructed handles and null outputs give paramErr, unlike the TrackNotFound of
    // handles that once named a track.
    EXPECT_EQ(MusicSequenceNewTrack(MusicSequence(), &out), paramErr);
    EXPECT_EQ(add(MusicTrack(), channel(0, 0x90, 1, 1)), paramErr);
    EXPECT_EQ(MusicTrackNewMIDIChannelEvent(t, 0.0, nullptr), paramErr);
    std::uint32_t count = 0;
    EXPECT_EQ(MusicSequenceGetTrackCount(s, nullptr), paramErr);
    EXPECT_EQ(MusicSequenceGetTrackCount(MusicSequence(), &count), paramErr);

    const MIDINoteMessage negative{0, 60, 100, 0, -1.0f};
    const MIDINoteMessage endless{0, 60, 100, 0, std::numeric_limits<float>::infinity()};
    EXPECT_EQ(MusicTrackNewMIDINoteEvent(t, 0.0, &negative), paramErr);
    EXPECT_EQ(MusicTrackNewMIDINoteEvent(t, 0.0, &endless), paramErr);
    // Negative, NaN and infinite times are refused for channel and tempo events alike. The tempo
    // value itself only has to be finite, as the -12.5 bpm event later shows.
    for (double bad : {-1.0, NaN, Inf}) {
        EXPECT_EQ(add(t, channel(bad, 0x90, 1, 1)), paramErr) << bad;
        EXPECT_EQ(MusicTrackNewExtendedTempoEvent(t, bad, 120.0), paramErr) << bad;
    }
    EXPECT_EQ(MusicTrackNewExtendedTempoEvent(t, 0.0, NaN), paramErr);
    // A range whose start lies after its end is refused. The check below confirms that no refused
    // call added anything to t.
    EXPECT_EQ(MusicTrackClear(t, 2.0, 1.0), paramErr);
    EXPECT_TRUE(eventsOf(t).empty());
}

// Once the sequence is disposed, its own handle gives paramErr, while the track and an iterator on
// it report TrackNotFound. An iterator that was itself disposed gives paramErr.
TEST(MusicSequence, StaleHandlesAfterDisposalNeverCrash) {
    MusicSequence s;
    ASSERT_EQ(NewMusicSequence(&s), noErr);
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    ASSERT_EQ(add(t, channel(0, 0x90, 60, 1)), noErr);
    MusicEventIterator it;
    ASSERT_EQ(NewMusicEventIterator(t, &it), noErr);
    ASSERT_EQ(DisposeMusicSequence(s), noErr);
    EXPECT_EQ(DisposeMusicSequence(s), paramErr);
    std::uint32_t count = 0;
    EXPECT_EQ(MusicSequenceGetTrackCount(s, &count), paramErr);
    EXPECT_EQ(add(t, channel(0, 0x90, 60, 1)), kAudioToolboxErr_TrackNotFound);
    Boolean has = 1;
    EXPECT_EQ(MusicEventIteratorHasCurrentEvent(it, &has), kAudioToolboxErr_TrackNotFound);
    EXPECT_EQ(DisposeMusicEventIterator(it), noErr);
    EXPECT_EQ(MusicEventIteratorNextEvent(it), paramErr);
    // The handles outlive the sequence itself.
    s = MusicSequence();
    EXPECT_EQ(MusicTrackClear(t, 0, 1), kAudioToolboxErr_TrackNotFound);
}

TEST(MusicSequence, EventsSortByTimeAndAnInsertGoesAfterEqualTimes) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    const std::vector<Event> added{channel(2.0, 0xB0, 1), channel(1.0, 0xB0, 2), channel(2.0, 0xB0, 3),
                                   channel(0.0, 0xB0, 4), channel(1.0, 0xB0, 5)};
    for (const auto& e : added) ASSERT_EQ(add(t, e), noErr);
    // Times 2, 1, 2, 0, 1 sort to added[3] at 0, then added[1] and added[4] at 1, then added[0]
    // and added[2] at 2. Equal times keep their insertion order.
    const std::vector<Event> expected{added[3], added[1], added[4], added[0], added[2]};
    EXPECT_EQ(eventsOf(t), expected);
}

// Every record type comes back byte for byte: channel, key and velocity bytes are not masked, and
// a 300-byte meta payload is not cut.
TEST(MusicSequence, PayloadsAreKeptWholeOnAnyTrack) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    Bytes longText(300);
    for (std::size_t i = 0; i < longText.size(); ++i) longText[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<Event> events{
        note(0.0, 0xFF, 0xFF, 0xFF, 0xFF, 2.5f),  // unmasked
        channel(0.5, 0xF8, 0xFF, 0x80),
        tempo(1.0, -12.5),                          // any finite bpm
        meta(1.5, 0x01, longText),
        raw(2.0, {0xF0, 0x7E, 0xF7}),
        {2.5, kMusicEventType_User, lengthRecord({1, 2, 3})},
        {3.0, kMusicEventType_Parameter, bytesOf(ParameterEvent{7, 0, 0, 0.5f})},
        {3.5, kMusicEventType_ExtendedNote, bytesOf(ExtendedNoteOnEvent{1, 2, 0.25f, {2, 60.0f, 100.0f}})},
    };
    // Parameter and extended-note records go through their own creation calls, with the record
    // reinterpreted as the struct. Every other type goes through add.
    for (const auto& e : events) {
        if (e.type == kMusicEventType_Parameter)
            ASSERT_EQ(MusicTrackNewParameterEvent(t, e.time, reinterpret_cast<const ParameterEvent*>(e.record.data())), noErr);
        else if (e.type == kMusicEventType_ExtendedNote)
            ASSERT_EQ(MusicTrackNewExtendedNoteEvent(t, e.time, reinterpret_cast<const ExtendedNoteOnEvent*>(e.record.data())), noErr);
        else
            ASSERT_EQ(add(t, e), noErr);
    }
    int presetTarget = 0;
    // The preset event carries a pointer to a local. Reading it back from the tempo track shows
    // the pointer stored unchanged, and that the tempo track accepts non-tempo events.
    const AUPresetEvent preset{0, 0, &presetTarget};
    ASSERT_EQ(MusicTrackNewAUPresetEvent(tempoTrack(s), 4.0, &preset), noErr);
    EXPECT_EQ(eventsOf(t), events);
    const auto onTempo = eventsOf(tempoTrack(s));
    ASSERT_EQ(onTempo.size(), 1u);
    AUPresetEvent back{};
    std::memcpy(&back, onTempo[0].record.data(), sizeof back);
    EXPECT_EQ(back.preset, &presetTarget);
}

// On an empty track the iterator has no current event and cannot step.
TEST(MusicEventIterator, EdgesOfTheTrack) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    MusicEventIterator it;
    ASSERT_EQ(NewMusicEventIterator(t, &it), noErr);
    Boolean has = 1;
    EXPECT_EQ(MusicEventIteratorHasCurrentEvent(it, &has), noErr);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(MusicEventIteratorNextEvent(it), kAudioToolboxErr_EndOfTrack);

    for (double time : {0.0, 1.0, 2.0}) ASSERT_EQ(add(t, channel(time, 0xB0, std::uint8_t(time))), noErr);
    // Info, HasNext, Next over A, B, C: each once, no error.
    MusicEventIterator walk;
    ASSERT_EQ(NewMusicEventIterator(t, &walk), noErr);
    std::vector<double> seen;
    // The loop reads the current event and asks whether another follows before stepping, so the
    // last event is read before the loop ends.
    for (;;) {
        MusicTimeStamp time = -1;
        ASSERT_EQ(MusicEventIteratorGetEventInfo(walk, &time, nullptr, nullptr, nullptr), noErr);
        seen.push_back(time);
        ASSERT_EQ(MusicEventIteratorHasNextEvent(walk, &has), noErr);
        if (!has) break;
        ASSERT_EQ(MusicEventIteratorNextEvent(walk), noErr);
    }
    EXPECT_EQ(seen, (std::vector<double>{0.0, 1.0, 2.0}));
    // From the last event to past the end is no error; a step further is.
    EXPECT_EQ(MusicEventIteratorNextEvent(walk), noErr);
    EXPECT_EQ(MusicEventIteratorHasCurrentEvent(walk, &has), noErr);
    EXPECT_EQ(has, 0);
    // These sentinels, including data pointing at time, show that a failed read writes none of its
    // outputs.
    MusicTimeStamp time = 42;
    MusicEventType type = 42;
    const void* data = &time;
    std::uint32_t size = 42;
    EXPECT_EQ(MusicEventIteratorGetEventInfo(walk, &time, &type, &data, &size), kAudioToolboxErr_EndOfTrack);
    EXPECT_EQ(time, 42);
    EXPECT_EQ(type, 42u);
    EXPECT_EQ(data, &time);
    EXPECT_EQ(size, 42u);
    EXPECT_EQ(MusicEventIteratorNextEvent(walk), kAudioToolboxErr_EndOfTrack);
    EXPECT_EQ(MusicEventIteratorDeleteEvent(walk), kAudioToolboxErr_EndOfTrack);
    DisposeMusicEventIterator(walk);

    // Deleting stays on the next event.
    ASSERT_EQ(MusicEventIteratorNextEvent(it), noErr); // it was made on the empty track: now on B
    ASSERT_EQ(MusicEventIteratorDeleteEvent(it), noErr);
    ASSERT_EQ(MusicEventIteratorGetEventInfo(it, &time, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(time, 2.0);
    // The position is checked against the track on every call.
    ASSERT_EQ(MusicTrackClear(t, 0.0, kMusicTimeStamp_EndOfTrack), noErr);
    // Clearing from 0 to kMusicTimeStamp_EndOfTrack leaves the iterator nothing to point at, so
    // HasCurrentEvent says no and reading fails.
    EXPECT_EQ(MusicEventIteratorHasCurrentEvent(it, &has), noErr);
    EXPECT_EQ(has, 0);
    EXPECT_EQ(MusicEventIteratorGetEventInfo(it, &time, nullptr, nullptr, nullptr), kAudioToolboxErr_EndOfTrack);
    DisposeMusicEventIterator(it);
}

// For each property, a buffer one byte short is refused before anything is written, a large buffer
// receives exactly the value's size, and a set one byte short is refused.
TEST(MusicTrackProperty, SizesValuesAndRefusals) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    struct Case {
        std::uint32_t id;
        std::uint32_t size;
    };
    for (const Case& c : {Case{kSequenceTrackProperty_LoopInfo, 16}, Case{kSequenceTrackProperty_OffsetTime, 8},
                          Case{kSequenceTrackProperty_MuteStatus, 1}, Case{kSequenceTrackProperty_SoloStatus, 1},
                          Case{kSequenceTrackProperty_AutomatedParameters, 1},
                          Case{kSequenceTrackProperty_TrackLength, 8}, Case{kSequenceTrackProperty_TimeResolution, 2}}) {
        SCOPED_TRACE(c.id);
        std::uint8_t buffer[32];
        // The buffer is filled with 0xAA so that any byte written past the value, or during a
        // refused read, shows up.
        std::memset(buffer, 0xAA, sizeof buffer);
        // One byte short, for example 15 for the 16-byte loop info.
        std::uint32_t size = c.size - 1;
        EXPECT_EQ(MusicTrackGetProperty(t, c.id, buffer, &size), paramErr);
        EXPECT_EQ(buffer[0], 0xAA);
        size = sizeof buffer;
        EXPECT_EQ(MusicTrackGetProperty(t, c.id, buffer, &size), noErr);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(buffer[c.size], 0xAA); // nothing past the value
        EXPECT_EQ(MusicTrackSetProperty(t, c.id, buffer, c.size - 1), paramErr);
    }
    std::uint8_t buffer[16];
    std::uint32_t size = sizeof buffer;
    EXPECT_EQ(MusicTrackGetProperty(t, 7, buffer, &size), paramErr);
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_MuteStatus, nullptr, &size), paramErr);
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_MuteStatus, buffer, nullptr), paramErr);
    const std::int16_t resolution = 96;
    // A set of the time resolution is refused even at its correct 2-byte size.
    EXPECT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_TimeResolution, &resolution, 2), paramErr);
    for (double bad : {-1.0, NaN, Inf})
        EXPECT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_TrackLength, &bad, 8), paramErr);

    // The offset may be negative. Setting solo leaves mute off: the read overwrites the 9 placed
    // in mute with 0.
    const MusicTrackLoopInfo loop{4.0, 3};
    const MusicTimeStamp offset = -2.0;
    const Boolean on = 1;
    ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_LoopInfo, &loop, 16), noErr);
    ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_OffsetTime, &offset, 8), noErr);
    ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_SoloStatus, &on, 1), noErr);
    MusicTrackLoopInfo loopBack{};
    MusicTimeStamp offsetBack = 0;
    Boolean mute = 9, solo = 0;
    size = 16;
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_LoopInfo, &loopBack, &size), noErr);
    size = 8;
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_OffsetTime, &offsetBack, &size), noErr);
    size = 1;
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_MuteStatus, &mute, &size), noErr);
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_SoloStatus, &solo, &size), noErr);
    EXPECT_EQ(loopBack.loopDuration, 4.0);
    EXPECT_EQ(loopBack.numberOfLoops, 3);
    EXPECT_EQ(offsetBack, -2.0);
    EXPECT_EQ(mute, 0);
    EXPECT_EQ(solo, 1);
}

// A note at 2.0 lasting 3 ends at 5.0, past the controller at 4.0, so the length is 5. An explicit
// 8 wins, while an explicit 1 loses to 5.
TEST(MusicTrackProperty, LengthIsTheLaterOfTheExplicitLengthAndTheLastEventsEnd) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    EXPECT_EQ(lengthOf(t), 0.0);
    ASSERT_EQ(add(t, note(2.0, 0, 60, 100, 0, 3.0f)), noErr);
    ASSERT_EQ(add(t, channel(4.0, 0xB0, 1)), noErr);
    EXPECT_EQ(lengthOf(t), 5.0); // the note ends after the later controller
    const MusicTimeStamp longer = 8.0, shorter = 1.0;
    ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_TrackLength, &longer, 8), noErr);
    EXPECT_EQ(lengthOf(t), 8.0);
    ASSERT_EQ(MusicTrackSetProperty(t, kSequenceTrackProperty_TrackLength, &shorter, 8), noErr);
    EXPECT_EQ(lengthOf(t), 5.0);
}

namespace {

// One edit applied to fresh source and destination tracks. A captureless lambda converts to the
// edit pointer.
struct EditCase {
    const char* name;
    OSStatus (*edit)(MusicTrack source, MusicTrack destination);
    std::vector<std::pair<int, double>> expectSource;      // (id, time) after the edit
    std::vector<std::pair<int, double>> expectDestination; // empty list: destination untouched (holds id 9 at 1.0)
};

// record[1] is the byte passed to channel() after the status, which the edit test uses as each
// event's id.
std::vector<std::pair<int, double>> idsAndTimes(MusicTrack t) {
    std::vector<std::pair<int, double>> out;
    for (const auto& e : eventsOf(t)) out.emplace_back(e.record[1], e.time);
    return out;
}

} // namespace

// The source holds ids 0..4 at beats 0..4; the destination holds id 9 at beat 1.
TEST(MusicTrackEdits, RangesAreHalfOpenAndLaterEventsMoveAsEachEditSays) {
    using V = std::vector<std::pair<int, double>>;
    const V untouched{{9, 1.0}};
    // Clear [1, 3) drops ids 1 and 2 but keeps 3. Cut also pulls later events back by the range
    // length, 2. Moving [2, 4) by -3 gives -1 and 0, both clamped to 0 and placed after id 0. Copy
    // insert into itself copies ids 0 and 1 to beats 1 and 2 and pushes everything from beat 1
    // onward by 2, so ids 1 to 4 land at beats 3 to 6.
    const EditCase cases[] = {
        {"clear", [](MusicTrack s, MusicTrack) { return MusicTrackClear(s, 1.0, 3.0); }, V{{0, 0}, {3, 3}, {4, 4}}, untouched},
        {"cut", [](MusicTrack s, MusicTrack) { return MusicTrackCut(s, 1.0, 3.0); }, V{{0, 0}, {3, 1}, {4, 2}}, untouched},
        {"move later", [](MusicTrack s, MusicTrack) { return MusicTrackMoveEvents(s, 1.0, 3.0, 2.0); },
         V{{0, 0}, {3, 3}, {1, 3}, {4, 4}, {2, 4}}, untouched}, // moved events go after equal times
        {"move clamps at zero", [](MusicTrack s, MusicTrack) { return MusicTrackMoveEvents(s, 2.0, 4.0, -3.0); },
         V{{0, 0}, {2, 0}, {3, 0}, {1, 1}, {4, 4}}, untouched},
        {"merge", [](MusicTrack s, MusicTrack d) { return MusicTrackMerge(s, 1.0, 3.0, d, 1.0); },
         V{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, V{{9, 1}, {1, 1}, {2, 2}}},
        {"copy insert", [](MusicTrack s, MusicTrack d) { return MusicTrackCopyInsert(s, 1.0, 3.0, d, 1.0); },
         V{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, V{{1, 1}, {2, 2}, {9, 3}}},
        {"merge into itself", [](MusicTrack s, MusicTrack) { return MusicTrackMerge(s, 0.0, 2.0, s, 3.0); },
         V{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 3}, {4, 4}, {1, 4}}, untouched},
        {"copy insert into itself", [](MusicTrack s, MusicTrack) { return MusicTrackCopyInsert(s, 0.0, 2.0, s, 1.0); },
         V{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}}, untouched},
        {"clear to the end", [](MusicTrack s, MusicTrack) { return MusicTrackClear(s, 4.0, kMusicTimeStamp_EndOfTrack); },
         V{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sequence s;
        MusicTrack source, destination;
        ASSERT_EQ(MusicSequenceNewTrack(s, &source), noErr);
        ASSERT_EQ(MusicSequenceNewTrack(s, &destination), noErr);
        for (int id = 0; id < 5; ++id) ASSERT_EQ(add(source, channel(id, 0xB0, std::uint8_t(id))), noErr);
        ASSERT_EQ(add(destination, channel(1.0, 0xB0, 9)), noErr);
        ASSERT_EQ(c.edit(source, destination), noErr);
        EXPECT_EQ(idsAndTimes(source), c.expectSource);
        EXPECT_EQ(idsAndTimes(destination), c.expectDestination);
    }
}

// failNextCalls makes the named call return the given status for the given number of calls.
// insertEvent stores events that no public creation call makes, such as type 11 with no record.
TEST(MusicSequenceTestHooks, InjectedFailuresAndEventsNoOrdinaryCallMakes) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    MusicSequenceTestHooks::failNextCalls("MusicTrackGetProperty", 2, -12345);
    MusicTimeStamp length = 7.0;
    std::uint32_t size = 8;
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_TrackLength, &length, &size), -12345);
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_TrackLength, &length, &size), -12345);
    // The failed reads leave length at 7.0. The third call succeeds with 0.0, the empty track's
    // length.
    EXPECT_EQ(length, 7.0);
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_TrackLength, &length, &size), noErr);
    EXPECT_EQ(length, 0.0);
    MusicSequenceTestHooks::failNextCalls("NewMusicSequence", 1, -1);
    MusicSequenceTestHooks::reset();
    MusicSequence fresh;
    EXPECT_EQ(NewMusicSequence(&fresh), noErr);

    const std::uint8_t record[3] = {1, 2, 3};
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(t, 1.0, 11, nullptr, 0), noErr);
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(t, 0.5, kMusicEventType_ExtendedControl, record, 3), noErr);
    ASSERT_EQ(MusicSequenceTestHooks::insertEvent(t, 2.0, kMusicEventType_MIDIRawData, nullptr, 0), noErr);
    const auto events = eventsOf(t);
    ASSERT_EQ(events.size(), 3u);
    // Sorted by time, the 0.5 event comes first with its three bytes intact.
    EXPECT_EQ(events[0], (Event{0.5, kMusicEventType_ExtendedControl, {1, 2, 3}}));
    MusicEventIterator it;
    ASSERT_EQ(NewMusicEventIterator(t, &it), noErr);
    // One step from the 0.5 event lands on the type-11 event at 1.0. Its null data and zero size
    // overwrite the record pointer and the 8 left in size.
    ASSERT_EQ(MusicEventIteratorNextEvent(it), noErr);
    const void* data = record;
    MusicEventType type = 0;
    EXPECT_EQ(MusicEventIteratorGetEventInfo(it, nullptr, &type, &data, &size), noErr);
    EXPECT_EQ(type, 11u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    DisposeMusicEventIterator(it);
}

TEST(CAShow, PrintsEveryTrackWithPropertiesAndEventsAtOnce) {
    Sequence s;
    MusicTrack t;
    ASSERT_EQ(MusicSequenceNewTrack(s, &t), noErr);
    ASSERT_EQ(add(t, note(1.5, 2, 60, 100, 0, 0.5f)), noErr);
    ASSERT_EQ(add(tempoTrack(s), tempo(0.0, 90.0)), noErr);
    // With LC_ALL naming a German locale, whose decimal separator is a comma, the output must
    // still print 1.5 and 0.5 with a point.
    moqtest::ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
    moqtest::CaptureStdout out;
    CAShow(s);
    const std::string text = out.finish();
    EXPECT_NE(text.find("tempo track"), std::string::npos) << text;
    EXPECT_NE(text.find("track 0: length 2"), std::string::npos) << text;
    EXPECT_NE(text.find("1.5: note ch 2 key 60 vel 100 rel 0 dur 0.5"), std::string::npos) << text;
    EXPECT_NE(text.find("0: tempo 90 bpm"), std::string::npos) << text;
}
