// Chord detection on chord phrases: which chords are found, where they stand,
// their octave doublings, the master's reduction and the regenerated notes.

#include "phrases/MIDIChordPhrase.h"
#include "support/DoubleText.h"
#include "tests/phrases/PhraseFixtures.h"

#include <gtest/gtest.h>

using namespace phrasetest;

namespace {

// Every test note sits on channel 0 with velocity 100, and channel 0 is the channel the
// regenerated-events line names, so cases differ only in pitch, position and length.
std::shared_ptr<PhraseEvent> noteOn(std::uint8_t number, double position, double duration) {
    return phraseEvent(PhraseEvent::NOTE_ON, 0, number, position, 100, duration);
}

// A note-off has no duration; it ends the earlier note-on of the same number at this position, and
// one with no such note-on is passed over, as the last test shows.
std::shared_ptr<PhraseEvent> noteOff(std::uint8_t number, double position) {
    return phraseEvent(PhraseEvent::NOTE_OFF, 0, number, position);
}

// (number, position, duration) of each regenerated event.
struct Regenerated {
    // Copied out of events1 so that whole lists compare with one EXPECT_EQ; the defaulted ==
    // compares the doubles exactly, so expected values such as 15.99 - 0.0001 are written as the
    // same expression.
    int number;
    double position, duration;
    bool operator==(const Regenerated&) const = default;
};
// gtest finds this overload by argument-dependent lookup in the same anonymous namespace, so a
// failing comparison prints each entry as {number, position, duration} rather than raw bytes.
void PrintTo(const Regenerated& r, std::ostream* os) {
    *os << "{" << r.number << ", " << r.position << ", " << r.duration << "}";
}
// Keeps the stored order of events1, so expectations list events in the order the phrase
// regenerated them.
std::vector<Regenerated> regenerated(const MIDIChordPhrase& p) {
    std::vector<Regenerated> result;
    for (const auto& e : p.events1) result.push_back({e->number, e->position, e->duration});
    return result;
}

// Each test gets a fresh phrase and temp dir, but the looping tests reuse one phrase; each detect
// call replaces the previous chords, which is why the loops can assert a size of 1 every time.
class ChordDetection : public SequenceCoreTest {
protected:
    moqtest::TempDir dir;
    std::shared_ptr<MIDIChordPhrase> phrase = std::make_shared<MIDIChordPhrase>();

    Lines detect(MIDIPhrase::Events events) { return detectChords(*phrase, std::move(events)); }
};

TEST_F(ChordDetection, MajorChordReplacesTheOneToneChordAndTakesItsNote) {
    // Three notes start together with lengths 1, 2 and 3; the chord prints length 1.0, the
    // regenerated root takes 3.0 and the third and fifth keep 1.0.
    const auto path = writePattern(dir, "ceg", [](MIDISequence16& s) {
        s.createNoteEvent(0.0, 0, 60, 100, 0, 1.0f);
        s.createNoteEvent(0.0, 0, 64, 100, 0, 2.0f);
        s.createNoteEvent(0.0, 0, 67, 100, 0, 3.0f);
    });
    const Lines lines = linesPrintedBy([&] { phrase->loadPhrase(url(path)); });

    ASSERT_EQ(phrase->chords.size(), 1u);
    const auto& chord = *phrase->chords[0];
    EXPECT_EQ(chord.position, 0.0);
    EXPECT_EQ(chord.nrule->longName, "C Major");
    EXPECT_EQ(chord.nrule->rule, (std::vector<std::int64_t>{0, 4, 7}));
    // Two of the three notes stay with the chord, the fifth first and then the root; the
    // expectation pins this order as produced.
    ASSERT_EQ(chord.notes.size(), 2u);
    EXPECT_EQ(chord.notes[0]->number, 67);
    EXPECT_EQ(chord.notes[1]->number, 60);
    // The chord is a copy: the matcher's own rule is left alone.
    EXPECT_NE(chord.nrule, MIDIChordPhrase::chordRules().rules[24]);
    // The lowest note 60 is already a C, so the octave start equals it.
    EXPECT_EQ(phrase->baseC, 60);
    EXPECT_EQ(regenerated(*phrase), (std::vector<Regenerated>{{60, 0.0, 3.0}, {64, 0.0, 1.0}, {67, 0.0, 1.0}}));

    // Loading prints other lines first, so only the tail is compared, counted back from the end by
    // expectedTail.size().
    const Lines expectedTail = {"MIDIChordPhrase: Following chord sequence was detected: ",
                                "0 : C Major at 0.0 (1.0)",
                                "lowest note is: 60",
                                "lowest octave start is: 60",
                                "Following events on channel 0 were (re)generated: ",
                                "0 (60) position: 0.0, duration: 3.0",
                                "1 (64) position: 0.0, duration: 1.0",
                                "2 (67) position: 0.0, duration: 1.0"};
    // Keeps the subtraction from the end iterator on the next line inside the list.
    ASSERT_GE(lines.size(), expectedTail.size());
    EXPECT_EQ(Lines(lines.end() - static_cast<std::ptrdiff_t>(expectedTail.size()), lines.end()), expectedTail);
    EXPECT_TRUE(printed(lines, "MIDIChordPhrase: Warning: No exact chord match (possibly precalculation)."));

    // A missing file keeps the notes, and the chords are found again from them.
    const Lines again = linesPrintedBy([&] { phrase->loadPhrase(url(dir.str() + "/missing.mid")); });
    // The error comes first; detection then runs again on the notes kept from the earlier load and
    // yields the same chord and events.
    EXPECT_EQ(again.front(), "MIDIPhrase: Error: The pattern file does not exist.");
    EXPECT_TRUE(printed(again, "0 : C Major at 0.0 (1.0)"));
    EXPECT_EQ(regenerated(*phrase), (std::vector<Regenerated>{{60, 0.0, 3.0}, {64, 0.0, 1.0}, {67, 0.0, 1.0}}));
}

TEST_F(ChordDetection, DoubledPitchClassesAddOctaves) {
    const struct {
        std::vector<std::uint8_t> notes;
        std::vector<std::int64_t> tones;
        std::vector<int> numbers;
    } cases[] = {
        {{60, 64, 67, 72}, {0, 4, 7, 12}, {60, 64, 67, 72}},
        {{48, 60, 64, 67, 72}, {0, 4, 7, 12, 24}, {48, 52, 55, 60, 72}},
        {{48, 60, 64, 67, 72, 84}, {0, 4, 7, 12, 24}, {48, 52, 55, 60, 72}}, // four Cs count as three
        {{55, 60, 64, 67}, {0, 4, 7, 19}, {48, 52, 55, 67}},
    };
    // Each regenerated number is the lowest note's octave start plus one tone: for 55, 60, 64, 67
    // the start is 48, and G appears twice, so the tones are 0, 4, 7, 19 and the numbers 48, 52,
    // 55, 67.
    for (const auto& c : cases) {
        MIDIPhrase::Events events;
        for (auto n : c.notes) events.push_back(noteOn(n, 0.0, 1.0));
        detect(events);
        ASSERT_EQ(phrase->chords.size(), 1u) << ::testing::PrintToString(c.notes);
        EXPECT_EQ(phrase->chords[0]->nrule->rule, c.tones) << ::testing::PrintToString(c.notes);
        std::vector<int> numbers;
        for (const auto& e : phrase->events1) numbers.push_back(e->number);
        EXPECT_EQ(numbers, c.numbers) << ::testing::PrintToString(c.notes);
    }
}

TEST_F(ChordDetection, QuantisingSnapsChordsToTheGrid) {
    const struct {
        double position;
        bool quantize;
        double precision;
        double at;
    } cases[] = {
        {0.06, true, 8.0, 0.0},       {0.0625, true, 8.0, 0.125}, {0.06, false, 8.0, 0.06},
        {0.0625, false, 8.0, 0.0625}, {0.3, true, 4.0, 0.25},     {0.06, true, 0.0, 0.06},
        {0.06, true, -8.0, 0.06},     {0.06, true, std::numeric_limits<double>::infinity(), 0.06},
    };
    // Precision counts grid steps per unit: 0.06 * 8 = 0.48 gives 0.0, 0.0625 * 8 = 0.5 gives
    // 0.125, and 0.3 * 4 = 1.2 gives 0.25; a zero, negative or infinite precision, or quantizing
    // off, leaves the position as it is.
    for (const auto& c : cases) {
        phrase->quantizeEvents = c.quantize;
        phrase->quantizePrecision = c.precision;
        detect({noteOn(60, c.position, 1.0)});
        ASSERT_EQ(phrase->chords.size(), 1u) << c.position;
        EXPECT_EQ(phrase->chords[0]->position, c.at) << c.position << " grid " << c.precision;
    }
}

TEST_F(ChordDetection, MasterKeepsChordChangesAndLetsEachLastToTheNext) {
    phrase->isMasterTrack = true;
    const Lines lines = detect({noteOn(60, 0.0, 1.0), noteOn(64, 0.0, 1.0), noteOn(67, 0.0, 1.0), noteOff(60, 1.0),
                                noteOff(64, 1.0), noteOff(67, 1.0), noteOn(60, 4.0, 1.0), noteOn(64, 4.0, 1.0),
                                noteOn(67, 4.0, 1.0)});
    // The repeat of C major at 4.0 is no change and leaves no chord; the one chord lasts to 16
    // less 0.0001, which gives 15.9999.
    ASSERT_EQ(phrase->chords.size(), 1u);
    EXPECT_EQ(phrase->chords[0]->position, 0.0);
    EXPECT_EQ(regenerated(*phrase),
              (std::vector<Regenerated>{{60, 0.0, 15.9999}, {64, 0.0, 15.9999}, {67, 0.0, 15.9999}}));
    EXPECT_TRUE(printed(lines, "MIDIChordPhrase: Following chord sequence (reduced) was detected: "));
    EXPECT_TRUE(printed(lines, "Following chord events (reduced) were (re)generated: "));
    EXPECT_TRUE(printed(lines, "0 (60) position: 0.0, duration: 15.9999"));
}

TEST_F(ChordDetection, MasterDropsChordsTooShortToSound) {
    phrase->isMasterTrack = true;
    phrase->quantizeEvents = false;
    // The G chord at 15.99 would last 16 - 15.99 - 0.0001, about 0.0099, so it is warned about and
    // not regenerated, while the C still ends 0.0001 before it.
    Lines lines = detect({noteOn(60, 0.0, 1.0), noteOff(60, 15.99), noteOn(67, 15.99, 0.01)});
    ASSERT_EQ(phrase->chords.size(), 2u);
    // Built with the same expression and formatter as the printed warning, so the text matches
    // whatever digits the formatter prints.
    const std::string tooShort = "Warning: A chord event is too short " + doubleText(16.0 - 15.99 - 0.0001) +
                                 " and filtered out.";
    EXPECT_TRUE(printed(lines, tooShort));
    EXPECT_EQ(regenerated(*phrase), (std::vector<Regenerated>{{60, 0.0, 15.99 - 0.0001}}));

    // A chord at the very end has no time at all: dropped without a word.
    lines = detect({noteOn(60, 0.0, 1.0), noteOff(60, 16.0), noteOn(67, 16.0, 0.0)});
    ASSERT_EQ(phrase->chords.size(), 2u);
    EXPECT_EQ(regenerated(*phrase), (std::vector<Regenerated>{{60, 0.0, 15.9999}}));
    for (const auto& line : lines) EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
}

TEST_F(ChordDetection, LowestNoteSetsTheOctaveOfTheRegeneratedNotes) {
    Lines lines = detect({noteOn(62, 0.0, 1.0), noteOn(66, 0.0, 1.0), noteOn(69, 0.0, 1.0)});
    EXPECT_TRUE(printed(lines, "lowest note is: 62"));
    EXPECT_TRUE(printed(lines, "lowest octave start is: 60"));
    EXPECT_EQ(phrase->baseC, 60);
    EXPECT_EQ(regenerated(*phrase), (std::vector<Regenerated>{{62, 0.0, 1.0}, {66, 0.0, 1.0}, {69, 0.0, 1.0}}));

    // With no notes, the lowest note stays at 255, and the octave start still follows as 255 - 255
    // % 12 = 252.
    lines = detect({});
    EXPECT_TRUE(phrase->chords.empty());
    EXPECT_TRUE(phrase->events1.empty());
    EXPECT_TRUE(printed(lines, "lowest note is: 255"));
    EXPECT_TRUE(printed(lines, "lowest octave start is: 252"));
}

TEST_F(ChordDetection, NotesAboveTheKeyboardWrapDown) {
    auto chord = std::make_shared<MIDIChordPhrase::Chord>();
    chord->nrule = std::make_shared<ChordRule>();
    chord->nrule->rule = {0, 10};
    chord->notes.push_back(noteOn(120, 0.0, 2.0));
    phrase->chords = {chord};
    phrase->baseC = 120;
    // Only regenerateEvents runs, on a chord built by hand: base 120 plus tone 10 is 130, beyond
    // 127, and it comes out as 3 with the chord note's length 2.0.
    linesPrintedBy([&] { phrase->regenerateEvents(); });
    EXPECT_EQ(regenerated(*phrase), (std::vector<Regenerated>{{120, 0.0, 2.0}, {3, 0.0, 2.0}}));
}

TEST_F(ChordDetection, OneChordAPositionAndWarningsForWhatMakesNone) {
    // C-E-G, then at the same beat C ends and B joins: E-G-B has no more tones.
    Lines lines = detect({noteOn(60, 0.0, 1.0), noteOn(64, 0.0, 1.0), noteOn(67, 0.0, 1.0), noteOff(60, 0.0),
                          noteOn(71, 0.0, 1.0)});
    EXPECT_TRUE(printed(lines, "Warning: Multiple chords at position 0.0 were filtered out."));
    ASSERT_EQ(phrase->chords.size(), 1u);
    EXPECT_EQ(phrase->chords[0]->nrule->longName, "C Major");

    // A seventh joins later at the same beat: four tones take the place of three.
    detect({noteOn(60, 0.0, 1.0), noteOn(64, 0.0, 1.0), noteOn(67, 0.0, 1.0), noteOn(70, 0.0, 1.0)});
    ASSERT_EQ(phrase->chords.size(), 1u);
    EXPECT_EQ(phrase->chords[0]->nrule->longName, "C 7th");
    // Four tones match, yet the chord keeps three notes; the expectation pins that count.
    EXPECT_EQ(phrase->chords[0]->notes.size(), 3u);

    // C and C sharp together match no rule; the C that sounded first still stands as the one
    // chord.
    lines = detect({noteOn(60, 0.0, 1.0), noteOn(61, 0.0, 1.0)});
    EXPECT_TRUE(printed(lines, "MIDIChordPhrase: Warning: No chord detected."));
    ASSERT_EQ(phrase->chords.size(), 1u); // the C alone

    // An end without a start, and controller changes, are passed over.
    auto change = noteOn(7, 0.5, 0.0);
    // A note-on turned into a controller, number 7 at 0.5, so only its type keeps it out of the
    // chords.
    change->type = PhraseEvent::CONTROLLER;
    lines = detect({noteOff(50, 0.0), change, noteOn(62, 1.0, 1.0)});
    ASSERT_EQ(phrase->chords.size(), 1u);
    EXPECT_EQ(phrase->chords[0]->nrule->shortName, "D8");
    EXPECT_TRUE(printed(lines, "0 : D key at 1.0 (1.25)"));
}

} // namespace
