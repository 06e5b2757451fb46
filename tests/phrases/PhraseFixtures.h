#pragma once
// Pattern files for the phrase suites, written by the project's own sequence
// writer, and the lines an action prints.

#include "midi/sequence/MIDISequence16.h"
#include "phrases/MIDIChordPhrase.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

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

} // namespace phrasetest
