// A library call that would make far more than a script's budget allows (a length or a
// width the script names, copies made n times, copies of all it holds) stops the script
// with the budget line before it makes anything, instead of running to its end first;
// within the budget every such call gives what it always gave.

#include "tests/core/script/ScriptHostFixture.h"

#include <angelscript.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

const char* const GLOBALS = "string big;\nstring half;\nstring commas;\nstring keep;\narray<string> list;\n"
                            "array<string>@ copies;\narray<array<int>> nested;\narray<array<int>>@ made;\n"
                            "array<string>@ parts;\ndictionary many;\ndictionary@ copied;\n";
// What each case starts from, 10 MB of the 16: 1 MB in `big`, 4 MB in `half`, 1 MB of
// commas, four entries of 1 MB in `many` (each with its terminator just fills a block
// of the render thread's pool, whose blocks are powers of two).
const char* const CREATE =
    "void onCreate() { big.resize(1048575); half.resize(4194303);\n"
    "  commas = ','; while (commas.length() < 524288) commas += commas; commas += commas.substr(1);\n"
    "  for (int i = 0; i < 4; i++) many.set('' + i, big); }\n";

struct PastTheBudget {
    const char* name;
    const char* statement;
};

const PastTheBudget PAST_THE_BUDGET[] = {
    {"StringResize", "keep.resize(4000000000);"},
    {"FormatIntWidth", "keep = formatInt(1, '', 4000000000);"},
    {"FormatUIntWidth", "keep = formatUInt(1, '0', 4000000000);"},
    {"FormatFloatWidth", "keep = formatFloat(1.5, '', 4000000000, 2);"},
    {"FormatFloatPrecision", "keep = formatFloat(1.5, '', 0, 300000000);"},
    {"ArrayOfCopies", "@copies = array<string>(100000, big);"},
    {"ArrayOfArrays", "@made = array<array<int>>(30000000);"},
    {"ArrayResizedToObjects", "nested.resize(30000000);"},
    {"ArrayInsertedIntoItself", "list.insertLast(big); for (int i = 0; i < 64; i++) list.insertAt(0, list);"},
    {"ArrayAssigned", "list = array<string>(4, big); array<string> again; again = list;"},
    {"ArrayElementsInsertedOneByOne", "for (int i = 0; i < 100000; i++) list.insertLast(big);"},
    {"DictionaryCopied", "dictionary d = many; @copied = dictionary(); copied = many;"},
    {"DictionaryHoldingACopy", "many.set('list', array<string>(4, big));"},
    {"DictionaryKeyIndexed", "many[half + 'x'] = 1;"},
    {"DictionaryKeySet", "many.set(half + 'y', 2);"},
    {"JoinRepeatingItsDelimiter", "keep = join(array<string>(100000), big);"},
    {"SplitIntoManyParts", "@parts = commas.split(',');"},
    {"TextAddedToItself", "keep = half + half + half;"},
    {"TextAppendedToItself", "keep = half; keep += half; keep += half;"},
    {"TextPlusNumber", "keep = half; for (int i = 0; i < 3; i++) keep = keep + half + 1;"},
    {"Substrings", "for (int i = 0; i < 3; i++) list.insertLast(half.substr(1));"},
    {"TextInserted", "keep = half; keep.insert(0, half); keep.insert(1, half);"},
};

class BoundedCallPastTheBudget : public ScriptHostTest, public ::testing::WithParamInterface<PastTheBudget> {};

TEST_P(BoundedCallPastTheBudget, StopsTheScriptBeforeMakingIt) {
    host.SetMemoryBudget(BUDGET);
    const std::string source = std::string(EVENT_ENTRIES) + GLOBALS + CREATE + "void onProcess() { " + GetParam().statement +
                               " au.print('went on'); }\n";
    ASSERT_EQ(Setup(source), 0) << ::testing::PrintToString(Drain());
    Drain();
    ExpectProcessStoppedByTheMemoryBudget(16);
    // The call that would have gone past the limit made nothing: what the script holds
    // stays within its budget (the call once ran to its end first, gigabytes for some).
    EXPECT_LE(host.MemoryInUse(), BUDGET);

    ExpectTornDownWholeAndTheNextScriptRuns();
}

INSTANTIATE_TEST_SUITE_P(Calls, BoundedCallPastTheBudget, ::testing::ValuesIn(PAST_THE_BUDGET),
                         [](const auto& info) { return std::string(info.param.name); });

// The format functions print into a buffer whose size they sum in 32 bits: a width and
// precision whose sum would wrap are refused with an exception, whatever the budget,
// instead of being printed past a buffer of a few bytes.
TEST_F(ScriptHostTest, AFormatBufferPastFourGigabytesIsRefused) {
    host.SetMemoryBudget(size_t{8} << 30);
    for (const char* call : {"formatFloat(1e300, '', 0, 4294967248)", "formatFloat(1e300, '', 4294967000, 4000)",
                             "formatInt(1, 'l', 4294967266)", "formatUInt(1, 'l', 4294967290)"}) {
        SCOPED_TRACE(call);
        ASSERT_EQ(Setup(std::string(EVENT_ENTRIES) + "string keep;\nvoid onCreate() {}\nvoid onProcess() { keep = " + call +
                        "; au.print('went on ' + keep.length()); }\n"),
                  0);
        Drain();
        EXPECT_EQ(host.Execute_Process(), -1);
        const auto lines = Drain();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("The width and precision asked of the format function are too large.") != std::string::npos;
        })) << ::testing::PrintToString(lines);
        for (const std::string& line : lines) EXPECT_EQ(line.find("went on"), std::string::npos);
    }
}

// A line or a read as long as the script's budget allows no more is not read: the script
// stops before the file's text comes in.
TEST_F(ScriptHostTest, LongReadsFromAFileStopTheScriptBeforeReading) {
    host.SetMemoryBudget(BUDGET);
    const std::string path = Script(std::string(size_t{10} << 20, 'x') + "\nshort\n", "long-line.txt");
    for (const char* read : {"keep = f.readLine();", "keep = f.readString(12000000);"}) {
        SCOPED_TRACE(read);
        ASSERT_EQ(Setup(std::string(EVENT_ENTRIES) + GLOBALS + CREATE + "void onProcess() { file f; f.open('" + path +
                        "', 'r'); " + read + " au.print('went on'); }\n"),
                  0);
        Drain();
        EXPECT_EQ(host.Execute_Process(), -1);
        EXPECT_EQ(Drain(), std::vector<std::string>{">: MOQ_Ornitone::Execute_Process() : ERROR: The script used more "
                                                    "than its memory budget of 16 MB and was stopped."});
        EXPECT_LE(host.MemoryInUse(), BUDGET);
    }
    // Within the budget lines read as they always did, longer than the add-on's chunks
    // of 255 characters or not, each with its end.
    const std::string lines = Script(std::string(300, 'y') + "\nshort\nlast", "lines.txt");
    ASSERT_EQ(Setup(std::string(EVENT_ENTRIES) + "void onCreate() {}\nint onProcess() { file f; f.open('" + lines +
                    "', 'r'); string first = f.readLine(); string second = f.readLine(); string third = f.readLine(); "
                    "return first.length() == 301 && second == 'short\\n' && third == 'last' ? 1 : 0; }\n"),
              0);
    EXPECT_EQ(host.Execute_Process(), 1);
}

// A folder's listing as large as the budget allows no more stops the script before the
// names past it come in; a small one lists every name.
TEST_F(ScriptHostTest, AFolderListingStopsAtTheBudget) {
    const std::string name(200, 'n');
    const auto folder = dir.path() / "many";
    std::filesystem::create_directory(folder);
    for (int i = 0; i < 4000; ++i) std::ofstream(folder / (name + std::to_string(i)));
    const std::string list = std::string(EVENT_ENTRIES) +
                             "array<string>@ names;\nvoid onCreate() {}\nint onProcess() { "
                             "filesystem fs; fs.changeCurrentPath('" +
                             folder.string() + "'); @names = fs.getFiles(); return int(names.length()); }\n";
    // 4000 names of 200 letters and more: over 1 MB as the host holds them.
    host.SetMemoryBudget(size_t{1} << 20);
    ASSERT_EQ(Setup(list), 0);
    Drain();
    ExpectProcessStoppedByTheMemoryBudget(1);
    EXPECT_LE(host.MemoryInUse(), size_t{1} << 20);
    host.SetMemoryBudget(BUDGET);
    ASSERT_EQ(Setup(list), 0);
    EXPECT_EQ(host.Execute_Process(), 4000);
}

// The same calls within the budget: each result as the script library describes it.
TEST_F(ScriptHostTest, BoundedCallsWithinTheBudgetGiveTheirResults) {
    host.SetMemoryBudget(BUDGET);
    const std::vector<const char*> checks = {
        "string s = 'ab'; s.resize(5); check(s.length() == 5 && s[4] == 0 && s.substr(0, 2) == 'ab', 'resize');",
        "check(formatInt(7, '0', 5) == '00007', 'formatInt');",
        "check(formatUInt(255, 'H', 4) == '  FF', 'formatUInt');",
        "check(formatFloat(1.5, '', 7, 2) == '   1.50', 'formatFloat');",
        "array<string> a(3, 'abcdefghijklmnopqrstuvwxyz'); check(a.length() == 3 && a[2] == "
        "'abcdefghijklmnopqrstuvwxyz', 'array of copies');",
        "array<array<int>> b(4); b[3].insertLast(9); check(b.length() == 4 && b[0].length() == 0 && b[3][0] == 9, "
        "'array of arrays');",
        "array<array<int>> c; c.resize(2); c.resize(5); check(c.length() == 5, 'resize of arrays');",
        "array<string> d = {'x', 'y'}; d.insertAt(1, d); check(d.length() == 4 && d[0] == 'x' && d[1] == 'x' && d[2] "
        "== 'y' && d[3] == 'y', 'insert into itself');",
        "array<string> e = {'p'}; array<string> f = {'q', 'r'}; e = f; check(e.length() == 2 && e[1] == 'r', 'array "
        "assignment');",
        "dictionary g; g.set('k', 'value of k'); g.set('n', 3); dictionary h = g; string v; h.get('k', v); "
        "check(h.getSize() == 2 && v == 'value of k' && h.getKeys().length() == 2, 'dictionary copy');",
        "dictionary i; i['a'] = array<int>(3); array<int> got = cast<array<int>>(i['a']); check(got.length() == 3, "
        "'dictionary value');",
        "dictionary j; j['a'] = 1; j['a'] = 2; j.set('b', 3.5); j.set('b', int64(4)); int64 a; int64 b; "
        "check(j.getSize() == 2 && j.get('a', a) && a == 2 && j.get('b', b) && b == 4, 'dictionary keys');",
        "check(join(array<string> = {'x', 'y', 'z'}, '--') == 'x--y--z', 'join');",
        "array<string>@ p = 'a,,b'.split(','); check(p.length() == 3 && p[1] == '' && p[2] == 'b', 'split');",
        "string t = 'ab'; t += 'cd'; t += 5; t.insert(1, '-'); check(t == 'a-bcd5' && t + 2.5 == 'a-bcd52.5' && true + "
        "t == 'truea-bcd5' && t.substr(2, 3) == 'bcd', 'text');",
    };
    ExpectChecksPass(checks);
    EXPECT_FALSE(host.OutOfMemory());
}

} // namespace
