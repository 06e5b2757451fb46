/*
 * Builds the note classes from one table of twelve sharp names, splitting a key into pitch class
 * key % 12 and an octave. The key table numbers octaves from -2, so key 60 is C3 and key 127 is
 * G8. MIDIOctave puts its twelve notes at keys 0 to 11 with octave 2 and names without a number.
 */
#include "phrases/MIDINotes.h"

#include <array>

namespace {
constexpr std::array<const char*, 12> NOTE_NAMES{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
}

std::optional<EnumMIDINotes> EnumMIDINotes::fromRawValue(std::int64_t rawValue) {
    if (rawValue < C || rawValue > B) return std::nullopt;
    return EnumMIDINotes(static_cast<Case>(rawValue));
}

std::string EnumMIDINotes::getName(std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(NOTE_NAMES.size())) return {};
    return NOTE_NAMES[static_cast<std::size_t>(index)];
}

bool EnumMIDINotes::isBlackKey(const std::string& name) { return name.find('#') != std::string::npos; }

bool MIDINote::isSharp() const { return name.find('#') != std::string::npos; }

void MIDINote::transpose(std::int64_t value) {
    // A move below 128 either way keeps the sum within -127 to 254, so one wrap is enough: key 120
    // up 10 gives 130, then 2. Afterwards the octave is key / 12 and the name carries no octave
    // number.
    if (value >= 128 || value <= -128) return;
    index += value;
    if (index < 0)
        index += 128;
    else if (index >= 128)
        index -= 128;
    noteIndex = index % 12;
    octaveIndex = index / 12;
    name = EnumMIDINotes::getName(noteIndex);
}

MIDIOctave::MIDIOctave() {
    notes.reserve(12);
    for (std::int64_t i = 0; i < 12; ++i) {
        auto note = std::make_shared<MIDINote>();
        note->index = i;
        note->name = EnumMIDINotes::getName(i);
        note->octaveIndex = 2;
        note->noteIndex = i;
        notes.push_back(std::move(note));
    }
}

MIDINotes::MIDINotes() {
    notes.reserve(128);
    // Starts at -3 so that key 0 raises it to -2.
    std::int64_t octave = -3;
    std::int64_t pitchClass = 0;
    for (std::int64_t key = 0; key < 128; ++key) {
        if (key % 12 == 0) {
            ++octave;
            pitchClass = 0;
        }
        auto note = std::make_shared<MIDINote>();
        note->index = key;
        note->noteIndex = pitchClass;
        note->octaveIndex = octave;
        note->name = EnumMIDINotes::getName(pitchClass) + std::to_string(octave);
        notes.push_back(std::move(note));
        ++pitchClass;
    }
}

MIDINotes& MIDINotes::sharedInstance() {
    // Made on first use; the language makes the one-time construction thread-safe.
    static MIDINotes instance;
    return instance;
}
