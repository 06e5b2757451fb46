#pragma once
// One platform music sequence held together with its mirror, the node tree:
// tracks and their properties, Standard MIDI File load and save, reading the
// music sequence into the tree, the tempo track, and the status texts of failed
// platform calls. Thread contract: no lock; one caller at a time, on any thread
// but the render thread (it allocates and prints): the file player reads and
// converts its files on the main run loop and hands the render thread only the
// finished events. Every line goes out through safeprint. Operations are virtual so that derived sequences can
// replace them; a derived class is made with make<Derived>().

#include "midi/events/AUMIDIEventEx.h"
#include "midi/model/MIDIRawDataExtension.h"
#include "midi/model/SequenceNode.h"
#include "midi/sequence/SequenceFoundDelegate.h"
#include "midi/sequence/TickClock.h"
#include "platform/foundation/URL.h"
#include "platform/sequence/MusicSequence.h"

#include <array>
#include <cstdint>
#include <functional>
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

    // Writing the node tree into the music sequence: a write replaces what the
    // tracks held. Each event node goes through the message operation of its
    // kind, so it lands on the music track of its channel; a music track passed
    // in only has to be there. Nothing is returned; failures are printed.
    virtual void sequenceNodeToMusicSequence();
    virtual void trackNodeToMusicTrack(const std::shared_ptr<TrackNode>& trackNode, MusicTrack musicTrack);
    // Adds `offset` to the node's position in place before writing it.
    virtual void eventsToMusicTrack(const std::shared_ptr<EventNode>& event, MusicTrack track, double offset = 0.0);
    virtual void trackNodeToMusicSequence(const std::shared_ptr<TrackNode>& trackNode);
    // A pattern's own offset is not applied: its events go out at their positions.
    virtual void patternNodeToMusicTrack(const std::shared_ptr<PatternNode>& patternNode, MusicTrack musicTrack);
    virtual void patternNodeToMusicSequence(const std::shared_ptr<PatternNode>& patternNode);
    // eventsToMusicTrack with no offset, the node going into `track` itself
    // whatever its channel says (a channel kind above channel 15 still goes
    // nowhere): for sequences whose tracks are chosen by pattern, not by channel.
    void eventsIntoMusicTrack(const std::shared_ptr<EventNode>& event, MusicTrack track);

    // The event factory. Each kind has an event operation, which makes the node,
    // hangs it on the track node of its channel and hands it to the kind's message
    // operation, and a message operation, which writes a node into the music track
    // of its channel and, with a delegate set, tells it on the main run loop.
    // Failures are printed; the node stays in the tree.
    virtual void createNoteEvent(double position, std::uint8_t channel, std::uint8_t note, std::uint8_t velocity,
                                 std::uint8_t releaseVelocity, float duration);
    virtual void createNoteMessage(const std::shared_ptr<MidiNoteEvent>& event);
    virtual void createPolyphonicPressureEvent(double position, std::uint8_t channel, std::uint8_t number,
                                               std::uint8_t value);
    virtual void createPolyphonicPressureMessage(const std::shared_ptr<MidiPolyPressureEvent>& event);
    virtual void createControllerEvent(double position, std::uint8_t channel, std::uint8_t number, std::uint8_t value);
    virtual void createControllerMessage(const std::shared_ptr<MidiControllerEvent>& event);
    virtual void createProgramChangeEvent(double position, std::uint8_t channel, std::uint8_t value);
    virtual void createProgramChangeMessage(const std::shared_ptr<MidiProgramChangeEvent>& event);
    virtual void createAfterTouchEvent(double position, std::uint8_t channel, std::uint8_t value);
    virtual void createAfterTouchMessage(const std::shared_ptr<MidiChannelPressureEvent>& event);
    virtual void createPitchWheelEvent(double position, std::uint8_t channel, std::uint8_t msb, std::uint8_t lsb);
    virtual void createPitchWheelMessage(const std::shared_ptr<MidiPitchBendEvent>& event);
    virtual void createSysExEvent(double position, std::uint16_t length, const std::vector<std::uint8_t>& data);
    virtual void createSysExMessage(const std::shared_ptr<SystemExclusiveEvent>& event);
    virtual void createSystemTimeCodeEvent(double position, std::uint8_t value);
    virtual void createSystemTimeCodeMessage(const std::shared_ptr<SystemTimeCodeEvent>& event);
    virtual void createSystemSongPositionPointerEvent(double position, std::uint8_t msb, std::uint8_t lsb);
    virtual void createSystemSongPositionPointerMessage(const std::shared_ptr<SystemSongPositionPointerEvent>& event);
    virtual void createSystemSongSelectEvent(double position, std::uint8_t value);
    virtual void createSystemSongSelectMessage(const std::shared_ptr<SystemSongSelectEvent>& event);
    virtual void createSystemTuneRequestEvent(double position);
    virtual void createSystemTuneRequestMessage(const std::shared_ptr<SystemTuneRequestEvent>& event);
    virtual void createSystemTimingClockEvent(double position);
    virtual void createSystemTimingClockMessage(const std::shared_ptr<SystemClockEvent>& event);
    virtual void createSystemStartEvent(double position);
    virtual void createSystemStartMessage(const std::shared_ptr<SystemStartEvent>& event);
    virtual void createSystemContinueEvent(double position);
    virtual void createSystemContinueMessage(const std::shared_ptr<SystemContinueEvent>& event);
    virtual void createSystemStopEvent(double position);
    virtual void createSystemStopMessage(const std::shared_ptr<SystemStopEvent>& event);
    virtual void createSystemActiveSensingEvent(double position);
    virtual void createSystemActiveSensingMessage(const std::shared_ptr<SystemActiveSensingEvent>& event);
    virtual void createSystemResetEvent(double position);
    virtual void createSystemResetMessage(const std::shared_ptr<SystemResetEvent>& event);
    // `data` is a whole meta message; its payload starts at the fourth byte.
    virtual void createMetaEvent(double position, std::int64_t length, const std::vector<std::uint8_t>& data,
                                 std::uint8_t type);
    virtual void createMetaSequenceNumberEvent(double position, std::uint16_t value);
    virtual void createMetaSequenceNumberMessage(const std::shared_ptr<MetaSequenceNumberEvent>& event);
    virtual void createMetaTextEvent(double position, const std::string& text);
    virtual void createMetaTextMessage(const std::shared_ptr<MetaTextEvent>& event);
    virtual void createMetaCopyrightEvent(double position, const std::string& text);
    virtual void createMetaCopyrightMessage(const std::shared_ptr<MetaCopyrightEvent>& event);
    virtual void createMetaTrackNameEvent(double position, const std::string& text);
    virtual void createMetaTrackNameMessage(const std::shared_ptr<MetaTrackNameEvent>& event);
    virtual void createMetaInstrumentNameEvent(double position, const std::string& text);
    virtual void createMetaInstrumentNameMessage(const std::shared_ptr<MetaInstrumentNameEvent>& event);
    virtual void createMetaLyricsEvent(double position, const std::string& text);
    virtual void createMetaLyricsMessage(const std::shared_ptr<MetaLyricsEvent>& event);
    virtual void createMetaMarkerEvent(double position, const std::string& text);
    virtual void createMetaMarkerMessage(const std::shared_ptr<MetaMarkerEvent>& event);
    virtual void createMetaCuePointEvent(double position, const std::string& text);
    virtual void createMetaCuePointMessage(const std::shared_ptr<MetaCuePointEvent>& event);
    virtual void createMetaProgramNameEvent(double position, const std::string& text);
    virtual void createMetaProgramNameMessage(const std::shared_ptr<MetaProgramNameEvent>& event);
    virtual void createMetaDeviceNameEvent(double position, const std::string& text);
    virtual void createMetaDeviceNameMessage(const std::shared_ptr<MetaDeviceNameEvent>& event);
    virtual void createMetaChannelPrefixEvent(double position, std::uint8_t prefix);
    virtual void createMetaChannelPrefixMessage(const std::shared_ptr<MetaChannelPrefixEvent>& event);
    virtual void createMetaMidiPortEvent(double position, std::uint8_t port);
    virtual void createMetaMidiPortMessage(const std::shared_ptr<MetaMidiPortEvent>& event);
    virtual void createMetaEndOfTrackEvent(double position);
    virtual void createMetaEndOfTrackMessage(const std::shared_ptr<MetaEndOfTrackEvent>& event);
    virtual void createMetaSetTempoEvent(double position, std::uint8_t value1, std::uint8_t value2,
                                         std::uint8_t value3);
    virtual void createMetaSetTempoMessage(const std::shared_ptr<MetaSetTempoEvent>& event);
    virtual void createMetaSMTPOffsetEvent(double position, std::uint8_t hours, std::uint8_t minutes,
                                           std::uint8_t seconds, std::uint8_t frames, std::uint8_t fract);
    virtual void createMetaSMTPOffsetMessage(const std::shared_ptr<MetaSMTPOffsetEvent>& event);
    virtual void createMetaTimeSignatureEvent(double position, std::uint8_t numerator, std::uint8_t denumerator,
                                              std::uint8_t _8th, std::uint8_t _32nd);
    virtual void createMetaTimeSignatureMessage(const std::shared_ptr<MetaTimeSignatureEvent>& event);
    virtual void createMetaKeySignatureEvent(double position, std::uint8_t sf, std::uint8_t mi);
    virtual void createMetaKeySignatureMessage(const std::shared_ptr<MetaKeySignatureEvent>& event);
    virtual void createMetaSequencerSpecificEvent(double position, std::uint32_t length,
                                                  const std::vector<std::uint8_t>& data);
    virtual void createMetaSequencerSpecificMessage(const std::shared_ptr<MetaSequencerSpecificEvent>& event);
    // Neither makes an event: each only lengthens the song to the position.
    virtual void createUserEvent(double position);
    virtual void createExtraEvent(double position);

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
    // The same for a file's bytes already read (by a reader that opened the file itself).
    virtual void loadFromData(const std::vector<std::uint8_t>& bytes);
    // What the last saveToFile() of this class ended with: noErr once the file was written.
    OSStatus getLastSaveStatus() const { return lastSaveStatus; }
    // The file system's reason (an errno) when that status says the file could not be
    // written (ioErr, fnfErr); 0 otherwise.
    int getLastSaveError() const { return lastSaveError; }

    // Ticks of the sequence's file (its time resolution; 480 without one) against
    // samples at 120 beats per minute (samplerate / 2 samples per beat).
    TickClock tickClock(double samplerate) const;
    // The node tree as render events sorted by sample time, numbered by place, timed
    // by tickClock(); tempo events first, and at one sample the note-offs before the
    // rest (but never before the note-on of their own note).
    std::vector<AUMIDIEventExRef> nodesToAUMIDIEvent(double samplerate, std::uint8_t cable);
    // The node tree as plain platform records: channel messages whole, meta and
    // user nodes as three-byte markers.
    std::vector<AUMIDIEvent> nodesToAUMIDIEvent(double samplerate);
    void nodesToPhraseEvents() {}

    // Diagnostic texts are discarded: only what goes through safeprint is shown.
    void diagnose(const std::string&) {}

protected:
    MIDISequence() = default;

    // A fresh music sequence filled by `load`; on failure its lines and a fresh 16-track sequence.
    void loadWith(const std::function<OSStatus()>& load);

    // A numbered track's properties, read before its events: the values only feed
    // diagnostics, a failing getter still prints.
    void readTrackProperties(MusicTrack track);

    // Nodes made from the working copies of note, user and raw-data records, for
    // this class's reader and those of derived sequences.
    static std::shared_ptr<MidiNoteEvent> noteNode(const MIDINoteMessage& message, double time);
    std::shared_ptr<UserEvent> userNode(const MusicEventUserDataEx& record, double time);
    std::shared_ptr<SystemExclusiveEvent> sysExNode(const MIDIRawDataEx& record, double time);

    std::uint16_t maxTracks = 16;
    MusicSequenceLoadFlags loadFlag = kMusicSequenceLoadSMF_ChannelsToTracks;
    // Weak: the adopters own their sequence, and a strong link back would keep both alive.
    std::weak_ptr<SequenceFoundDelegate> delegate;
    MusicSequence musicSequence;
    std::shared_ptr<SequenceNode> sequenceNode;
    double sequenceLength = 0.0;
    double currentTempo = 120.0;
    OSStatus lastSaveStatus = noErr;
    int lastSaveError = 0;

private:
    // Event factory steps shared by every kind (defined in MIDISequenceFactorySteps.h).
    // Hangs the node on the track node of its channel; without a tree it says so.
    void hangNode(const std::shared_ptr<EventNode>& node);
    // One main-run-loop task that keeps the sequence and the node alive and asks
    // for the delegate only when it runs.
    template <class Node>
    void notifyFound(const std::shared_ptr<Node>& node,
                     void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&));
    // Writes a channel or system message into the music track of the node's
    // channel; `failureHead` starts the refusal line, `sentence` follows the status.
    template <class Node>
    void writeChannelMessage(const std::shared_ptr<Node>& node, const MIDIChannelMessage& message,
                             const std::string& failureHead, const std::string& sentence,
                             void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&),
                             const char* noTrackLine);
    // Writes a meta node's payload (at most 1024 bytes) with its type byte; never
    // lengthens the song.
    template <class Node>
    void writeMeta(const std::shared_ptr<Node>& node, const char* sentence,
                   void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&));

    // The music track a message operation writes into: the pinned one while
    // eventsIntoMusicTrack runs, else the track of the given index.
    MusicTrack messageTrack(std::int64_t index);
    MusicTrack pinnedTrack;

    // Writes a node made as a whole meta message (its whole payload, from the
    // fourth byte up to `length`) into `track`; false after the failure lines.
    bool writeMetaMessage(MusicTrack track, const MetaEvent& node);
    // The writer's dispatch: the node goes to `write` only when it is of the
    // kind's class; true when it went.
    template <class Node>
    bool writeAs(const std::shared_ptr<EventNode>& event, void (MIDISequence::*write)(const std::shared_ptr<Node>&));
    void writeMetaNode(const std::shared_ptr<MetaEvent>& node);
    void writeStatusNode(const std::shared_ptr<EventNode>& node);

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
