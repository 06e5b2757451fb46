#pragma once
// Reads a Standard MIDI File (formats 0, 1 and 2) into a sequence's tracks.
// The bytes are outside input: every read is bounds-checked, memory grows only
// with what the file really holds, and every violation is a status. Nothing of
// the sequence changes unless the whole file was read.

#include "platform/sequence/SequenceStore.h"

#include <cstddef>
#include <cstdint>

namespace musicsequence {

class SMFReader {
public:
    // kAudioFileInvalidFileError for a malformed file; noErr once `into` holds the
    // file's tracks (its numbered tracks replaced, its tempo track refilled).
    static OSStatus read(const std::uint8_t* bytes, std::size_t size, MusicSequenceLoadFlags flags,
                         SequenceData& into);
};

} // namespace musicsequence
