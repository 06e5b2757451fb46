// CString: the empty "(null*)" state, buffers, assignment, appending, comparison,
// the two-operand operators and number texts under a foreign locale.
#include "core/Data.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

using SDO::CData;
using SDO::CString;

namespace {

// The content as bytes, embedded NULs included.
std::string Content(CString& s) {
    // Reads by index up to Length rather than through c_str, so bytes after an embedded zero are
    // kept.
    std::string out;
    for (int i = 0; i < s.Length(); ++i) out += s[i];
    return out;
}

// A new string owns no buffer. c_str answers CData::nulltext itself, the shared "(null*)" text,
// and DataSize is 0.
TEST(SDOString, NewStringIsTheNullText) {
    CString s;
    EXPECT_EQ(s.Length(), 0);
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(s.DataSize(), 0);
    EXPECT_STREQ(s.ClassName(), "CString");
    EXPECT_STREQ(s.c_str(), "(null*)");
    EXPECT_STREQ(s.Data(), "(null*)");
    EXPECT_STREQ(s.String(), "(null*)");
    EXPECT_EQ(s.c_str(), CData::nulltext);
}

// Every way of emptying must leave no buffer behind, not just a shorter text: length and DataSize
// both return to 0, and c_str shows the null text.
TEST(SDOString, EveryWayToEmptyGivesTheNullText) {
    CString source;
    const struct {
        const char* name;
        void (*empty)(CString&, CString&);
    } cases[] = {
        {"Clear", [](CString& s, CString&) { s.Clear(); }},
        {"twice Clear", [](CString& s, CString&) { s.Clear(); s.Clear(); }},
        {"null text", [](CString& s, CString&) { s = static_cast<const char*>(nullptr); }},
        {"empty text", [](CString& s, CString&) { s = ""; }},
        {"empty string", [](CString& s, CString& other) { s = other; }},
        {"reassign(0)", [](CString& s, CString&) { s.reassign(0); }},
    };
    for (const auto& c : cases) {
        // A fresh "content" each round, so every case starts from an owned buffer.
        CString s("content");
        c.empty(s, source);
        EXPECT_EQ(s.Length(), 0) << c.name;
        EXPECT_EQ(s.DataSize(), 0) << c.name;
        EXPECT_STREQ(s.c_str(), "(null*)") << c.name;
    }
}

// Comparison sees the null text, so an empty string equals "(null*)" and differs from "". A
// nullptr operand is compared as "", so it is also unequal to the empty string.
TEST(SDOString, EmptyStringComparesAsTheNullText) {
    CString s("");
    EXPECT_TRUE(s == "(null*)");
    EXPECT_FALSE(s == "");
    EXPECT_TRUE(s != "");
    // A null text compares as an empty text.
    EXPECT_FALSE(s == nullptr);
    EXPECT_TRUE(CString("x") != nullptr);
}

// DataSize is Padding(length): "abcd" needs 5 bytes with its terminator, which rounds up to 8. All
// bytes from the length up to DataSize are zero.
TEST(SDOString, BufferSizeFollowsThePaddingRule) {
    const struct {
        const char* text;
        int length, size;
    } cases[] = {{"a", 1, 4}, {"abc", 3, 4}, {"abcd", 4, 8}, {"abcdefg", 7, 8}, {"abcdefgh", 8, 12}};
    for (const auto& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Length(), c.length) << c.text;
        EXPECT_EQ(s.DataSize(), c.size) << c.text;
        // Terminator and padding bytes are zero.
        for (int i = c.length; i < c.size; ++i) EXPECT_EQ(s.c_str()[i], 0) << c.text << " byte " << i;
    }
}

// The answer depends on the overload. Assigning a const char* answers the new length, 5 here,
// while assigning a char*, a CString, an int or a double answers 0.
TEST(SDOString, AssignmentAnswers) {
    CString s;
    EXPECT_EQ(s = static_cast<const char*>("hello"), 5);
    char text[] = "hello";
    EXPECT_EQ(s = text, 0);
    EXPECT_STREQ(s.c_str(), "hello");
    CString other("world");
    EXPECT_EQ(s = other, 0);
    EXPECT_STREQ(s.c_str(), "world");
    EXPECT_STREQ(other.c_str(), "world");
    EXPECT_EQ(s = 42, 0);
    EXPECT_EQ(s = 0.5, 0);
}

// Assigning or appending a string's own text, or the string itself, must work when source and
// destination share one buffer. "llo" doubled twice gives "llollo" and then "llollollollo".
TEST(SDOString, AssignmentFromItselfOrItsOwnText) {
    CString s("hello");
    s = s;
    EXPECT_STREQ(s.c_str(), "hello");
    s = s.c_str() + 2;
    EXPECT_STREQ(s.c_str(), "llo");
    s += s.c_str();
    EXPECT_STREQ(s.c_str(), "llollo");
    s += s;
    EXPECT_STREQ(s.c_str(), "llollollollo");
}

// Doubles render with six decimals, as printf's %f does, and integers carry no padding. += appends
// the same texts.
TEST(SDOString, NumberTexts) {
    const struct {
        void (*make)(CString&);
        const char* expected;
    } cases[] = {
        {[](CString& s) { s = 0.5; }, "0.500000"},
        {[](CString& s) { s = -1234.0625; }, "-1234.062500"},
        {[](CString& s) { s = 42; }, "42"},
        {[](CString& s) { s = -7; }, "-7"},
        {[](CString& s) { s = "n="; s += -12; }, "n=-12"},
        {[](CString& s) { s = "x="; s += 2.25; }, "x=2.250000"},
    };
    for (const auto& c : cases) {
        CString s;
        c.make(s);
        EXPECT_STREQ(s.c_str(), c.expected);
    }
}

// Appending to a new string must get its own buffer; the nulltext check shows the shared "(null*)"
// text was not written into. Null, empty and empty-string appends then change nothing.
TEST(SDOString, AppendingToANewStringLeavesTheNullTextAlone) {
    CString s;
    s += "compiler: ";
    EXPECT_STREQ(s.c_str(), "compiler: ");
    EXPECT_STREQ(CData::nulltext, "(null*)");
    s += static_cast<const char*>(nullptr);
    s += "";
    s += CString();
    EXPECT_STREQ(s.c_str(), "compiler: ");
    s += CString("done");
    EXPECT_STREQ(s.c_str(), "compiler: done");
}

// += '\0' counts the zero byte in Length even though c_str stops there. Later appends go after it,
// and a copy keeps all 4 bytes.
TEST(SDOString, AppendingAZeroByteKeepsItInsideTheContent) {
    CString s("ab");
    s += '\0';
    EXPECT_EQ(s.Length(), 3);
    EXPECT_STREQ(s.c_str(), "ab");
    s += 'c';
    EXPECT_EQ(Content(s), std::string("ab\0c", 4));
    CString copy(s);
    EXPECT_EQ(Content(copy), std::string("ab\0c", 4));
}

TEST(SDOString, ComparisonsFollowStrcmp) {
    CString a("apple"), b("banana"), a2("apple");
    EXPECT_TRUE(a == a2);
    EXPECT_FALSE(a != a2);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a <= a2);
    EXPECT_TRUE(a >= a2);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(a == "apple");
    EXPECT_TRUE(a != "apples");
}

// reassign(5) drops the old text and gives 5 zero bytes in a buffer of Padding(5) = 8.
TEST(SDOString, ReassignGivesZeroContent) {
    CString s("old");
    s.reassign(5);
    EXPECT_EQ(s.Length(), 5);
    EXPECT_EQ(s.DataSize(), 8);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s[i], 0);
}

// The operators answer a reference, not a new object. When nothing changes (+ empty, + null text,
// * 1, - 0, - null text) it is the left operand itself; otherwise it is the one shared
// CString::tempstr holding the result. "- n" drops the last n bytes, and going past the length
// gives the empty result. "- text" removes every occurrence, so "hello" - "l" gives "heo". In
// every case the left operand keeps "hello".
TEST(SDOString, TwoOperandOperatorsUseTheSharedResult) {
    CString hello("hello"), ab("ab"), none;
    const struct {
        const char* name;
        CString& (*apply)(CString&, CString&);
        const char* expected;
        bool isSelf; // answers the left operand itself
    } cases[] = {
        {"+ string", [](CString& s, CString&) -> CString& { CString w(" world"); return s + w; }, "hello world", false},
        {"+ empty string", [](CString& s, CString& e) -> CString& { return s + e; }, "hello", true},
        {"+ text", [](CString& s, CString&) -> CString& { return s + "!"; }, "hello!", false},
        {"+ null text", [](CString& s, CString&) -> CString& { return s + static_cast<const char*>(nullptr); }, "hello", true},
        {"+ int", [](CString& s, CString&) -> CString& { return s + -3; }, "hello-3", false},
        {"+ double", [](CString& s, CString&) -> CString& { return s + 1.5; }, "hello1.500000", false},
        {"* 3", [](CString& s, CString&) -> CString& { return s * 3; }, "hellohellohello", false},
        {"* 1", [](CString& s, CString&) -> CString& { return s * 1; }, "hello", true},
        {"- 2", [](CString& s, CString&) -> CString& { return s - 2; }, "hel", false},
        {"- 0", [](CString& s, CString&) -> CString& { return s - 0; }, "hello", true},
        {"- 9", [](CString& s, CString&) -> CString& { return s - 9; }, "(null*)", false},
        {"- text", [](CString& s, CString&) -> CString& { return s - "l"; }, "heo", false},
        {"- null text", [](CString& s, CString&) -> CString& { return s - static_cast<const char*>(nullptr); }, "hello", true},
        {"- whole text", [](CString& s, CString&) -> CString& { return s - "hello"; }, "(null*)", false},
    };
    for (const auto& c : cases) {
        // Because tempstr is shared, each result is checked before the next case overwrites it.
        CString& result = c.apply(hello, none);
        EXPECT_STREQ(result.c_str(), c.expected) << c.name;
        EXPECT_EQ(&result, c.isSelf ? &hello : &CString::tempstr) << c.name;
        EXPECT_STREQ(hello.c_str(), "hello") << c.name;
    }
    EXPECT_STREQ((ab * 3).c_str(), "ababab");
}

TEST(SDOString, ChainedOperatorsYieldTheFullResult) {
    CString a("a"), b("b"), c("c");
    // An operator whose left operand is tempstr builds onto it, so a chain yields the full text
    // rather than only its last step.
    EXPECT_STREQ((a + b + c).c_str(), "abc");
    EXPECT_STREQ((a + b + c + "d" + 1).c_str(), "abcd1");
    EXPECT_STREQ(((a + b) * 2).c_str(), "abab");
    EXPECT_STREQ(((a + b + c) - 1).c_str(), "ab");
    EXPECT_STREQ(((a + b + a) - "a").c_str(), "b");
    // The right operand may be the shared result too.
    CString& ab = a + b;
    // ab is tempstr itself, so the shared result stands on both sides here and still gives "abab".
    EXPECT_STREQ((ab + ab).c_str(), "abab");
    // So may the removed text, down to the terminator of the shared result.
    CString& abab = a + b + a + b;
    // abab.c_str() + 2 is the text "ab" inside the shared result itself, and removing every "ab"
    // leaves the result empty.
    EXPECT_STREQ((abab - (abab.c_str() + 2)).c_str(), "(null*)");
    CString& cd = c + "d";
    // Here the pointer sits on the terminator, an empty text, so nothing is removed and "cd"
    // stays.
    EXPECT_STREQ((cd - (cd.c_str() + 2)).c_str(), "cd");
}

TEST(SDOString, MinusAssignDropsBytesOrText) {
    const struct {
        const char* start;
        int drop;
        const char* expected;
    } cases[] = {{"hello", 2, "hel"}, {"hello", 5, "(null*)"}, {"hello", 9, "(null*)"}, {"hello", 0, "hello"},
                 {"hello", -1, "hello"}, {"", 3, "(null*)"}};
    // -= answers 0. Dropping more bytes than the string holds empties it, so 5 and 9 from "hello"
    // both end at the null text, while 0 and negative counts leave it as it is.
    for (const auto& c : cases) {
        CString s(c.start);
        EXPECT_EQ(s -= c.drop, 0);
        EXPECT_STREQ(s.c_str(), c.expected) << c.start << " -= " << c.drop;
    }
    CString s("hello");
    EXPECT_EQ(s -= "l", 0);
    EXPECT_STREQ(s.c_str(), "heo");
    s -= "heo"; // the whole text removed leaves the empty string
    EXPECT_STREQ(s.c_str(), "(null*)");
    EXPECT_EQ(s.Length(), 0);
}

// Restores the process locale when the test ends.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The locale name is copied into a std::string because the next setlocale call may
        // overwrite the text it points to. The test stops if de_DE.UTF-8 is missing or its decimal
        // point is not a comma.
        saved_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is not installed";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }
    // Puts the saved locale back so later tests run as before.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

// Number texts keep '.' under a comma locale, both when written and when read. 1000000 gets no
// grouping, and "1,5" reads as 1 because the comma ends the number.
TEST_F(GermanLocale, ChangesNoNumberConversion) {
    CString s;
    s = 0.5;
    EXPECT_STREQ(s.c_str(), "0.500000");
    s = "v";
    s += 1234.25;
    EXPECT_STREQ(s.c_str(), "v1234.250000");
    EXPECT_STREQ((s + 0.125).c_str(), "v1234.2500000.125000");
    s = 1000000;
    EXPECT_STREQ(s.c_str(), "1000000");

    CString number("1.5");
    EXPECT_DOUBLE_EQ(number.Double(), 1.5);
    EXPECT_FLOAT_EQ(number.Float(), 1.5f);
    EXPECT_EQ(number.Integer(), 1);
    CString comma("1,5"); // a German decimal comma is not a decimal point here
    EXPECT_DOUBLE_EQ(comma.Double(), 1.0);
    EXPECT_EQ(CString("ff").HexToInt(), 255);
}

} // namespace
