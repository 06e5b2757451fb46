/*
 * Plays a Standard MIDI File on a music player. Each load makes a fresh sequence, and adopt()
 * either disposes it on failure or swaps it into the player and rebuilds the track wrappers. Every
 * track wrapper shares the one dropped-message counter. Positions are kept in beats by the player;
 * seconds are converted through the loaded sequence's tempo, or a default TempoMap when that
 * fails.
 */
#include "platform/engine/AVAudioSequencer.h"

#include "platform/sequence/TempoMap.h"

#include <cmath>

AVAudioSequencer::AVAudioSequencer(const std::shared_ptr<AVAudioEngine>& engine) : engine_(engine) {
    NewMusicPlayer(&player_);
}

AVAudioSequencer::~AVAudioSequencer() {
    DisposeMusicPlayer(player_); // stops and joins the playback thread
    if (sequence_) DisposeMusicSequence(sequence_);
}

// On a failed load only the fresh sequence is disposed, so the previous sequence, its tracks and
// the player stay as they were. On success the player is stopped and pointed at the new sequence
// before the old one is disposed.
bool AVAudioSequencer::adopt(MusicSequence sequence, OSStatus status, NSError* outError) {
    if (status != noErr) {
        DisposeMusicSequence(sequence);
        return failWithStatus(outError, status);
    }
    MusicPlayerStop(player_);
    MusicPlayerSetSequence(player_, sequence);
    MusicPlayerSetTime(player_, 0.0);
    if (sequence_) DisposeMusicSequence(sequence_);
    sequence_ = sequence;

    // A track whose lookup fails is skipped, so tracks_ can hold fewer entries than count.
    // dropped_ is never reset, so its total runs on across loads.
    tracks_.clear();
    std::uint32_t count = 0;
    MusicSequenceGetTrackCount(sequence_, &count);
    for (std::uint32_t i = 0; i < count; ++i) {
        MusicTrack track;
        if (MusicSequenceGetIndTrack(sequence_, i, &track) == noErr)
            tracks_.push_back(std::make_shared<AVMusicTrack>(sequence_, track, dropped_));
    }
    MusicTrack tempo;
    MusicSequenceGetTempoTrack(sequence_, &tempo);
    tempoTrack_ = std::make_shared<AVMusicTrack>(sequence_, tempo, dropped_);
    return true;
}

bool AVAudioSequencer::loadFromURL(const foundation::URL& url, AVMusicSequenceLoadOptions options,
                                   NSError* outError) {
    MusicSequence sequence;
    // When the sequence cannot be created there is nothing to dispose yet, so the status is
    // answered directly instead of through adopt().
    if (OSStatus s = NewMusicSequence(&sequence)) return failWithStatus(outError, s);
    return adopt(sequence, MusicSequenceFileLoad(sequence, url, kMusicSequenceFile_MIDIType, options), outError);
}

bool AVAudioSequencer::loadFromData(const std::vector<std::uint8_t>& data, AVMusicSequenceLoadOptions options,
                                    NSError* outError) {
    MusicSequence sequence;
    if (OSStatus s = NewMusicSequence(&sequence)) return failWithStatus(outError, s);
    return adopt(sequence, MusicSequenceFileLoadData(sequence, data, kMusicSequenceFile_MIDIType, options),
                 outError);
}

void AVAudioSequencer::prepareToPlay() { MusicPlayerPreroll(player_); }

bool AVAudioSequencer::startAndReturnError(NSError* outError) {
    if (OSStatus s = MusicPlayerStart(player_)) return failWithStatus(outError, s);
    return true;
}

void AVAudioSequencer::stop() { MusicPlayerStop(player_); }

bool AVAudioSequencer::isPlaying() const {
    Boolean playing = 0;
    MusicPlayerIsPlaying(player_, &playing);
    return playing != 0;
}

double AVAudioSequencer::currentPositionInBeats() const {
    MusicTimeStamp beats = 0.0;
    MusicPlayerGetTime(player_, &beats);
    return beats;
}

void AVAudioSequencer::setCurrentPositionInBeats(double beats) { MusicPlayerSetTime(player_, beats); }

double AVAudioSequencer::currentPositionInSeconds() const {
    const double beats = currentPositionInBeats();
    double seconds = 0.0;
    // Falls back to a default-constructed TempoMap when nothing is loaded or the sequence cannot
    // convert.
    if (sequence_ && MusicSequenceGetSecondsForBeats(sequence_, beats, &seconds) == noErr) return seconds;
    return musicsequence::TempoMap().secondsForBeats(beats);
}

void AVAudioSequencer::setCurrentPositionInSeconds(double seconds) {
    // A NaN or infinite time leaves the position unchanged.
    if (!std::isfinite(seconds)) return;
    MusicTimeStamp beats = 0.0;
    if (!sequence_ || MusicSequenceGetBeatsForSeconds(sequence_, seconds, &beats) != noErr)
        beats = musicsequence::TempoMap().beatsForSeconds(seconds);
    setCurrentPositionInBeats(beats);
}

void AVAudioSequencer::setRate(float rate) {
    // rate_ changes only when the player accepts the rate, so rate() reports the last accepted
    // value.
    if (MusicPlayerSetPlayRateScalar(player_, rate) == noErr) rate_ = rate;
}
