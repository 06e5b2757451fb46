// Reading a pattern sequence: the section is the last Sequence Number read, the
// channel the last Channel Prefix read, across tracks. Grid events go into that
// pattern; user events and tempo changes go to the node tree, and notes to both:
// the pattern's copy is the one that a save writes.

#include "midi/patterns/MIDIPatternSequence.h"

#include "midi/model/EventNodes.h"
#include "midi/model/NodeText.h"
#include "midi/sequence/ChannelVoiceKinds.h"
#include "midi/sequence/EventRecordCopy.h"
#include "midi/sequence/MetaKinds.h"
#include "midi/sequence/ScopedEventIterator.h"

#include <algorithm>
#include <string>

using nodetext::printLine;

namespace {

const char* const NULL_RECORD = "Fehler: Es wurde ein NULL Pointer als Event übergeben!";

// The numbered failure lines: number, status word, status, then the sentence.
void numbered(int number, const char* word, OSStatus status, const char* ending) {
    printLine(std::to_string(number) + word + std::to_string(status) + ending);
}

} // namespace

void MIDIPatternSequence::loadFromFile(const foundation::URL& url) {
    // The grid's tracks belong to the sequence that the base replaces: they go with it, and
    // clearing the grid must not look for them in the new one.
    unlinkPatterns();
    MIDISequence::loadFromFile(url);
    readingFrom_ = url.path();
    musicTrackToPatterns();
    readingFrom_.clear();
}

void MIDIPatternSequence::musicTrackToPatterns() {
    clearAllSections();
    readGridRefused_ = false;
    tempoTrackEvents_.clear();
    musicSequenceToSequenceNode();
    // What is read must save and read back: refused here, before the user works on it.
    if (readGridRefused_ || patternsToWrite() > patternTrackLimit()) {
        refuseReadGrid();
        return;
    }
    dropNamesTheFileGives();
}

void MIDIPatternSequence::refuseReadGrid() {
    const std::string what = readingFrom_.empty() ? "The sequence" : "The file '" + readingFrom_ + "'";
    const std::string limit = std::to_string(patternTrackLimit());
    printLine("MIDIPatternSequence::ERROR: " + what + " was not read: its grid needs more than " + limit +
              " tracks, one for each pattern with events, and a pattern file holds at most " + limit + ".");
    readGridRefused_ = false;
    tempoTrackEvents_.clear();
    removeAllTracks();
    clearAllSections();
}

void MIDIPatternSequence::dropNamesTheFileGives() {
    // Every section here was made for this read, its name first in pattern 0. Where the file gives
    // that pattern events of its own, the file's track is the pattern: the made-up name would be
    // written beside the file's and come back once more with every load and save.
    for (const auto& section : sections) {
        auto& events = section->patterns[0]->events;
        if (!events.empty() && std::dynamic_pointer_cast<MetaTrackNameEvent>(events[0]) && holdsContent(events, 1))
            events.erase(events.begin());
    }
}

void MIDIPatternSequence::musicSequenceToSequenceNode() {
    const MusicSequence sequence = getMusicSequenceField();
    if (!sequence) {
        printLine("Fehler: Die Sequenz ist undefiniert.");
        return;
    }
    currentPattern = nullptr;
    currentChannelIndex = 0;
    currentPatternIndex = 0;
    sequenceLength = 0.0;
    printLine("\nDiagnose:");
    printLine("--------------------------------- Pattern Sequence ------------------------------------START");

    MusicTrack tempoTrack;
    OSStatus status = MusicSequenceGetTempoTrack(sequence, &tempoTrack);
    if (status != noErr) {
        numbered(188, " Fehler: ", status, ". \nDie Tempo Spur konnte nicht ermittelt werden.");
        checkStatus(status);
    } else {
        getTrackLength(tempoTrack);
        getTrackTimeResolution(tempoTrack);
        iterateEvents(tempoTrack, -1);
    }

    std::uint32_t count = 0;
    status = MusicSequenceGetTrackCount(sequence, &count);
    if (status != noErr) {
        numbered(206, " Fehler: ", status, ". \nDie Anzahl der Spuren konnte nicht ermittelt werden.");
        checkStatus(status);
        count = 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i >= maxTracks) {
            printLine("Warnung: Die Anzahl der Spuren in der Sequenz ist größer als das Maximum: " +
                      std::to_string(maxTracks) + ".");
            break;
        }
        MusicTrack track;
        status = MusicSequenceGetIndTrack(sequence, i, &track);
        if (status != noErr) {
            numbered(225, " Fehler: ", status, ". \nFür den Index konnte keine Spur ermittelt werden.");
            checkStatus(status);
            break;
        }
        readTrackProperties(track);
        iterateEvents(track, i);
    }
    printLine("\nDiagnose:");
    printLine("--------------------------------- Pattern Sequence -------------------------------------STOP\n");
}

void MIDIPatternSequence::iterateEvents(MusicTrack track, std::int64_t index) {
    if (!track) {
        printLine("Fehler: Die Spur ist undefiniert.");
        return;
    }
    // Grid events of the tempo track (the index -1 names it) are marked as they are placed.
    readingTempoTrack_ = index < 0;
    OSStatus status = noErr;
    ScopedEventIterator iterator(track, status);
    if (status != noErr) {
        numbered(266, " Fehler: ", status, ". \nEs konnte kein Iterator erzeugt werden.");
        return;
    }
    const MusicEventIterator it = iterator.get();
    Boolean hasEvent = 0;
    status = MusicEventIteratorHasCurrentEvent(it, &hasEvent);
    if (status != noErr) {
        numbered(275, " Fehler: ", status,
                 ". \nEs konnte nicht festgestellt werden, ob sich Daten in der Spur befinden.");
        return;
    }
    while (hasEvent) {
        MusicTimeStamp time = 0.0;
        MusicEventType type = 0;
        const void* record = nullptr;
        std::uint32_t size = 0;
        status = MusicEventIteratorGetEventInfo(it, &time, &type, &record, &size);
        if (status != noErr) {
            numbered(296, " Fehler: ", status, ". \nZum Event konnten keine Informationen abgerufen werden.");
        } else {
            ensureSongLength(time);
            readEvent(index, time, type, record, size);
        }
        status = MusicEventIteratorHasNextEvent(it, &hasEvent);
        if (status != noErr) {
            numbered(1150, " Warnung: ", status, ". \nDas Folge Event konnte nicht ermittelt werden.");
            checkStatus(status);
        }
        status = MusicEventIteratorNextEvent(it);
        if (status != noErr) {
            numbered(1157, " Warnung: ", status, ". \nDas Folge Event konnte nicht abgerufen werden (Ende der Spur?).");
            checkStatus(status);
            // The iterator did not move: reading on would meet the same event for ever.
            break;
        }
    }
}

bool MIDIPatternSequence::putInGrid(const std::shared_ptr<EventNode>& node) {
    // Past the grid's bound the file is refused whole; the grid does not grow for it.
    if (readGridRefused_ || currentPatternIndex >= patternTrackLimit()) {
        readGridRefused_ = true;
        return false;
    }
    // A channel prefix of 16 or more selects no pattern: the node is kept nowhere. Sections a
    // valid file skips are made quietly.
    currentPattern = patternGrowing(currentPatternIndex, currentChannelIndex, false);
    if (currentPattern) {
        currentPattern->addEvent(node);
        if (readingTempoTrack_) tempoTrackEvents_.insert(node);
    }
    return true;
}

template <class Node>
void MIDIPatternSequence::placeInGrid(const std::shared_ptr<Node>& node,
                                      void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&)) {
    if (!putInGrid(node)) return;
    if (const auto listener = getDelegate()) ((*listener).*found)(node);
}

template <class Node>
void MIDIPatternSequence::placeInTree(std::int64_t index, const std::shared_ptr<Node>& node,
                                      void (SequenceFoundDelegate::*found)(const std::shared_ptr<Node>&)) {
    // The tempo track (-1) names no track node: its notes and user events go to the first.
    if (sequenceNode) sequenceNode->getTrack(index < 0 ? 0 : static_cast<std::uint16_t>(index))->addEvent(node);
    if (const auto listener = getDelegate()) ((*listener).*found)(node);
}

void MIDIPatternSequence::readEvent(std::int64_t index, double time, MusicEventType type, const void* record,
                                    std::uint32_t size) {
    using D = SequenceFoundDelegate;
    switch (type) {
    case kMusicEventType_MIDINoteMessage: {
        MIDINoteMessage message;
        if (!eventrecords::copyRecord(record, size, message)) break;
        placeInTree(index, noteNode(message, time), &D::foundNoteEvent);
        // The writer writes the grid alone: a note kept only in the tree would be gone after the next
        // save. The pattern takes a node of its own (an id and a back reference each), announced once.
        putInGrid(noteNode(message, time));
        return;
    }
    case kMusicEventType_ExtendedNote:
        if (!record) break;
        return; // no node: the song length has counted it already
    case kMusicEventType_ExtendedTempo: {
        ExtendedTempoEvent tempo;
        if (!eventrecords::copyRecord(record, size, tempo)) break;
        auto node = std::make_shared<TempoEvent>();
        node->position = time;
        node->value = tempo.bpm;
        if (sequenceNode) sequenceNode->getTempoTrack()->addEvent(node);
        if (const auto listener = getDelegate()) listener->foundTempoEvent(node);
        return;
    }
    case kMusicEventType_User: {
        MusicEventUserDataEx buffer;
        if (!eventrecords::copyLengthPrefixed(record, size, buffer)) break;
        placeInTree(index, userNode(buffer, time), &D::foundUserEvent);
        return;
    }
    case kMusicEventType_Meta: readMeta(time, record, size); return;
    case kMusicEventType_MIDIChannelMessage: readChannelMessage(time, record, size); return;
    case kMusicEventType_MIDIRawData: {
        MIDIRawDataEx buffer;
        if (!eventrecords::copyLengthPrefixed(record, size, buffer)) {
            printLine("MIDISequence::Error: Sysex event pointer is nil.");
            return;
        }
        placeInGrid(sysExNode(buffer, time), &D::foundSysExEvent);
        return;
    }
    case kMusicEventType_Parameter:
    case kMusicEventType_AUPreset: {
        if (!record) break;
        if (type == kMusicEventType_Parameter) {
            auto node = std::make_shared<AParameterEvent>();
            node->position = time;
            placeInGrid(node, &D::foundParameterEvent);
        } else {
            auto node = std::make_shared<AAUPresetEvent>();
            node->position = time;
            placeInGrid(node, &D::foundAUPresetEvent);
        }
        return;
    }
    default: {
        auto node = std::make_shared<UnknownEvent>();
        node->position = time;
        placeInGrid(node, &D::foundUnknownEvent);
        return;
    }
    }
    // A kind that needs a record came without one (or with too few bytes).
    printLine(NULL_RECORD);
}

void MIDIPatternSequence::readMeta(double time, const void* record, std::uint32_t size) {
    MIDIMetaEventEx working;
    if (!eventrecords::copyMeta(record, size, working)) {
        printLine(NULL_RECORD);
        return;
    }
    metakinds::visit(working.metaEventType, [&](auto node, auto found) {
        node->position = time;
        node->length = working.dataLength;
        fillMetaData(working, *node);
        // The selecting kinds select before they are placed: each lands in the pattern it names.
        if (auto number = std::dynamic_pointer_cast<MetaSequenceNumberEvent>(node))
            currentPatternIndex = number->getSequenceNumber();
        if (auto prefix = std::dynamic_pointer_cast<MetaChannelPrefixEvent>(node))
            currentChannelIndex = prefix->getPrefix();
        placeInGrid(node, found);
        if (metakinds::isUnknown(*node)) printLine("Warnung: Unbekanntes Meta Event erhalten.");
    });
}

void MIDIPatternSequence::readChannelMessage(double time, const void* record, std::uint32_t size) {
    MIDIChannelMessage m;
    if (!eventrecords::copyRecord(record, size, m)) {
        printLine(NULL_RECORD);
        return;
    }
    // The channel nibble stays in the node; it does not choose the pattern.
    if (voicekinds::visit(m, time, [&](auto node, auto found) { placeInGrid(node, found); })) return;
    if ((m.status & 0xF0) == 0xF0) return; // system messages make no node
    auto node = std::make_shared<UnknownEvent>();
    node->position = time;
    placeInGrid(node, &SequenceFoundDelegate::foundUnknownEvent);
}
