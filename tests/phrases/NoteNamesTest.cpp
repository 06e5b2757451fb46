// Pitch-class names, the note classes and the chord-type table.

#include "phrases/EnumMIDIChords.h"
#include "phrases/MIDINotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

using Tones = std::vector<std::int64_t>;

// getName maps the pitch-class indices 0 to 11 to sharp-spelled names. Every other index maps to
// an empty string, including 12, -1 and INT64_MIN at the far negative end.
TEST(NoteNames, NamesAndTheirEnds) {
    const struct {
        std::int64_t index;
        const char* name;
    } cases[] = {{0, "C"}, {1, "C#"}, {4, "E"}, {10, "A#"}, {11, "B"}, {12, ""}, {-1, ""}, {INT64_MIN, ""}};
    for (const auto& c : cases) EXPECT_EQ(EnumMIDINotes::getName(c.index), c.name) << c.index;
    EXPECT_TRUE(EnumMIDINotes::isBlackKey("F#"));
    EXPECT_FALSE(EnumMIDINotes::isBlackKey("B"));
    // fromRawValue returns an optional. It holds a value for 11 (B) and is empty one past the top
    // and for any negative raw value.
    EXPECT_EQ(EnumMIDINotes::fromRawValue(11)->rawValue(), EnumMIDINotes::B);
    EXPECT_FALSE(EnumMIDINotes::fromRawValue(12).has_value());
    EXPECT_FALSE(EnumMIDINotes::fromRawValue(-1).has_value());
}

// A default note starts at index -1 and octave -3, with pitch class 0 named "C". In the cases, the
// octave is index / 12 by integer division (72 gives 6, 127 gives 10), and the name has no octave
// suffix.
TEST(NoteNames, NoteTransposeWrapsOnceAndIgnoresAnOctaveOfMIDI) {
    MIDINote fresh;
    EXPECT_EQ(fresh.index, -1);
    EXPECT_EQ(fresh.octaveIndex, -3);
    EXPECT_EQ(fresh.noteIndex, 0);
    EXPECT_EQ(fresh.name, "C");
    EXPECT_FALSE(fresh.isSharp());

    const struct {
        std::int64_t from, by, index, noteIndex, octaveIndex;
        const char* name;
    } cases[] = {
        {60, 12, 72, 0, 6, "C"},  {120, 10, 2, 2, 0, "D"},   {-1, 0, 127, 7, 10, "G"},
        {0, -1, 127, 7, 10, "G"}, {61, 0, 61, 1, 5, "C#"},   {5, -127, 6, 6, 0, "F#"},
    };
    // One wrap of 128 brings results back into 0..127. For example, 120 + 10 = 130 becomes 2 ("D",
    // octave 0); 0 - 1 = -1 becomes 127 ("G"); and 5 - 127 = -122 becomes 6 ("F#").
    for (const auto& c : cases) {
        MIDINote note;
        note.index = c.from;
        note.transpose(c.by);
        EXPECT_EQ(note.index, c.index) << c.from << " by " << c.by;
        EXPECT_EQ(note.noteIndex, c.noteIndex) << c.from << " by " << c.by;
        EXPECT_EQ(note.octaveIndex, c.octaveIndex) << c.from << " by " << c.by;
        EXPECT_EQ(note.name, c.name) << c.from << " by " << c.by;
    }
    EXPECT_TRUE([] {
        MIDINote n;
        n.index = 60;
        n.transpose(1);
        return n.isSharp();
    }());

    // Shifts of 128, -128 and 1000 are expected to change nothing, not even the hand-set name
    // "C3". So transpose leaves every field alone for these shifts instead of wrapping.
    for (std::int64_t by : {128, -128, 1000}) {
        MIDINote note;
        note.index = 60;
        note.noteIndex = 0;
        note.octaveIndex = 5;
        note.name = "C3";
        note.transpose(by);
        EXPECT_EQ(note.index, 60) << by;
        EXPECT_EQ(note.octaveIndex, 5) << by;
        EXPECT_EQ(note.name, "C3") << by;
    }
}

// A bare octave holds twelve notes whose index equals their pitch class, all in octave 2.
TEST(NoteNames, OctaveAndNoteTable) {
    MIDIOctave octave;
    ASSERT_EQ(octave.notes.size(), 12u);
    for (std::int64_t i = 0; i < 12; ++i) {
        EXPECT_EQ(octave.notes[i]->index, i);
        EXPECT_EQ(octave.notes[i]->noteIndex, i);
        EXPECT_EQ(octave.notes[i]->octaveIndex, 2);
    }
    EXPECT_EQ(octave.notes[6]->name, "F#");

    // In the 128-entry table, the octave is key / 12 - 2 and the name is the pitch name followed
    // by that octave. For example, key 60 gives 5 - 2 = 3, so "C3"; key 127 gives pitch class 7 in
    // octave 10 - 2 = 8, so "G8"; key 0 gives "C-2".
    const MIDINotes table;
    ASSERT_EQ(table.notes.size(), 128u);
    const struct {
        std::size_t key;
        const char* name;
        std::int64_t noteIndex, octaveIndex;
    } cases[] = {{0, "C-2", 0, -2}, {1, "C#-2", 1, -2}, {11, "B-2", 11, -2}, {12, "C-1", 0, -1},
                 {24, "C0", 0, 0},  {60, "C3", 0, 3},   {61, "C#3", 1, 3},   {127, "G8", 7, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(table.notes[c.key]->index, static_cast<std::int64_t>(c.key));
        EXPECT_EQ(table.notes[c.key]->name, c.name);
        EXPECT_EQ(table.notes[c.key]->noteIndex, c.noteIndex);
        EXPECT_EQ(table.notes[c.key]->octaveIndex, c.octaveIndex);
    }
}

// Four threads take the address of the shared table at nearly the same moment. All four must match
// the main thread's address, so a first use from several threads yields one object.
TEST(NoteNames, SharedTableIsOneObjectForEveryThread) {
    MIDINotes* seen[4] = {};
    std::vector<std::thread> threads;
    for (auto& slot : seen) threads.emplace_back([&slot] { slot = &MIDINotes::sharedInstance(); });
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, &MIDINotes::sharedInstance());
    EXPECT_EQ(MIDINotes::sharedInstance().notes.size(), 128u);
}

// getRule gives the chord's semitone offsets above the root. Types outside 0..102, such as 103 and
// -1, give empty names and an empty list.
TEST(ChordTypes, LookupsAndTheirEnds) {
    const struct {
        std::int64_t type;
        const char* shortName;
        const char* longName;
        Tones tones;
    } cases[] = {
        {0, "8", "key", {0}},
        {1, "5", "5th", {0, 7}},
        {13, "o7", "Diminished 7th", {0, 3, 6, 9}},
        {15, "m,M7", "Minor, Major 7th", {0, 3, 7, 11}},
        {43, "9sus4", "9th Suspended 4th", {0, 5, 7, 10, 14}},
        {49, "m97", "Minor 9th 7", {0, 3, 7, 10, 14}},
        {57, "9+sus4", "Augmented 9th sus4", {0, 5, 7, 10, 15}},
        {62, "m11", "Minor 11th", {0, 3, 7, 10, 14, 17}},
        {100, "m13#11+5", "Minor 13th Augmented 11th +5", {0, 3, 8, 10, 14, 18, 21}},
        {102, "m13#11-9", "Minor 13th Augmented 11th -9", {0, 3, 7, 10, 13, 18, 21}},
        {103, "", "", {}},
        {-1, "", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnumMIDIChords::getShortName(c.type), c.shortName) << c.type;
        EXPECT_EQ(EnumMIDIChords::getLongName(c.type), c.longName) << c.type;
        EXPECT_EQ(EnumMIDIChords::getRule(c.type), c.tones) << c.type;
    }
    // A fresh list each call: changing one leaves the table alone.
    Tones mine = EnumMIDIChords::getRule(2);
    // The extra tone is added to the caller's copy only, so the next getRule(2) still returns the
    // three-note list.
    mine.push_back(11);
    EXPECT_EQ(EnumMIDIChords::getRule(2), (Tones{0, 4, 7}));

    // The raw value of NUMBEROFCHORDSINKEY, 14, is the highest value fromRawValue accepts; 15 and
    // -1 give empty optionals.
    EXPECT_EQ(EnumMIDIChords(EnumMIDIChords::NUMBEROFCHORDSINKEY).rawValue(), 14);
    EXPECT_TRUE(EnumMIDIChords::fromRawValue(14).has_value());
    EXPECT_FALSE(EnumMIDIChords::fromRawValue(15).has_value());
    EXPECT_FALSE(EnumMIDIChords::fromRawValue(-1).has_value());
}

// Typing slips in the table would break what every row promises.
TEST(ChordTypes, EveryRowIsAChordAndEverySymbolIsItsOwn) {
    // For each of the 103 rows, the test checks the following. The row has one to seven tones
    // starting at 0. The tones rise strictly (adjacent_find with greater_equal finds the first
    // pair that does not rise). No tone is above 21. The tones fall in distinct pitch classes mod
    // 12, so 2 and 14 never share a row. Short and long names are unique across the table, because
    // set::insert reports false on a duplicate.
    std::set<std::string> shortNames, longNames;
    for (std::int64_t type = 0; type < 103; ++type) {
        const Tones tones = EnumMIDIChords::getRule(type);
        ASSERT_GE(tones.size(), 1u) << type;
        EXPECT_LE(tones.size(), 7u) << type;
        EXPECT_EQ(tones.front(), 0) << type;
        EXPECT_TRUE(std::adjacent_find(tones.begin(), tones.end(), std::greater_equal<>{}) == tones.end()) << type;
        EXPECT_LE(tones.back(), 21) << type;
        std::set<std::int64_t> classes;
        for (auto t : tones) classes.insert(t % 12);
        EXPECT_EQ(classes.size(), tones.size()) << type;
        EXPECT_TRUE(shortNames.insert(EnumMIDIChords::getShortName(type)).second) << type;
        EXPECT_TRUE(longNames.insert(EnumMIDIChords::getLongName(type)).second) << type;
    }
}

// limitToOctave keeps order and drops negative tones, taking 12 off each tone of 12 or more just
// once. So 14 becomes 2, but 26 becomes 14 and 24 becomes 12; -3 is dropped, and an empty list
// stays empty.
TEST(ChordTypes, LimitToOctave) {
    EXPECT_EQ(EnumMIDIChords::limitToOctave({0, 4, 7, 14}), (Tones{0, 4, 7, 2}));
    EXPECT_EQ(EnumMIDIChords::limitToOctave({-3, 5, 26}), (Tones{5, 14}));
    EXPECT_EQ(EnumMIDIChords::limitToOctave({21, 24, 12}), (Tones{9, 12, 0}));
    EXPECT_EQ(EnumMIDIChords::limitToOctave({}), Tones{});
}

} // namespace
