// What a script reaches beyond its engine: a million references to one object or a
// million objects run to the end; the `file` type opens regular files only, without
// blocking, and reads no more than the file holds; includes are read once per real
// file and are bounded together.

#include "tests/core/script/ScriptHostFixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A build of the engine with its debug assertions ends the process at a million
// references; this one counts on.
TEST_F(ScriptHostTest, AMillionReferencesRunToTheEnd) {
    struct Case {
        const char* name;
        const char* process;
    };
    const Case cases[] = {
        {"HandlesToOneObject",
         "int onProcess() { Obj o; array<Obj@> handles(1000000, @o); int n = 0;\n"
         "  for (uint i = 0; i < handles.length(); i++) if (handles[i] is o) n++; return n; }\n"},
        {"LiveObjectsOfOneClass",
         "array<Obj@> keep;\n"
         "int onProcess() { keep.resize(1000000); for (uint i = 0; i < keep.length(); i++) @keep[i] = Obj(); return keep.length(); }\n"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Setup(std::string(ENTRIES) + "class Obj { int value = 1; }\n" + c.process), 0) << c.name;
        EXPECT_EQ(host.Execute_Process(), 1000000) << c.name;
        EXPECT_FALSE(host.OverBudget()) << c.name;
        EXPECT_EQ(Drain(), std::vector<std::string>{}) << c.name;
        host.FinalizeScript();
    }
}

class ScriptFileTest : public ScriptHostTest {
protected:
    // Runs `body` as the process call (it returns an int) and gives its result.
    int Process(const std::string& body) {
        EXPECT_EQ(Setup(std::string(ENTRIES) + "int onProcess() {\n" + body + "\n}\n"), 0);
        Drain();
        return host.Execute_Process();
    }
    static std::string Refusal(const std::string& path, const std::string& reason) {
        return ">: file::open() : ERROR: The file '" + path + "' " + reason;
    }
};

TEST_F(ScriptFileTest, WhatIsNoRegularFileIsRefusedWithOneLineAndNeverWaitedFor) {
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = (dir.path() / "large.bin").string();
    std::filesystem::resize_file(dir.write("large.bin", ""), (std::uint64_t{16} << 20) + 1);
    struct Case {
        std::string path, mode, line;
    };
    const Case cases[] = {
        // A blocking open of a FIFO waits for a writer (or a reader) that never comes.
        {fifo, "r", Refusal(fifo, "could not be opened: it is not a regular file.")},
        {fifo, "w", Refusal(fifo, "could not be opened: it is not a regular file.")},
        {fifo, "a", Refusal(fifo, "could not be opened: it is not a regular file.")},
        {"/dev/zero", "r", Refusal("/dev/zero", "could not be opened: it is not a regular file.")},
        // No device lies inside a place a script may write to (ScriptSandboxTest has the places).
        {"/dev/null", "w",
         Refusal("/dev/null", "was not opened for writing: it is outside the folders a script may change "
                              "(Documents/MOQ Ornitone, Downloads, Music and the temp folder).")},
        {dir.str(), "r", Refusal(dir.str(), "could not be opened: it is a folder.")},
        {dir.str(), "w", Refusal(dir.str(), "could not be opened: it is a folder.")},
        {large, "r", Refusal(large, "was not read: it is larger than 16 MB.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Process("file f; int r = f.open('" + c.path + "', '" + c.mode + "');\n"
                          "return r == -1 && f.readString(100).length() == 0 ? 1 : 0;"),
                  1)
            << c.path << " " << c.mode;
        EXPECT_EQ(Drain(), std::vector<std::string>{c.line}) << c.path << " " << c.mode;
    }
    // Appending to a large file reads nothing of it; a missing file fails quietly, as before.
    EXPECT_EQ(Process("file f; return f.open('" + large + "', 'a');"), 0);
    EXPECT_EQ(Process("file f; return f.open('" + (dir.path() / "missing" / "x").string() + "', 'r');"), -1);
    EXPECT_EQ(Drain(), std::vector<std::string>{});
}

TEST_F(ScriptFileTest, RegularFilesAreWrittenAndReadAsTheAddOnDoes) {
    const std::string path = (dir.path() / "data.txt").string();
    dir.write("data.txt", "stale content that the write replaces");
    EXPECT_EQ(Process("file f; if (f.open('" + path + "', 'w') != 0) return -2;\n"
                      "f.writeString('first\\n'); f.close();\n"
                      "if (f.open('" + path + "', 'a') != 0) return -3;\n"
                      "f.writeString('second'); f.writeUInt(0x41424344, 4); f.close();\n"
                      "if (f.open('" + path + "', 'r') != 0) return -4;\n"
                      "if (f.readLine() != 'first\\n') return -5;\n"
                      // Far more than the file holds: the rest, made no larger than that.
                      "string rest = f.readString(1500000000);\n"
                      "if (rest != 'secondDCBA') return -6;\n"
                      "if (!f.isEndOfFile() || f.readString(10) != '') return -7;\n"
                      "f.setPos(6); if (f.readString(6) != 'second') return -8;\n"
                      "return f.getSize();"),
              16);
    EXPECT_EQ(Drain(), std::vector<std::string>{});
    EXPECT_EQ(moqtest::readFile(path), "first\nsecondDCBA");
}

class ScriptIncludeTest : public ScriptHostTest {
protected:
    // An include of `bytes` bytes that defines `name`: a comment fills it.
    std::filesystem::path Include(const std::string& file, const std::string& name, size_t bytes) {
        const std::string code = "int " + name + "() { return 7; }\n";
        return dir.write(file, code + "//" + std::string(bytes - code.size() - 3, 'x') + "\n");
    }
    std::vector<std::string> Messages(const std::vector<std::string>& lines, const std::string& part) {
        std::vector<std::string> found;
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) found.push_back(l);
        return found;
    }
};

// Each link and spelling of one file adds nothing: read twice, its function would
// be defined twice and the build would fail.
TEST_F(ScriptIncludeTest, AFileIsReadOnceHoweverManyPathsLeadToIt) {
    const auto target = Include("lib/big.as", "shared", size_t{768} << 10);
    std::string includes = "#include 'lib/big.as'\n#include 'lib/../lib/big.as'\n";
    for (int i = 0; i < 160; ++i) {
        const auto link = dir.path() / ("link" + std::to_string(i) + ".as");
        std::filesystem::create_symlink(target, link);
        includes += "#include '" + link.filename().string() + "'\n";
    }
    ASSERT_EQ(Setup(includes + ENTRIES + "int onProcess() { return shared(); }\n"), 0) << ::testing::PrintToString(Drain());
    EXPECT_EQ(host.Execute_Process(), 7);
}

TEST_F(ScriptIncludeTest, IncludesTogetherOverTheScriptLimitAreRefusedWithOneLine) {
    Include("a.as", "first", size_t{576} << 10);
    const auto second = Include("b.as", "second", size_t{512} << 10);
    const std::string script = std::string("#include 'a.as'\n#include 'b.as'\n") + ENTRIES +
                               "int onProcess() { return first() + second(); }\n";
    EXPECT_EQ(Setup(script), -1);
    const auto refusals = Messages(Drain(), "was not read");
    ASSERT_EQ(refusals.size(), 1u) << ::testing::PrintToString(refusals);
    EXPECT_NE(refusals[0].find("The file '" + second.string() +
                               "' was not read: the script's includes are larger than 1 MB together."),
              std::string::npos)
        << refusals[0];

    // Within the limit together, the same two build.
    Include("b.as", "second", size_t{384} << 10);
    ASSERT_EQ(Setup(script), 0) << ::testing::PrintToString(Drain());
    EXPECT_EQ(host.Execute_Process(), 14);
}

} // namespace
