#pragma once
// Fixed-capacity records for the music-sequence interface's open-ended event
// records. Each repeats the platform header field for field and ends in a
// 1024-byte data area where the platform's byte array begins, so one record holds
// any meta, system-exclusive or user event of up to 1024 data bytes without an
// allocation, and its address can be handed to the platform as the platform's own
// record. The fields store whatever they are given; the bounds live in the fill
// and read operations, which never go past the data area or, on platform memory,
// past the bytes the length field covers.

#include "platform/sequence/MusicSequenceTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>

// The data area shared by the meta, raw-data and user-data records. It has no
// length of its own: the record around it says how many bytes are valid.
struct MIDIRawDataExtension {
    static constexpr std::size_t capacity = 1024;
    std::array<std::uint8_t, capacity> bytes{};
};
static_assert(sizeof(MIDIRawDataExtension) == 1024 && alignof(MIDIRawDataExtension) == 1);

// The address of the data area a record was built with. Only the record's own
// construction sets it; copies carry it unchanged, so it need not point into the
// copy, and nothing follows it. It sits past the part the platform sees.
class DataAreaPointer {
public:
    const MIDIRawDataExtension* get() const { return address_; }

private:
    explicit DataAreaPointer(const MIDIRawDataExtension* address) : address_(address) {}
    const MIDIRawDataExtension* address_;

    friend struct MIDIMetaEventEx;
    template <class> friend struct LengthPrefixedRecordEx;
};

// A meta event laid out as `MIDIMetaEvent` with room for 1024 data bytes.
struct MIDIMetaEventEx {
    static constexpr std::size_t dataOffset = 8;

    MIDIMetaEventEx() = default;

    // Copies type, length and the first min(dataLength, 1024) data bytes of a
    // platform meta event; reads no byte past 8 + dataLength and leaves the
    // reserved bytes 0. The record keeps the platform's full dataLength.
    static MIDIMetaEventEx fromPlatform(const MIDIMetaEvent& event);

    // The valid data bytes: the first min(dataLength, 1024) of `data`.
    std::span<const std::uint8_t> payload() const;
    // Stores at most 1024 bytes from the start of `data` (a longer payload is cut)
    // and sets dataLength to the number stored. The type byte is left as it is.
    void setPayload(std::span<const std::uint8_t> bytes);

    std::uint8_t metaEventType = 0;
    std::uint8_t unused1 = 0;
    std::uint8_t unused2 = 0;
    std::uint8_t unused3 = 0;
    std::uint32_t dataLength = 0;
    MIDIRawDataExtension data{};
    DataAreaPointer ptr{&data};
};

// A record laid out as the platform's 32-bit count followed by data
// (`MIDIRawData` or `MusicEventUserData`) with room for 1024 data bytes. The
// platform type only keeps the two kinds apart; they behave the same.
template <class PlatformRecord>
struct LengthPrefixedRecordEx {
    static constexpr std::size_t dataOffset = 4;

    LengthPrefixedRecordEx() = default;

    // Copies the length and the first min(length, 1024) data bytes of a platform
    // record; reads no byte past 4 + length. The record keeps the full length.
    static LengthPrefixedRecordEx fromPlatform(const PlatformRecord& record);

    // The valid data bytes: the first min(length, 1024) of `data`.
    std::span<const std::uint8_t> payload() const;
    // Stores at most 1024 bytes from the start of `data` and sets length to the
    // number stored.
    void setPayload(std::span<const std::uint8_t> bytes);

    std::uint32_t length = 0;
    MIDIRawDataExtension data{};
    DataAreaPointer ptr{&data};
};

using MIDIRawDataEx = LengthPrefixedRecordEx<MIDIRawData>;
using MusicEventUserDataEx = LengthPrefixedRecordEx<MusicEventUserData>;
extern template struct LengthPrefixedRecordEx<MIDIRawData>;
extern template struct LengthPrefixedRecordEx<MusicEventUserData>;

// The first three fields of `MIDIPacket` with a 4-byte data area.
struct MIDIPacketEx {
    static constexpr std::size_t capacity = 4;
    static constexpr std::size_t dataOffset = 10;

    MIDIPacketEx() = default;
    // Takes the three fields as they come; a length above 4 is not corrected.
    MIDIPacketEx(MIDITimeStamp timeStamp, std::uint16_t length, std::array<std::uint8_t, capacity> data)
        : timeStamp(timeStamp), length(length), data(data) {}

    // The valid data bytes: the first min(length, 4) of `data`.
    std::span<const std::uint8_t> payload() const;
    // Stores at most 4 bytes (a longer payload is cut, so nothing is written past
    // the data area) and sets length to the number stored.
    void setPayload(std::span<const std::uint8_t> bytes);

    MIDITimeStamp timeStamp = 0;
    std::uint16_t length = 0;
    std::array<std::uint8_t, capacity> data{};
};

// Calls body once per byte of value, first to last.
void iterate(std::span<const std::uint8_t> value, const std::function<void(std::uint8_t)>& body);

// Plain bytes: a byte-for-byte copy is a complete copy.
static_assert(std::is_trivially_copyable_v<MIDIMetaEventEx> && std::is_standard_layout_v<MIDIMetaEventEx>);
static_assert(std::is_trivially_copyable_v<MIDIRawDataEx> && std::is_standard_layout_v<MIDIRawDataEx>);
static_assert(std::is_trivially_copyable_v<MIDIPacketEx> && std::is_standard_layout_v<MIDIPacketEx>);

static_assert(offsetof(MIDIMetaEventEx, metaEventType) == offsetof(MIDIMetaEvent, metaEventType));
static_assert(offsetof(MIDIMetaEventEx, unused1) == offsetof(MIDIMetaEvent, unused1));
static_assert(offsetof(MIDIMetaEventEx, unused2) == offsetof(MIDIMetaEvent, unused2));
static_assert(offsetof(MIDIMetaEventEx, unused3) == offsetof(MIDIMetaEvent, unused3));
static_assert(offsetof(MIDIMetaEventEx, dataLength) == offsetof(MIDIMetaEvent, dataLength));
static_assert(offsetof(MIDIMetaEventEx, data) == offsetof(MIDIMetaEvent, data));
static_assert(offsetof(MIDIMetaEventEx, data) == MIDIMetaEventEx::dataOffset);
static_assert(offsetof(MIDIMetaEventEx, ptr) == 1032);
static_assert(sizeof(MIDIMetaEventEx) == 1040 && alignof(MIDIMetaEventEx) == 8);

static_assert(offsetof(MIDIRawDataEx, length) == offsetof(MIDIRawData, length));
static_assert(offsetof(MIDIRawDataEx, data) == offsetof(MIDIRawData, data));
static_assert(offsetof(MIDIRawDataEx, data) == MIDIRawDataEx::dataOffset);
static_assert(offsetof(MIDIRawDataEx, ptr) == 1032);
static_assert(sizeof(MIDIRawDataEx) == 1040 && alignof(MIDIRawDataEx) == 8);
static_assert(offsetof(MusicEventUserDataEx, length) == offsetof(MusicEventUserData, length));
static_assert(offsetof(MusicEventUserDataEx, data) == offsetof(MusicEventUserData, data));
static_assert(sizeof(MusicEventUserDataEx) == sizeof(MIDIRawDataEx));

static_assert(offsetof(MIDIPacketEx, timeStamp) == offsetof(MIDIPacket, timeStamp));
static_assert(offsetof(MIDIPacketEx, length) == offsetof(MIDIPacket, length));
static_assert(offsetof(MIDIPacketEx, data) == offsetof(MIDIPacket, data));
static_assert(offsetof(MIDIPacketEx, data) == MIDIPacketEx::dataOffset);
static_assert(sizeof(MIDIPacketEx) == 16 && alignof(MIDIPacketEx) == 8);
