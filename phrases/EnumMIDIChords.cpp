/*
 * Holds one constant row per chord type, looked up by a plain index: row() checks the range and
 * the public getters read a name or copy the used semitones, giving empty results for any index
 * outside 0..102. fromRawValue checks a raw value against the enumeration's range, and
 * limitToOctave folds a list of semitones down by at most one octave.
 */
#include "phrases/EnumMIDIChords.h"

#include <array>

namespace {

// One table row: the chord's symbol and name, and how many of the seven semitone slots it uses.
struct ChordType {
    const char* shortName;
    const char* longName;
    // Number of leading semitones entries in use, 1 to 7; the rest stay zero and getRule never
    // copies them.
    std::size_t toneCount;
    // Semitones above the root, each row starting at 0; values of 12 and more, such as 14 and 21,
    // lie more than an octave above the root.
    std::array<std::int8_t, 7> semitones;
};

// Sized by TYPE_COUNT, so an extra row fails to compile; the trailing numbers are each row's type
// index, and only rows 0 to 13 become chord rules, since the matcher stops at NUMBEROFCHORDSINKEY.
constexpr std::array<ChordType, EnumMIDIChords::TYPE_COUNT> CHORD_TYPES{{
    {"8", "key", 1, {0}}, // 0
    {"5", "5th", 2, {0, 7}}, // 1
    {"M", "Major", 3, {0, 4, 7}}, // 2
    {"m", "Minor", 3, {0, 3, 7}}, // 3
    {"o", "Diminished", 3, {0, 3, 6}}, // 4
    {"+", "Augmented", 3, {0, 4, 8}}, // 5
    {"sus2", "Suspended 2nd", 3, {0, 2, 7}}, // 6
    {"sus4", "Suspended 4th", 3, {0, 5, 7}}, // 7
    {"-5", "Flat 5th", 3, {0, 4, 6}}, // 8
    {"6", "6th", 4, {0, 4, 7, 9}}, // 9
    {"m6", "Minor 6th", 4, {0, 3, 7, 9}}, // 10
    {"7", "7th", 4, {0, 4, 7, 10}}, // 11
    {"m7", "Minor 7th", 4, {0, 3, 7, 10}}, // 12
    {"o7", "Diminished 7th", 4, {0, 3, 6, 9}}, // 13
    {"M7", "Major 7th", 4, {0, 4, 7, 11}}, // 14
    {"m,M7", "Minor, Major 7th", 4, {0, 3, 7, 11}}, // 15
    {"add9", "Added 9th", 4, {0, 4, 7, 14}}, // 16
    {"madd9", "Minor Added 9th", 4, {0, 3, 7, 14}}, // 17
    {"add11", "Added 11th", 4, {0, 4, 7, 17}}, // 18
    {"madd11", "Minor Added 11th", 4, {0, 3, 7, 17}}, // 19
    {"add13", "Added 13th", 4, {0, 4, 7, 21}}, // 20
    {"madd13", "Minor Added 13th", 4, {0, 3, 7, 21}}, // 21
    {"7sus2", "7th Suspended 2nd", 4, {0, 2, 7, 10}}, // 22
    {"7sus4", "7th Suspended 4th", 4, {0, 5, 7, 10}}, // 23
    {"7-5", "7th -5", 4, {0, 4, 6, 10}}, // 24
    {"7+5", "7th +5", 4, {0, 4, 8, 10}}, // 25
    {"m7-5", "Minor 7th -5", 4, {0, 3, 6, 10}}, // 26
    {"m7+5", "Minor 7th +5", 4, {0, 3, 8, 10}}, // 27
    {"M7sus2", "Major 7th Suspended 2nd", 4, {0, 2, 7, 11}}, // 28
    {"M7sus4", "Major 7th Suspended 4th", 4, {0, 5, 7, 11}}, // 29
    {"M7-5", "Major 7th -5", 4, {0, 4, 6, 11}}, // 30
    {"M7+5", "Major 7th +5", 4, {0, 4, 8, 11}}, // 31
    {"m,M7-5", "Minor, Major 7th -5", 4, {0, 3, 6, 11}}, // 32
    {"m,M7+5", "Minor, Major 7th +5", 4, {0, 3, 8, 11}}, // 33
    {"7/6", "Seven-Six", 5, {0, 4, 7, 9, 10}}, // 34
    {"9", "9th", 5, {0, 4, 7, 10, 14}}, // 35
    {"m9", "Minor 9th", 5, {0, 3, 7, 10, 14}}, // 36
    {"-9", "Flat 9th", 5, {0, 4, 7, 10, 13}}, // 37
    {"m-9", "Minor Flat 9th", 5, {0, 3, 7, 10, 13}}, // 38
    {"+9", "Augmented 9th", 5, {0, 4, 7, 10, 15}}, // 39
    {"9/6", "Nine-Six", 5, {0, 4, 7, 9, 14}}, // 40
    {"m9/6", "Minor Nine Six", 5, {0, 3, 7, 9, 14}}, // 41
    {"M9", "Major 9th", 5, {0, 4, 7, 11, 14}}, // 42
    {"9sus4", "9th Suspended 4th", 5, {0, 5, 7, 10, 14}}, // 43
    {"9-5", "9th -5", 5, {0, 4, 6, 10, 14}}, // 44
    {"9+5", "9th +5", 5, {0, 4, 8, 10, 14}}, // 45
    {"97", "9th 7", 5, {0, 4, 7, 10, 14}}, // 46
    {"m9-5", "Minor 9th -5", 5, {0, 3, 6, 10, 14}}, // 47
    {"m9+5", "Minor 9th +5", 5, {0, 3, 8, 10, 14}}, // 48
    {"m97", "Minor 9th 7", 5, {0, 3, 7, 10, 14}}, // 49
    {"-9sus4", "Flat 9th Suspended 4th", 5, {0, 5, 7, 10, 13}}, // 50
    {"-9-5", "Flat 9th -5", 5, {0, 4, 6, 10, 13}}, // 51
    {"-9+5", "Flat 9th +5", 5, {0, 4, 8, 10, 13}}, // 52
    {"-97", "Flat 9th 7", 5, {0, 4, 7, 10, 13}}, // 53
    {"m-9-5", "Minor Flat 9th -5", 5, {0, 3, 6, 10, 13}}, // 54
    {"m-9+5", "Minor Flat 9th +5", 5, {0, 3, 8, 10, 13}}, // 55
    {"m-97", "Minor Flat 9th 7", 5, {0, 3, 7, 10, 13}}, // 56
    {"9+sus4", "Augmented 9th sus4", 5, {0, 5, 7, 10, 15}}, // 57
    {"9+-5", "Augmented 9th -5", 5, {0, 4, 6, 10, 15}}, // 58
    {"9++5", "Augmented 9th +5", 5, {0, 4, 8, 10, 15}}, // 59
    {"9+7", "Augmented 9th 7", 5, {0, 4, 7, 10, 15}}, // 60
    {"11", "11th", 6, {0, 4, 7, 10, 14, 17}}, // 61
    {"m11", "Minor 11th", 6, {0, 3, 7, 10, 14, 17}}, // 62
    {"11+", "Augmented 11th", 6, {0, 4, 7, 10, 14, 18}}, // 63
    {"m11+", "Minor Augmented 11th", 6, {0, 3, 7, 10, 14, 18}}, // 64
    {"M11", "Major 11th", 6, {0, 4, 7, 11, 14, 17}}, // 65
    {"11-5", "11th -5", 6, {0, 4, 6, 10, 14, 17}}, // 66
    {"11+5", "11th +5", 6, {0, 4, 8, 10, 14, 17}}, // 67
    {"117", "11th 7", 6, {0, 4, 7, 10, 14, 17}}, // 68
    {"11-9", "11th -9", 6, {0, 4, 7, 10, 13, 17}}, // 69
    {"11+9", "11th +9", 6, {0, 4, 7, 10, 15, 17}}, // 70
    {"m11-5", "Minor 11th -5", 6, {0, 3, 6, 10, 14, 17}}, // 71
    {"m11+5", "Minor 11th +5", 6, {0, 3, 8, 10, 14, 17}}, // 72
    {"m117", "Minor 11th 7", 6, {0, 3, 7, 10, 14, 17}}, // 73
    {"m11-9", "Minor 11th -9", 6, {0, 3, 7, 10, 13, 17}}, // 74
    {"11++5", "Augmented 11th +5", 6, {0, 4, 8, 10, 14, 18}}, // 75
    {"11+7", "Augmented 11th 7", 6, {0, 4, 7, 10, 14, 18}}, // 76
    {"11+-9", "Augmented 11th -9", 6, {0, 4, 7, 10, 13, 18}}, // 77
    {"11++9", "Augmented 11th +9", 6, {0, 4, 7, 10, 15, 18}}, // 78
    {"m11++5", "Minor Augmented 11th +5", 6, {0, 3, 8, 10, 14, 18}}, // 79
    {"m11+7", "Minor Augmented 11th 7", 6, {0, 3, 7, 10, 14, 18}}, // 80
    {"m11+-9", "Minor Augmented 11th -9", 6, {0, 3, 7, 10, 13, 18}}, // 81
    {"13", "13th", 7, {0, 4, 7, 10, 14, 17, 21}}, // 82
    {"m13", "Minor 13th", 7, {0, 3, 7, 10, 14, 17, 21}}, // 83
    {"13#11", "13th Augmented 11th", 7, {0, 4, 7, 10, 14, 18, 21}}, // 84
    {"m13#11", "Minor 13th Augmented 11th", 7, {0, 3, 7, 10, 14, 18, 21}}, // 85
    {"M13", "Major 13th", 7, {0, 4, 7, 11, 14, 17, 21}}, // 86
    {"13-5", "13th -5", 7, {0, 4, 6, 10, 14, 17, 21}}, // 87
    {"13+5", "13th +5", 7, {0, 4, 8, 10, 14, 17, 21}}, // 88
    {"137", "13th 7", 7, {0, 4, 7, 10, 14, 17, 21}}, // 89
    {"13-9", "13th -9", 7, {0, 4, 7, 10, 13, 17, 21}}, // 90
    {"13+9", "13th +9", 7, {0, 4, 7, 10, 15, 17, 21}}, // 91
    {"m13-5", "Minor 13th -5", 7, {0, 3, 6, 10, 14, 17, 21}}, // 92
    {"m13+5", "Minor 13th +5", 7, {0, 3, 8, 10, 14, 17, 21}}, // 93
    {"m137", "Minor 13th 7", 7, {0, 3, 7, 10, 14, 17, 21}}, // 94
    {"m13-9", "Minor 13th -9", 7, {0, 3, 7, 10, 13, 17, 21}}, // 95
    {"13#11+5", "13th Augmented 11th +5", 7, {0, 4, 8, 10, 14, 18, 21}}, // 96
    {"13#117", "13th Augmented 11th 7", 7, {0, 4, 7, 10, 14, 18, 21}}, // 97
    {"13#11-9", "13th Augmented 11th -9", 7, {0, 4, 7, 10, 13, 18, 21}}, // 98
    {"13#11+9", "13th Augmented 11th +9", 7, {0, 4, 7, 10, 15, 18, 21}}, // 99
    {"m13#11+5", "Minor 13th Augmented 11th +5", 7, {0, 3, 8, 10, 14, 18, 21}}, // 100
    {"m13#117", "Minor 13th Augmented 11th 7", 7, {0, 3, 7, 10, 14, 18, 21}}, // 101
    {"m13#11-9", "Minor 13th Augmented 11th -9", 7, {0, 3, 7, 10, 13, 18, 21}}, // 102
}};

// Null for any index outside 0..102, e.g. -1 or 103; otherwise a pointer into the static table,
// valid for the whole run.
const ChordType* row(std::int64_t type) {
    // The check is made on the signed type before the cast, so a negative index never turns into a
    // huge size_t.
    if (type < 0 || type >= EnumMIDIChords::TYPE_COUNT) return nullptr;
    return &CHORD_TYPES[static_cast<std::size_t>(type)];
}

} // namespace

std::optional<EnumMIDIChords> EnumMIDIChords::fromRawValue(std::int64_t rawValue) {
    // Accepts 0 through 14, the count label NUMBEROFCHORDSINKEY included; 15 or -1 gives nullopt.
    if (rawValue < C8 || rawValue > NUMBEROFCHORDSINKEY) return std::nullopt;
    // The cast is in range here, so every accepted value names one of the labels.
    return EnumMIDIChords(static_cast<Case>(rawValue));
}

// E.g. type 12 gives "m7", type 103 the empty string.
std::string EnumMIDIChords::getShortName(std::int64_t type) {
    const ChordType* r = row(type);
    return r ? r->shortName : "";
}

// E.g. type 12 gives "Minor 7th"; an index out of range gives the empty string.
std::string EnumMIDIChords::getLongName(std::int64_t type) {
    const ChordType* r = row(type);
    return r ? r->longName : "";
}

// Copies only the first toneCount slots: type 2 gives {0, 4, 7}, type 35 gives {0, 4, 7, 10, 14};
// out of range gives an empty list, which makeRules skips.
std::vector<std::int64_t> EnumMIDIChords::getRule(std::int64_t type) {
    const ChordType* r = row(type);
    if (!r) return {};
    return std::vector<std::int64_t>(r->semitones.begin(), r->semitones.begin() + static_cast<std::ptrdiff_t>(r->toneCount));
}

// Keeps the order and drops negatives; one subtraction only, so {0, 4, 14, -3, 24} becomes {0, 4,
// 2, 12}.
std::vector<std::int64_t> EnumMIDIChords::limitToOctave(const std::vector<std::int64_t>& array) {
    std::vector<std::int64_t> result;
    // Reserved at full size, since at most every entry survives.
    result.reserve(array.size());
    for (std::int64_t v : array) {
        // A negative entry is skipped, not wrapped, so -3 does not become 9.
        if (v < 0) continue;
        result.push_back(v >= 12 ? v - 12 : v);
    }
    return result;
}
