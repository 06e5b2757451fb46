#pragma once
// Takes one render-event list and returns its channel messages on enabled
// channels, shifted by an offset, as a new list ordered by sample time (equal
// times keep their input order). Render thread only; takes no lock.
//
// The returned list belongs to the sorter and stays valid until its next call
// (or deallocateRealtimeEventListHead()); readers never relink or free it.

#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/ChannelFilter.h"
#include "midi/events/RenderEventList.h"

#include <vector>

class AUMIDIEventListSorter : public ChannelFilter {
public:
    AUMIDIEventListSorter();

    // Never filled by the sorter itself.
    std::vector<AUMIDIEventExRef> specialEvents;

    const AURenderEvent* sortEvents(const AURenderEvent* event, std::int64_t offset = 0);
    void deallocateRealtimeEventListHead() { lastResult.clear(); }

private:
    struct Selected {
        const AUMIDIEvent* source;
        AUEventSampleTime time;
    };

    RenderEventList lastResult;
    std::vector<Selected> selected;
    std::vector<Selected> scratch;
};
