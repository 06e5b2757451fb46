#pragma once
// The render block's pool of scratch events: a ring of MAXEVENTS events with
// room for MAXBYTES bytes each, all built up front, so that inspecting an event
// on the render thread needs no allocation. Render thread only.

#include "midi/events/AUMIDIEventEx.h"

#include <vector>

class AUMIDIEventStack {
public:
    static constexpr std::int64_t MAXEVENTS = 512;

    AUMIDIEventStack();

    // The next slot of the ring; a slot comes round again MAXEVENTS calls later.
    const AUMIDIEventExRef& next();

private:
    std::vector<AUMIDIEventExRef> items;
    std::int64_t currentIndex = 0;
};
