/*
 * Checks the small MIDI value types and the ConvertTempo conversions between a tempo in beats per
 * minute, its 32-bit microseconds-per-quarter number and four most-significant-first bytes. The
 * number is 60,000,000 divided by the tempo with the fraction dropped, so 120 gives 500000. The
 * tests pin truncation, saturation and the lossy round trip, then the 14-bit split that PitchBend
 * makes.
 */
#include "midi/model/MIDIValueHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Bytes = std::vector<std::uint8_t>;

// Defaults are 4/4 time with 24 clocks per click and eight 32nds per quarter; every other value
// starts at zero.
TEST(ValueObjects, Defaults) {
    TimeSignature time;
    EXPECT_EQ(std::vector<int>({time.numerator, time.denumerator, time._8th, time._32nd}),
              std::vector<int>({4, 4, 24, 8}));
    KeySignature key;
    EXPECT_EQ(key.sf + key.mi, 0);
    SMTPOffset offset;
    EXPECT_EQ(offset.hours + offset.minutes + offset.seconds + offset.frames + offset.fract, 0);
    Tempo tempo;
    EXPECT_EQ(tempo.b1 + tempo.b2 + tempo.b3 + tempo.value, 0u);
    PitchBend bend;
    EXPECT_EQ(bend.msb + bend.lsb + bend.value, 0);
    EXPECT_EQ(bend.ptr, nullptr);

    // 0xFE reads back as 254, not -2, so sf does not hold a signed byte.
    key.sf = 0xFE;
    EXPECT_EQ(key.sf, 254);
}

TEST(ConvertTempo, TempoToNumberTruncates) {
    ConvertTempo convert;
    // 90 gives 666666.67, truncated to 666666; 3.0 gives 20,000,000.
    const std::pair<double, std::uint32_t> cases[] = {
        {120.0, 500000}, {90.0, 666666}, {60.0, 1000000}, {240.0, 250000}, {3.0, 20000000}};
    for (auto [tempo, number] : cases) EXPECT_EQ(convert.tempoToNumber(tempo), number) << tempo;
}

TEST(ConvertTempo, TempoToBytesMostSignificantFirst) {
    ConvertTempo convert;
    // 500000 is 0x0007A120, written high byte first.
    EXPECT_EQ(convert.tempoToBytes(120.0), (Bytes{0x00, 0x07, 0xA1, 0x20}));
    EXPECT_EQ(convert.tempoToBytes(60.0), (Bytes{0x00, 0x0F, 0x42, 0x40}));
    EXPECT_EQ(convert.tempoToBytes(3.0), (Bytes{0x01, 0x31, 0x2D, 0x00}));
}

TEST(ConvertTempo, NumbersAndBytesBothWays) {
    ConvertTempo convert;
    EXPECT_EQ(convert.numberToTempo(500000), 120.0);
    // Truncation makes the round trip lossy: 666666 maps back to 90.00009000009, not 90.
    EXPECT_DOUBLE_EQ(convert.numberToTempo(666666), 90.00009000009);
    EXPECT_EQ(convert.bytesToTempo({0x00, 0x07, 0xA1, 0x20}), 120.0);
    EXPECT_EQ(convert.numberToBytes(0x12345678), (Bytes{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(convert.numberToBytes(0), (Bytes{0, 0, 0, 0}));
    // Of five bytes only the first four are read, giving 0x12345678.
    EXPECT_EQ(convert.bytesToNumber({0x12, 0x34, 0x56, 0x78, 0x9A}), 0x12345678u);
    EXPECT_EQ(convert.bytesToTempo(convert.tempoToBytes(120.0)), 120.0);
    EXPECT_DOUBLE_EQ(convert.bytesToTempo(convert.tempoToBytes(90.0)), 90.00009000009);
    EXPECT_EQ(ConvertTempo().tempoToNumber(77.0), convert.tempoToNumber(77.0));
}

// Tempos whose number would exceed 32 bits clamp to 0xFFFFFFFF; negative tempos, NaN and
// infinities give 0, and 1e12 gives 0 because 60,000,000 / 1e12 truncates to 0.
TEST(ConvertTempo, TemposOutsideTheNumberRangeSaturate) {
    ConvertTempo convert;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, std::uint32_t> cases[] = {
        {0.0, 0xFFFFFFFFu}, {0.01, 0xFFFFFFFFu}, {0.0139, 0xFFFFFFFFu}, {-120.0, 0u},
        {nan, 0u},          {inf, 0u},           {-inf, 0u},            {1e12, 0u}};
    for (auto [tempo, number] : cases) EXPECT_EQ(convert.tempoToNumber(tempo), number) << tempo;
    EXPECT_EQ(convert.tempoToBytes(0.0), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // 60,000,000 / 0.014 = 4285714285.7 still fits, while 0.0139 gives about 4316546762, which is
    // past 0xFFFFFFFF and saturates.
    EXPECT_EQ(convert.tempoToNumber(0.014), 4285714285u) << "the slowest tempo that still fits";
}

TEST(ConvertTempo, ShortByteListsAreTheLowOrderBytes) {
    ConvertTempo convert;
    // Three bytes fill the low end: 0x07A120 is 500000, the three-byte payload of a set-tempo
    // event.
    EXPECT_EQ(convert.bytesToNumber({0x07, 0xA1, 0x20}), 500000u) << "a three-byte set-tempo payload";
    EXPECT_EQ(convert.bytesToTempo({0x07, 0xA1, 0x20}), 120.0);
    EXPECT_EQ(convert.bytesToNumber({0x01}), 1u);
    EXPECT_EQ(convert.bytesToNumber({}), 0u);
    // No bytes give the number 0, and converting 0 to a tempo divides by zero, giving infinity.
    EXPECT_TRUE(std::isinf(convert.bytesToTempo({})));
}

// value is msb shifted left 7 bits OR lsb, and each half stays within 7 bits, so 8192 splits into
// 0x40 and 0x00.
TEST(PitchBend, IntValueIsTheFourteenBitMIDINumber) {
    PitchBend bend;
    for (std::uint16_t value : {0, 1, 127, 128, 8192, 16383}) {
        bend.setIntValue(value);
        EXPECT_EQ(bend.value, value);
        EXPECT_LE(bend.msb, 0x7F);
        EXPECT_LE(bend.lsb, 0x7F);
        EXPECT_EQ(bend.getIntValue(), value);
    }
    bend.setIntValue(8192);
    EXPECT_EQ(bend.msb, 0x40);
    EXPECT_EQ(bend.lsb, 0x00);
    // msb and lsb are set directly here; after getIntValue the value field also reads 16383.
    bend.msb = 0x7F;
    bend.lsb = 0x7F;
    EXPECT_EQ(bend.getIntValue(), 16383);
    EXPECT_EQ(bend.value, 16383);
    EXPECT_EQ(bend.ptr, nullptr);
}
