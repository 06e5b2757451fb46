// The grid of a pattern sequence: sections of sixteen channel patterns.

#include "midi/patterns/MIDIPatternSequence.h"

#include "midi/model/EventNodes.h"
#include "midi/model/NodeText.h"

#include <algorithm>

using nodetext::printLine;

namespace {
// SECTION_INDEX is used by deleteSection and clearSection, and NO_SUCH_SECTION by isSlot.
// NO_SUCH_CHANNEL is printed when a channel index of 16 or more is rejected.
const char* const NO_SUCH_CHANNEL = "Fehler: Der Index ist größer als die Anzahl der verfügbaren Kanäle.";
const char* const NO_SUCH_SECTION = "Fehler: Der Index ist größer als die Anzahl der verfügbaren Sektionen.";
const char* const SECTION_INDEX = "Fehler: Die Anzahl der Sektionen ist kleiner als der Index.";
} // namespace

// A named section makes only slot 0's pattern, which holds the name, while an Unnamed section has
// sixteen slots and no pattern made.
MIDIPatternSequence::Section::Section() { create(); }

MIDIPatternSequence::Section::Section(Unnamed) { patterns.grow(channelCount); }

MIDIPatternSequence::Section::~Section() { clear(); }

// Returns the slot itself, so assigning through operator[] replaces the slot's pattern. setPattern
// relies on this.
std::shared_ptr<PatternNode>& MIDIPatternSequence::Section::PatternList::made(std::shared_ptr<PatternNode>& slot) {
    if (!slot) slot = PatternNode::create();
    return slot;
}

void MIDIPatternSequence::Section::create() {
    // The slots cost a handle each; a pattern is made when first used (a full grid has 65536 sections).
    patterns.grow(channelCount);
    auto name = std::make_shared<MetaTrackNameEvent>();
    name->position = 0.0;
    name->setText("New Pattern");
    // Always the first pattern of the list, also when a second call added sixteen more.
    patterns[0]->addEvent(name);
}

// Skips unmade slots, because operator[] would otherwise make a pattern just to empty it.
void MIDIPatternSequence::Section::clear() {
    for (std::size_t c = 0; c < patterns.size(); ++c)
        if (patterns.isMade(c)) patterns[c]->clearEvents();
}

std::shared_ptr<MIDIPatternSequence> MIDIPatternSequence::make() {
    auto sequence = MIDISequence::make<MIDIPatternSequence>();
    sequence->setMaxTracks(10000);
    sequence->setLoadFlag(0);
    // Without a music sequence the count is -1: there is nothing to delete.
    const std::int64_t count = std::max<std::int64_t>(sequence->getNumberOfTracks(), 0);
    // The index is always 0, because each deletion shifts the remaining tracks down. The count is
    // taken once, before the loop.
    for (std::int64_t i = 0; i < count; ++i) sequence->deleteTrack(sequence->getTrack(0));
    sequence->createSection();
    sequence->updateSequence();
    return sequence;
}

void MIDIPatternSequence::createSection() { appendSection(true); }

// At maxSections this returns without a delegate call. The delegate hears the new section count,
// so the first section reports 1.
void MIDIPatternSequence::appendSection(bool named) {
    if (sections.size() >= maxSections) return;
    sections.push_back(named ? std::make_shared<Section>() : std::make_shared<Section>(Section::Unnamed{}));
    if (pattern_delegate) pattern_delegate->onSectionCreated(static_cast<std::uint32_t>(sections.size()));
}

// The section is cleared first, so the tracks of its linked patterns are deleted while they are
// still reachable. The delegate then hears the old index.
void MIDIPatternSequence::deleteSection(std::uint16_t index) {
    if (index >= sections.size()) {
        printLine(SECTION_INDEX);
        return;
    }
    clearSection(index);
    sections.erase(sections.begin() + index);
    if (pattern_delegate) pattern_delegate->onSectionDeleted(index);
}

void MIDIPatternSequence::unlinkAndClear(PatternNode& pattern) {
    if (!pattern.link) return;
    deleteTrack(pattern.link);
    pattern.link = MusicTrack();
    pattern.clearEvents();
}

// Deletes the tracks of made, linked patterns, then Section::clear empties every made pattern.
// Unlike unlinkAndClear, this also empties patterns that have no track.
void MIDIPatternSequence::clearSection(std::uint16_t index) {
    if (index >= sections.size()) {
        printLine(SECTION_INDEX);
        return;
    }
    const auto section = sections[index];
    for (std::size_t c = 0; c < section->patterns.size(); ++c) {
        if (!section->patterns.isMade(c)) continue; // never made: no track
        const auto& pattern = section->patterns[c];
        if (!pattern->link) continue;
        deleteTrack(pattern->link);
        pattern->link = MusicTrack();
    }
    section->clear();
}

// Afterwards the grid holds exactly one named section.
void MIDIPatternSequence::clearAllSections() {
    // Last to first, so that each index is still the section's own when the delegate hears it.
    for (std::size_t i = sections.size(); i-- > 0;) deleteSection(static_cast<std::uint16_t>(i));
    createSection();
}

std::shared_ptr<PatternNode> MIDIPatternSequence::getPattern(std::uint16_t sectionIndex, std::uint8_t channelIndex) {
    return patternGrowing(sectionIndex, channelIndex, false);
}

// With 2 sections and sectionIndex 4, sections 2, 3 and 4 are appended, giving 5. The loop ends
// because wanted never exceeds maxSections. The channel is checked only after growing, so a
// rejected channel still leaves the grid grown. The returned slot's pattern is made if needed.
std::shared_ptr<PatternNode> MIDIPatternSequence::patternGrowing(std::uint16_t sectionIndex, std::uint8_t channelIndex,
                                                                 bool fromFile) {
    if (sectionIndex >= sections.size()) {
        if (!fromFile) printLine("Warnung: Der Index ist größer als die Anzahl der verfügbaren Sektionen.");
        // Counted in 32 bits: section 65535 makes 65536 sections.
        const std::uint32_t wanted = std::uint32_t{sectionIndex} + 1;
        while (sections.size() < wanted) appendSection(!fromFile);
    }
    if (channelIndex >= channelCount) {
        printLine(NO_SUCH_CHANNEL);
        return nullptr;
    }
    return sections[sectionIndex]->patterns[channelIndex];
}

// Never grows the grid and never makes a pattern.
bool MIDIPatternSequence::isSlot(std::uint16_t sectionIndex, std::uint8_t channelIndex) const {
    if (sectionIndex >= sections.size()) {
        printLine(NO_SUCH_SECTION);
        return false;
    }
    if (channelIndex >= channelCount) {
        printLine(NO_SUCH_CHANNEL);
        return false;
    }
    return true;
}

void MIDIPatternSequence::setPattern(const std::shared_ptr<PatternNode>& patternNode, std::uint16_t sectionIndex,
                                     std::uint8_t channelIndex) {
    if (!isSlot(sectionIndex, channelIndex)) return;
    if (!patternNode) {
        printLine("Warnung: Das Pattern ist undefiniert.");
        return;
    }
    // Dereferencing makes the old pattern if the slot was empty. A made pattern that has no link
    // keeps its events and is only dropped from the slot.
    auto& slot = sections[sectionIndex]->patterns[channelIndex];
    unlinkAndClear(*slot);
    slot = patternNode;
}

void MIDIPatternSequence::clearPattern(std::uint16_t sectionIndex, std::uint8_t channelIndex) {
    if (!isSlot(sectionIndex, channelIndex)) return;
    // This only empties a pattern that has a track. An unlinked pattern keeps its events, and an
    // unmade slot gets its pattern made.
    unlinkAndClear(*sections[sectionIndex]->patterns[channelIndex]);
}

// Operations the grid offers and does not carry out.
void MIDIPatternSequence::moveSection(std::uint16_t, std::uint16_t) {}
void MIDIPatternSequence::muteSection(std::uint16_t) {}
void MIDIPatternSequence::soloSection(std::uint16_t) {}
// The given pattern is neither stored nor copied, and no slot changes.
void MIDIPatternSequence::copyPattern(const std::shared_ptr<PatternNode>&, std::uint16_t, std::uint8_t) {}
void MIDIPatternSequence::movePattern(std::uint16_t, std::uint8_t, std::uint16_t, std::uint8_t) {}
void MIDIPatternSequence::soloPattern(std::uint16_t, std::uint8_t, std::uint16_t, std::uint8_t) {}
void MIDIPatternSequence::mutePattern(std::uint16_t, std::uint8_t, std::uint16_t, std::uint8_t) {}
void MIDIPatternSequence::muteTrack(std::uint8_t) {}
void MIDIPatternSequence::soloTrack(std::uint8_t) {}
void MIDIPatternSequence::updatePattern(std::uint16_t) {}
// The grid is written by its own operations, never from the node tree.
void MIDIPatternSequence::sequenceNodeToMusicSequence() {}
