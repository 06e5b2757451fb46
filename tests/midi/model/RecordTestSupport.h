#pragma once
// What the record tests need to treat the meta, raw-data and user-data records
// alike: where their length field lies and how to build the memory of a platform
// record that is exactly as long as its length field says.

#include "midi/model/MIDIRawDataExtension.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace moqtest {

// The bytes a raw-data extension keeps at most.
constexpr std::size_t CAPACITY = MIDIRawDataExtension::capacity;

template <class Record> struct RecordTraits;

template <> struct RecordTraits<MIDIMetaEventEx> {
    using Platform = MIDIMetaEvent;
    static constexpr std::size_t lengthOffset = 4;
    static std::uint32_t length(const MIDIMetaEventEx& record) { return record.dataLength; }
    static void setLength(MIDIMetaEventEx& record, std::uint32_t length) { record.dataLength = length; }
    static std::uint32_t length(const MIDIMetaEvent& record) { return record.dataLength; }
};

template <class P> struct RecordTraits<LengthPrefixedRecordEx<P>> {
    using Platform = P;
    static constexpr std::size_t lengthOffset = 0;
    static std::uint32_t length(const LengthPrefixedRecordEx<P>& record) { return record.length; }
    static void setLength(LengthPrefixedRecordEx<P>& record, std::uint32_t length) { record.length = length; }
    static std::uint32_t length(const P& record) { return record.length; }
};

// n bytes that are never 0, so copied bytes stand out from the zero fill.
inline std::vector<std::uint8_t> pattern(std::size_t n)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
    return bytes;
}

// The memory of a platform record: header, then `data`, and not one byte more,
// so AddressSanitizer reports any read past it. Every header byte besides the
// length is 0xAA (for a meta event: its type and the reserved bytes).
template <class Record>
std::vector<std::uint8_t> platformMemory(std::uint32_t length, std::span<const std::uint8_t> data)
{
    std::vector<std::uint8_t> memory(Record::dataOffset + data.size(), 0xAA);
    std::memcpy(memory.data() + RecordTraits<Record>::lengthOffset, &length, sizeof length);
    std::copy(data.begin(), data.end(), memory.begin() + Record::dataOffset);
    return memory;
}

template <class Record>
const typename RecordTraits<Record>::Platform& asPlatform(const std::vector<std::uint8_t>& memory)
{
    return *reinterpret_cast<const typename RecordTraits<Record>::Platform*>(memory.data());
}

inline bool allZero(std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes)
        if (byte != 0)
            return false;
    return true;
}

inline std::vector<std::uint8_t> toVector(std::span<const std::uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

} // namespace moqtest
