#pragma once
// Shared pieces of the pattern-sequence tests: a delegate that records the grid's
// calls, and a look at a music track's meta events.

#include "midi/patterns/MIDIPatternSequence.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <string>
#include <vector>

// The grid's line for a section index past the last section.
const char* const SECTION_WARNING = "Warnung: Der Index ist größer als die Anzahl der verfügbaren Sektionen.";

class RecordingPatternDelegate : public PatternSequenceDelegate {
public:
    std::vector<std::string> calls;
    void onSectionCreated(std::uint32_t count) override { calls.push_back("created " + std::to_string(count)); }
    void onSectionDeleted(std::uint16_t index) override { calls.push_back("deleted " + std::to_string(index)); }
};

inline std::shared_ptr<MIDIPatternSequence> quietPatternSequence() {
    std::shared_ptr<MIDIPatternSequence> s;
    linesPrintedBy([&] { s = MIDIPatternSequence::make(); });
    return s;
}

inline std::shared_ptr<MidiControllerEvent> controller(double position, std::uint8_t channel = 0,
                                                       std::uint8_t value = 1) {
    auto c = std::make_shared<MidiControllerEvent>();
    c->position = position;
    c->channel = channel;
    c->number = 7;
    c->value = value;
    return c;
}

inline std::size_t countLine(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}
