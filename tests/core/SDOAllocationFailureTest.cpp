// What every SDO operation does when memory cannot be had.
#include "core/Data.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using SDO::CData;
using SDO::CString;

namespace {

// Every allocation after FailAllocations() fails until the test ends; strings made
// before it keep their buffers.
class SDOAllocationFailure : public ::testing::Test {
protected:
    // FailAllocations swaps in an allocator that returns nullptr for any request, so every later
    // allocation through CData::allocator fails. RestoreAllocations puts std::calloc back.
    // TearDown calls it as well, so a test that stops early cannot leave later tests without
    // memory.
    static void FailAllocations() { CData::allocator = [](std::size_t, std::size_t) -> void* { return nullptr; }; }
    static void RestoreAllocations() { CData::allocator = std::calloc; }
    void TearDown() override { RestoreAllocations(); }
};

// Each case is given a failing allocator for one change only, and the string must come through
// with its text and its length of 5 untouched.
TEST_F(SDOAllocationFailure, ChangesLeaveTheStringAsItWas) {
    const struct {
        const char* name;
        void (*change)(CString&);
    } cases[] = {
        {"TrimLeft", [](CString& s) { s.TrimLeft(); }},
        {"TrimRight", [](CString& s) { s.TrimRight(); }},
        {"Trim", [](CString& s) { s.Trim(); }},
        {"+= text", [](CString& s) { s += "more"; }},
        {"+= char", [](CString& s) { s += 'c'; }},
        {"+= int", [](CString& s) { s += 7; }},
        {"-= int", [](CString& s) { s -= 1; }},
        {"-= text", [](CString& s) { s -= "a"; }},
        {"Insert", [](CString& s) { s.Insert(1, "x"); }},
        {"Encode", [](CString& s) { s.Encode(); }},
    };
    for (const auto& c : cases) {
        // The string is built while allocations still work, so it holds a real buffer that the
        // change must leave in place.
        CString s(" a b ");
        FailAllocations();
        c.change(s);
        // The allocator is restored inside the loop so that the next round's CString can be built.
        RestoreAllocations();
        EXPECT_STREQ(s.c_str(), " a b ") << c.name;
        EXPECT_EQ(s.Length(), 5) << c.name;
    }
    // Replace is checked outside the table because it answers a result: false when memory cannot
    // be had, with the text unchanged.
    CString s("hello");
    FailAllocations();
    EXPECT_FALSE(s.Replace("l", "L", 0, true));
    EXPECT_STREQ(s.c_str(), "hello");
}

// Assignment ends empty rather than unchanged. Assigning a const char* answers 0 here, where a
// successful one answers the length. Each string is left showing the null text "(null*)" or with
// length 0.
TEST_F(SDOAllocationFailure, AssignmentLeavesTheStringEmpty) {
    CString s("old"), t("old"), u("abc");
    FailAllocations();
    EXPECT_EQ(s = static_cast<const char*>("new"), 0);
    EXPECT_STREQ(s.c_str(), "(null*)");
    t = 3.5;
    EXPECT_STREQ(t.c_str(), "(null*)");
    u.reassign(4);
    EXPECT_EQ(u.Length(), 0);
}

// The hex and colour renderings fall back to the fixed text "(out of memory)". Both XML forms
// answer the same text a bare CData gives, and SubStr and Unicode answer nullptr.
TEST_F(SDOAllocationFailure, RenderingsAnswerTheirFixedTexts) {
    CString s("ab");
    FailAllocations();
    EXPECT_STREQ(s.Hex2(), "(out of memory)");
    EXPECT_STREQ(s.Hex3(), "(out of memory)");
    EXPECT_STREQ(s.Hex4(), "(out of memory)");
    EXPECT_STREQ(s.Hex5(), "(out of memory)");
    EXPECT_STREQ(s.ColorRGB(), "(out of memory)");
    EXPECT_STREQ(s.XML(0), "<CData>\n\tundefined</CData>");
    EXPECT_STREQ(s.CData::XML(0), "<CData>\n\tundefined</CData>");
    EXPECT_EQ(s.SubStr(0, 1), nullptr);
    EXPECT_EQ(s.Unicode(), nullptr);
}

// The two-operand operators build into a separate result, so a failed allocation empties only that
// result and leaves the left operand "ab".
TEST_F(SDOAllocationFailure, TwoOperandOperatorsGiveAnEmptyResult) {
    CString s("ab");
    FailAllocations();
    EXPECT_STREQ((s + "c").c_str(), "(null*)");
    EXPECT_STREQ((s * 2).c_str(), "(null*)");
    EXPECT_STREQ(s.c_str(), "ab");
}

// Reading a file with no memory prints an error line, answers 0 and leaves the string empty rather
// than keeping "old".
TEST_F(SDOAllocationFailure, LoadingKeepsNothing) {
    moqtest::TempDir dir;
    const std::string file = dir.write("f.txt", "content").string();
    CString s("old");
    FailAllocations();
    moqtest::CaptureStdout capture;
    EXPECT_EQ(s << file.c_str(), 0);
    EXPECT_EQ(capture.finish(), "\nERROR: While reading file.");
    EXPECT_STREQ(s.c_str(), "(null*)");
}

} // namespace
