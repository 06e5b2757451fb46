/*
 * Counts, per sample time of one render call, the script input slots the host's and a sender's
 * messages have taken, in a vector of cycles kept sorted by time. begin() resets the count for a
 * bounded call, and addHostEvents() records the host first. take() and takeAtEnd() then place the
 * sender's messages in what is left. A call's refusal with nothing placed becomes displace_ in the
 * next, letting that call's start overfill.
 */
#include "midi/events/MIDIInputRoom.h"

#include "midi/events/RenderEventList.h"
#include "midi/model/MIDIConstants.h"

#include <algorithm>
#include <limits>

// At least one time, so a zero argument still leaves room for one cycle.
MIDIInputRoom::MIDIInputRoom(std::size_t maxTimes) : maxTimes_(std::max<std::size_t>(maxTimes, 1)) {
    cycles_.reserve(maxTimes_);
}

void MIDIInputRoom::beginUnbounded() {
    bounded_ = false;
    refused_ = false;
    displace_ = false;
    leads_ = false;
    placed_ = 0;
    cycles_.clear();
}

void MIDIInputRoom::begin(AUEventSampleTime start, AUAudioFrameCount frames, std::size_t slots, std::size_t taken,
                          bool oneCycle) {
    bounded_ = true;
    oneCycle_ = oneCycle;
    slots_ = slots;
    start_ = start;
    // displace_ holds only when the previous call refused a message and placed none; refused_ and
    // placed_ then restart for this call.
    displace_ = refused_ && placed_ == 0;
    refused_ = false;
    leads_ = false;
    placed_ = 0;
    // A start near the top of the range saturates the end instead of wrapping.
    if (__builtin_add_overflow(start, static_cast<AUEventSampleTime>(frames), &end_))
        end_ = std::numeric_limits<AUEventSampleTime>::max();
    cycles_.clear();
    if (taken != 0) cycles_.push_back({start_, taken});
}

AUEventSampleTime MIDIInputRoom::cycleOf(AUEventSampleTime time) const {
    // With a bound, earlier times map to the start and later ones to the end, or with oneCycle
    // every time maps to the start. E.g. start 100 with 64 frames: 90 becomes 100, 130 stays 130
    // and 200 becomes 164.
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
        // Messages longer than three bytes or outside the channel status range take no slot and do
        // not count toward limit.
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

bool MIDIInputRoom::takeIn(std::vector<Cycle>::iterator at, AUEventSampleTime cycle, bool overfill) {
    if (at != cycles_.end() && at->time == cycle) {
        if (at->taken >= slots_ && !overfill) return false;
        ++at->taken;
    } else {
        // cycles_ is reserved to maxTimes_ and never grows past it, so this insert does not
        // reallocate.
        if ((slots_ == 0 && !overfill) || cycles_.size() == maxTimes_) return false;
        cycles_.insert(at, {cycle, 1});
    }
    ++placed_;
    return true;
}

std::optional<AUEventSampleTime> MIDIInputRoom::take(AUEventSampleTime time) {
    if (!bounded_) return time;
    const AUEventSampleTime own = cycleOf(time);
    // The cycle at the call's end meets the next call's host messages: not this call's.
    const AUEventSampleTime last = oneCycle_ ? start_ : end_ - 1;
    if (own <= last) {
        AUEventSampleTime cycle = own;
        // Walks forward one sample at a time while `at` tracks the first cycle not before the
        // current one. E.g. with 2 slots and cycles 100:2 and 101:2, a message due at 100 is
        // refused at 100 and 101 and placed at 102 when the vector has room.
        for (auto at = find(cycle); cycle <= last; ++cycle) {
            while (at != cycles_.end() && at->time < cycle) ++at;
            if (takeIn(at, cycle, false)) return cycle == own ? time : cycle;
            if (at == cycles_.end() || at->time != cycle) break; // no new time fits either
        }
    }
    // Refused all through the last call: its leftovers take their place at the start.
    if (displace_ && own == start_ && own <= last && takeIn(find(own), own, true)) {
        leads_ = true;
        return time;
    }
    refused_ = true;
    return std::nullopt;
}

std::optional<AUEventSampleTime> MIDIInputRoom::takeAtEnd(AUEventSampleTime end) {
    if (!bounded_) return end;
    // The end cycle lies past the last cycle take() fills, so only host messages clamped there and
    // these share the slots the next call's first cycle keeps.
    const AUEventSampleTime cycle = oneCycle_ ? start_ : end_;
    if (takeIn(find(cycle), cycle, false)) return cycle;
    if (displace_ && start_ < end_ && takeIn(find(start_), start_, true)) {
        leads_ = true;
        return start_;
    }
    refused_ = true;
    return std::nullopt;
}

std::size_t MIDIInputRoom::freeAt(AUEventSampleTime time) const {
    // An unbounded call has no limit, so the largest size_t stands for any number.
    if (!bounded_) return std::numeric_limits<std::size_t>::max();
    const AUEventSampleTime cycle = cycleOf(time);
    const auto at = find(cycle);
    const std::size_t taken = at != cycles_.end() && at->time == cycle ? at->taken : 0;
    return taken < slots_ ? slots_ - taken : 0;
}
