// What a script's `file` writes and reads, byte for byte, checked against Python's own
// packing in both byte orders; and a write or close that does not reach the file (a
// full file system, a file-size limit) answers failure with one line.

#include "tests/core/script/ScriptHostFixture.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;


struct Value {
    char kind; // 'f' float, 'd' double, 'i' signed, 'u' unsigned integer
    bool mostSignificantByteFirst;
    int bytes; // of an integer
    // As the script writes it and Python reads it the same. The script's compiler reads
    // some decimal fractions a unit in the last place off (0.375 among them), so such a
    // value is written as an exact quotient.
    const char* literal;
};

const Value VALUES[] = {
    {'f', true, 4, "1.0"},
    {'f', false, 4, "1.0"},
    {'f', true, 4, "-2.5"},
    {'f', true, 4, "3.4028234663852886e38"},
    {'f', false, 4, "1.401298464324817e-45"},
    {'d', true, 8, "1.0"},
    {'d', true, 8, "-0.1"},
    {'d', false, 8, "1e308"},
    {'d', true, 8, "(3.0 / 8.0)"},
    {'i', true, 2, "-129"},
    {'i', false, 2, "-129"},
    {'i', true, 3, "-2"},
    {'i', false, 1, "-1"},
    {'i', true, 8, "72623859790382856"},
    {'i', false, 8, "-72623859790382856"},
    {'u', true, 4, "4294967295"},
    {'u', false, 3, "1193046"},
    {'u', true, 8, "18446744073709551615"},
    {'u', false, 5, "1099511627775"},
};

// The same values packed by Python into `path`, by a program written into `dir`.
void PackWithPython(const moqtest::TempDir& dir, const std::string& path) {
    std::string program = "import struct\nout = b''\n";
    for (const Value& v : VALUES) {
        const std::string order = v.mostSignificantByteFirst ? "'big'" : "'little'";
        const std::string prefix = v.mostSignificantByteFirst ? ">" : "<";
        if (v.kind == 'f' || v.kind == 'd')
            program += "out += struct.pack('" + prefix + v.kind + "', " + v.literal + ")\n";
        else
            program += "out += (" + std::string(v.literal) + " & ((1 << " + std::to_string(8 * v.bytes) +
                       ") - 1)).to_bytes(" + std::to_string(v.bytes) + ", " + order + ")\n";
    }
    program += "open('" + path + "', 'wb').write(out)\n";
    const fs::path script = dir.write("pack.py", program);
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + script.string() + "'").c_str()), 0);
}

std::string ScriptLiteral(const Value& v) {
    return v.kind == 'f' ? std::string(v.literal) + "f" : std::string(v.literal);
}

TEST_F(ScriptHostTest, BinaryValuesRoundTripByteForByteWithPythonInBothByteOrders) {
    const std::string written = (dir.path() / "script.bin").string();
    const std::string packed = (dir.path() / "python.bin").string();
    PackWithPython(dir, packed);
    std::string writes, reads;
    for (const Value& v : VALUES) {
        const std::string order =
            std::string("f.mostSignificantByteFirst = ") + (v.mostSignificantByteFirst ? "true" : "false") + "; ";
        const std::string what = std::string(1, v.kind) + (v.mostSignificantByteFirst ? " msb " : " lsb ") + v.literal;
        const std::string value = ScriptLiteral(v);
        const std::string n = std::to_string(v.bytes);
        switch (v.kind) {
        case 'f':
            writes += order + "check(f.writeFloat(" + value + ") == 1, 'write " + what + "');\n";
            reads += order + "check(f.readFloat() == " + value + ", 'read " + what + "');\n";
            break;
        case 'd':
            writes += order + "check(f.writeDouble(" + value + ") == 1, 'write " + what + "');\n";
            reads += order + "check(f.readDouble() == " + value + ", 'read " + what + "');\n";
            break;
        case 'i':
            writes += order + "check(f.writeInt(" + value + ", " + n + ") == 1, 'write " + what + "');\n";
            reads += order + "check(f.readInt(" + n + ") == " + value + ", 'read " + what + "');\n";
            break;
        default:
            writes += order + "check(f.writeUInt(" + value + ", " + n + ") == 1, 'write " + what + "');\n";
            reads += order + "check(f.readUInt(" + n + ") == " + value + ", 'read " + what + "');\n";
            break;
        }
    }
    ExpectChecksPass({("file f; check(f.open('" + written + "', 'w') == 0, 'open for writing');\n" + writes +
                       "check(f.close() == 0, 'close');")
                          .c_str(),
                      ("file f; check(f.open('" + packed + "', 'r') == 0, 'open for reading');\n" + reads +
                       "check(f.getPos() == f.getSize(), 'read to the end');")
                          .c_str()});
    EXPECT_EQ(moqtest::readFile(written), moqtest::readFile(packed));
}

// A read on a file opened for writing reads nothing, and is no failed write: the writes
// around it reach the file byte for byte, and the close answers 0 without a line.
TEST_F(ScriptHostTest, AReadOnAFileOpenedForWritingIsNoFailedWrite) {
    const char* const reads[] = {"f.readString(1);", "f.readLine();",  "f.readInt(2);",
                                 "f.readUInt(8);",   "f.readFloat();", "f.readDouble();"};
    for (const std::string mode : {"w", "a"}) {
        for (const std::string read : reads) {
            const fs::path path = dir.write("written.txt", "xy");
            const std::string script = "file f; check(f.open('" + path.string() + "', '" + mode +
                                       "') == 0, 'open'); check(f.writeString('abc') == 3, 'write'); " + read +
                                       " check(f.writeString('de') == 2, 'write after the read'); "
                                       "check(f.close() == 0, 'close');";
            SCOPED_TRACE(mode + ": " + read);
            ExpectChecksPass({script.c_str()});
            EXPECT_EQ(moqtest::readFile(path), mode == "w" ? "abcde" : "xyabcde");
        }
    }
}

// A new file on a file system that takes nothing more: each write and the close
// answer failure, each with its line, and the file stays empty.
class ScriptFileLossTest : public ScriptHostTest {
protected:
    struct Outcome {
        int process = -1;
        std::string results; // "writeString writeInt close"
        std::vector<std::string> lines;
    };

    // Builds the script that writes a new file at `path`, after `before`.
    void SetUpWriter(const std::string& path, const std::string& before = "") {
        ASSERT_EQ(Setup(std::string(ENTRIES) + "int onProcess() { file f; if (f.open('" + path +
                        "', 'w') != 0) return -100;\n" + before +
                        "  int s = f.writeString('abcdef'); int i = f.writeInt(7, 4); int c = f.close();\n"
                        "  au.print('' + s + ' ' + i + ' ' + c); return 0; }\n"),
                  0);
        Drain();
    }

    Outcome Write() {
        Outcome outcome;
        outcome.process = host.Execute_Process();
        for (std::string& line : Drain())
            if (line.rfind(">: file::", 0) == 0)
                outcome.lines.push_back(line.substr(3));
            else
                outcome.results = line.substr(3);
        return outcome;
    }

    // Both writes fail; the first says why, once for the file, and the close says so again.
    static std::vector<std::string> Lines(const std::string& reason) {
        return {"file::writeString() : ERROR: The write did not reach the file: " + reason + ".",
                "file::close() : ERROR: What was written did not all reach the file."};
    }
};

// Under a file-size limit of nothing (its signal ignored), in a child process that
// reports back through a pipe: no mount needed. A read before the writes hides neither.
TEST_F(ScriptFileLossTest, UnderAFileSizeLimitWritesAndCloseFailAndSayItOnceAndAtClose) {
    for (const std::string before : {"", "  f.readString(1);\n"}) {
        SCOPED_TRACE(before);
        const std::string path = (dir.path() / "limited.txt").string();
        SetUpWriter(path, before); // the script file is written before the limit
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
            const Outcome outcome = Write();
            std::string report = std::to_string(outcome.process) + ": " + outcome.results + "\n";
            for (const std::string& line : outcome.lines) report += line + "\n";
            const bool sent = ::write(pipeEnds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
            ::_exit(sent ? 0 : 3);
        }
        ::close(pipeEnds[1]);
        std::string report;
        std::array<char, 4096> buffer{};
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer.data(), buffer.size())) > 0;) report.append(buffer.data(), n);
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::string expected = "0: -1 -1 -1\n";
        for (const std::string& line : Lines("File too large")) expected += line + "\n";
        EXPECT_EQ(report, expected);
        EXPECT_EQ(fs::file_size(path), 0u);
    }
}

// On a full file system, where one can be mounted (a small tmpfs filled first).
TEST_F(ScriptFileLossTest, OnAFullFileSystemWritesAndCloseFailAndSayItOnceAndAtClose) {
    const fs::path mounted = dir.path() / "full";
    fs::create_directories(mounted);
    if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no small file system can be mounted here";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mounted};
    {
        FILE* filler = std::fopen((mounted / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        std::fclose(filler);
    }
    const std::string path = (mounted / "new.txt").string();
    SetUpWriter(path);
    const Outcome outcome = Write();
    EXPECT_EQ(outcome.process, 0);
    EXPECT_EQ(outcome.results, "-1 -1 -1");
    EXPECT_EQ(outcome.lines, Lines("No space left on device"));
    EXPECT_EQ(fs::file_size(path), 0u);
    host.FinalizeScript();
}

} // namespace
