// Writing a pattern sequence: one music track per written pattern, opened by a
// Channel Prefix (the channel) and a Sequence Number (the section) at beat 0,
// then the pattern's events at their own positions.

#include "midi/patterns/MIDIPatternSequence.h"

#include "midi/model/EventNodes.h"
#include "midi/model/NodeText.h"

using nodetext::printLine;

void MIDIPatternSequence::saveToFile(const foundation::URL& url) {
    patternsToMusicSequence();
    MIDISequence::saveToFile(url);
}

void MIDIPatternSequence::patternsToMusicSequence() { updateSequence(); }

void MIDIPatternSequence::updateSequence() {
    clear();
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
        if (pattern->isEmpty()) continue;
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
    // The pair of an earlier writing is replaced, so a track never opens with a stale one.
    if (events.size() >= 2 && std::dynamic_pointer_cast<MetaChannelPrefixEvent>(events[0]) &&
        std::dynamic_pointer_cast<MetaSequenceNumberEvent>(events[1]))
        events.erase(events.begin(), events.begin() + 2);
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
    // The pattern chooses the track, not the events' channels.
    const auto events = patternNode->eventChildren();
    for (const auto& event : events) eventsIntoMusicTrack(event, musicTrack);
}
