// Song length and the tempo track.

#include "midi/sequence/MIDISequence.h"

#include "midi/sequence/ScopedEventIterator.h"
#include "midi/sequence/SequenceLines.h"
#include "midi/sequence/RenderEventTimes.h"
#include "support/DoubleText.h"
#include "support/LineBudget.h"

#include <cstring>

using sequencelines::error;
using sequencelines::warning;

// Keeps the largest time seen, so 8 followed by 5 leaves 8. Only the resets in clear and in the
// tree rebuild lower it.
void MIDISequence::ensureSongLength(double length) {
    if (sequenceLength < length) sequenceLength = length;
}

// Replaces every tempo event with one at beat 0.
void MIDISequence::setTempo(double tempo) {
    if (!musicSequence) {
        safeprint("MIDISequence::Fehler: Die Sequenz ist undefiniert. Tempo kann nicht gesetzt werden.");
        return;
    }
    // Set before the track is fetched, so a failing fetch still leaves the requested tempo cached.
    currentTempo = tempo;
    MusicTrack track;
    if (!fetchTempoTrack(track)) return;
    removeTempoEvents(track);
    currentTempo = tempo; // the removal went back to 120
    const OSStatus status = MusicTrackNewExtendedTempoEvent(track, 0.0, tempo);
    if (status != noErr) {
        error(status, "Das Tempo für die Sequenz konnte nicht festgelegt weren.");
        checkStatus(status);
        return;
    }
    safeprint("Das Tempo der Sequenz wurde auf " + doubleText(tempo) + " gesetzt.");
}

// Returns the cached value, not anything read from the tempo track.
double MIDISequence::getTempo() { return currentTempo; }

// Walks the tempo track and hands only extended tempo events to visit. When visit returns true it
// has removed the current event, and the iterator already sits on the following one, so the loop
// rechecks it instead of stepping. Returns false only when nothing could be walked; a failed step
// still returns true.
template <class Visit>
bool MIDISequence::walkTempoTrack(MusicTrack track, Visit visit) {
    OSStatus status = noErr;
    ScopedEventIterator iterator(track, status);
    if (status != noErr) {
        error(status, "Es konnte kein Iterator erzeugt werden.");
        return false;
    }
    const MusicEventIterator it = iterator.get();
    Boolean hasCurrent = 0;
    status = MusicEventIteratorHasCurrentEvent(it, &hasCurrent);
    if (status != noErr) {
        error(status, "Es konnte nicht festgestellt werden, ob sich Daten in der Spur befinden.");
        return false;
    }
    if (!hasCurrent) {
        safeprint("MIDISequence::Warnung: Die Spur enthält keine Daten.");
        return false;
    }
    while (hasCurrent) {
        MusicTimeStamp time = -1.0;
        MusicEventType type = 0;
        const void* data = nullptr;
        std::uint32_t size = 0;
        status = MusicEventIteratorGetEventInfo(it, &time, &type, &data, &size);
        if (status != noErr) {
            // Nothing is known of this event: it stays, and the walk goes on past it.
            warning(status, "Zum Event konnten keine Timestamp Informationen abgerufen werden.");
        } else if (type != kMusicEventType_ExtendedTempo) {
            safeprint("MIDISequence::Warnung: Anderes MIDI Event auf der Tempospur vom Type " + std::to_string(type) +
                      " gefunden.");
        } else if (visit(it, time, data, size)) {
            // A failing check ends the walk rather than reusing the earlier answer.
            if (MusicEventIteratorHasCurrentEvent(it, &hasCurrent) != noErr) break;
            continue;
        }
        Boolean hasNext = 0;
        status = MusicEventIteratorHasNextEvent(it, &hasNext);
        if (status != noErr) {
            warning(status, "Das Folge Event konnte nicht ermittelt werden.");
            checkStatus(status);
            break;
        }
        status = MusicEventIteratorNextEvent(it);
        if (status != noErr) {
            warning(status, "Das Folge Event konnte nicht abgerufen werden (Ende der Spur?).");
            checkStatus(status);
            break;
        }
        hasCurrent = hasNext;
    }
    return true;
}

namespace {

// Returns 0 when data is null or too short for the record; otherwise returns the copied bpm.
double bpmOf(const void* data, std::uint32_t size) {
    ExtendedTempoEvent tempo{0.0};
    if (data && size >= sizeof tempo) std::memcpy(&tempo, data, sizeof tempo);
    return tempo.bpm;
}

} // namespace

// Deletes every extended tempo event on the track. A failed deletion returns false, so the walk
// steps past that event and the event stays.
void MIDISequence::removeTempoEvents(MusicTrack track) {
    if (!musicSequence) {
        safeprint(sequencelines::NO_SEQUENCE);
        return;
    }
    currentTempo = 120.0;
    safeprint("MIDISequence::Warnung: Alle Tempo Events werden aus der Spur gelöscht.");
    walkTempoTrack(track, [&](MusicEventIterator it, MusicTimeStamp time, const void* data, std::uint32_t size) {
        safeprint("MIDISequence::Info: Lösche Extended Tempo Message: " + doubleText(bpmOf(data, size)) +
                  ", Position = " + doubleText(time));
        const OSStatus status = MusicEventIteratorDeleteEvent(it);
        if (status == noErr) return true;
        warning(status, "Ein Tempo Event konnte nicht gelöscht werden.");
        checkStatus(status);
        return false;
    });
}

// Turns each tempo event into a render event whose sample time is the event's beat converted
// through the tick clock. Nothing is deleted, because visit returns false. Ids run from 1000000 in
// track order, so the third event gets 1000002, and the duration field carries the bpm.
std::vector<AUMIDIEventExRef> MIDISequence::getTempoEvents(MusicTrack track, double samplerate) {
    std::vector<AUMIDIEventExRef> events;
    if (!musicSequence) {
        safeprint(sequencelines::NO_SEQUENCE);
        return events;
    }
    currentTempo = 120.0;
    const TickClock clock = tickClock(samplerate);
    std::int64_t made = 0;
    LineBudget tempoLines; // a dense tempo track would print a line for each of thousands
    walkTempoTrack(track, [&](MusicEventIterator, MusicTimeStamp time, const void* data, std::uint32_t size) {
        const double bpm = bpmOf(data, size);
        if (tempoLines.take())
            safeprint("MIDISequence::Info: Extended Tempo Event: " + doubleText(bpm) + ", Position = " + doubleText(time));
        auto event = tempoRenderEvent(bpm);
        event->id = 1000000 + made++;
        event->duration = bpm;
        AUMIDIEvent header = event->event();
        header.eventSampleTime = clock.samplesAtBeats(time);
        event->setEvent(header);
        events.push_back(std::move(event));
        return false;
    });
    // close yields a summary of the lines held back, or an empty string when none were held back.
    const std::string leftOut = tempoLines.close("MIDISequence::Info: ", " more tempo events were read without a line each.");
    if (!leftOut.empty()) safeprint(leftOut);
    return events;
}

// Adds a tempo event at the given beat beside the existing ones; currentTempo is left as it was.
void MIDISequence::setTempo(double tempo, double at) {
    if (!musicSequence) {
        safeprint(sequencelines::NO_SEQUENCE);
        return;
    }
    MusicTrack track;
    if (!fetchTempoTrack(track)) return;
    const OSStatus status = MusicTrackNewExtendedTempoEvent(track, at, tempo);
    if (status != noErr) {
        error(status, "Das Tempo konnte nicht zur Tempo Spur hinzugefügt werden.");
        checkStatus(status);
        return;
    }
    safeprint("MIDISequence::Info: Ein neues Tempo '" + doubleText(tempo) + "' wurde in die Tempo Spur eingefügt.");
}

// On failure the out track is reset to a default value, so the caller does not keep an earlier
// track.
bool MIDISequence::fetchTempoTrack(MusicTrack& track) {
    const OSStatus status = MusicSequenceGetTempoTrack(musicSequence, &track);
    if (status == noErr) return true;
    error(status, "Die Tempo Spur konnte nicht ermittelt werden.");
    checkStatus(status);
    track = MusicTrack();
    return false;
}

MusicTrack MIDISequence::getTempoTrack() {
    MusicTrack track;
    if (musicSequence) fetchTempoTrack(track);
    return track;
}
