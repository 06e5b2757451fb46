/*
 * Copies the channel messages of one list that pass the channel filter into a list the sorter
 * owns. Each copy is stamped with its time plus the offset and ordered by that time, with equal
 * times kept in input order. Each call first frees the previous result, so only one list is alive
 * at a time.
 */
#include "midi/events/AUMIDIEventListSorter.h"

#include "midi/model/MIDIConstants.h"
#include "midi/events/StableTimeSort.h"

namespace {
constexpr std::size_t USUAL_EVENTS = 512;
} // namespace

AUMIDIEventListSorter::AUMIDIEventListSorter() {
    selected.reserve(USUAL_EVENTS);
    scratch.resize(USUAL_EVENTS);
}

const AURenderEvent* AUMIDIEventListSorter::sortEvents(const AURenderEvent* event, std::int64_t offset) {
    deallocateRealtimeEventListHead();
    selected.clear();
    for (const AURenderEvent* ev = event; ev; ev = ev->head.next) {
        const AUMIDIEvent* midi = RenderEventList::midiMessage(*ev);
        if (!midi) continue;
        const std::uint8_t s = midi->data[0];
        // Status bytes below Note Off are data bytes and those from SysEx up are system messages;
        // neither has a channel to filter, so both are skipped.
        if (s < STATUS_NOTEOFF || s >= STATUS_SYSEX || filters(s & 0x0F)) continue;
        selected.push_back({midi, midi->eventSampleTime + offset});
    }
    if (selected.empty()) return nullptr;

    stableSortByTime(selected, scratch, [](const Selected& e) { return e.time; });
    for (const Selected& e : selected) {
        AUMIDIEvent header = *e.source;
        header.eventSampleTime = e.time;
        lastResult.append(header, RenderEventList::bytesOf(*e.source),
                          std::max<std::size_t>(e.source->length, sizeof header.data));
    }
    selected.clear(); // the sources belong to the caller's list
    return lastResult.head();
}
