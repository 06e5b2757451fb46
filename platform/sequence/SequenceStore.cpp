/*
 * Implements the storage behind sequence handles. Events copy their records into inline or heap
 * storage. Tracks keep their events in time order, either through insert or through a stable sort
 * after appending. A track's length comes from the ends of its events. Sequences create tracks and
 * point each one, the tempo track included, back at themselves through owner.
 */
#include "platform/sequence/SequenceStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace musicsequence {

StoredEvent::StoredEvent(MusicTimeStamp t, MusicEventType eventType, const void* record, std::uint32_t size)
    : time(t), type(eventType), size_(record ? size : 0), hasRecord_(record != nullptr) {
    if (!record || size_ == 0) return;
    // Heap storage is whole 64-bit words, which keeps the 8-byte alignment of the inline buffer: a
    // 20-byte record takes (20 + 7) / 8 = 3 words.
    if (size_ > INLINE_BYTES) heap_ = std::make_unique<std::uint64_t[]>((size_ + 7) / 8);
    std::memcpy(bytes(), record, size_);
}

StoredEvent::StoredEvent(const StoredEvent& other)
    : StoredEvent(other.time, other.type, other.hasRecord_ ? other.bytes() : nullptr, other.size_) {
    hasRecord_ = other.hasRecord_;
}

StoredEvent& StoredEvent::operator=(const StoredEvent& other) {
    // Copies into a temporary and move-assigns it, so the old heap buffer is released and the new
    // bytes take its place in one step.
    if (this != &other) *this = StoredEvent(other);
    return *this;
}

const std::uint8_t* StoredEvent::bytes() const {
    if (!hasRecord_) return nullptr;
    return heap_ ? reinterpret_cast<const std::uint8_t*>(heap_.get()) : inline_;
}

std::uint8_t* StoredEvent::bytes() {
    if (!hasRecord_) return nullptr;
    return heap_ ? reinterpret_cast<std::uint8_t*>(heap_.get()) : inline_;
}

MusicTimeStamp StoredEvent::end() const {
    if (type == kMusicEventType_MIDINoteMessage && size_ >= sizeof(MIDINoteMessage)) {
        float duration;
        std::memcpy(&duration, bytes() + offsetof(MIDINoteMessage, duration), sizeof duration);
        // A zero, negative or non-finite duration leaves the note an instant at its own time.
        if (std::isfinite(duration) && duration > 0.0f) return time + duration;
    }
    return time;
}

void TrackData::insert(StoredEvent event) {
    // An event in time order takes the fast path. An event with the same time as the last one also
    // goes at the end.
    if (events.empty() || events.back().time <= event.time) {
        events.push_back(std::move(event));
        return;
    }
    // upper_bound skips past equal times: inserting 1 into times 0, 1, 1, 2 lands at index 3.
    auto at = std::upper_bound(events.begin(), events.end(), event.time,
                               [](MusicTimeStamp t, const StoredEvent& e) { return t < e.time; });
    events.insert(at, std::move(event));
}

void TrackData::sortStable() {
    std::stable_sort(events.begin(), events.end(),
                     [](const StoredEvent& a, const StoredEvent& b) { return a.time < b.time; });
}

MusicTimeStamp TrackData::length() const {
    MusicTimeStamp end = explicitLength;
    for (const auto& e : events) end = std::max(end, e.end());
    return end;
}

SequenceData::SequenceData() : tempoTrack(std::make_shared<TrackData>()) { tempoTrack->owner = this; }

std::shared_ptr<TrackData> SequenceData::newTrack() {
    auto track = std::make_shared<TrackData>();
    track->owner = this;
    tracks.push_back(track);
    return track;
}

bool validTime(MusicTimeStamp time) { return std::isfinite(time) && time >= 0.0; }

} // namespace musicsequence
