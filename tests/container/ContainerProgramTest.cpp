// The program end to end, offscreen, into the file output: discovery lines, the
// loop's lines and its audio in the WAV; and its options.

#include "container/ContainerProgram.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/engine/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

namespace {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

Run runProgram(const std::string& arguments, const std::string& environment, const moqtest::TempDir& dir) {
    const char* program = std::getenv("MOQ_ORNITONE");
    Run run;
    if (!program) return run;
    const auto errPath = dir.path() / "stderr.txt";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " '" + program +
                                "' " + arguments + " 2>'" + errPath.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = moqtest::readFile(errPath);
    return run;
}

long countOf(const std::string& text, const std::string& line) {
    long n = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST(ContainerProgram, PlaysALoopOffscreenIntoTheFileWithAnEmptyRegistry) {
    moqtest::TempDir dir;
    const auto wav = dir.path() / "out.wav";
    // The registry reads only the given (empty) folder, so no plug-in is found.
    const auto run = runProgram("--play --quit-after 4",
                                "HOME='" + dir.str() + "' MOQ_COMPONENT_PATH='" + dir.str() + "' MOQ_AUDIO_OUTPUT='file:" +
                                    wav.string() + "'",
                                dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("offscreen"), std::string::npos) << run.err;
    EXPECT_EQ(countOf(run.out, "ERROR: There were no audio units found.\n"), 1) << run.out;
    EXPECT_EQ(run.out.rfind("Info: Main view controller loaded.\nNOTE: WE ARE IN AUDIO UNIT RELEASE MODE.", 0), 0u) << run.out;
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: The player was connected to the mainMixerNode.\n"), 1);
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: Audio engine starting.\n"), 1);
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: Audio engine stopping.\n"), 1);
    EXPECT_NE(run.out.find(".m4a' was selected for loading into the player.\n"), std::string::npos);

    int rate = 0;
    const auto audio = enginetest::readWav(wav, rate);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(rate, 48000);
    // About four seconds were played, the loop is audible and keeps its headroom.
    EXPECT_GT(audio[0].size(), 48000u * 3);
    float peak = 0.0f;
    for (const auto& channel : audio)
        for (float v : channel) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(enginetest::rms(audio[0], 0, audio[0].size()), 0.01);
    EXPECT_LE(enginetest::decibels(peak), -3.0);
}

TEST(ContainerProgram, OtherArgumentsGiveTheUsageAndStatusTwo) {
    moqtest::TempDir dir;
    for (const char* arguments : {"--bogus", "--quit-after", "--quit-after soon", "--quit-after -1", "extra"}) {
        const auto run = runProgram(arguments, "HOME='" + dir.str() + "'", dir);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_NE(run.err.find("usage: MOQ_Ornitone [--play] [--quit-after SECONDS]"), std::string::npos) << arguments;
        EXPECT_EQ(run.out, "") << arguments;
    }
    EXPECT_TRUE(container::parseProgramOptions({"--play", "--quit-after", "0.5"}));
}

} // namespace
