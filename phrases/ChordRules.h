#pragma once
// The chord matcher: 168 rules (the first chord types of the table in all twelve
// keys) and three questions about the notes sounding at one moment: which rules
// fit and which fits exactly, how often each pitch class sounds, and where a set
// of chord tones lands on another chord. The answers of the last call are kept
// in the object, so one matcher serves one thread at a time; no locks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One chord in one key; shared by reference, fields read and written directly.
class ChordRule {
public:
    std::int64_t index = -1;        // chord type * 12 + key: its place in ChordRules::rules
    std::string shortName;          // "C#m7"
    std::string longName;           // "C# Minor 7th"
    std::int64_t inversion = 0;     // carried along by callers
    std::vector<std::int64_t> rule; // tones as pitch classes, root first, in the type's order
};

class ChordRules {
public:
    ChordRules();

    // Appends the 168 rules; the constructor calls it once.
    void makeRules();
    // Every rule that fits the keys, in rule order: the rule objects of `rules`
    // themselves. Remembers which of them fits exactly (the last such) and the
    // count of the keys per pitch class.
    std::vector<std::shared_ptr<ChordRule>> findMatches(const std::vector<std::int64_t>& notes);
    // The place of the exact match in the last findMatches result, or -1.
    std::int64_t getMatchingIndex() const { return exactMatch; }
    std::shared_ptr<ChordRule> getExactMatch(const std::vector<std::shared_ptr<ChordRule>>& values) const;
    // The distinct pitch classes of the keys, ascending; counts them per pitch class.
    std::vector<std::int64_t> reduceToOctave(const std::vector<std::int64_t>& notes);
    std::vector<std::int64_t> getOctavePattern() const { return opattern; }
    // The keys the notes take on the rule's tones: each note the lowest free chord
    // tone at or above it; ascending, no key twice.
    std::vector<std::int64_t> transpose(const std::shared_ptr<ChordRule>& rule, const std::vector<std::int64_t>& notes);
    std::vector<std::int64_t> getCurrentKeys() const { return keys; }
    void dumpout() const;

    std::vector<std::shared_ptr<ChordRule>> rules;

private:
    std::int64_t exactMatch = -1;
    std::vector<std::int64_t> opattern = std::vector<std::int64_t>(12, 0);
    // Per key: 0 no chord tone, 1 a chord tone still free, 2 taken by a note.
    std::vector<std::int64_t> keys = std::vector<std::int64_t>(128, 0);
};
