// What a build takes before any text reaches the engine library: nesting within
// its bound (deeper text is refused with one line naming the file and row, from any
// thread's stack), includes within their number and depth (in a time that grows
// with their number, not its square), and files that cannot be read named with
// their reason.

#include "core/script/ScriptBuildCost.h"
#include "core/script/ScriptNesting.h"
#include "platform/foundation/BoundedFile.h"
#include "tests/core/script/ScriptHostFixture.h"

#include <scriptarray.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

using moqtest::CaptureStdout;

namespace {

constexpr std::size_t SMALL_STACK = 512 * 1024; // a host's secondary thread
// A quarter of the build's own stack: the bound leaves at least that margin.
constexpr std::size_t QUARTER_BUILD_STACK = ScriptEngine::BUILD_STACK_BYTES / 4;
constexpr unsigned BOUND = scriptnesting::MAX_DEPTH;
constexpr unsigned TEMPLATE_BOUND = scriptnesting::MAX_TEMPLATE_DEPTH;


// Runs a build or set-up asked for from a host's small stack (the build itself
// runs on its own) and returns its result.
int FromSmallStack(const std::function<int()>& call) {
    int result = 0;
    moqtest::runOnStack(SMALL_STACK, [&] {
        result = call();
        AngelScript::asThreadCleanup(); // the library's data for this thread
    });
    return result;
}

std::string InCreate(const std::string& before, const std::string& body) {
    return before + "void onCreate() {\n" + body + "\n}\n";
}

// One construct the library recurses on, as a script nested `levels` deep by the
// measure (the function body's braces are one level of them).
struct Construct {
    const char* name;
    std::function<std::string(unsigned count)> script;
    bool valid = true; // whether the script compiles (deep init lists cannot: their types nest as deep)
};

const Construct CONSTRUCTS[] = {
    {"Parentheses", [](unsigned n) { return InCreate("", "int x = " + Repeat("(", n - 2) + "1" + Repeat(")", n - 2) + ";"); }},
    {"Blocks", [](unsigned n) { return InCreate("", Repeat("{", n - 1) + Repeat("}", n - 1)); }},
    {"Ifs", [](unsigned n) { return InCreate("bool b = false;\n", Repeat("if (b) ", n - 1) + "b = true;"); }},
    {"IfBlocks",
     [](unsigned n) { return InCreate("bool b = false;\n", Repeat("if (b) {", (n - 1) / 2) + Repeat("}", (n - 1) / 2)); }},
    {"Whiles", [](unsigned n) { return InCreate("bool b = false;\n", Repeat("while (b) ", n - 1) + "b = true;"); }},
    {"Fors", [](unsigned n) { return InCreate("bool b = false;\n", Repeat("for (; b;) ", n - 1) + "break;"); }},
    {"Dos", [](unsigned n) { return InCreate("bool b = false;\n", Repeat("do ", n - 1) + "b = false;" + Repeat(" while (b);", n - 1)); }},
    {"Assignments", [](unsigned n) { return InCreate("int x = 0;\n", Repeat("x = ", n - 1) + "1;"); }},
    {"ElseTernaries", [](unsigned n) { return InCreate("bool b = false;\n", "int x " + Repeat("= b ? 1 : ", 1) + Repeat("b ? 1 : ", n - 3) + "0;"); }},
    {"ThenTernaries",
     [](unsigned n) { return InCreate("bool b = false;\n", "int x = " + Repeat("b ? ", n - 2) + "1" + Repeat(" : 0", n - 2) + ";"); }},
    {"TemplatesInBrackets",
     [](unsigned n) {
         return InCreate("", Repeat("{ array<array<array<array<array<array<array<array<int>>>>>>>> a;", (n - 1) / 9) +
                                 Repeat("}", (n - 1) / 9));
     }},
    {"InitLists", [](unsigned n) { return InCreate("", "array<int> a = " + Repeat("{", n - 2) + "1" + Repeat("}", n - 2) + ";"); },
     false},
    {"Calls", [](unsigned n) { return InCreate("int f(int a) { return a; }\n", "int x = " + Repeat("f(", n - 2) + "1" + Repeat(")", n - 2) + ";"); }},
    {"Lambdas",
     [](unsigned n) {
         const unsigned levels = (n - 3) / 3;
         return InCreate("funcdef void F();\n",
                         "F@ f = " + Repeat("function() { F@ g = ", levels) + "null;" + Repeat(" };", levels) + ";");
     }},
    {"Namespaces", [](unsigned n) { return Repeat("namespace a { ", n) + "int v;" + Repeat(" }", n) + "\nvoid onCreate() {}\n"; }},
    {"Mixed",
     [](unsigned n) {
         return InCreate("int f(int a) { return a; }\nint g(int a) { return a; }\n",
                         "array<int> a = {0}; bool b = false;\nint x = " +
                             Repeat("f(int(a[b ? 0 : g(", n) + "0" + Repeat(")]))", n) + ";");
     }},
    {"Switches",
     [](unsigned n) { return InCreate("int x = 0;\n", Repeat("switch (x) { case 0: ", (n - 1) / 2) + "x = 1;" + Repeat(" }", (n - 1) / 2)); }},
};

// An engine with the template type scripts have, to measure texts with.
AngelScript::asIScriptEngine* ScriptEngineForMeasure() {
    static AngelScript::asIScriptEngine* const engine = [] {
        AngelScript::asIScriptEngine* e = AngelScript::asCreateScriptEngine();
        AngelScript::RegisterScriptArray(e, false);
        return e;
    }();
    return engine;
}

// The measure of a text, without a bound.
scriptnesting::Result Measure(const std::string& source) {
    return scriptnesting::measure(*ScriptEngineForMeasure(), source, UINT32_MAX, UINT32_MAX, UINT32_MAX);
}

unsigned Depth(const std::string& source) { return Measure(source).depth; }

// Whether the text is within the bounds of what the library compiles in linear time.
bool WithinCost(const std::string& source) {
    scriptcost::Tally tally;
    return scriptcost::measure(*ScriptEngineForMeasure(), source, tally).excess == scriptcost::Excess::none;
}

class NestingTest : public ScriptHostTest, public ::testing::WithParamInterface<Construct> {
protected:
    // The most repetitions of the construct whose text stays within the bound, and
    // within the length of a statement (256 levels of parentheses are longer).
    static unsigned CountAtBound(const Construct& construct) {
        unsigned within = 1, past = 16 * BOUND;
        while (past - within > 1) {
            const unsigned middle = (within + past) / 2;
            const std::string source = construct.script(middle);
            (Depth(source) <= BOUND && WithinCost(source) ? within : past) = middle;
        }
        return within;
    }

    // Asked for from a small stack; the build runs on its own. Built only: some of
    // the constructs would loop for ever when run.
    int BuildFromSmallStack(const std::string& path) {
        return FromSmallStack([&] { return host.BuildScript(path.c_str()); });
    }
};

} // namespace

// At the bound a script of any construct is handed to the library, which descends
// that deep and comes back on a quarter of the build's stack, asked for from a
// host's small stack.
TEST_P(NestingTest, AtTheBoundTheLibraryBuildsOnAQuarterOfItsStack) {
    const unsigned count = CountAtBound(GetParam());
    const std::string source = GetParam().script(count);
    // A construct of two tokens or more a level reaches the statement's bound first.
    if (Depth(GetParam().script(count + 1)) > BOUND) EXPECT_GE(Depth(source), BOUND - 8) << "the case should reach the bound";
    else EXPECT_GE(Depth(source), BOUND / 2) << "the case should reach the bound";
    const std::string path = Script(source);
    host.SetBuildStackBytes(QUARTER_BUILD_STACK);
    CaptureStdout out;
    const int built = BuildFromSmallStack(path);
    out.finish();
    const auto lines = Drain();
    if (GetParam().valid) {
        EXPECT_EQ(built, 0);
        for (const std::string& line : lines) EXPECT_EQ(line.find("ERR"), std::string::npos) << line;
    }
    for (const std::string& line : lines) EXPECT_EQ(line.find("nests"), std::string::npos) << line;
}

// Past it, and far past it (4,000 levels, and up to 100,000), the build is refused
// before the library sees the text, with one line naming the file and the row
// (one level past the count at the bound may be a statement too long instead).
TEST_P(NestingTest, PastTheBoundTheBuildIsRefusedWithFileAndRow) {
    // Far past it as the script limit lets the text go: 100,000 levels, or half as
    // many until the text fits.
    unsigned far = 100000;
    while (GetParam().script(far).size() > foundation::readlimit::SCRIPT) far /= 2;
    for (const unsigned count : {CountAtBound(GetParam()) + 1, 4000u, far}) {
        const std::string source = GetParam().script(count);
        if (Depth(source) <= BOUND) {
            EXPECT_FALSE(WithinCost(source));
            continue;
        }
        const std::string path = Script(source);
        CaptureStdout out;
        EXPECT_EQ(BuildFromSmallStack(path), -1) << count;
        out.finish();
        const auto lines = Drain();
        const auto refusals = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(">: compiler: ERR : " + path + " (", 0) == 0 &&
                   line.find("/0) The script nests deeper than " + std::to_string(BOUND) +
                             " levels here (brackets, statements and expressions within each other); it "
                             "was not built.") != std::string::npos;
        });
        EXPECT_EQ(refusals, 1) << count << "\n" << ::testing::PrintToString(lines);
        EXPECT_FALSE(host.HasEngine());
    }
}

INSTANTIATE_TEST_SUITE_P(ScriptBuild, NestingTest, ::testing::ValuesIn(CONSTRUCTS),
                         [](const auto& info) { return std::string(info.param.name); });

// Template types nest up to their own bound; one level more is refused, as are
// the 25 levels that took the parser a minute.
TEST_F(ScriptHostTest, TemplateTypesNestUpToTheirBound) {
    const auto nested = [](unsigned levels) {
        return InCreate("", Repeat("array<", levels) + "int" + Repeat(">", levels) + " a;\n" + Repeat("array<", levels) +
                                "int" + Repeat(" >", levels) + "@ b = " + Repeat("array<", levels) + "int" +
                                Repeat(">", levels) + "();");
    };
    EXPECT_EQ(Measure(nested(TEMPLATE_BOUND)).templateDepth, TEMPLATE_BOUND);
    CaptureStdout out;
    EXPECT_EQ(Setup(nested(TEMPLATE_BOUND)), 0) << ::testing::PrintToString(Drain());
    for (const unsigned levels : {TEMPLATE_BOUND + 1, 25u, 40000u}) { // 40,000 levels fill most of the script limit
        const std::string path = Script(nested(levels), "templates" + std::to_string(levels) + ".as");
        EXPECT_EQ(host.SetupScript(path.c_str()), -1);
        EXPECT_TRUE(Contains(Drain(), ">: compiler: ERR : " + path + " (2/0) The script nests template types deeper than " +
                                          std::to_string(TEMPLATE_BOUND) + " levels here; it was not built."))
            << levels;
    }
    out.finish();
    // A comparison opens no template type, however many there are.
    EXPECT_EQ(Measure(InCreate("int a = 1, b = 2;\n", "array<bool> x = {" + Repeat("a < b, ", 1000) + "a < b};")).templateDepth, 1u);
}

// The row named is the one where the text went past the bound.
TEST_F(ScriptHostTest, TheRefusalNamesTheRowWhereTheBoundWasPassed) {
    std::string source = "// deep\nvoid onCreate() {\n";
    for (unsigned i = 0; i < BOUND + 10; ++i) source += "if (true) {\n";
    const std::string path = Script(source);
    CaptureStdout out;
    EXPECT_EQ(host.SetupScript(path.c_str()), -1);
    out.finish();
    // The function's brace is level 1; row 3 + i's `if`, `(` and `{` reach levels 2i + 2,
    // 2i + 3 and 2i + 3: level BOUND + 1 is passed on row 3 + (BOUND - 2) / 2.
    const unsigned row = 3 + (BOUND - 2) / 2;
    const std::string expected = ">: compiler: ERR : " + path + " (" + std::to_string(row) + "/0) The script nests deeper";
    EXPECT_EQ(Measure(source).depth, 2 * BOUND + 21);
    const auto lines = Drain();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(expected, 0) == 0; }))
        << expected << "\n" << ::testing::PrintToString(lines);
}

// Brackets in strings and comments, and sequences of statements, nest nothing.
TEST_F(ScriptHostTest, StringsCommentsAndSequencesDoNotNest) {
    const std::string deep = Repeat("((((({{{{{[[[[[", 100);
    const std::string source = "// " + deep + "\n/* " + deep + " */\nstring s = \"" + deep + "\";\n" +
                               "string h = \"\"\"" + deep + "\"\"\";\nstring q = '" + deep + "';\n" +
                               "int x = 0; bool b = false;\narray<array<int>> a = {{1}, {2}};\n" +
                               "void ifs() {\n" + Repeat("if (b) x = 1; else x = 2;\n", 300) + "}\n" +
                               "void blocks() {\n" + Repeat("{ x = x + 1; }\n", 300) + "}\n" +
                               "void fors() {\n" + Repeat("for (int i = 0; i < 2; i++) x = (x < 3) ? 1 : 2;\n", 300) + "}\n" +
                               "void sums() {\nx = 1" + Repeat(" + 1", 250) + ";\n}\n" +
                               InCreate("", Repeat("x = a[0][0] < x ? x : a[1][0];\n", 300));
    EXPECT_LE(Depth(source), 8u);
    CaptureStdout out;
    EXPECT_EQ(Setup(source), 0) << ::testing::PrintToString(Drain());
    out.finish();
}

// ---- includes -----------------------------------------------------------------------

namespace {

// A script of `count` distinct empty includes in the folder `sub`.
std::string ManyIncludes(moqtest::TempDir& dir, unsigned count) {
    std::string source;
    for (unsigned i = 0; i < count; ++i) {
        const std::string name = "inc/" + std::to_string(i) + ".as";
        dir.write(name, "");
        source += "#include \"" + name + "\"\n";
    }
    return source + "void onCreate() {}\n";
}

bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

} // namespace

TEST_F(ScriptHostTest, AsManyIncludesAsTheBoundBuildAtOnce) {
    const std::string path = Script(ManyIncludes(dir, ScriptEngine::MAX_INCLUDED_FILES));
    CaptureStdout out;
    const int result = host.SetupScript(path.c_str());
    out.finish();
    EXPECT_EQ(result, 0) << ::testing::PrintToString(Drain());
}

// One more is refused with one line naming it.
TEST_F(ScriptHostTest, IncludesPastTheirNumberAreRefused) {
    const std::string path = Script(ManyIncludes(dir, ScriptEngine::MAX_INCLUDED_FILES + 1));
    CaptureStdout out;
    EXPECT_EQ(host.SetupScript(path.c_str()), -1);
    out.finish();
    const std::string refused = (dir.path() / "inc" / (std::to_string(ScriptEngine::MAX_INCLUDED_FILES) + ".as")).string();
    EXPECT_TRUE(HasLine(Drain(), "ERR : " + refused + " (0/0) The file '" + refused +
                                     "' was not read: the script includes more than " +
                                     std::to_string(ScriptEngine::MAX_INCLUDED_FILES) + " files."));
    EXPECT_FALSE(host.HasEngine());
}

// An include met again (by the same path or another) adds nothing and counts no file.
TEST_F(ScriptHostTest, RepeatedIncludesAddNothing) {
    dir.write("common.as", "int shared = 1;\n");
    ::symlink("common.as", (dir.path() / "link.as").c_str());
    std::string source;
    for (unsigned i = 0; i < 2000; ++i)
        source += i % 2 ? "#include \"common.as\"\n" : "#include \"./sub/../link.as\"\n";
    const std::string path = Script(source + "void onCreate() { shared = 2; }\n");
    CaptureStdout out;
    const int result = host.SetupScript(path.c_str());
    out.finish();
    EXPECT_EQ(result, 0) << ::testing::PrintToString(Drain());
}

// The script's own bytes count in the limit it shares with its includes: at the
// limit together they build, one byte past it the include is refused with its line.
TEST_F(ScriptHostTest, TheScriptCountsInTheLimitItsIncludesShare) {
    constexpr std::size_t LIMIT = foundation::readlimit::SCRIPT;
    // `code`, then a comment that fills the file to `bytes`.
    const auto padded = [](const std::string& code, std::size_t bytes) {
        return code + "//" + std::string(bytes - code.size() - 3, 'x') + "\n";
    };
    const struct {
        std::size_t script, include;
    } cases[] = {{LIMIT / 2, LIMIT - LIMIT / 2}, {LIMIT / 2, LIMIT - LIMIT / 2 + 1},
                 {LIMIT - 64, 64},               {LIMIT - 63, 64}};
    for (const auto& c : cases) {
        const std::string include = dir.write("part.as", padded("int part = 1;\n", c.include)).string();
        const std::string path = Script(padded("#include \"part.as\"\nint onCreate() { return part; }\n", c.script));
        CaptureStdout out;
        const int result = host.SetupScript(path.c_str());
        out.finish();
        const auto lines = Drain();
        const std::string what = std::to_string(c.script) + " + " + std::to_string(c.include);
        if (c.script + c.include <= LIMIT) {
            EXPECT_EQ(result, 1) << what << ::testing::PrintToString(lines);
        } else {
            EXPECT_EQ(result, -1) << what;
            EXPECT_TRUE(Contains(lines, ">: compiler: ERR : " + include + " (0/0) The file '" + include +
                                            "' was not read: the script's includes are larger than 1 MB together."))
                << what << ::testing::PrintToString(lines);
        }
    }
}

// Includes within includes: as deep as the bound builds on a small stack; one more
// is refused.
TEST_F(ScriptHostTest, IncludesLieWithinOneAnotherUpToTheirDepth) {
    for (const unsigned depth : {ScriptEngine::MAX_INCLUDE_DEPTH, ScriptEngine::MAX_INCLUDE_DEPTH + 1, 1000u}) {
        const std::string prefix = "chain" + std::to_string(depth) + "_";
        for (unsigned i = 1; i <= depth; ++i) {
            const std::string next = i < depth ? "#include \"" + prefix + std::to_string(i + 1) + ".as\"\n" : "";
            dir.write(prefix + std::to_string(i) + ".as", next + "int v" + std::to_string(i) + " = 0;\n");
        }
        const std::string path = Script("#include \"" + prefix + "1.as\"\nvoid onCreate() {}\n", prefix + "main.as");
        CaptureStdout out;
        const int result = FromSmallStack([&] { return host.SetupScript(path.c_str()); });
        out.finish();
        const auto lines = Drain();
        if (depth <= ScriptEngine::MAX_INCLUDE_DEPTH) {
            EXPECT_EQ(result, 0) << ::testing::PrintToString(lines);
        } else {
            EXPECT_EQ(result, -1);
            const std::string refused =
                (dir.path() / (prefix + std::to_string(ScriptEngine::MAX_INCLUDE_DEPTH + 1) + ".as")).string();
            EXPECT_TRUE(HasLine(lines, "The file '" + refused + "' was not read: the script's includes lie more than " +
                                           std::to_string(ScriptEngine::MAX_INCLUDE_DEPTH) +
                                           " deep within one another."))
                << ::testing::PrintToString(lines);
        }
    }
}

// An include's own text is held to the nesting bound too, named by its own path.
TEST_F(ScriptHostTest, AnIncludeNestedTooDeepIsNamed) {
    const std::string include = dir.write("deep.as", "int x = " + Repeat("(", 4000) + "1" + Repeat(")", 4000) + ";\n").string();
    const std::string path = Script("#include \"deep.as\"\nvoid onCreate() {}\n");
    CaptureStdout out;
    EXPECT_EQ(FromSmallStack([&] { return host.SetupScript(path.c_str()); }), -1);
    out.finish();
    EXPECT_TRUE(HasLine(Drain(), "ERR : " + include + " (1/0) The script nests deeper than"));
    EXPECT_FALSE(host.HasEngine());
}

// ---- files that cannot be read -------------------------------------------------------

// Each names the file and the reason in one line, as the script and as an include.
TEST_F(ScriptHostTest, UnreadableScriptsAndIncludesNameTheReason) {
    const std::string fifo = (dir.path() / "pipe.as").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = (dir.path() / "sock.as").string();
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string folder = (dir.path() / "folder.as").string();
    std::filesystem::create_directory(folder);
    const std::string loop = (dir.path() / "loop.as").string();
    ASSERT_EQ(::symlink("loop.as", loop.c_str()), 0);
    const std::string missing = (dir.path() / "missing.as").string();

    const struct {
        const char* what;
        std::string file, reason;
    } cases[] = {
        {"fifo", fifo, "could not be opened: it is not a regular file."},
        {"socket", socketPath, "could not be opened: it is not a regular file."},
        {"folder", folder, "could not be opened: it is a folder."},
        {"link loop", loop, "could not be opened: Too many levels of symbolic links."},
        {"missing", missing, "could not be opened: No such file or directory."},
    };
    for (const auto& c : cases) {
        const std::string name = std::filesystem::path(c.file).filename().string();
        const std::string includer = Script("#include \"" + name + "\"\nvoid onCreate() {}\n", "includes_" + name);
        for (const std::string& script : {c.file, includer}) {
            CaptureStdout out;
            EXPECT_EQ(host.SetupScript(script.c_str()), -1) << c.what;
            out.finish();
            const auto lines = Drain();
            const std::string line = ">: compiler: ERR : " + c.file + " (0/0) The file '" + c.file + "' " + c.reason;
            EXPECT_TRUE(Contains(lines, line)) << c.what << ": " << line << "\n" << ::testing::PrintToString(lines);
            EXPECT_FALSE(HasLine(lines, "Failed to open")) << c.what;
            EXPECT_FALSE(host.HasEngine());
        }
    }
    ::close(sock);
}
