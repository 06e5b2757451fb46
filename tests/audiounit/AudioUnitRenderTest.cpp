// The render block: host and player MIDI merged for the kernel, copies for the
// monitor, bus and frame checks, time stamps, the script's commands, and host
// threads remaking render resources while rendering.

#include "tests/audiounit/UnitFixture.h"

#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "midi/events/AUMIDIMonitor.h"
#include "midi/units/AUMIDIRecorder.h"
#include "midi/units/AUMIDISequencer.h"
#include "midi/units/PlayerFileWork.h"
#include "audiounit/UnitRenderHandoff.h"
#include "midi/events/AUMIDIEventListMixer.h"


#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include <sys/stat.h>

using namespace moqtest;

namespace {

std::vector<std::vector<std::uint8_t>> bytesOf(const std::vector<AUMIDIEventExRef>& events) {
    std::vector<std::vector<std::uint8_t>> out;
    for (const auto& e : events) out.push_back(e->array());
    return out;
}

// Counts the script's cycles, one per render call; the call that builds the script runs none.
const std::string kOnce = "int calls = 0;";
} // namespace

class Render : public UnitFixture {
protected:
    void start(const std::string& text) {
        unit->compileScript(script("s.as", text));
        catchMIDIOutput();
        ASSERT_TRUE(unit->allocateRenderResources());
        ASSERT_EQ(render(0, 512), noErr); // builds the script
        dispatch::RunLoop::main().drain();
    }
    // Starts a take and records one note into it.
    void recordANote() {
        unit->startRecorder();
        HostEvents note;
        note.midi(600, {0x90, 60, 100});
        ASSERT_EQ(render(512, 256, note.head()), noErr);
        dispatch::RunLoop::main().drain();
        ASSERT_EQ(unit->getRecorderCount(), 1);
    }
    // A short Standard MIDI File of one note, in the test's home.
    std::string shortMIDIFile() {
        const std::string smf("MThd\0\0\0\6\0\0\0\1\1\xE0"
                              "MTrk\0\0\0\x0D\0\x90\x3C\x64\x83\x60\x80\x3C\0\0\xFF\x2F\0",
                              35);
        return home.write("good.mid", smf).string();
    }
};

TEST_F(Render, HostAndPlayerMIDIMergeInTimeOrderForKernelAndMonitor) {
    start(scriptWith(kTranspose));
    unit->sendNoteOn(1, 50, 90); // the player plays it at the end of the next buffer
    HostEvents host;
    host.midi(512 + 300, {0x90, 64, 100}).midi(512 + 10, {0x90, 60, 100}).midi(512 + 20, {0xF0, 0x7D, 0xF7},
                                                                                    AURenderEventType::MIDISysEx);
    dispatch::RunLoop::main().drain();
    unit->monitor->reset();
    ASSERT_EQ(render(512, 512, host.head()), noErr);
    dispatch::RunLoop::main().drain();

    const std::vector<std::vector<std::uint8_t>> monitored{{0x90, 60, 100}, {0x90, 64, 100}, {0x91, 50, 90}};
    EXPECT_EQ(bytesOf(unit->monitor->getEvents()), monitored);
    // The script sees the merged list: both host notes in time order, no system message.
    std::lock_guard lock(sentMutex);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (SentMIDI{522, {0x90, 72, 100}}));
    EXPECT_EQ(sent[1], (SentMIDI{812, {0x90, 76, 100}}));
    for (const auto& s : sent) EXPECT_NE(s.bytes[0], 0xF0);
}

TEST_F(Render, NothingMergedMeansNothingForTheMonitor) {
    start(scriptWith(""));
    dispatch::RunLoop::main().drain();
    unit->monitor->reset();
    ASSERT_EQ(render(512, 256), noErr);
    EXPECT_EQ(dispatch::RunLoop::main().drain(), 0u);
    EXPECT_EQ(unit->monitor->getSize(), 0);
    EXPECT_EQ(unit->currentSampletime, 512);
}

TEST_F(Render, LongEventIsCopiedWholeFromTheListNotFromThePool) {
    start(scriptWith(""));
    // A pooled scratch event that already holds other bytes.
    HostEvents first;
    first.midi(520, {0x90, 1, 2});
    ASSERT_EQ(render(512, 256, first.head()), noErr);

    constexpr std::uint16_t n = AUMIDIEventEx::MAXBYTES + 44;
    std::vector<std::max_align_t> block((sizeof(AUMIDIEvent) + n) / sizeof(std::max_align_t) + 1);
    auto* ev = reinterpret_cast<AURenderEvent*>(block.data());
    std::memset(block.data(), 0, block.size() * sizeof(std::max_align_t));
    ev->MIDI.eventSampleTime = 800;
    ev->MIDI.eventType = AURenderEventType::MIDI;
    ev->MIDI.length = n;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&ev->MIDI) + offsetof(AUMIDIEvent, data);
    bytes[0] = 0x90;
    for (std::uint16_t i = 1; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i & 0x7F);
    dispatch::RunLoop::main().drain();
    unit->monitor->reset();
    ASSERT_EQ(render(768, 256, ev), noErr);
    dispatch::RunLoop::main().drain();
    auto events = unit->monitor->getEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->array(), std::vector<std::uint8_t>(bytes, bytes + n));
    EXPECT_EQ(events[0]->event().eventSampleTime, 800);
}

TEST_F(Render, StatusOfBusAndFrameChecks) {
    start(scriptWith("", "if (calls == 0) au.startRecorder(); calls++;", kOnce));
    ASSERT_EQ(render(512, 256), noErr); // queues the command

    (*unit->outputBusses())[0]->setEnabled(false);
    EXPECT_EQ(render(768, 256), kAudioUnitErr_NoConnection);
    EXPECT_FALSE(unit->recorder->isRecording()); // the command stays queued
    EXPECT_EQ(unit->currentSampletime, 512);
    (*unit->outputBusses())[0]->setEnabled(true);

    unit->setMaximumFramesToRender(1024);
    CaptureStdout capture;
    EXPECT_EQ(render(1000, 1025), kAudioUnitErr_TooManyFramesToProcess);
    auto lines = drainLines(capture);
    EXPECT_TRUE(unit->recorder->isRecording()); // the commands ran first
    EXPECT_EQ(unit->recorder->getStartTime(), 512);
    EXPECT_EQ(unit->currentSampletime, 1000);
    EXPECT_EQ(unit->currentFrameCount, 1025u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RECORDER_START"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), P + "::ERROR: We have a problem with the kernel! -10874"),
              lines.end());
}

TEST_F(Render, OtherBusDrainsCommandsAndRendersNothing) {
    start(scriptWith("", "if (calls == 0) au.stopRecorder(); calls++;", kOnce));
    ASSERT_EQ(render(512, 256), noErr);
    CaptureStdout capture;
    EXPECT_EQ(render(768, 256, nullptr, 1), noErr);
    auto lines = drainLines(capture);
    EXPECT_EQ(left[3], 0.0f); // untouched
    EXPECT_EQ(unit->currentSampletime, 512);
    const std::vector<std::string> expected{"RECORDER_STOP", P + ":: We have a got a bus number != 0 : 1"};
    EXPECT_EQ(lines, expected);
}

TEST_F(Render, TimeStampsTruncateContinueOrSaturate) {
    start(scriptWith(""));
    struct Case {
        double time;
        AUEventSampleTime expected;
    };
    const Case cases[] = {
        {1000.9, 1000},
        {std::nan(""), 1000 + 256},
        {std::numeric_limits<double>::infinity(), 1256 + 256},
        {1e300, std::numeric_limits<AUEventSampleTime>::max()},
        {-1e300, std::numeric_limits<AUEventSampleTime>::min()},
        {-7.5, -7},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(render(c.time, 256), noErr);
        EXPECT_EQ(unit->internalSampletime, c.expected) << c.time;
        EXPECT_EQ(unit->currentSampletime, c.expected) << c.time;
        EXPECT_EQ(unit->currentFrameCount, 256u);
    }
}

TEST_F(Render, LoadAndStartInOneCycle) {
    const std::string song = home.write("Documents/song.mid", "").string();
    start(scriptWith("", "if (calls == 0) { au.loadSequencer('" + song +
                             "'); au.startSequencer(); au.startRecorder(); } calls++;",
                     kOnce));
    ASSERT_EQ(render(512, 256), noErr);
    CaptureStdout capture;
    ASSERT_EQ(render(4096, 256), noErr);
    auto lines = drainLines(capture);
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
    const auto load = at("SEQUENCER_LOAD");
    const auto loaded = at("AUMIDISequencer: The following MIDI file will be loaded and parsed: " + song);
    const auto started = at("AUMIDISequencer::start() at 0");
    ASSERT_LT(started, static_cast<long>(lines.size()));
    EXPECT_LT(load, at("SEQUENCER_START"));
    // The file is read on the main run loop: its line follows the commands' own.
    EXPECT_GT(loaded, started);
    EXPECT_LT(loaded, static_cast<long>(lines.size()));
    EXPECT_EQ(unit->sequencer->currentFile(), foundation::URL::fileURLWithPath(song));
    EXPECT_TRUE(unit->sequencer->stopped); // the start waits for the file's events
    // The recorder started right after the player: at the player's time 0.
    EXPECT_TRUE(unit->recorder->isRecording());
    EXPECT_EQ(unit->recorder->getStartTime(), 0);
    EXPECT_EQ(unit->currentSampletime, 4096);
}

// Three saves and two loads in one script cycle are commands with their own paths,
// carried out in order: each save is done or refused with its own line; the first
// load is replaced by the second before its file is read, and one line says so.
TEST_F(Render, TwoSavesAndTwoLoadsInOneCycleEachKeepTheirOwnPath) {
    const std::string good = shortMIDIFile();
    const std::string big = home.write("big.mid", "").string();
    std::filesystem::resize_file(big, PlayerFileWork::FILE_LIMIT + 1);
    const std::string take5 = home.str() + "/take5.mid";
    start(scriptWith("", "if (calls == 1) {\n"
                         "  au.saveRecorder('" + home.str() + "/nope/y.mid'); au.saveRecorder('/proc/self/y.mid');\n"
                         "  au.saveRecorder('" + take5 + "');\n"
                         "  au.loadSequencer('" + big + "'); au.loadSequencer('" + good + "');\n"
                         "}\ncalls++;",
                     kOnce));
    recordANote();
    CaptureStdout capture;
    ASSERT_EQ(render(768, 256), noErr);  // the script sends the commands
    ASSERT_EQ(render(1024, 256), noErr); // and they are carried out
    for (int i = 0; i < 10; ++i) dispatch::RunLoop::main().drain();
    const auto lines = drainLines(capture);
    auto at = [&](const std::string& line) {
        return static_cast<long>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    };
    const long end = static_cast<long>(lines.size());
    const auto kept = [](const std::string& path, const std::string& reason) {
        return "AUMIDIRecorder::save() : ERROR: The take could not be saved to '" + path + "' (" + reason +
               "); it was kept and can be saved to another file.";
    };
    const long missing = at(kept(home.str() + "/nope/y.mid", "its folder does not exist"));
    const long pseudo = at(kept("/proc/self/y.mid", "it is on a pseudo file system (proc)"));
    const long tooLarge = at("AUMIDISequencer::ERROR: The file '" + big + "' was not read: it is larger than 512 KB.");
    const long loaded = at("AUMIDISequencer: The following MIDI file will be loaded and parsed: " + good);
    EXPECT_LT(missing, pseudo) << ::testing::PrintToString(lines);
    EXPECT_LT(pseudo, end);
    const long replaced = at("AUMIDISequencer: 1 load was replaced by a later one before its file was read.");
    EXPECT_EQ(tooLarge, end); // never read
    EXPECT_LT(replaced, end);
    EXPECT_LT(loaded, end);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "RECORDER_SAVE"), 3);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SEQUENCER_LOAD"), 2);
    EXPECT_TRUE(std::filesystem::exists(take5));
    EXPECT_EQ(unit->sequencer->currentFile(), foundation::URL::fileURLWithPath(good));
}

// A cycle may queue as many saves, or loads, as the kernel's queue takes: every save
// is carried out, none is lost on the way to the recorder; of the loads the last one
// is read, the others are replaced before their file is read, and one line says so.
TEST_F(Render, AFullQueueOfSavesOrLoadsIsCarriedOutWhole) {
    const std::string good = shortMIDIFile();
    const std::string takes = home.str() + "/take";
    start(scriptWith("", "if (calls == 1) for (int i = 0; i < 128; i++) au.saveRecorder('" + takes + "' + i + '.mid');\n"
                         "if (calls == 3) for (int i = 0; i < 128; i++) au.loadSequencer('" + good + "');\n"
                         "calls++;",
                     kOnce));
    recordANote();
    CaptureStdout capture;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(render(768 + 256 * i, 256), noErr);
        for (int j = 0; j < 4; ++j) dispatch::RunLoop::main().drain();
    }
    const auto lines = drainLines(capture);
    const auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
    EXPECT_EQ(count("RECORDER_SAVE"), 128);
    EXPECT_EQ(count("SEQUENCER_LOAD"), 128);
    EXPECT_EQ(count("AUMIDISequencer: The following MIDI file will be loaded and parsed: " + good), 1)
        << ::testing::PrintToString(lines);
    EXPECT_EQ(count("AUMIDISequencer: 127 loads were replaced by a later one before its file was read."), 1);
    for (const std::string& line : lines) EXPECT_EQ(line.find("oo many"), std::string::npos) << line;
    for (int i = 0; i < 128; ++i) EXPECT_TRUE(std::filesystem::exists(takes + std::to_string(i) + ".mid")) << i;
}

// A script's saves stay inside the folders a script may change, as its own file
// writes do: one outside them, one through a link that leads out, one onto a
// pipe, and one whose path names a folder (it ends in '/') though a file is there,
// are refused with a line and write nothing; one inside is written.
TEST_F(Render, AScriptsSavesStayInsideItsPlaces) {
    namespace fs = std::filesystem;
    const fs::path temp = home.path() / "tmp", outside = home.path() / "outside";
    const fs::path inside = documents() / "MOQ Ornitone";
    fs::create_directories(temp);
    fs::create_directories(outside);
    fs::create_directories(inside);
    fs::create_directories(home.path() / "Music");
    fs::create_directory_symlink("../outside", home.path() / "Music" / "out");
    ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    { std::ofstream(inside / "kept.mid") << "keep"; }
    ScopedEnv tempEnv{"TMPDIR", temp.string()};
    struct Case {
        fs::path file;
        std::string reason; // empty: written
    };
    const std::vector<Case> cases = {
        {outside / "take.mid", "it is outside the folders a script may change"},
        {home.path() / "Music" / "out" / "take.mid", "a link on its path leads out of Music"},
        {temp / "pipe", "it is not a regular file"},
        {inside / "kept.mid/", "its path names a folder"},
        {inside / "take.mid", ""},
    };
    std::string saves;
    for (const Case& c : cases) saves += "au.saveRecorder('" + c.file.string() + "');";
    start(scriptWith("", "if (calls == 1) { " + saves + " } calls++;", kOnce));
    recordANote();
    CaptureStdout capture;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(render(768 + 256 * i, 256), noErr);
        dispatch::RunLoop::main().drain();
    }
    const auto lines = drainLines(capture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::string lead = "AUMIDIRecorder::save() : ERROR: The take could not be saved to '" + c.file.string() +
                                 "' (" + c.reason;
        const bool refused = std::any_of(lines.begin(), lines.end(),
                                         [&](const std::string& line) { return line.rfind(lead, 0) == 0; });
        EXPECT_EQ(refused, !c.reason.empty());
    }
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_fifo(temp / "pipe"));
    EXPECT_TRUE(fs::is_regular_file(inside / "take.mid"));
    std::ifstream kept(inside / "kept.mid");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep");
}

TEST_F(Render, RecordingTakesTheMergedTraffic) {
    start(scriptWith("", "if (calls == 0) au.startRecorder(); calls++;", kOnce));
    ASSERT_EQ(render(512, 256), noErr);
    HostEvents host;
    host.midi(800, {0x90, 60, 100});
    ASSERT_EQ(render(768, 256, host.head()), noErr);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(unit->getRecorderCount(), 1);
    EXPECT_EQ(unit->getRecorderLength(), 800 - 512);
    EXPECT_EQ(unit->getRecorderTime(), 768 - 512);
}

// A take nobody can save any more ends at the next render call, with one line: its
// script was switched off (an exception here; a budget switches it off the same
// way) or replaced by another. The events up to there stay in the take.
TEST_F(Render, ATakeEndsWhenItsScriptNoLongerRuns) {
    const std::string line =
        "AUMIDIRecorder::stop() : The script that started the take no longer runs: recording stopped; the take was "
        "not saved.";
    const auto hostNote = [](AUEventSampleTime time) {
        HostEvents host;
        host.midi(time, {0x90, 60, 100});
        return host;
    };
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "switched off");
        const std::string failing = replaced ? "" : "if (calls == 2) { array<int> a; a[1] = 0; }";
        start(scriptWith("", "if (calls == 0) au.startRecorder(); " + failing + " calls++;", kOnce));
        ASSERT_EQ(render(512, 256), noErr); // queues the start
        ASSERT_EQ(render(768, 256), noErr); // starts the take
        if (replaced) unit->compileScript(script("other.as", scriptWith("")));
        CaptureStdout capture;
        auto last = hostNote(1100); // the failing call's, or the new script's first
        ASSERT_EQ(render(1024, 256, last.head()), noErr);
        dispatch::RunLoop::main().drain();
        EXPECT_TRUE(unit->recorder->isRecording());
        for (AUEventSampleTime time = 1280; time < 1280 + 4 * 256; time += 256) {
            auto later = hostNote(time + 10);
            ASSERT_EQ(render(time, 256, later.head()), noErr);
        }
        dispatch::RunLoop::main().drain();
        EXPECT_FALSE(unit->recorder->isRecording());
        EXPECT_EQ(unit->getRecorderCount(), 1); // the note of the last call the script ran
        const auto lines = drainLines(capture);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
        TearDown();
        SetUp();
    }
}

// A take whose script runs on is not touched: only the script's own stop ends it.
TEST_F(Render, ATakeOfARunningScriptRunsOn) {
    start(scriptWith("", "if (calls == 0) au.startRecorder(); if (calls == 3) au.stopRecorder(); calls++;", kOnce));
    for (AUEventSampleTime time = 512; time < 512 + 3 * 256; time += 256) ASSERT_EQ(render(time, 256), noErr);
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(unit->recorder->isRecording());
    CaptureStdout capture;
    ASSERT_EQ(render(1280, 256), noErr);
    ASSERT_EQ(render(1536, 256), noErr); // carries the stop out
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(unit->recorder->isRecording());
    const auto lines = drainLines(capture);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("no longer runs") != std::string::npos; }),
              0);
}

// A render call carries as many messages as the mixer passes; each of them reaches
// the take. Calls the main thread does not keep up with lose what finds no room,
// and one line per call says how many.
TEST_F(Render, EveryMessageOfAFullCallIsRecordedAndWhatFindsNoRoomIsNamed) {
    start(scriptWith("", "", kOnce));
    unit->startRecorder();
    ASSERT_EQ(render(512, 256), noErr);
    dispatch::RunLoop::main().drain();
    constexpr int FULL = static_cast<int>(AUMIDIEventListMixer::MAX_EVENTS);
    // Controllers numbered by (number, value): none is a repeat the recorder could merge.
    const auto fullCall = [](AUEventSampleTime time) {
        HostEvents host;
        for (int i = 0; i < FULL; ++i)
            host.midi(time, {0xB0, static_cast<std::uint8_t>(i / 128), static_cast<std::uint8_t>(i % 128)});
        return host;
    };
    CaptureStdout capture;
    auto first = fullCall(768);
    ASSERT_EQ(render(768, 256, first.head()), noErr);
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(unit->getRecorderCount(), FULL);
    // Three full calls before the main thread drains: the hand-off holds two of them.
    for (int call = 0; call < 3; ++call) {
        auto host = fullCall(1024 + 256 * call);
        ASSERT_EQ(render(1024 + 256 * call, 256, host.head()), noErr);
    }
    dispatch::RunLoop::main().drain();
    const auto held = static_cast<std::int64_t>(UnitRenderHandoff::EVENTS);
    EXPECT_EQ(unit->getRecorderCount(), FULL + held);
    const auto lines = drainLines(capture);
    const std::string dropped = P + ": the monitor and the recorder fell behind: " +
                                std::to_string(3 * FULL - held) + " MIDI messages were not handed to them.";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), dropped), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("fell behind") != std::string::npos; }),
              1); // the calls with room said nothing
}

// Host threads remake and reset render resources and write properties while the
// render thread renders; the render thread never waits and nothing races.
TEST_F(Render, HostThreadCallsAgainstARunningRender) {
    start(scriptWith(kTranspose));
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 30; ++i) {
            unit->reset();
            unit->setShouldBypassEffect(i % 2 == 0);
            unit->setMaximumFramesToRender(4096);
            unit->deallocateRenderResources();
            EXPECT_TRUE(unit->allocateRenderResources());
            unit->sendNoteOn(0, 60, 1);
        }
        MOQ_Ornitone_ExtensionDSPKernelAdapter::threadEnding(); // the engine keeps data per thread that used it
        done = true;
    });
    double t = 512;
    while (!done) {
        HostEvents host;
        host.midi(static_cast<AUEventSampleTime>(t) + 5, {0x90, 60, 100});
        const AUAudioUnitStatus status = render(t, 256, host.head());
        EXPECT_TRUE(status == noErr || status == kAudioUnitErr_Uninitialized) << status;
        t += 256;
        dispatch::RunLoop::main().drain();
    }
    host.join();
}

TEST_F(Render, TheRenderBlockDoesNotKeepTheUnitAlive) {
    start(scriptWith(""));
    AURenderBlock block = unit->renderBlock();
    std::weak_ptr<Unit> weak = unit;
    unit.reset();
    EXPECT_TRUE(weak.expired());
    AudioTimeStamp ts{};
    EXPECT_EQ(block(nullptr, &ts, 64, 0, output.list(), nullptr, &pull), kAudioComponentErr_InstanceInvalidated);
}
