/*
 * Checks MyMetaEvent, which keeps a meta event as one contiguous block: type byte, three zero
 * bytes, a 4-byte length, the data and four trailing zero bytes. It lends that block to a callback
 * through withMIDIMetaEventPtr. lend copies exactly size() bytes from the pointer the callback
 * receives and counts the calls, so tests can compare whole blocks. The other tests cover data
 * over 1024 bytes, data too long for the 32-bit length field, and sharing through shared_ptr.
 */
#include "midi/model/MyMetaEvent.h"
#include "tests/midi/model/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include <sys/mman.h>

using namespace moqtest;

namespace {

// Neither copyable nor movable, so the only way to share an instance is through a pointer, as the
// last test does.
static_assert(!std::is_copy_constructible_v<MyMetaEvent> && !std::is_move_constructible_v<MyMetaEvent>);

// The whole block as lent to the body, and how often the body ran.
struct Lent {
    std::vector<std::uint8_t> block;
    int calls = 0;
};

Lent lend(const MyMetaEvent& event)
{
    Lent lent;
    event.withMIDIMetaEventPtr([&](const MIDIMetaEvent* record) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(record);
        // size() is the whole block length, so this copies header, data and trailing zeros.
        lent.block.assign(bytes, bytes + event.size());
        ++lent.calls;
    });
    return lent;
}

} // namespace

TEST(MyMetaEvent, BlockHoldsHeaderDataAndFourTrailingZeros)
{
    struct Case {
        std::uint8_t type;
        std::vector<std::uint8_t> data;
        std::vector<std::uint8_t> block;
    };
    // The block size is 8 + data + 4: 3 data bytes give 15, none give 12, and two give 14.
    const Case cases[] = {
        {0x7F, {0, 0, 0}, {0x7F, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x01, {}, {0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {0x03, {'A', 'b'}, {0x03, 0, 0, 0, 2, 0, 0, 0, 'A', 'b', 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const MyMetaEvent event(c.type, c.data);
        EXPECT_EQ(event.size(), static_cast<std::ptrdiff_t>(c.block.size()));
        const Lent lent = lend(event);
        EXPECT_EQ(lent.calls, 1);
        EXPECT_EQ(lent.block, c.block);
    }
}

TEST(MyMetaEvent, HasNo1024ByteLimit)
{
    const auto data = pattern(2000);
    const MyMetaEvent event(0x7F, data);
    // 2000 data bytes give 8 + 2000 + 4 = 2012, well past the 1024-byte area of the fixed records.
    EXPECT_EQ(event.size(), 2012);
    event.withMIDIMetaEventPtr([&](const MIDIMetaEvent* record) {
        EXPECT_EQ(record->metaEventType, 0x7F);
        EXPECT_EQ(record->dataLength, 2000u);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(record) + 8;
        EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 2000), data);
        EXPECT_TRUE(allZero(std::span(bytes + 2000, 4)));
    });
}

TEST(MyMetaEvent, DataBeyondTheLengthFieldGiveAnEventThatLendsNothing)
{
    // 4 GiB + 1 readable bytes, reserved but never touched: the event must refuse them
    // before it copies anything.
    const std::size_t count = std::size_t{1} << 32 | 1;
    // The mapping is read-only, anonymous and unreserved, so it costs no memory unless the event
    // copies from it.
    void* area = mmap(nullptr, count, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    {
        const MyMetaEvent event(0x7F, std::span(static_cast<const std::uint8_t*>(area), count));
        EXPECT_FALSE(event.valid());
        // An invalid event reports size 0, and withMIDIMetaEventPtr returns false without calling
        // the body.
        EXPECT_EQ(event.size(), 0);
        bool called = false;
        EXPECT_FALSE(event.withMIDIMetaEventPtr([&](const MIDIMetaEvent*) { called = true; }));
        EXPECT_FALSE(called);
    }
    munmap(area, count);
    EXPECT_TRUE(MyMetaEvent(0x7F, pattern(3)).valid());
}

TEST(MyMetaEvent, SharedInstanceKeepsItsBlockUntilTheLastOwnerLetsGo)
{
    auto first = std::make_shared<const MyMetaEvent>(0x7F, pattern(5));
    const Lent before = lend(*first);
    // The second owner keeps the event, and so its block, alive after the first owner resets.
    const auto second = first;
    first.reset();
    EXPECT_EQ(lend(*second).block, before.block);
}
