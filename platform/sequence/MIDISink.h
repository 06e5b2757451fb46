#pragma once
// Where a playing music player sends a track's MIDI messages. The player calls
// receive() on its playback thread, one message at a time in time order; an
// implementation shared with other threads guards its own state.

#include <cstdint>

class MIDISink {
public:
    virtual ~MIDISink() = default;
    // One complete message (status byte first, `length` bytes) due at `beat`,
    // the sequence position it belongs to.
    virtual void receive(double beat, const std::uint8_t* bytes, std::uint32_t length) = 0;
};
