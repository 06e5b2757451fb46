#pragma once
// A MIDI sequence of one music track: a track node or a pattern node of a node
// tree is written into it, and ranges of its events are cleared, cut, moved,
// merged and copied, within the pattern or between two patterns. Ranges and
// targets are first corrected against the track's length, with warnings.
// Every track operation works on `musicTrack`, whatever index it is given. The
// pattern has no node tree of its own: operations that need one wait until a
// tree is set. Every line goes straight to standard output.
// Thread contract: no lock; one caller at a time. Made with
// MIDISequence::make<MIDIPattern>().

#include "midi/sequence/MIDISequence.h"

#include <cstdint>
#include <memory>

class MIDIPattern : public MIDISequence {
public:
    const std::uint16_t trackCount = 1;

    virtual MusicTrack getMusicTrack() const { return musicTrack; }
    virtual void setMusicTrack(MusicTrack value) { musicTrack = value; }
    // A new music sequence with one track; the count is not used.
    void create(std::uint16_t numberOfTracks = 1) override;
    MusicTrack getTrack(std::int64_t trackIndex) override;
    // The track-length property; 0.0 when it cannot be read.
    double getLength() override;

    // Writing the node tree into the track.
    virtual void sequenceNodeToMusicSequence();
    virtual void trackNodeToMusicSequence(const std::shared_ptr<TrackNode>& trackNode);
    virtual void trackNodeToMusicTrack(const std::shared_ptr<TrackNode>& trackNode, MusicTrack track);
    virtual void patternNodeToMusicTrack(const std::shared_ptr<PatternNode>& patternNode, MusicTrack track);
    virtual void patternNodeToMusicSequence(const std::shared_ptr<PatternNode>& patternNode);

    // Saving rewrites the track from track node 0 first; loading takes the
    // file's first track as the pattern's track and rebuilds the set tree.
    void saveToFile(const foundation::URL& url) override;
    void loadFromFile(const foundation::URL& url) override;

    void setChannel(std::uint8_t channel);

    // Range checks: correct the bounds in place against getLength(). The range
    // check is false for an empty range; the target check is always true.
    bool check(double& from, double& to);
    bool check(double& to);

    // Edits; the "other" forms take the other pattern's track 0.
    void clearRange(double from, double to);
    void cut(double from, double to);
    void move(double begin, double end, double to);
    void mergeFrom(const std::shared_ptr<MIDIPattern>& other);
    void mergeTo(const std::shared_ptr<MIDIPattern>& other);
    void mergeFrom(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to);
    void mergeTo(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to);
    void copyFrom(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to);
    void copyTo(const std::shared_ptr<MIDIPattern>& other, double begin, double end, double to);

protected:
    MIDIPattern();

private:
    // Writes one node through the message operation of its class.
    void writeEvent(const std::shared_ptr<EventNode>& event);
    // Whether the pattern has a track, after the line that says it has none.
    bool hasTrack();
    using TrackEdit = OSStatus (*)(MusicTrack, MusicTimeStamp, MusicTimeStamp, MusicTrack, MusicTimeStamp);
    // A merge or copy between this pattern and `other`, in the direction given.
    void betweenPatterns(const std::shared_ptr<MIDIPattern>& other, bool fromOther, double begin, double end,
                         double to, TrackEdit edit, const char* failure);

    MusicTrack musicTrack;
};
