#include "midi/events/MIDIInputRoom.h"

#include "midi/events/RenderEventList.h"
#include "midi/model/MIDIConstants.h"

#include <algorithm>
#include <limits>

MIDIInputRoom::MIDIInputRoom(std::size_t maxTimes) : maxTimes_(std::max<std::size_t>(maxTimes, 1)) {
    cycles_.reserve(maxTimes_);
}

void MIDIInputRoom::beginUnbounded() {
    bounded_ = false;
    cycles_.clear();
}

void MIDIInputRoom::begin(AUEventSampleTime start, AUAudioFrameCount frames, std::size_t slots, std::size_t taken,
                          bool oneCycle) {
    bounded_ = true;
    oneCycle_ = oneCycle;
    slots_ = slots;
    start_ = start;
    if (__builtin_add_overflow(start, static_cast<AUEventSampleTime>(frames), &end_))
        end_ = std::numeric_limits<AUEventSampleTime>::max();
    cycles_.clear();
    if (taken != 0) cycles_.push_back({start_, taken});
}

AUEventSampleTime MIDIInputRoom::cycleOf(AUEventSampleTime time) const {
    return oneCycle_ ? start_ : std::clamp(time, start_, end_);
}

std::vector<MIDIInputRoom::Cycle>::iterator MIDIInputRoom::find(AUEventSampleTime cycle) {
    return std::lower_bound(cycles_.begin(), cycles_.end(), cycle,
                            [](const Cycle& c, AUEventSampleTime t) { return c.time < t; });
}

std::vector<MIDIInputRoom::Cycle>::const_iterator MIDIInputRoom::find(AUEventSampleTime cycle) const {
    return std::lower_bound(cycles_.begin(), cycles_.end(), cycle,
                            [](const Cycle& c, AUEventSampleTime t) { return c.time < t; });
}

void MIDIInputRoom::addHostEvents(const AURenderEvent* events, std::size_t limit) {
    if (!bounded_) return;
    std::size_t counted = 0;
    for (const AURenderEvent* ev = events; ev && counted < limit; ev = ev->head.next) {
        const AUMIDIEvent* midi = RenderEventList::midiMessage(*ev);
        if (!midi || midi->length > 3) continue;
        const std::uint8_t status = RenderEventList::bytesOf(*midi)[0];
        if (status < STATUS_NOTEOFF || status >= STATUS_SYSEX) continue;
        ++counted;
        const AUEventSampleTime cycle = cycleOf(midi->eventSampleTime);
        // A host's list comes in time order: its cycles are appended at the end.
        if (!cycles_.empty() && cycles_.back().time == cycle) {
            ++cycles_.back().taken;
            continue;
        }
        auto at = find(cycle);
        if (at != cycles_.end() && at->time == cycle)
            ++at->taken;
        else if (cycles_.size() < maxTimes_)
            cycles_.insert(at, {cycle, 1});
        // Else more distinct times than the room was made for: a message at a time
        // not yet met is not counted, and a sender finds no room at that time either.
    }
}

std::optional<AUEventSampleTime> MIDIInputRoom::take(AUEventSampleTime time) {
    if (!bounded_) return time;
    AUEventSampleTime cycle = cycleOf(time);
    for (auto at = find(cycle);; ++at, ++cycle) {
        if (at == cycles_.end() || at->time != cycle) {
            if (slots_ == 0 || cycles_.size() == maxTimes_) return std::nullopt;
            cycles_.insert(at, {cycle, 1});
            break;
        }
        if (at->taken < slots_) {
            ++at->taken;
            break;
        }
        if (cycle == end_ || oneCycle_) return std::nullopt;
    }
    return cycle == cycleOf(time) ? time : cycle;
}

std::size_t MIDIInputRoom::freeAt(AUEventSampleTime time) const {
    if (!bounded_) return std::numeric_limits<std::size_t>::max();
    const AUEventSampleTime cycle = cycleOf(time);
    const auto at = find(cycle);
    const std::size_t taken = at != cycles_.end() && at->time == cycle ? at->taken : 0;
    return taken < slots_ ? slots_ - taken : 0;
}
