#pragma once
// The constant table of 103 chord types (symbol, long name, semitones above the
// root) and the enumeration that says how many of them become chord rules.
// Pure lookups, callable from any thread; every result is the caller's own copy.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class EnumMIDIChords {
public:
    // Labels only: the table is addressed by a plain type index. The one case in
    // use is NUMBEROFCHORDSINKEY, the number of types (from type 0) the matcher
    // builds rules from.
    enum Case : std::int64_t {
        C8 = 0, C5, CM, Cm, Cd, Ca, C7, CM7, Cm7, CSus2, CSus4, C_5, C6, Cm6, NUMBEROFCHORDSINKEY
    };

    constexpr EnumMIDIChords(Case value) : raw_(value) {}
    static std::optional<EnumMIDIChords> fromRawValue(std::int64_t rawValue);
    constexpr std::int64_t rawValue() const { return raw_; }
    friend constexpr bool operator==(EnumMIDIChords a, EnumMIDIChords b) { return a.raw_ == b.raw_; }

    // The number of rows of the chord-type table.
    static constexpr std::int64_t TYPE_COUNT = 103;

    // Types 0 to 102; any other type gives the empty text or list.
    static std::string getShortName(std::int64_t type);
    static std::string getLongName(std::int64_t type);
    static std::vector<std::int64_t> getRule(std::int64_t type);
    // Drops negative entries and lowers entries of 12 and more by one octave, once.
    static std::vector<std::int64_t> limitToOctave(const std::vector<std::int64_t>& array);

private:
    std::int64_t raw_;
};
