#pragma once
// Beats to seconds and back through the extended tempo events of a tempo
// track: 120 beats per minute before the first tempo and when there is none.
// A plain value: built once, read from any thread.

#include "platform/sequence/MusicSequence.h"

#include <vector>

namespace musicsequence {

class TrackData;

class TempoMap {
public:
    static constexpr double DEFAULT_BPM = 120.0;

    TempoMap() = default;
    // Tempos that are not finite or not above zero are left out.
    explicit TempoMap(const TrackData& tempoTrack);

    double secondsForBeats(double beats) const;
    double beatsForSeconds(double seconds) const;

private:
    struct Segment {
        double beat;
        double seconds; // at `beat`
        double bpm;
    };
    // Sorted by beat; the first starts at beat 0.
    std::vector<Segment> segments_{{0.0, 0.0, DEFAULT_BPM}};
};

} // namespace musicsequence

// The sequence's tempo map, as music players use it. -50 for a value that is
// not finite or a missing output, the handle checks of MusicSequence.h.
OSStatus MusicSequenceGetSecondsForBeats(MusicSequence sequence, MusicTimeStamp beats, double* outSeconds);
OSStatus MusicSequenceGetBeatsForSeconds(MusicSequence sequence, double seconds, MusicTimeStamp* outBeats);
