#pragma once
// Event records of the music-sequence interface. Each ends in a byte array that
// the caller makes as long as its length field says: the declared array is only
// the first element (256 for a packet), so a record is read through its fields up
// to the data and through a byte pointer from there on. Native byte order.

#include <cstddef>
#include <cstdint>

using MIDITimeStamp = std::uint64_t;

// A meta event: type byte, three reserved bytes, 32-bit data length, data.
struct MIDIMetaEvent {
    std::uint8_t metaEventType;
    std::uint8_t unused1;
    std::uint8_t unused2;
    std::uint8_t unused3;
    std::uint32_t dataLength;
    std::uint8_t data[1];
};

// A system-exclusive (raw-data) event: 32-bit length, data.
struct MIDIRawData {
    std::uint32_t length;
    std::uint8_t data[1];
};

// A user event: 32-bit length, data.
struct MusicEventUserData {
    std::uint32_t length;
    std::uint8_t data[1];
};

// A MIDI packet: 64-bit time stamp, 16-bit length, up to 256 data bytes.
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    std::uint16_t length;
    std::uint8_t data[256];
};

static_assert(offsetof(MIDIMetaEvent, metaEventType) == 0);
static_assert(offsetof(MIDIMetaEvent, unused1) == 1);
static_assert(offsetof(MIDIMetaEvent, unused2) == 2);
static_assert(offsetof(MIDIMetaEvent, unused3) == 3);
static_assert(offsetof(MIDIMetaEvent, dataLength) == 4);
static_assert(offsetof(MIDIMetaEvent, data) == 8);
static_assert(sizeof(MIDIMetaEvent) == 12 && alignof(MIDIMetaEvent) == 4);

static_assert(offsetof(MIDIRawData, length) == 0);
static_assert(offsetof(MIDIRawData, data) == 4);
static_assert(sizeof(MIDIRawData) == 8 && alignof(MIDIRawData) == 4);

static_assert(offsetof(MusicEventUserData, length) == 0);
static_assert(offsetof(MusicEventUserData, data) == 4);
static_assert(sizeof(MusicEventUserData) == 8 && alignof(MusicEventUserData) == 4);

static_assert(offsetof(MIDIPacket, timeStamp) == 0);
static_assert(offsetof(MIDIPacket, length) == 8);
static_assert(offsetof(MIDIPacket, data) == 10);
static_assert(sizeof(MIDIPacket) == 272 && alignof(MIDIPacket) == 8);
