// Reading the music sequence into the node tree: the tempo track, then every
// numbered track, one node per event, each reported to the delegate.

#include "midi/sequence/MIDISequence.h"

#include "midi/model/EventNodes.h"
#include "midi/sequence/ChannelVoiceKinds.h"
#include "midi/sequence/EventRecordCopy.h"
#include "midi/sequence/MetaKinds.h"
#include "midi/sequence/ScopedEventIterator.h"
#include "midi/sequence/SequenceLines.h"

#include <algorithm>
#include <type_traits>
#include <cstring>

using sequencelines::error;
using sequencelines::warning;

namespace {

// The one line printed for every record that the eventrecords helpers refuse to copy, whatever the
// event kind.
const char* const NULL_RECORD = "MIDISequence::Fehler: Es wurde ein NULL Pointer als Event übergeben!";

} // namespace

// Adds the node to the given track first. Only then does it report the node, through the chosen
// found member, to the delegate, and only if the weak pointer still resolves. With no delegate the
// node is still placed.
template <class Node>
void MIDISequence::place(const std::shared_ptr<TrackNode>& trackNode, const std::shared_ptr<Node>& node,
                         void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&)) {
    trackNode->addEvent(node);
    if (auto listener = delegate.lock()) ((*listener).*found)(node);
}

// Rebuilds the node tree from scratch. It resets channel assignments, patches, nodes and length,
// reads the tempo track as index -1, then reads every indexed track with its own index. A failing
// index lookup ends the read, so the tree holds only the tracks read so far. A failing count
// leaves count at 0, so only the tempo track is read.
void MIDISequence::musicSequenceToSequenceNode() {
    // Without a tree (only after the first create failed) there is nowhere to read into.
    if (!musicSequence || !sequenceNode) {
        safeprint(sequencelines::NO_SEQUENCE);
        return;
    }
    channelAssignments.clear();
    patches.fill(0);
    sequenceNode->clear();
    sequenceLength = 0.0;

    MusicTrack tempoTrack;
    OSStatus status = MusicSequenceGetTempoTrack(musicSequence, &tempoTrack);
    if (status == noErr) {
        // The properties feed only the discarded diagnostics; a failing getter still prints.
        getTrackLength(tempoTrack);
        getTrackLoopInfo(tempoTrack);
        getTrackTimeResolution(tempoTrack);
        // Index -1 keeps the tempo track out of channelAssignments and sends its meta events to
        // track 0.
        iterateEvents(tempoTrack, -1);
    } else {
        error(status, "Die Tempo Spur konnte nicht ermittelt werden.");
        checkStatus(status);
    }

    std::uint32_t count = 0;
    status = MusicSequenceGetTrackCount(musicSequence, &count);
    if (status != noErr) {
        error(status, "Die Anzahl der Spuren konnte nicht ermittelt werden.");
        checkStatus(status);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // Tracks past maxTracks are still read, and each one only adds a warning. For example, 20
        // tracks with a maximum of 16 print four warnings.
        if (i >= maxTracks)
            safeprint("MIDISequence::Warnung: Die Anzahl der Spuren (" + std::to_string(count) +
                      ") in der Sequenz ist größer als das Maximum: " + std::to_string(maxTracks) + ".");
        MusicTrack track;
        status = MusicSequenceGetIndTrack(musicSequence, i, &track);
        if (status != noErr) {
            error(status, "Für den Index konnte keine Spur ermittelt werden.");
            checkStatus(status);
            return;
        }
        readTrackProperties(track);
        iterateEvents(track, i);
    }
}

// Reads one track into the tree, calling readEvent once per event. The assignment records the last
// channel seen on this track. It is kept only for indexes 0 to 15, so for the tempo track and for
// tracks 16 and up it ends with the call.
void MIDISequence::iterateEvents(MusicTrack track, std::int64_t index) {
    // Shared by reference: a record already in the list takes the channel found later.
    auto assignment = std::make_shared<ChannelAssignment>();
    // Index 3 appends an assignment with index 3, while index -1 or index 20 appends nothing.
    if (index >= 0 && index < 16) {
        channelAssignments.push_back(assignment);
        assignment->index = index;
    }
    if (!track) {
        safeprint("Fehler: Die Spur ist undefiniert.");
        return;
    }
    if (!sequenceNode) {
        safeprint(sequencelines::NO_SEQUENCE);
        return;
    }
    OSStatus status = noErr;
    ScopedEventIterator iterator(track, status);
    if (status != noErr) {
        error(status, "Es konnte kein Iterator erzeugt werden.");
        return;
    }
    const MusicEventIterator it = iterator.get();
    Boolean hasEvent = 0;
    status = MusicEventIteratorHasCurrentEvent(it, &hasEvent);
    // A failing check leaves hasEvent at 0, so the track is taken as empty.
    if (status != noErr) error(status, "Es konnte nicht festgestellt werden, ob sich Daten in der Spur befinden.");
    if (!hasEvent) {
        diagnose("Diagnose: Die Spur enthält keine Daten.");
        return;
    }
    // Each pass ends with a step; a step past the end fails and ends the loop,
    // so no track is read more often than it has events plus one.
    while (hasEvent) {
        MusicTimeStamp time = -1.0;
        MusicEventType type = 0;
        const void* data = nullptr;
        std::uint32_t size = 0;
        status = MusicEventIteratorGetEventInfo(it, &time, &type, &data, &size);
        if (status != noErr) {
            // Nothing is known of this event: no node, no length, the walk goes on.
            error(status, "Zum Event konnten keine Informationen abgerufen werden.");
        } else {
            // The song length is the latest event start, not its end. A note at beat 10 lasting 4
            // beats makes the length 10.
            ensureSongLength(time);
            readEvent(index, *assignment, time, type, data, size);
        }
        // A false answer ends the loop only after the step below has run.
        status = MusicEventIteratorHasNextEvent(it, &hasEvent);
        if (status != noErr) {
            warning(status, "Das Folge Event konnte nicht ermittelt werden.");
            checkStatus(status);
        }
        status = MusicEventIteratorNextEvent(it);
        if (status != noErr) {
            warning(status, "Das Folge Event konnte nicht abgerufen werden (Ende der Spur?).");
            checkStatus(status);
            break;
        }
    }
}

// Dispatches one event by its type. Each record is first copied into a local struct, and a refused
// copy prints the null-record line and adds no node. Notes go to the node track of their own
// channel and tempo events to the tempo track. Meta and channel messages go to their own readers.
// User, parameter, preset, raw and unknown events go to track 0.
void MIDISequence::readEvent(std::int64_t index, ChannelAssignment& assignment, double time, MusicEventType type,
                             const void* record, std::uint32_t size) {
    switch (type) {
    case kMusicEventType_MIDINoteMessage: {
        MIDINoteMessage message;
        if (!eventrecords::copyRecord(record, size, message)) {
            safeprint(NULL_RECORD);
            return;
        }
        auto node = noteNode(message, time);
        // Each note overwrites the track's assignment, so the channel of the last note wins.
        assignment.channel = node->channel;
        // Placement follows the channel, not the source track. A channel 5 note read from track 2
        // lands in node track 5.
        place(sequenceNode->getTrack(node->channel), node, &SequenceFoundDelegate::foundNoteEvent);
        return;
    }
    case kMusicEventType_ExtendedNote:
        return; // no node: the song length has counted it already
    case kMusicEventType_ExtendedTempo: {
        ExtendedTempoEvent tempo;
        if (!eventrecords::copyRecord(record, size, tempo)) {
            safeprint(NULL_RECORD);
            return;
        }
        auto node = std::make_shared<TempoEvent>();
        node->position = time;
        node->value = tempo.bpm;
        place(sequenceNode->getTempoTrack(), node, &SequenceFoundDelegate::foundTempoEvent);
        return;
    }
    case kMusicEventType_User: {
        MusicEventUserDataEx buffer;
        if (!eventrecords::copyLengthPrefixed(record, size, buffer)) {
            safeprint(NULL_RECORD);
            return;
        }
        auto node = userNode(buffer, time);
        place(sequenceNode->getTrack(0), node, &SequenceFoundDelegate::foundUserEvent);
        return;
    }
    case kMusicEventType_Meta: readMeta(index, time, record, size); return;
    case kMusicEventType_MIDIChannelMessage: {
        MIDIChannelMessage message;
        if (!eventrecords::copyRecord(record, size, message)) {
            safeprint(NULL_RECORD);
            return;
        }
        readChannelMessage(assignment, time, message);
        return;
    }
    case kMusicEventType_MIDIRawData: readRawData(time, record, size); return;
    case kMusicEventType_Parameter: {
        // Parameter and preset nodes carry only the position; the record itself is not read.
        auto node = std::make_shared<AParameterEvent>();
        node->position = time;
        place(sequenceNode->getTrack(0), node, &SequenceFoundDelegate::foundParameterEvent);
        return;
    }
    case kMusicEventType_AUPreset: {
        auto node = std::make_shared<AAUPresetEvent>();
        node->position = time;
        place(sequenceNode->getTrack(0), node, &SequenceFoundDelegate::foundAUPresetEvent);
        return;
    }
    default: {
        auto node = std::make_shared<UnknownEvent>();
        node->position = time;
        place(sequenceNode->getTrack(0), node, &SequenceFoundDelegate::foundUnknownEvent);
        return;
    }
    }
}

// Copies the meta record into working. metakinds::visit then supplies a node of the matching kind
// and its found member, and the lambda fills and places that node.
void MIDISequence::readMeta(std::int64_t index, double time, const void* record, std::uint32_t size) {
    MIDIMetaEventEx working;
    if (!eventrecords::copyMeta(record, size, working)) {
        safeprint(NULL_RECORD);
        return;
    }
    metakinds::visit(working.metaEventType, [&](auto node, auto found) {
        node->position = time;
        node->length = working.dataLength;
        fillMetaData(working, *node);
        // Names, the channel prefix and the end belong to the track they were read from.
        const std::uint8_t type = node->type;
        const bool ownTrackKind = type == META_TRACKNAME || type == META_INSTRUMENTNAME || type == META_PROGRAMNAME ||
                                  type == META_DEVICENAME || type == META_CHANNELPREFIX || type == META_EOT;
        // Only those ask for the track's own node: its clamping warning is theirs alone.
        const auto own = static_cast<std::uint16_t>(ownTrackKind && index >= 0 ? index : 0);
        // A track name read from track 3 goes to node track 3. Any other kind read from track 3,
        // and any meta from the tempo track, goes to track 0.
        place(sequenceNode->getTrack(own), node, found);
        // Unknown meta events are still placed and reported before the warning is printed.
        if (metakinds::isUnknown(*node)) safeprint("MIDISequence::Warnung: Unbekanntes Meta Event erhalten.");
    });
}

// Splits the status into channel and kind. Below 0xF0 the kind is the high nibble; from 0xF0 up it
// is the whole byte. Status 0x93 gives channel 3 and kind 0x90. Status 0xF8 gives kind 0xF8, and
// its low bits go unused as a channel.
void MIDISequence::readChannelMessage(ChannelAssignment& assignment, double time, const MIDIChannelMessage& m) {
    const std::uint8_t channel = m.status & 0x0F;
    const std::uint8_t kind = m.status < 0xF0 ? (m.status & 0xF0) : m.status;
    // Deferred, so getTrack for the channel is asked only once visit has made a node.
    const auto channelTrack = [&] { return sequenceNode->getTrack(channel); };
    auto system = [&](auto node, auto found) {
        node->position = time;
        place(sequenceNode->getTrack(0), node, found);
    };
    // visit returns true when it made and placed a voice node. Otherwise the message falls through
    // to the switch below.
    if (kind < 0xF0 && voicekinds::visit(m, time, [&](auto node, auto found) {
            assignment.channel = node->channel;
            if constexpr (std::is_same_v<typename decltype(node)::element_type, MidiProgramChangeEvent>)
                patches[channel] = node->value;
            place(channelTrack(), node, found);
        }))
        return;
    using D = SequenceFoundDelegate;
    switch (kind) {
    case 0xF0: return; // system exclusive arrives as raw data, never as a channel message
    case 0xF1: {
        auto node = std::make_shared<SystemTimeCodeEvent>();
        node->value = m.data1;
        system(node, &D::foundSystemTimeCodeEvent);
        return;
    }
    case 0xF2: {
        auto node = std::make_shared<SystemSongPositionPointerEvent>();
        node->msb = m.data1;
        node->lsb = m.data2;
        system(node, &D::foundSystemSongPositionPointerEvent);
        return;
    }
    case 0xF3: {
        auto node = std::make_shared<SystemSongSelectEvent>();
        node->value = m.data1;
        system(node, &D::foundSystemSongSelectEvent);
        return;
    }
    case 0xF6: system(std::make_shared<SystemTuneRequestEvent>(), &D::foundSystemTuneRequestEvent); return;
    case 0xF8: system(std::make_shared<SystemClockEvent>(), &D::foundSystemClockEvent); return;
    case 0xFA: system(std::make_shared<SystemStartEvent>(), &D::foundSystemStartEvent); return;
    case 0xFB: system(std::make_shared<SystemContinueEvent>(), &D::foundSystemContinueEvent); return;
    case 0xFC: system(std::make_shared<SystemStopEvent>(), &D::foundSystemStopEvent); return;
    case 0xFE: system(std::make_shared<SystemActiveSensingEvent>(), &D::foundSystemActiveSensingEvent); return;
    case 0xFF: system(std::make_shared<SystemResetEvent>(), &D::foundSystemResetEvent); return;
    // Any status without its own case, including a voice kind that visit did not take, becomes an
    // unknown event on track 0.
    default: system(std::make_shared<UnknownEvent>(), &D::foundUnknownEvent); return;
    }
}

// System exclusive data arrives here. The length-prefixed copy feeds sysExNode, and a refused copy
// adds no node.
void MIDISequence::readRawData(double time, const void* record, std::uint32_t size) {
    MIDIRawDataEx buffer;
    if (!eventrecords::copyLengthPrefixed(record, size, buffer)) {
        safeprint("MIDISequence::Error: Sysex event pointer is nil.");
        return;
    }
    place(sequenceNode->getTrack(0), sysExNode(buffer, time), &SequenceFoundDelegate::foundSysExEvent);
}

// Copies the note fields unchanged into a new node at the given time.
std::shared_ptr<MidiNoteEvent> MIDISequence::noteNode(const MIDINoteMessage& message, double time) {
    auto node = std::make_shared<MidiNoteEvent>();
    node->position = time;
    node->duration = message.duration;
    node->number = message.note;
    node->velocity = message.velocity;
    node->releaseVelocity = message.releaseVelocity;
    node->channel = message.channel;
    return node;
}

// The node length comes from the record's length field, and fillUserData copies the payload.
std::shared_ptr<UserEvent> MIDISequence::userNode(const MusicEventUserDataEx& record, double time) {
    auto node = std::make_shared<UserEvent>();
    node->position = time;
    node->length = record.length;
    fillUserData(record, *node);
    return node;
}

std::shared_ptr<SystemExclusiveEvent> MIDISequence::sysExNode(const MIDIRawDataEx& record, double time) {
    auto node = std::make_shared<SystemExclusiveEvent>();
    node->position = time;
    node->length = record.length;
    fillSysExData(record, *node);
    return node;
}

// Every getter's result is dropped. The calls matter only for the lines they print when a property
// cannot be read.
void MIDISequence::readTrackProperties(MusicTrack track) {
    getTrackLength(track);
    getTrackLoopInfo(track);
    getTrackOffsetTime(track);
    getTrackMuteStaus(track);
    getTrackSoloStatus(track);
    getTrackAutomatedParameters(track);
}
