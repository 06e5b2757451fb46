#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace foundation;

namespace {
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
    PropertyListFormat format = PropertyListFormat::Binary;
    auto back = propertyListFromData(*xml, &format);
    ASSERT_TRUE(back);
    EXPECT_EQ(format, PropertyListFormat::XML);
    EXPECT_EQ(*back, original);
    EXPECT_EQ(keys(*back->dictionary()), keys(*original.dictionary()));
    EXPECT_EQ(keys(*back->dictionary()->find("inner")->dictionary()), (std::vector<std::string>{"z", "a"}));
}

TEST(PropertyList, RealsIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
    PropertyListDictionary d;
    d.set("value", PropertyList(0.25));
    auto xml = propertyListXMLData(PropertyList(d));
    auto back = xml ? propertyListFromData(*xml) : std::nullopt;
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->dictionary()->find("value")->real(), 0.25);
}

TEST(PropertyList, DictionarySetReplacesInPlace) {
    PropertyListDictionary d;
    d.set("a", PropertyList(1));
    d.set("b", PropertyList(2));
    d.set("a", PropertyList(3));
    EXPECT_EQ(keys(d), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*d.find("a")->integer(), 3);
    EXPECT_TRUE(d.remove("a"));
    EXPECT_FALSE(d.remove("a"));
    EXPECT_EQ(d.size(), 1u);
}

TEST(PropertyList, RefusesWhatCannotBeWrittenOrRead) {
    std::string error;
    EXPECT_FALSE(propertyListXMLData(PropertyList(std::string("a\0b", 3)), &error));
    EXPECT_FALSE(error.empty());

    const std::string bad[] = {"", "not a plist", "<plist><dict><key>a</key></plist>", "bplist00garbage"};
    for (const auto& bytes : bad) {
        PropertyListFormat format = PropertyListFormat::XML;
        error.clear();
        EXPECT_FALSE(propertyListFromData(bytes, &format, &error)) << bytes;
        EXPECT_FALSE(error.empty()) << bytes;
    }
}

TEST(PropertyList, DeepNestingIsRefusedNotOverflowed) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < 2000; ++i) xml += "<array>";
    for (int i = 0; i < 2000; ++i) xml += "</array>";
    xml += "</plist>";
    std::string error;
    EXPECT_FALSE(propertyListFromData(xml, nullptr, &error));
}

TEST(PropertyList, DatesMeetTheSystemClockAndRoundToWholeSecondsCarrying) {
    using namespace std::chrono;
    const system_clock::time_point instants[] = {
        system_clock::time_point(seconds(978307200)),                              // the reference date
        system_clock::time_point(seconds(1704467045) + microseconds(123457)),      // after it
        system_clock::time_point(seconds(946684800) - microseconds(1)),            // before it
    };
    for (auto t : instants) EXPECT_EQ(PropertyListDate::fromTimePoint(t).timePoint(), t);
    EXPECT_EQ(PropertyListDate::fromTimePoint(instants[0]).secondsSinceReferenceDate, 0.0);
    EXPECT_EQ(PropertyListDate{std::nan("")}.timePoint(), instants[0]);

    // XML keeps whole seconds; a fraction a hair short of the next second must not lose it.
    PropertyListDictionary d;
    d.set("when", PropertyList(PropertyListDate{86400.9999999}));
    d.set("before", PropertyList(PropertyListDate{-0.9999999}));
    auto back = propertyListFromData(*propertyListXMLData(PropertyList(d)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->dictionary()->find("when")->date()->secondsSinceReferenceDate, 86401.0);
    EXPECT_EQ(back->dictionary()->find("before")->date()->secondsSinceReferenceDate, -1.0);

    std::string error;
    for (double outside : {1e12, -1e12, std::nan(""), 2147483647.9999999})
        EXPECT_FALSE(propertyListXMLData(PropertyList(PropertyListDate{outside}), &error)) << outside;
}
