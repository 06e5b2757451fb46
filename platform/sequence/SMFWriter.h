#pragma once
// Writes a sequence as a format-1 Standard MIDI File: the tempo track first,
// then every numbered track, empty ones too. No running status.

#include "platform/sequence/SequenceStore.h"

#include <cstdint>
#include <vector>

namespace musicsequence {

class SMFWriter {
public:
    // `division` ticks per beat (0 means 480). paramErr when the file cannot hold
    // the sequence: a negative division, a position, a gap between events or a
    // track end beyond what a delta time can express, more than 65,535 tracks.
    // A note-on whose velocity would be 0 is written with velocity 1, so that
    // it stays a note.
    static OSStatus write(const SequenceData& sequence, std::int16_t division, std::vector<std::uint8_t>& out);
};

} // namespace musicsequence
