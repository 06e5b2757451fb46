#pragma once
// Event records copied out of the platform's memory into working copies, never
// past the size the platform reported: shared by the readers of music tracks.

#include "midi/model/MIDIRawDataExtension.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace eventrecords {

// A record copied out of the platform's memory, never past the size it reported.
template <class Record>
inline bool copyRecord(const void* data, std::uint32_t size, Record& out) {
    if (!data || size < sizeof(Record)) return false;
    std::memcpy(&out, data, sizeof(Record));
    return true;
}

// A length-prefixed record (raw data, user data) into its 1024-byte working copy.
template <class Ex>
inline bool copyLengthPrefixed(const void* data, std::uint32_t size, Ex& out) {
    if (!data || size < Ex::dataOffset) return false;
    std::memcpy(&out.length, data, sizeof out.length);
    const std::size_t available = size - Ex::dataOffset;
    const std::size_t n = std::min<std::size_t>({out.length, available, MIDIRawDataExtension::capacity});
    if (n) std::memcpy(out.data.bytes.data(), static_cast<const std::uint8_t*>(data) + Ex::dataOffset, n);
    return true;
}

// A meta record (type, data length, data) into its 1024-byte working copy.
inline bool copyMeta(const void* data, std::uint32_t size, MIDIMetaEventEx& out) {
    if (!data || size < MIDIMetaEventEx::dataOffset) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.metaEventType = bytes[0];
    std::memcpy(&out.dataLength, bytes + 4, sizeof out.dataLength);
    const std::size_t n =
        std::min<std::size_t>({out.dataLength, size - MIDIMetaEventEx::dataOffset, MIDIRawDataExtension::capacity});
    if (n) std::memcpy(out.data.bytes.data(), bytes + MIDIMetaEventEx::dataOffset, n);
    return true;
}

} // namespace eventrecords
