// The script host: set-up results and their lines, entry functions, pragmas,
// exceptions and the configuration scripts compile against.

#include "platform/foundation/BoundedFile.h"
#include "tests/core/script/ScriptHostFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

using moqtest::CaptureStdout;

namespace {

const char* const SETUP_FAILED = ">: MOQ_Ornitone::SetupScript() : ERROR while compiling the script.";

struct SetupCase {
    const char* name;
    const char* source; // null: no file at all
    int expected;
    bool built; // a build failure adds the set-up line and leaves no engine
    std::vector<std::string> lines; // "%s" stands for the script path
};

std::string WithPath(std::string line, const std::string& path) {
    for (auto at = line.find("%s"); at != std::string::npos; at = line.find("%s", at + path.size()))
        line.replace(at, 2, path);
    return line;
}

} // namespace

class SetupTest : public ScriptHostTest, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(SetupTest, ResultAndLines) {
    const SetupCase& c = GetParam();
    const std::string path = c.source ? Script(c.source) : (dir.path() / "missing.as").string();
    CaptureStdout out;
    EXPECT_EQ(host.SetupScript(path.c_str()), c.expected);
    const std::string printed = out.finish();
    const auto lines = Drain();
    for (const std::string& expected : c.lines) {
        const std::string line = WithPath(expected, path);
        EXPECT_TRUE(Contains(lines, line)) << "missing line: " << line << "\nqueue:\n"
                                           << ::testing::PrintToString(lines);
        EXPECT_NE(printed.find(line.substr(3)), std::string::npos) << "not on stdout: " << line;
    }
    EXPECT_EQ(Contains(lines, SETUP_FAILED), !c.built);
    EXPECT_EQ(host.HasEngine(), c.built);
}

INSTANTIATE_TEST_SUITE_P(
    ScriptHost, SetupTest,
    ::testing::Values(
        SetupCase{"MissingFile", nullptr, -1, false,
                  {">: compiler: ERR : %s (0/0) The file '%s' could not be opened: No such file or directory."}},
        SetupCase{"CompileError", "void onCreate() {\n  int x = ;\n}\n", -1, false,
                  {">: compiler: INFO: %s (1/1) Compiling void onCreate()",
                   ">: compiler: ERR : %s (2/11) Expected expression value",
                   ">: compiler: ERR : %s (0/0) Script failed to build"}},
        SetupCase{"WarningStillBuilds", "void onCreate() { int8 a = 1000; }\n", 0, true,
                  {">: compiler: WARN: %s (1/28) Value is too large for data type"}},
        SetupCase{"VoidCreate", "void onCreate() {}\n", 0, true, {}},
        SetupCase{"IntCreateZero", "int onCreate() { return 0; }\n", 0, true, {}},
        SetupCase{"IntCreateSeven", "int onCreate() { return 7; }\n", 7, true, {}},
        SetupCase{"NoCreate", "void onProcess() {}\n", -1, true,
                  {">: MOQ_Ornitone::Execute_Create() : ERROR: Cannot find 'int onCreate()' or 'void onCreate()'."}},
        SetupCase{"DefaultArrayRefused", "void onCreate() { int[] a; }\n", -1, false,
                  {">: compiler: ERR : %s (1/22) The application doesn't support the default array type."}},
        SetupCase{"TemplateArrayAccepted", "void onCreate() { array<int> a = {1, 2}; }\n", 0, true, {}},
        SetupCase{"AudioEngineValueRefused", "void onCreate() { AudioEngine x; }\n", -1, false, {}},
        SetupCase{"ParameterMinIsReadOnly", "void onCreate() { au.getParameters()[0].min = 1; }\n", -1, false, {}},
        SetupCase{"PragmaDebug", "#pragma debug\nvoid onCreate() {}\n", 0, true, {}},
        SetupCase{"PragmaDebugWithComment", "#pragma debug // trace\nvoid onCreate() {}\n", 0, true, {}},
        SetupCase{"PragmaOtherWord", "#pragma optimise\nvoid onCreate() {}\n", -1, false,
                  {">: compiler: ERR : %s (0/0) Invalid #pragma directive"}},
        SetupCase{"PragmaTwoWords", "#pragma debug more\nvoid onCreate() {}\n", -1, false,
                  {">: compiler: ERR : %s (0/0) Invalid #pragma directive"}},
        // A default argument that does not compile, where the compiler makes a value of
        // the class without arguments: the line of the declaration that makes it.
        SetupCase{"DefaultArgTypoGlobal", "class D { int v; D(int a = nosuch) { v = a; } }\nD d;\nvoid onCreate() {}\n", -1, false,
                  {">: compiler: ERR : default arg (1/1) No matching symbol 'nosuch'",
                   ">: compiler: ERR : %s (2/3) Failed while compiling default arg for parameter 0 in function 'D@ D(int = nosuch)'",
                   ">: compiler: ERR : %s (0/0) Script failed to build"}},
        SetupCase{"DefaultArgTypoMember", "class D { int v; D(int a = nosuch) { v = a; } }\nclass H {\n  D d;\n}\nvoid onCreate() {}\n", -1, false,
                  {">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 0 in function 'D@ D(int = nosuch)'"}},
        SetupCase{"DefaultArgTypoLocal", "class D { int v; D(int a = nosuch) { v = a; } }\nvoid onCreate() {\n  D d;\n}\n", -1, false,
                  {">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 0 in function 'D@ D(int = nosuch)'"}},
        SetupCase{"DefaultArgTypoConstructed", "class D { int v; D(int a = nosuch) { v = a; } }\nvoid onCreate() {\n  D e = D();\n}\n", -1, false,
                  {">: compiler: ERR : %s (3/9) Failed while compiling default arg for parameter 0 in function 'D@ D(int = nosuch)'",
                   ">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 0 in function 'D@ D(int = nosuch)'"}},
        SetupCase{"DefaultArgTypoCopyNeverCalled", "class D { int v; D(int a = nosuch) { v = a; } }\nvoid never(const D &in d) {\n  D e = d;\n}\nvoid onCreate() {}\n", -1, false,
                  {">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 0 in function 'D@ D(int = nosuch)'"}},
        SetupCase{"DefaultArgStringTypo", "class D { string s; D(string a = nosuch + 'x') { s = a; } }\nvoid onCreate() {\n  D d;\n}\n", -1, false,
                  {">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 0 in function 'D@ D(string = nosuch + 'x')'"}},
        SetupCase{"DefaultArgCallTypo", "class D { int v; D(int a = nosuch()) { v = a; } }\nvoid onCreate() {\n  D d;\n}\n", -1, false,
                  {">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 0 in function 'D@ D(int = nosuch ( ))'"}},
        SetupCase{"DefaultArgWrongType", "class D { int v; D(int a = \"x\") { v = a; } }\nvoid onCreate() {\n  D d;\n}\n", -1, false,
                  {">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 0 in function 'D@ D(int = \"x\")'"}},
        SetupCase{"DefaultArgTypoSecondOfTwo", "class D { int v; D(int a = 1, int b = nosuch) { v = a + b; } }\nvoid onCreate() {\n  D d;\n}\n", -1, false,
                  {">: compiler: ERR : %s (3/5) Failed while compiling default arg for parameter 1 in function 'D@ D(int = 1, int = nosuch)'"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A FIFO would block the build for ever, a folder cannot be read and a file over
// the script limit is refused unread: as the script itself and as an include.
TEST_F(ScriptHostTest, OnlyRegularFilesWithinTheLimitAreRead) {
    const std::string fifo = (dir.path() / "pipe.as").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir.path() / "folder.as").string();
    std::filesystem::create_directory(folder);
    // Sparse: one byte over the limit takes no room on disk.
    const std::string big = Script("", "big.as");
    ASSERT_EQ(::truncate(big.c_str(), foundation::readlimit::SCRIPT + 1), 0);
    const std::string includesFifo = Script("#include \"pipe.as\"\nvoid onCreate() {}\n", "a.as");
    const std::string includesFolder = Script("#include \"folder.as\"\nvoid onCreate() {}\n", "b.as");
    const std::string includesBig = Script("#include \"big.as\"\nvoid onCreate() {}\n", "c.as");
    const auto unopenable = [](const std::string& path) {
        return "The file '" + path + "' could not be opened: it is not a regular file.";
    };
    const auto folderLine = [](const std::string& path) {
        return "The file '" + path + "' could not be opened: it is a folder.";
    };
    const auto tooLarge = [](const std::string& path) {
        return "The file '" + path + "' was not read: it is larger than 1 MB.";
    };
    const struct {
        std::string script, line;
    } cases[] = {{fifo, unopenable(fifo)},           {folder, folderLine(folder)},
                 {includesFifo, unopenable(fifo)},   {includesFolder, folderLine(folder)},
                 {big, tooLarge(big)},               {includesBig, tooLarge(big)}};
    for (const auto& c : cases) {
        CaptureStdout out;
        EXPECT_EQ(host.SetupScript(c.script.c_str()), -1) << c.script;
        out.finish();
        const auto lines = Drain();
        const bool refused = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.line) != std::string::npos;
        });
        EXPECT_TRUE(refused) << c.script << "\n" << ::testing::PrintToString(lines);
        EXPECT_FALSE(host.HasEngine());
    }
}

TEST_F(ScriptHostTest, CompilerMessageGoesToStdoutInBothFormats) {
    const std::string path = Script("void onCreate() {\n  int x = ;\n}\n");
    CaptureStdout out;
    host.SetupScript(path.c_str());
    const std::string printed = out.finish();
    EXPECT_NE(printed.find("compiler: " + path + " (2, 11) : ERR  : Expected expression value\n"), std::string::npos)
        << printed;
    // The built line reaches stdout twice: once from the callback, once from the print.
    const std::string line = "compiler: ERR : " + path + " (2/11) Expected expression value";
    const auto first = printed.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(printed.find(line, first + line.size()), std::string::npos);
    EXPECT_EQ(host.LastErrorRow(), 0); // the final "Script failed to build" error is at (0, 0)
}

TEST_F(ScriptHostTest, EntryFunctionsInVoidAndIntForms) {
    ASSERT_EQ(Setup("void onCreate() {}\n"
                    "int onMIDIEvents() { return 3; }\n"
                    "void onProcess() { au.print('process'); }\n"),
              0);
    Drain();
    CaptureStdout out;
    EXPECT_EQ(host.Execute_MIDIEvents(), 3);
    EXPECT_EQ(host.Execute_ParameterEvents(), -1);
    EXPECT_EQ(host.Execute_Process(), 0);
    out.finish();
    EXPECT_EQ(Drain(), (std::vector<std::string>{
                           ">: MOQ_Ornitone::Execute_ParameterEvents() : ERROR: The required function "
                           "'int/void onParameterEvents()' was not found.",
                           ">: process"}));
}

TEST_F(ScriptHostTest, MissingEntryFunctionsAreReportedEveryCycle) {
    ASSERT_EQ(Setup("void onCreate() {}\n"), 0);
    Drain();
    CaptureStdout out;
    for (int cycle = 0; cycle < 2; ++cycle) {
        EXPECT_EQ(host.Execute_MIDIEvents(), -1);
        EXPECT_EQ(host.Execute_ParameterEvents(), -1);
        EXPECT_EQ(host.Execute_Process(), -1);
    }
    out.finish();
    const std::vector<std::string> cycle = {
        ">: MOQ_Ornitone::Execute_MIDIEvents() : ERROR: The required function 'int/void onMIDIEvents()' was not found.",
        ">: MOQ_Ornitone::Execute_ParameterEvents() : ERROR: The required function 'int/void onParameterEvents()' "
        "was not found.",
        ">: MOQ_Ornitone::Execute_Process() : ERROR: The required function 'int/void onProcess()' was not found."};
    std::vector<std::string> expected = cycle;
    expected.insert(expected.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(Drain(), expected);
}

TEST_F(ScriptHostTest, EntryCallsWithoutScriptFail) {
    EXPECT_EQ(host.Execute_Create(), -1);
    EXPECT_EQ(host.Execute_Process(), -1);
    EXPECT_EQ(host.PopPrintedString(), nullptr);
}

TEST_F(ScriptHostTest, ExceptionInProcessIsReportedWithCallStack) {
    ASSERT_EQ(Setup("void onCreate() {}\n"
                    "void fail() {\n"
                    "  array<int> a;\n"
                    "  a[3] = 1;\n"
                    "}\n"
                    "int onProcess() {\n"
                    "  fail();\n"
                    "  return 0;\n"
                    "}\n"),
              0);
    Drain();
    CaptureStdout out;
    EXPECT_EQ(host.Execute_Process(), -1);
    const std::string printed = out.finish();
    const auto lines = Drain();
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], ">: MOQ_Ornitone::Execute_Process() : ERROR: The script failed with an exception.");
    EXPECT_NE(lines[1].find("Index out of bounds"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("void fail()"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("int onProcess()"), std::string::npos) << "call stack missing: " << lines[1];
    EXPECT_NE(printed.find(lines[1].substr(3)), std::string::npos);
    // The context went back to the pool in a usable state: the next call fails the same way.
    EXPECT_EQ(host.Execute_Process(), -1);
}

TEST_F(ScriptHostTest, ExceptionInCreateDescribesOnStdoutOnly) {
    CaptureStdout out;
    EXPECT_EQ(Setup("void onCreate() { array<int> a; a[0] = 1; }\n"), -1);
    const std::string printed = out.finish();
    const auto lines = Drain();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         ">: MOQ_Ornitone::Execute_Create() : ERROR: The script failed with an exception."}));
    EXPECT_NE(printed.find("MOQ_Ornitone::Execute_Create()\n"), std::string::npos);
    EXPECT_NE(printed.find("Index out of bounds"), std::string::npos) << printed;
}

TEST_F(ScriptHostTest, GlobalsAreInitialisedByTheCreateCall) {
    // The initialiser prints, so its line shows when it runs.
    ASSERT_EQ(Setup("int init() { au.print('init'); return 5; }\n"
                    "int g = init();\n"
                    "int onCreate() { return g - 5; }\n"
                    "int onProcess() { g++; return g; }\n"),
              0);
    EXPECT_EQ(Drain(), std::vector<std::string>{">: init"});
    EXPECT_EQ(host.Execute_Process(), 6);
    EXPECT_EQ(host.Execute_Create(), 0); // resets the globals
    EXPECT_EQ(host.Execute_Process(), 6);
}

TEST_F(ScriptHostTest, PragmaDebugIsRemembered) {
    EXPECT_FALSE(host.IsDebugRequested());
    ASSERT_EQ(Setup("#pragma debug\nvoid onCreate() {}\n"), 0);
    EXPECT_TRUE(host.IsDebugRequested());
}

TEST_F(ScriptHostTest, IncludedFilesAreBuiltIn) {
    Script("int helper() { return 4; }\n", "lib/helper.as");
    EXPECT_EQ(Setup("#include \"lib/helper.as\"\nint onCreate() { return helper(); }\n"), 4);
}

// The compiler gets each CR, CRLF and line or paragraph separator as one line break,
// in the script and its includes: a `//` comment ends with its line, and rows are the
// editor's rows. The files stay as they were written.
TEST_F(ScriptHostTest, EveryKindOfLineBreakBuildsWithTheEditorsRows) {
    const struct {
        const char* name;
        std::vector<std::string> breaks; // used in turn, one per line
    } kinds[] = {{"LF", {"\n"}},
                 {"CR", {"\r"}},
                 {"CRLF", {"\r\n"}},
                 {"U+2028", {"\xE2\x80\xA8"}},
                 {"U+2029", {"\xE2\x80\xA9"}},
                 {"mixed", {"\r", "\xE2\x80\xA8\n", "\r\n", "\xE2\x80\xA9", "\n", "\r\r\n"}}};
    const auto join = [](const std::vector<std::string>& lines, const std::vector<std::string>& breaks) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + breaks[i % breaks.size()];
        return text;
    };
    // The row of each line, as an editor that takes CR, LF, CRLF and each separator for one break counts them.
    const auto rowOf = [](const std::vector<std::string>& breaks, std::size_t line) {
        std::size_t row = 1;
        for (std::size_t i = 0; i < line; ++i)
            row += breaks[i % breaks.size()] == "\r\r\n" || breaks[i % breaks.size()] == "\xE2\x80\xA8\n" ? 2 : 1;
        return std::to_string(row);
    };
    for (const auto& kind : kinds) {
        const auto include = [&](const std::string& value) {
            return join({"// the helper, whose comment ends here", "int helper() {", "  return " + value + ";", "}"},
                         kind.breaks);
        };
        const auto script = [&](const std::string& value) {
            return join({"#include \"helper.as\"", "// onCreate returns the helper's value", "int base = 3; // a start",
                         "int onCreate() {", "  return base + " + value + ";", "}"},
                        kind.breaks);
        };
        const std::string includeText = include("4");
        const std::string includePath = Script(includeText, "helper.as");
        const std::string scriptText = script("helper()");
        EXPECT_EQ(Setup(scriptText), 7) << kind.name << ::testing::PrintToString(Drain());
        EXPECT_EQ(moqtest::readFile(dir.path() / "test.as"), scriptText) << kind.name;
        EXPECT_EQ(moqtest::readFile(includePath), includeText) << kind.name;

        Script(include("nosuch"), "helper.as");
        const std::string path = Script(script("alsoNot"));
        CaptureStdout out;
        EXPECT_EQ(host.SetupScript(path.c_str()), -1) << kind.name;
        out.finish();
        const auto lines = Drain();
        for (const std::string& line :
             {">: compiler: ERR : " + includePath + " (" + rowOf(kind.breaks, 2) + "/10) No matching symbol 'nosuch'",
              ">: compiler: ERR : " + path + " (" + rowOf(kind.breaks, 4) + "/17) No matching symbol 'alsoNot'"})
            EXPECT_TRUE(Contains(lines, line)) << kind.name << ": " << line << "\n" << ::testing::PrintToString(lines);
    }
}

TEST_F(ScriptHostTest, ReloadStartsFromANewEngine) {
    ASSERT_EQ(Setup("int n = 0;\nvoid onCreate() {}\nint onProcess() { return ++n; }\n"), 0);
    EXPECT_EQ(host.Execute_Process(), 1);
    EXPECT_EQ(host.Execute_Process(), 2);
    ASSERT_EQ(Setup("int n = 10;\nvoid onCreate() {}\nint onProcess() { return ++n; }\n"), 0);
    EXPECT_EQ(host.Execute_Process(), 11);
    host.FinalizeScript();
    EXPECT_FALSE(host.HasEngine());
    EXPECT_EQ(host.Execute_Process(), -1);
}

// The library runs script code of its own accord: global initialisers at create,
// destructors when globals are made again and while the script comes down. Code there
// that never ends, or makes memory without end, is stopped like an entry call's, and
// create and unload finish.
TEST_F(ScriptHostTest, ScriptCodeTheLibraryRunsIsHeldToTheBudgets) {
    host.SetCreateBudget(100'000'000);
    host.SetMemoryBudget(size_t{16} << 20);
    const char* const destructors[] = {
        "au.print('bye'); while (true) {}",
        "au.print('bye'); array<string> keep; string s = 'x'; while (true) { s += s; keep.insertLast(s); }",
    };
    for (const char* destructor : destructors) {
        SCOPED_TRACE(destructor);
        ASSERT_EQ(Setup(std::string("class Lasting { ~Lasting() { ") + destructor +
                        " } }\nLasting kept;\narray<Lasting@> many(3, Lasting());\nvoid onCreate() {}\n"),
                  0);
        Drain();
        // Made again: the old globals' destructors run first.
        EXPECT_EQ(host.Execute_Create(), -1);
        const auto lines = Drain();
        EXPECT_TRUE(Contains(lines, ">: bye")) << ::testing::PrintToString(lines);
        host.FinalizeScript();
        EXPECT_FALSE(host.HasEngine());
        EXPECT_EQ(host.MemoryInUse(), 0u);
    }
    // An initialiser that never ends stops the create with the time line.
    EXPECT_EQ(Setup("int f() { while (true) {} return 1; }\nint g = f();\nvoid onCreate() {}\n"), -1);
    EXPECT_TRUE(Contains(Drain(), ">: MOQ_Ornitone::Execute_Create() : ERROR: The script ran longer than its budget of "
                                  "100 ms and was stopped."));
}

// A script is unloaded with its objects' destructors held to the create call's time,
// however many objects there are (from 4,096 collected objects on, the references
// among them are released first, on a path of its own), and a destructor stopped
// there says so. Items hold no handles: the library does not collect them, and each
// is destroyed as the node that holds it lets go of it.
TEST_F(ScriptHostTest, DestructorsStoppedWhileUnloadingAreHeldToTheTimeAndSaySo) {
    // The objects are made with time to spare however loaded the machine; the unload,
    // whose destructors never end, gets 100 ms.
    constexpr int64_t MAKING = 60'000'000'000, UNLOADING = 100'000'000;
    const char* const classes[] = {
        "class Node { Node@ next; ~Node() { while (true) {} } }\n",
        "class Item { ~Item() { while (true) {} } }\nclass Node { Node@ next; Item@ item = Item(); }\n",
    };
    for (const char* declarations : classes)
        for (const int nodes : {100, 5000}) {
            SCOPED_TRACE(std::string(declarations) + std::to_string(nodes));
            host.SetCreateBudget(MAKING);
            ASSERT_EQ(Setup(std::string(declarations) + "Node@ head;\nvoid onCreate() { for (int i = 0; i < " +
                            std::to_string(nodes) + "; ++i) { Node n; @n.next = head; @head = n; } }\n"),
                      0);
            Drain();
            host.SetCreateBudget(UNLOADING);
            host.FinalizeScript();
            EXPECT_FALSE(host.HasEngine());
            EXPECT_EQ(host.MemoryInUse(), 0u);
            EXPECT_EQ(Drain(), std::vector<std::string>{">: MOQ_Ornitone::FinalizeScript() : ERROR: The script ran "
                                                        "longer than its budget of 100 ms and was stopped."});
        }
    // Destructors that end leave no line.
    host.SetCreateBudget(MAKING);
    ASSERT_EQ(Setup("class Node { Node@ next; ~Node() {} }\nNode@ head;\n"
                    "void onCreate() { for (int i = 0; i < 5000; ++i) { Node n; @n.next = head; @head = n; } }\n"),
              0);
    Drain();
    host.FinalizeScript();
    EXPECT_EQ(Drain(), std::vector<std::string>{});
}

// Destructors that reach a global list after the globals were let go of meet a null
// pointer: the library passes over such exceptions, the host says them in one line per
// unload, with their count and the first one. One the destructor catches is no failure.
TEST_F(ScriptHostTest, DestructorsThatFailWhileTheScriptComesDownSayItInOneLine) {
    const struct {
        const char* destructor;
        int objects;
        std::vector<std::string> lines;
    } cases[] = {
        {"int i = list.findByRef(this); if (i >= 0) list.removeAt(i);", 5000,
         {">: MOQ_Ornitone::FinalizeScript() : ERROR: 5000 destructors failed with an exception while the script was "
          "unloaded; the first: Null pointer access (in O::~O(), line 1)."}},
        {"list.insertLast(null);", 1,
         {">: MOQ_Ornitone::FinalizeScript() : ERROR: A destructor failed with an exception while the script was "
          "unloaded: Null pointer access (in O::~O(), line 1)."}},
        {"try { list.insertLast(null); } catch {}", 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destructor);
        ASSERT_EQ(Setup(std::string("class O { O@ self; ~O() { ") + c.destructor +
                        " } }\narray<O@> list;\nvoid onCreate() { for (int i = 0; i < " + std::to_string(c.objects) +
                        "; i++) { O o; @o.self = o; list.insertLast(o); } }\n"),
                  0);
        Drain();
        host.FinalizeScript();
        EXPECT_EQ(Drain(), c.lines);
        EXPECT_EQ(host.MemoryInUse(), 0u);
    }
}

// Destructors that change the list a script's global holds while the script comes
// down: each meets the list whole, or not at all (a null handle), never while it is
// being emptied, and the unload ends with everything given back. Items hold no handles
// and are not collected, so each is destroyed as the list lets go of it. The list of a
// class that may be derived from is collected: with thousands of collected objects
// beside it, it is emptied on the path that releases the references among them. The
// list of a final class is not: the global lets go of it and it is destroyed at once.
TEST_F(ScriptHostTest, DestructorsThatChangeAGlobalListWhileTheScriptComesDown) {
    const char* const destructors[] = {
        "int i = items.findByRef(this); if (i >= 0) items.removeAt(i);",
        "items.insertLast(null);",
        "items.resize(items.length() + 1000);",
        "dictionary d; d.set('i', @this); items.insertLast(this);",
    };
    const struct {
        const char* item;
        int nodes;
    } shapes[] = {{"class Item", 5000}, {"final class Item", 0}};
    for (const auto& shape : shapes) {
        for (const char* destructor : destructors) {
            SCOPED_TRACE(std::string(shape.item) + " " + destructor);
            ASSERT_EQ(Setup(std::string(shape.item) + " { ~Item() { " + destructor +
                            " } }\nclass Node { Node@ next; }\narray<Item@> items;\nNode@ head;\nItem@ last;\n"
                            "void onCreate() { for (int i = 0; i < " + std::to_string(shape.nodes) +
                            "; ++i) { Node n; @n.next = head; @head = n; }\n"
                            "  for (int i = 0; i < 100; ++i) items.insertLast(Item()); @last = items[99]; }\n"),
                      0);
            Drain();
            host.FinalizeScript();
            AngelScript::asThreadCleanup();
            EXPECT_FALSE(host.HasEngine());
            EXPECT_EQ(host.MemoryInUse(), 0u);
        }
    }
    // Built but never created: the globals were never made, and their memory (used by
    // the engines before) holds nothing to let go of.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(host.BuildScript(Script("array<int> numbers = {1, 2};\narray<int>@ handle = numbers;\n"
                                          "dictionary d = {{'a', 1}};\nvoid onCreate() {}\n")
                                       .c_str()),
                  0);
        host.FinalizeScript();
        EXPECT_EQ(host.MemoryInUse(), 0u);
    }
}
