/*
 * Copies the payloads of the fixed-capacity records in and out, never past their data area.
 * Reading from a platform record goes field by field at the platform's offsets, and the data copy
 * is capped both by the length field and by the 1024-byte area. The stored length may exceed what
 * was copied, so payload() caps it again when it is read. setPayload cuts its input to the area
 * and stores the cut count as the new length.
 */
#include "midi/model/MIDIRawDataExtension.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies as many of `bytes` as fit into `area`; returns how many that was.
std::size_t fillArea(std::span<std::uint8_t> area, std::span<const std::uint8_t> bytes)
{
    // With 2000 bytes given to a 1024-byte area, 1024 are copied and 1024 is returned.
    const std::size_t count = std::min(area.size(), bytes.size());
    std::copy_n(bytes.begin(), count, area.begin());
    return count;
}

// The bytes of `area` that a length field covers, never more than the area.
std::span<const std::uint8_t> coveredPart(std::span<const std::uint8_t> area, std::uint64_t length)
{
    // A dataLength of 3000 yields all 1024 bytes of the area; a dataLength of 0 yields an empty
    // span.
    return area.first(static_cast<std::size_t>(std::min<std::uint64_t>(area.size(), length)));
}

// Platform records are only as long as their length field says, so they are read
// byte-wise at their offsets instead of being viewed as a whole record.
const std::uint8_t* bytesOf(const void* record) { return static_cast<const std::uint8_t*>(record); }

std::uint32_t readUInt32(const void* record, std::size_t offset)
{
    std::uint32_t value;
    // memcpy reads the four bytes wherever they lie, with no alignment demanded of the platform
    // memory.
    std::memcpy(&value, bytesOf(record) + offset, sizeof value);
    return value;
}

void readDataArea(MIDIRawDataExtension& area, const void* record, std::size_t offset, std::uint32_t length)
{
    // The record's area starts zeroed, so bytes past count stay zero.
    const std::size_t count = std::min<std::size_t>(length, MIDIRawDataExtension::capacity);
    std::memcpy(area.bytes.data(), bytesOf(record) + offset, count);
}

} // namespace

MIDIMetaEventEx MIDIMetaEventEx::fromPlatform(const MIDIMetaEvent& event)
{
    MIDIMetaEventEx record;
    record.metaEventType = bytesOf(&event)[offsetof(MIDIMetaEvent, metaEventType)];
    // dataLength is kept as read, even above 1024, while only the capped part is copied.
    record.dataLength = readUInt32(&event, offsetof(MIDIMetaEvent, dataLength));
    readDataArea(record.data, &event, offsetof(MIDIMetaEvent, data), record.dataLength);
    return record;
}

std::span<const std::uint8_t> MIDIMetaEventEx::payload() const
{
    return coveredPart(data.bytes, dataLength);
}

void MIDIMetaEventEx::setPayload(std::span<const std::uint8_t> bytes)
{
    // The stored count is at most 1024, so the cast to 32 bits keeps it unchanged.
    dataLength = static_cast<std::uint32_t>(fillArea(data.bytes, bytes));
}

template <class PlatformRecord>
LengthPrefixedRecordEx<PlatformRecord> LengthPrefixedRecordEx<PlatformRecord>::fromPlatform(const PlatformRecord& platform)
{
    LengthPrefixedRecordEx record;
    record.length = readUInt32(&platform, offsetof(PlatformRecord, length));
    readDataArea(record.data, &platform, offsetof(PlatformRecord, data), record.length);
    return record;
}

template <class PlatformRecord>
std::span<const std::uint8_t> LengthPrefixedRecordEx<PlatformRecord>::payload() const
{
    return coveredPart(data.bytes, length);
}

template <class PlatformRecord>
void LengthPrefixedRecordEx<PlatformRecord>::setPayload(std::span<const std::uint8_t> bytes)
{
    length = static_cast<std::uint32_t>(fillArea(data.bytes, bytes));
}

// These explicit instantiations supply the definitions that the header's extern template
// declarations refer to.
template struct LengthPrefixedRecordEx<MIDIRawData>;
template struct LengthPrefixedRecordEx<MusicEventUserData>;

std::span<const std::uint8_t> MIDIPacketEx::payload() const
{
    return coveredPart(data, length);
}

void MIDIPacketEx::setPayload(std::span<const std::uint8_t> bytes)
{
    // At most 4 bytes are stored, so the count fits the 16-bit length.
    length = static_cast<std::uint16_t>(fillArea(data, bytes));
}

void iterate(std::span<const std::uint8_t> value, const std::function<void(std::uint8_t)>& body)
{
    for (const std::uint8_t byte : value)
        body(byte);
}
