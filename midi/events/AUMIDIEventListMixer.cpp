/*
 * Merges two render-event lists into one time-ordered list held by lastResult. mixEvents counts
 * the second list's channel messages so the first list leaves them room, then collect walks each
 * list, skipping filtered channels, split-off notes and events on the wrong side of an optional
 * lead time, and records pointers with shifted times and mapped velocities. System messages are
 * copied into pooled records by keepSpecial. The collected entries are sorted stably by time and
 * copied into lastResult, and reportDrops prints what did not fit. Collected entries point into
 * the callers' lists, so they are valid only within one call.
 */
#include "midi/events/AUMIDIEventListMixer.h"

#include "support/ConsoleLine.h"
#include "midi/model/MIDIConstants.h"
#include "midi/events/StableTimeSort.h"

#include <algorithm>

// All buffers are sized up front, and reset then fills the velocity and note tables.
AUMIDIEventListMixer::AUMIDIEventListMixer() {
    collected.reserve(MAX_EVENTS);
    scratch.resize(MAX_EVENTS);
    specialEvents.reserve(MAX_SPECIAL_EVENTS);
    lastResult.reserve(MAX_EVENTS, LONG_EVENT_BYTES);
    reset();
}

void AUMIDIEventListMixer::reset() {
    ChannelFilter::reset();
    // Each velocity maps to itself; entry 0 is set to 1 but collect never reads it, since it maps
    // only 1 to 127.
    for (std::size_t i = 0; i < velocities.size(); ++i) velocities[i] = static_cast<std::uint8_t>(i);
    velocities[0] = 1;
    notes.clear();
    notes.shrink_to_fit();
    // All 128 notes are kept, so no note is split off.
    for (int n = 0; n < 128; ++n) notes.push_back(static_cast<std::uint8_t>(n));
}

void AUMIDIEventListMixer::makeNoteFilter(std::int64_t channels, std::int64_t index) {
    notes.clear();
    notes.shrink_to_fit();
    if (channels < 1) return; // a step below 1 selects no note (and must not divide by zero)
    // The step is counted from i, not from the note: with channels 2 and index 1 the notes kept
    // are 1, 3 and so on up to 127; with index -3 they start at note 1 (i = 4).
    for (std::int64_t i = 0; i < 128; ++i) {
        const std::int64_t n = i + index;
        if (n > 127) break;
        if (n < 0) continue; // no such note
        if (i % channels == 0) notes.push_back(static_cast<std::uint8_t>(n));
    }
}

bool AUMIDIEventListMixer::noteIsSplitOff(std::uint8_t note) const {
    // A linear search; true when the note is not in the kept list.
    return std::find(notes.begin(), notes.end(), note) == notes.end();
}

void AUMIDIEventListMixer::collect(const AURenderEvent* list, std::int64_t offset, bool fromHost, bool noteSplit,
                                   std::size_t limit, std::optional<std::pair<AUEventSampleTime, bool>> lead) {
    for (const AURenderEvent* ev = list; ev; ev = ev->head.next) {
        const AUMIDIEvent* midi = RenderEventList::midiMessage(*ev);
        if (!midi) continue;
        // With a lead, an event stays only if "shifted time ≤ first" equals second: true keeps
        // events at or before that time, false keeps the ones after it.
        if (lead && (midi->eventSampleTime + offset <= lead->first) != lead->second) continue;
        const std::uint8_t* bytes = RenderEventList::bytesOf(*midi);
        const std::uint8_t s = bytes[0];
        // Bytes below STATUS_NOTEOFF are data bytes, with no status of their own.
        if (s < STATUS_NOTEOFF) continue;
        // These bypass the channel filter, the note split and the limit.
        if (s >= STATUS_SYSEX) {
            keepSpecial(*midi);
            continue;
        }
        const std::uint8_t channel = s & 0x0F;
        const std::uint8_t kind = s & 0xF0;
        const std::uint8_t d1 = midi->data[1];
        // A true result means the channel is filtered out.
        if (filters(channel)) {
            // The host may always silence a muted channel.
            const bool panic = kind == STATUS_CONTROLLER &&
                               (d1 == CONTROLLER_NOTES_OFF || d1 == CONTROLLER_SOUNDS_OFF ||
                                d1 == CONTROLLER_RESET_CONTROLLERS);
            if (!fromHost || !panic) continue;
        }
        // d1 is the note number of note-ons and note-offs.
        if (noteSplit && (kind == STATUS_NOTEON || kind == STATUS_NOTEOFF) && noteIsSplitOff(d1)) continue;
        int velocity = -1;
        const std::uint8_t v = midi->data[2];
        // -1 keeps the source's byte. Only a full note-on with a velocity from 1 to 127 is
        // remapped; a note-on with velocity 0 is left as it is.
        if (kind == STATUS_NOTEON && midi->length >= 3 && v >= 1 && v <= 127) {
            velocity = velocities[v];
            if (fromHost && velocity == 0)
                ConsoleLine("AUMIDIEvents::mixEvents() : WARNING: An ON velocity was mapped to zero!").write();
        }
        // limit counts everything collected so far, including earlier lists.
        if (collected.size() >= limit) {
            ++dropped;
            continue;
        }
        collected.push_back({midi, midi->eventSampleTime + offset, velocity});
    }
}

// A pool record takes the message: the pool's ring holds MAX_SPECIAL_EVENTS of
// them, so none is handed out twice in one call.
void AUMIDIEventListMixer::keepSpecial(const AUMIDIEvent& midi) {
    if (midi.length > AUMIDIEventEx::MAXBYTES) {
        // Dropped for its length, however much room is left: its own line says so.
        ++tooLong;
        longest = std::max<std::int64_t>(longest, midi.length);
        return;
    }
    if (specialEvents.size() == MAX_SPECIAL_EVENTS) {
        ++dropped;
        return;
    }
    // A ring record is reused, and its previous contents are overwritten.
    const AUMIDIEventExRef& record = specialPool.next();
    record->InitializeWith(midi);
    record->pEvent()->next = nullptr; // the host's list is not the record's
    specialEvents.push_back(record);
}

void AUMIDIEventListMixer::reportDrops() {
    dropLine.report(dropped, "AUMIDIEventListMixer: the events of a render call were too many: ",
                    " event was dropped.", " events were dropped.");
    // tooLong and longest are reset only after their line is printed.
    if (tooLong == 0) return;
    const auto room = static_cast<std::int64_t>(AUMIDIEventEx::MAXBYTES);
    if (tooLong == 1)
        (ConsoleLine("AUMIDIEventListMixer: a system-exclusive message of ")
         << longest << " bytes was dropped: it is longer than the " << room << " bytes a render call passes on.")
            .write();
    else
        (ConsoleLine("AUMIDIEventListMixer: ")
         << tooLong << " system-exclusive messages of up to " << longest
         << " bytes were dropped: they are longer than the " << room << " bytes a render call passes on.")
            .write();
    tooLong = 0;
    longest = 0;
}

const AURenderEvent* AUMIDIEventListMixer::mixEvents(const AURenderEvent* ev1, const AURenderEvent* ev2,
                                                     std::int64_t offset1, std::int64_t offset2, bool noteSplit,
                                                     std::optional<AUEventSampleTime> secondLeadsUpTo) {
    // The special events and the collected entries from the previous call are cleared here.
    deallocateRealtimeEventListHead();
    specialEvents.clear();
    collected.clear();
    // The second list's channel messages are counted first, so the first list's
    // leave them their room.
    std::size_t second = 0;
    // The count stops at MAX_EVENTS, and it includes events that the filters will later skip.
    for (const AURenderEvent* ev = ev2; ev && second < MAX_EVENTS; ev = ev->head.next)
        if (const AUMIDIEvent* midi = RenderEventList::midiMessage(*ev);
            midi && RenderEventList::bytesOf(*midi)[0] >= STATUS_NOTEOFF &&
            RenderEventList::bytesOf(*midi)[0] < STATUS_SYSEX)
            ++second;
    if (secondLeadsUpTo) {
        // Collected first, so the stable sort keeps them ahead at equal times.
        collect(ev2, offset2, false, noteSplit, MAX_EVENTS, std::pair(*secondLeadsUpTo, true));
        // The second list's leading events already hold part of its reserved room, so only the
        // rest is withheld: were MAX_EVENTS 64 and second 10, with 4 leading, the host may fill up
        // to 58 in total, leaving 6.
        collect(ev1, offset1, true, noteSplit, MAX_EVENTS - second + collected.size());
        collect(ev2, offset2, false, noteSplit, MAX_EVENTS, std::pair(*secondLeadsUpTo, false));
    } else {
        collect(ev1, offset1, true, noteSplit, MAX_EVENTS - second);
        collect(ev2, offset2, false, noteSplit, MAX_EVENTS);
    }
    // Without any channel message the result is null, even if special events were kept.
    if (collected.empty()) {
        reportDrops();
        return nullptr;
    }

    // scratch is preallocated. At equal times collection order stands: the second list's leading
    // events, then the host's, then the rest; without a lead, the host's events come first.
    stableSortByTime(collected, scratch, [](const Collected& c) { return c.time; });
    for (const Collected& c : collected) {
        // A fresh header, so next, cable and reserved start at zero; only the shifted time, type
        // and length are taken over.
        AUMIDIEvent header{};
        header.eventSampleTime = c.time;
        header.eventType = c.source->eventType;
        header.length = c.source->length;
        AUMIDIEvent* node = lastResult.append(header, RenderEventList::bytesOf(*c.source), c.source->length);
        if (!node) ++dropped; // a channel message too long for a node of the list's room
        else if (c.velocity >= 0) node->data[2] = static_cast<std::uint8_t>(c.velocity);
    }
    // No pointer into the callers' lists is kept beyond this call.
    collected.clear(); // the sources belong to the callers' lists
    reportDrops();
    // The list lives in lastResult, which the next call rebuilds.
    return lastResult.head();
}
