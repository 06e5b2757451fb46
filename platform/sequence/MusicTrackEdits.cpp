// Range edits on [start, end): clear, cut, move, merge and copy-insert. Each
// works on copies first, so a track may be its own source.

#include "platform/sequence/MusicSequence.h"

#include "platform/sequence/MusicSequenceTestHooks.h"
#include "platform/sequence/SequenceCalls.h"

#include <algorithm>
#include <cmath>

using musicsequence::injectedFailure;
using musicsequence::StoredEvent;
using musicsequence::TrackData;
using musicsequence::validTime;

namespace {

bool inRange(const StoredEvent& e, MusicTimeStamp start, MusicTimeStamp end) {
    return e.time >= start && e.time < end;
}

OSStatus checkRange(MusicTimeStamp start, MusicTimeStamp end) {
    return validTime(start) && validTime(end) && end >= start ? noErr : paramErr;
}

// Copies of the source's events in [start, end), placed at `at` + (t - start).
std::vector<StoredEvent> copiesFor(const TrackData& source, MusicTimeStamp start, MusicTimeStamp end,
                                   MusicTimeStamp at) {
    std::vector<StoredEvent> copies;
    for (const auto& e : source.events) {
        if (!inRange(e, start, end)) continue;
        copies.push_back(e);
        copies.back().time = at + (e.time - start);
    }
    return copies;
}

// Adds events after every event of the same time already on the track.
void mergeIn(TrackData& track, std::vector<StoredEvent> added) {
    if (added.empty()) return;
    for (auto& e : added) track.events.push_back(std::move(e));
    track.sortStable();
}

// The checks Merge and CopyInsert share: both tracks live, a valid range and place.
OSStatus liveSourceAndDestination(const char* function, MusicTrack source, MusicTrack destination,
                                  MusicTimeStamp start, MusicTimeStamp end, MusicTimeStamp at,
                                  std::shared_ptr<TrackData>& src, std::shared_ptr<TrackData>& dst) {
    if (OSStatus s = injectedFailure(function)) return s;
    if (OSStatus s = musicsequence::liveTrack(source, src)) return s;
    if (OSStatus s = musicsequence::liveTrack(destination, dst)) return s;
    if (OSStatus s = checkRange(start, end)) return s;
    return validTime(at) ? noErr : paramErr;
}

} // namespace

namespace {

// Removes the events in [start, end) and hands the track back for what follows.
OSStatus removeRange(const char* function, MusicTrack track, MusicTimeStamp start, MusicTimeStamp end,
                     std::shared_ptr<TrackData>& t) {
    if (OSStatus s = injectedFailure(function)) return s;
    if (OSStatus s = musicsequence::liveTrack(track, t)) return s;
    if (OSStatus s = checkRange(start, end)) return s;
    std::erase_if(t->events, [&](const StoredEvent& e) { return inRange(e, start, end); });
    return noErr;
}

} // namespace

OSStatus MusicTrackClear(MusicTrack track, MusicTimeStamp start, MusicTimeStamp end) {
    std::shared_ptr<TrackData> t;
    return removeRange("MusicTrackClear", track, start, end, t);
}

OSStatus MusicTrackCut(MusicTrack track, MusicTimeStamp start, MusicTimeStamp end) {
    std::shared_ptr<TrackData> t;
    if (OSStatus s = removeRange("MusicTrackCut", track, start, end, t)) return s;
    // Later events close the gap; they stay in order, all behind those before start.
    for (auto& e : t->events)
        if (e.time >= end) e.time = std::max(start, e.time - (end - start));
    return noErr;
}

OSStatus MusicTrackMoveEvents(MusicTrack track, MusicTimeStamp start, MusicTimeStamp end, MusicTimeStamp amount) {
    if (OSStatus s = injectedFailure("MusicTrackMoveEvents")) return s;
    std::shared_ptr<TrackData> t;
    if (OSStatus s = musicsequence::liveTrack(track, t)) return s;
    if (OSStatus s = checkRange(start, end)) return s;
    if (!std::isfinite(amount)) return paramErr;
    std::vector<StoredEvent> moved;
    std::vector<StoredEvent> kept;
    for (auto& e : t->events) (inRange(e, start, end) ? moved : kept).push_back(std::move(e));
    for (auto& e : moved) {
        e.time = std::max(0.0, e.time + amount);
        if (!validTime(e.time)) e.time = kMusicTimeStamp_EndOfTrack; // a sum past the largest double
    }
    t->events = std::move(kept);
    mergeIn(*t, std::move(moved));
    return noErr;
}

OSStatus MusicTrackMerge(MusicTrack source, MusicTimeStamp start, MusicTimeStamp end, MusicTrack destination,
                         MusicTimeStamp at) {
    std::shared_ptr<TrackData> src, dst;
    if (OSStatus s = liveSourceAndDestination("MusicTrackMerge", source, destination, start, end, at, src, dst)) return s;
    mergeIn(*dst, copiesFor(*src, start, end, at));
    return noErr;
}

OSStatus MusicTrackCopyInsert(MusicTrack source, MusicTimeStamp start, MusicTimeStamp end, MusicTrack destination,
                              MusicTimeStamp at) {
    std::shared_ptr<TrackData> src, dst;
    if (OSStatus s = liveSourceAndDestination("MusicTrackCopyInsert", source, destination, start, end, at, src, dst)) return s;
    auto copies = copiesFor(*src, start, end, at);
    for (auto& e : dst->events)
        if (e.time >= at) e.time += end - start;
    mergeIn(*dst, std::move(copies));
    return noErr;
}
