/*
 * Tests how AUMIDIEventEx builds its block from byte vectors, raw pointers and host render events,
 * how its header, bytes and padding lie in memory, and what a copy keeps. It also tests how
 * AUMIDIEventStack hands out pooled slots. The checks show the byte data starting at offset 21 of
 * a block of 24 plus the byte count. Warnings are read from stdout by logOf, which drains the main
 * run loop around the body so that output posted asynchronously lands in the capture. Host-shaped
 * input comes from HostList in the fixture header.
 */
#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/AUMIDIEventStack.h"
#include "tests/midi/events/EventListFixture.h"
#include "platform/dispatch/RunLoop.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

using Bytes = std::vector<std::uint8_t>;
using dispatch::RunLoop;

namespace {

// Runs `body` and returns what it logged through the main run loop.
template <typename Body>
std::string logOf(Body body) {
    // Draining first keeps output queued by earlier code out of this capture; draining after runs
    // the posted log calls before capture ends.
    RunLoop::main().drain();
    moqtest::CaptureStdout out;
    body();
    RunLoop::main().drain();
    return out.finish();
}

struct ListCase {
    const char* name;
    Bytes bytes;
    // `length` is the count given to the constructor and may differ from `bytes.size()`. The
    // stored bytes follow `bytes`, not `length`.
    std::uint32_t length;
    std::string hex;
    std::string log;
};

} // namespace

TEST(AUMIDIEventEx, ListConstructorKeepsExactlyTheGivenBytes) {
    const ListCase cases[] = {
        {"note on", {0x90, 0x3C, 0x64}, 3, "903C64", ""},
        {"single digit gets a blank", {0x0A, 0xFF}, 2, " AFF", ""},
        {"more bytes than length", {0xF0, 0x01, 0x02, 0xF7}, 3, "F0 1 2F7", ""},
        {"no bytes", {}, 0, "", ""},
        {"fewer bytes than length", {0x90, 0x3C}, 3, "903C",
         "WARNING: The length parameter 3 is not equal to the data length 2.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AUMIDIEventEx> ev;
        EXPECT_EQ(logOf([&] { ev = std::make_unique<AUMIDIEventEx>(AURenderEventType::MIDI, c.bytes, c.length, 77); }),
                  c.log);
        EXPECT_EQ(ev->array(), c.bytes);
        EXPECT_EQ(ev->length(), c.bytes.size());
        // For example, three bytes give a block of 24 + 3 = 27, the same as the time-only event
        // below.
        EXPECT_EQ(ev->size(), static_cast<std::int64_t>(24 + c.bytes.size()));
        EXPECT_EQ(ev->event().length, c.bytes.size());
        EXPECT_EQ(ev->event().eventSampleTime, 77);
        EXPECT_EQ(ev->event().eventType, AURenderEventType::MIDI);
        EXPECT_EQ(ev->event().next, nullptr);
        EXPECT_EQ(ev->toHex(), c.hex);
        EXPECT_EQ(ev->data(), ev->mem() + 21);
        // The whole block behind the bytes is zero.
        for (std::int64_t i = 21 + c.bytes.size(); i < ev->size(); ++i) EXPECT_EQ(ev->mem()[i], 0) << i;
    }
}

TEST(AUMIDIEventEx, DefaultsAndAnnotationsOfEveryConstructor) {
    const AUMIDIEventEx timeOnly(5);
    EXPECT_EQ(timeOnly.event().eventType, AURenderEventType::MIDI);
    // The time-only constructor gives three zero bytes and the MIDI type.
    EXPECT_EQ(timeOnly.array(), (Bytes{0, 0, 0}));
    EXPECT_EQ(timeOnly.size(), 27);

    // Given only a byte vector, the event gets the SysEx type and sample time 0.
    const AUMIDIEventEx sysex(Bytes{0xF0, 0xF7});
    EXPECT_EQ(sysex.event().eventType, AURenderEventType::MIDISysEx);
    EXPECT_EQ(sysex.event().eventSampleTime, 0);
    EXPECT_EQ(sysex.event().length, 2);

    const std::uint8_t raw[] = {0xB0, 0x07, 0x64, 0x99};
    const AUMIDIEventEx fromRaw(AURenderEventType::MIDI, raw, 3, 9);
    EXPECT_EQ(fromRaw.array(), (Bytes{0xB0, 0x07, 0x64}));

    AUMIDIEventEx source(AURenderEventType::MIDI, Bytes{0x90, 0x3C, 0x64, 0x01}, 4, 12);
    source.id = 5;
    source.beats = 2.0;
    source.duration = 1.5;
    source.meta = 0x51;
    AUMIDIEvent header = source.event();
    // `next` is pointed at `source` only so the copy can be seen to keep a non-null successor.
    header.next = reinterpret_cast<AURenderEvent*>(&source);
    header.cable = 3;
    source.setEvent(header);
    // The copy keeps the header (successor and cable included) and the bytes. It resets id, beats
    // and duration to 0 and meta to 0x7F.
    const AUMIDIEventEx copy(source);
    EXPECT_EQ(copy.array(), source.array());
    EXPECT_EQ(copy.event().next, header.next);
    EXPECT_EQ(copy.event().cable, 3);
    EXPECT_EQ(copy.event().eventSampleTime, 12);
    EXPECT_EQ(copy.id, 0);
    EXPECT_EQ(copy.beats, 0.0);
    EXPECT_EQ(copy.duration, 0.0);
    EXPECT_EQ(copy.meta, 0x7F);
}

TEST(AUMIDIEventEx, FromRenderEventReadsNoMoreThanTheSourceHolds) {
    moqtest::HostList list;
    list.midi(40, {0xF0, 1, 2, 3, 4, 0xF7}, AURenderEventType::MIDISysEx, 2);
    const AUMIDIEvent& ev = list.head()->MIDI;

    const AUMIDIEventEx whole(ev, 6);
    EXPECT_EQ(whole.array(), (Bytes{0xF0, 1, 2, 3, 4, 0xF7}));
    EXPECT_EQ(whole.event().cable, 2);
    EXPECT_EQ(whole.event().eventSampleTime, 40);

    // The requested count is clamped to the event's own length, here 6.
    const AUMIDIEventEx asked(ev, 1000); // more than the event has
    EXPECT_EQ(asked.length(), 6u);
    EXPECT_EQ(asked.array(), whole.array());

    const AUMIDIEventEx shortOne(ev, 2); // header bytes still those of the source
    EXPECT_EQ(shortOne.array(), (Bytes{0xF0, 1}));
    // Only two bytes count, but the header is copied whole, so its third inline byte is still the
    // source's 2.
    EXPECT_EQ(shortOne.event().data[2], 2);
}

TEST(AUMIDIEventEx, OverlongListsKeepTheFirst65535BytesAndSaySo) {
    Bytes big(70000, 0x11);
    // The length field is 16 bits, so 65535 is the most kept. Index 65534 is the last kept byte,
    // which is why back() reads 0x22.
    big[65534] = 0x22;
    std::unique_ptr<AUMIDIEventEx> ev;
    const std::string log = logOf([&] { ev = std::make_unique<AUMIDIEventEx>(big); });
    EXPECT_EQ(log, "AUMIDIEvents::AUMIDIEventEx() : WARNING: An event of 70000 bytes was cut to its first 65535 bytes.\n");
    EXPECT_EQ(ev->length(), 65535u);
    EXPECT_EQ(ev->event().length, 65535);
    EXPECT_EQ(ev->array().back(), 0x22);
}

TEST(AUMIDIEventEx, WritingTheHeaderLeavesBlockAndDataCount) {
    AUMIDIEventEx ev(AURenderEventType::MIDI, Bytes{0x90, 0x3C, 0x64}, 3, 0);
    AUMIDIEvent header = ev.event();
    header.length = 200;
    // setEvent replaces only the header: length() and size() stay those of the 3-byte block even
    // though the header now says 200.
    ev.setEvent(header);
    EXPECT_EQ(ev.event().length, 200);
    EXPECT_EQ(ev.length(), 3u);
    EXPECT_EQ(ev.array(), (Bytes{0x90, 0x3C, 0x64}));
    EXPECT_EQ(ev.size(), 27);
    const AUMIDIEvent* seen = nullptr;
    ev.with([&](const AUMIDIEvent* e) { seen = e; });
    EXPECT_EQ(seen, ev.pEvent());
}

TEST(AUMIDIEventEx, ToTextGivesEachByteAsACharacter) {
    EXPECT_EQ(AUMIDIEventEx(Bytes{'H', 'i', '!'}).toText(), "Hi!");
    EXPECT_EQ(AUMIDIEventEx(Bytes{}).toText(), "");
}

TEST(AUMIDIEventEx, InitializeWithRefillsWhatFitsAndIgnoresTheRest) {
    AUMIDIEventStack pool;
    // A pool slot's size of 280 is 24 plus its MAXBYTES capacity of 256, so the 300-byte event
    // below does not fit.
    const auto scratch = pool.next();
    moqtest::HostList list;
    Bytes ten(10), three{0x90, 0x3C, 0x64}, twenty(20), tooLong(300, 0x55);
    for (int i = 0; i < 10; ++i) ten[i] = static_cast<std::uint8_t>(0xF0 + i);
    for (int i = 0; i < 20; ++i) twenty[i] = static_cast<std::uint8_t>(i);
    list.midi(1, ten, AURenderEventType::MIDISysEx).midi(2, three).midi(3, twenty).midi(4, tooLong);

    const AURenderEvent* ev = list.head();
    for (const Bytes* expected : {&ten, &three, &twenty}) {
        scratch->InitializeWith(ev->MIDI);
        EXPECT_EQ(scratch->array(), *expected);
        EXPECT_EQ(scratch->event().next, ev->head.next); // the whole header, successor included
        ev = ev->head.next;
    }
    // The refused refill leaves the slot untouched: bytes of the 20-byte event and its sample time
    // 3.
    scratch->InitializeWith(ev->MIDI); // 300 bytes: ignored
    EXPECT_EQ(scratch->array(), twenty);
    EXPECT_EQ(scratch->event().eventSampleTime, 3);

    AUMIDIEventEx small(AURenderEventType::MIDI, three, 3, 0);
    // The header, with its three inline bytes F0 F1 F2, is copied whole. The other seven bytes are
    // not, and length() stays 3.
    small.InitializeWith(list.head()->MIDI); // 10 bytes do not fit behind 3
    EXPECT_EQ(small.event().length, 10);
    EXPECT_EQ(small.length(), 3u);
    EXPECT_EQ(small.array(), (Bytes{0xF0, 0xF1, 0xF2}));
}

TEST(AUMIDIEventStack, HandsOutFiveHundredTwelveSlotsInRotation) {
    AUMIDIEventStack pool;
    std::set<AUMIDIEventEx*> seen;
    AUMIDIEventEx* first = nullptr;
    for (int i = 0; i < 512; ++i) {
        AUMIDIEventEx* ev = pool.next().get();
        if (i == 0) first = ev;
        seen.insert(ev);
        EXPECT_EQ(ev->length(), AUMIDIEventEx::MAXBYTES);
    }
    EXPECT_EQ(seen.size(), 512u);
    EXPECT_EQ(first->size(), 280);
    // After 512 distinct slots the rotation starts over at the first one.
    EXPECT_EQ(pool.next().get(), first);
}
