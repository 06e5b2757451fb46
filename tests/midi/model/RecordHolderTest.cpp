/*
 * Tests the holders that own an extended MIDI record and lend the platform a pointer into it. A
 * typed suite runs the same checks over the meta-event, user-data and raw-data holders.
 * HolderTraits gives each holder's record type and its lending accessor, and RecordTraits from the
 * support header reads the length field. The suite checks that a default holder is empty, that
 * construction copies at most the capacity and zero-fills the rest, that ext() edits in place, and
 * that a shared holder keeps its address. Separate tests cover the meta-event type byte and the
 * packet holder.
 */
#include "midi/model/MyMIDIMetaEvent.h"
#include "midi/model/MyMIDIPacket.h"
#include "midi/model/MyMIDIRawData.h"
#include "midi/model/MyMusicEventUserData.h"
#include "tests/midi/model/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>

using namespace moqtest;

namespace {

// Lent pointers point into the holder, so a holder must never be copied or moved.
template <class Holder>
constexpr bool staysInPlace = !std::is_copy_constructible_v<Holder> && !std::is_move_constructible_v<Holder>
    && !std::is_copy_assignable_v<Holder> && !std::is_move_assignable_v<Holder>;
// Checked at compile time because a copy or move would leave the platform reading the old storage
// through a pointer it was lent earlier.
static_assert(staysInPlace<MyMIDIMetaEvent> && staysInPlace<MyMusicEventUserData>);
static_assert(staysInPlace<MyMIDIRawData> && staysInPlace<MyMIDIPacket>);
// The packet holder must be built from data, so it sits outside the typed suite, whose
// DefaultHolderIsEmpty default-constructs every TypeParam.
static_assert(!std::is_default_constructible_v<MyMIDIPacket>);

// Only holders with a specialization here can be a TypeParam; there is none for MyMIDIPacket.
template <class Holder> struct HolderTraits;
template <> struct HolderTraits<MyMIDIMetaEvent> {
    using Record = MIDIMetaEventEx;
    static auto* recordPtr(MyMIDIMetaEvent& holder) { return holder.MIDIMetaEventPtr(); }
};
template <> struct HolderTraits<MyMusicEventUserData> {
    using Record = MusicEventUserDataEx;
    static auto* recordPtr(MyMusicEventUserData& holder) { return holder.MusicEventUserDataPtr(); }
};
template <> struct HolderTraits<MyMIDIRawData> {
    using Record = MIDIRawDataEx;
    static auto* recordPtr(MyMIDIRawData& holder) { return holder.MIDIRawDataPtr(); }
};

} // namespace

// Tests reach Record and Traits through TestFixture:: because they are dependent names inside
// TYPED_TEST bodies.
template <class Holder>
class RecordHolderTest : public ::testing::Test {
protected:
    using Record = typename HolderTraits<Holder>::Record;
    using Traits = RecordTraits<Record>;

    // Both lent pointers point into the held record at their places.
    static void expectPointersIntoExt(Holder& holder)
    {
        // The record the platform gets must start exactly at ext(), so edits through either one
        // are seen by the other.
        const auto* record = HolderTraits<Holder>::recordPtr(holder);
        EXPECT_EQ(static_cast<const void*>(record), static_cast<const void*>(&holder.ext()));
        // The data pointer lies Record::dataOffset bytes into the record, the same offset
        // platformMemory uses to lay out platform memory.
        EXPECT_EQ(holder.dataPtr(), reinterpret_cast<const std::uint8_t*>(record) + Record::dataOffset);
    }
};
using Holders = ::testing::Types<MyMIDIMetaEvent, MyMusicEventUserData, MyMIDIRawData>;
TYPED_TEST_SUITE(RecordHolderTest, Holders);

TYPED_TEST(RecordHolderTest, DefaultHolderIsEmpty)
{
    TypeParam holder;
    EXPECT_EQ(TestFixture::Traits::length(holder.ext()), 0u);
    EXPECT_TRUE(allZero(holder.ext().data.bytes));
    this->expectPointersIntoExt(holder);
}

TYPED_TEST(RecordHolderTest, FillsAtMost1024BytesAndLendsThemToThePlatform)
{
    // Sizes bracket the capacity: empty, one byte, exactly full, one over and far over.
    for (const std::size_t n : {0u, 1u, 1024u, 1025u, 3000u}) {
        SCOPED_TRACE(n);
        const auto data = pattern(n);
        // For n = 3000, stored is CAPACITY; for n = 1, stored is 1, so the same checks cover
        // truncation and short fills.
        const std::size_t stored = std::min(n, CAPACITY);
        TypeParam holder(data);

        EXPECT_EQ(TestFixture::Traits::length(holder.ext()), stored);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + stored, holder.dataPtr()));
        // Bytes past the payload stay zero; for n = 1025, subspan(1024) is empty and the check
        // passes trivially.
        EXPECT_TRUE(allZero(std::span(holder.ext().data.bytes).subspan(stored)));
        this->expectPointersIntoExt(holder);

        // What the platform reads through the lent pointer.
        const auto* platform = HolderTraits<TypeParam>::recordPtr(holder);
        EXPECT_EQ(TestFixture::Traits::length(*platform), stored);
        // Reading the payload back through the platform view proves the length field and the bytes
        // agree as the platform sees them.
        const auto back = TestFixture::Record::fromPlatform(*platform);
        EXPECT_EQ(toVector(back.payload()), toVector(std::span(data).first(stored)));
    }
}

TYPED_TEST(RecordHolderTest, ExtReadsAsACopyAndIsReplacedInPlace)
{
    TypeParam holder(pattern(3));
    const auto* recordBefore = HolderTraits<TypeParam>::recordPtr(holder);
    const std::uint8_t* dataBefore = holder.dataPtr();

    // auto drops the reference, so copy is a snapshot; the 0xEE write through ext() changes the
    // held bytes but not the copy, whose byte 0 stays pattern(3)[0], which is 1.
    auto copy = holder.ext();
    holder.ext().data.bytes[0] = 0xEE; // in place
    EXPECT_EQ(copy.data.bytes[0], pattern(3)[0]);
    EXPECT_EQ(holder.dataPtr()[0], 0xEE);

    typename TestFixture::Record replacement;
    replacement.setPayload(pattern(10));
    // Byte 0 is edited after setPayload, so 0x11 showing up through dataBefore proves setExt
    // copies the whole record, not just a payload.
    replacement.data.bytes[0] = 0x11;
    holder.setExt(replacement);
    // Replacing keeps both lent addresses, so pointers the platform already holds see the new
    // length 10 and the new bytes.
    EXPECT_EQ(HolderTraits<TypeParam>::recordPtr(holder), recordBefore);
    EXPECT_EQ(holder.dataPtr(), dataBefore);
    EXPECT_EQ(TestFixture::Traits::length(*recordBefore), 10u);
    EXPECT_EQ(dataBefore[0], 0x11);
    EXPECT_EQ(dataBefore[9], pattern(10)[9]);
}

TYPED_TEST(RecordHolderTest, SharedHolderKeepsItsRecordAtOneAddress)
{
    // After reset the second owner keeps the holder alive, so the record pointer taken earlier
    // must still be valid and still read length 4.
    auto holder = std::make_shared<TypeParam>(pattern(4));
    const auto* record = HolderTraits<TypeParam>::recordPtr(*holder);
    const std::shared_ptr<TypeParam> other = holder;
    holder.reset();
    EXPECT_EQ(HolderTraits<TypeParam>::recordPtr(*other), record);
    EXPECT_EQ(TestFixture::Traits::length(*record), 4u);
}

// The type byte starts at 0 and a write through ext() is seen through MIDIMetaEventPtr; the
// reserved bytes must stay 0 after that write.
TEST(MyMIDIMetaEvent, TypeIsSetInPlaceAndSeenByThePlatform)
{
    MyMIDIMetaEvent holder(pattern(3));
    EXPECT_EQ(holder.ext().metaEventType, 0);
    holder.ext().metaEventType = 0x51;

    const MIDIMetaEvent* platform = holder.MIDIMetaEventPtr();
    EXPECT_EQ(platform->metaEventType, 0x51);
    EXPECT_EQ(platform->unused1, 0);
    EXPECT_EQ(platform->unused2, 0);
    EXPECT_EQ(platform->unused3, 0);
    EXPECT_EQ(platform->dataLength, 3u);
    EXPECT_EQ(platform->data[0], pattern(3)[0]);
}

TEST(MyMIDIPacket, FillsAtMostItsFourDataBytes)
{
    // Sizes bracket the four-byte capacity named by the test, with 1025 checking that the raw-data
    // capacity plays no part.
    for (const std::size_t n : {0u, 1u, 3u, 4u, 5u, 1025u}) {
        SCOPED_TRACE(n);
        const auto data = pattern(n);
        const std::size_t stored = std::min(n, MIDIPacketEx::capacity);
        MyMIDIPacket holder(data);
        const MIDIPacket* platform = holder.MIDIPacketPtr();

        EXPECT_EQ(static_cast<const void*>(platform), static_cast<const void*>(&holder.ext()));
        // Data starts 10 bytes in, after the platform packet's 8-byte timestamp and 2-byte length.
        EXPECT_EQ(holder.dataPtr(), reinterpret_cast<const std::uint8_t*>(platform) + 10);
        EXPECT_EQ(platform->timeStamp, 0u);
        EXPECT_EQ(platform->length, stored);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + stored, holder.dataPtr()));
        // The rest of the packet's data array stays zero, so nothing past length is filled.
        EXPECT_TRUE(allZero(std::span(holder.ext().data).subspan(stored)));
    }
}
