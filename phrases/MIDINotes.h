#pragma once
// The names of the twelve pitch classes and three small note classes: one note,
// one octave of notes, and the table of all 128 MIDI keys. Pure data: the
// lookups may be called from any thread; a note object serves one thread at a
// time. The shared note table is made once, on first use, thread-safely.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The pitch classes, C = 0 to B = 11, named with sharps.
class EnumMIDINotes {
public:
    enum Case : std::int64_t { C = 0, C_, D, D_, E, F, F_, G, G_, A, A_, B };

    constexpr EnumMIDINotes(Case value) : raw_(value) {}
    // No case for a raw value outside 0 to 11.
    static std::optional<EnumMIDINotes> fromRawValue(std::int64_t rawValue);
    constexpr std::int64_t rawValue() const { return raw_; }
    friend constexpr bool operator==(EnumMIDINotes a, EnumMIDINotes b) { return a.raw_ == b.raw_; }

    // "C" to "B"; the empty text outside 0 to 11.
    static std::string getName(std::int64_t index);
    static bool isBlackKey(const std::string& name);

private:
    std::int64_t raw_;
};

// One note; shared by reference, fields read and written directly.
class MIDINote {
public:
    std::int64_t index = -1;        // key number
    std::int64_t octaveIndex = -3;
    std::int64_t noteIndex = 0;     // pitch class
    std::string name = "C";

    bool isSharp() const;
    // Moves the note by `value` semitones, wrapping once into 0..127; a move of
    // 128 or more either way leaves the note as it is.
    void transpose(std::int64_t value);
};

// The twelve notes of one octave, named without octave number.
class MIDIOctave {
public:
    MIDIOctave();
    std::vector<std::shared_ptr<MIDINote>> notes;
};

// One note per MIDI key, named with its octave ("C-2" for key 0, "G8" for key 127).
class MIDINotes {
public:
    MIDINotes();
    static MIDINotes& sharedInstance();
    std::vector<std::shared_ptr<MIDINote>> notes;
};
