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

std::string MIDIPatternSequence::readSource() const {
    return readingFrom_.empty() ? "The sequence" : "The file '" + readingFrom_ + "'";
}

void MIDIPatternSequence::musicTrackToPatterns() {
    // The read starts from no section: every section is the file's, and names only what the file names.
    for (std::size_t i = sections.size(); i-- > 0;) deleteSection(static_cast<std::uint16_t>(i));
    readRefusal_.clear();
    patternsWithContent_.clear();
    tempoTrackCounted_ = false;
    eventsWithoutChannel_ = 0;
    forgetTempoTrackEvents();
    musicSequenceToSequenceNode();
    patternsWithContent_.clear();
    // What is read must save and read back: refused here, before the user works on it.
    if (!readRefused() && patternsToWrite() > patternTrackLimit()) refuseRead(gridTooLarge());
    if (readRefused()) {
        refuseReadGrid();
        return;
    }
    if (eventsWithoutChannel_ > 0)
        printLine("MIDIPatternSequence::WARNING: " + readSource() + " was read without " +
                  std::to_string(eventsWithoutChannel_) + (eventsWithoutChannel_ == 1 ? " event" : " events") +
                  ": a Channel Prefix of 16 or more selects no pattern, a pattern's channel is 0 to 15.");
    eventsWithoutChannel_ = 0;
    dropEmptyLastSections();
    // A file that gives the grid nothing leaves it as a fresh one.
    if (sections.empty()) createSection();
}

std::string MIDIPatternSequence::gridTooLarge() const {
    const std::string limit = std::to_string(patternTrackLimit());
    // Patterns that only the tempo track fills need no track of their own: the line says what was counted.
    if (tempoTrackCounted_)
        return "its grid needs more than " + limit +
               " patterns with events, a track each or events of its tempo track, and a pattern file holds at most " +
               limit;
    return "its grid needs more than " + limit +
           " tracks, one for each pattern with events, and a pattern file holds at most " + limit;
}

void MIDIPatternSequence::refuseRead(const std::string& reason) {
    if (readRefusal_.empty()) readRefusal_ = reason;
}

void MIDIPatternSequence::refuseReadGrid() {
    printLine("MIDIPatternSequence::ERROR: " + readSource() + " was not read: " + readRefusal_ + ".");
    readRefusal_.clear();
    eventsWithoutChannel_ = 0;
    forgetTempoTrackEvents();
    // Nothing of the file stays: not its tracks, its tempo track or the nodes read so far.
    unlinkPatterns();
    for (std::size_t i = sections.size(); i-- > 0;) deleteSection(static_cast<std::uint16_t>(i));
    MusicSequence fresh;
    if (NewMusicSequence(&fresh) == noErr) {
        setMusicSequenceField(fresh);
    } else {
        removeAllTracks();
    }
    if (sequenceNode) sequenceNode->clear();
    sequenceLength = 0.0;
    currentPattern = nullptr;
    currentPatternIndex = 0;
    currentChannelIndex = 0;
    createSection();
}

void MIDIPatternSequence::dropEmptyLastSections() {
    const auto holdsEvents = [](const Section& section) {
        for (std::size_t c = 0; c < section.patterns.size(); ++c) {
            if (!section.patterns.isMade(c)) continue;
            const auto& events = section.patterns[c]->events;
            if (std::any_of(events.begin(), events.end(), [](const auto& e) { return e && !isSelector(*e); }))
                return true;
        }
        return false;
    };
    while (!sections.empty() && !holdsEvents(*sections.back()))
        deleteSection(static_cast<std::uint16_t>(sections.size() - 1));
}

void MIDIPatternSequence::forgetTempoTrackEvents() {
    tempoTrackEvents_.clear();
    tempoTrackIndex_.clear();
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
    // More tracks than a pattern file holds: the file is refused whole, none of its tracks is read.
    if (count > patternTrackLimit())
        refuseRead("it holds " + std::to_string(count) +
                   " tracks besides the tempo track, and a pattern file holds at most " +
                   std::to_string(patternTrackLimit()));
    for (std::uint32_t i = 0; i < count && !readRefused(); ++i) {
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
    // Grid events of the tempo track (the index -1 names it) are marked as they are placed. The tracks
    // after it count from 1 in a refusal, as in that of a file with too many.
    readingTempoTrack_ = index < 0;
    readingTrack_ = index < 0 ? "its tempo track" : "its track " + std::to_string(index + 1);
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
    // A refused read reads no further: nothing of the file will stay.
    while (hasEvent && !readRefused()) {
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

bool MIDIPatternSequence::payloadFits(std::uint32_t length) {
    if (length <= MIDIRawDataExtension::capacity) return true;
    // A node holds no more: cut, the event would be saved shorter than the file has it. (A system-exclusive
    // message counts its F0.)
    refuseRead("an event of " + readingTrack_ + " holds " + std::to_string(length) +
               " bytes, and an event in a pattern holds at most " +
               std::to_string(MIDIRawDataExtension::capacity));
    return false;
}

bool MIDIPatternSequence::putInGrid(const std::shared_ptr<EventNode>& node) {
    if (readRefused()) return false;
    // A channel prefix of 16 or more selects no pattern: the node is kept nowhere, and the grid does not
    // grow for it. The line after the read counts the events left out for it, not the prefixes that are
    // its reason.
    if (currentChannelIndex >= channelCount) {
        if (!dynamic_cast<const MetaChannelPrefixEvent*>(node.get())) ++eventsWithoutChannel_;
        return false;
    }
    // Sections a valid file skips are made quietly, and name nothing.
    currentPattern = patternGrowing(currentPatternIndex, currentChannelIndex, true);
    if (!currentPattern) return false;
    currentPattern->addEvent(node);
    if (readingTempoTrack_) {
        tempoTrackIndex_.emplace(node.get(), tempoTrackEvents_.size());
        tempoTrackEvents_.push_back({node, currentPattern});
    }
    // A pattern counts toward the bound once it holds an event that a save writes back: from a pattern track
    // any but the selectors (the writer writes its own), from the tempo track every one, selectors too (they
    // are written back there). Counted as the read goes, so that a tempo track selecting pattern after
    // pattern is refused before the grid grows for it.
    if ((readingTempoTrack_ || !isSelector(*node)) && patternsWithContent_.insert(currentPattern.get()).second) {
        if (readingTempoTrack_) tempoTrackCounted_ = true;
        // One pattern past the bound ends the read: the grid could not be saved whole.
        if (patternsWithContent_.size() > patternTrackLimit()) refuseRead(gridTooLarge());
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
        if (!payloadFits(buffer.length)) return;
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
    if (!payloadFits(working.dataLength)) return;
    metakinds::visit(working.metaEventType, [&](auto node, auto found) {
        node->position = time;
        node->length = working.dataLength;
        fillMetaData(working, *node);
        // A kind without a class of its own keeps its type: the writer writes it back as it came.
        if (metakinds::isUnknown(*node)) node->type = working.metaEventType;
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
