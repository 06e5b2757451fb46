/*
 * Builds a piecewise-linear map between beats and seconds from a tempo track and answers
 * conversions both ways by binary search over its segments. The two exported calls check the
 * handle before their arguments, and each call builds a fresh map from the tempo track.
 */
#include "platform/sequence/TempoMap.h"

#include "platform/sequence/SequenceCalls.h"
#include "platform/sequence/SequenceStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace musicsequence {

TempoMap::TempoMap(const TrackData& tempoTrack) {
    for (const auto& e : tempoTrack.events) {
        if (e.type != kMusicEventType_ExtendedTempo || e.size() < sizeof(ExtendedTempoEvent)) continue;
        ExtendedTempoEvent tempo;
        std::memcpy(&tempo, e.bytes(), sizeof tempo);
        if (!std::isfinite(tempo.bpm) || tempo.bpm <= 0.0 || !std::isfinite(e.time)) continue;
        // Negative times count as beat 0, so the segments start there.
        const double beat = std::max(0.0, e.time);
        const Segment& last = segments_.back();
        // A new segment's start in seconds extends the previous segment at its tempo: a tempo at
        // beat 4 after the default 120 bpm starts at 4 * 60 / 120 = 2 s. A tempo at beat 0
        // replaces the default itself.
        const double seconds = last.seconds + (beat - last.beat) * 60.0 / last.bpm;
        // A later tempo at the same beat replaces the earlier one.
        if (beat == last.beat) segments_.back().bpm = tempo.bpm;
        else segments_.push_back({beat, seconds, tempo.bpm});
    }
}

double TempoMap::secondsForBeats(double beats) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), beats,
                               [](double b, const Segment& s) { return b < s.beat; });
    // Beats before the first segment use it and extrapolate at its tempo, so negative beats give
    // negative seconds.
    const Segment& s = it == segments_.begin() ? segments_.front() : *(it - 1);
    return s.seconds + (beats - s.beat) * 60.0 / s.bpm;
}

double TempoMap::beatsForSeconds(double seconds) const {
    auto it = std::upper_bound(segments_.begin(), segments_.end(), seconds,
                               [](double t, const Segment& s) { return t < s.seconds; });
    // The same search on the seconds column: with segments at (0 beats, 0 s, 120) and (4 beats, 2
    // s, 60), 4 s gives 4 + 2 * 60 / 60 = 6 beats.
    const Segment& s = it == segments_.begin() ? segments_.front() : *(it - 1);
    return s.beat + (seconds - s.seconds) * s.bpm / 60.0;
}

} // namespace musicsequence

OSStatus MusicSequenceGetSecondsForBeats(MusicSequence sequence, MusicTimeStamp beats, double* outSeconds) {
    musicsequence::SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    if (!outSeconds || !std::isfinite(beats)) return paramErr;
    *outSeconds = musicsequence::TempoMap(*data->tempoTrack).secondsForBeats(beats);
    return noErr;
}

OSStatus MusicSequenceGetBeatsForSeconds(MusicSequence sequence, double seconds, MusicTimeStamp* outBeats) {
    musicsequence::SequenceData* data = nullptr;
    if (OSStatus s = musicsequence::liveSequence(sequence, data)) return s;
    if (!outBeats || !std::isfinite(seconds)) return paramErr;
    *outBeats = musicsequence::TempoMap(*data->tempoTrack).beatsForSeconds(seconds);
    return noErr;
}
