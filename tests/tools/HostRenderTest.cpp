// The whole headless host over a pass-through unit: what it prints, the audio it
// reads and writes, and how it refuses bad input without writing anything.

#include "platform/foundation/BoundedFile.h"
#include "tests/tools/EchoTestUnit.h"
#include "tools/HostProgram.h"
#include "tests/common/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using ::testing::HasSubstr;

namespace {

// The exit status and everything printed to standard output during one runHost call.
struct HostRun {
    int status = -1;
    std::string out;
};

class HostRenderTest : public ::testing::Test {
protected:
    // Runs the host with a factory that makes an echo unit, keeps it in unit, and records what the
    // host does with it. It notes the XDG_DOCUMENTS_DIR in force at creation, every path given to
    // compile (nothing is compiled), every after-work call, and the thread of every render-thread
    // exit.
    HostRun run(std::vector<std::string> arguments) {
        moqtest::CaptureStdout capture;
        HostRun result;
        result.status = runHost(arguments, [this] {
            unit = EchoTestUnit::make();
            // Read when the unit is made, so it shows the folder the host set from --documents.
            documentsAtCreation = std::getenv("XDG_DOCUMENTS_DIR") ? std::getenv("XDG_DOCUMENTS_DIR") : "";
            HostedUnit hosted;
            hosted.unit = unit;
            hosted.compileScript = [this](const std::string& path) { compiled.push_back(path); };
            hosted.afterUnitWork = [this] { ++afterUnitWorkCalls; };
            hosted.renderThreadExit = [this] { renderThreadExits.push_back(std::this_thread::get_id()); };
            return hosted;
        });
        result.out = capture.finish();
        return result;
    }

    // 32-bit float WAV; the frame count is the number of samples divided by the channel count.
    static void writeWav(const std::filesystem::path& path, int rate, int channels, const std::vector<float>& interleaved) {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
        sf_close(file);
    }

    // Fills info with the rate, channels and frame count, and returns an empty vector if the file
    // cannot be opened.
    static std::vector<float> readWav(const std::filesystem::path& path, SF_INFO& info) {
        info = SF_INFO{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file) return {};
        std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_float(file, samples.data(), info.frames);
        sf_close(file);
        return samples;
    }

    moqtest::TempDir dir;
    // Unset for every test so the machine's own setting cannot reach documentsAtCreation.
    moqtest::ScopedEnv documents{"XDG_DOCUMENTS_DIR", std::nullopt};
    std::shared_ptr<EchoTestUnit> unit;
    std::string documentsAtCreation;
    std::vector<std::string> compiled;
    int afterUnitWorkCalls = 0;
    std::vector<std::thread::id> renderThreadExits;
};

// Three buffers of 512. Buffer 0 takes 0 and 511, and buffer 1 (512 to 1023) takes 512 and 600,
// logged as offsets 0 and 88. Buffer 2 takes nothing, and 2000 lies past 1535, so it is never sent
// even though 600 came first in the file.
TEST_F(HostRenderTest, PrintsLogLinesAndMIDIOutputBufferByBuffer) {
    const auto midi = dir.write("phrase.txt", "600 80 3C 00\n0 90 3C 64\n511 B0 07 7F\n512 90 40 64\n2000 F8\n");
    const HostRun result = run({"--midi", midi.string(), "--frames", "512", "--buffers", "3"});
    ASSERT_EQ(result.status, HOST_EXIT_OK);
    // Each buffer: the log lines its render queued on the main run loop, then its MIDI.
    EXPECT_EQ(result.out,
              "echo at 0\n"
              "echo at 511\n"
              "MIDI 0 90 3C 64\n"
              "MIDI 511 B0 07 7F\n"
              "echo at 0\n"
              "echo at 88\n"
              "MIDI 512 90 40 64\n"
              "MIDI 600 80 3C 00\n"
              // sent by the unit as it released its render resources
              "MIDI 1536 B0 7B 00\n");
    EXPECT_EQ(afterUnitWorkCalls, 6); // creation, set-up, three render calls, release
    // Rendering runs on one thread other than the test's, which exits once.
    ASSERT_EQ(renderThreadExits.size(), 1u);
    EXPECT_NE(renderThreadExits[0], std::this_thread::get_id());
    // No --script was given, so nothing is compiled.
    EXPECT_TRUE(compiled.empty());
    // Render resources are released before runHost returns.
    EXPECT_FALSE(unit->renderResourcesAllocated());
}

// Every option reaches the unit: the script path is compiled, the parameter is set, and
// XDG_DOCUMENTS_DIR names the documents folder when the unit is made. Both busses take the rate.
TEST_F(HostRenderTest, SetsUpTheUnitFromTheOptions) {
    const auto script = dir.write("s.as", "void onCreate(){}");
    std::filesystem::create_directory(dir.path() / "docs");
    const HostRun result = run({"--script", script.string(), "--param", "3=7.5", "--rate", "96000", "--frames",
                                "1024", "--buffers", "1", "--documents", (dir.path() / "docs").string()});
    ASSERT_EQ(result.status, HOST_EXIT_OK);
    EXPECT_EQ(compiled, std::vector<std::string>{script.string()});
    EXPECT_EQ(unit->parameterTree()->parameterWithAddress(3)->value(), 7.5f);
    EXPECT_EQ(documentsAtCreation, (dir.path() / "docs").string());
    EXPECT_EQ((*unit->outputBusses())[0]->format()->sampleRate(), 96000.0);
    EXPECT_EQ((*unit->inputBusses())[0]->format()->sampleRate(), 96000.0);
    // Only a lower bound on the frame limit is required.
    EXPECT_GE(unit->maximumFramesToRender(), 1024u);
}

// 700 mono frames valued i/1000 are rendered in 4 buffers of 256, which is 1024 stereo frames.
// Frames 0 to 699 carry the input on both channels, and 700 to 1023 are zero. With no --rate the
// host runs at 48000 Hz, which the file matches.
TEST_F(HostRenderTest, PassesInputAudioThroughToTheOutputFile) {
    // Mono input feeds both channels; after its end the input is silent.
    std::vector<float> mono(700);
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = static_cast<float>(i) / 1000.0f;
    writeWav(dir.path() / "in.wav", 48000, 1, mono);
    const auto out = dir.path() / "out.wav";
    const HostRun result = run({"--in", (dir.path() / "in.wav").string(), "--out", out.string(), "--frames", "256",
                                "--buffers", "4"});
    ASSERT_EQ(result.status, HOST_EXIT_OK);
    SF_INFO info;
    const auto samples = readWav(out, info);
    ASSERT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    ASSERT_EQ(info.frames, 1024);
    for (std::size_t f = 0; f < 1024; ++f) {
        const float expected = f < mono.size() ? mono[f] : 0.0f;
        ASSERT_EQ(samples[2 * f], expected) << f;
        ASSERT_EQ(samples[2 * f + 1], expected) << f;
    }
}

// The render covers 4 × 256 = 1024 frames. A 1100-frame input leaves 76 frames out and says so on
// standard error, while a 1024-frame input fits exactly and adds nothing there.
TEST_F(HostRenderTest, SaysHowMuchInputAudioWasLeftOut) {
    writeWav(dir.path() / "long.wav", 48000, 1, std::vector<float>(1100));
    writeWav(dir.path() / "fits.wav", 48000, 1, std::vector<float>(1024));
    const struct {
        const char* file;
        const char* line; // nullptr: no line at all
    } cases[] = {
        {"long.wav", "moq-host: 76 frame(s) of --in audio lie after the last rendered sample and were left out\n"},
        {"fits.wav", nullptr},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const HostRun result = run({"--in", (dir.path() / c.file).string(), "--frames", "256", "--buffers", "4"});
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, HOST_EXIT_OK) << c.file;
        EXPECT_EQ(errors, c.line ? c.line : "") << c.file;
    }
}

// Each bad run must exit with the usage status. It must print the reason and the usage on standard
// error, send no MIDI and leave no output file.
TEST_F(HostRenderTest, RefusesBadInputWithStatusTwoAndWritesNothing) {
    const auto out = dir.path() / "out.wav";
    writeWav(dir.path() / "slow.wav", 22050, 2, std::vector<float>(20));
    const auto badMIDI = dir.write("bad.txt", "0 90 3C 64\nzero 80 3C 00\n");
    const auto notAudio = dir.write("text.wav", "not audio at all");
    const std::string fifo = (dir.path() / "pipe.wav").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Inputs no reader may take: a pipe would block the host, a huge file (sparse,
    // so it takes no disk) would take its memory; both are refused unread.
    const std::string pipe = (dir.path() / "pipe.txt").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // An empty file extended with truncate becomes a sparse file of the given size.
    const auto sparse = [&](const std::string& name, std::uint64_t size) {
        const auto path = dir.write(name, "");
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
        return path.string();
    };
    // 3 GiB. With the default 100 × 512 frames, 64 bytes per frame is only 3276800 bytes, so the
    // 64 MB limit applies. 1000000 × 16 frames give 1024000000 bytes, reported as 1000000 KB,
    // which is still below 3 GiB.
    const std::string huge = sparse("huge.wav", 3ull << 30);
    // One byte past 64 × 2^20, the --midi limit.
    const std::string overMIDI = sparse("over.txt", (64ull << 20) + 1);
    const std::string overScript = sparse("over.as", foundation::readlimit::SCRIPT + 1);
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--in", pipe}, "--in: " + pipe + " is no regular file"},
        {{"--midi", pipe}, "--midi: " + pipe + " is no regular file"},
        {{"--script", pipe}, "--script: " + pipe + " is no regular file"},
        {{"--in", huge}, "--in: " + huge + " is larger than 64 MB"},
        // More of the render lets a larger file in: 64 bytes per rendered frame.
        {{"--in", huge, "--buffers", "1000000", "--frames", "16"}, "--in: " + huge + " is larger than 1000000 KB"},
        {{"--midi", huge}, "--midi: " + huge + " is larger than 64 MB"},
        {{"--midi", overMIDI}, "--midi: " + overMIDI + " is larger than 64 MB"},
        {{"--script", overScript}, "--script: " + overScript + " is larger than 1 MB"},
        // Takes the open for writing, but no write.
        {{"--out", "/proc/version"}, "--out: cannot write /proc/version (Input/output error)"},
        {{"--frames", "0"}, "--frames must lie between 1 and 4096"},
        {{"--midi", badMIDI.string()}, "bad.txt, line 2: the sample offset"},
        {{"--in", notAudio.string()}, "--in: cannot read"},
        {{"--in", (dir.path() / "slow.wav").string()}, "runs at 22050 Hz, the host at 48000 Hz"},
        {{"--param", "4=1"}, "no parameter at address 4"},
        {{"--param", "3=11"}, "11 lies outside 0 to 10"},
        // Folders that look writable but take no new file.
        {{"--out", "/proc/moq-host-out.wav"}, "--out: cannot create /proc/moq-host-out.wav"},
        // Opening a pipe for writing would wait for a reader.
        {{"--out", fifo}, "--out: " + fifo + " is no regular file"},
    };
    // c is a copy so that --out can be added to it. Every case then names out.wav, so its absence
    // shows that no file was made.
    for (auto c : cases) {
        if (std::find(c.arguments.begin(), c.arguments.end(), "--out") == c.arguments.end())
            c.arguments.insert(c.arguments.end(), {"--out", out.string()});
        testing::internal::CaptureStderr();
        const HostRun result = run(c.arguments);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, HOST_EXIT_USAGE) << c.message;
        EXPECT_THAT(errors, ::testing::StartsWith("moq-host: "));
        EXPECT_THAT(errors, HasSubstr(c.message));
        EXPECT_THAT(errors, HasSubstr("usage: moq-host"));
        EXPECT_THAT(result.out, ::testing::Not(HasSubstr("MIDI")));
        EXPECT_FALSE(std::filesystem::exists(out)) << c.message;
    }
}

// A WAV file's sizes are 32-bit: 536 870 399 frames of stereo float fit, one more
// does not. A longer render is refused with one line before the script is built,
// anything is rendered or the file is made.
TEST_F(HostRenderTest, RefusesAnOutputLongerThanAWavFileHolds) {
    // 536870399 frames × 8 bytes is 4294963192, just under 2^32; 1048575 × 512 is 536870400, one
    // frame more. At 48000 Hz the limit is 11184.8 s, printed as 11184.
    const auto out = dir.path() / "out.wav";
    const auto script = dir.write("script.as", "");
    const struct {
        const char *buffers, *frames, *frameCount;
    } cases[] = {
        {"100000000", "4096", "409600000000"},
        {"1048575", "512", "536870400"},
    };
    // Cleared for each case so that each shows its own refusal came before compiling and before a
    // render thread ran.
    for (const auto& c : cases) {
        compiled.clear();
        renderThreadExits.clear();
        testing::internal::CaptureStderr();
        const HostRun result = run({"--buffers", c.buffers, "--frames", c.frames, "--out", out.string(), "--script",
                                    script.string()});
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.status, HOST_EXIT_USAGE) << c.frameCount;
        EXPECT_EQ(errors, "moq-host: --out: the render would take " + std::string(c.frameCount) +
                              " frames (--buffers x --frames), more than a WAV file of 2 channel(s) holds: 536870399 "
                              "frames (11184 s at 48000 Hz)\n");
        EXPECT_TRUE(compiled.empty());
        EXPECT_TRUE(renderThreadExits.empty());
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(HostRenderTest, ReportsAFailedRenderCall) {
    // The unit's limit drops below the host's buffer after the first call: the
    // second call fails and the host stops with the unit's status.
    testing::internal::CaptureStderr();
    moqtest::CaptureStdout capture;
    // Buffers of 64 frames. The third after-work call comes after render call 0 and lowers the
    // limit to 32, so render call 1 is refused with -10874 and the host exits with the failed
    // status.
    const int status = runHost({"--frames", "64"}, [] {
        HostedUnit hosted;
        hosted.unit = EchoTestUnit::make();
        // Calls: after creation, after set-up, after render call 0.
        hosted.afterUnitWork = [unit = hosted.unit.get(), calls = 0]() mutable {
            if (++calls == 3) unit->setMaximumFramesToRender(32);
        };
        return hosted;
    });
    // Standard output is discarded; only the status and standard error are checked.
    capture.finish();
    EXPECT_EQ(status, HOST_EXIT_FAILED);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("render call 1 failed with status -10874"));
}

// Two default buffers of 512 cover 0 to 1023: the note on at 10 is sent, and the note off at 5000
// is counted in the warning.
TEST_F(HostRenderTest, WarnsAboutInputAfterTheLastBuffer) {
    const auto midi = dir.write("late.txt", "10 90 3C 64\n5000 80 3C 00\n");
    testing::internal::CaptureStderr();
    const HostRun result = run({"--midi", midi.string(), "--buffers", "2"});
    EXPECT_EQ(result.status, HOST_EXIT_OK);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("1 MIDI input event(s) lie after the last"));
    EXPECT_THAT(result.out, HasSubstr("MIDI 10 90 3C 64\n"));
}

} // namespace
