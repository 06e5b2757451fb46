/*
 * Keeps sounding notes in a fixed array, oldest first: track adds and removes entries from note
 * and pedal events, removals close gaps in order, and publish copies the array under a try-lock
 * for snapshot and count.
 */
#include "midi/units/RunningNoteStore.h"

#include "midi/model/MIDIConstants.h"

#include <algorithm>

void RunningNoteStore::track(const AUMIDIEvent& event) {
    const std::uint8_t status = event.data[0];
    const std::uint8_t kind = status & 0xF0;
    const std::uint8_t channel = status & 0x0F;
    // Any status from note-off up to but not including controller, on any channel; with the pedal
    // down all of these are stored, note-offs included.
    const bool noteKind = status >= STATUS_NOTEOFF && status < STATUS_CONTROLLER;
    const bool on = kind == STATUS_NOTEON && event.data[2] > 0;
    const bool off = kind == STATUS_NOTEOFF || (kind == STATUS_NOTEON && event.data[2] == 0);
    // Any nonzero value presses the pedal; a release drops every entry of the channel, so five
    // notes with two on channel 3 leave three.
    if (kind == STATUS_CONTROLLER && event.data[1] == CONTROLLER_SUSTAIN) {
        sustained_[channel] = event.data[2] != 0;
        if (!sustained_[channel]) {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < count_; ++i)
                if ((notes_[i].data[0] & 0x0F) != channel) notes_[kept++] = notes_[i];
            changed_ = changed_ || kept != count_;
            count_ = kept;
        }
        return;
    }
    if ((sustained_[channel] && noteKind) || (!sustained_[channel] && on)) {
        if (count_ == CAPACITY) return;
        notes_[count_] = event;
        notes_[count_].next = nullptr;
        ++count_;
        changed_ = true;
        return;
    }
    if (!sustained_[channel] && off) {
        // Ends only the oldest entry of this key and channel: two note-ons of one key need two
        // note-offs.
        for (std::size_t i = 0; i < count_; ++i) {
            if (notes_[i].data[1] == event.data[1] && (notes_[i].data[0] & 0x0F) == channel) {
                removeAt(i);
                return;
            }
        }
    }
}

void RunningNoteStore::removeAt(std::size_t index) {
    std::copy(notes_.begin() + static_cast<std::ptrdiff_t>(index) + 1,
              notes_.begin() + static_cast<std::ptrdiff_t>(count_), notes_.begin() + static_cast<std::ptrdiff_t>(index));
    --count_;
    changed_ = true;
}

void RunningNoteStore::clear() {
    changed_ = changed_ || count_ != 0;
    count_ = 0;
    sustained_.fill(false);
}

void RunningNoteStore::publish() {
    if (!changed_) return;
    // A reader holding the lock makes this return with changed_ still set, so the next call
    // copies.
    std::unique_lock lock(publishedLock_, std::try_to_lock);
    if (!lock) return;
    std::copy_n(notes_.begin(), count_, published_.begin());
    publishedCount_ = count_;
    changed_ = false;
}

std::vector<AUMIDIEvent> RunningNoteStore::snapshot() const {
    std::lock_guard lock(publishedLock_);
    return {published_.begin(), published_.begin() + static_cast<std::ptrdiff_t>(publishedCount_)};
}

std::size_t RunningNoteStore::count() const {
    std::lock_guard lock(publishedLock_);
    return publishedCount_;
}
