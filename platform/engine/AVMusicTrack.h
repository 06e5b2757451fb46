#pragma once
// One track of a platform sequencer: its destination unit and its length.
// Due channel messages reach the destination's audio unit through
// MusicDeviceMIDIEvent; other messages go to its schedule-MIDI block when it has
// one, else they are dropped and counted by the sequencer.
// Thread contract: as AVAudioSequencer; a destination set while playing is
// heard from the next start or position change.

#include "platform/sequence/MusicSequence.h"

#include <atomic>
#include <memory>

class AVAudioUnit;

class AVMusicTrack {
public:
    // A track of `sequence`; undelivered messages are counted in `dropped`.
    AVMusicTrack(MusicSequence sequence, MusicTrack track, std::shared_ptr<std::atomic<std::uint64_t>> dropped);

    std::shared_ptr<AVAudioUnit> destinationAudioUnit() const { return destination_; }
    void setDestinationAudioUnit(std::shared_ptr<AVAudioUnit> unit);
    // The track-length property (beats), and its time through the sequence's tempo map.
    double lengthInBeats() const;
    double lengthInSeconds() const;

    MusicTrack musicTrack() const { return track_; }

private:
    MusicSequence sequence_;
    MusicTrack track_;
    std::shared_ptr<std::atomic<std::uint64_t>> dropped_;
    std::shared_ptr<AVAudioUnit> destination_;
};
