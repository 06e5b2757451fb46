#pragma once
// Music players: play a music sequence in real time on a playback thread of
// their own, driven by a clock (MusicPlayerClock.h). Beats follow the tempo
// map of the sequence's tempo track times the play rate. Every event due since
// the last wake goes out in time order to its track's destination (else the
// sequence's default, else nowhere): a note as a note-on and, its duration
// later, a note-off; channel messages and raw data as they are. Metas, tempos,
// user, parameter and extended events are not sent. Loop, offset, mute and solo
// of each track are honoured as they stand at preroll, start or a time change;
// edits to the sequence made while playing are heard from the next of these.
// Stopping sends a note-off for every note still sounding. A sequence disposed
// under a playing player stops it.
// Thread contract: the calls may come from any thread but the render thread;
// they are serialised per player. Destinations are called on the playback
// thread. The sequence itself follows MusicSequence.h: while a player is
// playing it, preroll, start and time changes read it on the caller's thread.

#include "platform/sequence/MIDISink.h"
#include "platform/sequence/MusicPlayerClock.h"
#include "platform/sequence/MusicSequence.h"

#include <memory>

namespace musicsequence {
class PlayerData;
}

class MusicPlayer {
public:
    MusicPlayer() = default;
    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const MusicPlayer& other) const { return data_ == other.data_; }

private:
    friend struct MusicPlayerAccess;
    std::shared_ptr<musicsequence::PlayerData> data_;
};

// A player on the default clock (makeMusicPlayerClock()).
OSStatus NewMusicPlayer(MusicPlayer* outPlayer);
// Stops the player first; the handle is refused afterwards.
OSStatus DisposeMusicPlayer(MusicPlayer player);
// Stops a playing player before it takes the new sequence (none: no sequence).
OSStatus MusicPlayerSetSequence(MusicPlayer player, MusicSequence sequence);
OSStatus MusicPlayerGetSequence(MusicPlayer player, MusicSequence* outSequence);
// Reads the sequence so that a start need not; -10852 without a sequence.
OSStatus MusicPlayerPreroll(MusicPlayer player);
// Plays from the player's time; -10852 without a live sequence. Starting a
// playing player changes nothing.
OSStatus MusicPlayerStart(MusicPlayer player);
// Ends playback, keeping the time reached; stopping a stopped player is no error.
OSStatus MusicPlayerStop(MusicPlayer player);
OSStatus MusicPlayerIsPlaying(MusicPlayer player, Boolean* outIsPlaying);
// The time in beats, playing or not. Setting it while playing ends the sounding
// notes and goes on from there; -50 for a time that is not finite.
OSStatus MusicPlayerSetTime(MusicPlayer player, MusicTimeStamp time);
OSStatus MusicPlayerGetTime(MusicPlayer player, MusicTimeStamp* outTime);
// -50 for a rate that is not finite or not above zero.
OSStatus MusicPlayerSetPlayRateScalar(MusicPlayer player, double scaleRate);
OSStatus MusicPlayerGetPlayRateScalar(MusicPlayer player, double* outScaleRate);

// Destinations. A track's own (none: the sequence's default) and the sequence's
// default (none: silent). Handle checks as in MusicSequence.h.
OSStatus MusicTrackSetDestinationSink(MusicTrack track, std::shared_ptr<MIDISink> sink);
OSStatus MusicTrackGetDestinationSink(MusicTrack track, std::shared_ptr<MIDISink>* outSink);
OSStatus MusicSequenceSetDefaultSink(MusicSequence sequence, std::shared_ptr<MIDISink> sink);

// A player on the given clock (tests drive it with a virtual one).
OSStatus NewMusicPlayerWithClock(MusicPlayer* outPlayer, std::shared_ptr<MusicPlayerClock> clock);
