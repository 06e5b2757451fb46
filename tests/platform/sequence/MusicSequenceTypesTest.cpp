/*
 * Pins the byte layout of the sequence record structs. Each test fills fields with values whose
 * bytes run 01, 02, 03, 04 in memory order, copies the struct out as bytes, and compares them with
 * the expected offsets.
 */
#include "platform/sequence/MusicSequenceTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// Copies the record's object representation, padding included, into an array of exactly its size.
template <class Record>
std::array<std::uint8_t, sizeof(Record)> bytesOf(const Record& record)
{
    std::array<std::uint8_t, sizeof(Record)> bytes;
    std::memcpy(bytes.data(), &record, sizeof(Record));
    return bytes;
}

} // namespace

// The interface reads these records as bytes at fixed places in native (little-
// endian) order; a field in the wrong place or order corrupts every event.
TEST(MusicSequenceTypes, MetaEventFieldsLieAtTheirBytes)
{
    MIDIMetaEvent event{};
    event.metaEventType = 0x51;
    event.unused1 = 0xA1;
    event.unused2 = 0xA2;
    event.unused3 = 0xA3;
    // Stored little-endian, 0x04030201 appears as 01 02 03 04 at offsets 4 to 7, right after the
    // four one-byte fields.
    event.dataLength = 0x04030201;
    event.data[0] = 0xEE;
    const auto bytes = bytesOf(event);
    EXPECT_EQ(sizeof(MIDIMetaEvent), 12u);
    const std::array<std::uint8_t, 9> expected{0x51, 0xA1, 0xA2, 0xA3, 0x01, 0x02, 0x03, 0x04, 0xEE};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
}

TEST(MusicSequenceTypes, RawAndUserDataLengthPrecedesData)
{
    MIDIRawData raw{};
    raw.length = 0x04030201;
    raw.data[0] = 0xF0;
    MusicEventUserData user{};
    user.length = 0x04030201;
    user.data[0] = 0xF0;
    const std::array<std::uint8_t, 5> expected{0x01, 0x02, 0x03, 0x04, 0xF0};
    // Both structs put the 4-byte length at offset 0 and data[0] at offset 4.
    EXPECT_EQ(sizeof(MIDIRawData), 8u);
    EXPECT_EQ(sizeof(MusicEventUserData), 8u);
    const auto rawBytes = bytesOf(raw);
    const auto userBytes = bytesOf(user);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rawBytes.begin()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), userBytes.begin()));
}

TEST(MusicSequenceTypes, PacketTimeStampLengthAndData)
{
    MIDIPacket packet{};
    packet.timeStamp = 0x0807060504030201;
    packet.length = 0x0A09;
    packet.data[0] = 0x90;
    packet.data[255] = 0x7F;
    const auto bytes = bytesOf(packet);
    const std::array<std::uint8_t, 11> expected{1, 2, 3, 4, 5, 6, 7, 8, 0x09, 0x0A, 0x90};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    // The 8-byte time stamp and 2-byte length put data[0] at offset 10, so data[255] sits at 10 +
    // 255 = 265, with no padding before data.
    EXPECT_EQ(bytes[10 + 255], 0x7F);
}
