#pragma once
// One platform music sequence held together with its mirror, the node tree:
// tracks and their properties, Standard MIDI File load and save, reading the
// music sequence into the tree, the tempo track, and the status texts of failed
// platform calls. Thread contract: no lock; one caller at a time, on any thread
// (the file player loads and reads on the render thread). Every line goes out
// through safeprint. Operations are virtual so that derived sequences can
// replace them; a derived class is made with make<Derived>().

#include "midi/events/AUMIDIEventEx.h"
#include "midi/model/MIDIRawDataExtension.h"
#include "midi/model/SequenceNode.h"
#include "midi/sequence/SequenceFoundDelegate.h"
#include "platform/foundation/URL.h"
#include "platform/sequence/MusicSequence.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class MIDISequence : public std::enable_shared_from_this<MIDISequence> {
public:
    // Which MIDI channel reading found on a track.
    class ChannelAssignment {
    public:
        ChannelAssignment() = default;
        std::int64_t getIndex() const { return index; }
        void setIndex(std::int64_t value) { index = value; }
        std::uint8_t getChannel() const { return channel; }
        void setChannel(std::uint8_t value) { channel = value; }

        std::int64_t index = 0;
        std::uint8_t channel = 0;
    };
    using ChannelAssignmentList = std::vector<std::shared_ptr<ChannelAssignment>>;
    using Patches = std::array<std::uint8_t, 16>;

    // Constructs, then calls create(1) through the object's dispatch, so that a
    // derived class's create() runs (a constructor cannot reach it).
    template <class T = MIDISequence, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        struct Made : T {
            explicit Made(Args&&... a) : T(std::forward<Args>(a)...) {}
        };
        std::shared_ptr<T> sequence = std::make_shared<Made>(std::forward<Args>(args)...);
        sequence->create(1);
        return sequence;
    }

    virtual ~MIDISequence() = default;
    MIDISequence(const MIDISequence&) = delete;
    MIDISequence& operator=(const MIDISequence&) = delete;

    static constexpr std::int16_t midiResolution = 480;

    // Fields.
    virtual std::uint16_t getMaxTracks() const { return maxTracks; }
    virtual void setMaxTracks(std::uint16_t value) { maxTracks = value; }
    virtual MusicSequenceLoadFlags getLoadFlag() const { return loadFlag; }
    virtual void setLoadFlag(MusicSequenceLoadFlags value) { loadFlag = value; }
    virtual std::shared_ptr<SequenceFoundDelegate> getDelegate() const { return delegate.lock(); }
    virtual void setDelegate(const std::shared_ptr<SequenceFoundDelegate>& value) { delegate = value; }
    virtual MusicSequence getMusicSequenceField() const { return musicSequence; }
    virtual void setMusicSequenceField(MusicSequence value) { musicSequence = value; }
    virtual std::shared_ptr<SequenceNode> getSequenceNodeField() const { return sequenceNode; }
    virtual void setSequenceNodeField(std::shared_ptr<SequenceNode> value) { sequenceNode = std::move(value); }
    virtual double getSequenceLength() const { return sequenceLength; }
    virtual void setSequenceLength(double value) { sequenceLength = value; }
    virtual double getCurrentTempo() const { return currentTempo; }
    virtual void setCurrentTempo(double value) { currentTempo = value; }

    // Tracks and track properties.
    virtual void create(std::uint16_t numberOfTracks = 1);
    virtual MusicTrack createTrack();
    virtual void deleteTrack(MusicTrack track);
    virtual void clear();
    virtual void clear(MusicTrack track);
    virtual std::uint32_t getTrackIndex(MusicTrack track);
    virtual double getTrackLength(MusicTrack track);
    virtual MusicTrackLoopInfo getTrackLoopInfo(MusicTrack track);
    virtual double getTrackOffsetTime(MusicTrack track);
    virtual bool getTrackMuteStaus(MusicTrack track);
    virtual bool getTrackSoloStatus(MusicTrack track);
    virtual bool getTrackAutomatedParameters(MusicTrack track);
    virtual std::int16_t getTrackTimeResolution(MusicTrack track);
    virtual void setTrackLength(MusicTrack track, double value = 4.0);
    virtual void setLoopInfo(MusicTrack track, double from, double to, std::int32_t times = 0);
    virtual void setOfssetTime(MusicTrack track, double offset);
    virtual void setMuteStatus(MusicTrack track, bool value);
    virtual void setSoloStatus(MusicTrack track, bool value);
    virtual void setAutomatedParameters(MusicTrack track);
    virtual void setTimeResolution(MusicTrack track);
    virtual void setMusicSequence(MusicSequence sequence);
    virtual MusicSequence getMusicSequence();
    virtual std::shared_ptr<SequenceNode> getSequenceNode();
    virtual double getLength();
    virtual std::int64_t getNumberOfTracks();
    // A null track when there is none to give.
    virtual MusicTrack getTrack(std::int64_t trackIndex);

    // Song length and tempo track.
    virtual void ensureSongLength(double length);
    virtual void setTempo(double tempo);
    virtual double getTempo();
    virtual void removeTempoEvents(MusicTrack track);
    // The track's extended tempo events as tempo render events (first byte 0xFD).
    virtual std::vector<AUMIDIEventExRef> getTempoEvents(MusicTrack track, double samplerate);
    virtual void setTempo(double tempo, double at);
    virtual MusicTrack getTempoTrack();

    // Tables filled by reading.
    virtual ChannelAssignmentList getChannelAssignments() const { return channelAssignments; }
    virtual void setChannelAssignments(ChannelAssignmentList value) { channelAssignments = std::move(value); }
    virtual Patches getPatches() const { return patches; }
    virtual void setPatches(const Patches& value) { patches = value; }
    virtual std::uint8_t getChannelAssignment(std::uint8_t channel);
    virtual std::uint8_t getPatchForChannel(std::uint8_t channel);

    // Reading the music sequence into the node tree.
    virtual void musicSequenceToSequenceNode();
    // True when the track holds no event, or no track is given.
    virtual bool isEmpty(MusicTrack track);
    // Reads one track; index -1 is the tempo track.
    virtual void iterateEvents(MusicTrack track, std::int64_t index);

    // Event data copied from a working record into a node: at most 1024 bytes.
    virtual void fillMetaData(const MIDIMetaEventEx& source, MetaEvent& dest);
    virtual void fillSysExData(const MIDIRawDataEx& source, SystemExclusiveEvent& dest);
    virtual void fillUserData(const MusicEventUserDataEx& source, UserEvent& dest);

    // Files and status texts.
    virtual void diagnostics();
    virtual void checkStatus(OSStatus status);
    virtual void saveToFile(const foundation::URL& url);
    virtual void loadFromFile(const foundation::URL& url);

    // The node tree as render events sorted by sample time, numbered by place, at
    // 120 beats per minute (samplerate / 2 samples per beat); tempo events first.
    std::vector<AUMIDIEventExRef> nodesToAUMIDIEvent(double samplerate, std::uint8_t cable);
    // The node tree as plain platform records: channel messages whole, meta and
    // user nodes as three-byte markers.
    std::vector<AUMIDIEvent> nodesToAUMIDIEvent(double samplerate);
    void nodesToPhraseEvents() {}

    // Diagnostic texts are discarded: the reader runs on the render thread too.
    void diagnose(const std::string&) {}

protected:
    MIDISequence() = default;

    std::uint16_t maxTracks = 16;
    MusicSequenceLoadFlags loadFlag = kMusicSequenceLoadSMF_ChannelsToTracks;
    // Weak: the adopters own their sequence, and a strong link back would keep both alive.
    std::weak_ptr<SequenceFoundDelegate> delegate;
    MusicSequence musicSequence;
    std::shared_ptr<SequenceNode> sequenceNode;
    double sequenceLength = 0.0;
    double currentTempo = 120.0;

private:
    // Walks a track for the tempo operations: `visit(iterator, time, type, data,
    // size)` returns true when it deleted the event (the iterator then stands on
    // the next one). False when the walk could not start.
    template <class Visit>
    bool walkTempoTrack(MusicTrack track, Visit visit);
    // The tempo track, or false after its failure lines.
    bool fetchTempoTrack(MusicTrack& track);
    template <class Value>
    Value trackProperty(MusicTrack track, std::uint32_t id, Value initial, const char* failure);
    // Every event node of the numbered track nodes, track by track; the counts
    // are taken before each walk.
    template <class Visit>
    void forEachTrackEvent(Visit visit) const;
    void readEvent(std::int64_t index, ChannelAssignment& assignment, double time, MusicEventType type,
                   const void* record, std::uint32_t size);
    void readMeta(std::int64_t index, double time, const void* record, std::uint32_t size);
    void readChannelMessage(ChannelAssignment& assignment, double time, const MIDIChannelMessage& message);
    void readRawData(double time, const void* record, std::uint32_t size);
    // Adds the node to its track node, then tells the delegate (when there is one).
    template <class Node>
    void place(const std::shared_ptr<TrackNode>& trackNode, const std::shared_ptr<Node>& node,
               void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&));

    ChannelAssignmentList channelAssignments;
    Patches patches{};
};
