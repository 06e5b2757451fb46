#pragma once
// Divides one render-event list into per-instance lists: instance i (0..15)
// gets the channel messages of channel i that the filter lets through, in input
// order; instance -1 gets every system message. Render thread only; no lock.
//
// The list built for an instance stays valid until it is released with
// deallocateRealtimeEventListHead(instance) — or replaced by the next list built
// for the same instance — and is freed with the splitter at the latest.

#include "midi/events/ChannelFilter.h"
#include "midi/events/RenderEventList.h"

#include <array>
#include <vector>

class AUMIDIEventListSplitter : public ChannelFilter {
public:
    AUMIDIEventListSplitter();

    // The list of `instance` (-1..15) built from `allEvents`; null when it is
    // empty or the instance is out of range.
    const AURenderEvent* splitRealtimeEventListHead(const AURenderEvent* allEvents, int instance);
    // Frees the list last built for `instance` (-1..15); other values do nothing.
    void deallocateRealtimeEventListHead(int instance);

    // The list last built for `instance` and not yet released, or null.
    const AURenderEvent* channelHead(int instance) const;

private:
    static constexpr int NUMSAMPLERS = 16;
    static bool inRange(int instance) { return instance >= -1 && instance < NUMSAMPLERS; }

    std::vector<const AUMIDIEvent*> tempListME;
    // Index instance + 1: the system-message list first, then channels 0..15.
    std::array<RenderEventList, NUMSAMPLERS + 1> channelHeads;
};
