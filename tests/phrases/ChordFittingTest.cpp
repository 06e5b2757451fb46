// Fitting chord phrases to the master's chords: which chords take which master
// chord, the tones they end on, and what is left alone.

#include "phrases/MIDIChordPhrase.h"
#include "tests/phrases/PhraseFixtures.h"

#include <gtest/gtest.h>

using namespace phrasetest;

namespace {

using Tones = std::vector<std::int64_t>;

// A chord phrase detected from block chords.
std::shared_ptr<MIDIChordPhrase> phraseOf(bool master, const Blocks& blocks) {
    auto phrase = std::make_shared<MIDIChordPhrase>();
    phrase->isMasterTrack = master;
    detectChords(*phrase, blockChordEvents(blocks));
    return phrase;
}

class ChordFitting : public SequenceCoreTest {
protected:
    // C major at 0, F major at 8.
    std::shared_ptr<MIDIChordPhrase> master = phraseOf(true, {{0.0, {60, 64, 67}}, {8.0, {65, 69, 72}}});

    Lines fit(const std::shared_ptr<MIDIChordPhrase>& track) {
        return linesPrintedBy([&] { master->transposeTrack(track); });
    }
};

TEST_F(ChordFitting, ChordsTakeTheMasterChordOfTheirWindow) {
    ASSERT_EQ(master->chords.size(), 2u);
    // A minor at 0, G major at 4, C major at 8; the lowest note is 48.
    auto track = phraseOf(false, {{0.0, {57, 60, 64}}, {4.0, {55, 59, 62}}, {8.0, {48, 52, 55}}});
    ASSERT_EQ(track->chords.size(), 3u);
    EXPECT_EQ(track->baseC, 48);
    fit(track);

    const struct {
        const char* longName;
        const char* shortName;
        std::int64_t index;
        Tones tones;
    } expected[] = {
        {"C Major (*)", "CM (*)", 24, {0, 4, 12}},  // 0 4 9 onto C E G
        {"C Major (*)", "CM (*)", 24, {4, 7, 12}},  // 2 7 11 onto C E G
        {"F Major (*)", "FM (*)", 29, {0, 5, 9}},   // 0 4 7 onto F A C
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& rule = *track->chords[i]->nrule;
        EXPECT_EQ(rule.longName, expected[i].longName) << i;
        EXPECT_EQ(rule.shortName, expected[i].shortName) << i;
        EXPECT_EQ(rule.index, expected[i].index) << i;
        EXPECT_EQ(rule.rule, expected[i].tones) << i;
    }
    // Regenerated in the track's own octave, with its own lengths and channel.
    std::vector<int> numbers;
    for (const auto& e : track->events1) numbers.push_back(e->number);
    EXPECT_EQ(numbers, (std::vector<int>{48, 52, 60, 52, 55, 60, 48, 53, 57}));
    EXPECT_EQ(track->events1[0]->duration, 4.0);
    EXPECT_EQ(track->events1[6]->duration, 8.0);
    // The master's own chords are only read.
    EXPECT_EQ(master->chords[0]->nrule->longName, "C Major");
}

TEST_F(ChordFitting, ChordsBeforeTheFirstMasterChordKeepTheirOwn) {
    master = phraseOf(true, {{1.0, {60, 64, 67}}});
    auto track = phraseOf(false, {{0.0, {57, 60, 64}}, {2.0, {57, 60, 64}}});
    fit(track);
    EXPECT_EQ(track->chords[0]->nrule->longName, "A Minor");
    EXPECT_EQ(track->chords[0]->nrule->rule, (Tones{9, 0, 4}));
    EXPECT_EQ(track->chords[1]->nrule->longName, "C Major (*)");
}

TEST_F(ChordFitting, FittingTwiceIsFittingOnce) {
    auto track = phraseOf(false, {{0.0, {57, 60, 64}}, {8.0, {55, 59, 62}}});
    fit(track);
    std::vector<std::string> names;
    std::vector<Tones> tones;
    for (const auto& c : track->chords) {
        names.push_back(c->nrule->longName);
        tones.push_back(c->nrule->rule);
    }
    fit(track);
    for (std::size_t i = 0; i < track->chords.size(); ++i) {
        EXPECT_EQ(track->chords[i]->nrule->longName, names[i]);
        EXPECT_EQ(track->chords[i]->nrule->rule, tones[i]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"C Major (*)", "F Major (*)"}));
}

TEST_F(ChordFitting, NothingToFitAndNoMasterToFitTo) {
    auto empty = phraseOf(false, {});
    fit(empty);
    EXPECT_TRUE(empty->events1.empty());

    // A master without chords: the track plays its own chords.
    auto silent = phraseOf(true, {});
    auto track = phraseOf(false, {{0.0, {57, 60, 64}}});
    linesPrintedBy([&] { silent->transposeTrack(track); });
    EXPECT_EQ(track->chords[0]->nrule->longName, "A Minor");
    EXPECT_EQ(track->events1.size(), 3u);

    // Only a master fits.
    auto other = phraseOf(false, {{0.0, {60, 64, 67}}});
    track->events1.clear();
    const Lines lines = linesPrintedBy([&] { other->transposeTrack(track); });
    EXPECT_EQ(lines, Lines{"Error: Only a master track can transpose other tracks."});
    EXPECT_EQ(track->chords[0]->nrule->longName, "A Minor");
    EXPECT_TRUE(track->events1.empty());
}

} // namespace
