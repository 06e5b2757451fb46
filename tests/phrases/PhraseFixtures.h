#pragma once
// Pattern files for the phrase suites, written by the project's own sequence
// writer, and the lines an action prints.

#include "midi/sequence/MIDISequence16.h"
#include "phrases/MIDIChordPhrase.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <algorithm>
#include <functional>
#include <string>

namespace phrasetest {

using Lines = std::vector<std::string>;

// A Standard MIDI File filled by `fill` on a fresh sixteen-channel sequence; its path.
inline std::string writePattern(const moqtest::TempDir& dir, const std::string& name,
                                const std::function<void(MIDISequence16&)>& fill) {
    const std::string path = dir.str() + "/" + name + ".mid";
    linesPrintedBy([&] {
        auto sequence = MIDISequence::make<MIDISequence16>();
        fill(*sequence);
        sequence->saveToFile(foundation::URL::fileURLWithPath(path));
    });
    return path;
}

inline foundation::URL url(const std::string& path) { return foundation::URL::fileURLWithPath(path); }

// Whether `lines` holds `line`.
inline bool printed(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// (type, number, position, duration) of each event: what the suites compare.
struct EventView {
    std::int64_t type;
    int number;
    double position;
    double duration;
    bool operator==(const EventView&) const = default;
};
inline void PrintTo(const EventView& e, std::ostream* os) {
    *os << "{" << e.type << ", " << e.number << ", " << e.position << ", " << e.duration << "}";
}
inline std::vector<EventView> view(const MIDIPhrase::Events& events) {
    std::vector<EventView> result;
    for (const auto& e : events) result.push_back({e->type, e->number, e->position, e->duration});
    return result;
}

inline std::shared_ptr<PhraseEvent> phraseEvent(std::int64_t type, std::uint8_t channel, std::uint8_t number,
                                               double position, std::uint8_t value = 100, double duration = 0.0) {
    auto e = std::make_shared<PhraseEvent>();
    e->type = type;
    e->channel = channel;
    e->number = number;
    e->position = position;
    e->value = value;
    e->duration = duration;
    return e;
}

// Block chords as a phrase reads them: each (position, notes) held until the next
// block, the last one until `end`; starts and ends sorted by position.
using Blocks = std::vector<std::pair<double, std::vector<std::uint8_t>>>;
inline MIDIPhrase::Events blockChordEvents(const Blocks& blocks, double end = 16.0) {
    MIDIPhrase::Events events;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const double until = i + 1 < blocks.size() ? blocks[i + 1].first : end;
        const double length = until - blocks[i].first;
        for (auto n : blocks[i].second) events.push_back(phraseEvent(PhraseEvent::NOTE_ON, 0, n, blocks[i].first, 100, length));
        for (auto n : blocks[i].second) events.push_back(phraseEvent(PhraseEvent::NOTE_OFF, 0, n, until, 100, length));
    }
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a->position < b->position; });
    return events;
}

// Lets the phrase detect the chords of `events`; the lines it prints.
inline Lines detectChords(MIDIChordPhrase& phrase, MIDIPhrase::Events events) {
    phrase.events = std::move(events);
    return linesPrintedBy([&] { phrase.buildChords(); });
}

} // namespace phrasetest
