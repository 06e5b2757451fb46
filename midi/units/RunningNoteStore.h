#pragma once
// The notes a file player has sent and not yet ended, kept by value in storage
// of fixed size so that the render thread tracks them without the heap or a
// lock. Other threads read a published copy: the render thread refreshes it only
// when it gets the copy's lock at once (try_lock), so a reader can delay the
// copy by a render call but never the render thread.
//
// Threads: track(), clear(), forEach() and publish() on the render thread (or
// while none renders); snapshot() and count() on any thread.

#include "platform/audio/RenderTypes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

class RunningNoteStore {
public:
    // More sounding notes than this are not tracked (and get no note-off at a stop).
    static constexpr std::size_t CAPACITY = 512;

    // Note-on starts a note, note-off ends the first of its key and channel; with
    // the channel's sustain pedal down every note event counts as sounding, and
    // the pedal's release ends all of the channel's notes.
    void track(const AUMIDIEvent& event);
    void clear();
    bool empty() const { return count_ == 0; }
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (std::size_t i = 0; i < count_; ++i) visit(notes_[i]);
    }
    // Hands the notes, oldest first, to `visit` until it answers false, and forgets
    // those it took; the number taken.
    template <class Visit>
    std::size_t takeFront(Visit&& visit) {
        std::size_t taken = 0;
        while (taken < count_ && visit(notes_[taken])) ++taken;
        if (taken == 0) return 0;
        std::copy(notes_.begin() + static_cast<std::ptrdiff_t>(taken),
                  notes_.begin() + static_cast<std::ptrdiff_t>(count_), notes_.begin());
        count_ -= taken;
        changed_ = true;
        return taken;
    }
    // Copies the notes for other threads when nobody reads them at the moment;
    // otherwise the next call tries again.
    void publish();

    std::vector<AUMIDIEvent> snapshot() const;
    std::size_t count() const;

private:
    void removeAt(std::size_t index);

    std::array<AUMIDIEvent, CAPACITY> notes_{};
    std::size_t count_ = 0;
    std::array<bool, 16> sustained_{};
    bool changed_ = false;

    mutable std::mutex publishedLock_;
    std::array<AUMIDIEvent, CAPACITY> published_{};
    std::size_t publishedCount_ = 0;
};
