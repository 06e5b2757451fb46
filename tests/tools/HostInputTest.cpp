// What the host accepts on its command line and in its MIDI input file, and how
// the input becomes the render-event lists of the buffers.

#include "tools/HostMIDIEvents.h"
#include "tools/HostOptions.h"
#include "tools/HostRenderEventList.h"
#include "tests/common/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <unistd.h>

using ::testing::HasSubstr;

// With no arguments the parser gives its defaults. Then every option is given at once, with
// --param twice, and both parameters are kept in order.
TEST(HostOptions, DefaultsAndEveryOption) {
    const HostOptions defaults = parseHostOptions({});
    EXPECT_FALSE(defaults.scriptPath);
    EXPECT_EQ(defaults.sampleRate, 48000.0);
    EXPECT_EQ(defaults.framesPerBuffer, 512u);
    EXPECT_EQ(defaults.bufferCount, 100u);

    moqtest::TempDir dir;
    // The named files must exist. The --in file holds only "x" and is still accepted, so the
    // parser does not decode the audio.
    const auto script = dir.write("a.as", "void f(){}").string();
    const auto midi = dir.write("m.txt", "0 90 3C 64\n").string();
    const auto wav = dir.write("in.wav", "x").string();
    const HostOptions all = parseHostOptions({"--script", script, "--rate", "44100.5", "--frames", "4096", "--buffers",
                                              "7", "--midi", midi, "--in", wav, "--out", dir.str() + "/out.wav",
                                              "--param", "3=0.25", "--param", "0=-2", "--documents", dir.str()});
    EXPECT_EQ(all.scriptPath, script);
    EXPECT_EQ(all.sampleRate, 44100.5);
    EXPECT_EQ(all.framesPerBuffer, 4096u);
    EXPECT_EQ(all.bufferCount, 7u);
    EXPECT_EQ(all.midiPath, midi);
    EXPECT_EQ(all.inputWavPath, wav);
    EXPECT_EQ(all.outputWavPath, dir.str() + "/out.wav");
    ASSERT_EQ(all.parameters.size(), 2u);
    EXPECT_EQ(all.parameters[0].address, 3u);
    EXPECT_EQ(all.parameters[0].value, 0.25f);
    EXPECT_EQ(all.parameters[1].address, 0u);
    EXPECT_EQ(all.parameters[1].value, -2.0f);
    EXPECT_EQ(all.documentsPath, dir.str());
    // The Documents folder is made only once every option has been checked.
    EXPECT_EQ(parseHostOptions({"--documents", dir.str() + "/new/Documents"}).documentsPath, dir.str() + "/new/Documents");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "new"));
}

// The folder is made as the default one is; where it cannot be, the one line says
// which path and why.
TEST(HostOptions, TheDocumentsFolderIsMadeOrRefusedWithItsReason) {
    moqtest::TempDir dir;
    const auto made = dir.str() + "/new/Documents";
    // Returns the path it made, and a second call on the existing folder returns the same path
    // instead of failing.
    EXPECT_EQ(makeHostDocumentsFolder(made), made);
    EXPECT_TRUE(std::filesystem::is_directory(made));
    EXPECT_EQ(makeHostDocumentsFolder(made), made); // already there
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(made), {}), 0); // the write check leaves nothing

    const auto file = dir.write("file", "x").string();
    // A link to itself: any lookup through it fails with ELOOP, whether the path ends there or
    // goes below it.
    std::filesystem::create_symlink("loop", dir.path() / "loop");
    // A single 4200-character name is longer than a file system takes for one name, so this gives
    // ENAMETOOLONG.
    const std::string tooLong = dir.str() + "/" + std::string(4200, 'd');
    struct Case {
        std::string path, message;
    };
    // A file on the way is named by its own path, not the full one asked for. Other failures carry
    // the system's error text in parentheses. The /proc messages stop at "(" since only their
    // start is compared.
    std::vector<Case> cases = {
        {file, "--documents: " + file + " is no folder"},
        {file + "/sub/folder", "--documents: " + file + " is no folder"},
        {dir.str() + "/loop", "--documents: cannot make " + dir.str() + "/loop (Too many levels of symbolic links)"},
        {dir.str() + "/loop/sub", "--documents: cannot make " + dir.str() + "/loop/sub (Too many levels of symbolic links)"},
        {tooLong, "--documents: cannot make " + tooLong + " (File name too long)"},
        {"/proc/moq-docs", "--documents: cannot make /proc/moq-docs ("},
        {"/proc", "--documents: cannot write into /proc ("},
    };
    // Permission bits bind only a user without privileges.
    if (::geteuid() != 0) {
        const auto locked = dir.path() / "locked";
        std::filesystem::create_directory(locked);
        // Read and search without write: making Documents inside fails with EACCES.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        cases.push_back({(locked / "Documents").string(),
                         "--documents: cannot make " + (locked / "Documents").string() + " (Permission denied)"});
    }
    // Every case must throw HostUsageError; a return is a failure, and a throw of another type
    // fails the test.
    for (const Case& c : cases) {
        try {
            makeHostDocumentsFolder(c.path);
            // The long path is cut to 200 characters so the failure text stays readable.
            ADD_FAILURE() << "made: " << c.path.substr(0, 200);
        } catch (const HostUsageError& error) {
            EXPECT_THAT(error.what(), ::testing::StartsWith(c.message)) << c.path.substr(0, 200);
            // The whole message is one line.
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
    std::error_code ignored; // so that the folder can be removed
    // Gives write back so the folder can be removed; the error code keeps it from throwing when
    // "locked" was never made because the test ran as root.
    std::filesystem::permissions(dir.path() / "locked", std::filesystem::perms::owner_all, ignored);
}

TEST(HostOptions, RefusesBadCommandLines) {
    moqtest::TempDir dir;
    const auto input = dir.write("in.wav", "x").string();
    // Covers unknown options and stray words, missing values, frames outside 1 to 4096, counts
    // that are negative, not digits or past the integer range, rates that are not numbers or are
    // too low, a repeated option, malformed --param, missing or non-regular files, an empty
    // --documents, a bad --out, and --out naming the --in file.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--bogus", "1"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "between 1 and 4096"},
        {{"--frames", "4097"}, "between 1 and 4096"},
        {{"--frames", "12x"}, "whole number"},
        {{"--buffers", "-1"}, "whole number"},
        {{"--buffers", "99999999999999999999"}, "whole number"},
        {{"--rate", "fast"}, "--rate must be"},
        {{"--rate", "100"}, "--rate must be"},
        {{"--rate", "nan"}, "--rate must be"},
        {{"--rate", "48000", "--rate", "44100"}, "more than once"},
        {{"--param", "3"}, "ADDR=VALUE"},
        {{"--param", "x=1"}, "whole number"},
        {{"--param", "3=loud"}, "needs a number"},
        {{"--param", "3=inf"}, "needs a number"},
        {{"--script", dir.str() + "/missing.as"}, "no such file"},
        {{"--script", dir.str()}, "is no regular file"},
        {{"--midi", dir.str() + "/missing.txt"}, "no such file"},
        {{"--documents", ""}, "--documents: no folder given"},
        {{"--out", dir.str() + "/nowhere/out.wav"}, "no such folder"},
        {{"--out", dir.str()}, "is a folder"},
        {{"--in", input, "--out", input}, "would overwrite the input"},
    };
    // Each case must throw HostUsageError whose text contains the expected part.
    for (const auto& c : cases) {
        try {
            parseHostOptions(c.arguments);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(c.arguments);
        } catch (const HostUsageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.message)) << ::testing::PrintToString(c.arguments);
        }
    }
}

TEST(HostMIDIEvents, ParsesLinesInTimeOrder) {
    const auto events = parseHostMIDIEvents("\n"
                                            "960 80 3c 00\r\n"
                                            "0 90 3C 64\n"
                                            "   \n"
                                            "960 F0 7E 7F 09 01 F7\n"
                                            "10 C2 0A\n"
                                            "0 F8\n"
                                            "999999999999999999 F8\n"
                                            "0000000000000000000000010 F8\n",
                                            "phrase.txt");
    const std::vector<HostMIDIEvent> expected = {
        {0, {0x90, 0x3C, 0x64}},
        {0, {0xF8}},
        {10, {0xC2, 0x0A}},
        {10, {0xF8}},
        {960, {0x80, 0x3C, 0x00}},
        {960, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
        {999999999999999999, {0xF8}},
    };
    // Copying into a vector lets the events compare with the expected list.
    EXPECT_EQ(std::vector<HostMIDIEvent>(events.begin(), events.end()), expected);
}

TEST(HostMIDIEvents, RefusesBadLinesNamingThem) {
    using namespace std::string_literals;
    // Status 90 needs 3 bytes and C0 needs 2. SysEx starts with F0 and ends with F7, with every
    // byte between below 80. A lone F7 is refused.
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"-5 90 3C 64", "line 1: the sample offset must be a whole number"},
        {"1.5 90 3C 64", "the sample offset must be a whole number"},
        // Past 18 digits: too large, with the largest taken (leading zeros count for nothing).
        {"1000000000000000000 90 3C 64", "the sample offset '1000000000000000000' is too large: the largest "
                                         "accepted is 999999999999999999"},
        {"0 90 3C 64\n12", "line 2: no MIDI bytes"},
        {"0 90 3G 64", "'3G' is not a hex byte"},
        {"0 90 3C4 64", "'3C4' is not a hex byte"},
        {"0 3C 64", "the first byte must be a status byte"},
        {"0 90 3C", "status 90 needs 3 byte(s), not 2"},
        {"0 C0 01 02", "status C0 needs 2 byte(s), not 3"},
        {"0 90 3C 80", "data bytes must lie below 80"},
        {"0 F0 01 02", "must end with F7"},
        {"0 F0 01 90 F7", "data bytes must lie below 80"},
        {"0 F7", "stray status byte F7"},
        // The file's own bytes are quoted as text that a terminal shows as it is,
        // and briefly: other bytes as \xHH, a long token cut.
        {"0 90 3\0C 64"s, "'3\\x00C' is not a hex byte"},
        {"0 90 \x1B[2J 64", "'\\x1B[2J' is not a hex byte"},
        {"0 90 \xC3\xA9\xFF 64", "'\\xC3\\xA9\\xFF' is not a hex byte"},
        {"1\x7F 90 3C 64", "not '1\\x7F'"},
        {"0 90 " + std::string(100000, 'z'), "'" + std::string(32, 'z') + "…' is not a hex byte"},
    };
    for (const auto& c : cases) {
        try {
            parseHostMIDIEvents(c.text, "in.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const HostUsageError& error) {
            // Every refusal names the file and line, holds the expected text, and is printable
            // ASCII apart from the ellipsis of a cut token.
            const std::string message = error.what();
            EXPECT_THAT(message, HasSubstr(std::string("in.txt, line ")));
            EXPECT_THAT(message, HasSubstr(c.message)) << c.text;
            // One line of printable text, the "…" of a cut token aside.
            std::string rest = message;
            // The ellipsis is a multi-byte UTF-8 sequence, so it is removed once before checking
            // that every other byte lies in 0x20 to 0x7E.
            if (const auto at = rest.find("…"); at != std::string::npos) rest.erase(at, std::string("…").size());
            EXPECT_TRUE(std::all_of(rest.begin(), rest.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
                << message;
        }
    }
}

// Events are handed out per buffer by absolute sample time: a buffer starting at s with n frames
// takes s to s+n-1, so 511 stays in buffer 0 and 512 opens buffer 1.
TEST(HostRenderEventList, SplitsEventsIntoBuffersWithAbsoluteTimes) {
    HostRenderEventList list(parseHostMIDIEvents("0 90 3C 64\n511 80 3C 00\n512 90 40 64\n"
                                                 "1100 F0 01 02 03 04 05 F7\n",
                                                 "x"));
    const auto collect = [](const AURenderEvent* event) {
        std::vector<std::pair<AUEventSampleTime, std::vector<std::uint8_t>>> out;
        for (; event; event = event->head.next) {
            const AUMIDIEvent& midi = event->MIDI;
            // A long message continues past the record's three-byte array: read it as bytes.
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&midi) + offsetof(AUMIDIEvent, data);
            out.push_back({midi.eventSampleTime, std::vector<std::uint8_t>(bytes, bytes + midi.length)});
        }
        return out;
    };
    using Events = std::vector<std::pair<AUEventSampleTime, std::vector<std::uint8_t>>>;
    EXPECT_EQ(collect(list.eventsForBuffer(0, 512)), (Events{{0, {0x90, 0x3C, 0x64}}, {511, {0x80, 0x3C, 0x00}}}));
    // Counts events at or after the given sample: 512 and 1100 remain, so 2.
    EXPECT_EQ(list.eventsFrom(512), 2u);
    EXPECT_EQ(collect(list.eventsForBuffer(512, 512)), (Events{{512, {0x90, 0x40, 0x64}}}));
    // 1100 lies in 1024 to 1535. The seven-byte message is listed as a SysEx event, and its bytes
    // run past the three-byte data array.
    const AURenderEvent* sysex = list.eventsForBuffer(1024, 512);
    ASSERT_NE(sysex, nullptr);
    EXPECT_EQ(sysex->head.eventType, AURenderEventMIDISysEx);
    EXPECT_EQ(collect(sysex), (Events{{1100, {0xF0, 1, 2, 3, 4, 5, 0xF7}}}));
    // A buffer with no events gets null rather than an empty record.
    EXPECT_EQ(list.eventsForBuffer(1536, 512), nullptr);
    EXPECT_EQ(list.eventsFrom(1536), 0u);
}
