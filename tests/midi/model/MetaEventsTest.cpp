/*
 * Checks the meta-event node classes: the type code and expected length each kind starts with, the
 * setters that encode values into the data byte vector, and the getters that decode them back. It
 * also covers what the getters print and return when the payload is too short. printedBy captures
 * standard output, so error lines and dumps are compared as exact strings. The MetaKind table
 * pairs each class with a factory, so one loop checks every kind's defaults. withData writes bytes
 * straight into data, bypassing the setters and leaving length at its initial value.
 */
#include "tests/midi/model/DumpCapture.h"
#include "midi/model/EventNodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A row of the defaults table. length is the byte count a kind expects: fixed-size kinds have a
// nonzero count, and free-form kinds have 0.
struct MetaKind {
    const char* name;
    std::function<std::shared_ptr<MetaEvent>()> make;
    int type;
    unsigned length;
};

template <class T>
std::function<std::shared_ptr<MetaEvent>()> metaMaker() {
    return [] { return std::make_shared<T>(); };
}

template <class T>
std::shared_ptr<T> withData(Bytes bytes) {
    auto node = std::make_shared<T>();
    node->data = std::move(bytes);
    return node;
}

} // namespace

TEST(MetaEvent, EveryKindStartsWithItsTypeAndLengthAndAnEmptyPayload) {
    // MetaEvent and MetaSequencerSpecificEvent share the type 0x7F. MetaUnknownEvent uses 0xFF.
    const MetaKind kinds[] = {
        {"MetaEvent", metaMaker<MetaEvent>(), 0x7F, 0},
        {"MetaSequenceNumberEvent", metaMaker<MetaSequenceNumberEvent>(), 0x00, 2},
        {"MetaTextEvent", metaMaker<MetaTextEvent>(), 0x01, 0},
        {"MetaCopyrightEvent", metaMaker<MetaCopyrightEvent>(), 0x02, 0},
        {"MetaTrackNameEvent", metaMaker<MetaTrackNameEvent>(), 0x03, 0},
        {"MetaInstrumentNameEvent", metaMaker<MetaInstrumentNameEvent>(), 0x04, 0},
        {"MetaLyricsEvent", metaMaker<MetaLyricsEvent>(), 0x05, 0},
        {"MetaMarkerEvent", metaMaker<MetaMarkerEvent>(), 0x06, 0},
        {"MetaCuePointEvent", metaMaker<MetaCuePointEvent>(), 0x07, 0},
        {"MetaProgramNameEvent", metaMaker<MetaProgramNameEvent>(), 0x08, 0},
        {"MetaDeviceNameEvent", metaMaker<MetaDeviceNameEvent>(), 0x09, 0},
        {"MetaChannelPrefixEvent", metaMaker<MetaChannelPrefixEvent>(), 0x20, 1},
        {"MetaMidiPortEvent", metaMaker<MetaMidiPortEvent>(), 0x21, 1},
        {"MetaEndOfTrackEvent", metaMaker<MetaEndOfTrackEvent>(), 0x2F, 0},
        {"MetaSetTempoEvent", metaMaker<MetaSetTempoEvent>(), 0x51, 3},
        {"MetaSMTPOffsetEvent", metaMaker<MetaSMTPOffsetEvent>(), 0x54, 5},
        {"MetaTimeSignatureEvent", metaMaker<MetaTimeSignatureEvent>(), 0x58, 4},
        {"MetaKeySignatureEvent", metaMaker<MetaKeySignatureEvent>(), 0x59, 2},
        {"MetaSequencerSpecificEvent", metaMaker<MetaSequencerSpecificEvent>(), 0x7F, 0},
        {"MetaUnknownEvent", metaMaker<MetaUnknownEvent>(), 0xFF, 0},
    };
    for (const auto& kind : kinds) {
        auto node = kind.make();
        EXPECT_EQ(node->type, kind.type) << kind.name;
        EXPECT_EQ(node->length, kind.length) << kind.name;
        EXPECT_TRUE(node->data.empty()) << kind.name;
        // Every meta kind starts with a status mask and channel of 0.
        EXPECT_EQ(node->statusMask, 0) << kind.name;
        EXPECT_EQ(node->channel, 0) << kind.name;
    }
}

TEST(MetaEvent, TextKindsAreDistinctClasses) {
    // The node is held as an EventNode. The casts show that a lyrics node is both a MetaEvent and
    // a UserEvent but not a sibling text kind.
    std::shared_ptr<EventNode> lyrics = std::make_shared<MetaLyricsEvent>();
    EXPECT_TRUE(std::dynamic_pointer_cast<MetaEvent>(lyrics));
    EXPECT_TRUE(std::dynamic_pointer_cast<UserEvent>(lyrics));
    EXPECT_TRUE(std::dynamic_pointer_cast<MetaLyricsEvent>(lyrics));
    EXPECT_FALSE(std::dynamic_pointer_cast<MetaTextEvent>(lyrics));
    EXPECT_FALSE(std::dynamic_pointer_cast<MetaMarkerEvent>(lyrics));
}

TEST(MetaEvent, DumpShowsThePayloadLinesTwice) {
    MetaTextEvent text;
    text.data = {0x41};
    // The length is 0 because data was assigned directly. The dump prints the common event lines
    // and then the payload lines twice.
    std::string payload = "\t\tlength: 0.\n\t\tdata: [65].\n\t\thexadecimal: 41 .\n\t\tverbose: A.\n";
    EXPECT_EQ(printedBy([&] { text.dumpout(); }),
              "\t\tpattern: nil.\n\t\ttrack: nil.\n\t\tuid: -1.\n\t\tstatus mask: 0.\n\t\tstatus byte: 0.\n"
              "\t\tposition: 0.0.\n\t\tchannel: 0.\n" +
                  payload + payload);
}

TEST(MetaSequenceNumberEvent, StoresTheNumberMostSignificantByteFirst) {
    MetaSequenceNumberEvent node;
    // 258 is 0x0102 and is stored as the high byte then the low byte, giving {0x01, 0x02}.
    node.setSequenceNumber(258);
    EXPECT_EQ(node.data, (Bytes{0x01, 0x02}));
    EXPECT_EQ(node.length, 2u);
    EXPECT_EQ(node.getSequenceNumber(), 258);
    node.setSequenceNumber(0);
    // Zero still takes two bytes.
    EXPECT_EQ(node.data, (Bytes{0x00, 0x00}));

    // Only the first two bytes count: {0x00, 0x05, 0x07} reads as 5.
    EXPECT_EQ(withData<MetaSequenceNumberEvent>({0x00, 0x05, 0x07})->getSequenceNumber(), 5);

    MetaSequenceNumberEvent made(0.0, 0xABCD);
    EXPECT_EQ(made.data, (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(made.position, 0.0);
}

// A new node has length 2 from its constructor but no bytes. The getter prints the error line,
// returns 0 and leaves length alone.
TEST(MetaSequenceNumberEvent, ShortPayloadPrintsTheErrorAndGivesZero) {
    MetaSequenceNumberEvent node;
    std::uint16_t number = 1;
    EXPECT_EQ(printedBy([&] { number = node.getSequenceNumber(); }),
              "Fehler: Das Sequenznummer Event ist nicht initialisiert.\n");
    EXPECT_EQ(number, 0);
    EXPECT_EQ(node.length, 2u);

    std::string dump = printedBy([&] { node.dumpout(); });
    // The dump ends with the same error line, followed by the number line showing 0.
    std::string tail = "Fehler: Das Sequenznummer Event ist nicht initialisiert.\n\t\tnumber: 0.\n";
    ASSERT_GE(dump.size(), tail.size());
    EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);
}

TEST(MetaTextKinds, SetTextStoresUTF8AndGetTextGivesOneCharacterPerByte) {
    MetaTrackNameEvent node;
    // setText stores the UTF-8 bytes and sets length to their count.
    node.setText("Hi");
    EXPECT_EQ(node.data, (Bytes{0x48, 0x69}));
    EXPECT_EQ(node.length, 2u);
    EXPECT_EQ(node.getText(), "Hi");

    node.setText("abc");
    // Each call replaces the whole payload: after "abc" then "d", one byte remains.
    node.setText("d");
    EXPECT_EQ(node.data, (Bytes{0x64}));
    EXPECT_EQ(node.length, 1u);

    node.setText("");
    EXPECT_TRUE(node.data.empty());
    EXPECT_EQ(node.length, 0u);
    EXPECT_EQ(node.getText(), "");

    // Non-ASCII text does not round-trip. getText turns each stored byte into one character, so
    // two UTF-8 bytes come back as two characters.
    node.setText("\u00E9");
    EXPECT_EQ(node.data, (Bytes{0xC3, 0xA9}));
    EXPECT_NE(node.getText(), "\u00E9");
    EXPECT_EQ(node.getText(), "\u221A\u00A9") << "two characters, one per byte";

    MetaLyricsEvent read;   // filled the way the sequence reader fills it
    // Bytes pushed straight into data leave length at 0, but getText still reads them.
    for (char c : std::string("la la")) read.data.push_back(static_cast<std::uint8_t>(c));
    EXPECT_EQ(read.getText(), "la la");
    EXPECT_EQ(read.length, 0u);

    // The convenience constructor takes a position and the text.
    MetaCuePointEvent made(3.5, "Go");
    EXPECT_EQ(made.position, 3.5);
    EXPECT_EQ(made.type, 0x07);
    EXPECT_EQ(made.getText(), "Go");
}

TEST(MetaOneByteKinds, PrefixAndPortSetGetAndComplainWhenEmpty) {
    MetaChannelPrefixEvent prefix;
    std::uint8_t value = 1;
    // An empty payload makes the getter print the error line and return 0.
    EXPECT_EQ(printedBy([&] { value = prefix.getPrefix(); }), "Fehler: Das Prefix Event ist nicht initialisiert.\n");
    EXPECT_EQ(value, 0);
    prefix.setPrefix(9);
    EXPECT_EQ(prefix.data, (Bytes{0x09}));
    EXPECT_EQ(prefix.length, 1u);
    EXPECT_EQ(prefix.getPrefix(), 9);

    MetaMidiPortEvent port;
    // The port getter prints the same error line as the prefix getter.
    EXPECT_EQ(printedBy([&] { value = port.getPort(); }), "Fehler: Das Prefix Event ist nicht initialisiert.\n");
    EXPECT_EQ(value, 0);
    MetaMidiPortEvent made(1.0, 3);
    EXPECT_EQ(made.position, 1.0);
    EXPECT_EQ(made.getPort(), 3);
    // Only the first byte is the port. Further bytes are ignored.
    EXPECT_EQ(withData<MetaMidiPortEvent>({4, 5})->getPort(), 4);
}

TEST(MetaEndOfTrackEvent, CarriesOnlyItsPosition) {
    // An end-of-track node carries only a position: no data and length 0.
    MetaEndOfTrackEvent end(4.0);
    EXPECT_EQ(end.type, 0x2F);
    EXPECT_EQ(end.position, 4.0);
    EXPECT_TRUE(end.data.empty());
    EXPECT_EQ(end.length, 0u);
}

TEST(MetaSetTempoEvent, SetGetAndTextOfThePayload) {
    MetaSetTempoEvent node;
    node.setTempo(0x07, 0xA1, 0x20);
    EXPECT_EQ(node.data, (Bytes{0x07, 0xA1, 0x20}));
    EXPECT_EQ(node.length, 3u);
    // getTempo returns the three bytes and leaves value at 0. It does not combine them into one
    // number.
    Tempo tempo = node.getTempo();
    EXPECT_EQ(tempo.b1, 7);
    EXPECT_EQ(tempo.b2, 161);
    EXPECT_EQ(tempo.b3, 32);
    EXPECT_EQ(tempo.value, 0u);
    // getTempoV prints the three bytes in decimal, separated by ", ".
    EXPECT_EQ(node.getTempoV(), "7, 161, 32");

    node.data.push_back(0x99);
    EXPECT_EQ(node.getTempoV(), "7, 161, 32") << "further bytes are ignored";

    // The constructor takes a position and then the three tempo bytes.
    MetaSetTempoEvent made(2.0, 0x0F, 0x42, 0x40);
    EXPECT_EQ(made.position, 2.0);
    EXPECT_EQ(made.getTempoV(), "15, 66, 64");
}

// Each payload is one byte short or empty: tempo has 2 of 3 bytes, the offset has none, the time
// signature has 3 of 4, and the key has 1 of 2.
TEST(StructuredMetaEvents, ShortPayloadsPrintTheirKindsErrorAndGiveDefaults) {
    const char* tempoError = "Fehler: Das Tempo Event ist nicht initialisiert.\n";
    const char* offsetError = "Fehler: Das SMTP Event ist nicht initialisiert.\n";
    const char* signatureError = "Fehler: Das Signatur Event ist nicht initialisiert.\n";

    auto tempoNode = withData<MetaSetTempoEvent>({0x07, 0xA1});
    Tempo tempo{1, 1, 1, 1};
    EXPECT_EQ(printedBy([&] { tempo = tempoNode->getTempo(); }), tempoError);
    // On a short payload the tempo getter returns all zeros, overwriting the 1s set before the
    // call.
    EXPECT_EQ(tempo.b1 + tempo.b2 + tempo.b3 + tempo.value, 0u);
    std::string text = "x";
    EXPECT_EQ(printedBy([&] { text = tempoNode->getTempoV(); }), tempoError);
    // The text getters print the error line and return an empty string.
    EXPECT_EQ(text, "");

    MetaSMTPOffsetEvent offsetNode;   // init() alone: length 5, no bytes
    SMTPOffset offset{1, 1, 1, 1, 1};
    EXPECT_EQ(printedBy([&] { offset = offsetNode.getOffset(); }), offsetError);
    EXPECT_EQ(offset.hours + offset.minutes + offset.seconds + offset.frames + offset.fract, 0);
    EXPECT_EQ(printedBy([&] { text = offsetNode.getOffsetV(); }), offsetError);
    EXPECT_EQ(text, "");

    auto timeNode = withData<MetaTimeSignatureEvent>({3, 3, 24});
    TimeSignature time{};
    EXPECT_EQ(printedBy([&] { time = timeNode->getSignature(); }), signatureError);
    // A short time signature is not zeroed. Its getter returns 4, 4, 24, 8 instead.
    EXPECT_EQ(std::vector<int>({time.numerator, time.denumerator, time._8th, time._32nd}),
              std::vector<int>({4, 4, 24, 8}));
    EXPECT_EQ(printedBy([&] { text = timeNode->getSignatureV(); }), signatureError);
    EXPECT_EQ(text, "");

    auto keyNode = withData<MetaKeySignatureEvent>({2});
    KeySignature key{1, 1};
    // The key and time signature kinds print the same error line.
    EXPECT_EQ(printedBy([&] { key = keyNode->getSignature(); }), signatureError);
    EXPECT_EQ(key.sf + key.mi, 0);
    EXPECT_EQ(printedBy([&] { text = keyNode->getSignatureV(); }), signatureError);
    EXPECT_EQ(text, "");
}

TEST(MetaSMTPOffsetEvent, SetGetAndText) {
    // The arguments after the position are hours, minutes, seconds, frames and fraction, stored in
    // that order as five bytes.
    MetaSMTPOffsetEvent node(1.0, 1, 2, 3, 4, 5);
    EXPECT_EQ(node.data, (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(node.length, 5u);
    SMTPOffset offset = node.getOffset();
    EXPECT_EQ(std::vector<int>({offset.hours, offset.minutes, offset.seconds, offset.frames, offset.fract}),
              std::vector<int>({1, 2, 3, 4, 5}));
    // getOffsetV joins the fields in decimal with colons, without padding. Both all-zero and high
    // values pass through as given.
    EXPECT_EQ(node.getOffsetV(), "1:2:3:4:5");
    node.setOffset(0, 0, 0, 0, 0);
    EXPECT_EQ(node.getOffsetV(), "0:0:0:0:0");
    node.setOffset(23, 59, 59, 29, 99);
    EXPECT_EQ(node.getOffsetV(), "23:59:59:29:99");
}

TEST(MetaTimeSignatureEvent, DenominatorIsTwoToThePowerOfTheStoredByte) {
    MetaTimeSignatureEvent node;
    node.setSignature(4, 2, 24, 8);
    EXPECT_EQ(node.data, (Bytes{4, 2, 24, 8}));
    EXPECT_EQ(node.length, 4u);
    // The stored byte 2 becomes the denominator 2^2 = 4.
    TimeSignature four = node.getSignature();
    EXPECT_EQ(std::vector<int>({four.numerator, four.denumerator, four._8th, four._32nd}),
              std::vector<int>({4, 4, 24, 8}));

    struct Case {
        Bytes data;
        int denominator;
        const char* text;
    };
    // For example, {3, 3, 24, 8} reads as 3 over 2^3 = 8.
    const Case cases[] = {
        {{4, 2, 24, 8}, 4, "4/4, 24, 8"},   {{3, 3, 24, 8}, 8, "3/8, 24, 8"},
        {{2, 1, 24, 8}, 2, "2/2, 24, 8"},   {{5, 4, 24, 8}, 16, "5/16, 24, 8"},
        {{6, 3, 24, 8}, 8, "6/8, 24, 8"},   {{1, 0, 24, 8}, 1, "1/1, 24, 8"},
        {{7, 7, 24, 8}, 128, "7/128, 24, 8"},
        // Denominators past 128 do not fit a byte: they stay at the largest that does.
        {{7, 8, 24, 8}, 128, "7/128, 24, 8"}, {{7, 255, 24, 8}, 128, "7/128, 24, 8"},
    };
    for (const auto& c : cases) {
        auto time = withData<MetaTimeSignatureEvent>(c.data);
        EXPECT_EQ(time->getSignature().denumerator, c.denominator) << c.text;
        EXPECT_EQ(time->getSignatureV(), c.text);
    }
}

TEST(MetaKeySignatureEvent, SetReplacesThePayloadAndTextPutsTheModeFirst) {
    MetaKeySignatureEvent node;
    node.setSignature(1, 0);
    // A second setSignature replaces the first one's bytes rather than appending.
    node.setSignature(2, 1);
    EXPECT_EQ(node.data, (Bytes{2, 1}));
    EXPECT_EQ(node.length, 2u);

    // 0xFE is kept as the unsigned value 254. The text puts the mode byte first, giving "1, 254".
    MetaKeySignatureEvent flats(0.0, 0xFE, 1);
    KeySignature key = flats.getSignature();
    EXPECT_EQ(key.sf, 254);
    EXPECT_EQ(key.mi, 1);
    EXPECT_EQ(flats.getSignatureV(), "1, 254");
}

TEST(AnyPayloadMetaEvents, ConvenienceConstructorsTakeTheBytesNotTheGivenLength) {
    // The 10 passed as a length is ignored. length becomes the byte count, 3.
    MetaSequencerSpecificEvent specific(2.0, 10, {0x00, 0x21, 0x09});
    EXPECT_EQ(specific.position, 2.0);
    EXPECT_EQ(specific.type, 0x7F);
    EXPECT_EQ(specific.data, (Bytes{0x00, 0x21, 0x09}));
    EXPECT_EQ(specific.length, 3u);

    MetaUnknownEvent unknown(0.0, 0, {});
    EXPECT_TRUE(unknown.data.empty());
    EXPECT_EQ(unknown.length, 0u);
    EXPECT_EQ(unknown.type, 0xFF);
}

TEST(StructuredMetaEvents, ValueObjectsAreFreshCopies) {
    MetaTimeSignatureEvent node(0.0, 3, 2, 24, 8);
    // getSignature returns a value. Changing it leaves the node's bytes untouched.
    TimeSignature first = node.getSignature();
    first.numerator = 9;
    EXPECT_EQ(first.numerator, 9);
    EXPECT_EQ(node.getSignature().numerator, 3);
    EXPECT_EQ(node.data[0], 3);
}
