// The one table of MIDI message lengths, row by row for every status byte, and the
// length of a message held in a three-byte record.

#include "platform/audio/MIDIMessageLength.h"

#include <gtest/gtest.h>

// Checks the MIDI message length functions against expected tables: every status byte 0x00 to 0xFF
// is walked through contiguous rows giving its length, and a second table checks the length of a
// message held in a three-byte record of status plus first data byte.
TEST(MIDIMessageLength, EveryStatusByteHasTheLengthOfItsKind) {
    struct Row {
        int first, last;
        std::uint8_t length;
        const char* kind;
    };
    const Row rows[] = {
        {0x00, 0x7F, 0, "data byte: no status"},
        {0x80, 0x8F, 3, "note off"},
        {0x90, 0x9F, 3, "note on"},
        {0xA0, 0xAF, 3, "poly pressure"},
        {0xB0, 0xBF, 3, "control change"},
        {0xC0, 0xCF, 2, "program change"},
        {0xD0, 0xDF, 2, "channel pressure"},
        {0xE0, 0xEF, 3, "pitch bend"},
        {0xF0, 0xF0, 0, "system exclusive: runs to F7"},
        {0xF1, 0xF1, 2, "time-code quarter frame"},
        {0xF2, 0xF2, 3, "song position"},
        {0xF3, 0xF3, 2, "song select"},
        {0xF4, 0xF5, 1, "undefined system common"},
        {0xF6, 0xF6, 1, "tune request"},
        {0xF7, 0xF7, 1, "end of exclusive"},
        {0xF8, 0xFF, 1, "real time"},
    };
    // Holds the next status byte a row must start at, so a gap or overlap fails: after note off
    // (0x80 to 0x8F) it is 0x90.
    int covered = 0;
    for (const Row& r : rows) {
        EXPECT_EQ(r.first, covered) << r.kind << ": the rows leave a gap or overlap";
        for (int status = r.first; status <= r.last; ++status)
            EXPECT_EQ(midiMessageLength(std::uint8_t(status)), r.length) << r.kind << ", status " << status;
        covered = r.last + 1;
    }
    // Reaching 0x100 shows the rows span all 256 byte values.
    EXPECT_EQ(covered, 0x100);
}

TEST(MIDIMessageLength, ARecordHoldsItsStatussLengthAndAnExclusiveMessageUpToItsEnd) {
    struct Row {
        std::uint8_t status, data1;
        std::uint8_t length;
        const char* what;
    };
    // A fixed-length status gives its own length, whatever the data byte holds; for 0xF0 a data1
    // of 0xF7 closes the message at 2; otherwise the whole record, 3, counts.
    const Row rows[] = {
        {0x93, 60, 3, "note on"},
        {0xC5, 7, 2, "program change: its second data byte is no part of it"},
        {0xF3, 4, 2, "song select"},
        {0xF8, 0, 1, "timing clock alone"},
        {0xF0, 0xF7, 2, "exclusive message closed by the first data byte"},
        {0xF0, 0x7D, 3, "exclusive message closed by the last byte, or not at all: the whole record"},
        {0x40, 0x40, 3, "data byte in the status's place: the whole record"},
    };
    for (const Row& r : rows) EXPECT_EQ(midiRecordLength(r.status, r.data1), r.length) << r.what;
}
