// moq-render end to end: a held A4 on the flute, its strongest partial, the
// limiter keeping a loud render at full scale, and refused runs that write nothing.

#include "tests/common/TestSupport.h"

#include "platform/foundation/Bundle.h"
#include "tools/HostOptions.h"
#include "tools/HostWavFiles.h"
#include "tools/RenderTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {
// Magnitude of one frequency over the whole signal (Goertzel).
double magnitude(const std::vector<float>& x, double hz, double rate) {
    const double w = 2.0 * std::numbers::pi * hz / rate, coefficient = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (float v : x) {
        const double s = v + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - coefficient * s1 * s2);
}

double peak(const HostAudio& audio) {
    double p = 0;
    for (const auto& channel : audio.samples)
        for (float v : channel) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

class RenderToolTest : public ::testing::Test {
public:
    void SetUp() override {
        midi = dir.write("flute.txt", "0 C0 49\n0 90 45 64\n48000 80 45 00\n").string();
    }
    int run(std::vector<std::string> args, std::string* printed = nullptr) {
        moqtest::CaptureStdout capture;
        const int status = runRenderTool(args);
        const auto text = capture.finish();
        if (printed) *printed = text;
        return status;
    }
    std::string out(const std::string& name) const { return (dir.path() / name).string(); }

    moqtest::TempDir dir;
    moqtest::ScopedEnv bank{"MOQ_SOUNDFONT", std::nullopt};
    std::string midi;
};
} // namespace

TEST_F(RenderToolTest, HeldFluteHasItsStrongestPartialAt440Hz) {
    std::string printed;
    ASSERT_EQ(run({"--midi", midi, "--out", out("flute.wav")}, &printed), 0);
    EXPECT_NE(printed.find("rendered 96256 frames at 48000 Hz: peak "), std::string::npos) << printed;
    EXPECT_NE(printed.find("AudioUnitMIDISynth::Sound patch(es) (melodic) was/where preloaded."), std::string::npos);
    const auto audio = readHostAudioFile(out("flute.wav"));
    ASSERT_EQ(audio.channels, 2u);
    EXPECT_EQ(audio.sampleRate, 48000.0);
    EXPECT_EQ(audio.frameCount(), 96256u); // the last event, one second of tail, whole buffers
    const std::vector<float> held(audio.samples[0].begin() + 4800, audio.samples[0].begin() + 43200);
    double best = 0, bestHz = 0;
    for (double hz = 100; hz <= 3000; hz += 5) {
        const double m = magnitude(held, hz, 48000.0);
        if (m > best) best = m, bestHz = hz;
    }
    EXPECT_NEAR(bestHz, 440.0, 5.0);
}

TEST_F(RenderToolTest, TheLimiterKeepsALoudRenderAtFullScale) {
    ASSERT_EQ(run({"--midi", midi, "--out", out("loud.wav"), "--volume", "40", "--no-limiter"}), 0);
    EXPECT_GT(peak(readHostAudioFile(out("loud.wav"))), 1.0);
    ASSERT_EQ(run({"--midi", midi, "--out", out("limited.wav"), "--volume", "40"}), 0);
    const double limited = peak(readHostAudioFile(out("limited.wav")));
    EXPECT_LE(limited, 1.0);
    EXPECT_GT(limited, 0.9);
}

TEST_F(RenderToolTest, RefusedRunsWriteNothing) {
    const std::vector<std::vector<std::string>> cases{
        {"--out", out("a.wav")},
        {"--midi", midi},
        {"--midi", midi, "--out", out("a.wav"), "--rate", "12"},
        {"--midi", midi, "--out", out("a.wav"), "--frames", "0"},
        {"--midi", midi, "--out", out("a.wav"), "--pregain", "60"},
        {"--midi", midi, "--out", out("a.wav"), "--tail", "-1"},
        {"--midi", midi, "--out", out("a.wav"), "--loud"},
        {"--midi", midi, "--out", out("a.wav"), "--no-limiter", "--no-limiter"},
        {"--midi", (dir.path() / "none.txt").string(), "--out", out("a.wav")},
        {"--midi", dir.write("bad.txt", "0 3C\n").string(), "--out", out("a.wav")},
        {"--midi", midi, "--out", out("a.wav"), "--soundfont", midi},
        {"--midi", midi, "--out", (dir.path() / "no folder" / "a.wav").string()},
        {"--midi", midi, "--out", midi},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_FALSE(std::filesystem::exists(out("a.wav"))) << args.back();
    }
}

// A bank named without a folder is taken from the working directory first, as
// every path on the command line is, and then from the system's sound-font folder.
TEST_F(RenderToolTest, ABareBankNameIsLookedForInTheWorkingDirectoryFirst) {
    const std::filesystem::path systemBank = std::filesystem::path(foundation::SYSTEM_SOUND_FONT_FOLDER) / "TimGM6mb.sf2";
    ASSERT_TRUE(std::filesystem::exists(systemBank));
    std::filesystem::copy_file(systemBank, dir.path() / "own-bank.sf2");
    // A bank of the system's name in the working directory that is no bank: taking it must fail.
    dir.write("TimGM6mb.sf2", "not a bank");
    struct WorkingDirectory {
        std::filesystem::path before = std::filesystem::current_path();
        explicit WorkingDirectory(const std::filesystem::path& to) { std::filesystem::current_path(to); }
        ~WorkingDirectory() { std::filesystem::current_path(before); }
    } here(dir.path());
    const struct {
        const char* bank;
        int status;
    } cases[] = {
        {"own-bank.sf2", 0},  // only here
        {"TimGM6mb.sf2", 2},  // here, and not a bank: the system's bank of that name is not used instead
        {"GeneralUser.sf2", 2}, // nowhere
    };
    for (const auto& c : cases) {
        std::filesystem::remove(out("a.wav"));
        std::string printed;
        EXPECT_EQ(run({"--midi", midi, "--out", out("a.wav"), "--soundfont", c.bank}, &printed), c.status) << c.bank;
        EXPECT_EQ(std::filesystem::exists(out("a.wav")), c.status == 0) << c.bank;
    }
    // A bare name found only in the system's folder.
    std::filesystem::remove(dir.path() / "TimGM6mb.sf2");
    EXPECT_EQ(run({"--midi", midi, "--out", out("b.wav"), "--soundfont", "TimGM6mb.sf2"}), 0);
}
