// Compiler messages longer than 1 KB come out whole, in one line, and the build
// fails as any other: the library formats such messages twice from one argument
// list, which once read past the arguments and ended the host.

#include "tests/core/script/ScriptHostFixture.h"

#include <algorithm>
#include <string>

using moqtest::CaptureStdout;

namespace {

std::string Joined(const std::string& item, unsigned times) {
    std::string out;
    for (unsigned i = 0; i < times; ++i) out += (i ? ", " : "") + item;
    return out;
}

const std::string LONG_NAME = "f" + std::string(1100, 'a');
// A name that makes the message "No matching symbol '<name>'" `length` characters long.
std::string NameForMessageOf(std::size_t length) { return "m" + std::string(length - 22, 'c'); }
const std::string HUGE_NAME = "h" + std::string(20000, 'b');

struct LongMessage {
    const char* name;
    std::string source;
    std::string message; // the whole message the build prints
};

const LongMessage MESSAGES[] = {
    {"LongFunctionName", "void " + LONG_NAME + "() {}\nvoid onCreate() { " + LONG_NAME + "(1); }\n",
     "No matching signatures to '" + LONG_NAME + "(const int)'"},
    {"ManyArguments", "void g() {}\nvoid onCreate() { g(" + Joined("1", 200) + "); }\n",
     "No matching signatures to 'g(" + Joined("const int", 200) + ")'"},
    // The compiler names the function it compiles, whole declaration and all, before its errors.
    {"LongDeclaration", "void onCreate() {}\nvoid f(" + Joined("double", 150) + ") { x; }\n", "No matching symbol 'x'"},
    {"LongUndeclaredName", "void onCreate() { int x = " + LONG_NAME + "; }\n", "No matching symbol '" + LONG_NAME + "'"},
    // The library's first buffer takes 1,023 characters; a message of exactly that
    // many once lost its last one.
    {"MessageOf1022Characters", "void onCreate() { int x = " + NameForMessageOf(1022) + "; }\n",
     "No matching symbol '" + NameForMessageOf(1022) + "'"},
    {"MessageOf1023Characters", "void onCreate() { int x = " + NameForMessageOf(1023) + "; }\n",
     "No matching symbol '" + NameForMessageOf(1023) + "'"},
    {"MessageOf1024Characters", "void onCreate() { int x = " + NameForMessageOf(1024) + "; }\n",
     "No matching symbol '" + NameForMessageOf(1024) + "'"},
    {"NameOf20KB", "void onCreate() { int x = " + HUGE_NAME + "; }\n", "No matching symbol '" + HUGE_NAME + "'"},
};

class LongMessageTest : public ScriptHostTest, public ::testing::WithParamInterface<LongMessage> {};

} // namespace

TEST_P(LongMessageTest, TheBuildFailsWithTheWholeMessage) {
    const std::string path = Script(GetParam().source);
    CaptureStdout out;
    EXPECT_EQ(host.BuildScript(path.c_str()), -1);
    out.finish();
    const auto lines = Drain();
    const auto whole = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.rfind(">: compiler: ERR : " + path + " (", 0) == 0 &&
               line.size() >= GetParam().message.size() &&
               line.compare(line.size() - GetParam().message.size(), std::string::npos, GetParam().message) == 0;
    });
    EXPECT_EQ(whole, 1) << ::testing::PrintToString(lines).substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(ScriptBuild, LongMessageTest, ::testing::ValuesIn(MESSAGES),
                         [](const auto& info) { return std::string(info.param.name); });
