// Tracks of the music sequence and their properties.

#include "midi/sequence/MIDISequence.h"

#include "midi/sequence/ScopedEventIterator.h"
#include "midi/sequence/SequenceLines.h"
#include "support/DoubleText.h"

#include <limits>

using sequencelines::error;

// Installs a new sequence, then adds the tracks, then rebuilds the tree. If a track cannot be
// added, the new sequence stays with fewer tracks and the tree is not rebuilt. If the sequence
// itself cannot be made, nothing changes.
void MIDISequence::create(std::uint16_t numberOfTracks) {
    MusicSequence fresh;
    OSStatus status = NewMusicSequence(&fresh);
    if (status != noErr) {
        error(status, "Es konnte keine Sequenz erzeugt werden.");
        return;
    }
    musicSequence = fresh;
    for (std::uint16_t i = 0; i < numberOfTracks; ++i) {
        // nullptr is passed because only the track's existence is needed here, not the track
        // itself.
        status = MusicSequenceNewTrack(musicSequence, nullptr);
        if (status != noErr) {
            safeprint("MIDISequence::Fehler: Die Spuren für die Aufnahme konnten nicht erzeugt werden. : " +
                      std::to_string(status));
            checkStatus(status);
            return;
        }
    }
    sequenceNode = SequenceNode::create(numberOfTracks);
}

// Returns a default MusicTrack when the track cannot be made.
MusicTrack MIDISequence::createTrack() {
    MusicTrack track;
    const OSStatus status = MusicSequenceNewTrack(musicSequence, &track);
    if (status != noErr) {
        safeprint("MIDISequence::Fehler: Die Spur konnte nicht erzeugt werden. : " + std::to_string(status));
        checkStatus(status);
        return MusicTrack();
    }
    return track;
}

void MIDISequence::deleteTrack(MusicTrack track) {
    const OSStatus status = MusicSequenceDisposeTrack(musicSequence, track);
    if (status != noErr) {
        safeprint("MIDISequence::Fehler: Die Spur konnte nicht gelöscht werden. : " + std::to_string(status));
        checkStatus(status);
    }
}

// Clears each track by index. Without a sequence the count is -1, so no track is touched, but the
// length still resets.
void MIDISequence::clear() {
    const std::int64_t count = getNumberOfTracks();
    for (std::int64_t i = 0; i < count; ++i) clear(getTrack(i));
    sequenceLength = 0.0;
}

// Uses the length and an emptiness check to decide. Zero length with events, which all sit at beat
// 0, still clears. Zero length with an empty track returns quietly. Positive length with an empty
// track prints a warning.
void MIDISequence::clear(MusicTrack track) {
    const double length = getTrackLength(track);
    if (!(length > 0.0)) {
        // Events that all sit at beat 0 make no length, and they still have to
        // go: a rewrite would otherwise hold them twice.
        if (!track || isEmpty(track)) return;
    } else if (isEmpty(track)) {
        safeprint("MIDISequence::Warnung: Die Spur ist leer.");
        return;
    }
    // Everything goes, also events at beat 0 and at the track's end, which a
    // range ending at the length would keep.
    if (MusicTrackClear(track, 0.0, kMusicTimeStamp_EndOfTrack) != noErr)
        safeprint("MIDISequence::Warnung: Die Spur konnte nicht geleert werden oder hatte keine Events.");
}

// A null track, a failed iterator and a failed check all count as empty; the last because hasEvent
// stays 0.
bool MIDISequence::isEmpty(MusicTrack track) {
    if (!track) {
        safeprint("MIDISequence::Fehler: Die Spur ist undefiniert.");
        return true;
    }
    OSStatus status = noErr;
    ScopedEventIterator iterator(track, status);
    if (status != noErr) {
        error(status, "Es konnte kein Iterator erzeugt werden.");
        return true;
    }
    Boolean hasEvent = 0;
    status = MusicEventIteratorHasCurrentEvent(iterator.get(), &hasEvent);
    if (status != noErr) error(status, "Es konnte nicht festgestellt werden, ob sich Daten in der Spur befinden.");
    if (!hasEvent) {
        diagnose("Diagnose: Die Spur enthält keine Daten.");
        return true;
    }
    return false;
}

// On failure the result is 0, the same value as the first track's index.
std::uint32_t MIDISequence::getTrackIndex(MusicTrack track) {
    std::uint32_t index = 0;
    if (MusicSequenceGetTrackIndex(musicSequence, track, &index) != noErr)
        safeprint("MIDISequence::Fehler: Der Spur Index konnte nicht ermittelt werden.");
    return index;
}

// Reads a property of exactly sizeof(Value) bytes. On failure it returns initial instead of
// whatever the call left in value.
template <class Value>
Value MIDISequence::trackProperty(MusicTrack track, std::uint32_t id, Value initial, const char* failure) {
    Value value = initial;
    std::uint32_t size = sizeof value;
    const OSStatus status = MusicTrackGetProperty(track, id, &value, &size);
    if (status != noErr) {
        error(status, failure);
        return initial;
    }
    return value;
}

double MIDISequence::getTrackLength(MusicTrack track) {
    return trackProperty<double>(track, kSequenceTrackProperty_TrackLength, 0.0,
                                 "Die Länge der Spur konnte nicht ermittelt werden.");
}

MusicTrackLoopInfo MIDISequence::getTrackLoopInfo(MusicTrack track) {
    return trackProperty<MusicTrackLoopInfo>(track, kSequenceTrackProperty_LoopInfo, MusicTrackLoopInfo{0.0, 0},
                                             "Loop Info für die Spur konnte nicht ermittelt werden.");
}

double MIDISequence::getTrackOffsetTime(MusicTrack track) {
    // A failed read returns -1.
    return trackProperty<double>(track, kSequenceTrackProperty_OffsetTime, -1.0,
                                 "Der Zeitverstaz der Spur konnte nicht ermittelt werden.");
}

// & 1 keeps only the low bit of the Boolean, so 1 reads as true and 2 reads as false.
bool MIDISequence::getTrackMuteStaus(MusicTrack track) {
    return trackProperty<Boolean>(track, kSequenceTrackProperty_MuteStatus, 0,
                                  "Die Stumm Schaltung der Spur konnte nicht ermittelt werden.") & 1;
}

bool MIDISequence::getTrackSoloStatus(MusicTrack track) {
    return trackProperty<Boolean>(track, kSequenceTrackProperty_SoloStatus, 0,
                                  "Die Solo Schaltung der Spur konnte nicht ermittelt werden.") & 1;
}

bool MIDISequence::getTrackAutomatedParameters(MusicTrack track) {
    return trackProperty<Boolean>(track, kSequenceTrackProperty_AutomatedParameters, 0,
                                  "Die Automations Info der Spur konnte nicht ermittelt werden.") & 1;
}

// Read as a 16-bit value; 0 when the read fails.
std::int16_t MIDISequence::getTrackTimeResolution(MusicTrack track) {
    return trackProperty<std::int16_t>(track, kSequenceTrackProperty_TimeResolution, 0,
                                       "Die Zeitauflösung der Spur konnte nicht ermittelt werden.");
}

// Negative lengths are clamped to 0, so -3 is stored as 0. The 8 is the byte size of the double
// passed.
void MIDISequence::setTrackLength(MusicTrack track, double value) {
    const double length = value < 0.0 ? 0.0 : value;
    const OSStatus status = MusicTrackSetProperty(track, kSequenceTrackProperty_TrackLength, &length, 8);
    if (status != noErr) error(status, "Die Länge der Spur konnte nicht gesetzt werden.");
}

// Stores only a duration and a count, not the start. When to lies before from, the duration falls
// back to 4. So from 8 to 4 gives 4, and so does from 2 to 6.
void MIDISequence::setLoopInfo(MusicTrack track, double from, double to, std::int32_t times) {
    double duration = to - from;
    if (duration < 0.0) duration = 4.0;
    const MusicTrackLoopInfo info{duration, times};
    const OSStatus status = MusicTrackSetProperty(track, kSequenceTrackProperty_LoopInfo, &info, 16);
    if (status != noErr)
        safeprint("MIDISequence::Fehler: Die Loop Information konnte nicht zur Spur hinzugefügt werden: " +
                  std::to_string(status));
}

void MIDISequence::setOfssetTime(MusicTrack track, double offset) {
    const OSStatus status = MusicTrackSetProperty(track, kSequenceTrackProperty_OffsetTime, &offset, 8);
    if (status != noErr) error(status, "Der Zeitverstaz der Spur konnte nicht gestzt werden.");
}

void MIDISequence::setMuteStatus(MusicTrack track, bool value) {
    // Boolean is one byte, which is why the size passed below is 1.
    const Boolean flag = value ? 1 : 0;
    const OSStatus status = MusicTrackSetProperty(track, kSequenceTrackProperty_MuteStatus, &flag, 1);
    if (status != noErr) error(status, "Die Stumm Schaltung der Spur konnte nicht gestzt werden.");
}

void MIDISequence::setSoloStatus(MusicTrack track, bool value) {
    const Boolean flag = value ? 1 : 0;
    const OSStatus status = MusicTrackSetProperty(track, kSequenceTrackProperty_SoloStatus, &flag, 1);
    if (status != noErr) error(status, "Die Stumm Schaltung der Spur konnte nicht gesetzt werden.");
}

void MIDISequence::setAutomatedParameters(MusicTrack) {}

void MIDISequence::setTimeResolution(MusicTrack) {}

// A null sequence is accepted with only a warning; later calls check for it themselves.
void MIDISequence::setMusicSequence(MusicSequence sequence) {
    musicSequence = sequence;
    if (!musicSequence) safeprint("MIDISequence::Warnung: Die Sequenz wurde auf NULL gesetzt.");
}

MusicSequence MIDISequence::getMusicSequence() { return musicSequence; }

std::shared_ptr<SequenceNode> MIDISequence::getSequenceNode() { return sequenceNode; }

double MIDISequence::getLength() { return sequenceLength; }

// -1 means there is no sequence. A failing count query returns 0 after the error line.
std::int64_t MIDISequence::getNumberOfTracks() {
    if (!musicSequence) {
        safeprint(sequencelines::NO_SEQUENCE);
        return -1;
    }
    std::uint32_t count = 0;
    const OSStatus status = MusicSequenceGetTrackCount(musicSequence, &count);
    if (status != noErr) {
        error(status, "Die Anzahl der Spuren konnte nicht ermittelt werden.");
        checkStatus(status);
    }
    return count;
}

// Returns a default MusicTrack when there is no sequence, when the index is outside the unsigned
// 32-bit range, or when the lookup fails. An index of -1 gets the range error, while 5 in a
// 4-track sequence gets the lookup's own error.
MusicTrack MIDISequence::getTrack(std::int64_t trackIndex) {
    if (!musicSequence) {
        safeprint(sequencelines::NO_SEQUENCE);
        return MusicTrack();
    }
    const char* notFound = "Für den Index konnte keine Spur gefunden werden.";
    if (trackIndex < 0 || trackIndex > std::numeric_limits<std::uint32_t>::max()) {
        // No index of the platform's range: reported as the platform reports an index past the end.
        error(kAudioToolboxErr_TrackIndexError, notFound);
        checkStatus(kAudioToolboxErr_TrackIndexError);
        return MusicTrack();
    }
    MusicTrack track;
    const OSStatus status = MusicSequenceGetIndTrack(musicSequence, static_cast<std::uint32_t>(trackIndex), &track);
    if (status != noErr) {
        error(status, notFound);
        checkStatus(status);
        return MusicTrack();
    }
    return track;
}
