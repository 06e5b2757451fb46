// The chord matcher: its 168 rules, matching, pitch-class counts and moving tones
// onto a chord.

#include "phrases/ChordRules.h"
#include "tests/midi/sequence/SequenceTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using Tones = std::vector<std::int64_t>;

using Lines = std::vector<std::string>;

// Collects each rule's short name in order, so a whole match list can be compared with one
// EXPECT_EQ and printed readably when it fails.
std::vector<std::string> shortNames(const std::vector<std::shared_ptr<ChordRule>>& rules) {
    std::vector<std::string> names;
    for (const auto& r : rules) names.push_back(r->shortName);
    return names;
}

// Each test gets its own matcher, so the counts and matching index left by one call can only come
// from calls earlier in the same test.
class ChordMatcher : public ::testing::Test {
protected:
    ChordRules matcher;
};

// Rules are laid out type by type, twelve keys each, at index type * 12 + key; F is key 5 and
// Major is type 2, so FM sits at 2 * 12 + 5 = 29 with tones (0+5, 4+5, 7+5) % 12 = 5, 9, 0, the
// root first and no inversion.
TEST_F(ChordMatcher, BuildsEveryTypeInEveryKey) {
    // The rule types, as written for the matcher: symbol, name, semitones.
    const struct {
        const char* symbol;
        const char* name;
        Tones semitones;
    } types[14] = {{"8", "key", {0}},
                   {"5", "5th", {0, 7}},
                   {"M", "Major", {0, 4, 7}},
                   {"m", "Minor", {0, 3, 7}},
                   {"o", "Diminished", {0, 3, 6}},
                   {"+", "Augmented", {0, 4, 8}},
                   {"sus2", "Suspended 2nd", {0, 2, 7}},
                   {"sus4", "Suspended 4th", {0, 5, 7}},
                   {"-5", "Flat 5th", {0, 4, 6}},
                   {"6", "6th", {0, 4, 7, 9}},
                   {"m6", "Minor 6th", {0, 3, 7, 9}},
                   {"7", "7th", {0, 4, 7, 10}},
                   {"m7", "Minor 7th", {0, 3, 7, 10}},
                   {"o7", "Diminished 7th", {0, 3, 6, 9}}};
    const char* keys[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

    ASSERT_EQ(matcher.rules.size(), 168u);
    for (std::size_t t = 0; t < 14; ++t) {
        for (std::size_t k = 0; k < 12; ++k) {
            const auto& rule = matcher.rules[t * 12 + k];
            EXPECT_EQ(rule->index, static_cast<std::int64_t>(t * 12 + k));
            EXPECT_EQ(rule->inversion, 0);
            EXPECT_EQ(rule->shortName, std::string(keys[k]) + types[t].symbol);
            EXPECT_EQ(rule->longName, std::string(keys[k]) + " " + types[t].name);
            Tones expected;
            // Shifting each semitone by the key and taking it mod 12 wraps tones past B back to C,
            // which is why F major's fifth comes out as 0 rather than 12.
            for (auto s : types[t].semitones) expected.push_back((s + static_cast<std::int64_t>(k)) % 12);
            EXPECT_EQ(rule->rule, expected) << rule->shortName;
        }
    }
    EXPECT_EQ(matcher.rules[29]->shortName, "FM");
    EXPECT_EQ(matcher.rules[29]->rule, (Tones{5, 9, 0}));
    EXPECT_EQ(matcher.rules[167]->longName, "B Diminished 7th");
}

// Each case lists every rule whose tones cover the notes' pitch classes, in rule order, and the
// position in that list that getMatchingIndex reports, or -1. For the augmented triad all three
// rules share one pitch-class set and the index is 2, the last of them; a bare C and E fits five
// rules but fills none, so it gives -1.
TEST_F(ChordMatcher, MatchesWithTheLastExactRuleWinning) {
    const struct {
        Tones notes;
        std::vector<std::string> matches;
        std::int64_t exact;
    } cases[] = {
        {{60}, {"C8", "C5", "CM", "Cm", "Co", "C+", "Csus2", "Csus4", "C-5", "C6", "Cm6", "C7", "Cm7", "Co7"}, 0},
        {{60, 64}, {"CM", "C+", "C-5", "C6", "C7"}, -1},
        {{60, 67}, {"C5", "Gsus4"}, 0},
        {{60, 62, 67}, {"Csus2", "Gsus4"}, 1},
        {{60, 64, 68}, {"C+", "E+", "G#+"}, 2},
        {{57, 60, 64, 67}, {"C6", "Am7"}, 1},
        {{60, 63, 66, 69}, {"Co7", "D#o7", "F#o7", "Ao7"}, 3},
        {{0, 4, 7, 11}, {}, -1},
        {{60, 61}, {}, -1},
        {{}, {}, -1},
    };
    for (const auto& c : cases) {
        const auto found = matcher.findMatches(c.notes);
        EXPECT_EQ(shortNames(found), c.matches) << ::testing::PrintToString(c.notes);
        EXPECT_EQ(matcher.getMatchingIndex(), c.exact) << ::testing::PrintToString(c.notes);
        // getExactMatch hands back the very pointer held in the found list at the matching index,
        // so the comparison is by identity, and nullptr when the index is -1.
        const auto exact = matcher.getExactMatch(found);
        if (c.exact < 0)
            EXPECT_EQ(exact, nullptr);
        else
            EXPECT_EQ(exact, found[static_cast<std::size_t>(c.exact)]);
    }
}

// Matches are the matcher's own rule objects, not copies; 48, 60 and 72 all reduce to class 0, so
// the pattern counts 3 there.
TEST_F(ChordMatcher, MatchesAreTheRulesThemselvesAndCountTheOctaves) {
    const auto found = matcher.findMatches({48, 60, 72});
    ASSERT_EQ(found.size(), 14u);
    EXPECT_EQ(found[0], matcher.rules[0]);
    EXPECT_EQ(matcher.getOctavePattern(), (Tones{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // No notes: nothing printed, the counts of the call before stay.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(matcher.findMatches({}).empty()); }), Lines{});
    // An empty call still resets the matching index, while the octave pattern keeps the counts of
    // the call before.
    EXPECT_EQ(matcher.getMatchingIndex(), -1);
    EXPECT_EQ(matcher.getOctavePattern()[0], 3);
}

// Each case reads the count of one pitch class after the call: 60 and 72 both land on 0, giving 2;
// -1 comes out as 126, whose class is 6.
TEST_F(ChordMatcher, ReducesToPitchClassesWrappingBy127) {
    const struct {
        Tones notes, classes;
        std::int64_t pitchClass, count;
    } cases[] = {
        {{60, 64, 67, 72}, {0, 4, 7}, 0, 2},
        {{128}, {1}, 1, 1},
        {{-1}, {6}, 6, 1},
        {{254, 255}, {1, 7}, 7, 1}, // 254 - 127 = 127; 255 - 2 * 127 = 1
        // Far-off values come out in one step: 2^63 - 1 lands on 127, -2^63 on 126.
        {{INT64_MAX, INT64_MIN}, {6, 7}, 7, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matcher.reduceToOctave(c.notes), c.classes) << ::testing::PrintToString(c.notes);
        EXPECT_EQ(matcher.getOctavePattern()[static_cast<std::size_t>(c.pitchClass)], c.count);
    }
    // An empty input warns, returns nothing and does not touch the counts.
    EXPECT_EQ(linesPrintedBy([&] { EXPECT_TRUE(matcher.reduceToOctave({}).empty()); }),
              Lines{"Warning: The notes array is empty."});
    EXPECT_EQ(matcher.getOctavePattern()[7], 1); // the warning leaves the counts alone
}

// Results come back in ascending order whatever the input order, and repeated notes each take a
// different chord tone: three Cs on C major become 0, 4 and 7.
TEST_F(ChordMatcher, TransposeMovesEachNoteUpOntoAFreeChordTone) {
    const auto fMajor = matcher.rules[29];
    const auto cMajor = matcher.rules[24];
    const struct {
        std::shared_ptr<ChordRule> rule;
        Tones notes, keys;
    } cases[] = {
        {fMajor, {0, 4, 7}, {0, 5, 9}},
        {fMajor, {7, 4, 0}, {0, 5, 9}},
        {fMajor, {0, 4, 7, 12}, {0, 5, 9, 12}},
        {fMajor, {0, 4}, {5, 9}},
        {cMajor, {0, 0, 0}, {0, 4, 7}},
        {cMajor, {127}, {}},
        {cMajor, {124, 127}, {124}},
        {cMajor, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matcher.transpose(c.rule, c.notes), c.keys)
            << c.rule->shortName << " " << ::testing::PrintToString(c.notes);
    }
    // After every call the table of 128 keys, one per MIDI note, is back to all zeros.
    EXPECT_EQ(matcher.getCurrentKeys(), Tones(128, 0));

    // Notes outside the keyboard and a rule without tones take no key and read nothing outside it.
    EXPECT_EQ(matcher.transpose(cMajor, {-5, 200}), (Tones{0}));
    EXPECT_EQ(matcher.transpose(std::make_shared<ChordRule>(), {60}), Tones{});
}

TEST_F(ChordMatcher, DumpsOneLinePerRule) {
    const Lines lines = linesPrintedBy([&] { matcher.dumpout(); });
    ASSERT_EQ(lines.size(), 169u);
    EXPECT_EQ(lines[0], "The count of chord rules is: 168");
    EXPECT_EQ(lines[1], "0: C8, C key");
    EXPECT_EQ(lines[30], "29: FM, F Major");
    EXPECT_EQ(lines[168], "167: Bo7, B Diminished 7th");
}

} // namespace
