// Writing a pattern sequence: one music track per written pattern, opened by a
// Channel Prefix (the channel) and a Sequence Number (the section) at beat 0,
// then the pattern's events at their own positions.

#include "midi/patterns/MIDIPatternSequence.h"

#include "midi/model/EventNodes.h"
#include "midi/model/MyMIDIMetaEvent.h"
#include "midi/model/NodeText.h"
#include "midi/sequence/MetaKinds.h"
#include "midi/sequence/ScopedEventIterator.h"
#include "midi/sequence/WrittenEventLines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

using nodetext::printLine;

void MIDIPatternSequence::saveToFile(const foundation::URL& url) {
    // Refused before anything is written: the old file stays, and so does the grid.
    // The reader counts the patterns that the tempo track's events stand in as well: a grid past that count
    // would be saved but not read back.
    const std::size_t patterns = patternsToWrite();
    const std::size_t withTempoTrack = patternsWithSavedEvents();
    if (patterns > patternTrackLimit() || withTempoTrack > patternTrackLimit()) {
        const std::string needs = patterns > patternTrackLimit()
                                      ? std::to_string(patterns) + " tracks, one for each pattern with events"
                                      : std::to_string(withTempoTrack) +
                                            " patterns with events, a track each or events of its tempo track";
        printLine("MIDIPatternSequence::ERROR: The grid was not saved to '" + url.path() + "': it needs " + needs +
                  ", and a pattern file holds at most " + std::to_string(patternTrackLimit()) + ".");
        lastSaveStatus = paramErr;
        lastSaveError = 0;
        return;
    }
    patternsToMusicSequence();
    const OSStatus tempo = writeTempoTrack();
    if (tempo != noErr) {
        printLine("MIDIPatternSequence::ERROR: The grid was not saved to '" + url.path() +
                  "': its tempo track could not be written (status " + std::to_string(tempo) + ").");
        lastSaveStatus = tempo;
        lastSaveError = 0;
        return;
    }
    MIDISequence::saveToFile(url);
}

bool MIDIPatternSequence::isSelector(const EventNode& event) {
    return dynamic_cast<const MetaChannelPrefixEvent*>(&event) || dynamic_cast<const MetaSequenceNumberEvent*>(&event);
}

bool MIDIPatternSequence::isFromTempoTrack(const std::shared_ptr<EventNode>& event, const PatternNode& pattern) const {
    if (tempoTrackIndex_.empty() || !event) return false;
    const auto found = tempoTrackIndex_.find(event.get());
    return found != tempoTrackIndex_.end() && tempoTrackEvents_[found->second].pattern.lock().get() == &pattern;
}

bool MIDIPatternSequence::holdsContent(const PatternNode& pattern) const {
    return std::any_of(pattern.events.begin(), pattern.events.end(), [&](const auto& event) {
        return event && !isSelector(*event) && !isFromTempoTrack(event, pattern);
    });
}

std::size_t MIDIPatternSequence::patternsToWrite() const {
    std::size_t count = 0;
    for (const auto& section : sections)
        for (std::size_t c = 0; c < section->patterns.size(); ++c)
            if (section->patterns.isMade(c) && holdsContent(*section->patterns[c])) ++count;
    return count;
}

std::size_t MIDIPatternSequence::patternsWithSavedEvents() const {
    std::size_t count = 0;
    for (const auto& section : sections)
        for (std::size_t c = 0; c < section->patterns.size(); ++c) {
            if (!section->patterns.isMade(c)) continue;
            const auto& pattern = *section->patterns[c];
            if (std::any_of(pattern.events.begin(), pattern.events.end(), [&](const auto& event) {
                    return event && (!isSelector(*event) || isFromTempoTrack(event, pattern));
                }))
                ++count;
        }
    return count;
}

void MIDIPatternSequence::keepTempoTrackEventsInPlace() {
    // An event read from the tempo track is the track's while it stands in the pattern it was read into and
    // that pattern in the grid; one taken out of it is the track's no longer, wherever it went.
    std::unordered_map<const PatternNode*, std::unordered_set<const EventNode*>> standing;
    for (const auto& entry : tempoTrackEvents_)
        if (const auto pattern = entry.pattern.lock()) standing.try_emplace(pattern.get());
    if (!standing.empty())
        for (const auto& section : sections)
            for (std::size_t c = 0; c < section->patterns.size(); ++c) {
                if (!section->patterns.isMade(c)) continue;
                const auto& pattern = section->patterns[c];
                const auto found = standing.find(pattern.get());
                if (found == standing.end() || !found->second.empty()) continue;
                for (const auto& event : pattern->events) found->second.insert(event.get());
            }
    std::vector<TempoTrackEvent> kept;
    for (const auto& entry : tempoTrackEvents_) {
        const auto found = standing.find(entry.pattern.lock().get());
        if (found != standing.end() && found->second.contains(entry.event.get())) kept.push_back(entry);
    }
    tempoTrackEvents_ = std::move(kept);
    tempoTrackIndex_.clear();
    for (std::size_t i = 0; i < tempoTrackEvents_.size(); ++i)
        tempoTrackIndex_.emplace(tempoTrackEvents_[i].event.get(), i);
}

OSStatus MIDIPatternSequence::writeTempoTrack() {
    const MusicSequence sequence = getMusicSequenceField();
    MusicTrack tempoTrack;
    OSStatus status = MusicSequenceGetTempoTrack(sequence, &tempoTrack);
    if (status != noErr) return status;
    // The new content is made in a track of its own first: until it is whole, the tempo track is not touched.
    MusicTrack scratch;
    if ((status = MusicSequenceNewTrack(sequence, &scratch)) != noErr) return status;
    status = fillTempoTrack(tempoTrack, scratch);
    // Then it takes the tempo track's place in one clear and one merge: an event at a time would take the
    // square of a long track's length.
    if (status == noErr) status = MusicTrackClear(tempoTrack, 0.0, std::numeric_limits<double>::max());
    if (status == noErr) status = MusicTrackMerge(scratch, 0.0, std::numeric_limits<double>::max(), tempoTrack, 0.0);
    const OSStatus disposed = MusicSequenceDisposeTrack(sequence, scratch);
    return status != noErr ? status : disposed;
}

OSStatus MIDIPatternSequence::fillTempoTrack(MusicTrack tempoTrack, MusicTrack into) {
    // The tempo changes, in their order.
    OSStatus status = noErr;
    ScopedEventIterator iterator(tempoTrack, status);
    if (status != noErr) return status;
    const MusicEventIterator it = iterator.get();
    Boolean hasEvent = 0;
    if ((status = MusicEventIteratorHasCurrentEvent(it, &hasEvent)) != noErr) return status;
    while (hasEvent) {
        MusicTimeStamp time = 0.0;
        MusicEventType type = 0;
        const void* record = nullptr;
        std::uint32_t size = 0;
        if ((status = MusicEventIteratorGetEventInfo(it, &time, &type, &record, &size)) != noErr) return status;
        if (type == kMusicEventType_ExtendedTempo && record && size >= sizeof(ExtendedTempoEvent)) {
            ExtendedTempoEvent tempo;
            std::memcpy(&tempo, record, sizeof tempo);
            if ((status = MusicTrackNewExtendedTempoEvent(into, time, tempo.bpm)) != noErr) return status;
        }
        if ((status = MusicEventIteratorNextEvent(it)) != noErr) return status;
        if ((status = MusicEventIteratorHasCurrentEvent(it, &hasEvent)) != noErr) return status;
    }
    // Then the grid's events read from the tempo track, as they are now, in the order they were read.
    keepTempoTrackEventsInPlace();
    for (const auto& entry : tempoTrackEvents_) writeGridEvent(entry.event, into);
    return noErr;
}

std::size_t MIDIPatternSequence::patternTrackLimit() const {
    return std::min<std::size_t>(maxTracks, maxPatternTracks);
}

void MIDIPatternSequence::unlinkPatterns() {
    for (const auto& section : sections)
        for (std::size_t c = 0; c < section->patterns.size(); ++c)
            if (section->patterns.isMade(c)) section->patterns[c]->link = MusicTrack();
}

void MIDIPatternSequence::removeAllTracks() {
    unlinkPatterns();
    // Last to first: each deletion then moves no later track.
    for (std::int64_t i = getNumberOfTracks(); i-- > 0;) deleteTrack(getTrack(i));
}

void MIDIPatternSequence::patternsToMusicSequence() { updateSequence(); }

namespace {
// One update, however deep its calls, is one run of written-event lines: a whole
// grid prints the first few and one line that counts the rest.
struct WritingRun {
    static thread_local int depth;
    WritingRun() { ++depth; }
    ~WritingRun() {
        if (--depth == 0) closeWrittenEventLines();
    }
    WritingRun(const WritingRun&) = delete;
    WritingRun& operator=(const WritingRun&) = delete;
};
thread_local int WritingRun::depth = 0;
} // namespace

void MIDIPatternSequence::updateSequence() {
    const WritingRun run;
    // Every track goes, not only its events: the tracks of a loaded file or of a pattern emptied since,
    // kept empty, would pile up with every load and save until the reader's maximum drops patterns.
    removeAllTracks();
    for (std::size_t s = 0; s < sections.size(); ++s) updateSection(static_cast<std::uint16_t>(s));
}

void MIDIPatternSequence::updateSection(std::uint16_t sectionIndex) {
    const WritingRun run;
    if (sectionIndex >= sections.size()) {
        printLine("Fehler: Mit der Anzahl der Sektionen stimmt etwas nicht.");
        return;
    }
    const auto section = sections[sectionIndex];
    for (std::size_t c = 0; c < section->patterns.size(); ++c) {
        if (!section->patterns.isMade(c)) continue; // never made: empty
        const auto pattern = section->patterns[c];
        if (!holdsContent(*pattern)) continue; // empty, or only selectors a read left behind
        writePattern(pattern, sectionIndex, static_cast<std::uint8_t>(c));
    }
}

void MIDIPatternSequence::updateTrack(std::uint8_t channelIndex) {
    const WritingRun run;
    if (channelIndex > 15) {
        printLine("Fehler: Mit dem Pattern Index (Kanal) stimmt etwas nicht.");
        return;
    }
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto section = static_cast<std::uint16_t>(s);
        writePattern(getPattern(section, channelIndex), section, channelIndex);
    }
}

void MIDIPatternSequence::writePattern(const std::shared_ptr<PatternNode>& pattern, std::uint16_t section,
                                       std::uint8_t channel) {
    auto& events = pattern->events;
    // Channel Prefix and Sequence Number choose the pattern when the file is read, so they are the
    // writer's own: those of an earlier writing or a read go wherever they stand, and the pattern holds
    // one pair, in front. A selector kept among the events would move them to another pattern on reading.
    // Those read from the tempo track stay: they are written there, and choose the patterns of its events.
    std::erase_if(events, [&](const auto& event) {
        return event && isSelector(*event) && !isFromTempoTrack(event, *pattern);
    });
    auto number = std::make_shared<MetaSequenceNumberEvent>();
    number->setSequenceNumber(section);
    pattern->addEventAtFront(number);
    auto prefix = std::make_shared<MetaChannelPrefixEvent>();
    prefix->setPrefix(channel);
    pattern->addEventAtFront(prefix);

    pattern->channel = channel;
    pattern->offset = static_cast<double>(section) * 4.0;
    if (pattern->link) {
        deleteTrack(pattern->link);
        pattern->link = MusicTrack();
    }
    // A refused track leaves the link none; the writing below then says so.
    pattern->link = createTrack();
    patternNodeToMusicTrack(pattern, pattern->link);
}

void MIDIPatternSequence::patternNodeToMusicTrack(const std::shared_ptr<PatternNode>& patternNode,
                                                  MusicTrack musicTrack) {
    if (!getMusicSequenceField()) {
        printLine("Fehler: Die Ziel Sequenz ist undefiniert.");
        return;
    }
    if (!patternNode) {
        printLine("Fehler: Das Quell Pattern ist undefiniert.");
        return;
    }
    if (!musicTrack) {
        printLine("Fehler: Die Ziel Spur ist undefiniert.");
        return;
    }
    // The pattern chooses the track, not the events' channels. What the reader took from the tempo
    // track stays there and is saved with it: written here too, the file would gain a copy per save.
    const auto events = patternNode->eventChildren();
    for (const auto& event : events)
        if (!isFromTempoTrack(event, *patternNode)) writeGridEvent(event, musicTrack);
}

void MIDIPatternSequence::writeGridEvent(const std::shared_ptr<EventNode>& event, MusicTrack track) {
    const auto meta = std::dynamic_pointer_cast<MetaEvent>(event);
    if (!meta || !metakinds::isUnknown(*meta)) {
        eventsIntoMusicTrack(event, track);
        return;
    }
    // The factory writes no meta type it has no class for; the reader kept the type, so it goes back as read.
    MyMIDIMetaEvent record(meta->data);
    record.ext().metaEventType = meta->type;
    const OSStatus status = MusicTrackNewMetaEvent(track, meta->position, record.MIDIMetaEventPtr());
    if (status != noErr)
        printLine("Fehler: " + std::to_string(status) + ". Es konnte kein META Event erzeugt werden.");
}
