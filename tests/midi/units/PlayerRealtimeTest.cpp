// The file player and the matrix, in steady playback and on the rare paths (the
// end of a file, loop wraps, early events), do nothing the render thread may not
// do; loads finish and are taken over while the render thread plays, the main run
// loop records and saves, and host threads query the player (ThreadSanitizer).
#include "midi/units/AUMIDIRecorder.h"
#include "midi/units/AUMIDISequencer.h"
#include "midi/units/MatrixSections.h"
#include "platform/dispatch/ConsoleRing.h"
#include "tests/common/RealtimeGuard.h"
#include "tests/midi/units/UnitsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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

// Far more events fall due in one buffer than a call sends: each call sends a
// bounded number without a heap call, and the rest follow in the next calls, in
// file order, none lost; the end of the file comes after the last of them.
TEST(PlayerRealtime, EventsDueAtOnceGoOutABoundedNumberPerCallInOrderWithoutAHeapCall) {
    RunLoop::main().drain();
    TempDir dir;
    constexpr int COUNT = 5000; // controllers at tick 0: (number, value) numbers them
    std::string csv = "0, 0, Header, 0, 1, 480\n1, 0, Start_track\n";
    for (int i = 0; i < COUNT; ++i)
        csv += "1, 0, Control_c, 1, " + std::to_string(i / 128) + ", " + std::to_string(i % 128) + "\n";
    csv += "1, 0, End_track\n0, 0, End_of_file\n";
    const std::string mid = dir.str() + "/atonce.mid";
    ASSERT_EQ(std::system(("csvmidi '" + dir.write("atonce.csv", csv).string() + "' '" + mid + "'").c_str()), 0);
    AUMIDISequencer p;
    logOf([&] {
        p.loadMIDIFile(foundation::URL::fileURLWithPath(mid), true);
        p.start(0);
    });
    std::vector<int> order;
    order.reserve(COUNT); // the test's own record calls no heap while the guard counts
    // File events sound at the start of the buffer, the stop's messages at its end.
    const auto take = [&](const AURenderEvent* e, std::int64_t time) {
        if (e->MIDI.data[0] == 0xB1 && e->MIDI.eventSampleTime == time)
            order.push_back(e->MIDI.data[1] * 128 + e->MIDI.data[2]);
    };
    std::size_t largest = 0;
    for (const AURenderEvent* e = p.process(0, 512); e; e = e->head.next, ++largest) take(e, 0); // with the take-over
    int calls = 0;
    RealtimeGuard guard;
    for (std::int64_t time = 512; !p.stopped && calls < 100; time += 512, ++calls) {
        std::size_t listed = 0;
        for (const AURenderEvent* e = p.process(time, 512); e; e = e->head.next, ++listed) {
            take(e, time);
        }
        largest = std::max(largest, listed);
    }
    guard.disarm();
    logOf([] {});
    EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    EXPECT_TRUE(p.stopped); // the end of the file was reached
    EXPECT_LE(largest, AUMIDISequencer::FILE_EVENTS_PER_CALL);
    EXPECT_GE(calls, COUNT / static_cast<int>(AUMIDISequencer::FILE_EVENTS_PER_CALL));
    ASSERT_EQ(order.size(), static_cast<std::size_t>(COUNT));
    for (int i = 0; i < COUNT; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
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

    // Host reads and the take are bounded, so that a run whose loads stall ends at
    // the render thread's deadline with a log and a take of a few megabytes (every
    // getTempoEvents() prints a line).
    constexpr int HOST_ROUNDS = 100000;
    constexpr std::int64_t TAKE_LENGTH = 1000000; // 5000 notes
    std::thread host([&] {
        for (int round = 0; !done && round < HOST_ROUNDS; ++round) {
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
        if (recorded == TAKE_LENGTH) continue;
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

// The rare paths of playback (the end of a file, a stop, loop wraps, events that
// come out early) print on the render thread: through the console ring, with no
// heap call and no console write.
TEST(PlayerRealtime, PlayingPastTheEndAndStartingAgainCallsNoHeapAndWritesNoConsole) {
    RunLoop::main().drain();
    TempDir dir;
    const std::string file = denseFile(dir, 1);
    AUMIDISequencer p;
    logOf([&] {
        p.loadMIDIFile(foundation::URL::fileURLWithPath(file), true);
        p.start(0);
    });
    std::int64_t time = 0;
    for (int i = 0; i < 4; ++i, time += 512) p.process(time, 512); // the take-over and the stop messages
    const std::string log = logOf([&] {
        RealtimeGuard guard;
        int calls = 0;
        for (; !p.stopped && calls < 1000; ++calls, time += 512) p.process(time, 512);
        EXPECT_TRUE(p.stopped) << "the file did not end";
        for (int i = 0; i < 4; ++i, time += 512) p.process(time, 512); // the end's note-offs and messages
        // Again from the top; then the index moves back behind the play position,
        // so the events there come out early and are warned about.
        p.start(time);
        for (int i = 0; i < 3; ++i, time += 512) p.process(time, 512);
        p.currentEventIndex = 0;
        p.process(time, 512);
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    });
    EXPECT_NE(log.find("AUMIDISequencer::stop()\nAUMIDISequencer::seek(0.0)\n"), std::string::npos);
    EXPECT_NE(log.find("AUMIDISequencer::start() at "), std::string::npos);
    EXPECT_NE(log.find("AUMIDISequencer::WARNING: A MIDI events is out of the timeframe (in the past) and will be "
                       "scheduled now.\nexpected frame time: "),
              std::string::npos);
    EXPECT_NE(log.find("tempo factor: 1.0 (120.0) bpm\n"), std::string::npos);
}

TEST(PlayerRealtime, ALoopingFileWrapsThreeTimesWithoutAHeapCall) {
    RunLoop::main().drain();
    TempDir dir;
    const std::string file = denseFile(dir, 1);
    AUMIDISequencer p;
    p.isLooping = true;
    logOf([&] {
        p.loadMIDIFile(foundation::URL::fileURLWithPath(file), true);
        p.start(0);
    });
    std::int64_t time = 0;
    for (int i = 0; i < 4; ++i, time += 512) p.process(time, 512);
    long events = 0;
    const std::string log = logOf([&] {
        RealtimeGuard guard;
        for (int calls = 0; p.loopCount < 3 && calls < 2000; ++calls, time += 512)
            for (const AURenderEvent* e = p.process(time, 512); e; e = e->head.next) ++events;
        for (int i = 0; i < 4; ++i, time += 512) p.process(time, 512); // into the fourth pass
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    });
    EXPECT_EQ(p.loopCount, 3);
    EXPECT_FALSE(p.stopped);
    // Two whole passes at least (eight sixteenths on sixteen channels: a note-on,
    // a note-off and a controller each).
    EXPECT_GE(events, 2 * 8 * 16 * 3);
    std::size_t seeks = 0;
    for (auto at = log.find("AUMIDISequencer::seek(0.0)\n"); at != std::string::npos;
         at = log.find("AUMIDISequencer::seek(0.0)\n", at + 1))
        ++seeks;
    EXPECT_EQ(seeks, 3u); // one line per wrap
}

TEST(PlayerRealtime, TheMatrixPlaysAcrossItsPlayersWrapsWithoutAHeapCall) {
    RunLoop::main().drain();
    TempDir dir;
    const auto file = foundation::URL::fileURLWithPath(denseFile(dir, 1));
    MatrixSections matrix;
    const std::vector<std::pair<int, int>> loaded = {{0, 0}, {0, 5}, {3, 9}, {7, 15}};
    logOf([&] {
        for (const auto& [s, t] : loaded) matrix.sections[s].tracks[t]->loadMIDIFile(file, true);
    });
    // One whole pass first: the list nodes of its densest buffer are made then.
    std::int64_t time = 0;
    AUMIDISequencer& first = *matrix.sections[0].tracks[0];
    logOf([&] {
        for (int calls = 0; first.loopCount < 1 && calls < 1000; ++calls, time += 512)
            matrix.deallocateRealtimeEventListHead(matrix.process(time, 512));
    });
    ASSERT_EQ(first.loopCount, 1);
    long events = 0;
    logOf([&] {
        RealtimeGuard guard;
        for (int calls = 0; first.loopCount < 4 && calls < 2000; ++calls, time += 512) {
            AURenderEvent* head = matrix.process(time, 512);
            for (const AURenderEvent* e = head; e; e = e->head.next) ++events;
            matrix.deallocateRealtimeEventListHead(head);
        }
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
    });
    for (const auto& [s, t] : loaded) EXPECT_EQ(matrix.sections[s].tracks[t]->loopCount, 4) << s << "/" << t;
    EXPECT_GE(events, 4L * 3 * 8 * 16 * 3);
}

// A burst of messages beyond the queue's room (130 stops queue 80 messages each)
// is named in one line in the render call that finds it; every line printed
// around it arrives, in order.
TEST(PlayerRealtime, DroppedQueuedMessagesAreNamedInOneLinePerCall) {
    RunLoop::main().drain();
    AUMIDISequencer p;
    constexpr int STOPS = 130;
    RealtimeCounts counts;
    const std::string log = logOf([&] {
        for (int i = 0; i < STOPS; ++i) {
            dispatch::ConsoleRing::shared().write("command " + std::to_string(i));
            p.stop();
            p.sendEvent(0, 0x90, 60, 1); // between two stops: the second's resets are no repeat
        }
        RealtimeGuard guard;
        p.process(0, 512);
        p.process(512, 512);
        guard.disarm();
        counts = guard.counts();
    });
    EXPECT_TRUE(counts.allZero()) << counts.describe();
    std::string expected;
    for (int i = 0; i < STOPS; ++i)
        expected += "command " + std::to_string(i) + "\nAUMIDISequencer::stop()\nAUMIDISequencer::seek(0.0)\n";
    const long queued = static_cast<long>(RealtimeEventQueue::CAPACITY);
    expected += "AUMIDISequencer: the realtime event queue was full: " + std::to_string(STOPS * 81 - queued) +
                " messages were dropped.\n";
    EXPECT_EQ(log, expected);
}
