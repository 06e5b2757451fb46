// Payload bytes of meta, system-exclusive and user records copied into nodes.

#include "midi/sequence/MIDISequence.h"

#include <algorithm>

namespace {

template <class Record>
void appendPayload(const Record& source, std::uint32_t count, UserEvent& dest) {
    // The copy stops at the record's fixed capacity whatever count says. Bytes go after any that
    // dest already holds, so a second call on the same node doubles its payload.
    const std::size_t n = std::min<std::size_t>(count, MIDIRawDataExtension::capacity);
    for (std::size_t i = 0; i < n; ++i) dest.data.push_back(source.data.bytes[i]);
}

} // namespace

void MIDISequence::fillMetaData(const MIDIMetaEventEx& source, MetaEvent& dest) {
    appendPayload(source, source.dataLength, dest);
}

void MIDISequence::fillSysExData(const MIDIRawDataEx& source, SystemExclusiveEvent& dest) {
    // A system-exclusive node takes the user-node path, with the record's length field as its byte
    // count.
    appendPayload(source, source.length, dest);
}

void MIDISequence::fillUserData(const MusicEventUserDataEx& source, UserEvent& dest) {
    appendPayload(source, source.length, dest);
}
