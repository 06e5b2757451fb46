/*
 * Tests compare tracks as lists of Event values, each holding a timestamp, an event type and the
 * record's bytes. Events are built with the note, channel, tempo, meta and raw helpers, written
 * with add and read back with eventsOf, so whole tracks can be compared with ==. add hands the
 * stored bytes back to the API call that matches the type. smf and chunk assemble file images with
 * big-endian lengths. The small sequence accessors report any status other than noErr as a
 * non-fatal test failure and still return their out value.
 */
#pragma once
// Small helpers for the music-sequence tests: reading a track back as plain
// values, building events, and writing Standard MIDI File bytes by hand.

#include "platform/sequence/MusicSequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace seqtest {

using Bytes = std::vector<std::uint8_t>;

// Defaulted equality matches two events only when time, type and every record byte agree, so the
// bytes must be built the same way on both sides.
struct Event {
    MusicTimeStamp time;
    MusicEventType type;
    Bytes record;
    bool operator==(const Event&) const = default;
};

// Walks the track from its first event with one iterator and copies each event out. If no iterator
// can be made, it records a failure and returns an empty list. The loop ends when HasCurrentEvent
// fails or reports no event.
inline std::vector<Event> eventsOf(MusicTrack track) {
    std::vector<Event> out;
    MusicEventIterator it;
    if (NewMusicEventIterator(track, &it) != noErr) {
        ADD_FAILURE() << "no iterator";
        return out;
    }
    Boolean has = 0;
    while (MusicEventIteratorHasCurrentEvent(it, &has) == noErr && has) {
        Event e{};
        const void* data = nullptr;
        std::uint32_t size = 0;
        EXPECT_EQ(MusicEventIteratorGetEventInfo(it, &e.time, &e.type, &data, &size), noErr);
        // A null data pointer leaves record empty; otherwise size bytes are copied so the Event
        // owns its bytes after the iterator is disposed.
        if (data) e.record.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        out.push_back(std::move(e));
        // A failed advance is reported, but the loop still asks HasCurrentEvent and stops when
        // that call fails or reports no event.
        EXPECT_EQ(MusicEventIteratorNextEvent(it), noErr);
    }
    DisposeMusicEventIterator(it);
    return out;
}

// Copies the object representation of r, sizeof r bytes, so a record built here compares byte for
// byte with one read back through eventsOf.
template <class Record>
Bytes bytesOf(const Record& r) {
    Bytes b(sizeof r);
    std::memcpy(b.data(), &r, sizeof r);
    return b;
}

inline Event note(MusicTimeStamp t, std::uint8_t ch, std::uint8_t key, std::uint8_t vel, std::uint8_t rel, float dur) {
    // The arguments fill MIDINoteMessage in its declaration order.
    return {t, kMusicEventType_MIDINoteMessage, bytesOf(MIDINoteMessage{ch, key, vel, rel, dur})};
}
inline Event channel(MusicTimeStamp t, std::uint8_t status, std::uint8_t d1, std::uint8_t d2 = 0) {
    // The fourth, trailing byte is always zero; d2 defaults to 0 for messages that carry a single
    // data byte.
    return {t, kMusicEventType_MIDIChannelMessage, bytesOf(MIDIChannelMessage{status, d1, d2, 0})};
}
inline Event tempo(MusicTimeStamp t, double bpm) {
    return {t, kMusicEventType_ExtendedTempo, bytesOf(ExtendedTempoEvent{bpm})};
}
// Layout: byte 0 is the type, bytes 1 to 3 are zero, bytes 4 to 7 hold the payload length in host
// byte order, then the payload follows. Example: type 3 with payload {'a','b'} gives 10 bytes,
// with length 2 at offset 4.
inline Bytes metaRecord(std::uint8_t type, const Bytes& payload) {
    Bytes b(8 + payload.size(), 0);
    b[0] = type;
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::memcpy(b.data() + 4, &n, 4);
    // An empty payload skips the copy, since data() of an empty vector may be null.
    if (!payload.empty()) std::memcpy(b.data() + 8, payload.data(), payload.size());
    return b;
}
// Layout: a 4-byte payload length in host byte order, then the payload. Example: three payload
// bytes give a 7-byte record.
inline Bytes lengthRecord(const Bytes& payload) { // raw data and user data
    Bytes b(4 + payload.size(), 0);
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::memcpy(b.data(), &n, 4);
    if (!payload.empty()) std::memcpy(b.data() + 4, payload.data(), payload.size());
    return b;
}
inline Event meta(MusicTimeStamp t, std::uint8_t type, const Bytes& payload) {
    return {t, kMusicEventType_Meta, metaRecord(type, payload)};
}
inline Event raw(MusicTimeStamp t, const Bytes& payload) {
    return {t, kMusicEventType_MIDIRawData, lengthRecord(payload)};
}

// Adds an event through the ordinary call for its type.
inline OSStatus add(MusicTrack track, const Event& e) {
    // Reinterprets the Event's bytes as the record type of its kind. The bytes must be at least as
    // long as that struct, which the builders above provide. User events need a lengthRecord
    // layout.
    const void* r = e.record.data();
    switch (e.type) {
    case kMusicEventType_MIDINoteMessage: return MusicTrackNewMIDINoteEvent(track, e.time, static_cast<const MIDINoteMessage*>(r));
    case kMusicEventType_MIDIChannelMessage: return MusicTrackNewMIDIChannelEvent(track, e.time, static_cast<const MIDIChannelMessage*>(r));
    case kMusicEventType_ExtendedTempo: {
        // The tempo call takes bpm by value, so the bytes are copied into a local struct instead
        // of being cast.
        ExtendedTempoEvent t;
        std::memcpy(&t, r, sizeof t);
        return MusicTrackNewExtendedTempoEvent(track, e.time, t.bpm);
    }
    case kMusicEventType_Meta: return MusicTrackNewMetaEvent(track, e.time, static_cast<const MIDIMetaEvent*>(r));
    case kMusicEventType_MIDIRawData: return MusicTrackNewMIDIRawDataEvent(track, e.time, static_cast<const MIDIRawData*>(r));
    case kMusicEventType_User: return MusicTrackNewUserEvent(track, e.time, static_cast<const MusicEventUserData*>(r));
    // Unknown types return paramErr and leave the track unchanged.
    default: return paramErr;
    }
}

// Standard MIDI File bytes by hand.
inline void put32(Bytes& b, std::uint32_t v) {
    // Big-endian, most significant byte first: 480 is written as 00 00 01 E0.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}
// Writes the first four characters of id (no terminator), the body length as a big-endian 32-bit
// value, and then the body.
inline Bytes chunk(const char* id, const Bytes& body) {
    Bytes b(id, id + 4);
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
// The header body is six bytes: format, track count and division, each 16-bit big-endian. The
// count's high byte is written as 0, so counts above 255 cannot be expressed. Example: smf(1, 480,
// {a, b}) gives 00 01 00 02 01 E0. Each track body follows as its own MTrk chunk, in the given
// order, and the caller supplies its delta-time and event bytes.
inline Bytes smf(std::uint16_t format, std::uint16_t division, std::initializer_list<Bytes> tracks) {
    Bytes b = chunk("MThd", {std::uint8_t(format >> 8), std::uint8_t(format), 0, std::uint8_t(tracks.size()),
                             std::uint8_t(division >> 8), std::uint8_t(division)});
    for (const auto& t : tracks) {
        auto c = chunk("MTrk", t);
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}

inline MusicTrack track(MusicSequence s, std::uint32_t index) {
    MusicTrack t;
    EXPECT_EQ(MusicSequenceGetIndTrack(s, index, &t), noErr);
    return t;
}
inline MusicTrack tempoTrack(MusicSequence s) {
    MusicTrack t;
    EXPECT_EQ(MusicSequenceGetTempoTrack(s, &t), noErr);
    return t;
}
inline std::uint32_t trackCount(MusicSequence s) {
    std::uint32_t n = 0;
    EXPECT_EQ(MusicSequenceGetTrackCount(s, &n), noErr);
    return n;
}
inline MusicTimeStamp lengthOf(MusicTrack t) {
    // Starts at -1 so that a read which leaves the value untouched shows up as -1 rather than as a
    // plausible length.
    MusicTimeStamp length = -1;
    std::uint32_t size = sizeof length;
    EXPECT_EQ(MusicTrackGetProperty(t, kSequenceTrackProperty_TrackLength, &length, &size), noErr);
    return length;
}

// A sequence disposed of at the end of the test.
struct Sequence {
    // Created in the constructor and disposed in the destructor, so each test gets a sequence that
    // lasts exactly as long as its scope.
    MusicSequence s;
    Sequence() { EXPECT_EQ(NewMusicSequence(&s), noErr); }
    ~Sequence() { DisposeMusicSequence(s); }
    // The implicit conversion lets a Sequence be passed straight to the helpers above, for example
    // trackCount(seq).
    operator MusicSequence() const { return s; }
};

} // namespace seqtest
