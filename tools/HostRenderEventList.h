#pragma once
// Turns the host's MIDI input into the render-event list of each buffer: one
// MIDI (or SysEx) render event per message, stamped with its absolute sample
// time, linked in time order. The parsed events are the render events: the list
// takes them over and only links them, on the main thread before the render call
// that reads them.

#include "tools/HostMIDIEvents.h"

#include <cstddef>

class HostRenderEventList {
public:
    explicit HostRenderEventList(HostMIDIEventList events);

    // The list for the buffer [startSample, startSample + frames), or null when no
    // event falls in it. Buffers are asked for in order; each call re-links only
    // its own events, so the list of the previous buffer is no longer valid.
    const AURenderEvent* eventsForBuffer(AUEventSampleTime startSample, AUAudioFrameCount frames);

    // Events at or after `sample` (not handed out yet).
    std::size_t eventsFrom(AUEventSampleTime sample) const;

private:
    HostMIDIEventList events_;
    std::size_t cursor_ = 0;
};
