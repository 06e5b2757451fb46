// Writing a pattern sequence: one music track per written pattern, opened by a
// Channel Prefix (the channel) and a Sequence Number (the section) at beat 0,
// then the pattern's events at their own positions.

#include "midi/patterns/MIDIPatternSequence.h"

#include "midi/model/EventNodes.h"
#include "midi/model/NodeText.h"

#include <algorithm>

using nodetext::printLine;

void MIDIPatternSequence::saveToFile(const foundation::URL& url) {
    // Refused before anything is written: the old file stays, and so does the grid.
    const std::size_t patterns = patternsToWrite();
    if (patterns > patternTrackLimit()) {
        printLine("MIDIPatternSequence::ERROR: The grid was not saved to '" + url.path() + "': it needs " +
                  std::to_string(patterns) + " tracks, one for each pattern with events, and a pattern file holds at most " +
                  std::to_string(patternTrackLimit()) + ".");
        lastSaveStatus = paramErr;
        return;
    }
    patternsToMusicSequence();
    MIDISequence::saveToFile(url);
}

bool MIDIPatternSequence::isSelector(const EventNode& event) {
    return dynamic_cast<const MetaChannelPrefixEvent*>(&event) || dynamic_cast<const MetaSequenceNumberEvent*>(&event);
}

bool MIDIPatternSequence::isFromTempoTrack(const std::shared_ptr<EventNode>& event) const {
    return !tempoTrackEvents_.empty() && tempoTrackEvents_.contains(event);
}

bool MIDIPatternSequence::holdsContent(const PatternNode::EventList& events, std::size_t from) const {
    return std::any_of(events.begin() + static_cast<std::ptrdiff_t>(std::min(from, events.size())), events.end(),
                       [this](const auto& event) { return event && !isSelector(*event) && !isFromTempoTrack(event); });
}

std::size_t MIDIPatternSequence::patternsToWrite() const {
    std::size_t count = 0;
    for (const auto& section : sections)
        for (std::size_t c = 0; c < section->patterns.size(); ++c)
            if (section->patterns.isMade(c) && holdsContent(section->patterns[c]->events)) ++count;
    return count;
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

void MIDIPatternSequence::updateSequence() {
    // Every track goes, not only its events: the tracks of a loaded file or of a pattern emptied since,
    // kept empty, would pile up with every load and save until the reader's maximum drops patterns.
    removeAllTracks();
    for (std::size_t s = 0; s < sections.size(); ++s) updateSection(static_cast<std::uint16_t>(s));
}

void MIDIPatternSequence::updateSection(std::uint16_t sectionIndex) {
    if (sectionIndex >= sections.size()) {
        printLine("Fehler: Mit der Anzahl der Sektionen stimmt etwas nicht.");
        return;
    }
    const auto section = sections[sectionIndex];
    for (std::size_t c = 0; c < section->patterns.size(); ++c) {
        if (!section->patterns.isMade(c)) continue; // never made: empty
        const auto pattern = section->patterns[c];
        if (!holdsContent(pattern->events)) continue; // empty, or only selectors a read left behind
        writePattern(pattern, sectionIndex, static_cast<std::uint8_t>(c));
    }
}

void MIDIPatternSequence::updateTrack(std::uint8_t channelIndex) {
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
    std::erase_if(events, [](const auto& event) { return event && isSelector(*event); });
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
        if (!isFromTempoTrack(event)) eventsIntoMusicTrack(event, musicTrack);
}
