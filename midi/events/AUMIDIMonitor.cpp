/*
 * Stores copies of incoming events and derives from them which notes are sounding and which
 * channels hold the sustain pedal. Changing operations run synchronously on the serial queue and
 * also take the lock, while getters take only the lock and return copies of the vectors. Every
 * added event passes through trackLocked, which adds or removes running-note entries; pedal-up
 * removes the held notes of its channel.
 */
#include "midi/events/AUMIDIMonitor.h"

#include "midi/model/MIDIConstants.h"

#include <algorithm>

namespace {
// Only the initial capacity for the running notes; the vector still grows past it.
constexpr std::size_t RUNNING_NOTES = 128;

std::uint8_t statusOf(const AUMIDIEvent& e) { return e.data[0]; }
std::uint8_t channelOf(const AUMIDIEvent& e) { return e.data[0] & 0x0F; }
} // namespace

AUMIDIMonitor::AUMIDIMonitor() {
    inputList_.reserve(MAXEVENTS);
    runningNotes_.reserve(RUNNING_NOTES);
    AUMIDIMonitor::reset();
}

void AUMIDIMonitor::clearLocked() {
    inputList_.clear();
    runningNotes_.clear();
    isSustained_.fill(false);
}

void AUMIDIMonitor::reset() {
    queue.sync([this] {
        std::lock_guard guard(lock);
        clearLocked();
    });
}

void AUMIDIMonitor::clearMonitoring() { AUMIDIMonitor::reset(); }

void AUMIDIMonitor::addMonitoring(const AUMIDIEventEx& event) {
    bool overfull = false;
    queue.sync([&] {
        const AUMIDIEvent header = event.event();
        auto copy = std::make_shared<AUMIDIEventEx>(header.eventType, event.array(), header.length,
                                                    header.eventSampleTime);
        std::lock_guard guard(lock);
        inputList_.push_back(copy);
        trackLocked(copy);
        overfull = static_cast<std::int64_t>(inputList_.size()) > MAXEVENTS;
    });
    // clearMonitoring runs only after the sync block has returned and the non-recursive mutex is
    // released, since it takes the queue and the lock itself; with MAXEVENTS 512, the 513th stored
    // event triggers it when autoClear is set.
    if (autoClear && overfull) clearMonitoring();
}

std::int64_t AUMIDIMonitor::getSize() {
    std::lock_guard guard(lock);
    return static_cast<std::int64_t>(inputList_.size());
}

std::vector<AUMIDIEventExRef> AUMIDIMonitor::getEvents() { return inputList(); }

AUMIDIEventExRef AUMIDIMonitor::popMonitoring() {
    AUMIDIEventExRef oldest;
    queue.sync([&] {
        std::lock_guard guard(lock);
        if (inputList_.empty()) return;
        oldest = inputList_.front();
        // Erasing the front shifts every remaining element, so a pop costs time linear in the
        // stored count.
        inputList_.erase(inputList_.begin());
    });
    return oldest;
}

void AUMIDIMonitor::sort() {
    queue.sync([this] {
        std::lock_guard guard(lock);
        std::stable_sort(inputList_.begin(), inputList_.end(), [](const auto& a, const auto& b) {
            return a->pEvent()->eventSampleTime < b->pEvent()->eventSampleTime;
        });
    });
}

// Public entry that takes the lock itself; callers already holding it use trackLocked.
void AUMIDIMonitor::trackEvents(const AUMIDIEventExRef& event) {
    std::lock_guard guard(lock);
    trackLocked(event);
}

// The order of tests matters: a sustain controller changes only the pedal state. While the pedal
// is down every note message, off or on, is added as sounding, so releases are kept until
// pedal-up. With it up, a Note On with velocity above 0 adds, and a Note Off or velocity-0 Note On
// removes one matching entry.
void AUMIDIMonitor::trackLocked(const AUMIDIEventExRef& event) {
    const AUMIDIEvent& e = *event->pEvent();
    const std::uint8_t channel = channelOf(e);
    if (isController(e, CONTROLLER_SUSTAIN)) {
        if (e.data[2] == 0) {
            isSustained_[channel] = false;
            // Pedal up: the notes it held on this channel stop sounding.
            const auto held = runningNotes_;
            for (const auto& note : held)
                if (channelOf(*note->pEvent()) == channel) removeNote(*note->pEvent());
        } else {
            isSustained_[channel] = true;
        }
    } else if (isSustained_[channel]) {
        if (isNote(e)) addNote(event);
    } else if (isNoteOn(e)) {
        addNote(event);
    } else if (isNoteOff(e)) {
        removeNote(e);
    }
}

void AUMIDIMonitor::addNote(const AUMIDIEventExRef& event) { runningNotes_.push_back(event); }

void AUMIDIMonitor::removeNote(const AUMIDIEvent& event) {
    // The same key on another channel is another note.
    const auto found = std::find_if(runningNotes_.begin(), runningNotes_.end(), [&](const AUMIDIEventExRef& note) {
        const AUMIDIEvent& n = *note->pEvent();
        return n.data[1] == event.data[1] && channelOf(n) == channelOf(event);
    });
    if (found != runningNotes_.end()) runningNotes_.erase(found);
}

std::int64_t AUMIDIMonitor::getRunningNotesCount() {
    std::lock_guard guard(lock);
    return static_cast<std::int64_t>(runningNotes_.size());
}

std::vector<AUMIDIEventExRef> AUMIDIMonitor::getRunningNotes() { return runningNotes(); }

std::vector<AUMIDIEventExRef> AUMIDIMonitor::inputList() {
    std::lock_guard guard(lock);
    return inputList_;
}

void AUMIDIMonitor::setInputList(std::vector<AUMIDIEventExRef> events) {
    std::lock_guard guard(lock);
    inputList_ = std::move(events);
}

std::vector<AUMIDIEventExRef> AUMIDIMonitor::runningNotes() {
    std::lock_guard guard(lock);
    return runningNotes_;
}

void AUMIDIMonitor::setRunningNotes(std::vector<AUMIDIEventExRef> notes) {
    std::lock_guard guard(lock);
    runningNotes_ = std::move(notes);
}

bool AUMIDIMonitor::isSustained(std::uint8_t channel) {
    std::lock_guard guard(lock);
    // Channels above 15 read as not sustained instead of indexing past the array.
    return channel < isSustained_.size() && isSustained_[channel];
}

bool AUMIDIMonitor::isNote(const AUMIDIEvent& event) {
    const std::uint8_t s = statusOf(event);
    // A range test on the whole status byte covers all 16 channels of the three kinds at once.
    return s >= STATUS_NOTEOFF && s < STATUS_CONTROLLER;
}

bool AUMIDIMonitor::isController(const AUMIDIEvent& event) { return (statusOf(event) & 0xF0) == STATUS_CONTROLLER; }

bool AUMIDIMonitor::isController(const AUMIDIEvent& event, std::uint8_t controller) {
    return isController(event) && event.data[1] == controller;
}

bool AUMIDIMonitor::isNoteOn(const AUMIDIEvent& event) {
    // A Note On with velocity 0 counts as a Note Off instead, which isNoteOff below matches.
    return (statusOf(event) & 0xF0) == STATUS_NOTEON && event.data[2] > 0;
}

bool AUMIDIMonitor::isNoteOff(const AUMIDIEvent& event) {
    const std::uint8_t kind = statusOf(event) & 0xF0;
    return kind == STATUS_NOTEOFF || (kind == STATUS_NOTEON && event.data[2] == 0);
}
