#pragma once
// Music sequences: a tempo track and numbered tracks of timed events, event
// iterators, track properties, range edits and Standard MIDI File load and save.
// Thread contract: no locks inside; one caller at a time per sequence (and its
// tracks and iterators); different sequences share no state. Handles are plain
// values: a handle whose sequence, track or iterator is gone is refused with a
// status, never followed.

#include "platform/audio/RenderTypes.h"
#include "platform/foundation/URL.h"
#include "platform/sequence/MusicSequenceTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using MusicTimeStamp = double;
using MusicEventType = std::uint32_t;
using MusicSequenceFileTypeID = std::uint32_t;
using MusicSequenceLoadFlags = std::uint32_t;
using MusicSequenceFileFlags = std::uint32_t;
using Boolean = std::uint8_t;

// Event types.
constexpr MusicEventType kMusicEventType_NULL = 0;
constexpr MusicEventType kMusicEventType_ExtendedNote = 1;
constexpr MusicEventType kMusicEventType_ExtendedControl = 2;
constexpr MusicEventType kMusicEventType_ExtendedTempo = 3;
constexpr MusicEventType kMusicEventType_User = 4;
constexpr MusicEventType kMusicEventType_Meta = 5;
constexpr MusicEventType kMusicEventType_MIDINoteMessage = 6;
constexpr MusicEventType kMusicEventType_MIDIChannelMessage = 7;
constexpr MusicEventType kMusicEventType_MIDIRawData = 8;
constexpr MusicEventType kMusicEventType_Parameter = 9;
constexpr MusicEventType kMusicEventType_AUPreset = 10;

// Track properties.
constexpr std::uint32_t kSequenceTrackProperty_LoopInfo = 0;
constexpr std::uint32_t kSequenceTrackProperty_OffsetTime = 1;
constexpr std::uint32_t kSequenceTrackProperty_MuteStatus = 2;
constexpr std::uint32_t kSequenceTrackProperty_SoloStatus = 3;
constexpr std::uint32_t kSequenceTrackProperty_AutomatedParameters = 4;
constexpr std::uint32_t kSequenceTrackProperty_TrackLength = 5;
constexpr std::uint32_t kSequenceTrackProperty_TimeResolution = 6;

// Files.
constexpr MusicSequenceFileTypeID kMusicSequenceFile_MIDIType = 0x6D696469; // 'midi'
constexpr MusicSequenceLoadFlags kMusicSequenceLoadSMF_ChannelsToTracks = 1;
constexpr MusicSequenceFileFlags kMusicSequenceFileFlags_Default = 0;
constexpr MusicSequenceFileFlags kMusicSequenceFileFlags_EraseFile = 1;

// A time past every event: "to the end of the track" in range edits.
constexpr MusicTimeStamp kMusicTimeStamp_EndOfTrack = 1000000000.0;

// Status codes.
constexpr OSStatus paramErr = -50;
constexpr OSStatus ioErr = -36;
constexpr OSStatus dupFNErr = -48;
constexpr OSStatus kAudioToolboxErr_InvalidSequenceType = -10846;
constexpr OSStatus kAudioToolboxErr_TrackIndexError = -10859;
constexpr OSStatus kAudioToolboxErr_TrackNotFound = -10858;
constexpr OSStatus kAudioToolboxErr_EndOfTrack = -10857;
constexpr OSStatus kAudioToolboxErr_StartOfTrack = -10856;
constexpr OSStatus kAudioToolboxErr_IllegalTrackDestination = -10855;
constexpr OSStatus kAudioToolboxErr_NoSequence = -10854;
constexpr OSStatus kAudioToolboxErr_InvalidEventType = -10853;
constexpr OSStatus kAudioToolboxErr_InvalidPlayerState = -10852;
constexpr OSStatus kAudioToolboxErr_CannotDoInCurrentContext = -10863;
constexpr OSStatus kAudioFileInvalidFileError = 0x6474613F; // 'dta?': the file is not a valid Standard MIDI File

// Event records. Variable-length records (meta, raw data, user) are declared in
// MusicSequenceTypes.h.
struct MIDINoteMessage {
    std::uint8_t channel;
    std::uint8_t note;
    std::uint8_t velocity;
    std::uint8_t releaseVelocity;
    float duration; // beats
};

struct MIDIChannelMessage {
    std::uint8_t status;
    std::uint8_t data1;
    std::uint8_t data2;
    std::uint8_t reserved;
};

struct ExtendedTempoEvent {
    double bpm;
};

struct MusicDeviceNoteParams {
    std::uint32_t argCount;
    float mPitch;
    float mVelocity;
};

struct ExtendedNoteOnEvent {
    std::uint32_t instrumentID;
    std::uint32_t groupID;
    float duration;
    MusicDeviceNoteParams extendedParams;
};

struct ParameterEvent {
    std::uint32_t parameterID;
    std::uint32_t scope;
    std::uint32_t element;
    float value;
};

struct AUPresetEvent {
    std::uint32_t scope;
    std::uint32_t element;
    const void* preset; // an opaque reference, stored as given
};

struct MusicTrackLoopInfo {
    MusicTimeStamp loopDuration;
    std::int32_t numberOfLoops;
};

static_assert(sizeof(MIDINoteMessage) == 8 && offsetof(MIDINoteMessage, duration) == 4);
static_assert(sizeof(MIDIChannelMessage) == 4 && offsetof(MIDIChannelMessage, reserved) == 3);
static_assert(sizeof(ExtendedTempoEvent) == 8);
static_assert(sizeof(ExtendedNoteOnEvent) == 24 && offsetof(ExtendedNoteOnEvent, extendedParams) == 12);
static_assert(sizeof(ParameterEvent) == 16 && offsetof(ParameterEvent, value) == 12);
static_assert(sizeof(AUPresetEvent) == 16 && offsetof(AUPresetEvent, preset) == 8);
static_assert(sizeof(MusicTrackLoopInfo) == 16 && offsetof(MusicTrackLoopInfo, numberOfLoops) == 8);

namespace musicsequence {
class SequenceData;
class TrackData;
class IteratorData;
} // namespace musicsequence

// Handles. Default-constructed handles are "none"; `if (h)` tells them apart.
class MusicSequence {
public:
    MusicSequence() = default;
    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const MusicSequence& other) const { return data_ == other.data_; }

private:
    friend struct MusicSequenceAccess;
    std::shared_ptr<musicsequence::SequenceData> data_;
};

class MusicTrack {
public:
    MusicTrack() = default;
    explicit operator bool() const { return set_; }
    bool operator==(const MusicTrack& other) const {
        return set_ == other.set_ && !data_.owner_before(other.data_) && !other.data_.owner_before(data_);
    }

private:
    friend struct MusicSequenceAccess;
    std::weak_ptr<musicsequence::TrackData> data_;
    bool set_ = false;
};

class MusicEventIterator {
public:
    MusicEventIterator() = default;
    explicit operator bool() const { return data_ != nullptr; }

private:
    friend struct MusicSequenceAccess;
    std::shared_ptr<musicsequence::IteratorData> data_;
};

// Sequences and tracks.
OSStatus NewMusicSequence(MusicSequence* outSequence);
OSStatus DisposeMusicSequence(MusicSequence sequence);
OSStatus MusicSequenceNewTrack(MusicSequence sequence, MusicTrack* outTrack);
OSStatus MusicSequenceDisposeTrack(MusicSequence sequence, MusicTrack track);
OSStatus MusicSequenceGetTrackCount(MusicSequence sequence, std::uint32_t* outCount);
OSStatus MusicSequenceGetIndTrack(MusicSequence sequence, std::uint32_t index, MusicTrack* outTrack);
OSStatus MusicSequenceGetTrackIndex(MusicSequence sequence, MusicTrack track, std::uint32_t* outIndex);
OSStatus MusicSequenceGetTempoTrack(MusicSequence sequence, MusicTrack* outTrack);
// The ticks a beat of the file the sequence was loaded from, unrounded (the time
// resolution holds them rounded to a whole number); 480 for a sequence no file made.
OSStatus MusicSequenceGetTicksPerBeat(MusicSequence sequence, double* outTicksPerBeat);
// Prints every track with its properties and events on standard output, at once.
void CAShow(MusicSequence sequence);

// Standard MIDI Files. A failed load leaves the sequence as it was; a successful
// one replaces its tempo track content and numbered tracks with the file's.
OSStatus MusicSequenceFileLoad(MusicSequence sequence, const foundation::URL& url, MusicSequenceFileTypeID type,
                               MusicSequenceLoadFlags flags);
OSStatus MusicSequenceFileLoadData(MusicSequence sequence, const std::vector<std::uint8_t>& data,
                                   MusicSequenceFileTypeID type, MusicSequenceLoadFlags flags);
OSStatus MusicSequenceFileCreate(MusicSequence sequence, const foundation::URL& url, MusicSequenceFileTypeID type,
                                 MusicSequenceFileFlags flags, std::int16_t resolution);
OSStatus MusicSequenceFileCreateData(MusicSequence sequence, MusicSequenceFileTypeID type,
                                     MusicSequenceFileFlags flags, std::int16_t resolution,
                                     std::vector<std::uint8_t>* outData);

// Adding events. Records are copied whole; variable-length records as long as
// their length field says.
OSStatus MusicTrackNewMIDINoteEvent(MusicTrack track, MusicTimeStamp time, const MIDINoteMessage* message);
OSStatus MusicTrackNewMIDIChannelEvent(MusicTrack track, MusicTimeStamp time, const MIDIChannelMessage* message);
OSStatus MusicTrackNewMIDIRawDataEvent(MusicTrack track, MusicTimeStamp time, const MIDIRawData* rawData);
OSStatus MusicTrackNewMetaEvent(MusicTrack track, MusicTimeStamp time, const MIDIMetaEvent* metaEvent);
OSStatus MusicTrackNewUserEvent(MusicTrack track, MusicTimeStamp time, const MusicEventUserData* userData);
OSStatus MusicTrackNewExtendedNoteEvent(MusicTrack track, MusicTimeStamp time, const ExtendedNoteOnEvent* info);
OSStatus MusicTrackNewParameterEvent(MusicTrack track, MusicTimeStamp time, const ParameterEvent* info);
OSStatus MusicTrackNewAUPresetEvent(MusicTrack track, MusicTimeStamp time, const AUPresetEvent* presetEvent);
OSStatus MusicTrackNewExtendedTempoEvent(MusicTrack track, MusicTimeStamp time, double bpm);

// Track properties: *ioSize holds the buffer's size on entry and the bytes
// written on return.
OSStatus MusicTrackGetProperty(MusicTrack track, std::uint32_t propertyID, void* outData, std::uint32_t* ioSize);
OSStatus MusicTrackSetProperty(MusicTrack track, std::uint32_t propertyID, const void* data, std::uint32_t size);

// Range edits over [start, end).
OSStatus MusicTrackClear(MusicTrack track, MusicTimeStamp start, MusicTimeStamp end);
OSStatus MusicTrackCut(MusicTrack track, MusicTimeStamp start, MusicTimeStamp end);
OSStatus MusicTrackMoveEvents(MusicTrack track, MusicTimeStamp start, MusicTimeStamp end, MusicTimeStamp amount);
OSStatus MusicTrackMerge(MusicTrack source, MusicTimeStamp start, MusicTimeStamp end, MusicTrack destination,
                         MusicTimeStamp at);
OSStatus MusicTrackCopyInsert(MusicTrack source, MusicTimeStamp start, MusicTimeStamp end, MusicTrack destination,
                              MusicTimeStamp at);

// Event iterators.
OSStatus NewMusicEventIterator(MusicTrack track, MusicEventIterator* outIterator);
OSStatus DisposeMusicEventIterator(MusicEventIterator iterator);
OSStatus MusicEventIteratorHasCurrentEvent(MusicEventIterator iterator, Boolean* outHasCurrent);
OSStatus MusicEventIteratorHasNextEvent(MusicEventIterator iterator, Boolean* outHasNext);
OSStatus MusicEventIteratorNextEvent(MusicEventIterator iterator);
OSStatus MusicEventIteratorDeleteEvent(MusicEventIterator iterator);
// The data pointer stays valid until the track changes or the iterator moves.
OSStatus MusicEventIteratorGetEventInfo(MusicEventIterator iterator, MusicTimeStamp* outTimeStamp,
                                        MusicEventType* outEventType, const void** outEventData,
                                        std::uint32_t* outEventDataSize);
