// The moq-host program with the plug-in's own unit: a transposing script over a
// MIDI input file, run as the program itself (the ThreadSanitizer build runs it
// instrumented, so a data race fails the run).

#include "tests/common/CutLibrary.h"
#include "tests/common/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

class OrnitoneHostTest : public ::testing::Test {
protected:
    ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& workingDir = "") {
        std::string command = workingDir.empty() ? std::string() : "cd " + shellQuoted(workingDir) + " && ";
        command += shellQuoted(MOQ_HOST_PROGRAM);
        for (const auto& argument : arguments) command += " " + shellQuoted(argument);
        const auto errFile = home.path() / "stderr.txt";
        command += " 2>" + shellQuoted(errFile.string());
        ProgramRun run;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
        const int wait = ::pclose(pipe);
        run.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
        run.err = moqtest::readFile(errFile);
        return run;
    }

    static std::string readCommand(const std::string& command) {
        int status = -1;
        const std::string text = moqtest::commandOutput(command, &status);
        EXPECT_EQ(status, 0) << command;
        return text;
    }

    static std::size_t count(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    moqtest::TempDir home;
    moqtest::ScopedEnv homeEnv{"HOME", home.str()};
    moqtest::ScopedEnv xdgEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
};

TEST_F(OrnitoneHostTest, TransposingScriptSendsTheNotesUpAFifthAtTheirSampleTimes) {
    const auto documents = home.path() / "Documents";
    const auto script = home.write("Documents/transpose.as", R"(
void onCreate()
{
    au.print("transpose.as: up a fifth");
}
void onMIDIEvents()
{
    array<MIDIMessage>@ messages = au.getMIDIMessages();
    for (uint i = 0; i < messages.length(); i++)
    {
        uint8 kind = messages[i].data0 & 0xF0;
        if (kind == 0x80 || kind == 0x90)
            messages[i].data1 = uint8(messages[i].data1 + 7);
    }
    if (messages.length() > 0)
        au.sendMIDIMessages(messages);
}
void onParameterEvents() {}
void onProcess() {}
)");
    const auto midi = home.write("phrase.txt", "0 90 3C 64\n700 80 3C 00\n1030 90 40 50\n1030 B1 07 64\n1535 81 40 00\n");
    const ProgramRun run = runProgram({"--script", script.string(), "--midi", midi.string(), "--frames", "512",
                                       "--buffers", "3", "--documents", documents.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("ThreadSanitizer")));

    std::vector<std::string> midiLines;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("MIDI ", 0) == 0) midiLines.push_back(line);
    EXPECT_EQ(midiLines, (std::vector<std::string>{"MIDI 0 90 43 64", "MIDI 700 80 43 00", "MIDI 1030 90 47 50",
                                                   "MIDI 1030 B1 07 64", "MIDI 1535 81 47 00"}))
        << run.out;
    // The script's line reaches the output once, though the unit also queues it for a log view.
    EXPECT_EQ(count(run.out, "transpose.as: up a fifth"), 1u) << run.out;
    // The unit installed its folder into the Documents folder given.
    EXPECT_TRUE(std::filesystem::is_directory(documents / "MOQ Ornitone"));
}

// MIDI lines of a run as (sample time, bytes text).
std::vector<std::pair<long, std::string>> midiLinesOf(const std::string& out) {
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("MIDI ", 0) != 0) continue;
        const auto space = line.find(' ', 5);
        lines.emplace_back(std::stol(line.substr(5, space - 5)), line.substr(space + 1));
    }
    return lines;
}

TEST_F(OrnitoneHostTest, PlayFileExamplePlaysTestOneAtItsOffsets) {
    const std::string source = MOQ_SOURCE_DIR;
    std::filesystem::create_directories(home.path() / "Documents");
    const ProgramRun run = runProgram({"--script", source + "/tools/examples/play_file.as", "--buffers", "400",
                                       "--documents", (home.path() / "Documents").string()},
                                      source);
    ASSERT_EQ(run.status, 0) << run.err;
    // The file's notes, read by midicsv: (tick, "90 3C 64") with 480 ticks a beat.
    std::vector<std::pair<long, std::string>> expected;
    std::istringstream csv(readCommand("midicsv '" + source + "/resources/test1.mid'"));
    for (std::string line; std::getline(csv, line);) {
        int track, channel, key, velocity;
        long tick;
        char kind[32];
        if (std::sscanf(line.c_str(), "%d, %ld, %31[^,], %d, %d, %d", &track, &tick, kind, &channel, &key,
                        &velocity) != 6)
            continue;
        const std::string k = kind;
        if (k != "Note_on_c" && k != "Note_off_c") continue;
        char bytes[16];
        std::snprintf(bytes, sizeof bytes, "%02X %02X %02X", (k == "Note_on_c" ? 0x90 : 0x80) + channel, key, velocity);
        expected.emplace_back(tick * 24000 / 480, bytes);
    }
    ASSERT_EQ(expected.size(), 22u);
    std::vector<std::pair<long, std::string>> notes;
    for (const auto& [time, bytes] : midiLinesOf(run.out))
        if (bytes[0] == '8' || bytes[0] == '9') notes.emplace_back(time, bytes);
    ASSERT_EQ(notes.size(), expected.size()) << run.out;
    const long first = notes.front().first;
    std::vector<std::pair<long, std::string>> relative;
    for (const auto& [time, bytes] : notes) relative.emplace_back(time - first, bytes);
    // Events of one time may come in another order than the file's tracks give them.
    std::sort(expected.begin(), expected.end());
    std::sort(relative.begin(), relative.end());
    EXPECT_EQ(relative, expected);
}

TEST_F(OrnitoneHostTest, RecordTakeExampleSavesWhatTheHostSent) {
    const std::string source = MOQ_SOURCE_DIR;
    std::filesystem::create_directories(home.path() / "Documents");
    const auto midi = home.write("in.txt", "24000 90 3C 64\n48000 80 3C 00\n54000 B0 07 64\n");
    const ProgramRun run = runProgram({"--script", source + "/tools/examples/record_take.as", "--midi", midi.string(),
                                       "--buffers", "250", "--documents", (home.path() / "Documents").string()},
                                      home.str());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(home.path() / "take.mid")) << run.out;
    const std::string csv = readCommand("midicsv '" + (home.path() / "take.mid").string() + "'");
    EXPECT_THAT(csv, HasSubstr(", 480, Note_on_c, 0, 60, 100"));
    EXPECT_THAT(csv, HasSubstr(", 960, Note_off_c, 0, 60, 0"));
    EXPECT_THAT(csv, HasSubstr(", 1080, Control_c, 0, 7, 100"));
}

// The example as the README runs it: its take holds the whole phrase, from the program
// change and the first note on, and every note has its note-off.
TEST_F(OrnitoneHostTest, RecordTakeExampleAsTheReadmeRunsItHoldsTheWholePhrase) {
    const std::string source = MOQ_SOURCE_DIR;
    std::filesystem::create_directories(home.path() / "Documents");
    const ProgramRun run = runProgram({"--script", source + "/tools/examples/record_take.as", "--midi",
                                       source + "/tools/examples/record_take.txt", "--buffers", "200", "--documents",
                                       (home.path() / "Documents").string()},
                                      home.str());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(std::filesystem::exists(home.path() / "take.mid")) << run.out;
    const std::string csv = readCommand("midicsv '" + (home.path() / "take.mid").string() + "'");
    // 24000 samples a beat, 480 ticks a beat: the phrase starts one beat in.
    const char* const expected[] = {
        ", 480, Program_c, 0, 0",        ", 480, Note_on_c, 0, 60, 100",  ", 596, Note_off_c, 0, 60, 0",
        ", 600, Note_on_c, 0, 64, 90",   ", 716, Note_off_c, 0, 64, 0",   ", 720, Note_on_c, 0, 67, 90",
        ", 836, Note_off_c, 0, 67, 0",   ", 840, Note_on_c, 0, 72, 100",  ", 840, Control_c, 0, 64, 127",
        ", 1076, Note_off_c, 0, 72, 0",  ", 1080, Control_c, 0, 64, 0",   ", 1080, Note_on_c, 0, 67, 80",
        ", 1196, Note_off_c, 0, 67, 0",  ", 1200, Note_on_c, 0, 60, 100", ", 1436, Note_off_c, 0, 60, 0"};
    for (const char* line : expected) EXPECT_THAT(csv, HasSubstr(line));
    const auto count = [&csv](const std::string& kind) {
        std::size_t n = 0;
        for (std::size_t at = csv.find(kind); at != std::string::npos; at = csv.find(kind, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Note_on_c"), 6u) << csv;
    EXPECT_EQ(count("Note_off_c"), 6u) << csv;
}

// A script's saves and writes as the file system takes them, each in a program of its
// own: a read-only file is not replaced, a name of any legal length is written, and a
// file-size limit (set in the child alone) fails the write with a line, leaves no
// temporary file and ends nothing. Run as root, the child gives up overriding file
// permissions, so that a read-only file is read-only to it as to anyone else.
TEST_F(OrnitoneHostTest, SavesAndWritesMeetReadOnlyFilesLongNamesAndTheFileSizeLimit) {
    namespace fs = std::filesystem;
    const fs::path documents = home.path() / "Documents";
    const fs::path folder = documents / "MOQ Ornitone";
    fs::create_directories(folder);
    // Three thousand host events: the recorder takes a few hundred of them, over 1 KB.
    std::string events;
    for (int i = 0; i < 3000; ++i) events += std::to_string(4096 + i * 16) + (i % 2 ? " 80 3C 00\n" : " 90 3C 64\n");
    const auto midi = home.write("events.txt", events);
    const auto name = [](std::size_t bytes) { return std::string(bytes - 4, 'n') + ".mid"; };
    const std::string entries = "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n";
    // The recorder runs from the first call; the save comes at the twentieth, once the
    // host's events are in; the line after it shows that the program went on.
    const auto saving = [&](const std::string& file) {
        return entries + "int calls = 0;\nvoid onCreate() { au.startRecorder(); }\nvoid onProcess() {\n  calls++;\n"
                         "  if (calls == 20) { au.stopRecorder(); au.saveRecorder('" + (folder / file).string() +
               "'); }\n  if (calls == 22) au.print('went on');\n}\n";
    };
    const std::string writing =
        entries + "void onCreate() {}\nint calls = 0;\nvoid onProcess() {\n  if (++calls != 2) return;\n"
                  "  file f;\n  if (f.open('" + (folder / "written.txt").string() + "', 'w') >= 0) {\n"
                  "    string s; s.resize(65536);\n    f.writeString(s); f.close();\n  }\n"
                  "  au.print('went on');\n}\n";
    const fs::path readOnly = folder / "kept.mid";
    const std::string kept = "a take that stays";
    const std::string cannot = "AUMIDIRecorder::save() : ERROR: The take could not be saved to '";
    struct Case {
        const char* what;
        std::string script;
        unsigned fileSizeLimit; // bytes, set in the child alone (ulimit -f); 0 for none
        std::string file;    // what the save or write makes
        std::string line;    // empty: the file is written whole
    };
    const Case cases[] = {
        {"read-only file", saving("kept.mid"), 0, "kept.mid",
         cannot + readOnly.string() + "' (it may not be written (Permission denied))"},
        {"name of 255 bytes", saving(name(255)), 0, name(255), ""},
        {"name of 246 bytes", saving(name(246)), 0, name(246), ""},
        {"save past the file-size limit", saving("big.mid"), 512, "big.mid",
         cannot + (folder / "big.mid").string() + "' (the take is larger than the process's file-size limit allows)"},
        {"write past the file-size limit", writing, 512, "written.txt", ""},
    };
    const std::string asOwner = ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search -- " : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        { std::ofstream(readOnly) << kept; }
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const auto script = home.write("script.as", c.script);
        std::string command = "exec " + asOwner;
        if (c.fileSizeLimit) command += "prlimit --fsize=" + std::to_string(c.fileSizeLimit) + " -- ";
        command += shellQuoted(MOQ_HOST_PROGRAM) + " --script " + shellQuoted(script.string()) +
                   " --midi " + shellQuoted(midi.string()) + " --frames 4096 --buffers 24 --documents " +
                   shellQuoted(documents.string()) + " 2>&1";
        int wait = -1;
        const std::string out = moqtest::commandOutput(command, &wait);
        ASSERT_TRUE(WIFEXITED(wait)) << "ended by signal " << WTERMSIG(wait) << "\n" << out;
        EXPECT_EQ(WEXITSTATUS(wait), 0) << out;
        EXPECT_THAT(out, HasSubstr("went on"));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        const fs::path made = folder / c.file;
        if (c.file == "written.txt") {
            // The write stopped at the limit; what the script add-on says of it is its own.
            EXPECT_EQ(left, (std::vector<std::string>{"kept.mid", "written.txt"}));
            EXPECT_EQ(fs::file_size(made), c.fileSizeLimit);
        } else if (c.line.empty()) {
            EXPECT_EQ(left, (std::vector<std::string>{"kept.mid", c.file}));
            EXPECT_EQ(moqtest::readFile(made).substr(0, 4), "MThd");
            EXPECT_THAT(out, Not(HasSubstr(cannot)));
        } else {
            EXPECT_THAT(out, HasSubstr(c.line + "; it was kept and can be saved to another file.\n"));
            EXPECT_EQ(left, std::vector<std::string>{"kept.mid"}) << "no take, no temporary file";
        }
        EXPECT_EQ(moqtest::readFile(readOnly), kept);
    }
}

TEST_F(OrnitoneHostTest, BadOptionsEndWithStatusTwoBeforeTheUnitExists) {
    const auto out = home.path() / "out.wav";
    const ProgramRun run = runProgram({"--frames", "many", "--out", out.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("moq-host: --frames needs a whole number, not 'many'"));
    EXPECT_THAT(run.out, Not(HasSubstr("MOQ_Ornitone_Extension_AudioUnit::init()")));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Documents"));
}

TEST_F(OrnitoneHostTest, AnOutputThatCannotBeCreatedIsRefusedBeforeTheUnitInstallsItsFolder) {
    struct Case { std::string out, message; };
    const Case cases[] = {
        {"/proc/moq-host-out.wav", "moq-host: --out: cannot create /proc/moq-host-out.wav"},
        // A file that takes the open for writing but no write.
        {"/proc/version", "moq-host: --out: cannot write /proc/version"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram({"--out", c.out, "--documents", home.str()});
        EXPECT_EQ(run.status, 2) << c.out;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out, Not(HasSubstr("MOQ_Ornitone_Extension_AudioUnit::init()")));
        EXPECT_FALSE(std::filesystem::exists(home.path() / "MOQ Ornitone")) << c.out;
    }
}

// A Documents folder given that is not there yet is made as the default one is, and
// only once nothing else can be refused; one that cannot be made ends the program
// with one line and status 2 before the unit exists.
TEST_F(OrnitoneHostTest, TheDocumentsFolderGivenIsMadeWhenItIsNotThereYet) {
    const auto made = home.path() / "new" / "Documents";
    const ProgramRun run = runProgram({"--buffers", "1", "--documents", made.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_directory(made / "MOQ Ornitone"));

    const auto file = home.write("file", "x");
    // The reasons one by one are the options' own test; here, that each ends the program.
    struct Case {
        std::string documents, line;
    };
    const Case cases[] = {
        {(file / "Documents").string(), "moq-host: --documents: " + file.string() + " is no folder\n"},
        {"", "moq-host: --documents: no folder given (the path is empty)\n"},
        {"/proc", "moq-host: --documents: cannot write into /proc ("},
    };
    for (const Case& c : cases) {
        const ProgramRun refused = runProgram({"--buffers", "1", "--documents", c.documents});
        EXPECT_EQ(refused.status, 2) << c.documents;
        EXPECT_THAT(refused.err, ::testing::StartsWith(c.line));
        EXPECT_THAT(refused.out, Not(HasSubstr("MOQ_Ornitone_Extension_AudioUnit::init()")));
    }
    // Nothing is made while another option can still be refused.
    const auto later = home.path() / "later";
    EXPECT_EQ(runProgram({"--documents", later.string(), "--param", "3=1.5"}).status, 2);
    EXPECT_FALSE(std::filesystem::exists(later));
}

TEST_F(OrnitoneHostTest, ParameterOutsideTheUnitIsRefusedBeforeAnythingIsWritten) {
    struct Case { std::string setting, message; };
    const Case cases[] = {
        {"128=0.5", "moq-host: --param: the unit has no parameter at address 128"},
        {"3=1.5", "moq-host: --param: 1.5 lies outside 0 to 1 for address 3"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = runProgram({"--param", c.setting, "--documents", home.str()});
        EXPECT_EQ(run.status, 2) << c.setting;
        EXPECT_THAT(run.err, HasSubstr(c.message));
        EXPECT_THAT(run.out, Not(HasSubstr("MOQ_Ornitone_Extension_AudioUnit::init()")));
        EXPECT_FALSE(std::filesystem::exists(home.path() / "MOQ Ornitone")) << c.setting;
    }
}

TEST_F(OrnitoneHostTest, ParameterValuesReachTheScriptInOrderAfterTheInitialOnes) {
    const auto script = home.write("Documents/parameters.as", R"(
void onCreate() {}
void onMIDIEvents() {}
void onParameterEvents()
{
    array<ParameterEvent>@ events = au.getParameterEvents();
    for (uint i = 0; i < events.length(); i++)
        au.print("parameter " + events[i].address + " = " + events[i].value);
}
void onProcess() {}
)");
    const ProgramRun run = runProgram({"--script", script.string(), "--param", "5=0.25", "--param", "127=0",
                                       "--param", "5=0.75", "--buffers", "4", "--documents", home.str()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("ThreadSanitizer")));
    std::vector<std::string> events;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find("parameter "); at != std::string::npos) events.push_back(line.substr(at));
    std::vector<std::string> expected;
    for (int address = 0; address < 128; ++address) expected.push_back("parameter " + std::to_string(address) + " = 1");
    expected.insert(expected.end(), {"parameter 5 = 0.25", "parameter 127 = 0", "parameter 5 = 0.75"});
    EXPECT_EQ(events, expected) << run.out;
}

// Status 1 and one line saying why whenever the script did not run to the end;
// a script that loops for ever is stopped by the unit, so the host still ends.
TEST_F(OrnitoneHostTest, AScriptThatDidNotRunToTheEndEndsWithStatusOne) {
    struct Case {
        const char* name;
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"syntax.as", "void onCreate() { this is not a script }\n", "moq-host: the script did not compile\n"},
        {"throws.as",
         "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
         "void onProcess() { array<int> a; a[3] = 1; }\n",
         "moq-host: the script was switched off by an error\n"},
        {"refuses.as", "int onCreate() { return 1; }\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                       "void onProcess() {}\n",
         "moq-host: the script was switched off by an error\n"},
        {"endless.as", "void onCreate() {}\nvoid onMIDIEvents() {}\nvoid onParameterEvents() {}\n"
                       "void onProcess() { while (true) {} }\n",
         "moq-host: the script was switched off by an error\n"},
        // 400 MB at once: refused at the 256 MB budget, and the engine comes down whole.
        {"hoards.as", "void onCreate() { array<int> big(100000000); }\nvoid onMIDIEvents() {}\n"
                      "void onParameterEvents() {}\nvoid onProcess() {}\n",
         "moq-host: the script was switched off by an error\n"},
    };
    const auto documents = home.path() / "Documents";
    for (const Case& c : cases) {
        const auto script = home.write(std::string("Documents/") + c.name, c.source);
        const ProgramRun run =
            runProgram({"--script", script.string(), "--buffers", "3", "--documents", documents.string()});
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.err;
        EXPECT_EQ(count(run.err, "moq-host: "), 1u) << c.name << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.name;
        // Ten 512-frame buffers at 48 kHz are 106.7 ms, more than the 50 ms floor.
        if (std::string(c.name) == "endless.as") {
            EXPECT_THAT(run.out, HasSubstr("MOQ_Ornitone::Execute_Process() : ERROR: The script ran longer than "
                                           "its budget of 107 ms and was stopped."));
        }
        if (std::string(c.name) == "hoards.as") {
            EXPECT_THAT(run.out, HasSubstr("MOQ_Ornitone::Execute_Create() : ERROR: The script used more than its "
                                           "memory budget of 256 MB and was stopped."));
        }
    }

    const auto fine = home.write("Documents/fine.as", "void onCreate() {}\nvoid onMIDIEvents() {}\n"
                                            "void onParameterEvents() {}\nvoid onProcess() {}\n");
    EXPECT_EQ(runProgram({"--script", fine.string(), "--buffers", "3", "--documents", documents.string()}).status, 0);
}

// Stopped by the memory budget inside an operator that returns text, the script is
// switched off with the budget line and the host ends with status 1.
TEST_F(OrnitoneHostTest, AScriptStoppedInsideATextOperatorEndsWithStatusOne) {
    const std::string entries = "array<string> keep;\nstring piece;\nvoid onCreate() { piece.resize(2097152); }\n"
                                "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n";
    // Each call adds one 2 MB text to what the script keeps: the 256 MB budget is spent
    // over some sixty calls, each far within its five seconds however slow (sanitized,
    // loaded) the machine. Taken in one call, it raced that call's time.
    const std::pair<const char*, std::string> cases[] = {
        {"concat.as", entries + "void onProcess() { string c = piece + 'x'; keep.insertLast(c); }\n"},
        {"plusnumber.as", entries + "void onProcess() { keep.insertLast(piece + 5); }\n"},
    };
    const auto documents = home.path() / "Documents";
    for (const auto& [name, source] : cases) {
        const auto script = home.write(std::string("Documents/") + name, source);
        // Buffers of half a second give each process call a budget of five seconds; half
        // as many calls again as the memory budget needs.
        const ProgramRun run = runProgram({"--script", script.string(), "--rate", "8000", "--frames", "4096",
                                           "--buffers", "90", "--documents", documents.string()});
        EXPECT_EQ(run.status, 1) << name << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr("moq-host: the script was switched off by an error\n")) << name;
        EXPECT_THAT(run.out, HasSubstr("MOQ_Ornitone::Execute_Process() : ERROR: The script used more than its "
                                       "memory budget of 256 MB and was stopped."))
            << name << "\n" << run.out;
    }
}

} // namespace

// Scripts that reach past their engine run to the end or are refused with one line;
// none ends the process or holds the render thread.
TEST_F(OrnitoneHostTest, ScriptsReachingFarRunToTheEndOrAreRefusedWithOneLine) {
    const auto documents = home.path() / "Documents";
    const std::string fifo = (home.path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One include as large as the script limit allows, behind 160 links: read once.
    const std::string code = "int shared() { return 7; }\n";
    const auto target = home.write("lib/big.as", code + "//" + std::string((size_t{1} << 20) - (size_t{64} << 10) - code.size() - 3, 'x') + "\n");
    std::string includes;
    for (int i = 0; i < 160; ++i) {
        const auto link = home.path() / ("link" + std::to_string(i) + ".as");
        std::filesystem::create_symlink(target, link);
        includes += "#include '" + link.string() + "'\n";
    }
    const std::string entries = "void onMIDIEvents() {}\nvoid onParameterEvents() {}\n";
    struct Case {
        const char* name;
        std::string source;
        const char* line; // printed on stdout
    };
    const Case cases[] = {
        // In a process call, whose five seconds leave a slow machine more room than onCreate's two.
        {"handles.as", entries + "class Obj {}\nbool made = false;\nvoid onCreate() {}\nvoid onProcess() { "
                                 "if (made) return; made = true; Obj o; array<Obj@> a(1000000, @o); "
                                 "au.print('handles ' + a.length()); }\n",
         "handles 1000000\n"},
        // Made over eight calls, so that a slow (sanitized, loaded) machine stays within each call's budget.
        {"objects.as", entries + "class Obj { int v; }\narray<Obj@> keep;\nvoid onCreate() {}\n"
                                 "void onProcess() { uint n = keep.length(); if (n >= 1000000) return; "
                                 "keep.resize(n + 125000); for (uint i = n; i < keep.length(); i++) @keep[i] = Obj(); "
                                 "if (keep.length() == 1000000) au.print('objects ' + keep.length()); }\n",
         "objects 1000000\n"},
        // Opened on the render thread, where a blocking open would wait for ever.
        {"fifo.as", entries + "void onCreate() {}\nvoid onProcess() { file f; f.open('" + fifo + "', 'r'); }\n",
         "file::open() : ERROR: The file '"},
        {"zero.as", entries + "void onCreate() {}\nvoid onProcess() { file f; f.open('/dev/zero', 'r'); "
                              "au.print('read ' + f.readString(1500000000).length()); }\n",
         "read 0\n"},
        {"includes.as", includes + entries + "void onCreate() { au.print('shared ' + shared()); }\nvoid onProcess() {}\n",
         "shared 7\n"},
    };
    for (const Case& c : cases) {
        const auto script = home.write(std::string("Documents/") + c.name, c.source);
        // Buffers of half a second give each process call a budget of five seconds.
        const ProgramRun run = runProgram({"--script", script.string(), "--rate", "8000", "--frames", "4096",
                                           "--buffers", "10", "--documents", documents.string()});
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.err;
        EXPECT_THAT(run.out, HasSubstr(c.line)) << c.name << "\n" << run.out;
    }
}

TEST_F(OrnitoneHostTest, TheUnitComesFromThePluginLibraryThroughTheRegistry) {
    const ProgramRun run = runProgram({"--buffers", "1", "--documents", home.str()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("AudioComponentRegistry: loading "));
    EXPECT_THAT(run.err, HasSubstr("MOQ_Ornitone_Extension.component/libMOQ_Ornitone_Extension.so"));
    // The plug-in's own lines reach the output.
    EXPECT_THAT(run.out, HasSubstr("MOQ_Ornitone_Extension_AudioUnit::init()"));
    // The plug-in reads its own resources, not a folder of the program's.
    EXPECT_THAT(run.out, HasSubstr("MOQ_Ornitone_Extension.component/Resources/Distribution Folder"));
}

TEST_F(OrnitoneHostTest, AMissingOrUnloadablePlugInEndsWithStatusTwoAndNothingWritten) {
    // A component of the same description whose library is no library.
    const auto broken = home.path() / "broken/Broken.component";
    home.write("broken/Broken.component/libMOQ_Ornitone_Extension.so", "not a shared library");
    home.write("broken/Broken.component/Info.plist", moqtest::readFile(std::filesystem::path(MOQ_EXTENSION_COMPONENT) / "Info.plist"));
    // The real library cut short inside its loaded segments, as a full disk leaves it.
    const auto plugin = std::filesystem::path(MOQ_EXTENSION_COMPONENT) / "libMOQ_Ornitone_Extension.so";
    const auto cut = home.path() / "cut/Cut.component";
    std::uintmax_t cutBytes = 0;
    ASSERT_NO_FATAL_FAILURE(moqtest::copyCutLibrary(plugin, cut / "libMOQ_Ornitone_Extension.so", &cutBytes));
    home.write("cut/Cut.component/Info.plist", moqtest::readFile(std::filesystem::path(MOQ_EXTENSION_COMPONENT) / "Info.plist"));
    // The real library at full length with zeros from its last loaded segment on, as an
    // interrupted preallocated copy leaves it: only loading it tells, and that faults.
    const auto zeroed = home.path() / "zeroed/Zeroed.component";
    moqtest::LoadedBytes loaded;
    ASSERT_NO_FATAL_FAILURE(moqtest::readLoadedBytes(plugin, loaded));
    ASSERT_NO_FATAL_FAILURE(
        moqtest::copyLibraryWithZeroTail(plugin, zeroed / "libMOQ_Ornitone_Extension.so", loaded.lastSegmentBegin));
    home.write("zeroed/Zeroed.component/Info.plist",
               moqtest::readFile(std::filesystem::path(MOQ_EXTENSION_COMPONENT) / "Info.plist"));
    struct Case {
        std::string componentPath;
        std::string message;
    };
    const Case cases[] = {
        {(home.path() / "empty").string(), "moq-host: no audio unit 'aumf' 'mqOr' 'QLMR' is registered\n"},
        {(home.path() / "broken").string(),
         "moq-host: the audio unit could not be loaded: " + (broken / "libMOQ_Ornitone_Extension.so").string()},
        {(home.path() / "cut").string(), "moq-host: the audio unit could not be loaded: " +
                                             (cut / "libMOQ_Ornitone_Extension.so").string() +
                                             ": the file is cut short: it holds " + std::to_string(cutBytes) + " bytes"},
        {(home.path() / "zeroed").string(), "moq-host: the audio unit could not be loaded: " +
                                                (zeroed / "libMOQ_Ornitone_Extension.so").string() +
                                                ": the library is damaged: loading it in a process of its own ended with "},
        // Only absolute folders are read: a relative one is named, not dropped unsaid.
        {"comps", "AudioComponentRegistry: MOQ_COMPONENT_PATH entry 'comps' is not used: it is a relative folder, and "
                  "only absolute ones are read\nmoq-host: no audio unit 'aumf' 'mqOr' 'QLMR' is registered\n"},
    };
    for (const auto& c : cases) {
        moqtest::ScopedEnv path("MOQ_COMPONENT_PATH", c.componentPath);
        const auto out = home.path() / "out.wav";
        const ProgramRun run = runProgram({"--out", out.string(), "--documents", home.str()});
        EXPECT_EQ(run.status, 2) << c.componentPath;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.componentPath;
        EXPECT_THAT(run.err, Not(HasSubstr("usage:")));
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(home.path() / "MOQ Ornitone"));
    }
}

TEST(OrnitonePluginLibrary, ExportsOnlyItsEntryAndNoProgramCarriesItsClasses) {
    const auto lines = [](const std::string& command) {
        std::vector<std::string> found;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return found;
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) found.emplace_back(line);
        ::pclose(pipe);
        return found;
    };
    const std::string component = MOQ_EXTENSION_COMPONENT;
    // Exported are the global and weak symbols (upper-case kinds). GNU ld keeps a few
    // standard-library type descriptions that Qt's libraries also define in the
    // dynamic table as local (lower case): no other binary can bind to those.
    struct Library {
        const char* file;
        const char* entry;
        const char* carries; // a symbol of its own
        const char* lacks;   // a symbol of the other library
    };
    // The window is the view library's alone, the unit the plug-in library's.
    const Library libraries[] = {
        {"libMOQ_Ornitone_Extension.so", "MOQ_Ornitone_ExtensionMain", "MOQ_Ornitone_Extension_AudioUnit::create",
         "AudioUnitViewController"},
        {"libMOQ_Ornitone_ExtensionView.so", "MOQ_Ornitone_ExtensionViewMain", "AudioUnitViewController::loadView",
         "MOQ_Ornitone_Extension_AudioUnit::create"},
    };
    for (const Library& library : libraries) {
        SCOPED_TRACE(library.file);
        const std::string path = component + "/" + library.file;
        std::vector<std::string> exported;
        for (const auto& line : lines("nm -D --defined-only '" + path + "'")) {
            const auto kind = line.find(' ');
            if (kind != std::string::npos && kind + 1 < line.size() &&
                std::isupper(static_cast<unsigned char>(line[kind + 1])))
                exported.push_back(line);
        }
        ASSERT_EQ(exported.size(), 1u);
        EXPECT_THAT(exported[0], HasSubstr(std::string(" T ") + library.entry));
        const auto symbols = lines("nm -C '" + path + "'");
        EXPECT_THAT(symbols, Contains(HasSubstr(library.carries)));
        EXPECT_THAT(symbols, Not(Contains(HasSubstr(library.lacks))));
    }
    EXPECT_THAT(lines(std::string("nm -C '") + MOQ_HOST_PROGRAM + "'"),
                Not(Contains(HasSubstr("MOQ_Ornitone_Extension_AudioUnit"))));
}
