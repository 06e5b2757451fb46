// The script's string searches: the same results as the standard library's for every
// text, part and start (texts of few letters, with repeats, where the cuts and skips of
// a linear search go wrong first), and the add-on's results through a script.

#include "core/script/ScriptTextSearch.h"
#include "core/script/ScriptWatchdog.h"
#include "tests/core/script/ScriptHostFixture.h"

#include <random>
#include <string>
#include <string_view>

namespace {

// A text of `length` letters of the first `letters` of the alphabet; every other one
// repeats a short unit, as a periodic part does.
std::string randomText(std::mt19937& random, std::size_t length, int letters, const std::string& unit) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text += unit.empty() ? static_cast<char>('a' + random() % letters) : unit[i % unit.size()];
    return text;
}

TEST(ScriptTextSearch, GivesTheStandardResultsForEveryTextPartAndStart) {
    std::mt19937 random(65);
    for (int round = 0; round < 40000; ++round) {
        const int letters = 1 + static_cast<int>(random() % 3);
        std::string unit;
        if (round % 3 == 0) unit = randomText(random, 1 + random() % 3, letters, "");
        const std::string text = randomText(random, random() % 40, letters, unit);
        std::string part = randomText(random, random() % 12, letters, unit);
        if (!part.empty() && round % 2 == 0) part[random() % part.size()] = static_cast<char>('a' + random() % letters);
        const std::size_t start = round % 7 == 0 ? std::string_view::npos : random() % 45;
        const std::string_view t(text), p(part);
        SCOPED_TRACE("text '" + text + "' part '" + part + "' start " + std::to_string(start));
        ASSERT_EQ(scripttext::find(t, p, start), t.find(p, start));
        ASSERT_EQ(scripttext::findLast(t, p, start), t.rfind(p, start));
        ASSERT_EQ(scripttext::findFirstOf(t, p, start), t.find_first_of(p, start));
        ASSERT_EQ(scripttext::findFirstNotOf(t, p, start), t.find_first_not_of(p, start));
        ASSERT_EQ(scripttext::findLastOf(t, p, start), t.find_last_of(p, start));
        ASSERT_EQ(scripttext::findLastNotOf(t, p, start), t.find_last_not_of(p, start));
    }
}

// A search asked to stop ends with nothing found, whichever way it searches; one whose
// time never runs out finds what is there. The text nearly matches at every place.
TEST(ScriptTextSearch, StopsWhenItsTimeIsOver) {
    const std::string text(std::size_t{1} << 20, 'a');
    const std::string atEnd = text.substr(0, 1000) + "b", atStart = "b" + text.substr(0, 1000);
    const std::string longer = text + "b", earlier = "b" + text, otherLast = text + "c", otherFirst = "c" + text;
    const std::string set(1000, 'b');
    const std::string notSet = set + "a";
    static int asked;
    const scripttext::Overdue always = [] { ++asked; return true; };
    const scripttext::Overdue never = [] { ++asked; return false; };
    for (const scripttext::Overdue overdue : {always, never}) {
        const bool stops = overdue == always;
        SCOPED_TRACE(stops ? "stops" : "goes on");
        asked = 0;
        EXPECT_EQ(scripttext::find(longer, atEnd, 0, overdue), stops ? scripttext::npos : text.size() - 1000);
        EXPECT_EQ(scripttext::findLast(earlier, atStart, scripttext::npos, overdue), stops ? scripttext::npos : 0u);
        EXPECT_EQ(scripttext::findFirstOf(longer, set, 0, overdue), stops ? scripttext::npos : text.size());
        EXPECT_EQ(scripttext::findLastOf(earlier, set, scripttext::npos, overdue), stops ? scripttext::npos : 0u);
        EXPECT_EQ(scripttext::findFirstNotOf(otherLast, notSet, 0, overdue), stops ? scripttext::npos : text.size());
        EXPECT_EQ(scripttext::findLastNotOf(otherFirst, notSet, scripttext::npos, overdue),
                  stops ? scripttext::npos : 0u);
        EXPECT_GT(asked, 0);
    }
}

// Starts as the add-on takes them (a negative start of the backward searches is the
// end), and -1 for nothing found.
TEST_F(ScriptHostTest, StringSearchesGiveTheAddOnsResults) {
    ExpectChecksPass({
        "check('abcabc'.findFirst('bc') == 1 && 'abcabc'.findFirst('bc', 2) == 4, 'findFirst');",
        "check('abcabc'.findFirst('x') == -1 && 'abc'.findFirst('', 3) == 3 && 'abc'.findFirst('', 4) == -1, "
        "'findFirst none');",
        "check('abcabc'.findLast('bc') == 4 && 'abcabc'.findLast('bc', 3) == 1 && 'abc'.findLast('abcd') == -1, "
        "'findLast');",
        "check('abcabc'.findFirstOf('cb', 3) == 4 && 'abc'.findFirstOf('') == -1, 'findFirstOf');",
        "check('aab'.findFirstNotOf('a') == 2 && 'aa'.findFirstNotOf('a') == -1, 'findFirstNotOf');",
        "check('abcabc'.findLastOf('ab') == 4 && 'abcabc'.findLastOf('ab', 2) == 1, 'findLastOf');",
        "check('abb'.findLastNotOf('b') == 0 && ''.findLastNotOf('b') == -1, 'findLastNotOf');",
    });
}

// A search still running when its call's time is up ends there, and the script stops
// at once with the time line: it never goes on with what the search did not find.
TEST_F(ScriptHostTest, ASearchPastItsCallsTimeStopsTheScriptAtOnce) {
    ScriptWatchdog watchdog;
    host.SetWatchdog(&watchdog);
    host.SetCycleBudget(1'000'000); // far less than 16 MB of text take, however fast
    ASSERT_EQ(Setup("string text = 'a', part;\n"
                    "void onCreate() { while (text.length() < 16777216) text += text; part = text.substr(0, 1000) + 'b'; }\n"
                    "void onProcess() { int at = text.findFirst(part); au.print('found ' + at); }\n"),
              0);
    Drain();
    EXPECT_EQ(host.Execute_Process(), -1);
    EXPECT_EQ(Drain(), std::vector<std::string>{">: MOQ_Ornitone::Execute_Process() : ERROR: The script ran longer "
                                                "than its budget of 1 ms and was stopped."});
    host.FinalizeScript(); // before the watchdog goes
}

} // namespace
