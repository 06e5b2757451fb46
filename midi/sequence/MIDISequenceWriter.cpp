// Writing the node tree into the music sequence: tempo nodes as extended tempo
// events, every other node through the event factory's message operation of its
// kind. The writer encodes nothing itself and keeps no state.

#include "midi/sequence/MIDISequenceFactorySteps.h"
#include "midi/sequence/WrittenEventLines.h"
#include "support/LineBudget.h"

#include "midi/model/EventNodes.h"
#include "midi/model/MIDIVocabulary.h"

#include <typeinfo>

namespace {

// Each of these texts goes out through safeprint, after which the operation that printed it either
// stops or skips to the next element.
const char* const NO_TARGET_SEQUENCE = "MIDISequence::Fehler: Die Ziel Sequenz ist undefiniert.";
const char* const NO_TARGET_TRACK = "MIDISequence::Fehler: Die Ziel Spur ist undefiniert.";
const char* const NO_SOURCE_TRACK = "MIDISequence::Fehler: Die Quell Spur ist undefiniert.";
const char* const NO_SOURCE_PATTERN = "MIDISequence::Fehler: Das Quell Pattern ist undefiniert.";
const char* const NO_UPDATE_TRACK = "MIDISequence::Fehler: Die Zielspur für das Update konnte nicht ermittelt werden.";
const char* const UNASSIGNED = "MIDISequence::Warnung: Ein Element konnte der Sequenz nicht zugeordnet werden.";
const char* const INFO_DONE = "MIDISequence::Info: .";
// thread_local, so writers on different threads keep separate counts. take() decides whether one
// more line may be printed, and close() gives the closing summary text, which is empty when there
// is nothing to report.
thread_local LineBudget writtenLines;

// The lists are copied before a walk: an overriding message operation may add
// to the tree it is written from.
template <class List>
List snapshot(const List& list) {
    // Returned by value, so the loop walks a copy. Nodes added to the original list during the
    // walk are neither visited nor able to invalidate the iteration.
    return list;
}

} // namespace

void closeWrittenEventLines() {
    // The summary is printed only when close() hands back text. trackNodeToMusicTrack calls this
    // once per track, so each track gets at most one summary line.
    const std::string leftOut =
        writtenLines.close("MIDISequence::Info: ", " more events were written without a line each.");
    if (!leftOut.empty()) safeprint(leftOut);
}

// A false result means the cast failed and the operation was never called. The caller then prints
// its warning or tries the generic meta path. A true result says only that the operation ran, not
// what it achieved.
template <class Node>
bool MIDISequence::writeAs(const std::shared_ptr<EventNode>& event,
                           void (MIDISequence::*write)(const std::shared_ptr<Node>&)) {
    // A node whose class is not the one its mask or type names never reaches
    // another kind's operation (a plain user event is no system reset).
    const auto node = std::dynamic_pointer_cast<Node>(event);
    if (!node) return false;
    (this->*write)(node);
    return true;
}

// Clears the sequence, rebuilds the tempo track from the tempo node, then writes each track node
// into the track whose index is its channel. A failed tempo insert ends the whole write before any
// track is written. A failed track fetch skips only that track.
void MIDISequence::sequenceNodeToMusicSequence() {
    if (!musicSequence) {
        safeprint(NO_TARGET_SEQUENCE);
        return;
    }
    if (!sequenceNode) {
        safeprint("MIDISequence::Fehler: Die Quell Sequenz ist undefiniert.");
        return;
    }
    // From here on, any early return leaves the sequence cleared and only partly written.
    clear();

    MusicTrack tempoTrack;
    if (MusicSequenceGetTempoTrack(musicSequence, &tempoTrack) != noErr) {
        safeprint("MIDISequence::Fehler: Die Tempo Spur konnte nicht abgerufen werden.");
        return;
    }
    if (!tempoTrack) {
        safeprint("MIDISequence::Fehler: Die Tempo Spur ist undefiniert.");
        return;
    }
    // Old tempo events are removed first, so the tempo node's events replace what the track held
    // instead of adding to it.
    removeTempoEvents(tempoTrack);
    // Without a tempo node, the tempo track is left with no tempo events at all.
    if (const auto tempoNode = sequenceNode->getTempoTrack()) {
        for (const auto& event : snapshot(tempoNode->eventChildren())) {
            // Only tempo changes belong on the tempo track; anything else there is left out.
            const auto tempo = std::dynamic_pointer_cast<TempoEvent>(event);
            if (!tempo) continue;
            // Per the Audio Toolbox call, the position is the time stamp in beats and the value is
            // the tempo in beats per minute.
            if (MusicTrackNewExtendedTempoEvent(tempoTrack, tempo->position, tempo->value) != noErr) {
                safeprint("MIDISequence::Fehler: Das Tempo Event konnte nicht eingefügt werden.");
                return;
            }
        }
    }

    for (const auto& trackNode : snapshot(sequenceNode->children())) {
        if (!trackNode) continue;
        MusicTrack track;
        // The channel is used as the track index. For example, a track node on channel 3 goes to
        // the fourth track of the sequence.
        if (MusicSequenceGetIndTrack(musicSequence, trackNode->channel, &track) != noErr) {
            safeprint("MIDISequence::Fehler: Eine Spur " + std::to_string(trackNode->channel) +
                      " konnte nicht abgerufen werden.");
            continue;
        }
        if (!track) {
            safeprint(NO_UPDATE_TRACK);
            continue;
        }
        trackNodeToMusicTrack(trackNode, track);
    }
}

// Clears the given track, then writes the track node's own events, then each pattern's events in
// list order. Every event goes in with offset 0.0, so stored positions are kept as they are.
void MIDISequence::trackNodeToMusicTrack(const std::shared_ptr<TrackNode>& trackNode, MusicTrack musicTrack) {
    if (!musicSequence) {
        safeprint(NO_TARGET_SEQUENCE);
        return;
    }
    if (!musicTrack) {
        safeprint(NO_TARGET_TRACK);
        return;
    }
    if (!trackNode) {
        safeprint(NO_SOURCE_TRACK);
        return;
    }
    clear(musicTrack);
    // A line per written event would make a full grid's load print thousands: the
    // first few are printed, the rest counted in one line.
    for (const auto& event : snapshot(trackNode->eventChildren())) eventsToMusicTrack(event, musicTrack, 0.0);
    // Null patterns are skipped silently, while null events are reported by eventsToMusicTrack.
    for (const auto& pattern : snapshot(trackNode->patternChildren())) {
        if (!pattern) continue;
        for (const auto& event : snapshot(pattern->eventChildren())) eventsToMusicTrack(event, musicTrack, 0.0);
    }
    // Reports the events that were written without a line of their own, once per track.
    closeWrittenEventLines();
}

// The track argument is checked here but not passed on. Where a node lands is decided further
// down, for a generic meta node through messageTrack.
void MIDISequence::eventsToMusicTrack(const std::shared_ptr<EventNode>& event, MusicTrack track, double offset) {
    if (!musicSequence) {
        safeprint(NO_TARGET_SEQUENCE);
        return;
    }
    if (!track) {
        safeprint(NO_TARGET_TRACK);
        return;
    }
    if (!event) {
        safeprint("MIDISequence::Fehler: Das Event ist undefiniert.");
        return;
    }
    // The shift stays on the node, whether it is written or not.
    event->position += offset;
    // A status mask of 0 marks a meta node. A node with mask 0 that is not a MetaEvent gets the
    // warning and is not written.
    if (event->statusMask == 0) {
        const auto meta = std::dynamic_pointer_cast<MetaEvent>(event);
        if (!meta) {
            safeprint("MIDISequence::Warnung: Ein üngültiges META Element (0x00) wurde gefunden.");
            return;
        }
        writeMetaNode(meta);
        return;
    }
    writeStatusNode(event);
}

// info starts as the generic line for kinds that set none of their own. Note Off is never written,
// but its line still counts against the budget.
void MIDISequence::writeStatusNode(const std::shared_ptr<EventNode>& event) {
    const char* info = INFO_DONE;
    bool written = false;
    // Example: a node with the NoteOn mask whose class is not the note class fails the cast in
    // writeAs and ends in the unassigned warning. An unlisted mask ends there as well.
    switch (event->statusMask) {
    case MIDIStatus::NoteOff:
        if (writtenLines.take()) safeprint("MIDISequence::Info: Note Off nicht unterstützt.");
        return;
    case MIDIStatus::NoteOn:
        written = writeAs(event, &MIDISequence::createNoteMessage);
        info = "MIDISequence::Info: Eine Note wurde hinzugefügt.";
        break;
    case MIDIStatus::PolyPressure:
        written = writeAs(event, &MIDISequence::createPolyphonicPressureMessage);
        info = "MIDISequence::Info: Es wurde ein Polyphonic Aftertouch Event hinzugefügt.";
        break;
    case MIDIStatus::ControlChange: written = writeAs(event, &MIDISequence::createControllerMessage); break;
    case MIDIStatus::ProgramChange: written = writeAs(event, &MIDISequence::createProgramChangeMessage); break;
    case MIDIStatus::ChannelPressure: written = writeAs(event, &MIDISequence::createAfterTouchMessage); break;
    case MIDIStatus::PitchBend: written = writeAs(event, &MIDISequence::createPitchWheelMessage); break;
    case MIDIStatus::SysEx: written = writeAs(event, &MIDISequence::createSysExMessage); break;
    case MIDIStatus::MidiTimeCode: written = writeAs(event, &MIDISequence::createSystemTimeCodeMessage); break;
    case MIDIStatus::SongPosition:
        written = writeAs(event, &MIDISequence::createSystemSongPositionPointerMessage);
        break;
    case MIDIStatus::SongSelect: written = writeAs(event, &MIDISequence::createSystemSongSelectMessage); break;
    case MIDIStatus::TuneRequest: written = writeAs(event, &MIDISequence::createSystemTuneRequestMessage); break;
    case MIDIStatus::Sync: written = writeAs(event, &MIDISequence::createSystemTimingClockMessage); break;
    case MIDIStatus::Start: written = writeAs(event, &MIDISequence::createSystemStartMessage); break;
    case MIDIStatus::Continue: written = writeAs(event, &MIDISequence::createSystemContinueMessage); break;
    case MIDIStatus::Stop: written = writeAs(event, &MIDISequence::createSystemStopMessage); break;
    case MIDIStatus::ActiveSensing:
        written = writeAs(event, &MIDISequence::createSystemActiveSensingMessage);
        break;
    case MIDIStatus::SystemReset: written = writeAs(event, &MIDISequence::createSystemResetMessage); break;
    default: break;
    }
    // The row's line follows the message operation, whatever that reported.
    if (!written || writtenLines.take()) safeprint(written ? info : UNASSIGNED);
}

// A known type on the matching class goes to its own operation without a line. A known type on
// another class either takes the generic path below or gets the warning. An unknown type returns
// before any of this, even for a plain MetaEvent.
void MIDISequence::writeMetaNode(const std::shared_ptr<MetaEvent>& node) {
    bool written = false;
    switch (node->type) {
    case META_SEQUENCENUMBER: written = writeAs(node, &MIDISequence::createMetaSequenceNumberMessage); break;
    case META_TEXT: written = writeAs(node, &MIDISequence::createMetaTextMessage); break;
    case META_COPYRIGHT: written = writeAs(node, &MIDISequence::createMetaCopyrightMessage); break;
    case META_TRACKNAME: written = writeAs(node, &MIDISequence::createMetaTrackNameMessage); break;
    case META_INSTRUMENTNAME: written = writeAs(node, &MIDISequence::createMetaInstrumentNameMessage); break;
    case META_LYRICS: written = writeAs(node, &MIDISequence::createMetaLyricsMessage); break;
    case META_MARKER: written = writeAs(node, &MIDISequence::createMetaMarkerMessage); break;
    case META_CUEPOINT: written = writeAs(node, &MIDISequence::createMetaCuePointMessage); break;
    case META_PROGRAMNAME: written = writeAs(node, &MIDISequence::createMetaProgramNameMessage); break;
    case META_DEVICENAME: written = writeAs(node, &MIDISequence::createMetaDeviceNameMessage); break;
    case META_CHANNELPREFIX: written = writeAs(node, &MIDISequence::createMetaChannelPrefixMessage); break;
    case META_MIDIPORT: written = writeAs(node, &MIDISequence::createMetaMidiPortMessage); break;
    case META_EOT: written = writeAs(node, &MIDISequence::createMetaEndOfTrackMessage); break;
    case META_SETTEMPO: written = writeAs(node, &MIDISequence::createMetaSetTempoMessage); break;
    case META_SMTPOFFSET: written = writeAs(node, &MIDISequence::createMetaSMTPOffsetMessage); break;
    case META_TIMESIGNATURE: written = writeAs(node, &MIDISequence::createMetaTimeSignatureMessage); break;
    case META_KEYSIGNATURE: written = writeAs(node, &MIDISequence::createMetaKeySignatureMessage); break;
    case META_SPECIFIC: written = writeAs(node, &MIDISequence::createMetaSequencerSpecificMessage); break;
    default:
        // Unknown meta types (0xFF included) are not written, and nothing is said.
        return;
    }
    if (written) return;
    // The exact typeid match excludes every subclass. A subclass of another kind therefore falls
    // through to the warning instead of being written raw.
    if (typeid(*node) == typeid(MetaEvent)) {
        // A node of the generic meta operation: its data is a whole meta
        // message. It goes into the music track of its channel as that
        // operation writes it; nobody is told, as for any rewrite of a node.
        const MusicTrack track = messageTrack(node->channel);
        if (!track) {
            safeprint(factorylines::NO_TRACK);
            return;
        }
        if (node->data.empty()) {
            safeprint(factorylines::EMPTY_DATA);
            return;
        }
        // The generic path needs a track and non-empty data. Either failure prints its line and
        // returns without writing.
        writeMetaMessage(track, *node);
        return;
    }
    safeprint(UNASSIGNED);
}

// A pinned track overrides the channel index. Without a pin, the channel picks the track through
// getTrack.
MusicTrack MIDISequence::messageTrack(std::int64_t index) { return pinnedTrack ? pinnedTrack : getTrack(index); }

void MIDISequence::eventsIntoMusicTrack(const std::shared_ptr<EventNode>& event, MusicTrack track) {
    // Pinned for this one node only: a nested write of another node picks its own track again.
    const MusicTrack previous = pinnedTrack;
    // Restoring the previous value instead of clearing it means a call nested inside an outer pin
    // hands that outer pin back when it ends.
    pinnedTrack = track;
    eventsToMusicTrack(event, track, 0.0);
    pinnedTrack = previous;
}

// Calls the whole-sequence clear() and then writes only this track node, into the track of its
// channel.
void MIDISequence::trackNodeToMusicSequence(const std::shared_ptr<TrackNode>& trackNode) {
    if (!musicSequence) {
        safeprint(NO_TARGET_SEQUENCE);
        return;
    }
    if (!trackNode) {
        safeprint(NO_SOURCE_TRACK);
        return;
    }
    clear();
    // Channel to track index, the same mapping sequenceNodeToMusicSequence uses.
    const MusicTrack track = getTrack(trackNode->channel);
    if (!track) {
        safeprint(NO_UPDATE_TRACK);
        return;
    }
    trackNodeToMusicTrack(trackNode, track);
}

// Clears only the given track before writing the pattern's events with offset 0.0. Unlike
// trackNodeToMusicTrack, it does not close the line budget here.
void MIDISequence::patternNodeToMusicTrack(const std::shared_ptr<PatternNode>& patternNode, MusicTrack musicTrack) {
    if (!musicSequence) {
        safeprint(NO_TARGET_SEQUENCE);
        return;
    }
    if (!patternNode) {
        safeprint(NO_SOURCE_PATTERN);
        return;
    }
    if (!musicTrack) {
        safeprint(NO_TARGET_TRACK);
        return;
    }
    clear(musicTrack);
    for (const auto& event : snapshot(patternNode->eventChildren())) eventsToMusicTrack(event, musicTrack, 0.0);
}

// Calls the whole-sequence clear() and writes the pattern's events. Any track passed on only has
// to pass the null check in eventsToMusicTrack.
void MIDISequence::patternNodeToMusicSequence(const std::shared_ptr<PatternNode>& patternNode) {
    if (!musicSequence) {
        safeprint(NO_TARGET_SEQUENCE);
        return;
    }
    if (!patternNode) {
        safeprint(NO_SOURCE_PATTERN);
        return;
    }
    clear();
    // Track 0 only has to be there: each node lands on the track of its channel.
    for (const auto& event : snapshot(patternNode->eventChildren())) eventsToMusicTrack(event, getTrack(0), 0.0);
}
