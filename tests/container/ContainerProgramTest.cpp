// The program end to end, offscreen, into the file output: discovery lines, the
// loop's lines and its audio in the WAV; and its options.

#include "container/ContainerProgram.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/engine/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <sys/wait.h>

namespace {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

Run runProgram(const std::string& arguments, const std::string& environment, const moqtest::TempDir& dir) {
    const std::string program = MOQ_ORNITONE_PROGRAM;
    Run run;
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
    // The exit cleans up once: one disconnection, and no plug-in to detach.
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: Performed audio unit disconnection.\n"), 1) << run.out;
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer::WARNING: Function connect() with argument 'nil' causes disconnection.\n"),
              1);
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: Audio unit was disconnecting and detaching.\n"), 0);

    int rate = 0;
    const auto audio = enginetest::readWav(wav, rate);
    ASSERT_EQ(audio.size(), 2u);
    EXPECT_EQ(rate, 48000);
    // The output is paced by the clock, so how much of the four seconds a busy
    // machine renders varies: what was rendered carries the loop, audible and with
    // its headroom.
    ASSERT_GE(audio[0].size(), 48000u / 2);
    float peak = 0.0f;
    for (const auto& channel : audio)
        for (float v : channel) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(enginetest::rms(audio[0], 0, audio[0].size()), 0.01);
    EXPECT_LE(enginetest::decibels(peak), -3.0);
}

// Each line in `ordered` appears in `text` after the one before it; names the first that does not.
std::string firstOutOfOrder(const std::string& text, const std::vector<std::string>& ordered) {
    std::size_t at = 0;
    for (const auto& line : ordered) {
        const auto found = text.find(line, at);
        if (found == std::string::npos) return line;
        at = found + line.size();
    }
    return {};
}

// The plug-in's start script, where the unit looks for it first: the user's own
// "default.as" in the plug-in's Documents folder. It sends a note now and then and
// silences the right channel, leaving the left as the loop plays it. It names the
// rate it is told.
const char* const NOTES_AND_LEFT_ONLY = R"(
int calls = 0;
void onCreate() { au.print("e2e.as: running at " + au.getSampleRate() + " Hz"); }
void onMIDIEvents() {
    if (calls++ % 40 != 0) return;
    array<MIDIMessage> notes(1);
    notes[0].data0 = 0x90;
    notes[0].data1 = 60;
    notes[0].data2 = 100;
    notes[0].sampletime = au.getSampleTime();
    au.sendMIDIMessages(notes);
}
void onParameterEvents() {}
void onProcess() {
    array<float>@ right = au.getAudioOutput(0, 1);
    for (uint i = 0; i < au.getFrameCount(); i++) right[i] = 0.0;
    au.writeSamples(right);
}
)";

TEST(ContainerProgram, PlaysALoopThroughTheRealPlugInAndEmbedsItsView) {
    moqtest::TempDir dir;
    dir.write("Documents/MOQ Ornitone/Factory Scripts/default.as", NOTES_AND_LEFT_ONLY);
    const auto wav = dir.path() / "out.wav";
    const std::string components = MOQ_COMPONENTS_DIR;
    // The plug-in loads and builds its script off the main thread while the loop
    // plays, which on a busy machine can outlast a run of a few seconds: the run is
    // repeated with twice the time until the script has rendered 40 buffers (the
    // right channel it silences tells), up to a minute.
    ::Run run;
    std::vector<std::vector<float>> audio;
    std::size_t silentFrom = 0, scriptBuffers = 0;
    int rate = 0;
    for (int seconds = 4;; seconds *= 2) {
        run = runProgram("--play --quit-after " + std::to_string(seconds),
                         "HOME='" + dir.str() + "' MOQ_COMPONENT_PATH='" + components + "' MOQ_AUDIO_OUTPUT='file:" +
                             wav.string() + "'",
                         dir);
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        audio = enginetest::readWav(wav, rate);
        ASSERT_EQ(audio.size(), 2u);
        silentFrom = audio[1].size();
        while (silentFrom > 0 && audio[1][silentFrom - 1] == 0.0f) --silentFrom;
        scriptBuffers = (audio[1].size() - silentFrom) / 512;
        if (scriptBuffers >= 40 || seconds >= 64) break;
    }

    // Discovery, instantiation through the registry, the connection, the view request.
    EXPECT_EQ(firstOutOfOrder(run.out, {"Info: Main view controller loaded.\n",
                                        "NOTE: WE ARE IN AUDIO UNIT RELEASE MODE.",
                                        "AUExtensionManager: Loaded component has following properties.\n",
                                        "\nProcess Name: MOQ_Ornitone PID: ",
                                        "AUExtension (\ntype: aumf\nsubtype: mqOr\nmanufacturer: QLMR\nflags: 0x00000002\n)\n",
                                        "AUExtensionManager: Audio unit was found, making connections now ...\n",
                                        "AUEnginePlayer: Audio unit was attached.\n",
                                        "AUExtensionManager: Performed audio unit connection.\n",
                                        "ViewController: Loading the audio unit's interface...\n"}),
              "")
        << run.out;
    EXPECT_EQ(countOf(run.out, "ERROR: There were no audio units found."), 0);
    EXPECT_NE(run.err.find("AudioComponentRegistry: loading "), std::string::npos) << run.err;

    // The plug-in's window came up inside the container and linked to the unit,
    // finding the plug-in's own resources, not the container's.
    EXPECT_EQ(countOf(run.out, "ERROR: Something is wrong with the view controller and view of the audio unit."), 0)
        << run.out;
    EXPECT_EQ(countOf(run.out, "AudioUnitViewController::connectParameters() : Connected parameters to the plugins "
                               "interface.\n"),
              1)
        << run.out;
    EXPECT_NE(run.out.find("AudioUnitViewController::getPaths() : Audio Unit's resources path is: " + components +
                           "/MOQ_Ornitone_Extension.component/Resources\n"),
              std::string::npos)
        << run.out;

    // The loop, played through the unit (Play may come before or after the unit is
    // connected), and the unit's script running on it.
    EXPECT_EQ(firstOutOfOrder(run.out, {"' was selected for loading into the player.\n",
                                        "AUEnginePlayer: Audio engine starting.\n",
                                        "AUEnginePlayer: Audio engine stopping.\n"}),
              "")
        << run.out;
    EXPECT_EQ(firstOutOfOrder(run.out, {"AUEnginePlayer: Audio Unit was connected to the player.\n",
                                        "AUEnginePlayer: Audio Unit was connected to the main mixer.\n"}),
              "")
        << run.out;
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: Audio engine starting.\n"), 1);
    EXPECT_NE(run.out.find("e2e.as: running"), std::string::npos) << run.out;
    // The exit cleans up once: the plug-in is detached and the disconnection reported once.
    EXPECT_EQ(firstOutOfOrder(run.out, {"AUEnginePlayer: Audio unit was disconnecting and detaching.\n",
                                        "AUEnginePlayer: Performed audio unit disconnection.\n"}),
              "")
        << run.out;
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: Performed audio unit disconnection.\n"), 1) << run.out;
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer: Audio unit was disconnecting and detaching.\n"), 1);
    EXPECT_EQ(countOf(run.out, "AUEnginePlayer::WARNING: The MIDI data length is not as expected."), 0);

    // The script is told the rate the plug-in is rendered at: the output's, not the loop's.
    EXPECT_NE(run.out.find("e2e.as: running at " + std::to_string(rate) + " Hz\n"), std::string::npos) << run.out;
    // Once the script has taken over (its build runs off the render thread, so
    // not at once) the right channel stays silent while the left one carries the
    // loop, for at least one interval of the script's notes.
    ASSERT_GE(scriptBuffers, 40u) << "the right channel is silenced for at least 40 buffers";
    EXPECT_GT(enginetest::rms(audio[0], silentFrom, audio[0].size()), 0.01);
    // The script's first cycle sends a note, and every fortieth after it: the notes
    // printed keep up with the buffers it rendered (the last note may come after
    // the final drain).
    const long notes = countOf(run.out, "AUEnginePlayer: MIDI event from audio unit at: ");
    EXPECT_GE(notes, std::max<long>(1, long(scriptBuffers / 48) - 1)) << scriptBuffers << " buffers\n" << run.out;
}

TEST(ContainerProgram, AQuitWhileThePlugInLoadsReportsTheOneDisconnectionThatHappens) {
    // Quit soon: the plug-in may still be loading when the quit comes. The program
    // lets it connect, then disconnects it once, and says so once.
    moqtest::TempDir dir;
    const auto run = runProgram("--quit-after 0.05",
                                "HOME='" + dir.str() + "' MOQ_COMPONENT_PATH='" + std::string(MOQ_COMPONENTS_DIR) +
                                    "' MOQ_AUDIO_OUTPUT=null",
                                dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string attached = "AUEnginePlayer: Audio unit was attached.\n";
    const std::string detached = "AUEnginePlayer: Audio unit was disconnecting and detaching.\n";
    const std::string performed = "AUEnginePlayer: Performed audio unit disconnection.\n";
    EXPECT_EQ(countOf(run.out, performed), 1) << run.out;
    EXPECT_EQ(countOf(run.out, attached), 1) << run.out;
    EXPECT_EQ(firstOutOfOrder(run.out, {attached, detached, performed}), "") << run.out;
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

TEST(ContainerProgram, HelpPrintsTheUsageOnStandardOutputAndDoesNothingElse) {
    moqtest::TempDir dir;
    for (const char* arguments : {"--help", "--play --help", "--bogus --help"}) {
        const auto run = runProgram(arguments, "HOME='" + dir.str() + "'", dir);
        EXPECT_EQ(run.status, 0) << arguments;
        EXPECT_EQ(run.out, "usage: MOQ_Ornitone [--play] [--quit-after SECONDS]\n") << arguments;
        EXPECT_EQ(run.err, "") << arguments; // not even the offscreen note: no window is made
    }
    // The captured standard error is the only file there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

} // namespace
