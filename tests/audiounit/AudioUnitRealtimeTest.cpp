// Steady-state render calls of the real unit — the render block with its file
// player, monitor and kernel — do nothing the render thread may not do; a busy
// engine keeps the buffer's events for the next cycle.

#include "tests/audiounit/UnitFixture.h"
#include "tests/common/RealtimeGuard.h"
#include "tests/midi/units/UnitsFixture.h"
#include "core/MOQ_Ornitone_ExtensionDSPKernelAdapter.h"
#include "core/MOQ_Ornitone_Extension_DSPKernel.h"
#include "midi/events/AUMIDIEventEx.h"
#include "midi/events/AUMIDIEventListMixer.h"
#include "midi/events/AUMIDIMonitor.h"
#include "midi/units/AUMIDISequencer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace moqtest {
namespace {

class UnitRealtime : public UnitFixture {
protected:
    void start(const std::string& scriptText, AUAudioFrameCount frames = 128) {
        unit->setMaximumFramesToRender(frames);
        // A MIDI output that counts: no heap call of its own.
        sentLog.assign(SENT_LOG_ROOM, {});
        unit->setMIDIOutputEventBlock([this](AUEventSampleTime, std::uint8_t, NSInteger n, const std::uint8_t* b) {
            for (NSInteger i = 0; i < 3 && i < n; ++i) lastSent[i] = b[i];
            if (sentCount < static_cast<long>(SENT_LOG_ROOM))
                for (NSInteger i = 0; i < 3 && i < n; ++i) sentLog[static_cast<std::size_t>(sentCount)][i] = b[i];
            ++sentCount;
            return noErr;
        });
        ASSERT_TRUE(unit->allocateRenderResources());
        unit->compileScript(script("rt.as", scriptText));
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        output.list()->mBuffers[0] = AudioBuffer{1, static_cast<std::uint32_t>(frames * sizeof(float)), left.data()};
        output.list()->mBuffers[1] = AudioBuffer{1, static_cast<std::uint32_t>(frames * sizeof(float)), right.data()};
    }
    AUAudioUnitStatus renderAt(AUEventSampleTime start, AUAudioFrameCount frames, const AURenderEvent* events) {
        AudioTimeStamp ts{};
        ts.mSampleTime = static_cast<double>(start);
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        return block(nullptr, &ts, frames, 0, output.list(), events, &pull);
    }
    // Moves every event of the list into the buffer that starts at `start`.
    static void retime(HostEvents& events, AUEventSampleTime start, AUAudioFrameCount frames) {
        for (auto* e = const_cast<AURenderEvent*>(events.head()); e; e = const_cast<AURenderEvent*>(e->head.next))
            e->head.eventSampleTime = start + (e->head.eventSampleTime % frames);
    }

    static constexpr std::size_t SENT_LOG_ROOM = 8192;
    AUInternalRenderBlock block;
    long sentCount = 0;
    std::uint8_t lastSent[3] = {};
    std::vector<std::array<std::uint8_t, 3>> sentLog; // the first sent messages, in order
};

TEST_F(UnitRealtime, TransposingScriptWithThirtyTwoNotesPerBuffer) {
    start(scriptWith(kTranspose));
    block = unit->renderBlock();
    HostEvents events;
    for (int i = 0; i < 32; ++i) events.midi(i * 4, {0x90, static_cast<std::uint8_t>(30 + i), 100});
    for (int i = 0; i < 16; ++i) {
        retime(events, i * 128, 128);
        ASSERT_EQ(renderAt(i * 128, 128, events.head()), noErr);
        dispatch::RunLoop::main().drain();
    }
    const long before = sentCount;
    RealtimeGuard guard;
    for (int i = 16; i < 64; ++i) {
        retime(events, i * 128, 128);
        renderAt(i * 128, 128, events.head());
    }
    guard.disarm();
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_EQ(sentCount - before, 48 * 32);
    EXPECT_EQ(lastSent[1], 30 + 31 + 12);
}

TEST_F(UnitRealtime, PrintingScriptAndPlainBuffers) {
    start(scriptWith("", "au.print(\"b \" + n); n++;", "int n = 0;"));
    block = unit->renderBlock();
    for (int i = 0; i < 16; ++i) renderAt(i * 128, 128, nullptr);
    dispatch::RunLoop::main().drain();
    while (unit->popPrintedString()) {
    }
    RealtimeGuard guard;
    for (int i = 16; i < 64; ++i) renderAt(i * 128, 128, nullptr);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    std::optional<std::string> last;
    while (auto line = unit->popPrintedString()) last = line;
    EXPECT_EQ(last, ">: b 62"); // the first call took the script over instead of a cycle
}

// The render block's own rare lines (a render of another bus, a kernel error) go
// through the console ring: no heap call, no console write, and each line arrives.
TEST_F(UnitRealtime, RareRenderPathsSayTheirLineThroughTheConsoleRing) {
    struct Case {
        const char* name;
        NSInteger bus;
        AUAudioFrameCount frames;
        AUAudioUnitStatus status;
        const char* line;
    };
    const Case cases[] = {
        {"bus 1", 1, 128, noErr, "MOQ_Ornitone_Extension_AudioUnit:: We have a got a bus number != 0 : 1"},
        {"too many frames", 0, 129, kAudioUnitErr_TooManyFramesToProcess,
         "MOQ_Ornitone_Extension_AudioUnit::ERROR: We have a problem with the kernel! -10874"},
    };
    start(scriptWith(kTranspose));
    block = unit->renderBlock();
    AUEventSampleTime time = 0;
    for (int i = 0; i < 16; ++i, time += 128) renderAt(time, 128, nullptr);
    dispatch::RunLoop::main().drain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioTimeStamp ts{};
        ts.mFlags = kAudioTimeStampSampleTimeValid;
        CaptureStdout out;
        RealtimeGuard guard;
        for (int i = 0; i < 8; ++i, time += 128) {
            ts.mSampleTime = static_cast<double>(time);
            EXPECT_EQ(block(nullptr, &ts, c.frames, c.bus, output.list(), nullptr, &pull), c.status);
        }
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        dispatch::RunLoop::main().drain();
        std::istringstream text(out.finish());
        int said = 0;
        for (std::string line; std::getline(text, line);) said += line == c.line ? 1 : 0;
        EXPECT_EQ(said, 8);
    }
}

TEST_F(UnitRealtime, BusyEngineKeepsTheBuffersEventsForTheNextCycle) {
    start(scriptWith(kTranspose));
    block = unit->renderBlock();
    renderAt(0, 128, nullptr);
    dispatch::RunLoop::main().drain();
    const long before = sentCount;

    HostEvents busy;
    busy.midi(10, {0x90, 60, 100}).midi(90, {0x80, 60, 0});
    {
        auto hold = unit->kernel()->lockEngine(); // a host thread resetting, say
        std::thread render([&] {
            RealtimeGuard guard;
            renderAt(128, 128, busy.head());
            guard.disarm();
            EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        });
        render.join();
    }
    EXPECT_EQ(sentCount, before); // no script cycle ran
    renderAt(256, 128, nullptr);
    ASSERT_EQ(sentCount, before + 2); // both arrive, note-off included
    EXPECT_EQ(lastSent[0], 0x80);
    EXPECT_EQ(lastSent[1], 72);
}

// A host call with far more events than the mixer's room: no heap call, the
// earliest channel messages reach the script in time order, and one line names
// the rest (channel and system messages alike).
TEST_F(UnitRealtime, AFloodedCallTakesItsRoomInOrderAndNamesTheRest) {
    start(scriptWith(kTranspose));
    block = unit->renderBlock();
    constexpr int notes = 3000, clocks = 600, exclusives = 100;
    HostEvents flood;
    for (int i = 0; i < notes; ++i) {
        // At most 24 messages share a sample time: each segment's slots take them all.
        const AUEventSampleTime t = i * 128 / notes;
        flood.midi(t, {0x90, static_cast<std::uint8_t>(20 + i % 80), static_cast<std::uint8_t>(1 + i / 80)});
        if (i < clocks) flood.midi(t, {0xF8});
        if (i < exclusives) flood.midi(t, {0xF0, static_cast<std::uint8_t>(i), 0xF7}, AURenderEventType::MIDISysEx);
    }
    const long dropped = notes - static_cast<long>(AUMIDIEventListMixer::MAX_EVENTS) + clocks + exclusives -
                         static_cast<long>(AUMIDIEventListMixer::MAX_SPECIAL_EVENTS);
    ASSERT_GT(dropped, 0);
    renderAt(0, 128, nullptr);  // the script is taken over
    renderAt(128, 128, flood.head()); // the script's arrays reach their size
    dispatch::RunLoop::main().drain();

    CaptureStdout out;
    const long before = sentCount;
    retime(flood, 256, 128);
    RealtimeGuard guard;
    renderAt(256, 128, flood.head());
    guard.disarm();
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_EQ(out.finish(), "AUMIDIEventListMixer: the events of a render call were too many: " +
                                std::to_string(dropped) + " events were dropped.\n");
    ASSERT_EQ(sentCount - before, static_cast<long>(AUMIDIEventListMixer::MAX_EVENTS));
    ASSERT_LE(sentCount, static_cast<long>(SENT_LOG_ROOM));
    for (std::size_t k = 0; k < AUMIDIEventListMixer::MAX_EVENTS; ++k) {
        const std::array<std::uint8_t, 3> expected = {0x90, static_cast<std::uint8_t>(20 + k % 80 + 12),
                                                      static_cast<std::uint8_t>(1 + k / 80)};
        ASSERT_EQ(sentLog[static_cast<std::size_t>(before) + k], expected) << k;
    }
}

// More messages at one sample time than a script cycle has slots: the script gets
// the first SLOT_COUNT, and the next cycle names the dropped ones in one line.
TEST_F(UnitRealtime, MessagesPastTheScriptsSlotsAreNamedOnce) {
    start(scriptWith(kTranspose));
    block = unit->renderBlock();
    constexpr int extra = 44;
    const int count = static_cast<int>(MOQ_Ornitone_Extension_DSPKernel::SLOT_COUNT) + extra;
    HostEvents crowd;
    for (int i = 0; i < count; ++i) crowd.midi(5, {0xB0, static_cast<std::uint8_t>(i % 120), static_cast<std::uint8_t>(i / 120)});
    renderAt(0, 128, nullptr);
    retime(crowd, 128, 128);
    renderAt(128, 128, crowd.head());
    dispatch::RunLoop::main().drain();

    CaptureStdout out;
    const long before = sentCount;
    const long droppedBefore = unit->kernel()->kernel().getMIDISlotDropCount();
    retime(crowd, 256, 128);
    RealtimeGuard guard;
    renderAt(256, 128, crowd.head());
    renderAt(384, 128, nullptr);
    guard.disarm();
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_EQ(sentCount - before, static_cast<long>(MOQ_Ornitone_Extension_DSPKernel::SLOT_COUNT));
    EXPECT_EQ(unit->kernel()->kernel().getMIDISlotDropCount() - droppedBefore, extra);
    EXPECT_EQ(out.finish(), "MOQ_Ornitone_Extension_DSPKernel: the script's MIDI input slots were full: " +
                                std::to_string(extra) + " messages were dropped.\n");
}

// A file with far more events at one time than a script cycle has slots, played
// while the host sends its own messages at the same time: the player keeps to the
// slots each cycle leaves beside the host's, and the rest of its events go at the
// next sample times of the call, so every file event reaches the script, in file
// order, in the call it is due, and nothing is dropped.
TEST_F(UnitRealtime, AFilesEventsAtOneTimeReachTheScriptInOrderBesideTheHosts) {
    constexpr int COUNT = 1000, HOST = 100; // controllers (number, value) number the file's events
    std::string track{'\0', '\xB1', '\0', '\0'};
    for (int i = 1; i < COUNT; ++i) track += {'\0', static_cast<char>(i / 128), static_cast<char>(i % 128)};
    track += {'\0', '\xFF', '\x2F', '\0'};
    const auto size = static_cast<std::uint32_t>(track.size());
    const std::string file = std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk", 18) + static_cast<char>(size >> 24) +
                             static_cast<char>(size >> 16) + static_cast<char>(size >> 8) + static_cast<char>(size) +
                             track;
    const std::string song = home.write("Documents/atonce.mid", file).string();
    start("void onCreate() { au.loadSequencer('" + song + "'); au.startSequencer(); }\n"
          "void onMIDIEvents() {\n"
          "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
          "  if (m.length() > 0) au.sendMIDIMessages(m);\n"
          "}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n");
    block = unit->renderBlock();
    CaptureStdout out;
    const long droppedBefore = unit->kernel()->kernel().getMIDISlotDropCount();
    const long before = sentCount;
    renderAt(0, 128, nullptr);   // the script is taken over and asks for the file
    renderAt(128, 128, nullptr); // the commands are carried out; the file is read
    dispatch::RunLoop::main().drain();

    HostEvents host; // at the start of the buffer, where the player's events of tick 0 are too
    for (int i = 0; i < HOST; ++i) host.midi(0, {0x90, static_cast<std::uint8_t>(i), 64});
    int calls = 0;
    // The call that takes the file over plays it, beside the player's resets at the
    // load and the start.
    for (AUEventSampleTime t = 256; calls < 40 && (calls == 0 || !unit->sequencer->stopped); t += 128, ++calls) {
        retime(host, t, 128);
        ASSERT_EQ(renderAt(t, 128, host.head()), noErr);
        dispatch::RunLoop::main().drain();
    }
    renderAt(256 + 128 * calls, 128, nullptr); // what the last call left in the slots
    dispatch::RunLoop::main().drain();
    const std::string log = out.finish();
    EXPECT_EQ(log.find("slots were full"), std::string::npos) << log;
    EXPECT_EQ(unit->kernel()->kernel().getMIDISlotDropCount(), droppedBefore);
    ASSERT_LE(sentCount, static_cast<long>(SENT_LOG_ROOM));
    std::vector<int> fileOrder;
    long hostSent = 0;
    for (long k = before; k < sentCount; ++k) {
        const auto& m = sentLog[static_cast<std::size_t>(k)];
        if (m[0] == 0xB1 && m[1] < 8) fileOrder.push_back(m[1] * 128 + m[2]); // not the player's resets
        if (m[0] == 0x90) ++hostSent;
    }
    EXPECT_EQ(hostSent, static_cast<long>(HOST) * calls);
    ASSERT_EQ(fileOrder.size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) ASSERT_EQ(fileOrder[static_cast<std::size_t>(i)], i);
    // None waited for a later call.
    EXPECT_EQ(calls, 1);
}

// What the monitor or the recorder holds, as "<time>: <hex bytes>" in their order.
std::vector<std::string> timedBytesOf(const std::vector<std::shared_ptr<AUMIDIEventEx>>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(std::to_string(e->event().eventSampleTime) + ": " + e->toHex());
    return out;
}

// The events a busy call kept reach the monitor and a running take with the cycle
// that hands them to the script, before that cycle's own: a take never holds a
// note-off without its note-on.
TEST_F(UnitRealtime, KeptEventsReachTheMonitorAndTheTakeInOrder) {
    start(scriptWith(kTranspose));
    block = unit->renderBlock();
    HostEvents warm; // the lists and the script's arrays reach their size first
    warm.midi(1, {0x91, 40, 1}).midi(2, {0x81, 40, 0}).midi(3, {0xB1, 64, 0});
    for (int i = 0; i < 8; ++i) {
        retime(warm, i * 128, 128);
        renderAt(i * 128, 128, warm.head());
        dispatch::RunLoop::main().drain();
    }
    unit->startRecorder(); // at 896, the sample time of the last call
    renderAt(1024, 128, nullptr);
    dispatch::RunLoop::main().drain();
    ASSERT_TRUE(unit->isRecording());
    unit->monitor->reset();

    HostEvents kept, next;
    kept.midi(1160, {0x90, 60, 100}).midi(1170, {0xB0, 64, 127});
    next.midi(1300, {0x80, 60, 0});
    {
        auto hold = unit->kernel()->lockEngine(); // a host thread resetting, say
        std::thread render([&] { renderAt(1152, 128, kept.head()); });
        render.join();
    }
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(unit->monitor->getSize(), 0); // nothing reached the script yet
    RealtimeGuard guard;
    ASSERT_EQ(renderAt(1280, 128, next.head()), noErr);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    dispatch::RunLoop::main().drain();

    // As the script saw them: the kept ones at the start of the cycle that delivered them.
    const std::vector<std::string> monitored{"1280: 903C64", "1280: B0407F", "1300: 803C 0"};
    EXPECT_EQ(timedBytesOf(unit->monitor->getEvents()), monitored);
    // The take counts from its start at 896.
    EXPECT_EQ(timedBytesOf(unit->getRecorderEvents()),
              (std::vector<std::string>{"384: 903C64", "384: B0407F", "404: 803C 0"}));
}

// A busy cycle answers success and passes the audio through even when the host
// hands buffers without memory (in-place rendering): the pull points them at the
// host's own samples.
TEST_F(UnitRealtime, BusyEngineRendersInPlaceBuffersToo) {
    start(scriptWith(kTranspose));
    block = unit->renderBlock();
    renderAt(0, 128, nullptr);
    std::vector<float> host(128, 0.25f);
    AURenderPullInputBlock hostPull = [&host](AudioUnitRenderActionFlags*, const AudioTimeStamp*, AUAudioFrameCount,
                                              NSInteger, AudioBufferList* data) {
        for (std::uint32_t b = 0; b < data->mNumberBuffers; ++b)
            if (!data->mBuffers[b].mData) data->mBuffers[b].mData = host.data();
        return noErr;
    };
    AudioBufferListStorage inPlace(2);
    AUAudioUnitStatus status = -1;
    {
        auto hold = unit->kernel()->lockEngine();
        std::thread render([&] {
            AudioTimeStamp ts{};
            ts.mSampleTime = 128;
            status = block(nullptr, &ts, 128, 0, inPlace.list(), nullptr, &hostPull);
        });
        render.join();
    }
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(inPlace.list()->mBuffers[0].mData, host.data());
    EXPECT_EQ(inPlace.list()->mBuffers[1].mData, host.data());
}

TEST_F(UnitRealtime, FilePlayerPlayingWhileTheRecorderRecords) {
    const std::string file = denseFile(home, 40);
    start(scriptWith("  array<MIDIMessage>@ m = au.getMIDIMessages();\n  if (m.length() > 0) au.sendMIDIMessages(m);",
                     "", ""));
    block = unit->renderBlock();
    renderAt(0, 128, nullptr); // takes the script over
    dispatch::RunLoop::main().drain();
    // The commands as the script's would be carried out.
    unit->loadMIDIFile(foundation::URL::fileURLWithPath(file));
    unit->startSequencer();
    unit->startRecorder();
    for (int i = 1; i < 64; ++i) {
        renderAt(i * 128, 128, nullptr);
        dispatch::RunLoop::main().drain();
    }
    ASSERT_TRUE(unit->isSequencerPlaying());
    ASSERT_TRUE(unit->isRecording());
    const long before = sentCount;
    RealtimeGuard guard;
    guard.disarm();
    for (int i = 64; i < 1064; ++i) {
        guard.arm();
        renderAt(i * 128, 128, nullptr);
        guard.disarm();
        dispatch::RunLoop::main().drain(); // the take grows on the main run loop
    }
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_GT(sentCount - before, 1000); // the file played: about 3 events per 128 frames
    EXPECT_GT(unit->getRecorderCount(), 1000);
}

// A host thread keeps taking the engine while the script asks for a save in every
// cycle: each save is carried out in a later cycle, none is skipped.
TEST_F(UnitRealtime, SavesAndLoadsAreNeverSkippedWhileAHostThreadTakesTheEngine) {
    const std::string file = denseFile(home, 1);
    const std::string folder = home.str();
    // One load and one save per buffer.
    start(scriptWith("", "  const uint64 buffer = au.getSampleTime() / 128;\n"
                         "  if (n < 20 && buffer >= 8 && buffer != last) { last = buffer; au.loadSequencer(\"" + file +
                             "\"); au.saveRecorder(\"" + folder + "/take\" + n + \".mid\"); n++; }",
                     "int n = 0;\nuint64 last = 0xFFFFFFFF;"));
    unit->startRecorder();
    block = unit->renderBlock();
    // The take holds notes before the first save (an empty take writes no file).
    HostEvents note;
    note.midi(0, {0x90, 60, 100}).midi(64, {0x80, 60, 0});
    for (int i = 0; i < 8; ++i) {
        retime(note, i * 128, 128);
        renderAt(i * 128, 128, note.head());
        dispatch::RunLoop::main().drain();
    }
    std::atomic<bool> done{false};
    std::thread host([&] {
        while (!done) {
            auto hold = unit->kernel()->lockEngine();
            std::this_thread::yield();
        }
    });
    for (int i = 8; i < 400; ++i) {
        retime(note, i * 128, 128);
        renderAt(i * 128, 128, note.head());
        dispatch::RunLoop::main().drain();
    }
    done = true;
    host.join();
    // On a loaded machine the host thread may have held the engine through most of
    // those cycles: the script's remaining loads and saves come now, and a skipped
    // one still never appears.
    const auto allWritten = [&] {
        for (int i = 0; i < 20; ++i)
            if (!std::filesystem::exists(folder + "/take" + std::to_string(i) + ".mid")) return false;
        return true;
    };
    for (int i = 0; i < 2000 && (i < 20 || !allWritten()); ++i) {
        renderAt((400 + i) * 128, 128, nullptr);
        dispatch::RunLoop::main().drain();
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(std::filesystem::exists(folder + "/take" + std::to_string(i) + ".mid")) << i;
    EXPECT_EQ(unit->getCurrentFile(), foundation::URL::fileURLWithPath(file));
}

// A script's loads and saves are carried out at the start of the next render call
// with no heap call, lock or wait there: their paths travel in preallocated room, and
// the file is read and the take written on the main run loop.
TEST_F(UnitRealtime, LoadsAndSavesAreCarriedOutWithoutAHeapCall) {
    const std::string file = denseFile(home, 1);
    const std::string folder = home.str();
    // Asked for in calls 8 (to warm up) and 16 (under the guard), carried out one call later.
    start(scriptWith("", "  const int64 call = au.getSampleTime() / 128;\n"
                         "  if (call == 8 || call == 16) {\n"
                         "    au.loadSequencer(\"" + file + "\"); au.saveRecorder(\"" + folder +
                             "/take\" + call + \".mid\"); au.startSequencer();\n"
                         "  }",
                     ""));
    block = unit->renderBlock();
    unit->startRecorder();
    HostEvents note;
    note.midi(0, {0x90, 60, 100}).midi(64, {0x80, 60, 0});
    for (int i = 0; i < 16; ++i) {
        retime(note, i * 128, 128);
        renderAt(i * 128, 128, note.head());
        dispatch::RunLoop::main().drain();
    }
    RealtimeGuard guard;
    for (int i = 16; i < 19; ++i) renderAt(i * 128, 128, nullptr);
    guard.disarm();
    for (int i = 0; i < 4; ++i) dispatch::RunLoop::main().drain();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_TRUE(std::filesystem::exists(folder + "/take16.mid"));
    EXPECT_EQ(unit->getCurrentFile(), foundation::URL::fileURLWithPath(file));
    renderAt(19 * 128, 128, nullptr);
    EXPECT_TRUE(unit->isSequencerPlaying());
}

// Stops within one call (each load and each start stops the player) send their
// resets once, and the player's messages keep to the slots the script has left:
// nothing is dropped at the slots.
TEST_F(UnitRealtime, RepeatedStopsSendTheirResetsOnceAndNoneIsDropped) {
    const std::string song = denseFile(home, 1);
    const std::string load = "au.loadSequencer('" + song + "');";
    const struct {
        const char* name;
        std::string create, process;
        int from; // the render call from which the sent messages are counted
    } cases[] = {
        {"two loads and a start in onCreate", load + load + "au.startSequencer();", "", 0},
        {"four stops and three starts in one cycle", "",
         "if (au.getSampleTime() == 1024) { au.stopSequencer(); au.startSequencer(); au.stopSequencer(); "
         "au.startSequencer(); au.stopSequencer(); au.startSequencer(); au.stopSequencer(); }",
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sentCount = 0;
        start("void onCreate() { " + c.create + " }\n"
              "void onMIDIEvents() {\n"
              "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
              "  if (m.length() > 0) au.sendMIDIMessages(m);\n"
              "}\nvoid onParameterEvents() {}\nvoid onProcess() { " + c.process + " }\n");
        block = unit->renderBlock();
        const long droppedBefore = unit->kernel()->kernel().getMIDISlotDropCount();
        CaptureStdout out;
        long from = 0;
        for (int i = 0; i < 24; ++i) {
            if (i == c.from) from = sentCount;
            renderAt(i * 128, 128, nullptr);
            dispatch::RunLoop::main().drain();
        }
        const std::string log = out.finish();
        EXPECT_EQ(log.find("slots were full"), std::string::npos) << log;
        EXPECT_EQ(unit->kernel()->kernel().getMIDISlotDropCount(), droppedBefore);
        ASSERT_LE(sentCount, static_cast<long>(SENT_LOG_ROOM));
        // All notes off and program 0 on channel 15: the first and the last of a stop's resets.
        long notesOff = 0, programs = 0;
        for (long k = from; k < sentCount; ++k) {
            const auto& m = sentLog[static_cast<std::size_t>(k)];
            notesOff += m[0] == 0xB0 && m[1] == 0x7B;
            programs += m[0] == 0xCF && m[1] == 0;
        }
        EXPECT_EQ(notesOff, 1);
        EXPECT_EQ(programs, 1);
        unit->deallocateRenderResources();
    }
}

// Messages a host thread queues through the player beyond what one script cycle
// takes follow in the next calls, in order: none is dropped at the slots.
TEST_F(UnitRealtime, QueuedMessagesPastTheSlotsFollowInTheNextCalls) {
    start(scriptWith("  array<MIDIMessage>@ m = au.getMIDIMessages();\n  if (m.length() > 0) au.sendMIDIMessages(m);"));
    block = unit->renderBlock();
    for (int i = 0; i < 4; ++i) renderAt(i * 128, 128, nullptr);
    dispatch::RunLoop::main().drain();
    constexpr int COUNT = 600;
    for (int i = 0; i < COUNT; ++i)
        unit->sendController(1, static_cast<std::uint8_t>(i / 128), static_cast<std::uint8_t>(i % 128));
    const long before = sentCount;
    const long droppedBefore = unit->kernel()->kernel().getMIDISlotDropCount();
    RealtimeGuard guard;
    for (int i = 4; i < 10; ++i) renderAt(i * 128, 128, nullptr);
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_EQ(unit->kernel()->kernel().getMIDISlotDropCount(), droppedBefore);
    ASSERT_EQ(sentCount - before, COUNT);
    for (int i = 0; i < COUNT; ++i) {
        const std::array<std::uint8_t, 3> expected = {0xB1, static_cast<std::uint8_t>(i / 128),
                                                      static_cast<std::uint8_t>(i % 128)};
        ASSERT_EQ(sentLog[static_cast<std::size_t>(before + i)], expected) << i;
    }
}

// While no script runs, the player's events are handled as the host's are then
// (into a free slot, else dropped and counted) as they fall due: the file plays on to
// its end, and the script that runs next gets no burst of held events.
TEST_F(UnitRealtime, PlayerEventsDueWhileNoScriptRunsAreNotHeldForLater) {
    const std::string song = denseFile(home, 2); // about 380 channel messages in 2 s
    const std::string passOn = "void onMIDIEvents() {\n"
                               "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
                               "  if (m.length() > 0) au.sendMIDIMessages(m);\n"
                               "}\nvoid onParameterEvents() {}\n";
    // The script fails in its fourth cycle and is switched off.
    start("int calls = 0;\nvoid onCreate() { au.loadSequencer('" + song + "'); au.startSequencer(); }\n" + passOn +
          "void onProcess() { if (++calls == 4) { array<int>@ none; none.resize(1); } }\n");
    block = unit->renderBlock();
    AUEventSampleTime t = 0;
    for (int i = 0; i < 8; ++i, t += 128) {
        renderAt(t, 128, nullptr);
        dispatch::RunLoop::main().drain();
    }
    ASSERT_NE(unit->kernel()->kernel().getLastExecuteSuccess(), 0);
    ASSERT_TRUE(unit->isSequencerPlaying());
    // 2.5 s while no script runs: the file plays to its end.
    for (int i = 0; i < 940 && unit->isSequencerPlaying(); ++i, t += 128) renderAt(t, 128, nullptr);
    renderAt(t, 128, nullptr); // the resets of the stop at the end
    t += 128;
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(unit->isSequencerPlaying()) << "the player's events waited for a script";
    EXPECT_GT(unit->kernel()->kernel().getMIDISlotDropCount(), 0);

    // A script runs again: its cycles get at most the slots' worth, nothing held back.
    CaptureStdout out;
    unit->compileScript(script("again.as", "void onCreate() {}\n" + passOn + "void onProcess() {}\n"));
    const long before = sentCount;
    for (int i = 0; i < 4; ++i, t += 128) renderAt(t, 128, nullptr);
    dispatch::RunLoop::main().drain();
    const std::string log = out.finish();
    EXPECT_LE(sentCount - before, static_cast<long>(MOQ_Ornitone_Extension_DSPKernel::SLOT_COUNT));
    EXPECT_NE(log.find("the script's MIDI input slots were full: "), std::string::npos) << log;
}

} // namespace
} // namespace moqtest

namespace moqtest {
namespace {

// The file player plays a file while the host sends a busy controller in every call:
// each of the player's notes reaches the script at its own sample time, whatever the
// host sends beside it. Where the host alone crowds one sample time past the script's
// slots, the slots' line names its dropped messages and the player's notes still
// arrive, a sample later at most.
TEST_F(UnitRealtime, ThePlayersNotesKeepTheirTimesBesideDenseHostInput) {
    struct Case {
        AUAudioFrameCount frames;
        int host;     // controller messages the host sends in each call
        bool crowded; // all at the call's first sample time, else spread over the call
    };
    const int slots = static_cast<int>(MOQ_Ornitone_Extension_DSPKernel::SLOT_COUNT);
    const std::vector<Case> cases = {
        {512, 0, false},          {512, slots - 56, false},  {512, slots, false},  {512, slots + 44, false},
        {512, 4 * slots, false},  {512, slots + 44, true},   {4096, 0, false},     {4096, slots - 56, false},
        {4096, slots, false},     {4096, slots + 44, false}, {4096, 8 * slots, false}, {4096, slots + 44, true},
    };
    struct Note {
        AUEventSampleTime time;
        std::array<std::uint8_t, 3> bytes;
        bool operator==(const Note&) const = default;
    };
    const char* source = std::getenv("MOQ_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "MOQ_SOURCE_DIR names the source tree";
    const std::string song = (std::filesystem::path(source) / "resources" / "test1.mid").string();
    std::vector<Note> reference; // the notes as they arrive with no host input
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.frames) + " frames, " + std::to_string(c.host) +
                                 (c.crowded ? " crowded" : " spread") + " host messages";
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        // The budget of a script call stays far from what a loaded, sanitized machine takes.
        unit->kernel()->kernel().setScriptCallBudgets(std::chrono::seconds(60), std::chrono::seconds(60));
        // The notes the script passes on, recorded without a heap call.
        std::array<Note, 64> notes{};
        std::size_t noteCount = 0;
        start("void onCreate() { au.loadSequencer('" + song + "'); au.startSequencer(); }\n"
              "void onMIDIEvents() {\n"
              "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
              "  if (m.length() > 0) au.sendMIDIMessages(m);\n"
              "}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n",
              c.frames);
        unit->setMIDIOutputEventBlock([&](AUEventSampleTime time, std::uint8_t, NSInteger n, const std::uint8_t* b) {
            const std::uint8_t kind = b[0] & 0xF0;
            if (n == 3 && (kind == 0x80 || kind == 0x90) && noteCount < notes.size())
                notes[noteCount++] = {time, {b[0], b[1], b[2]}};
            return noErr;
        });
        block = unit->renderBlock();
        renderAt(0, c.frames, nullptr);        // the script is taken over and asks for the file
        renderAt(c.frames, c.frames, nullptr); // the commands are carried out
        dispatch::RunLoop::main().drain();     // the file is read
        renderAt(2 * c.frames, c.frames, nullptr); // and taken over
        ASSERT_TRUE(unit->isSequencerPlaying());

        HostEvents host;
        for (int k = 0; k < c.host; ++k)
            host.midi(c.crowded ? 0 : static_cast<AUEventSampleTime>(k) * c.frames / c.host,
                      {0xB1, 1, static_cast<std::uint8_t>(k % 128)});
        const long droppedBefore = unit->kernel()->kernel().getMIDISlotDropCount();
        CaptureStdout out;
        RealtimeGuard guard;
        AUEventSampleTime t = 3 * c.frames;
        // The file's first three beats: at 120 beats a minute, 1.5 s.
        const int calls = static_cast<int>(1.5 * unit->kernel()->kernel().getSamplerate()) / c.frames;
        for (int i = 0; i < calls; ++i, t += c.frames) {
            retime(host, t, c.frames);
            ASSERT_EQ(renderAt(t, c.frames, host.head()), noErr);
        }
        renderAt(t, c.frames, nullptr); // what the last call left for its next cycle
        guard.disarm();
        dispatch::RunLoop::main().drain();
        const std::string log = out.finish();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        ASSERT_EQ(unit->kernel()->kernel().getLastExecuteSuccess(), 0) << log.substr(0, 4000);
        const long dropped = unit->kernel()->kernel().getMIDISlotDropCount() - droppedBefore;
        const std::string slotLine = "the script's MIDI input slots were full: ";
        if (c.crowded) {
            // Only the host's own messages past the slots are dropped, and named.
            EXPECT_EQ(dropped, static_cast<long>(c.host - slots) * calls);
            EXPECT_NE(log.find(slotLine), std::string::npos) << log.substr(0, 2000);
        } else {
            EXPECT_EQ(dropped, 0);
            EXPECT_EQ(log.find(slotLine), std::string::npos) << log.substr(0, 2000);
        }

        const std::vector<Note> got(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(noteCount));
        if (c.host == 0) {
            // At the file's ticks, 480 a beat: the note messages of its first two beats
            // and more.
            const double samplesPerTick = unit->kernel()->kernel().getSamplerate() * 0.5 / 480.0;
            const std::array<int, 22> ticks = {0,    0,    240,  480,  480,  960,  960,  960,
                                               1200, 1440, 1440, 1920, 1920, 1920, 2160, 2400,
                                               2400, 2880, 2880, 2880, 3120, 3840};
            ASSERT_GE(got.size(), 9u);
            ASSERT_LE(got.size(), ticks.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i].time - got[0].time, std::llround(ticks[i] * samplesPerTick)) << i;
            reference = got;
            continue;
        }
        // The same notes at the same times as with no host input, none held back;
        // beside a crowded sample time a note due there takes the next one.
        ASSERT_EQ(got.size(), reference.size()) << "the case without host input comes first";
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].bytes, reference[i].bytes) << i;
            const AUEventSampleTime late = got[i].time - reference[i].time;
            if (c.crowded) {
                EXPECT_TRUE(late == 0 || (late == 1 && reference[i].time % c.frames == 0)) << i << ": " << late;
            } else {
                EXPECT_EQ(late, 0) << i;
            }
        }
    }
}

// The host fills every slot of every sample time, so the player's reset messages and
// first notes find no room anywhere: what reaches the script and what the drop lines
// count add up to everything sent, and the player's messages all arrive.
TEST_F(UnitRealtime, EveryMessageBesideFullyCrowdedHostInputArrivesOrIsCounted) {
    const char* source = std::getenv("MOQ_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "MOQ_SOURCE_DIR names the source tree";
    const std::string song = (std::filesystem::path(source) / "resources" / "test1.mid").string();
    const int slots = static_cast<int>(MOQ_Ornitone_Extension_DSPKernel::SLOT_COUNT);
    // The drops the lines of a log name, by their lead.
    const auto counted = [](const std::string& log, const std::string& lead) {
        long sum = 0;
        for (std::size_t at = log.find(lead); at != std::string::npos; at = log.find(lead, at + 1))
            sum += std::atol(log.c_str() + at + lead.size());
        return sum;
    };
    long playerAlone = -1;
    for (const AUAudioFrameCount frames : {0u, 8u, 1u}) { // 0: calls of 8 frames without host input
        const AUAudioFrameCount n = frames == 0 ? 8 : frames;
        SCOPED_TRACE(std::to_string(frames) + " frames");
        TearDown();
        SetUp();
        unit->kernel()->kernel().setScriptCallBudgets(std::chrono::seconds(60), std::chrono::seconds(60));
        start("void onCreate() { au.loadSequencer('" + song + "'); au.startSequencer(); }\n"
              "void onMIDIEvents() {\n"
              "  array<MIDIMessage>@ m = au.getMIDIMessages();\n"
              "  if (m.length() > 0) au.sendMIDIMessages(m);\n"
              "}\nvoid onParameterEvents() {}\nvoid onProcess() {}\n",
              n);
        long host = 0, player = 0; // messages the script passed on
        unit->setMIDIOutputEventBlock([&](AUEventSampleTime, std::uint8_t, NSInteger, const std::uint8_t* b) {
            ++((b[0] == 0xBF && b[1] == 1) || b[0] == 0x9E || b[0] == 0x8E ? host : player);
            return noErr;
        });
        block = unit->renderBlock();
        // Every sample time: 255 controllers and a note on or off, as many as a cycle takes.
        HostEvents crowd;
        long perCall = 0;
        for (AUEventSampleTime t = 0; t < static_cast<AUEventSampleTime>(n) && frames != 0; ++t, perCall += slots) {
            for (int k = 0; k < slots - 1; ++k) crowd.midi(t, {0xBF, 1, 0});
            crowd.midi(t, {static_cast<std::uint8_t>(t % 2 ? 0x8E : 0x9E), 60, 100});
        }
        const int calls = 64 / static_cast<int>(n); // 64 sample times
        const long sent = perCall * calls;
        CaptureStdout out;
        std::optional<RealtimeGuard> guard;
        AUEventSampleTime t = 0;
        for (int i = 0; i < calls; ++i, t += n) {
            if (i == 2) dispatch::RunLoop::main().drain(); // the file the script asked for is read
            if (i == 3) guard.emplace();                   // once it is taken over
            retime(crowd, t, n);
            ASSERT_EQ(renderAt(t, n, crowd.head()), noErr);
        }
        for (int i = 0; i < 4; ++i, t += n) renderAt(t, n, nullptr); // what waited, and the last call's end
        guard->disarm();
        dispatch::RunLoop::main().drain();
        const std::string log = out.finish();
        EXPECT_TRUE(guard->counts().allZero()) << guard->counts().describe();
        ASSERT_TRUE(unit->isSequencerPlaying()) << log.substr(0, 4000);
        ASSERT_EQ(unit->kernel()->kernel().getLastExecuteSuccess(), 0) << log.substr(0, 4000);
        const long dropped = counted(log, "the events of a render call were too many: ") +
                             counted(log, "the script's MIDI input slots were full: ");
        if (frames == 0) {
            playerAlone = player;
            EXPECT_EQ(dropped, 0);
            continue;
        }
        ASSERT_GT(playerAlone, 80) << "the case without host input comes first";
        EXPECT_EQ(player, playerAlone); // none of the player's is lost or held back
        EXPECT_EQ(host + player + dropped, sent + playerAlone) << log.substr(0, 4000);
    }
}

} // namespace
} // namespace moqtest
