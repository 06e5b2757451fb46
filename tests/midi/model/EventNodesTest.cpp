/*
 * Tests the event node classes. It checks the defaults each kind's constructor sets, the status
 * byte built from mask and channel, the convenience constructors, the pitch-bend object shared
 * between events, the UserEvent and SystemExclusiveEvent payload helpers, and the exact text of
 * dumpout. Dumps are read through printedBy, which drains the main run loop around the action so
 * lines passed to the run loop reach the capture. baseDump rebuilds the seven lines that every
 * EventNode dump except the SysEx one begins with, in their fixed order.
 */
#include "tests/midi/model/DumpCapture.h"
#include "midi/model/EventNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each argument is the text of one line. pattern and track read "nil" when unset, and mask and
// status byte are printed in decimal, so a channel-15 note gives 144 and 159.
std::string baseDump(const char* pattern, const char* track, const std::string& uid, int mask, int status,
                     const char* position, int channel) {
    return std::string("\t\tpattern: ") + pattern + ".\n\t\ttrack: " + track + ".\n\t\tuid: " + uid +
           ".\n\t\tstatus mask: " + std::to_string(mask) + ".\n\t\tstatus byte: " + std::to_string(status) +
           ".\n\t\tposition: " + position + ".\n\t\tchannel: " + std::to_string(channel) + ".\n";
}

// One row per event kind, holding a factory and the mask, channel and status byte the kind is
// expected to start with.
struct KindCase {
    const char* name;
    std::function<std::shared_ptr<EventNode>()> make;
    int statusMask;
    int channel;
    int statusByte;
};

// Returns a factory rather than a node, so each row builds its node fresh, and the checks go
// through shared_ptr<EventNode>.
template <class T>
std::function<std::shared_ptr<EventNode>()> maker() {
    return [] { return std::make_shared<T>(); };
}

} // namespace

// Both weak pointers are expired on a fresh node, which is why the dump prints "nil" for them;
// position 0 prints as "0.0".
TEST(EventNode, FreshNodeHasTheDefaultsAndDumpsThemInOrder) {
    EventNode node;
    EXPECT_EQ(node.uid, -1);
    EXPECT_TRUE(node.track.expired());
    EXPECT_TRUE(node.pattern.expired());
    EXPECT_EQ(node.statusMask, 0);
    EXPECT_EQ(node.position, 0.0);
    EXPECT_EQ(node.channel, 0);
    EXPECT_EQ(node.getStausByte(), 0);
    EXPECT_EQ(printedBy([&] { node.dumpout(); }), baseDump("nil", "nil", "-1", 0, 0, "0.0", 0));
}

// The hex form has two characters after "0x", padded with a blank: 5 gives "0x 5" and 255 gives
// "0xFF".
TEST(EventNode, ToHexPadsWithABlankNeverAZero) {
    EventNode node;
    EXPECT_EQ(node.toHex(5), "0x 5");
    EXPECT_EQ(node.toHex(0), "0x 0");
    EXPECT_EQ(node.toHex(16), "0x10");
    EXPECT_EQ(node.toHex(255), "0xFF");
}

// A note with channel 15 gives 0x90 + 15 = 0x9F. Calling EventNode::dumpout directly prints only
// the base lines, without the note's own fields.
TEST(EventNode, StatusByteAddsTheChannelAndKeepsTheKindsByteOnOverflow) {
    MidiNoteEvent note;
    note.channel = 15;
    EXPECT_EQ(note.getStausByte(), 0x9F);
    EXPECT_EQ(printedBy([&] { note.EventNode::dumpout(); }), baseDump("nil", "nil", "-1", 144, 159, "0.0", 15));

    // A system kind given a channel by a caller: the sum would not fit a byte.
    SystemClockEvent clock;
    // 0xF8 + 9 = 0x101 does not fit a byte, and the expected byte is the kind's own 0xF8.
    clock.channel = 9;
    EXPECT_EQ(clock.getStausByte(), 0xF8);
}

// Position always prints with a fractional part: 4.0 reads "4.0", not "4", and 1000000.0 is
// written out in full, not in exponent form.
TEST(EventNode, PositionPrintsShortestDecimalWithAFraction) {
    EventNode node;
    for (auto [value, text] : {std::pair{1.5, "1.5"}, {4.0, "4.0"}, {0.1, "0.1"}, {1000000.0, "1000000.0"},
                               {-2.25, "-2.25"}}) {
        node.position = value;
        EXPECT_NE(printedBy([&] { node.dumpout(); }).find(std::string("\t\tposition: ") + text + ".\n"),
                  std::string::npos)
            << text;
    }
}

// TempoEvent has mask 0 but channel 0xFF, which gives status byte 0xFF. UserEvent shares 0xFF with
// SystemResetEvent, and the A-prefixed kinds and MetaEvent stay at 0.
TEST(EventKinds, ConstructorsSetStatusMaskAndChannel) {
    const KindCase cases[] = {
        {"UnknownEvent", maker<UnknownEvent>(), 0, 0, 0},
        {"TempoEvent", maker<TempoEvent>(), 0, 0xFF, 0xFF},
        {"MidiNoteEvent", maker<MidiNoteEvent>(), 0x90, 0, 0x90},
        {"MidiPolyPressureEvent", maker<MidiPolyPressureEvent>(), 0xA0, 0, 0xA0},
        {"MidiControllerEvent", maker<MidiControllerEvent>(), 0xB0, 0, 0xB0},
        {"MidiProgramChangeEvent", maker<MidiProgramChangeEvent>(), 0xC0, 0, 0xC0},
        {"MidiChannelPressureEvent", maker<MidiChannelPressureEvent>(), 0xD0, 0, 0xD0},
        {"MidiPitchBendEvent", maker<MidiPitchBendEvent>(), 0xE0, 0, 0xE0},
        {"SystemTimeCodeEvent", maker<SystemTimeCodeEvent>(), 0xF1, 0, 0xF1},
        {"SystemSongPositionPointerEvent", maker<SystemSongPositionPointerEvent>(), 0xF2, 0, 0xF2},
        {"SystemSongSelectEvent", maker<SystemSongSelectEvent>(), 0xF3, 0, 0xF3},
        {"SystemTuneRequestEvent", maker<SystemTuneRequestEvent>(), 0xF6, 0, 0xF6},
        {"SystemClockEvent", maker<SystemClockEvent>(), 0xF8, 0, 0xF8},
        {"SystemStartEvent", maker<SystemStartEvent>(), 0xFA, 0, 0xFA},
        {"SystemContinueEvent", maker<SystemContinueEvent>(), 0xFB, 0, 0xFB},
        {"SystemStopEvent", maker<SystemStopEvent>(), 0xFC, 0, 0xFC},
        {"SystemActiveSensingEvent", maker<SystemActiveSensingEvent>(), 0xFE, 0, 0xFE},
        {"SystemResetEvent", maker<SystemResetEvent>(), 0xFF, 0, 0xFF},
        {"UserEvent", maker<UserEvent>(), 0xFF, 0, 0xFF},
        {"SystemExclusiveEvent", maker<SystemExclusiveEvent>(), 0xF0, 0, 0xF0},
        {"AExtendedNoteOnEvent", maker<AExtendedNoteOnEvent>(), 0, 0, 0},
        {"AParameterEvent", maker<AParameterEvent>(), 0, 0, 0},
        {"AAUPresetEvent", maker<AAUPresetEvent>(), 0, 0, 0},
        {"MetaEvent", maker<MetaEvent>(), 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto node = c.make();
        EXPECT_EQ(node->statusMask, c.statusMask) << c.name;
        EXPECT_EQ(node->channel, c.channel) << c.name;
        EXPECT_EQ(node->getStausByte(), c.statusByte) << c.name;
        EXPECT_EQ(node->uid, -1) << c.name;
        EXPECT_EQ(node->position, 0.0) << c.name;
    }
}

// The argument order is position, duration, channel, number, velocity, releaseVelocity, as the
// expectations below trace.
TEST(ChannelVoiceEvents, FieldDefaultsAndConvenienceConstructors) {
    TempoEvent tempo;
    EXPECT_EQ(tempo.value, 120.0);

    MidiNoteEvent fresh;
    EXPECT_EQ(fresh.duration, 0.0f);
    EXPECT_EQ(fresh.number, 0);
    EXPECT_EQ(fresh.velocity, 0);
    EXPECT_EQ(fresh.releaseVelocity, 0);

    MidiNoteEvent note(2.5, 0.75f, 2, 60, 100, 64);
    EXPECT_EQ(note.position, 2.5);
    EXPECT_EQ(note.duration, 0.75f);
    EXPECT_EQ(note.channel, 2);
    EXPECT_EQ(note.number, 60);
    EXPECT_EQ(note.velocity, 100);
    EXPECT_EQ(note.releaseVelocity, 64);
    EXPECT_EQ(note.getStausByte(), 0x92);

    // The order is position, channel, number, value, so channel 3 gives 0xB3.
    MidiControllerEvent controller(1.5, 3, 7, 100);
    EXPECT_EQ(controller.position, 1.5);
    EXPECT_EQ(controller.number, 7);
    EXPECT_EQ(controller.value, 100);
    EXPECT_EQ(controller.getStausByte(), 0xB3);
    EXPECT_EQ(controller.uid, -1);

    MidiPolyPressureEvent poly(1.0, 4, 61, 20);
    EXPECT_EQ(poly.number, 61);
    EXPECT_EQ(poly.value, 20);
    EXPECT_EQ(poly.getStausByte(), 0xA4);

    MidiProgramChangeEvent program(3.0, 5, 12);
    EXPECT_EQ(program.value, 12);
    EXPECT_EQ(program.getStausByte(), 0xC5);

    MidiChannelPressureEvent pressure(3.0, 6, 90);
    EXPECT_EQ(pressure.value, 90);
    EXPECT_EQ(pressure.getStausByte(), 0xD6);
}

// Each default-built event makes its own PitchBend. The convenience constructor stores the given
// pointer, so c and d share one object, and a write through c shows through d.
TEST(ChannelVoiceEvents, PitchBendIsOwnPerPlainEventAndSharedThroughTheConvenienceConstructor) {
    MidiPitchBendEvent a, b;
    ASSERT_TRUE(a.bend && b.bend);
    EXPECT_NE(a.bend, b.bend);

    auto shared = std::make_shared<PitchBend>();
    MidiPitchBendEvent c(1.0, 2, shared), d(2.0, 3, shared);
    EXPECT_EQ(c.bend, shared);
    EXPECT_EQ(d.bend, shared);
    c.bend->msb = 0x40;
    EXPECT_EQ(d.bend->msb, 0x40);
    EXPECT_EQ(c.getStausByte(), 0xE2);

    // Passing null leaves the bend the event already made, rather than a null pointer.
    MidiPitchBendEvent withoutBend(0.0, 0, nullptr);
    EXPECT_TRUE(withoutBend.bend) << "a null bend keeps the event's own";
}

// Subclass dumps append their fields after the base lines. Program change and song position
// pointer append none.
TEST(ChannelVoiceEvents, DumpsAddTheirFieldsAfterTheBaseLines) {
    TempoEvent tempo;
    EXPECT_EQ(printedBy([&] { tempo.dumpout(); }),
              baseDump("nil", "nil", "-1", 0, 255, "0.0", 255) + "\t\tvalue: 120.0.\n");

    MidiNoteEvent note(1.0, 0.5f, 1, 60, 100, 0);
    EXPECT_EQ(printedBy([&] { note.dumpout(); }),
              baseDump("nil", "nil", "-1", 144, 145, "1.0", 1) +
                  "\t\tduration: 0.5.\n\t\tnumber: 60.\n\t\tvelocity: 100.\n\t\treleaseVelocity: 0.\n");

    MidiProgramChangeEvent program;
    EXPECT_EQ(printedBy([&] { program.dumpout(); }), baseDump("nil", "nil", "-1", 192, 192, "0.0", 0));
    SystemSongPositionPointerEvent pointer(4.0, 1, 2);
    EXPECT_EQ(printedBy([&] { pointer.dumpout(); }), baseDump("nil", "nil", "-1", 242, 242, "4.0", 0));
}

// System kinds take no channel argument, so channel stays 0 and the status byte is the mask.
TEST(SystemEvents, ConvenienceConstructorsSetPositionAndFieldsButNoChannel) {
    SystemSongPositionPointerEvent pointer(4.0, 1, 2);
    EXPECT_EQ(pointer.position, 4.0);
    EXPECT_EQ(pointer.msb, 1);
    EXPECT_EQ(pointer.lsb, 2);
    EXPECT_EQ(pointer.channel, 0);
    EXPECT_EQ(pointer.getStausByte(), 0xF2);

    SystemTimeCodeEvent timeCode(1.0, 0x35);
    EXPECT_EQ(timeCode.value, 0x35);
    SystemSongSelectEvent select(2.0, 7);
    EXPECT_EQ(select.value, 7);
    SystemStopEvent stop(8.0);
    EXPECT_EQ(stop.position, 8.0);
    EXPECT_EQ(stop.getStausByte(), 0xFC);
}

// Each system kind is a distinct class, so a dynamic cast tells a start from a stop or a continue.
TEST(SystemEvents, EveryKindIsItsOwnClass) {
    std::shared_ptr<EventNode> start = std::make_shared<SystemStartEvent>();
    EXPECT_TRUE(std::dynamic_pointer_cast<SystemStartEvent>(start));
    EXPECT_FALSE(std::dynamic_pointer_cast<SystemStopEvent>(start));
    EXPECT_FALSE(std::dynamic_pointer_cast<SystemContinueEvent>(start));
}

// After each setData, length follows the byte count, not the first argument: (10, {1,2,3}) gives
// 3. A later call appends rather than replaces.
TEST(UserEvent, SetDataFillsAFreshNodeAndAppendsToAFilledOne) {
    UserEvent user;
    EXPECT_EQ(user.length, 0u);
    EXPECT_TRUE(user.data.empty());
    EXPECT_EQ(user.toHex(), "");
    EXPECT_EQ(user.toText(), "");
    EXPECT_EQ(user.getLength(), 0);

    user.setData(10, {1, 2, 3});
    EXPECT_EQ(user.data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(user.length, 3u);
    EXPECT_EQ(user.getLength(), 3);

    user.setData(0, {4});
    EXPECT_EQ(user.data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(user.length, 4u);
}

// toHex writes each byte in uppercase hex without zero padding, each preceded by a blank, plus a
// trailing blank. toText maps each byte to one character, so 0xA9 becomes U+00A9.
TEST(UserEvent, TextFormsOfThePayload) {
    UserEvent user;
    user.data = {0x0A, 0xF7};
    EXPECT_EQ(user.toHex(), " A F7 ");
    user.data = {0x05};
    EXPECT_EQ(user.toHex(), " 5 ");
    user.data = {0x48, 0x69};
    EXPECT_EQ(user.toText(), "Hi");
    user.data = {0x41, 0xA9};   // one character per byte, the upper half too
    EXPECT_EQ(user.toText(), "A\u00A9");

    // getData hands back a copy; growing it leaves the event's bytes at two.
    auto copy = user.getData();
    copy.push_back(1);
    EXPECT_EQ(user.data.size(), 2u);
}

// The length field is printed as set (2), while getLength counts the bytes (5). The dump shows the
// field, the bytes in decimal, in hex and as text.
TEST(UserEvent, LengthFieldAndByteCountAreSeparate) {
    UserEvent user;
    user.data = {0x48, 0x69, 0x21, 0x21, 0x21};
    user.length = 2;
    EXPECT_EQ(user.getLength(), 5);
    EXPECT_EQ(printedBy([&] { user.dumpout(); }),
              baseDump("nil", "nil", "-1", 255, 255, "0.0", 0) +
                  "\t\tlength: 2.\n\t\tdata: [72, 105, 33, 33, 33].\n\t\thexadecimal: 48 69 21 21 21 .\n"
                  "\t\tverbose: Hi!!!.\n");
}

// A SysEx event starts with 0xF0 and stops with 0xF7. Its dump has only its own four lines, with
// none of the base lines.
TEST(SystemExclusiveEvent, FieldsAndItsOwnFourLineDump) {
    SystemExclusiveEvent sysex;
    EXPECT_EQ(sysex.start, 0xF0);
    EXPECT_EQ(sysex.stop, 0xF7);
    EXPECT_EQ(sysex.type, 0xF0);
    EXPECT_TRUE(sysex.data.empty());
    EXPECT_EQ(printedBy([&] { sysex.dumpout(); }),
              "\t\ttype: 240.\n\t\tlength: 0.\n\t\tdata: [].\n\t\thexadecimal: .\n");

    sysex.setData(3, {0xF0, 0x43, 0xF7});
    EXPECT_EQ(printedBy([&] { sysex.dumpout(); }),
              "\t\ttype: 240.\n\t\tlength: 3.\n\t\tdata: [240, 67, 247].\n\t\thexadecimal: F0 43 F7 .\n");
}
