// The sixteen-channel sequence: construction, track check and track export.

#include "midi/sequence/MIDISequence16.h"
#include "platform/dispatch/PrintLine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A zeroed record of the platform type with at most its size copied from the event data.
template <class Record>
Record copyRecord(const void* data, std::uint32_t size) {
    // Zeroing first means event data shorter than the record leaves the remaining fields at zero.
    // Only min(sizeof record, size) bytes are copied, so larger data is cut to the record. For
    // example, 3 bytes into an 8-byte record fill the first 3 and leave 5 zero. Null data gives an
    // all-zero record.
    Record record;
    std::memset(&record, 0, sizeof record);
    if (data) std::memcpy(&record, data, std::min<std::size_t>(sizeof record, size));
    return record;
}

} // namespace

// The call from make() passes 1, but this first call ignores its argument: it sets the maximum to
// 16 and builds sixteen tracks. Only later calls pass their own count through to the base class.
void MIDISequence16::create(std::uint16_t numberOfTracks) {
    // The first call comes from make(); from then on the sequence holds sixteen tracks.
    if (!madeSixteen) {
        madeSixteen = true;
        setMaxTracks(trackCount);
        MIDISequence::create(trackCount);
        return;
    }
    MIDISequence::create(numberOfTracks);
}

// Fetches tracks 0 to 15 in order and stops at the first index that fails. That status is printed
// and handed to checkStatus(). A sequence with more than sixteen tracks also passes.
bool MIDISequence16::checkTracks() {
    if (!musicSequence) {
        dispatch::writeLine(stdout, "Fehler: Die Sequenz ist undefiniert.");
        return false;
    }
    for (std::uint32_t i = 0; i < trackCount; ++i) {
        MusicTrack track;
        const OSStatus status = MusicSequenceGetIndTrack(musicSequence, i, &track);
        if (status != noErr) {
            dispatch::writeLine(stdout, "Warnung: Die Sequenz ist nicht kompatibel. Es müssen 16 Spuren für 16 MIDI Kanäle vorhanden "
                      "sein. : " +
                      std::to_string(status));
            checkStatus(status);
            return false;
        }
    }
    return true;
}

std::vector<MIDISequence16::TimedMIDIEvent> MIDISequence16::getTrackEvents(std::int64_t index) {
    return getTrackEvents(getTrack(index));
}

// A failed iterator creation returns the empty list. A failed current-event query treats the track
// as empty. A failed info call skips only that event and the walk goes on.
std::vector<MIDISequence16::TimedMIDIEvent> MIDISequence16::getTrackEvents(MusicTrack track) {
    std::vector<TimedMIDIEvent> list;
    MusicEventIterator iterator;
    OSStatus status = NewMusicEventIterator(track, &iterator);
    if (status != noErr) {
        dispatch::writeLine(stdout, "108 Fehler: " + std::to_string(status) + ". \nEs konnte kein Iterator erzeugt werden.");
        checkStatus(status);
        return list;
    }
    Boolean has = 0;
    status = MusicEventIteratorHasCurrentEvent(iterator, &has);
    if (status != noErr) {
        dispatch::writeLine(stdout, "116 Fehler: " + std::to_string(status) + ". \nEs konnte kein Event gefunden werden.");
        checkStatus(status);
        has = 0;
    }
    while (has) {
        MusicTimeStamp time = -1.0;
        MusicEventType type = 0;
        const void* data = nullptr;
        std::uint32_t size = 0;
        status = MusicEventIteratorGetEventInfo(iterator, &time, &type, &data, &size);
        if (status != noErr) {
            dispatch::writeLine(stdout, "132 Fehler: " + std::to_string(status) + ". \nEs konnten keine Event Information abgerufen werden.");
        } else {
            TimedMIDIEvent::Record record;
            bool known = true;
            // The event type picks the variant alternative. Each copy is bounded by that type's
            // declared size, and kinds outside this switch are printed and not added to the list.
            switch (type) {
            case kMusicEventType_MIDINoteMessage: record = copyRecord<MIDINoteMessage>(data, size); break;
            case kMusicEventType_ExtendedNote: record = copyRecord<ExtendedNoteOnEvent>(data, size); break;
            case kMusicEventType_ExtendedTempo: record = copyRecord<ExtendedTempoEvent>(data, size); break;
            case kMusicEventType_User: record = copyRecord<MusicEventUserData>(data, size); break;
            case kMusicEventType_Meta: record = copyRecord<MIDIMetaEvent>(data, size); break;
            case kMusicEventType_MIDIChannelMessage: record = copyRecord<MIDIChannelMessage>(data, size); break;
            case kMusicEventType_MIDIRawData: record = copyRecord<MIDIRawData>(data, size); break;
            case kMusicEventType_Parameter: record = copyRecord<ParameterEvent>(data, size); break;
            default: known = false;
            }
            if (known)
                list.emplace_back(type, time, record);
            else
                dispatch::writeLine(stdout, "Something or other " + std::to_string(type));
        }
        status = MusicEventIteratorHasNextEvent(iterator, &has);
        if (status != noErr) {
            dispatch::writeLine(stdout, "235 Warnung: " + std::to_string(status) + ". \nEs konnte keine Folge Event ermittelt weren..");
            checkStatus(status);
            has = 0;   // without an answer the walk would never end
        }
        // This runs even after HasNextEvent answered false. A failure at the end of the track is
        // therefore only printed, and the loop still ends through `has`.
        status = MusicEventIteratorNextEvent(iterator);
        if (status != noErr) {
            dispatch::writeLine(stdout, "242 Warnung: " + std::to_string(status) +
                      ". \nDas Folge Event konnte nicht abgerufen werden (Ende der Spur?).");
            checkStatus(status);
        }
    }
    // The only exit after the iterator exists: the early return above had no iterator to dispose.
    DisposeMusicEventIterator(iterator);
    return list;
}

MIDISequence16::~MIDISequence16() {
    // A default-constructed player means none was made, so play() resets the field after disposing
    // it.
    if (player) DisposeMusicPlayer(player);
}

void MIDISequence16::play() {
    if (!musicSequence) {
        dispatch::writeLine(stdout, "Fehler: Die Sequenz ist undefiniert.");
        return;
    }
    // One player per sequence: the previous one stops before the new one starts.
    if (player) {
        DisposeMusicPlayer(player);
        player = MusicPlayer();
    }
    OSStatus status = NewMusicPlayer(&player);
    if (status != noErr) {
        dispatch::writeLine(stdout, "269 Fehler: " + std::to_string(status) + ". \nDer Player konnte nicht erzeugt werden.");
        checkStatus(status);
        return;
    }
    // Attach, preroll, then start, in that order: each step works on the player the previous one
    // set up. A failure returns with the new player still held in `player`. It is disposed by the
    // next play() or by the destructor.
    status = MusicPlayerSetSequence(player, musicSequence);
    if (status != noErr) {
        dispatch::writeLine(stdout, "277 Fehler: " + std::to_string(status) +
                  ". \nDie Sequenz konnte nicht dem Player zugeordnet werden.");
        checkStatus(status);
        return;
    }
    status = MusicPlayerPreroll(player);
    if (status != noErr) {
        dispatch::writeLine(stdout, "285 Fehler: " + std::to_string(status) + ". \nDie Sequenz konnte nicht vorbereitet werden.");
        checkStatus(status);
        return;
    }
    // A start failure is only printed; the prerolled player stays assigned to the sequence.
    status = MusicPlayerStart(player);
    if (status != noErr) {
        dispatch::writeLine(stdout, "293 Fehler: " + std::to_string(status) + ". \nDie Sequenz konnte nicht gestartet werden.");
        checkStatus(status);
    }
}
