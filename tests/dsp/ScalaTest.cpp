/*
 * Tests of the semitone band table. Scala builds one Tone per band from MIDI note -3 upwards, each
 * with its note, octave, name and lower, centre and upper frequencies. chromaticScaleSums adds the
 * bins attached to each tone into a per-note chromatic array. getChromatic divides that array by
 * the number of summing passes, can normalise it, and marks it to be cleared on the next pass. The
 * Names helper and itoa write band names into bounded buffers.
 */
#include "dsp/Scala.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Expected values for one band; group is the note's place in the octave counted from 1, and white
// is -1 for notes outside 0 .. 127.
struct BandCase {
    int band, note, octave, group, white;
    const char* name;
    float lower, center, upper; // NAN: not checked here
};

TEST(Scala, BandTable) {
    static Scala scala; // large: keep it off the stack
    // Band b is MIDI note b - 3, with its centre at 6.875 × 2^(b/12) and its upper edge a quarter
    // tone higher; band 0 starts at 0 Hz.
    const BandCase cases[] = {
        {0, -3, -2, 10, -1, "-", 0.0f, 6.875f, 7.0764527f},
        {3, 0, -1, 1, 1, "C -1", 7.94305f, 8.1757994f, NAN},
        {4, 1, -1, 2, 0, "C#-1", NAN, NAN, NAN},
        {63, 60, 4, 1, 1, "C 4", NAN, 261.62558f, NAN},
        {72, 69, 4, 10, 1, "A 4", NAN, 440.0f, 452.89297f},
        {130, 127, 9, 8, 1, "G 9", NAN, NAN, NAN},
        {131, 128, 9, 9, -1, "-", NAN, NAN, NAN},
        {139, 136, 10, 5, -1, "-", NAN, static_cast<float>(6.875 * std::pow(2.0, 139.0 / 12.0)),
         static_cast<float>(6.875 * std::pow(2.0, 279.0 / 24.0))},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.band);
        const Tone& t = scala.tones[c.band];
        EXPECT_EQ(t.index, c.band);
        EXPECT_EQ(t.note, c.note);
        EXPECT_EQ(t.octave, c.octave);
        EXPECT_EQ(t.group, c.group);
        EXPECT_EQ(t.white, c.white);
        EXPECT_STREQ(t.name, c.name);
        if (!std::isnan(c.lower)) {
            EXPECT_FLOAT_EQ(t.lowerfreq, c.lower);
        }
        if (!std::isnan(c.center)) {
            EXPECT_FLOAT_EQ(t.centerfreq, c.center);
        }
        if (!std::isnan(c.upper)) {
            EXPECT_FLOAT_EQ(t.upperfreq, c.upper);
        }
    }
    EXPECT_GT(scala.tones[139].upperfreq, 21000.0f);
    EXPECT_LT(scala.tones[139].upperfreq, 22000.0f);
}

TEST(Scala, BandsTileTheSpectrumInSemitones) {
    static Scala scala;
    int whites = 0;
    for (int i = 1; i < Scala::kBands; ++i) {
        const Tone& t = scala.tones[i];
        // Each lower edge is the previous band's upper edge, so the bands leave no gap and do not
        // overlap.
        ASSERT_EQ(t.lowerfreq, scala.tones[i - 1].upperfreq) << i; // the very same float
        ASSERT_LT(t.lowerfreq, t.centerfreq);
        ASSERT_LT(t.centerfreq, t.upperfreq);
        ASSERT_NEAR(t.centerfreq / scala.tones[i - 1].centerfreq, std::pow(2.0, 1.0 / 12.0), 1e-6);
        ASSERT_NEAR(t.upperfreq / t.centerfreq, std::pow(2.0, 1.0 / 24.0), 1e-6);
        if (t.white == 1) ++whites;
    }
    EXPECT_EQ(whites, 75); // white keys among MIDI notes 0 .. 127
}

TEST(Names, NamesWhiteKeysAndItoa) {
    Names names;
    EXPECT_STREQ(names.getName(128, 9), "-");
    EXPECT_STREQ(names.getName(-1, -2), "-");
    EXPECT_STREQ(names.getName(69, 4), "A 4");
    // The name buffer holds seven characters, so a long octave number is cut off.
    EXPECT_STREQ(names.getName(61, 123456789), "C#12345"); // cut to the buffer, never past it
    EXPECT_EQ(names.getWhite(128), -1);
    EXPECT_EQ(names.getWhite(66), 0);
    EXPECT_EQ(names.getWhite(64), 1);

    char buffer[10];
    EXPECT_STREQ(itoa(-12, buffer, 10), "-12");
    // With a null buffer, itoa writes into one shared buffer and returns it every time, so a later
    // call overwrites the earlier text.
    const char* shared = itoa(5, nullptr, 0);
    EXPECT_STREQ(shared, "5");
    EXPECT_EQ(itoa(77, nullptr, 0), shared);
    EXPECT_STREQ(shared, "77");
    // A size of 3 leaves room for two digits and the terminator.
    EXPECT_STREQ(itoa(12345, buffer, 3), "12");
    EXPECT_STREQ(itoa(1, buffer, 0), " ");
}

// Bands are indexed by MIDI note + 3.
void addBin(Scala& scala, int note, float magnitude) {
    scala.tones[note + 3].add(std::make_unique<BinRecord>(BinRecord{magnitude, 0.0f, 0.0f}));
}

TEST(Scala, SumsAverageAndNormalise) {
    static Scala scala;
    float* chromatic = scala.getChromatic(0, 127, false);
    EXPECT_EQ(chromatic[60], 0.0f);
    EXPECT_FALSE(scala.clearChromatic);
    EXPECT_EQ(scala.tones[10].getSum(), 0.0f);

    addBin(scala, 60, 1.5f);
    addBin(scala, 60, 0.5f);
    EXPECT_EQ(scala.tones[63].getSum(), 2.0f);
    scala.chromaticScaleSums(0, 127);
    scala.clear();
    addBin(scala, 60, 4.0f);
    scala.chromaticScaleSums(0, 127);
    // Sums add up across passes: 2.0, then 4.0, makes 6.0 over two passes, which averages to 3.0.
    // getChromatic then sets clearChromatic but divides in place, so asking again divides again
    // (1.5), and the next summing pass starts from zero.
    EXPECT_EQ(scala.getChromatic(0, 127, false)[60], 3.0f);
    EXPECT_TRUE(scala.clearChromatic);
    EXPECT_EQ(scala.getChromatic(0, 127, false)[60], 1.5f); // divided by the count again

    scala.chromaticScaleSums(0, 127); // starts from zero: 4.0 once
    EXPECT_EQ(scala.chromaticCount, 1);
    scala.clear();
    addBin(scala, 61, 2.0f);
    scala.chromaticScaleSums(0, 127);
    // Notes 60 and 61 hold 4.0 and 2.0 after two passes, averaging 2.0 and 1.0; normalising
    // divides both by the loudest.
    chromatic = scala.getChromatic(0, 127, true); // averages 2.0 and 1.0, loudest above 1
    EXPECT_FLOAT_EQ(chromatic[60], 1.0f);
    EXPECT_FLOAT_EQ(chromatic[61], 0.5f);
    scala.clear();

    addBin(scala, 60, 0.8f);
    addBin(scala, 61, 0.4f);
    scala.chromaticScaleSums(0, 127);
    chromatic = scala.getChromatic(0, 127, true);
    // The loudest value, 0.8, is not above 1, so normalising leaves the values unchanged.
    EXPECT_FLOAT_EQ(chromatic[60], 0.8f);
    EXPECT_FLOAT_EQ(chromatic[61], 0.4f);
    scala.clear();
}

// Note ranges beyond the bands are clamped, so note 136 in the top band is still summed and
// returned.
TEST(Scala, RangesOutsideTheBandsAreClamped) {
    static Scala scala;
    addBin(scala, 136, 1.0f);
    scala.chromaticScaleSums(-20, 500);
    EXPECT_EQ(scala.chromatic[136], 1.0f);
    float* chromatic = scala.getChromatic(-5, 1000, false);
    EXPECT_EQ(chromatic[136], 1.0f);
    scala.clear();
}

} // namespace
