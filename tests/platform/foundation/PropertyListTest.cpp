/*
 * Tests property list values, their XML writer and the reader of both XML and binary data. A
 * sample tree covering each value kind makes a round trip through XML. A small builder writes
 * binary lists byte by byte, so tests can make exact nesting, self-reference, shared references
 * and NUL keys. The limits on depth, object count and byte size must refuse input with a message
 * before it reaches the parser, even on a small stack. Dictionaries keep insertion order through
 * replacements and removals, and dates meet the system clock and round to whole seconds in XML.
 */
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListBounds.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <vector>

// A namespace of its own keeps the directive below out of the program's other files
// (a test program is compiled as one unit).
namespace propertylisttest {

using namespace foundation;

namespace {
// The keys are set out of alphabetical order, so a round trip that sorted them would fail the
// order checks. The name holds a two-byte character and the characters that XML must escape. For
// "big", the cast wraps 0xFFFFFFFFFFFFFFF0 to -16.
PropertyList sample() {
    PropertyListDictionary inner;
    inner.set("z", PropertyList(std::int64_t{-5}));
    inner.set("a", PropertyList(0.1));
    PropertyListDictionary root;
    root.set("version", PropertyList(std::int64_t{1}));
    root.set("big", PropertyList(static_cast<std::int64_t>(0xFFFFFFFFFFFFFFF0ULL)));
    root.set("name", PropertyList("Caf\xC3\xA9 <&>"));
    root.set("flag", PropertyList(true));
    root.set("data", PropertyList(PropertyListData{0, 1, 2, 255}));
    root.set("when", PropertyList(PropertyListDate{86400.0}));
    root.set("list", PropertyList(PropertyListArray{PropertyList(1), PropertyList("two")}));
    root.set("inner", PropertyList(std::move(inner)));
    return PropertyList(std::move(root));
}

// Keys come out in the dictionary's iteration order, which the tests compare against the order of
// insertion.
std::vector<std::string> keys(const PropertyListDictionary& d) {
    std::vector<std::string> k;
    for (const auto& e : d) k.push_back(e.first);
    return k;
}
} // namespace

TEST(PropertyList, XMLRoundTripKeepsValuesAndKeyOrder) {
    PropertyList original = sample();
    auto xml = propertyListXMLData(original);
    ASSERT_TRUE(xml);
    EXPECT_NE(xml->find("<!DOCTYPE plist"), std::string::npos);
    EXPECT_NE(xml->find("<integer>-5</integer>"), std::string::npos);
    // format starts as Binary, so reading XML back proves that the reader set it.
    PropertyListFormat format = PropertyListFormat::Binary;
    auto back = propertyListFromData(*xml, &format);
    ASSERT_TRUE(back);
    EXPECT_EQ(format, PropertyListFormat::XML);
    EXPECT_EQ(*back, original);
    EXPECT_EQ(keys(*back->dictionary()), keys(*original.dictionary()));
    EXPECT_EQ(keys(*back->dictionary()->find("inner")->dictionary()), (std::vector<std::string>{"z", "a"}));
}

TEST(PropertyList, RealsIgnoreTheProcessLocale) {
    // A null locale only queries the setting. The result is copied because a later setlocale may
    // overwrite the string it points to.
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    PropertyListDictionary d;
    d.set("value", PropertyList(0.25));
    auto xml = propertyListXMLData(PropertyList(d));
    auto back = xml ? propertyListFromData(*xml) : std::nullopt;
    // The locale is restored before any assertion, so a failure cannot leave later tests running
    // in the comma locale.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->dictionary()->find("value")->real(), 0.25);
}

TEST(PropertyList, DictionarySetReplacesInPlace) {
    PropertyListDictionary d;
    d.set("a", PropertyList(1));
    d.set("b", PropertyList(2));
    // Setting an existing key replaces its value and keeps its place, so "a" stays first.
    d.set("a", PropertyList(3));
    EXPECT_EQ(keys(d), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*d.find("a")->integer(), 3);
    EXPECT_TRUE(d.remove("a"));
    EXPECT_FALSE(d.remove("a"));
    EXPECT_EQ(d.size(), 1u);
}

TEST(PropertyList, RefusesWhatCannotBeWrittenOrRead) {
    std::string error;
    // The length constructor keeps the embedded NUL, where a plain literal would end at it. XML
    // cannot carry the NUL, so the write is refused.
    EXPECT_FALSE(propertyListXMLData(PropertyList(std::string("a\0b", 3)), &error));
    EXPECT_FALSE(error.empty());

    // The bad inputs are empty data, plain text, a dict whose key has no value, and a binary
    // header followed by junk.
    const std::string bad[] = {"", "not a plist", "<plist><dict><key>a</key></plist>", "bplist00garbage"};
    for (const auto& bytes : bad) {
        PropertyListFormat format = PropertyListFormat::XML;
        error.clear();
        EXPECT_FALSE(propertyListFromData(bytes, &format, &error)) << bytes;
        EXPECT_FALSE(error.empty()) << bytes;
    }
}

// A binary property list (format 00) of the given objects, each listed as its marker
// byte and the indexes of the objects it refers to (two bytes each); object 0 is the top.
struct BinaryObject {
    std::uint8_t marker;
    std::vector<std::uint16_t> refs;
};
// Writes the header, then each object's marker and its two-byte big-endian references, noting
// where each object starts. Next come the offset table of four-byte big-endian entries and a
// 32-byte trailer. The trailer holds six zero bytes, the offset and reference sizes, the object
// count, top object 0 and the table's offset.
std::string binaryPlist(const std::vector<BinaryObject>& objects) {
    std::string b = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(static_cast<std::uint32_t>(b.size()));
        b += static_cast<char>(o.marker);
        for (auto r : o.refs) {
            b += static_cast<char>(r >> 8);
            b += static_cast<char>(r & 0xFF);
        }
    }
    // The offset table starts where the last object ends, and the trailer records that position.
    const auto table = static_cast<std::uint64_t>(b.size());
    for (auto off : offsets)
        for (int k = 3; k >= 0; --k) b += static_cast<char>((off >> (8 * k)) & 0xFF);
    auto be64 = [&](std::uint64_t v) {
        for (int k = 7; k >= 0; --k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    b += std::string(6, '\0');
    b += static_cast<char>(4); // offset size
    b += static_cast<char>(2); // reference size
    be64(objects.size());
    be64(0);
    be64(table);
    return b;
}

// Arrays nested `levels` deep, the innermost holding true.
std::string nestedBinary(int levels) {
    std::vector<BinaryObject> objects;
    // Object i refers to i + 1, so levels arrays lead down to the final object.
    for (int i = 0; i < levels; ++i) objects.push_back({0xA1, {static_cast<std::uint16_t>(i + 1)}});
    objects.push_back({0x09, {}});
    return binaryPlist(objects);
}

std::string nestedXML(int levels, const std::string& between = "") {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < levels; ++i) xml += "<array>" + between;
    xml += "<integer>1</integer>";
    for (int i = 0; i < levels; ++i) xml += "</array>";
    return xml + "</plist>";
}

TEST(PropertyList, NestingIsBoundedBeforeTheParserSeesTheBytes) {
    // Leaf arrays without references stand for containers at the deepest level.
    auto binaryLevels = [](int levels) {
        std::vector<BinaryObject> objects;
        // Only levels - 1 arrays refer onward, and the last is a leaf array, so the deepest
        // container sits at exactly levels.
        for (int i = 0; i + 1 < levels; ++i) objects.push_back({0xA1, {static_cast<std::uint16_t>(i + 1)}});
        objects.push_back({0xA0, {}});
        return binaryPlist(objects);
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"XML at the limit", nestedXML(kPropertyListMaxDepth), true},
        {"XML one deeper", nestedXML(kPropertyListMaxDepth + 1), false},
        {"XML far deeper", nestedXML(5000), false},
        // Closing tags inside comments and character data close nothing.
        {"XML with closings in comments", nestedXML(40, "<!-- </array></array></array> -->"), false},
        {"XML empty containers do not count", nestedXML(20, "<array/><dict/>"), true},
        {"binary at the limit", binaryLevels(kPropertyListMaxDepth), true},
        {"binary one deeper", binaryLevels(kPropertyListMaxDepth + 1), false},
        {"binary far deeper", binaryLevels(5000), false},
        {"binary refers to itself", binaryPlist({{0xA1, {0}}}), false},
    };
    // A null format pointer is passed, and every refusal must carry a message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const bool ok = propertyListFromData(c.bytes, nullptr, &error).has_value();
        EXPECT_EQ(ok, c.accepted) << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(PropertyList, BinaryKeysWithANulAreRefusedBeforeTheParserSeesThem) {
    // The parser reads keys as C strings and aborts on a NUL inside one; values may hold it.
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"ASCII key \"ab\"", binaryPlist({{0xD1, {1, 2}}, {0x52, {0x6162}}, {0x09, {}}}), true},
        {"ASCII key \"a\\0\"", binaryPlist({{0xD1, {1, 2}}, {0x52, {0x6100}}, {0x09, {}}}), false},
        {"UTF-16 key \"a\\0\"", binaryPlist({{0xD1, {1, 2}}, {0x62, {0x0061, 0x0000}}, {0x09, {}}}), false},
        {"NUL in a value only", binaryPlist({{0xD1, {1, 2}}, {0x52, {0x6162}}, {0x52, {0x6100}}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        // An accepted key "ab" paired with a value holding NUL shows that only keys are screened.
        const auto value = propertyListFromData(c.bytes, nullptr, &error);
        EXPECT_EQ(value.has_value(), c.accepted) << error;
        if (!c.accepted) {
            EXPECT_EQ(error, "the property list holds a key with a NUL character");
        }
    }
}

TEST(PropertyList, ValuesAreCountedAgainstTheirLimitInBothEncodings) {
    std::string xml = "<plist version=\"1.0\"><array>";
    // The limit's number of true values plus the array makes one object more than the limit.
    for (std::size_t i = 0; i < kPropertyListMaxObjects; ++i) xml += "<true/>";
    xml += "</array></plist>";
    std::string error;
    EXPECT_FALSE(propertyListFromData(xml, nullptr, &error)); // the array and its values: one too many
    EXPECT_EQ(error, "the property list holds too many objects");
    // Erasing one 7-character <true/> brings the count to exactly the limit, which is accepted.
    xml.erase(xml.find("<true/>"), 7);
    auto atLimit = propertyListFromData(xml, nullptr, &error);
    ASSERT_TRUE(atLimit) << error;
    EXPECT_EQ(atLimit->array()->size(), kPropertyListMaxObjects - 1);
}

TEST(PropertyList, SharedReferencesCannotExpandWithoutBound) {
    // Each level refers twice to the next: 2^30 copies once expanded, from a few hundred bytes.
    std::vector<BinaryObject> objects;
    for (int i = 0; i < 30; ++i)
        objects.push_back({0xA2, {static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + 1)}});
    objects.push_back({0x08, {}}); // false
    std::string error;
    // Only 31 objects are stored, so a refusal here shows that each reference counts as an
    // expanded copy.
    EXPECT_FALSE(propertyListFromData(binaryPlist(objects), nullptr, &error));
    EXPECT_EQ(error, "the property list holds too many objects");

    // A few shared references are fine, and each reads as its own copy.
    auto few = propertyListFromData(binaryPlist({{0xA3, {1, 1, 1}}, {0x09, {}}}));
    ASSERT_TRUE(few);
    ASSERT_EQ(few->array()->size(), 3u);
    EXPECT_EQ(*(*few->array())[2].boolean(), true);
}

TEST(PropertyList, FilesLargerThanTheCapAreRefused) {
    std::string big = nestedXML(1);
    // The padding goes in before the 8-character "</plist>", so the data stays well-formed and is
    // refused only for its size. The error names the cap in megabytes.
    big.insert(big.size() - 8, std::string(kPropertyListMaxBytes, ' '));
    std::string error;
    EXPECT_FALSE(propertyListFromData(big, nullptr, &error));
    EXPECT_NE(error.find("16 MB"), std::string::npos) << error;
}

TEST(PropertyList, DeepInputIsRefusedOnASmallStack) {
    // The parser recurses per level; refused input must not reach it.
    moqtest::runOnStack(512 * 1024, [] {
        for (const auto& bytes : {nestedXML(20000), nestedBinary(20000)}) {
            std::string error;
            EXPECT_FALSE(propertyListFromData(bytes, nullptr, &error));
            EXPECT_EQ(error, "the property list is nested too deeply");
        }
    });
}

TEST(PropertyList, DictionaryIndexFollowsRemovals) {
    PropertyListDictionary d;
    // Each value is the key's own text, which is how "c" is checked below.
    for (const char* k : {"a", "b", "c", "d"}) d.set(k, PropertyList(k));
    EXPECT_TRUE(d.remove("b"));
    EXPECT_FALSE(d.remove("b"));
    // After "b" is removed, "d" must still be found and replaced in place, while "e" goes to the
    // end.
    d.set("d", PropertyList(4));
    d.set("e", PropertyList(5));
    EXPECT_EQ(keys(d), (std::vector<std::string>{"a", "c", "d", "e"}));
    EXPECT_EQ(*d.find("d")->integer(), 4);
    EXPECT_EQ(*d.find("c")->string(), "c");
    EXPECT_EQ(d.find("b"), nullptr);
}

TEST(PropertyList, DatesMeetTheSystemClockAndRoundToWholeSecondsCarrying) {
    using namespace std::chrono;
    const system_clock::time_point instants[] = {
        system_clock::time_point(seconds(978307200)),                              // the reference date
        system_clock::time_point(seconds(1704467045) + microseconds(123457)),      // after it
        system_clock::time_point(seconds(946684800) - microseconds(1)),            // before it
    };
    // Conversion through PropertyListDate must give back the exact time point, down to the
    // microsecond and on both sides of the reference date.
    for (auto t : instants) EXPECT_EQ(PropertyListDate::fromTimePoint(t).timePoint(), t);
    EXPECT_EQ(PropertyListDate::fromTimePoint(instants[0]).secondsSinceReferenceDate, 0.0);
    // A NaN date converts to the reference date.
    EXPECT_EQ(PropertyListDate{std::nan("")}.timePoint(), instants[0]);

    // XML keeps whole seconds; a fraction a hair short of the next second must not lose it.
    PropertyListDictionary d;
    // Rounding to the nearest second gives 86401 here and -1 for the negative case, carrying over
    // rather than cutting the fraction off.
    d.set("when", PropertyList(PropertyListDate{86400.9999999}));
    d.set("before", PropertyList(PropertyListDate{-0.9999999}));
    auto back = propertyListFromData(*propertyListXMLData(PropertyList(d)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dictionary()->find("when")->date()->secondsSinceReferenceDate, 86401.0);
    EXPECT_EQ(back->dictionary()->find("before")->date()->secondsSinceReferenceDate, -1.0);

    std::string error;
    // These dates are refused: far outside on either side, NaN, and one that rounds up to
    // 2147483648, past 2147483647, the largest 32-bit signed integer.
    for (double outside : {1e12, -1e12, std::nan(""), 2147483647.9999999})
        EXPECT_FALSE(propertyListXMLData(PropertyList(PropertyListDate{outside}), &error)) << outside;
}

} // namespace propertylisttest
