// The file player in steady playback does nothing the render thread may not do;
// loads finish and are taken over while the render thread plays, the main run
// loop records and saves, and host threads query the player (ThreadSanitizer).
#include "midi/units/AUMIDIRecorder.h"
#include "midi/units/AUMIDISequencer.h"
#include "tests/common/RealtimeGuard.h"
#include "tests/midi/units/UnitsFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using namespace moqtest;
using dispatch::RunLoop;

TEST(PlayerRealtime, SteadyPlaybackOfADenseFileCallsNoHeapAndTakesNoLock) {
    RunLoop::main().drain();
    TempDir dir;
    const std::string file = denseFile(dir, 12);
    AUMIDISequencer p;
    logOf([&] {
        p.loadMIDIFile(foundation::URL::fileURLWithPath(file), true);
        p.start(0);
    });
    std::int64_t time = 0;
    for (int i = 0; i < 32; ++i, time += 512) p.process(time, 512); // the take-over and the stop messages
    std::array<long, 16> kinds{}; // events by status >> 4
    RealtimeGuard guard;
    for (int i = 0; i < 1000; ++i, time += 512)
        for (const AURenderEvent* e = p.process(time, 512); e; e = e->head.next) ++kinds[e->MIDI.data[0] >> 4];
    guard.disarm();
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_FALSE(p.stopped);
    // 1000 buffers are 85 sixteenths: a note-on, a note-off and a controller each, on 16 channels.
    EXPECT_GE(kinds[0x9], 84 * 16);
    EXPECT_GE(kinds[0x8], 84 * 16);
    EXPECT_GE(kinds[0xB], 84 * 16);
    logOf([] {});
}

TEST(PlayerRealtime, LoadsAreTakenOverWhileThePlayerPlaysAndOthersReadAndRecord) {
    RunLoop::main().drain();
    TempDir dir;
    const auto dense = foundation::URL::fileURLWithPath(denseFile(dir, 2));
    const auto take = foundation::URL::fileURLWithPath(dir.str() + "/take.mid");
    AUMIDISequencer player;
    AUMIDIRecorder recorder;
    recorder.start(0);
    std::atomic<bool> done{false};
    std::atomic<int> loadsAsked{0};

    std::thread host([&] {
        while (!done) {
            player.getEventList();
            player.getRunningNotes();
            player.getProgress();
            player.getPatchForChannel(3);
            player.currentFile();
            player.getTempoEvents();
            recorder.getCount();
        }
    });
    std::thread render([&] {
        std::int64_t time = 0;
        std::uint64_t taken = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (taken < 6 && std::chrono::steady_clock::now() < deadline) {
            // A new load once the last one was taken over: forced and waiting ones in turn.
            if (loadsAsked == static_cast<int>(taken)) {
                player.loadMIDIFile(dense, loadsAsked % 2 == 0);
                player.isLooping = true;
                player.start(time);
                ++loadsAsked;
            }
            player.process(time, 256);
            time += 256;
            taken = player.getLoadGeneration();
        }
        done = true;
    });
    // The main run loop: loads, recording and saving.
    std::int64_t recorded = 0;
    int saves = 0;
    while (!done || saves == 0) {
        RunLoop::main().drain();
        recorder.record(AUMIDIEventEx(AURenderEventType::MIDI, {0x90, 60, 100}, 3, recorded));
        recorder.record(AUMIDIEventEx(AURenderEventType::MIDI, {0x80, 60, 0}, 3, recorded + 100));
        recorded += 200;
        if (recorded % 2000 == 0) {
            recorder.save(take);
            ++saves;
        }
    }
    render.join();
    host.join();
    logOf([] {});
    EXPECT_EQ(player.getLoadGeneration(), 6u);
    EXPECT_GT(player.getFileEventCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(take.path()));
}
