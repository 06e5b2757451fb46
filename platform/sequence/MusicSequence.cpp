// Sequences, tracks, adding events and track properties.

#include "platform/sequence/MusicSequence.h"

#include "platform/sequence/MusicSequenceTestHooks.h"
#include "platform/sequence/SequenceStore.h"
#include "platform/sequence/SequenceCalls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using musicsequence::injectedFailure;
using musicsequence::SequenceData;
using musicsequence::StoredEvent;
using musicsequence::TrackData;

namespace musicsequence {

// Resolves a sequence handle to its data for the entry points here and in the file code. An empty
// handle, or one whose sequence was disposed, gives paramErr and leaves out untouched. The raw
// pointer stays valid while the handle passed in keeps the shared data alive.
OSStatus liveSequence(const MusicSequence& handle, SequenceData*& out) {
    const auto& data = MusicSequenceAccess::data(handle);
    if (!data || data->disposed) return paramErr;
    out = data.get();
    return noErr;
}

// Track handles hold a weak reference, so a track can be gone in two ways: its data was freed and
// lock yields null, or a dispose nulled owner while something else still holds it. Both give
// TrackNotFound, while a handle that was never set gives paramErr. On success out keeps the track
// alive for the rest of the call.
OSStatus liveTrack(const MusicTrack& handle, std::shared_ptr<TrackData>& out) {
    if (!handle) return paramErr;
    out = MusicSequenceAccess::lock(handle);
    if (!out || !out->owner) return kAudioToolboxErr_TrackNotFound;
    return noErr;
}

} // namespace musicsequence

using musicsequence::liveSequence;
using musicsequence::liveTrack;

OSStatus NewMusicSequence(MusicSequence* outSequence) {
    // The hook check comes first in each entry point here, so an armed failure returns its status
    // before any argument is looked at and changes nothing.
    if (OSStatus s = injectedFailure("NewMusicSequence")) return s;
    if (!outSequence) return paramErr;
    *outSequence = MusicSequenceAccess::make(std::make_shared<SequenceData>());
    return noErr;
}

OSStatus DisposeMusicSequence(MusicSequence sequence) {
    if (OSStatus s = injectedFailure("DisposeMusicSequence")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    // Every handle to the sequence or its tracks now reads as gone.
    for (auto& track : data->tracks) track->owner = nullptr;
    // The tempo track lives outside tracks, so it is detached and emptied separately.
    data->tempoTrack->owner = nullptr;
    // Owners are nulled before the tracks are dropped, so a track that another holder keeps alive
    // is still refused by liveTrack.
    data->tracks.clear();
    data->tempoTrack->events.clear();
    // The data is marked rather than freed. It stays alive while any handle holds it, and the flag
    // makes liveSequence refuse every later call with paramErr, including a second dispose.
    data->disposed = true;
    return noErr;
}

OSStatus MusicSequenceNewTrack(MusicSequence sequence, MusicTrack* outTrack) {
    if (OSStatus s = injectedFailure("MusicSequenceNewTrack")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    auto track = data->newTrack();
    // outTrack may be null; the track is still appended and can be reached later through
    // MusicSequenceGetIndTrack.
    if (outTrack) *outTrack = MusicSequenceAccess::make(track);
    return noErr;
}

OSStatus MusicSequenceDisposeTrack(MusicSequence sequence, MusicTrack track) {
    if (OSStatus s = injectedFailure("MusicSequenceDisposeTrack")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    std::shared_ptr<TrackData> t;
    if (OSStatus s = liveTrack(track, t)) return s;
    // The lookup is by identity among the numbered tracks only. The tempo track, or a live track
    // of another sequence, gives TrackNotFound and is not detached.
    auto it = std::find(data->tracks.begin(), data->tracks.end(), t);
    if (it == data->tracks.end()) return kAudioToolboxErr_TrackNotFound;
    t->owner = nullptr;
    t->events.clear();
    // Erasing shifts each later track down one index: disposing index 0 of three tracks turns the
    // old index 2 into 1.
    data->tracks.erase(it);
    return noErr;
}

OSStatus MusicSequenceGetTrackCount(MusicSequence sequence, std::uint32_t* outCount) {
    if (OSStatus s = injectedFailure("MusicSequenceGetTrackCount")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    // The count excludes the tempo track, which is not kept in tracks.
    if (!outCount) return paramErr;
    *outCount = static_cast<std::uint32_t>(data->tracks.size());
    return noErr;
}

OSStatus MusicSequenceGetIndTrack(MusicSequence sequence, std::uint32_t index, MusicTrack* outTrack) {
    if (OSStatus s = injectedFailure("MusicSequenceGetIndTrack")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    if (!outTrack) return paramErr;
    // Valid indexes run from 0 to count minus one, so with three tracks index 3 gives
    // TrackIndexError.
    if (index >= data->tracks.size()) return kAudioToolboxErr_TrackIndexError;
    *outTrack = MusicSequenceAccess::make(data->tracks[index]);
    return noErr;
}

OSStatus MusicSequenceGetTrackIndex(MusicSequence sequence, MusicTrack track, std::uint32_t* outIndex) {
    if (OSStatus s = injectedFailure("MusicSequenceGetTrackIndex")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    // outIndex is checked before the track, so a null outIndex reports paramErr even for a dead
    // track handle.
    if (!outIndex) return paramErr;
    std::shared_ptr<TrackData> t;
    if (OSStatus s = liveTrack(track, t)) return s;
    auto it = std::find(data->tracks.begin(), data->tracks.end(), t);
    if (it == data->tracks.end()) return kAudioToolboxErr_TrackNotFound;
    *outIndex = static_cast<std::uint32_t>(it - data->tracks.begin());
    return noErr;
}

OSStatus MusicSequenceGetTempoTrack(MusicSequence sequence, MusicTrack* outTrack) {
    if (OSStatus s = injectedFailure("MusicSequenceGetTempoTrack")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    // Each call makes a fresh handle to the same tempo track; MusicSequenceGetTrackIndex refuses
    // that handle with TrackNotFound because the tempo track is not among the numbered tracks.
    if (!outTrack) return paramErr;
    *outTrack = MusicSequenceAccess::make(data->tempoTrack);
    return noErr;
}

OSStatus MusicSequenceGetTicksPerBeat(MusicSequence sequence, double* outTicksPerBeat) {
    if (OSStatus s = injectedFailure("MusicSequenceGetTicksPerBeat")) return s;
    SequenceData* data = nullptr;
    if (OSStatus s = liveSequence(sequence, data)) return s;
    if (!outTicksPerBeat) return paramErr;
    *outTicksPerBeat = data->ticksPerBeat;
    return noErr;
}

namespace {

// Shared tail of the event adders: the hook under the caller's name, then the track, then the
// record and the time. The event is stored only after all of these pass, so a refused call changes
// nothing. A null record is refused with paramErr even when size is 0.
OSStatus addEvent(const char* function, MusicTrack track, MusicTimeStamp time, MusicEventType type,
                  const void* record, std::uint32_t size) {
    if (OSStatus s = injectedFailure(function)) return s;
    std::shared_ptr<TrackData> t;
    if (OSStatus s = liveTrack(track, t)) return s;
    if (!record || !musicsequence::validTime(time)) return paramErr;
    t->insert(StoredEvent(time, type, record, size));
    return noErr;
}

template <class Record>
std::uint32_t variableSize(const Record* record, std::uint32_t length) {
    // Counts the bytes from the record's start through its declared data. A MIDIRawData with
    // length 3 gives 4 + 3 = 7, and a MIDIMetaEvent with dataLength 2 gives 8 + 2 = 10. A null
    // record gives 0, and addEvent then refuses it.
    return record ? static_cast<std::uint32_t>(offsetof(Record, data)) + length : 0;
}

} // namespace

OSStatus MusicTrackNewMIDINoteEvent(MusicTrack track, MusicTimeStamp time, const MIDINoteMessage* message) {
    // The duration must be finite and not negative, and NaN fails isfinite. This runs before
    // addEvent, so a bad duration returns paramErr without using up an armed hook. A null message
    // skips the check and is refused inside addEvent.
    if (message && !(std::isfinite(message->duration) && message->duration >= 0.0f)) return paramErr;
    return addEvent("MusicTrackNewMIDINoteEvent", track, time, kMusicEventType_MIDINoteMessage, message,
                    sizeof(MIDINoteMessage));
}

OSStatus MusicTrackNewMIDIChannelEvent(MusicTrack track, MusicTimeStamp time, const MIDIChannelMessage* message) {
    return addEvent("MusicTrackNewMIDIChannelEvent", track, time, kMusicEventType_MIDIChannelMessage, message,
                    sizeof(MIDIChannelMessage));
}

OSStatus MusicTrackNewMIDIRawDataEvent(MusicTrack track, MusicTimeStamp time, const MIDIRawData* rawData) {
    return addEvent("MusicTrackNewMIDIRawDataEvent", track, time, kMusicEventType_MIDIRawData, rawData,
                    variableSize(rawData, rawData ? rawData->length : 0));
}

OSStatus MusicTrackNewMetaEvent(MusicTrack track, MusicTimeStamp time, const MIDIMetaEvent* metaEvent) {
    return addEvent("MusicTrackNewMetaEvent", track, time, kMusicEventType_Meta, metaEvent,
                    variableSize(metaEvent, metaEvent ? metaEvent->dataLength : 0));
}

OSStatus MusicTrackNewUserEvent(MusicTrack track, MusicTimeStamp time, const MusicEventUserData* userData) {
    return addEvent("MusicTrackNewUserEvent", track, time, kMusicEventType_User, userData,
                    variableSize(userData, userData ? userData->length : 0));
}

OSStatus MusicTrackNewExtendedNoteEvent(MusicTrack track, MusicTimeStamp time, const ExtendedNoteOnEvent* info) {
    if (info && !(std::isfinite(info->duration) && info->duration >= 0.0f)) return paramErr;
    return addEvent("MusicTrackNewExtendedNoteEvent", track, time, kMusicEventType_ExtendedNote, info,
                    sizeof(ExtendedNoteOnEvent));
}

OSStatus MusicTrackNewParameterEvent(MusicTrack track, MusicTimeStamp time, const ParameterEvent* info) {
    return addEvent("MusicTrackNewParameterEvent", track, time, kMusicEventType_Parameter, info,
                    sizeof(ParameterEvent));
}

OSStatus MusicTrackNewAUPresetEvent(MusicTrack track, MusicTimeStamp time, const AUPresetEvent* presetEvent) {
    return addEvent("MusicTrackNewAUPresetEvent", track, time, kMusicEventType_AUPreset, presetEvent,
                    sizeof(AUPresetEvent));
}

OSStatus MusicTrackNewExtendedTempoEvent(MusicTrack track, MusicTimeStamp time, double bpm) {
    // A non-finite bpm is refused before the hook is consulted; zero or negative values pass as
    // far as this code goes.
    if (!std::isfinite(bpm)) return paramErr;
    // The record is built on the stack, so its pointer is never null and the record is copied into
    // the track before this returns.
    const ExtendedTempoEvent tempo{bpm};
    return addEvent("MusicTrackNewExtendedTempoEvent", track, time, kMusicEventType_ExtendedTempo, &tempo,
                    sizeof tempo);
}

namespace {

// Gives the byte size of each readable property: 16 for loop info, 8 for the two time stamps, 1
// for each flag and 2 for the resolution. An unknown id gives 0, which both property calls treat
// as paramErr.
std::uint32_t propertySize(std::uint32_t id) {
    switch (id) {
    case kSequenceTrackProperty_LoopInfo: return sizeof(MusicTrackLoopInfo);
    case kSequenceTrackProperty_OffsetTime:
    case kSequenceTrackProperty_TrackLength: return sizeof(MusicTimeStamp);
    case kSequenceTrackProperty_MuteStatus:
    case kSequenceTrackProperty_SoloStatus:
    case kSequenceTrackProperty_AutomatedParameters: return sizeof(Boolean);
    case kSequenceTrackProperty_TimeResolution: return sizeof(std::int16_t);
    default: return 0;
    }
}

} // namespace

OSStatus MusicTrackGetProperty(MusicTrack track, std::uint32_t propertyID, void* outData, std::uint32_t* ioSize) {
    if (OSStatus s = injectedFailure("MusicTrackGetProperty")) return s;
    std::shared_ptr<TrackData> t;
    if (OSStatus s = liveTrack(track, t)) return s;
    const std::uint32_t size = propertySize(propertyID);
    // The buffer may be larger than needed but not smaller. TrackLength needs 8, so an *ioSize of
    // 4 is refused, while an *ioSize of 16 gets 8 bytes and is set to 8.
    if (size == 0 || !outData || !ioSize || *ioSize < size) return paramErr;
    MusicTimeStamp length = 0.0;
    // The resolution belongs to the owning sequence; owner is non-null here because liveTrack
    // checked it.
    std::int16_t resolution = t->owner->resolution;
    const void* source = nullptr;
    // Each id that passed the size check has a case, so source is set before the copy. Computed
    // values go through locals so that one memcpy serves every property.
    switch (propertyID) {
    case kSequenceTrackProperty_LoopInfo: source = &t->loopInfo; break;
    case kSequenceTrackProperty_OffsetTime: source = &t->offsetTime; break;
    case kSequenceTrackProperty_MuteStatus: source = &t->muted; break;
    case kSequenceTrackProperty_SoloStatus: source = &t->soloed; break;
    case kSequenceTrackProperty_AutomatedParameters: source = &t->automatedParameters; break;
    case kSequenceTrackProperty_TrackLength:
        length = t->length();
        source = &length;
        break;
    case kSequenceTrackProperty_TimeResolution: source = &resolution; break;
    }
    std::memcpy(outData, source, size);
    *ioSize = size;
    return noErr;
}

OSStatus MusicTrackSetProperty(MusicTrack track, std::uint32_t propertyID, const void* data, std::uint32_t size) {
    if (OSStatus s = injectedFailure("MusicTrackSetProperty")) return s;
    std::shared_ptr<TrackData> t;
    if (OSStatus s = liveTrack(track, t)) return s;
    const std::uint32_t needed = propertySize(propertyID);
    // Fewer bytes than the property needs is paramErr; extra bytes are ignored.
    if (needed == 0 || !data || size < needed) return paramErr;
    switch (propertyID) {
    case kSequenceTrackProperty_LoopInfo: {
        MusicTrackLoopInfo info;
        // The value is copied into a local before it is checked, so the caller's buffer need not
        // be aligned and the track is untouched when the value is refused.
        std::memcpy(&info, data, sizeof info);
        // Only loopDuration is checked; numberOfLoops is stored as given.
        if (!musicsequence::validTime(info.loopDuration)) return paramErr;
        t->loopInfo = info;
        return noErr;
    }
    case kSequenceTrackProperty_OffsetTime: {
        MusicTimeStamp offset;
        std::memcpy(&offset, data, sizeof offset);
        // The offset only has to be finite, so a negative offset is accepted.
        if (!std::isfinite(offset)) return paramErr;
        t->offsetTime = offset;
        return noErr;
    }
    // Flags are read as one byte and stored as given, so any nonzero value is kept as it is rather
    // than turned into 1.
    case kSequenceTrackProperty_MuteStatus: t->muted = *static_cast<const Boolean*>(data); return noErr;
    case kSequenceTrackProperty_SoloStatus: t->soloed = *static_cast<const Boolean*>(data); return noErr;
    case kSequenceTrackProperty_AutomatedParameters:
        t->automatedParameters = *static_cast<const Boolean*>(data);
        return noErr;
    case kSequenceTrackProperty_TrackLength: {
        MusicTimeStamp length;
        std::memcpy(&length, data, sizeof length);
        if (!musicsequence::validTime(length)) return paramErr;
        // This sets explicitLength; what GetProperty reports for TrackLength comes from length().
        t->explicitLength = length;
        return noErr;
    }
    // Only TimeResolution reaches this case, because unknown ids already failed the size check.
    default: return paramErr; // the time resolution belongs to the sequence and is read-only
    }
}
