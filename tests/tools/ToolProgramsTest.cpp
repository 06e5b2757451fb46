// The tools as programs: each answers --help with its usage on standard output and
// refuses an unknown option with the usage on standard error, before it writes
// anything; moq-render refuses a render past its limit the same way; the hosts end
// an allocation failure with one line and status 1.

#include "tests/common/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ProgramRun {
    int status = -1;
    bool signalled = false;
    std::string out;
    std::string err;
};

// Runs `program` in `workDir` with HOME there too, so that anything it writes shows;
// `environment` holds env's options and settings; `addressSpaceKB`, when set, limits
// the program's address space (ulimit -v); `fileSizeBytes`, when set, the size of
// the files it writes (ulimit -f).
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments, const moqtest::TempDir& workDir,
               const std::string& environment = "", unsigned long addressSpaceKB = 0, unsigned long fileSizeBytes = 0) {
    moqtest::TempDir capture;
    const auto errFile = capture.path() / "stderr.txt";
    std::string command = "cd " + quoted(workDir.str()) + " && ";
    if (addressSpaceKB) command += "ulimit -v " + std::to_string(addressSpaceKB) + " && ";
    // exec: a signal that ends the program is seen here, not turned into a status by the shell.
    command += "exec ";
    if (fileSizeBytes) command += "prlimit --fsize=" + std::to_string(fileSizeBytes) + " -- ";
    command += "env " + environment + " HOME=" + quoted(workDir.str()) + " " + quoted(program);
    for (const auto& argument : arguments) command += " " + quoted(argument);
    command += " 2>" + quoted(errFile.string());
    ProgramRun run;
    int wait = -1;
    run.out = moqtest::commandOutput(command, &wait);
    run.status = wait >= 0 && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    run.signalled = wait >= 0 && WIFSIGNALED(wait);
    run.err = moqtest::readFile(errFile);
    return run;
}

std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

const struct Program {
    const char* path;
    const char* usage;
} PROGRAMS[] = {
    {MOQ_HOST_PROGRAM, "usage: moq-host "},
    {MOQ_RENDER_PROGRAM, "usage: moq-render "},
    {MOQ_MAKE_LOOPS_PROGRAM, "usage: moq-make-loops "},
};

TEST(ToolPrograms, HelpAnswersOnStandardOutputAndAnUnknownOptionIsRefusedWithTheUsage) {
    for (const Program& program : PROGRAMS) {
        SCOPED_TRACE(program.path);
        moqtest::TempDir work;
        // Wherever --help stands, and whatever else is given: the usage and nothing else.
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--help"}, std::vector<std::string>{"loops", "--help"}}) {
            const ProgramRun help = runProgram(program.path, arguments, work);
            EXPECT_EQ(help.status, 0);
            EXPECT_THAT(help.out, StartsWith(program.usage));
            EXPECT_EQ(help.err, "");
        }
        const ProgramRun unknown = runProgram(program.path, {"--bogus"}, work);
        EXPECT_EQ(unknown.status, 2);
        EXPECT_EQ(unknown.out, "");
        EXPECT_THAT(unknown.err, HasSubstr("unknown option '--bogus'"));
        EXPECT_THAT(unknown.err, HasSubstr(program.usage));
        EXPECT_EQ(entriesOf(work.path()), std::vector<std::string>{});
    }
}

// A render lasts until the last event plus its tail, at most an hour unless
// --max-length says otherwise, and never more than a WAV file holds.
TEST(ToolPrograms, ARenderPastItsLimitIsRefusedWithOneLineBeforeAnythingIsWritten) {
    const struct Case {
        const char* midi;
        std::vector<std::string> options;
        int status;
        std::string line; // on standard error
    } cases[] = {
        // One event 23 hours in: an hour is 172 800 000 frames at 48 kHz.
        {"0 90 3C 64\n4000000000 80 3C 00\n", {}, 2,
         "moq-render: the render would take 4000048128 frames (the last event at sample 4000000000, then the tail), "
         "more than its limit of 172800000 frames (3600 s at 48000 Hz; --max-length sets it)\n"},
        {"0 90 3C 64\n48000 80 3C 00\n", {"--max-length", "1"}, 2,
         "moq-render: the render would take 96256 frames (the last event at sample 48000, then the tail), more than "
         "its limit of 48000 frames (1 s at 48000 Hz; --max-length sets it)\n"},
        {"0 90 3C 64\n48000 80 3C 00\n", {"--max-length", "2.01"}, 0, ""},
        // A WAV file holds less than 4 GB: 536 870 399 frames of stereo float.
        {"0 90 3C 64\n", {"--max-length", "11185"}, 2,
         "moq-render: --max-length: a WAV file holds at most 536870399 frames, 11184 s at 48000 Hz, not 11185 s\n"},
        {"0 90 3C 64\n", {"--max-length", "1399", "--rate", "384000"}, 2,
         "moq-render: --max-length: a WAV file holds at most 536870399 frames, 1398 s at 384000 Hz, not 1399 s\n"},
    };
    for (const Case& c : cases) {
        moqtest::TempDir work;
        const auto midi = work.write("in.txt", c.midi);
        std::vector<std::string> arguments{"--midi", midi.string(), "--out", (work.path() / "out.wav").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = runProgram(MOQ_RENDER_PROGRAM, arguments, work, "-u MOQ_SOUNDFONT");
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(std::filesystem::exists(work.path() / "out.wav"), c.status == 0) << c.line;
        if (c.status == 0) {
            EXPECT_THAT(run.out, HasSubstr("rendered 96256 frames at 48000 Hz"));
            continue;
        }
        EXPECT_EQ(run.out, "") << c.line;
        EXPECT_THAT(run.err, StartsWith(c.line));
    }
}

// A working folder for a program's output: MIDI lines in notes.txt, a documents
// folder, and the output folder out/, holding `before` under `name` when given.
struct OutputFolder {
    moqtest::TempDir work;
    std::filesystem::path folder = work.path() / "out";
    OutputFolder(const std::string& notes, const std::string& name, const char* before) {
        work.write("notes.txt", notes);
        std::filesystem::create_directories(work.path() / "documents");
        std::filesystem::create_directories(folder);
        if (before) work.write("out/" + name, before);
    }
    // `text` with each "@" standing for the output folder.
    std::string expand(std::string text) const {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder.string());
        return text;
    }
};

// Under a file-size limit (ulimit -f) smaller than their output, each program ends
// with a line naming the cause and a status, never with the limit's signal, and
// leaves nothing under the name asked for (nor a temporary file beside it); a file
// that stood there before stays as it was.
TEST(ToolPrograms, UnderAFileSizeLimitAnOutputFailsWithALineAndLeavesNoPartOfAFile) {
    namespace fs = std::filesystem;
    const struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> arguments; // "@" stands for the output's folder
        const char* output;                 // under that folder
        const char* before;                 // what stands there before the run; none when null
        int status;
        std::string line;
    } cases[] = {
        {"moq-render", MOQ_RENDER_PROGRAM, {"--midi", "notes.txt", "--out", "@/out.wav"}, "out.wav", nullptr, 2,
         "moq-render: cannot write @/out.wav (File too large)\n"},
        {"moq-render over a file", MOQ_RENDER_PROGRAM, {"--midi", "notes.txt", "--out", "@/out.wav"}, "out.wav",
         "an earlier render", 2, "moq-render: cannot write @/out.wav (File too large)\n"},
        {"moq-host", MOQ_HOST_PROGRAM, {"--buffers", "100", "--out", "@/out.wav", "--documents", "documents"}, "out.wav",
         nullptr, 1, "cannot write the output audio file (File too large)\n"},
        {"moq-make-loops", MOQ_MAKE_LOOPS_PROGRAM, {"@", "1", "1"}, "1.m4a", nullptr, 1,
         "moq-make-loops: '@/1.m4a': File too large\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OutputFolder output("0 90 3C 64\n24000 80 3C 00\n", c.output, c.before);
        const moqtest::TempDir& work = output.work;
        const fs::path& folder = output.folder;
        const auto expand = [&](const std::string& text) { return output.expand(text); };
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) arguments.push_back(expand(argument));
        // 16 KB: the output's header fits, its sound does not.
        const ProgramRun run = runProgram(c.program, arguments, work, "-u MOQ_SOUNDFONT", 0, 16384);
        EXPECT_FALSE(run.signalled) << run.err;
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_THAT(run.err, HasSubstr(expand(c.line)));
        EXPECT_EQ(entriesOf(folder), c.before ? std::vector<std::string>{c.output} : std::vector<std::string>{});
        if (c.before) {
            EXPECT_EQ(moqtest::readFile(folder / c.output), c.before);
        }
    }
}

// A signal that ends a program while its output grows (Ctrl-C, kill, a closed
// terminal) leaves neither a temporary file nor any part of one under the name; a
// file that stood there stays as it was.
TEST(ToolPrograms, AnInterruptedOutputLeavesNoPartOfAFile) {
    namespace fs = std::filesystem;
    const struct Case {
        const char* what;
        const char* program;
        std::vector<std::string> arguments; // "@" stands for the output's folder
        const char* before;                 // a file "kept" there before the run; none when null
        int signal;
    } cases[] = {
        {"moq-host", MOQ_HOST_PROGRAM, {"--buffers", "200000", "--out", "@/out.wav", "--documents", "documents"}, nullptr,
         SIGINT},
        {"moq-render over a file", MOQ_RENDER_PROGRAM, {"--midi", "notes.txt", "--out", "@/kept"}, "an earlier render",
         SIGTERM},
        {"moq-make-loops", MOQ_MAKE_LOOPS_PROGRAM, {"@", "1", "80"}, nullptr, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last note some 35 minutes in: the render lasts until it is ended.
        const OutputFolder output("0 90 3C 64\n100000000 80 3C 00\n", "kept", c.before);
        const moqtest::TempDir& work = output.work;
        const fs::path& folder = output.folder;
        std::vector<std::string> arguments{c.program};
        for (const std::string& argument : c.arguments) arguments.push_back(output.expand(argument));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As from a terminal: the signals end the program unless it handles them.
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            if (::chdir(work.str().c_str()) != 0) ::_exit(127);
            ::setenv("HOME", work.str().c_str(), 1);
            ::unsetenv("MOQ_SOUNDFONT");
            std::vector<char*> argv;
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // Ended as soon as a temporary file shows beside the name.
        bool growing = false;
        for (int poll = 0; poll < 60000 && !growing; ++poll) {
            for (const auto& name : entriesOf(folder)) growing = growing || name[0] == '.';
            if (!growing) ::usleep(1000);
        }
        ::kill(child, c.signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(growing);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        EXPECT_EQ(entriesOf(folder), c.before ? std::vector<std::string>{"kept"} : std::vector<std::string>{});
        if (c.before) {
            EXPECT_EQ(moqtest::readFile(folder / "kept"), c.before);
        }
    }
}

// An output takes its name by a rename, which a folder with the sticky bit (/tmp)
// allows only over a file of one's own: another user's file there that anyone may
// write is refused with the options, before the render, and stays as it was.
TEST(ToolPrograms, AnOutputOverAnotherUsersFileInAStickyFolderIsRefusedFirst) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) GTEST_SKIP() << "runs the program as another user";
    moqtest::TempDir work;
    fs::permissions(work.path(), fs::perms::all, fs::perm_options::replace);
    work.write("notes.txt", "0 90 3C 64\n24000 80 3C 00\n");
    const fs::path shared = work.path() / "shared", output = shared / "out.wav";
    fs::create_directories(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    work.write("shared/out.wav", "an earlier render");
    fs::permissions(output, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    const ProgramRun run =
        runProgram("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", MOQ_RENDER_PROGRAM, "--midi",
                                        "notes.txt", "--out", output.string()},
                   work, "-u MOQ_SOUNDFONT");
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, StartsWith("moq-render: --out: cannot replace " + output.string() +
                                    " (it belongs to another user, in a folder where only a file's owner may replace it)\n"));
    EXPECT_EQ(moqtest::readFile(output), "an earlier render");
    EXPECT_EQ(entriesOf(shared), std::vector<std::string>{"out.wav"});
}

// moq-make-loops replaces a loop as the hosts replace their output: a loop that was
// there keeps its permission bits, a link stays a link to the file rewritten, and
// another run's temporary file beside it is left alone.
TEST(ToolPrograms, MakeLoopsReplacesALoopKeepingItsModeAndLinkAndAnotherRunsFile) {
    namespace fs = std::filesystem;
    moqtest::TempDir work;
    const fs::path folder = work.path() / "loops";
    work.write("loops/1.m4a", "an earlier loop");
    fs::permissions(folder / "1.m4a", fs::perms::owner_read | fs::perms::owner_write);
    work.write("elsewhere/2.m4a", "an earlier loop");
    fs::create_symlink("../elsewhere/2.m4a", folder / "2.m4a");
    // What another run writing loop 3 at the same time has so far.
    const std::vector<std::string> others{".3.m4a.part", ".3.m4a.1.part"};
    for (const auto& name : others) work.write("loops/" + name, "another run's");
    const ProgramRun run = runProgram(MOQ_MAKE_LOOPS_PROGRAM, {folder.string(), "1", "3"}, work);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::status(folder / "1.m4a").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(fs::is_symlink(folder / "2.m4a"));
    EXPECT_GT(fs::file_size(work.path() / "elsewhere/2.m4a"), 1000u);
    EXPECT_GT(fs::file_size(folder / "3.m4a"), 1000u);
    for (const auto& name : others) EXPECT_EQ(moqtest::readFile(folder / name), "another run's") << name;
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer refuses every single allocation larger than max_allocation_size_mb,
// and with allocator_may_return_null the refusal reaches the program as one of its own.
std::string allocationsUpTo(int megabytes) {
    return "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(megabytes);
}

// What a program wrote to standard error, without the sanitizer's own warnings.
std::string ownLines(const std::string& err) {
    std::string kept;
    std::size_t at = 0;
    while (at < err.size()) {
        std::size_t end = err.find('\n', at);
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(at, 2, "==") != 0) kept += err.substr(at, end - at);
        at = end;
    }
    return kept;
}

TEST(ToolPrograms, AnAllocationFailureEndsWithOneLineAndStatusOne) {
    moqtest::TempDir work;
    // 400 000 events need 9.6 MB of records, the text 2 MB.
    std::string lines;
    for (int i = 0; i < 400000; ++i) lines += "0 F8\n";
    const auto midi = work.write("clock.txt", lines).string();
    const ProgramRun host = runProgram(MOQ_HOST_PROGRAM, {"--midi", midi, "--buffers", "1", "--documents", work.str()}, work,
                                allocationsUpTo(4));
    EXPECT_EQ(host.status, 1);
    EXPECT_EQ(ownLines(host.err), "moq-host: out of memory\n");
    const ProgramRun render = runProgram(MOQ_RENDER_PROGRAM, {"--midi", midi, "--out", work.str() + "/out.wav"}, work,
                                  allocationsUpTo(4));
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(ownLines(render.err), "moq-render: out of memory\n");
    EXPECT_FALSE(std::filesystem::exists(work.path() / "out.wav"));
}

// What the events need is kept, not what the lines of the file could hold.
TEST(ToolPrograms, BlankLinesTakeNoMemoryForEvents) {
    moqtest::TempDir work;
    // Four million lines: room for an event each would take some 100 MB in one block.
    const auto midi = work.write("blank.txt", std::string(4'000'000, '\n') + "0 90 3C 64\n").string();
    const ProgramRun host = runProgram(MOQ_HOST_PROGRAM, {"--midi", midi, "--buffers", "1", "--documents", work.str()}, work,
                                allocationsUpTo(64));
    EXPECT_EQ(host.status, 0) << host.err;
}
#endif

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Under an address-space limit (a sanitizer's shadow memory takes more than any limit
// leaves, so only an unsanitized build runs these). Memory that runs out ends a
// program with its line and status 1, never with a signal.

// The last line a program wrote to standard error.
std::string lastLine(const std::string& err) {
    const std::string text = err.empty() || err.back() != '\n' ? err : err.substr(0, err.size() - 1);
    const std::size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

constexpr const char* EVENT_ENTRIES = "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n";

// A script file in `work`: `text` and the two event entries.
std::string scriptFile(moqtest::TempDir& work, const std::string& name, const std::string& text) {
    return work.write(name, text + EVENT_ENTRIES).string();
}

// moq-host runs `script` for 80 buffers of half a second (each process call has a
// budget of five seconds) under an address-space limit of `limitMB`.
ProgramRun runScriptUnderLimit(const std::string& script, unsigned long limitMB, const moqtest::TempDir& work) {
    return runProgram(MOQ_HOST_PROGRAM, {"--script", script, "--rate", "8000", "--frames", "4096", "--buffers", "80",
                                         "--documents", work.str()},
                      work, "", limitMB * 1024);
}

// A script that holds 150 MB of text, within its budget, runs as it does without a
// limit: the script memory pool leaves the heap the larger share of a limit. A script
// that takes all it can ends with its budget's line or, where the limit comes first,
// with the out-of-memory line, however its objects meet the end of the memory. Both
// take their memory over many process calls, each far within its five seconds however
// loaded the machine, so that it is memory that ends a run, never the clock.
TEST(ToolPrograms, UnderAnAddressSpaceLimitAScriptRunsOrEndsWithALine) {
    moqtest::TempDir work;
    const auto holds = scriptFile(work, "holds.as", "array<string> keep;\nvoid onCreate() {}\nvoid onProcess() { "
                                                    "if (keep.length() >= 15000) return; for (int i = 0; i < 1500; i++) "
                                                    "{ string s; s.resize(10000); keep.insertLast(s); } "
                                                    "if (keep.length() == 15000) au.print('held ' + keep.length()); }\n");
    // Some 1.3 million nodes reach the budget: some fifty calls.
    const auto hoards = scriptFile(work, "hoards.as", "class Node { Node@ next; int value; }\nNode@ head;\n"
                                                      "void onCreate() {}\nvoid onProcess() { for (int i = 0; i < 25000; "
                                                      "i++) { Node n; @n.next = head; @head = n; } }\n");
    const struct {
        std::string script;
        unsigned long limitMB;
        int status;
    } cases[] = {
        {holds, 1024, 0},
        {hoards, 700, 1},
        {hoards, 1024, 1},
        {hoards, 4096, 1},
    };
    for (const auto& c : cases) {
        const std::string what = c.script + " under " + std::to_string(c.limitMB) + " MB";
        // Half as many process calls again as the memory budget needs.
        const ProgramRun run = runScriptUnderLimit(c.script, c.limitMB, work);
        EXPECT_FALSE(run.signalled) << what << "\n" << run.err;
        EXPECT_EQ(run.status, c.status) << what << "\n" << run.err;
        if (c.status == 0) {
            EXPECT_THAT(run.out, HasSubstr("held 15000")) << what;
        }
        if (c.status == 1) {
            const std::string last = lastLine(run.err);
            EXPECT_THAT(last, ::testing::AnyOf("moq-host: out of memory",
                                               "moq-host: the script was switched off by an error"))
                << what;
            // Switched off by memory, not by the clock.
            if (last == "moq-host: the script was switched off by an error") {
                EXPECT_THAT(run.out, HasSubstr("MOQ_Ornitone::Execute_Process() : ERROR: The script used more than "
                                               "its memory budget of 256 MB and was stopped."))
                    << what;
            }
        }
    }
}

// Under a limit that leaves the heap less than the script's budget, a script that grows
// runs the heap out inside one of the host's own calls (text that grows, a string
// made for an array): the program ends with its line, not with the script library's
// "Caught an exception from the application" and the script switched off.
TEST(ToolPrograms, UnderAnAddressSpaceLimitAScriptThatRunsTheHeapOutEndsWithTheLine) {
    moqtest::TempDir work;
    const auto doubles = scriptFile(work, "doubles.as", "string s = 'x';\nvoid onCreate() {}\n"
                                                        "void onProcess() { if (s.length() < 536870912) s += s; }\n");
    const auto gathers = scriptFile(work, "gathers.as", "array<string> keep;\nvoid onCreate() {}\nvoid onProcess() { "
                                                        "for (int i = 0; i < 100; i++) { string s; s.resize(1000000); "
                                                        "keep.insertLast(s); } }\n");
    // The output being written is not left behind, under its own name or a temporary one.
    const std::filesystem::path outputs = work.path() / "outputs";
    std::filesystem::create_directories(outputs);
    for (const std::string& script : {doubles, gathers}) {
        const ProgramRun run =
            runProgram(MOQ_HOST_PROGRAM, {"--script", script, "--rate", "8000", "--frames", "4096", "--buffers", "80",
                                          "--documents", work.str(), "--out", (outputs / "out.wav").string()},
                       work, "", 400 * 1024);
        EXPECT_FALSE(run.signalled) << script << "\n" << run.err;
        EXPECT_EQ(run.status, 1) << script << "\n" << run.err;
        EXPECT_EQ(lastLine(run.err), "moq-host: out of memory") << script;
        EXPECT_THAT(run.out, Not(HasSubstr("Caught an exception from the application"))) << script;
        EXPECT_THAT(entriesOf(outputs), IsEmpty()) << script;
    }
}

// A script of nearly a megabyte builds under an address-space limit about as fast as
// without one. Under these limits a new thread finds no room for a heap arena of its
// own; the build thread then shares one, where each of its blocks would otherwise be a
// mapping of its own (many times slower, or out of mappings before the build ends).
TEST(ToolPrograms, UnderAnAddressSpaceLimitAScriptBuildsAboutAsFastAsWithout) {
    moqtest::TempDir work;
    std::string source = "void onCreate() { au.print('built ' + f1(2)); }\nvoid onProcess() {}\n" +
                         std::string(EVENT_ENTRIES);
    for (int i = 0; source.size() < 960 * 1024; ++i) {
        const std::string n = std::to_string(i);
        source += "int f" + n + "(int x) { int y = x * 2 + " + n +
                  "; if (y > 10) y -= 3; for (int k = 0; k < 3; k++) y += k * x; string s = 'v' + y; "
                  "return y + s.length(); }\n";
    }
    const std::string script = work.write("large.as", source).string();
    const auto timedBuild = [&](unsigned long limitMB) {
        const auto start = std::chrono::steady_clock::now();
        const ProgramRun run = runProgram(MOQ_HOST_PROGRAM, {"--script", script, "--buffers", "1", "--documents", work.str()},
                                          work, "", limitMB * 1024);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        const std::string what = limitMB ? "under " + std::to_string(limitMB) + " MB" : "without a limit";
        EXPECT_FALSE(run.signalled) << what;
        EXPECT_EQ(run.status, 0) << what << "\n" << lastLine(run.err);
        EXPECT_NE(run.out.find("built 14"), std::string::npos) << what;
        return took.count();
    };
    const double unlimited = timedBuild(0);
    for (unsigned long limitMB : {350, 420, 450}) {
        // Generous, for a loaded machine: the fault took thirty times as long. A build that
        // met a burst of load is timed once more; the fault is slow every time.
        double took = timedBuild(limitMB);
        if (took >= 4 * unlimited) took = std::min(took, timedBuild(limitMB));
        EXPECT_LT(took, 4 * unlimited) << "under " << limitMB << " MB";
    }
}

// From a limit too tight to load the bank to one that renders: each run renders or
// ends with the line, the bank's load and the synthesizer's threads included.
TEST(ToolPrograms, UnderAnAddressSpaceLimitARenderRunsOrEndsWithTheLine) {
    moqtest::TempDir work;
    const auto midi = work.write("notes.txt", "0 90 3C 64\n24000 80 3C 00\n").string();
    const std::string out = work.str() + "/out.wav";
    int rendered = 0, outOfMemory = 0;
    for (unsigned long limitMB = 150; limitMB <= 600; limitMB += 10) {
        std::filesystem::remove(out);
        const ProgramRun run = runProgram(MOQ_RENDER_PROGRAM, {"--midi", midi, "--out", out}, work, "-u MOQ_SOUNDFONT",
                                          limitMB * 1024);
        const std::string what = "under " + std::to_string(limitMB) + " MB: " + run.err;
        EXPECT_FALSE(run.signalled) << what;
        if (run.status == 127 && run.err.find("error while loading shared libraries") != std::string::npos)
            continue; // too tight for the loader to map the program: it never ran
        if (run.status == 0) {
            ++rendered;
            EXPECT_THAT(run.out, HasSubstr("rendered 72192 frames")) << what;
            continue;
        }
        ++outOfMemory;
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_EQ(lastLine(run.err), "moq-render: out of memory") << what;
    }
    EXPECT_GT(rendered, 0);
    EXPECT_GT(outOfMemory, 0);
}
#endif

} // namespace
