#include "midi/events/AUMIDIEventListSplitter.h"

#include "midi/model/MIDIConstants.h"

AUMIDIEventListSplitter::AUMIDIEventListSplitter() { tempListME.reserve(512); }

const AURenderEvent* AUMIDIEventListSplitter::splitRealtimeEventListHead(const AURenderEvent* allEvents,
                                                                         int instance) {
    if (!inRange(instance)) return nullptr;
    tempListME.clear();
    for (const AURenderEvent* ev = allEvents; ev; ev = ev->head.next) {
        const AUMIDIEvent* midi = RenderEventList::midiMessage(*ev);
        if (!midi) continue;
        const std::uint8_t s = midi->data[0];
        if (s < STATUS_NOTEOFF) continue;
        // The low bits of a system status byte are no channel: system messages
        // go to the -1 list only.
        const bool system = s >= STATUS_SYSEX;
        const int channel = s & 0x0F;
        if (system ? instance != -1 : (channel != instance || filters(static_cast<std::uint8_t>(channel)))) continue;
        tempListME.push_back(midi);
    }
    if (tempListME.empty()) return nullptr;

    RenderEventList built;
    for (const AUMIDIEvent* midi : tempListME) {
        AUMIDIEvent header = *midi;
        header.reserved = 0;
        built.append(header, RenderEventList::bytesOf(*midi), std::max<std::size_t>(midi->length, sizeof header.data));
    }
    tempListME.clear(); // the sources belong to the caller's list
    RenderEventList& slot = channelHeads[instance + 1];
    slot = std::move(built); // a list the caller did not release is freed here
    return slot.head();
}

void AUMIDIEventListSplitter::deallocateRealtimeEventListHead(int instance) {
    if (inRange(instance)) channelHeads[instance + 1].clear();
}

const AURenderEvent* AUMIDIEventListSplitter::channelHead(int instance) const {
    return inRange(instance) ? channelHeads[instance + 1].head() : nullptr;
}
