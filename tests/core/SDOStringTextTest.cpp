// CString text utilities: indexing, Find, Replace, Insert, SubStr, trims, case,
// number conversions, the wide copy, Encode, character tests, Split and files.
#include "core/Data.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using SDO::CData;
using SDO::CString;
using SDO::CStringList;

namespace {

TEST(SDOStringText, IndexingOutOfRangeReadsZeroAndWritesNothing) {
    CString s("abc");
    EXPECT_EQ(s.At(0), 'a');
    EXPECT_EQ(s.At(-1), 0);
    EXPECT_EQ(s.At(3), 0);
    EXPECT_EQ(s.First(), 'a');
    EXPECT_EQ(s.Last(), 'c');
    EXPECT_EQ(CString().First(), 0);
    EXPECT_EQ(CString().Last(), 0);
    // At() returns 0 for any index outside the text, and First() and Last() return 0 on a string
    // with no text. Bytes read as signed characters, so 0xE9 (233) comes back as 233 - 256 = -23.
    EXPECT_EQ(CString("\xE9").At(0), -23); // bytes read as signed

    s[1] = 'X';
    EXPECT_STREQ(s.c_str(), "aXc");
    // An out-of-range index hands out a reference to the shared CString::nirvana byte, so a write
    // through it never reaches the text. The byte is read as 0 again on the next out-of-range
    // access.
    char& outside = s[3];
    EXPECT_EQ(&outside, &CString::nirvana);
    EXPECT_EQ(outside, 0);
    outside = 'Z';
    EXPECT_STREQ(s.c_str(), "aXc");
    EXPECT_EQ(s[-1], 0); // nirvana is reset on every out-of-range access
    // A default-constructed string has no text, and c_str() shows it as "(null*)". Writing at
    // index 0 of it goes to nirvana and leaves it empty.
    CString none;
    none[0] = 'Q';
    EXPECT_STREQ(none.c_str(), "(null*)");
}

// Each case is text, search, start and expected index. A negative start counts as 0 ("lo" from -5
// is found at 3). A start at or past the end, an empty or null search, or a search longer than the
// text gives -1. "ab" in "abab" from 1 skips the match at 0 and finds 2.
TEST(SDOStringText, Find) {
    const struct {
        const char* in;
        const char* text;
        int start, expected;
    } cases[] = {
        {"hello", "lo", 0, 3},  {"hello", "lo", 4, -1},     {"hello", "lo", -5, 3}, {"hello", "", 0, -1},
        {"hello", nullptr, 0, -1}, {"", "a", 0, -1},          {"hello", "l", 3, 3},   {"hello", "l", 5, -1},
        {"hello", "l", INT_MAX, -1}, {"hello", "hello!", 0, -1}, {"hello", "h", 0, 0}, {"abab", "ab", 1, 2},
    };
    for (const auto& c : cases) {
        CString s(c.in);
        EXPECT_EQ(s.Find(c.text, c.start), c.expected)
            << "'" << c.in << "' find '" << (c.text ? c.text : "null") << "' from " << c.start;
    }
}

// Replace returns true only when the text changed, so replacing "l" by "l" reports false. A null
// replacement deletes each match. Start 3 leaves the first 'l' of "hello" alone, giving "helLo".
TEST(SDOStringText, Replace) {
    const struct {
        const char* in;
        const char* search;
        const char* replace;
        int start;
        bool all, result;
        const char* expected;
    } cases[] = {
        {"hello", "l", "L", 0, false, true, "heLlo"},
        {"hello", "l", "L", 0, true, true, "heLLo"},
        {"hello", "l", "ll", 0, true, true, "hellllo"},
        {"hello", "l", nullptr, 0, true, true, "heo"},
        {"hello", "l", "", 0, false, true, "helo"},
        {"hello", "l", "L", 3, true, true, "helLo"},
        {"hello", "x", "y", 0, true, false, "hello"},
        {"hello", "l", "l", 0, true, false, "hello"},
        {"hello", nullptr, "y", 0, true, false, "hello"},
        {"hello", "", "y", 0, true, false, "hello"},
        {"", "a", "b", 0, true, false, "(null*)"},
        // A result with no bytes left is the empty string.
        {"hello", "hello", nullptr, 0, false, true, "(null*)"},
        {"aaa", "a", nullptr, 0, true, true, "(null*)"},
        {"a,b,c", ",", ", ", 0, true, true, "a, b, c"},
    };
    for (const auto& c : cases) {
        CString s(c.in);
        EXPECT_EQ(s.Replace(c.search, c.replace, c.start, c.all), c.result) << c.in;
        EXPECT_STREQ(s.c_str(), c.expected) << c.in;
        // After every case the allocated size is CData::Padding of the new length, whether the
        // text grew, shrank or emptied.
        EXPECT_EQ(s.DataSize(), CData::Padding(s.Length())) << c.in;
    }
}

// The search and the replacement may point into the string's own buffer. Searching "abc" taken
// from "abcabc" gives "xx", and replacing "a" by the string's own "ab" gives "abb" once, not a
// growing chain.
TEST(SDOStringText, ReplaceWithTextsFromItsOwnBuffer) {
    CString s("abcabc");
    EXPECT_TRUE(s.Replace(s.c_str() + 3, "x", 0, true)); // search "abc"
    EXPECT_STREQ(s.c_str(), "xx");
    CString t("ab");
    EXPECT_TRUE(t.Replace("a", t.c_str(), 0, true)); // replace by "ab"
    EXPECT_STREQ(t.c_str(), "abb");
}

// 8000 one-byte matches each become two bytes, giving 16000 bytes with no 'x' left over one
// replace-all.
TEST(SDOStringText, ReplaceAllOverManyOccurrences) {
    CString s;
    s = std::string(8000, 'x').c_str();
    EXPECT_TRUE(s.Replace("x", "yz", 0, true));
    EXPECT_EQ(s.Length(), 16000);
    EXPECT_EQ(s.Find("x", 0), -1);
}

// Only positions 0 to length-1 insert. Position 3 on "abc" (an append) and -1 change nothing, as
// do empty or null text. A string with no text stays empty.
TEST(SDOStringText, Insert) {
    const struct {
        const char* in;
        int pos;
        const char* text;
        const char* expected;
    } cases[] = {{"abc", 0, "x", "xabc"}, {"abc", 2, "xy", "abxyc"}, {"abc", 3, "x", "abc"},
                 {"abc", -1, "x", "abc"}, {"abc", 1, "", "abc"},      {"abc", 1, nullptr, "abc"},
                 {"", 0, "x", "(null*)"}};
    for (const auto& c : cases) {
        CString s(c.in);
        s.Insert(c.pos, c.text);
        EXPECT_STREQ(s.c_str(), c.expected) << c.in << " at " << c.pos;
    }
}

// A found substring is returned in the shared scratch buffer CData::temp, so the next rendering
// overwrites it. A count past the end is clipped ("abc" from 1 for 10 gives "bc"). A start outside
// the text or a count of 0 or less returns null.
TEST(SDOStringText, SubStr) {
    const struct {
        const char* in;
        int start, count;
        const char* expected; // null: no text
    } cases[] = {{"abc", 1, 10, "bc"}, {"abc", 0, 2, "ab"},  {"abc", 3, 1, nullptr}, {"abc", -1, 2, nullptr},
                 {"abc", 1, 0, nullptr}, {"abc", 1, -4, nullptr}, {"", 0, 1, nullptr}, {"abc", 2, INT_MAX, "c"}};
    for (const auto& c : cases) {
        CString s(c.in);
        const char* sub = s.SubStr(c.start, c.count);
        if (c.expected) {
            EXPECT_STREQ(sub, c.expected) << c.in << " " << c.start << "," << c.count;
            EXPECT_EQ(sub, CData::temp);
        } else {
            EXPECT_EQ(sub, nullptr) << c.in << " " << c.start << "," << c.count;
        }
    }
}

// Space, tab, CR and LF are trimmed, while inner spaces stay. Text that is all whitespace trims to
// an empty string, and the buffer shrinks to the padded size of what is left.
TEST(SDOStringText, Trims) {
    const struct {
        const char* in;
        const char* left;
        const char* right;
        const char* both;
    } cases[] = {
        {" \t\r\nab ", "ab ", " \t\r\nab", "ab"},
        {"   ", "(null*)", "(null*)", "(null*)"},
        {"ab", "ab", "ab", "ab"},
        {"a b", "a b", "a b", "a b"},
        {"", "(null*)", "(null*)", "(null*)"},
        {"\nx\t", "x\t", "\nx", "x"},
    };
    for (const auto& c : cases) {
        CString left(c.in), right(c.in), both(c.in);
        left.TrimLeft();
        right.TrimRight();
        both.Trim();
        EXPECT_STREQ(left.c_str(), c.left) << "'" << c.in << "'";
        EXPECT_STREQ(right.c_str(), c.right) << "'" << c.in << "'";
        EXPECT_STREQ(both.c_str(), c.both) << "'" << c.in << "'";
        EXPECT_EQ(both.DataSize(), CData::Padding(both.Length()));
    }
}

// Only ASCII letters change case. The UTF-8 bytes C3 A4, digits, '-' and '_' pass through, and
// Revertcase swaps each letter's case.
TEST(SDOStringText, CaseChangesTouchOnlyAsciiLetters) {
    const char* text = "aZ9-\xC3\xA4_q";
    CString up(text), low(text), swap(text);
    up.Uppercase();
    low.Lowercase();
    swap.Revertcase();
    EXPECT_STREQ(up.c_str(), "AZ9-\xC3\xA4_Q");
    EXPECT_STREQ(low.c_str(), "az9-\xC3\xA4_q");
    EXPECT_STREQ(swap.c_str(), "Az9-\xC3\xA4_Q");
    CString none;
    none.Uppercase();
    EXPECT_STREQ(none.c_str(), "(null*)");
}

// Integer skips leading spaces, stops at the first character it cannot read and saturates at
// INT_MAX or INT_MIN. HexToInt accepts an optional "0x" and a sign, and keeps the low 32 bits:
// 0x99999999999 keeps 0x99999999, which is 2576980377 - 2^32 = -1717986919. Double reads "0x1A" as
// 26 and "1e3" as 1000, where Integer stops at 'e' and gives 1.
TEST(SDOStringText, NumberConversions) {
    const struct {
        const char* text;
        int integer, hex;
        double real;
    } cases[] = {
        {"42", 42, 0x42, 42.0},
        {"  -17abc", -17, -0x17abc, -17.0},
        {"3.75", 3, 3, 3.75},
        {"ff", 0, 255, 0.0},
        {"0x1A", 0, 26, 26.0},
        {"FFFFFFFF", 0, -1, 0.0},
        {"99999999999", INT_MAX, -1717986919, 99999999999.0},
        {"-99999999999", INT_MIN, 1717986919, -99999999999.0},
        {"1e3", 1, 0x1E3, 1000.0},
        {"", 0, 0, 0.0},
        {"abc", 0, 0xABC, 0.0},
    };
    for (const auto& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Integer(), c.integer) << c.text;
        EXPECT_EQ(s.HexToInt(), c.hex) << c.text;
        EXPECT_DOUBLE_EQ(s.Double(), c.real) << c.text;
        EXPECT_FLOAT_EQ(s.Float(), static_cast<float>(c.real)) << c.text;
    }
    // Float of a value beyond float range is infinite. ToBool is false for a string with no text
    // but true for "0".
    EXPECT_TRUE(std::isinf(CString("1e300").Float()));
    EXPECT_FALSE(CString().ToBool());
    EXPECT_TRUE(CString("0").ToBool());
}

// Unicode widens each byte as a signed char, so 0xC3 becomes -61 rather than a decoded character.
// The wide copy lives in the shared CData::wtemp, and a string with no text gives null.
TEST(SDOStringText, UnicodeWidensSignedBytes) {
    CString s("A\xC3");
    const wchar_t* wide = s.Unicode();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide, CData::wtemp);
    EXPECT_EQ(wide[0], L'A');
    EXPECT_EQ(wide[1], -61);
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(CString().Unicode(), nullptr);
}

// Encode replaces each byte by two uppercase hex digits, so 0x0A 0xFF becomes "0AFF". Decode
// leaves that text as it is.
TEST(SDOStringText, EncodeReplacesByHex2AndDecodeDoesNothing) {
    CString s("\x0A\xFF");
    s.Encode();
    EXPECT_STREQ(s.c_str(), "0AFF");
    s.Decode();
    EXPECT_STREQ(s.c_str(), "0AFF");
    CString none;
    none.Encode();
    EXPECT_STREQ(none.c_str(), "(null*)");
}

// IsASCII fails once any byte is above 0x7F. IsKeyword needs a leading ASCII letter followed only
// by letters or digits, so '_' and ' ' fail it. The empty string passes both.
TEST(SDOStringText, CharacterTests) {
    const struct {
        const char* text;
        bool ascii, keyword;
    } cases[] = {{"abc1", true, true},   {"1abc", true, false}, {"a_b", true, false}, {"", true, true},
                 {"A9z", true, true},    {"a b", true, false},  {"\xC3\xA4", false, false}, {"x\xC3", false, false}};
    for (const auto& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.IsASCII(), c.ascii) << c.text;
        EXPECT_EQ(s.IsKeyword(), c.keyword) << c.text;
    }
}

// Copies each item into a std::string so that whole lists compare with one EXPECT_EQ.
std::vector<std::string> Items(CStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Item(i)->c_str());
    return out;
}

// Each case is text, separator, max, start, returned count and items. Empty pieces are skipped, so
// "a,b,,c," yields 3 items and ",,," yields none. Max 2 stops after two. Start is a byte offset:
// "a,b,c" from 2 splits "b,c". An empty separator keeps the whole text as one item.
TEST(SDOStringText, Split) {
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        const char* sep;
        int max, start, count;
        V items;
    } cases[] = {
        {"a,b,,c,", ",", 0, 0, 3, {"a", "b", "c"}},
        {"a,b,,c,", ",", 2, 0, 2, {"a", "b"}},
        {",a", ",", 0, 0, 1, {"a"}},
        {"abc", ",", 0, 0, 1, {"abc"}},
        {"a--b--c", "--", 0, 0, 3, {"a", "b", "c"}},
        {"a,b", "", 0, 0, 1, {"a,b"}},
        {",,,", ",", 0, 0, 0, {}},
        {"a,b,c", ",", 0, 2, 2, {"b", "c"}},
        {"a,b", ",", 0, 99, 0, {}},
    };
    for (const auto& c : cases) {
        CString s(c.text);
        CStringList list;
        EXPECT_EQ(s.Split(c.sep, &list, c.max, c.start), c.count) << c.text;
        EXPECT_EQ(Items(list), c.items) << c.text;
    }
}

// A null separator, null list, empty string or negative start returns -1. The result is the list's
// count, not the number added: "kept" plus "b" gives 2. Item() returns null outside 0..Count()-1.
TEST(SDOStringText, SplitRefusalsAndListReuse) {
    CString s("a,b");
    CStringList list;
    EXPECT_EQ(s.Split(nullptr, &list, 0, 0), -1);
    EXPECT_EQ(s.Split(",", nullptr, 0, 0), -1);
    EXPECT_EQ(CString().Split(",", &list, 0, 0), -1);
    EXPECT_EQ(s.Split(",", &list, 0, -1), -1);

    list.Append("kept");
    EXPECT_EQ(s.Split(",", &list, 0, 2), 2); // a later start keeps what the list holds
    EXPECT_EQ(Items(list), (std::vector<std::string>{"kept", "b"}));
    EXPECT_EQ(s.Split(",", &list, 0, 0), 2); // start 0 clears it first
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(list.Item(2), nullptr);
    EXPECT_EQ(list.Item(-1), nullptr);
}

// Shifting by a count prints the text that many times to standard output. An empty string or a
// negative count prints nothing.
TEST(SDOStringText, WriteTextTimesToStandardOutput) {
    moqtest::CaptureStdout capture;
    CString("ab") >> 3;
    CString() >> 2;
    CString("x") >> -1;
    EXPECT_EQ(capture.finish(), "ababab");
}

// Each file test gets its own temporary directory, and path() names a file inside it.
class SDOStringFile : public ::testing::Test {
protected:
    moqtest::TempDir dir;
    std::string path(const char* name) const { return (dir.path() / name).string(); }
};

// Saving returns 0 on success and keeps the embedded zero and the 0xFF byte, 13 bytes in all.
// Loading replaces "old" and returns 13, padded to a size of 16. The first Hex2 is copied out
// before the second call because each rendering replaces the last.
TEST_F(SDOStringFile, SaveAndLoadKeepEveryByte) {
    CString s("line 1\n");
    s += '\0';
    s += "\xFF end";
    const std::string file = path("data.bin");
    EXPECT_EQ(s >> file.c_str(), 0);
    EXPECT_EQ(moqtest::readFile(file), std::string("line 1\n\0\xFF end", 13));

    CString loaded("old");
    EXPECT_EQ(loaded << file.c_str(), 13);
    EXPECT_EQ(loaded.Length(), 13);
    EXPECT_EQ(loaded.DataSize(), 16);
    const std::string loadedHex = loaded.Hex2(); // each rendering replaces the last one
    EXPECT_EQ(loadedHex, s.Hex2());
}

// A file that cannot be opened prints an error, empties the string and returns 0. A null path
// leaves the text untouched, and an empty file empties it.
TEST_F(SDOStringFile, LoadErrors) {
    const std::string missing = path("missing.txt");
    CString s("old");
    moqtest::CaptureStdout capture;
    EXPECT_EQ(s << missing.c_str(), 0);
    EXPECT_EQ(capture.finish(), "\nERROR: File '" + missing + "' could not be opened for loading.");
    EXPECT_STREQ(s.c_str(), "(null*)");

    CString unchanged("old");
    EXPECT_EQ(unchanged << static_cast<const char*>(nullptr), 0);
    EXPECT_STREQ(unchanged.c_str(), "old");

    const std::string empty = dir.write("empty.txt", "").string();
    EXPECT_EQ(unchanged << empty.c_str(), 0);
    EXPECT_STREQ(unchanged.c_str(), "(null*)");
}

// The path given is the string's own buffer, so it must stay usable until the load has opened the
// file: "content" (7 bytes) replaces the path.
TEST_F(SDOStringFile, LoadingFromItsOwnTextAsPath) {
    const std::string file = dir.write("self.txt", "content").string();
    CString s(file.c_str());
    EXPECT_EQ(s << s.c_str(), 7);
    EXPECT_STREQ(s.c_str(), "content");
}

// When the size a file reports exceeds what reading returns, the load prints an error but keeps
// the bytes read. Length and padded size follow those bytes.
TEST_F(SDOStringFile, ShortReadKeepsTheBytesRead) {
    // Kernel attribute files report a size of a whole page but hold a few bytes.
    const char* attribute = "/sys/kernel/uevent_seqnum";
    if (!std::filesystem::exists(attribute)) GTEST_SKIP() << attribute << " is not available";
    const std::string expected = moqtest::readFile(attribute);
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), std::filesystem::file_size(attribute));

    CString s;
    moqtest::CaptureStdout capture;
    const int length = s << attribute;
    EXPECT_EQ(capture.finish(), "\nERROR: While reading file.");
    EXPECT_EQ(length, static_cast<int>(expected.size()));
    EXPECT_EQ(s.Length(), length);
    EXPECT_EQ(s.DataSize(), CData::Padding(length));
    EXPECT_EQ(std::string(s.c_str()), expected);
}

// A null path returns 0 with no message. A string with no text prints "Error: String object is
// empty." and creates no file. A path in a missing folder prints the open error, and the messages
// come in that order.
TEST_F(SDOStringFile, SaveErrors) {
    moqtest::CaptureStdout capture;
    EXPECT_EQ(CString("x") >> static_cast<const char*>(nullptr), 0);
    const std::string never = path("never.txt");
    EXPECT_EQ(CString() >> never.c_str(), 0);
    const std::string unwritable = path("no/such/folder/file.txt");
    EXPECT_EQ(CString("x") >> unwritable.c_str(), 0);
    EXPECT_EQ(capture.finish(), "\nError: String object is empty.\nERROR: File '" + unwritable +
                                    "' could not be opened for saving.");
    EXPECT_FALSE(std::filesystem::exists(never));
}

// /dev/full opens but fails every write, so the error comes from writing, not opening.
TEST_F(SDOStringFile, FailedWriteIsReported) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not available";
    moqtest::CaptureStdout capture;
    CString("data") >> "/dev/full";
    EXPECT_EQ(capture.finish(), "\nERROR: While writing file.");
}

} // namespace
