// A script's split and join: the parts between delimiters, an empty delimiter that
// parts nothing (it once kept the script in the call for good), and a split whose
// array the script's memory cannot hold, which stops the script instead of writing
// through a refused buffer.

#include "tests/core/script/ScriptHostFixture.h"

#include "core/script/ScriptWatchdog.h"

#include <scripthelper.h>

#include <algorithm>

namespace {

struct SplitCase {
    const char* text;
    const char* delimiter;
    const char* parts; // joined with '|'
};

const SplitCase SPLITS[] = {
    {"a,b,,c", ",", "a|b||c"}, {"", ",", ""},        {",", ",", "|"},       {"abc", "", "abc"},
    {"", "", ""},              {"a--b--", "--", "a|b|"}, {"aaa", "aa", "|a"}, {"abc", "abcd", "abc"},
};

TEST_F(ScriptHostTest, SplitAndJoinPartTheTextEvenWithAnEmptyDelimiter) {
    std::string body = "void onProcess() {\n";
    for (const SplitCase& c : SPLITS)
        body += std::string("  au.print('[' + join(('") + c.text + "').split('" + c.delimiter + "'), '|') + ']');\n";
    body += "}\n";
    ASSERT_EQ(Setup(std::string(ENTRIES) + body), 0) << ::testing::PrintToString(Drain());
    Drain();
    ASSERT_EQ(host.Execute_Process(), 0);
    std::vector<std::string> expected;
    for (const SplitCase& c : SPLITS) expected.push_back(std::string(">: [") + c.parts + "]");
    EXPECT_EQ(Drain(), expected);
    host.FinalizeScript();
    AngelScript::asThreadCleanup();
}

TEST_F(ScriptHostTest, ASplitPastTheBudgetStopsTheScriptAndWritesNothingIntoItsArray) {
    host.SetMemoryBudget(size_t{16} << 20);
    // Four million parts need 128 MB of array: far past the budget and its allowance.
    ASSERT_EQ(Setup(std::string(ENTRIES) + "void onProcess() { string s; s.resize(4000000); "
                                           "array<string>@ parts = s.split('\\0'); "
                                           "au.print('parts ' + parts.length()); }\n"),
              0)
        << ::testing::PrintToString(Drain());
    Drain();
    EXPECT_EQ(host.Execute_Process(), -1);
    const auto lines = Drain();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(">: parts", 0) == 0; }), 0)
        << ::testing::PrintToString(lines);
    host.FinalizeScript();
    AngelScript::asThreadCleanup();
    EXPECT_EQ(host.MemoryInUse(), 0u);
}

// A join of two million parts takes far longer than 1 ms, however fast: it ends at the
// call's time, and the script stops there with the time line (the parts are made at
// create, which has no time budget here, in a memory budget that holds them).
TEST_F(ScriptHostTest, AJoinPastItsCallsTimeStopsTheScriptAtOnce) {
    host.SetMemoryBudget(size_t{768} << 20);
    ScriptWatchdog watchdog;
    host.SetWatchdog(&watchdog);
    host.SetCycleBudget(1'000'000);
    ASSERT_EQ(Setup("array<string> parts;\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                    "void onCreate() { string text = 'a,'; while (text.length() < 4000000) text += text; "
                    "parts = text.split(','); }\n"
                    "void onProcess() { string joined = join(parts, '--'); au.print('joined ' + joined.length()); }\n"),
              0)
        << ::testing::PrintToString(Drain());
    Drain();
    EXPECT_EQ(host.Execute_Process(), -1);
    EXPECT_EQ(Drain(), std::vector<std::string>{">: MOQ_Ornitone::Execute_Process() : ERROR: The script ran longer "
                                                "than its budget of 1 ms and was stopped."});
    host.FinalizeScript(); // before the watchdog goes
}

} // namespace
