#pragma once
// What the music-sequence handles point at: sequences owning their tracks,
// tracks holding their events sorted by time, iterators holding a position.
// Internal to the sequence layer; callers use MusicSequence.h.

#include "platform/sequence/MIDISink.h"
#include "platform/sequence/MusicSequence.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace musicsequence {

// One event: time, type and a copy of its record. Records up to 16 bytes (notes,
// channel messages, tempos, short metas) live inside the event; longer ones on
// the heap. Storage is 8-byte aligned, so a record read through the pointer has
// its fields at their natural alignment. A record may also be absent (null).
class StoredEvent {
public:
    StoredEvent() = default;
    StoredEvent(MusicTimeStamp time, MusicEventType type, const void* record, std::uint32_t size);
    StoredEvent(const StoredEvent& other);
    StoredEvent& operator=(const StoredEvent& other);
    StoredEvent(StoredEvent&&) noexcept = default;
    StoredEvent& operator=(StoredEvent&&) noexcept = default;

    MusicTimeStamp time = 0.0;
    MusicEventType type = kMusicEventType_NULL;

    std::uint32_t size() const { return size_; }
    bool hasRecord() const { return hasRecord_; }
    const std::uint8_t* bytes() const;
    std::uint8_t* bytes();
    // Where the event stops sounding: a note lasts its duration, others are instants.
    MusicTimeStamp end() const;

private:
    static constexpr std::uint32_t INLINE_BYTES = 16;
    std::uint32_t size_ = 0;
    bool hasRecord_ = false;
    alignas(8) std::uint8_t inline_[INLINE_BYTES] = {};
    std::unique_ptr<std::uint64_t[]> heap_;
};

class SequenceData;

class TrackData {
public:
    SequenceData* owner = nullptr; // null once the track was disposed of
    std::vector<StoredEvent> events;

    MusicTrackLoopInfo loopInfo{0.0, 0};
    MusicTimeStamp offsetTime = 0.0;
    Boolean muted = 0;
    Boolean soloed = 0;
    Boolean automatedParameters = 0;
    MusicTimeStamp explicitLength = 0.0;
    // Where a music player sends the track's messages; none: the sequence's default.
    std::shared_ptr<MIDISink> destination;

    // Inserts after every event of the same time.
    void insert(StoredEvent event);
    // Sorts events appended out of order; equal times keep their append order.
    void sortStable();
    // The larger of the explicit length and the end of the last sounding event.
    MusicTimeStamp length() const;
};

class SequenceData {
public:
    SequenceData();
    std::shared_ptr<TrackData> tempoTrack;
    std::vector<std::shared_ptr<TrackData>> tracks;
    std::int16_t resolution = 480;
    // The file's ticks a beat as it gave them: the resolution rounded them for a file
    // with SMPTE timing (12.5 for 25 frames a second of one tick each).
    double ticksPerBeat = 480.0;
    // Atomic: a playing music player looks at it from its playback thread.
    std::atomic<bool> disposed{false};
    // Where tracks without a destination of their own send; none: nowhere.
    std::shared_ptr<MIDISink> defaultDestination;

    std::shared_ptr<TrackData> newTrack();
};

class IteratorData {
public:
    std::weak_ptr<TrackData> track;
    std::size_t index = 0;
    bool disposed = false;
};

bool validTime(MusicTimeStamp time);

} // namespace musicsequence

// Reaches inside the handles; for the layer's own sources only.
struct MusicSequenceAccess {
    static const std::shared_ptr<musicsequence::SequenceData>& data(const MusicSequence& s) { return s.data_; }
    static MusicSequence make(std::shared_ptr<musicsequence::SequenceData> data) {
        MusicSequence s;
        s.data_ = std::move(data);
        return s;
    }
    static std::shared_ptr<musicsequence::TrackData> lock(const MusicTrack& t) { return t.data_.lock(); }
    static MusicTrack make(const std::shared_ptr<musicsequence::TrackData>& data) {
        MusicTrack t;
        t.data_ = data;
        t.set_ = true;
        return t;
    }
    static const std::shared_ptr<musicsequence::IteratorData>& data(const MusicEventIterator& i) { return i.data_; }
    static MusicEventIterator make(std::shared_ptr<musicsequence::IteratorData> data) {
        MusicEventIterator i;
        i.data_ = std::move(data);
        return i;
    }
};
