// CData: the buffer rule, the hexadecimal and XML renderings, the shared scratch
// text, the counters and the library's tables.
#include "core/Data.h"

#include <gtest/gtest.h>

#include <string>

using SDO::CData;
using SDO::CString;

namespace {

// Builds the content one byte at a time with += char, so bytes such as 0x0A or 0xFF reach it
// without passing through a C string.
CString Bytes(std::initializer_list<unsigned char> bytes) {
    CString s;
    for (unsigned char b : bytes) s += static_cast<char>(b);
    return s;
}

// Padding(n) is n+1 rounded up to a multiple of four: 7 gives 8, while 8 gives 12 because the
// terminator needs a ninth byte. Zero and negative lengths need no buffer and give 0. The largest
// int, whose padded size is no int, also gives 0.
TEST(SDOData, PaddingIsLengthPlusOneRoundedUpToFour) {
    const struct {
        int n, padded;
    } cases[] = {{-5, 0}, {0, 0}, {1, 4}, {2, 4}, {3, 4}, {4, 8}, {7, 8}, {8, 12}, {11, 12}, {12, 16},
                 {2147483647, 0}};
    for (const auto& c : cases) EXPECT_EQ(CData::Padding(c.n), c.padded) << "n = " << c.n;
}

// CAlloc takes a count and an element size the way calloc does. Either one being zero gives
// nullptr, while 3 by 4 gives 12 zeroed bytes that the caller frees with std::free.
TEST(SDOData, CAllocRefusesZeroSizesAndZeroFills) {
    EXPECT_EQ(CData::CAlloc(0, 4), nullptr);
    EXPECT_EQ(CData::CAlloc(4, 0), nullptr);
    auto* block = static_cast<unsigned char*>(CData::CAlloc(3, 4));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(block[i], 0);
    std::free(block);
}

TEST(SDOData, StrLenOfNullIsZero) {
    EXPECT_EQ(CData::StrLen(nullptr), 0);
    EXPECT_EQ(CData::StrLen(""), 0);
    EXPECT_EQ(CData::StrLen("abc"), 3);
}

// A bare CData has no buffer. String renders it as "0x00", the same text Hex5 gives for empty
// data, and ObjectSize is just sizeof(CData).
TEST(SDOData, NewDataObjectHasNoContent) {
    CData d;
    EXPECT_STREQ(d.ClassName(), "CData");
    EXPECT_EQ(d.Length(), 0);
    EXPECT_TRUE(d.Empty());
    EXPECT_EQ(d.DataSize(), 0);
    EXPECT_EQ(d.ObjectSize(), static_cast<int>(sizeof(CData)));
    EXPECT_STREQ(d.String(), "0x00");
    EXPECT_STREQ(d.XML(0), "<CData>\n\tundefined</CData>");
}

// The counters are shared per class, and a CString also counts as a CData. One CData and two
// CStrings therefore raise CData::count by 3 and CString::count by 2, and leaving the scope
// restores both.
TEST(SDOData, CountersFollowConstructionAndDestruction) {
    const int data = CData::count, strings = CString::count;
    {
        CData d;
        CString s("x");
        CString copy(s);
        EXPECT_EQ(d.ClassCount(), data + 3);
        EXPECT_EQ(s.ClassCount(), strings + 2);
    }
    EXPECT_EQ(CData::count.load(), data);
    EXPECT_EQ(CString::count.load(), strings);
}

// Each renderer is called through a member pointer, once on the bytes 0x0A 0xFF and once on an
// empty string. Empty input gives a fixed zero text, and ColorRGB pads it to "#000000". Otherwise
// ColorRGB just joins the pairs, giving "#0AFF" for two bytes.
TEST(SDOData, HexRenderingsOfBytes) {
    const CString s = Bytes({0x0A, 0xFF});
    const CString none;
    const struct {
        const char* name;
        const char* (CData::*render)() const;
        const char* of0AFF;
        const char* ofEmpty;
    } cases[] = {
        {"Hex2", &CData::Hex2, "0AFF", "00"},
        {"Hex3", &CData::Hex3, "0A FF", "00"},
        {"Hex4", &CData::Hex4, "#0A #FF", "#00"},
        {"Hex5", &CData::Hex5, "0x0A 0xFF", "0x00"},
        {"ColorRGB", &CData::ColorRGB, "#0AFF", "#000000"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ((s.*c.render)(), c.of0AFF) << c.name;
        EXPECT_STREQ((none.*c.render)(), c.ofEmpty) << c.name;
    }
    EXPECT_STREQ(Bytes({0x0A}).Hex3(), "0A");
    EXPECT_STREQ(Bytes({0x01, 0x80, 0x7F}).ColorRGB(), "#01807F");
}

// Renderings return CData::temp, one buffer shared by every object, so each call overwrites the
// previous result. Copy the text before the next rendering if it is still needed.
TEST(SDOData, RenderingsShareOneScratchText) {
    const CString a("ab"), b("cd");
    const char* first = a.Hex2();
    EXPECT_EQ(first, CData::temp);
    const char* second = b.Hex5();
    // The second rendering replaced the first: the scratch text now holds it.
    EXPECT_EQ(second, CData::temp);
    EXPECT_STREQ(CData::temp, "0x63 0x64");
    // Fixed texts are not the scratch text and survive further renderings.
    const char* fixed = CString().Hex2();
    a.Hex3();
    EXPECT_STREQ(fixed, "00");
}

// "616263" is six characters, so the scratch buffer has Padding(6) = 8 bytes. Byte 6 is the
// terminator and byte 7 is padding, and both are zero.
TEST(SDOData, ScratchBufferFollowsThePaddingRule) {
    const CString s("abc"); // Hex2 is 6 characters: 8 bytes, all after the text zero
    const char* hex = s.Hex2();
    EXPECT_STREQ(hex, "616263");
    EXPECT_EQ(hex[6], 0);
    EXPECT_EQ(hex[7], 0);
}

// CData::XML wraps Hex5 in a tag naming the encoding. The indent is the number of tabs before each
// tag, plus one before the content, and a negative indent acts as 0.
TEST(SDOData, XMLOfDataUsesHex5AndIndent) {
    const CString s = Bytes({0x0A, 0xFF});
    EXPECT_STREQ(s.CData::XML(0), "<CData encoding='HEX5'>\n\t0x0A 0xFF\n</CData>\n");
    EXPECT_STREQ(s.CData::XML(2), "\t\t<CData encoding='HEX5'>\n\t\t\t0x0A 0xFF\n\t\t</CData>\n");
    EXPECT_STREQ(s.CData::XML(-3), "<CData encoding='HEX5'>\n\t0x0A 0xFF\n</CData>\n");
}

// CString::XML writes the text as it is, so '<' and '&' reach the output unescaped. An empty
// string falls back to the bare CData form, with no indent even at indent 1.
TEST(SDOData, XMLOfStringKeepsTheTextUnescaped) {
    const CString s("a<b>&c");
    EXPECT_STREQ(s.XML(0), "<CString encoding='UTF8'>\n\ta<b>&c\n</CString>\n");
    EXPECT_STREQ(s.XML(1), "\t<CString encoding='UTF8'>\n\t\ta<b>&c\n\t</CString>\n");
    EXPECT_STREQ(CString().XML(1), "<CData>\n\tundefined</CData>");
}

// The last check indexes with a char whose value is negative where char is signed, and still
// expects "FF".
TEST(SDOData, HexTableHoldsUpperCasePairs) {
    EXPECT_STREQ(SDO::hextable[0], "00");
    EXPECT_STREQ(SDO::hextable[0x0A], "0A");
    EXPECT_STREQ(SDO::hextable[0xA5], "A5");
    EXPECT_STREQ(SDO::hextable[255], "FF");
    // A byte taken from a signed char still renders as its unsigned value.
    EXPECT_STREQ(SDO::hextable[static_cast<char>(0xFF)], "FF");
}

// Control codes such as NUL, ESC and DEL get bracketed names, while tab, newline, carriage return
// and printable codes map to themselves. For all 128 codes, table holds the very same pointers as
// names. SDO::PrinTable is a ready-made instance.
TEST(SDOData, PrinTableNamesEveryCode) {
    const SDO::CPrinTable table;
    const struct {
        int code;
        const char* name;
    } cases[] = {{0, "<NUL>"}, {1, "<SOH>"}, {8, "<BS>"},   {9, "\t"},  {10, "\n"},  {13, "\r"},
                 {27, "<ESC>"}, {31, "<US>"}, {32, " "},    {65, "A"},  {126, "~"},  {127, "<DEL>"}};
    for (const auto& c : cases) EXPECT_STREQ(table.table[c.code], c.name) << "code " << c.code;
    for (int code = 0; code < 128; ++code) EXPECT_EQ(table.table[code], table.names[code]);
    EXPECT_STREQ(SDO::PrinTable.table[65], "A");
}

// The library-wide invalid string reads "null", while the empty one shows the null text "(null*)"
// like any new CString.
TEST(SDOData, LibraryObjects) {
    EXPECT_STREQ(SDO::invalid.c_str(), "null");
    EXPECT_TRUE(SDO::empty.Empty());
    EXPECT_STREQ(SDO::empty.c_str(), "(null*)");
}

} // namespace
