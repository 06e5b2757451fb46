#pragma once
// The platform sequencer: plays a Standard MIDI File loaded from a file or from
// memory on a music player, each track into its destination unit. It drives its
// units directly, so the engine it is bound to need be neither started nor
// rendering. Loading stops playback and replaces the tracks; a failed load
// keeps what was loaded before and answers the status as an error in
// "NSOSStatusErrorDomain".
// Thread contract: one caller at a time, any thread but the render thread; the
// destinations are called on the music player's playback thread. Destruction
// stops playback and joins that thread.

#include "platform/foundation/NSError.h"
#include "platform/engine/AVMusicTrack.h"
#include "platform/foundation/URL.h"
#include "platform/sequence/MusicPlayer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class AVAudioEngine;

enum AVMusicSequenceLoadOptions : std::uint32_t {
    AVMusicSequenceLoadSMF_PreserveTracks = 0,
    AVMusicSequenceLoadSMF_ChannelsToTracks = 1,
};

class AVAudioSequencer {
public:
    explicit AVAudioSequencer(const std::shared_ptr<AVAudioEngine>& engine);
    ~AVAudioSequencer();
    AVAudioSequencer(const AVAudioSequencer&) = delete;
    AVAudioSequencer& operator=(const AVAudioSequencer&) = delete;

    bool loadFromURL(const foundation::URL& url, AVMusicSequenceLoadOptions options, NSError* outError = nullptr);
    bool loadFromData(const std::vector<std::uint8_t>& data, AVMusicSequenceLoadOptions options,
                      NSError* outError = nullptr);

    // The numbered tracks of the loaded file (none before a load) and its tempo track.
    std::vector<std::shared_ptr<AVMusicTrack>> tracks() const { return tracks_; }
    std::shared_ptr<AVMusicTrack> tempoTrack() const { return tempoTrack_; }

    void prepareToPlay();
    // -10852 when nothing is loaded.
    bool startAndReturnError(NSError* outError = nullptr);
    void stop();
    bool isPlaying() const;

    // Beats, playing or not; a position that is not finite is refused.
    double currentPositionInBeats() const;
    void setCurrentPositionInBeats(double beats);
    // The beat position through the tempo map (120 beats per minute without a file).
    double currentPositionInSeconds() const;
    void setCurrentPositionInSeconds(double seconds);
    // The playback rate; a rate that is not finite or not above zero is refused.
    float rate() const { return rate_; }
    void setRate(float rate);
    std::map<std::string, std::string> userInfo() const { return userInfo_; }
    void setUserInfo(std::map<std::string, std::string> info) { userInfo_ = std::move(info); }

    std::shared_ptr<AVAudioEngine> engine() const { return engine_.lock(); }
    // Messages that reached no unit: a destination without a unit, or a message
    // other than a channel message for a unit without a schedule-MIDI block.
    std::uint64_t droppedMessageCount() const { return dropped_->load(); }

private:
    // Takes a freshly loaded sequence, or answers the load's status.
    bool adopt(MusicSequence sequence, OSStatus status, NSError* outError);

    std::weak_ptr<AVAudioEngine> engine_;
    MusicPlayer player_;
    MusicSequence sequence_;
    std::vector<std::shared_ptr<AVMusicTrack>> tracks_;
    std::shared_ptr<AVMusicTrack> tempoTrack_;
    float rate_ = 1.0f;
    std::map<std::string, std::string> userInfo_;
    std::shared_ptr<std::atomic<std::uint64_t>> dropped_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};
