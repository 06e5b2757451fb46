/*
 * Checks the fixed 1024-byte data area and the three records built on it. Each record's in-memory
 * bytes are compared with the layout that platform code reads. The helpers turn a record into raw
 * bytes, either the whole object or only the header plus the data its length covers. They also
 * read a pointer value out of a byte vector, so tests can check field offsets, copies, bounded
 * payload fills and round trips through fromPlatform. A typed suite runs the shared record
 * behaviour over MIDIMetaEventEx, MIDIRawDataEx and MusicEventUserDataEx, reading each type's
 * length field through RecordTraits. The MIDIPacketEx and iterate tests stand on their own.
 */
#include "midi/model/MIDIRawDataExtension.h"
#include "tests/midi/model/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace moqtest;

namespace {

// The bytes of a record that the platform sees: header and `length` data bytes.
template <class Record>
std::vector<std::uint8_t> platformView(const Record& record)
{
    // The size comes from dataOffset plus the stored length, not from sizeof. For a MIDIRawDataEx
    // whose data start at offset 4, a length of 3 gives 7 bytes. The tests call this only after
    // setPayload, which keeps the length at or below the capacity.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(&record);
    return {begin, begin + Record::dataOffset + RecordTraits<Record>::length(record)};
}

// The object representation of a record, as the platform would read it.
template <class Record>
std::vector<std::uint8_t> bytesOf(const Record& record)
{
    // Unlike platformView, this takes every byte of the object, including the trailing ptr member
    // and any padding before it.
    const auto* begin = reinterpret_cast<const std::uint8_t*>(&record);
    return {begin, begin + sizeof(Record)};
}

const MIDIRawDataExtension* pointerAt(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    const MIDIRawDataExtension* pointer;
    // Copying with memcpy reads the pointer's bytes from any offset without casting the vector's
    // storage to a pointer type.
    std::memcpy(&pointer, bytes.data() + offset, sizeof pointer);
    return pointer;
}

} // namespace

// A fresh area is all zero, and copying it copies the bytes by value, so later writes to either
// side do not show in the other.
TEST(MIDIRawDataExtension, NewAreaIsZeroAndCopiesAreIndependent)
{
    MIDIRawDataExtension area;
    EXPECT_TRUE(allZero(area.bytes));

    // Index 1023 is the last byte of the 1024-byte area.
    area.bytes[1023] = 7;
    MIDIRawDataExtension copy = area;
    area.bytes[1023] = 8;
    copy.bytes[0] = 9;
    EXPECT_EQ(copy.bytes[1023], 7);
    EXPECT_EQ(area.bytes[0], 0);
}

TEST(MIDIMetaEventExLayout, FieldsLieWhereThePlatformReadsThem)
{
    MIDIMetaEventEx record;
    // Distinct values in each field make their byte positions visible in the dump below.
    record.metaEventType = 0x58;
    record.dataLength = 0x04030201;
    record.data.bytes[0] = 0xD0;
    record.data.bytes[1023] = 0xD1;
    const auto bytes = bytesOf(record);

    // The layout is 1 type byte, 3 reserved bytes, a 4-byte length at offset 4, data at 8 through
    // 1031, and the pointer at 1032, which gives 1040 bytes in all.
    EXPECT_EQ(bytes.size(), 1040u);
    // The length 0x04030201 appears as 1, 2, 3, 4, so this expectation assumes a little-endian
    // host.
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 9)),
              (std::vector<std::uint8_t>{0x58, 0, 0, 0, 1, 2, 3, 4, 0xD0}));
    EXPECT_EQ(bytes[1031], 0xD1);
    // The pointer stored after the data holds the address of this same record's data area.
    EXPECT_EQ(pointerAt(bytes, 1032), &record.data);
}

TEST(MIDIRawDataExLayout, LengthThenDataThenPointer)
{
    MIDIRawDataEx record;
    record.length = 0x04030201;
    record.data.bytes[0] = 0xF0;
    record.data.bytes[1023] = 0xF7;
    const auto bytes = bytesOf(record);

    // Length at 0, data at 4 through 1027, and four more bytes before the pointer at 1032, which
    // keeps the total at 1040. MusicEventUserDataEx has the same size.
    EXPECT_EQ(bytes.size(), 1040u);
    EXPECT_EQ(sizeof(MusicEventUserDataEx), 1040u);
    EXPECT_EQ((std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 5)),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 0xF0}));
    EXPECT_EQ(bytes[1027], 0xF7);
    EXPECT_EQ(pointerAt(bytes, 1032), &record.data);
}

template <class Record>
class RecordTest : public ::testing::Test {};
using Records = ::testing::Types<MIDIMetaEventEx, MIDIRawDataEx, MusicEventUserDataEx>;
// Every TYPED_TEST below runs once for each of the three record types.
TYPED_TEST_SUITE(RecordTest, Records);

TYPED_TEST(RecordTest, NewRecordIsEmptyWithItsOwnDataAddress)
{
    TypeParam record;
    EXPECT_EQ(RecordTraits<TypeParam>::length(record), 0u);
    EXPECT_TRUE(allZero(record.data.bytes));
    EXPECT_TRUE(record.payload().empty());
    // A default-constructed record's ptr addresses its own data member.
    EXPECT_EQ(record.ptr.get(), &record.data);
}

TYPED_TEST(RecordTest, CopiesTakeAllDataBytesAndStayIndependent)
{
    TypeParam original;
    original.setPayload(pattern(3));
    original.data.bytes[1000] = 0x42; // past the length: still part of the record
    // The copy takes all 1024 data bytes, including byte 1000, which lies beyond the stored length
    // of 3.
    TypeParam copy = original;
    original.data.bytes[0] = 0xFF;
    RecordTraits<TypeParam>::setLength(original, 9);

    EXPECT_EQ(RecordTraits<TypeParam>::length(copy), 3u);
    EXPECT_EQ(copy.data.bytes[0], pattern(3)[0]);
    EXPECT_EQ(copy.data.bytes[1000], 0x42);
    EXPECT_EQ(copy.ptr.get(), &original.data) << "a copy carries the pointer unchanged";

    TypeParam other;
    // Assigning only the area copies its bytes but leaves the target's length field at 0.
    other.data = copy.data; // the whole area, length untouched
    EXPECT_EQ(RecordTraits<TypeParam>::length(other), 0u);
    EXPECT_EQ(other.data.bytes[1000], 0x42);
}

TYPED_TEST(RecordTest, FieldsTakeAnyValueAndPayloadStopsAtTheArea)
{
    TypeParam record;
    record.data.bytes.fill(5);
    // The length field accepts 5000, which is above the capacity, without clamping it. payload()
    // is what stops at CAPACITY.
    RecordTraits<TypeParam>::setLength(record, 5000);
    EXPECT_EQ(RecordTraits<TypeParam>::length(record), 5000u);
    EXPECT_EQ(record.data.bytes[1023], 5) << "setting the length leaves the data as they are";
    EXPECT_EQ(record.payload().size(), CAPACITY);
}

// Filled for the platform, handed over as exactly the bytes the platform sees,
// and read back from that memory.
TYPED_TEST(RecordTest, FillAndReadBackThroughPlatformMemory)
{
    // The cases are: empty, one byte, exactly the capacity, and one byte over the capacity, which
    // must be cut.
    for (const std::size_t n : {0u, 1u, 1024u, 1025u}) {
        SCOPED_TRACE(n);
        const auto data = pattern(n);
        // For n = 1025, stored is 1024. For every smaller n, stored equals n.
        const std::size_t stored = std::min(n, CAPACITY);
        TypeParam record;
        record.setPayload(data);

        EXPECT_EQ(RecordTraits<TypeParam>::length(record), stored);
        EXPECT_EQ(toVector(record.payload()), toVector(std::span(data).first(stored)));
        // setPayload leaves every byte past the stored ones at zero.
        EXPECT_TRUE(allZero(std::span(record.data.bytes).subspan(stored)));

        // The memory holds only the header plus the stored bytes, so fromPlatform must not read
        // beyond the length it finds there.
        const auto memory = platformView(record);
        const TypeParam back = TypeParam::fromPlatform(asPlatform<TypeParam>(memory));
        EXPECT_EQ(RecordTraits<TypeParam>::length(back), stored);
        EXPECT_EQ(toVector(back.payload()), toVector(record.payload()));
    }
}

// A platform record is only as long as its length says: reading copies no more
// (AddressSanitizer watches the end of the memory) and keeps the full length.
TYPED_TEST(RecordTest, ReadingPlatformMemoryCopiesOnlyCoveredBytes)
{
    // Lengths of 1025 and 1500 exceed the area. The record keeps the full length but copies only
    // the first 1024 bytes.
    for (const std::uint32_t n : {0u, 3u, 1024u, 1025u, 1500u}) {
        SCOPED_TRACE(n);
        const auto data = pattern(n);
        const auto memory = platformMemory<TypeParam>(n, data);
        const TypeParam record = TypeParam::fromPlatform(asPlatform<TypeParam>(memory));

        const std::size_t valid = std::min<std::size_t>(n, CAPACITY);
        // The length is kept as read, even when it is larger than the area. Only the copied data
        // are capped.
        EXPECT_EQ(RecordTraits<TypeParam>::length(record), n);
        EXPECT_EQ(toVector(record.payload()), toVector(std::span(data).first(valid)));
        EXPECT_TRUE(allZero(std::span(record.data.bytes).subspan(valid)));
        // A record built by fromPlatform points at its own data, unlike a plain copy, whose ptr
        // still addresses the original.
        EXPECT_EQ(record.ptr.get(), &record.data);
    }
}

TEST(MIDIMetaEventExRead, TakesTheTypeButNotTheReservedBytes)
{
    auto memory = platformMemory<MIDIMetaEventEx>(3, pattern(3));
    // Only the type byte is set in the memory. Whatever the reserved bytes hold, the record read
    // from it keeps them at zero.
    memory[0] = 0x7F;
    const auto record = MIDIMetaEventEx::fromPlatform(asPlatform<MIDIMetaEventEx>(memory));
    EXPECT_EQ(record.metaEventType, 0x7F);
    EXPECT_EQ(record.unused1, 0);
    EXPECT_EQ(record.unused2, 0);
    EXPECT_EQ(record.unused3, 0);
}

TEST(MIDIPacketEx, FieldsAndBoundedFill)
{
    // A default packet has a zero time stamp, a zero length and zeroed data.
    const MIDIPacketEx empty;
    EXPECT_EQ(empty.timeStamp, 0u);
    EXPECT_EQ(empty.length, 0u);
    EXPECT_TRUE(allZero(empty.data));

    // The constructor stores the length 9 as given. payload() still shows only the four bytes that
    // were passed in.
    const MIDIPacketEx given(77, 9, {1, 2, 3, 4});
    EXPECT_EQ(given.timeStamp, 77u);
    EXPECT_EQ(given.length, 9u) << "the length is taken as it comes";
    EXPECT_EQ(toVector(given.payload()), (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // Each fill stores n bytes, capped at MIDIPacketEx::capacity, and sets the length to that
    // count.
    for (const std::size_t n : {0u, 1u, 4u, 5u, 1025u}) {
        SCOPED_TRACE(n);
        const auto data = pattern(n);
        MIDIPacketEx packet;
        packet.setPayload(data);
        const std::size_t stored = std::min<std::size_t>(n, MIDIPacketEx::capacity);
        EXPECT_EQ(packet.length, stored);
        EXPECT_EQ(toVector(packet.payload()), toVector(std::span(data).first(stored)));
    }
}

TEST(Iterate, CallsBodyOncePerByteInOrder)
{
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    std::vector<std::uint8_t> seen;
    // iterate hands the body each byte in order, once per byte.
    iterate(bytes, [&](std::uint8_t byte) { seen.push_back(byte); });
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{1, 2, 3, 4}));

    MIDIRawDataExtension area;
    area.bytes[1023] = 9;
    seen.clear();
    iterate(area.bytes, [&](std::uint8_t byte) { seen.push_back(byte); });
    ASSERT_EQ(seen.size(), CAPACITY);
    EXPECT_EQ(seen.back(), 9);

    int calls = 0;
    // An empty span never calls the body.
    iterate({}, [&](std::uint8_t) { ++calls; });
    EXPECT_EQ(calls, 0);
}
