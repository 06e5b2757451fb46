// Event iterators: a position on a track, checked against the track on every
// call, so events added or removed behind the iterator's back never make it
// read outside the track.

#include "platform/sequence/MusicSequence.h"

#include "platform/sequence/MusicSequenceTestHooks.h"
#include "platform/sequence/SequenceCalls.h"

using musicsequence::injectedFailure;
using musicsequence::IteratorData;
using musicsequence::TrackData;

namespace {

// The iterator and its track, or the status that says why there is none (an
// injected failure of `function` first).
OSStatus liveIterator(const char* function, const MusicEventIterator& handle, IteratorData*& iterator,
                      std::shared_ptr<TrackData>& track) {
    // A nonzero status from injectedFailure for this function name is returned before the handle
    // is looked at, so a test can make the call fail even on a good iterator.
    if (OSStatus s = injectedFailure(function)) return s;
    const auto& data = MusicSequenceAccess::data(handle);
    if (!data || data->disposed) return paramErr;
    // The iterator holds its track only weakly: lock() gives null once nothing else owns the
    // track, and a track whose owner is unset also counts as not found.
    track = data->track.lock();
    if (!track || !track->owner) return kAudioToolboxErr_TrackNotFound;
    // The raw pointer stays valid for the call because the caller's handle owns the IteratorData,
    // and `track` keeps the track alive until the caller returns.
    iterator = data.get();
    return noErr;
}

} // namespace

OSStatus NewMusicEventIterator(MusicTrack track, MusicEventIterator* outIterator) {
    if (OSStatus s = injectedFailure("NewMusicEventIterator")) return s;
    std::shared_ptr<TrackData> t;
    if (OSStatus s = musicsequence::liveTrack(track, t)) return s;
    if (!outIterator) return paramErr;
    auto data = std::make_shared<IteratorData>();
    // Only a weak reference is stored, so an iterator never keeps a track alive on its own.
    data->track = t;
    *outIterator = MusicSequenceAccess::make(std::move(data));
    return noErr;
}

OSStatus DisposeMusicEventIterator(MusicEventIterator iterator) {
    if (OSStatus s = injectedFailure("DisposeMusicEventIterator")) return s;
    const auto& data = MusicSequenceAccess::data(iterator);
    if (!data || data->disposed) return paramErr;
    // The handle object stays behind; every later call through it fails with paramErr, and
    // dropping the track reference lets the track go.
    data->disposed = true;
    data->track.reset();
    return noErr;
}

OSStatus MusicEventIteratorHasCurrentEvent(MusicEventIterator iterator, Boolean* outHasCurrent) {
    IteratorData* it = nullptr;
    std::shared_ptr<TrackData> track;
    if (OSStatus s = liveIterator("MusicEventIteratorHasCurrentEvent", iterator, it, track)) return s;
    if (!outHasCurrent) return paramErr;
    *outHasCurrent = it->index < track->events.size();
    return noErr;
}

OSStatus MusicEventIteratorHasNextEvent(MusicEventIterator iterator, Boolean* outHasNext) {
    IteratorData* it = nullptr;
    std::shared_ptr<TrackData> track;
    if (OSStatus s = liveIterator("MusicEventIteratorHasNextEvent", iterator, it, track)) return s;
    if (!outHasNext) return paramErr;
    *outHasNext = it->index + 1 < track->events.size();
    return noErr;
}

OSStatus MusicEventIteratorNextEvent(MusicEventIterator iterator) {
    IteratorData* it = nullptr;
    std::shared_ptr<TrackData> track;
    if (OSStatus s = liveIterator("MusicEventIteratorNextEvent", iterator, it, track)) return s;
    if (it->index >= track->events.size()) {
        // An index that ended up beyond the end after deletions is pulled back to exactly the end.
        it->index = track->events.size();
        return kAudioToolboxErr_EndOfTrack;
    }
    ++it->index; // from the last event onto "past the end", which is no error yet
    return noErr;
}

OSStatus MusicEventIteratorDeleteEvent(MusicEventIterator iterator) {
    IteratorData* it = nullptr;
    std::shared_ptr<TrackData> track;
    if (OSStatus s = liveIterator("MusicEventIteratorDeleteEvent", iterator, it, track)) return s;
    // Deleting at or past the end leaves the track untouched.
    if (it->index >= track->events.size()) return kAudioToolboxErr_EndOfTrack;
    // The iterator now stands on the event that followed the deleted one.
    track->events.erase(track->events.begin() + static_cast<std::ptrdiff_t>(it->index));
    return noErr;
}

OSStatus MusicEventIteratorGetEventInfo(MusicEventIterator iterator, MusicTimeStamp* outTimeStamp,
                                        MusicEventType* outEventType, const void** outEventData,
                                        std::uint32_t* outEventDataSize) {
    IteratorData* it = nullptr;
    std::shared_ptr<TrackData> track;
    if (OSStatus s = liveIterator("MusicEventIteratorGetEventInfo", iterator, it, track)) return s;
    if (it->index >= track->events.size()) return kAudioToolboxErr_EndOfTrack;
    const auto& event = track->events[it->index];
    // Each out-pointer is optional: a null one is simply not written.
    if (outTimeStamp) *outTimeStamp = event.time;
    if (outEventType) *outEventType = event.type;
    if (outEventData) *outEventData = event.bytes();
    if (outEventDataSize) *outEventDataSize = event.size();
    return noErr;
}
