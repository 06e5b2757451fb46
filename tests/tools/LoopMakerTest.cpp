// moq-make-loops, checked by FFmpeg's own tools: the files are AAC in an MP4 of
// the "M4A " brand, 44.1 kHz stereo, whole bars long, under -3 dBFS, and the same
// bytes on every run.

#include "tests/common/TestSupport.h"
#include "tools/LoopSynth.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a command; its standard output, and its exit code in `code`.
std::string run(const std::string& command, int& code) {
    int status = -1;
    std::string out = moqtest::commandOutput(command, &status);
    code = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

// ffprobe's "key=value" lines for the entries named.
std::map<std::string, std::string> probe(const std::filesystem::path& file) {
    int code = -1;
    const std::string text = run("ffprobe -v error -show_entries "
                                 "stream=codec_name,sample_rate,channels,duration_ts:format=duration:format_tags=major_brand "
                                 "-of default=nw=1 " + quoted(file.string()),
                                 code);
    std::map<std::string, std::string> entries;
    if (code != 0) return entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) entries[line.substr(0, eq)] = line.substr(eq + 1);
    return entries;
}

// The loudest sample in dBFS, as FFmpeg's volume detector measures it.
double peakDecibels(const std::filesystem::path& file) {
    int code = -1;
    const std::string text = run("ffmpeg -hide_banner -nostats -i " + quoted(file.string()) +
                                     " -af volumedetect -f null - 2>&1",
                                 code);
    const auto at = text.find("max_volume:");
    if (code != 0 || at == std::string::npos) return 0.0;
    return std::stod(text.substr(at + 11));
}

const std::string PROGRAM = MOQ_MAKE_LOOPS_PROGRAM;

TEST(LoopMaker, LoopsAreWholeBarsOfStereoAACThatFFmpegReads) {
    moqtest::TempDir dir;
    int code = -1;
    run(quoted(PROGRAM) + " " + quoted(dir.path().string()) + " 1 3", code);
    ASSERT_EQ(code, 0);
    run(quoted(PROGRAM) + " " + quoted(dir.path().string()) + " 12", code);
    ASSERT_EQ(code, 0);
    run(quoted(PROGRAM) + " " + quoted(dir.path().string()) + " 80", code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(run("command -v ffprobe >/dev/null && command -v ffmpeg", code).empty(), false)
        << "ffprobe and ffmpeg come with scripts/setup";

    // Loop 12 is the one the encoder lifts most.
    for (const int n : {1, 2, 3, 12, 80}) {
        SCOPED_TRACE(n);
        const auto file = dir.path() / (std::to_string(n) + ".m4a");
        const auto entries = probe(file);
        ASSERT_FALSE(entries.empty()) << "ffprobe could not read " << file;
        EXPECT_EQ(entries.at("TAG:major_brand"), "M4A ");
        EXPECT_EQ(entries.at("codec_name"), "aac");
        EXPECT_EQ(entries.at("sample_rate"), "44100");
        EXPECT_EQ(entries.at("channels"), "2");
        const auto loop = loops::synthesizeLoop(n);
        const double barSeconds = 4.0 * 60.0 / loop.tempo;
        // Whole bars, to the sample: the stream's length counts samples.
        EXPECT_EQ(entries.at("duration_ts"), std::to_string(std::llround(loop.bars * barSeconds * 44100.0)));
        EXPECT_NEAR(std::stod(entries.at("duration")), loop.bars * barSeconds, 1.0 / 44100.0);
        EXPECT_LE(peakDecibels(file), -3.0);
    }

    // The same loop number gives the same file.
    moqtest::TempDir again;
    run(quoted(PROGRAM) + " " + quoted(again.path().string()) + " 2", code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(moqtest::readFile(again.path() / "2.m4a"), moqtest::readFile(dir.path() / "2.m4a"));
}

TEST(LoopMaker, RefusesBadArgumentsWithUsage) {
    moqtest::TempDir dir;
    const std::string folder = quoted(dir.path().string());
    for (const std::string& args : {std::string(), folder + " 0", folder + " 3 2", folder + " x", folder + " 1 2 3"}) {
        int code = -1;
        run(quoted(PROGRAM) + " " + args + " 2>/dev/null", code);
        EXPECT_EQ(code, 2) << args;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
