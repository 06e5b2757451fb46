// The render thread drives the player and the recorder while other threads send
// messages and the main queue records: run under ThreadSanitizer.
#include "midi/units/AUMIDIRecorder.h"
#include "midi/units/AUMIDISequencer.h"
#include "tests/midi/units/UnitsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace moqtest;
using dispatch::RunLoop;

TEST(UnitsThreads, MessagesSentFromAnotherThreadAllReachTheRenderThreadInOrder) {
    RunLoop::main().drain();
    AUMIDISequencer player;
    player.setEventList({fileEvent(0, {0x90, 60, 100}), fileEvent(1 << 30, {0x80, 60, 0})});
    constexpr int SENT = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> arrived{0};
    std::thread host([&] {
        for (int i = 0; i < SENT; ++i) {
            // The queue holds 1024 messages: stay well within it.
            while (i - arrived.load() >= 512) std::this_thread::yield();
            player.sendEvent(0, 0x90, static_cast<std::uint8_t>(i / 128), static_cast<std::uint8_t>(i % 128));
            if (i % 500 == 0) {
                player.pause();
                player.setRate(1.0 + (i % 3));
                player._continue();
            }
            player.getProgress();
            player.getCurrentPositionInSamples();
        }
        done = true;
    });
    std::vector<int> received;
    std::int64_t time = 0;
    auto render = [&] {
        for (const auto& s : sentOf(player.process(time, 64)))
            if (s.bytes[0] == 0x90 && s.bytes.size() == 3 && s.time == time + 64 && !(s.bytes[1] == 60 && s.bytes[2] == 100))
                received.push_back(s.bytes[1] * 128 + s.bytes[2]);
        arrived.store(static_cast<int>(received.size()));
        time += 64;
    };
    std::thread renderThread([&] {
        player.start(0);
        while (!done) render();
        render(); // whatever came after the last call
    });
    host.join();
    renderThread.join();
    RunLoop::main().drain();

    ASSERT_EQ(received.size(), static_cast<std::size_t>(SENT));
    for (int i = 0; i < SENT; ++i) ASSERT_EQ(received[i], i);
}

TEST(UnitsThreads, ATakeNeverMixesWithTheStartTimeOfAnother) {
    RunLoop::main().drain();
    AUMIDIRecorder recorder;
    constexpr int TAKES = 40;
    constexpr int PER_TAKE = 50;
    constexpr std::int64_t TAKE_LENGTH = 1'000'000;
    std::atomic<int> handled{0};
    std::atomic<bool> finished{false};

    // The render thread starts, feeds, stops and saves takes; the main queue records.
    std::thread renderThread([&] {
        for (int take = 1; take <= TAKES; ++take) {
            const std::int64_t start = take * TAKE_LENGTH;
            recorder.stop();
            recorder.start(start);
            for (int j = 0; j < PER_TAKE; ++j) {
                auto copy = std::make_shared<AUMIDIEventEx>(
                    AURenderEventType::MIDI, Bytes{0xB0, 7, static_cast<std::uint8_t>(j)}, 3, start + j);
                RunLoop::main().async([&recorder, &handled, copy] {
                    if (recorder.isRecording()) recorder.record(*copy);
                    ++handled;
                });
            }
            if (take % 4 == 0) recorder.save(foundation::URL::fileURLWithPath("/nonexistent/take.mid"));
        }
        while (handled < TAKES * PER_TAKE) std::this_thread::yield();
        recorder.stop();
        finished = true;
    });
    while (!finished) RunLoop::main().drain();
    renderThread.join();
    RunLoop::main().drain();

    // Every stored time is relative to one take's start: an event of an earlier
    // take lands before 0, never at its absolute time.
    EXPECT_FALSE(recorder.isRecording());
    for (const auto& e : recorder.getEvents()) ASSERT_LT(e->event().eventSampleTime, PER_TAKE);
    EXPECT_LE(recorder.getCount(), TAKES * PER_TAKE);
}

// The render thread replaces and plays the file events while another thread reads
// them and seeks through the facade's calls.
TEST(UnitsThreads, EventListAndSeekFromAnotherThreadNeverTouchTheRenderThreadsEvents) {
    RunLoop::main().drain();
    AUMIDISequencer player;
    auto file = [](int notes) {
        std::vector<AUMIDIEventExRef> events;
        for (int i = 0; i < notes; ++i) events.push_back(fileEvent(i * 100, {0x90, static_cast<std::uint8_t>(i % 128), 1}));
        return events;
    };
    player.setEventList(file(50));
    std::atomic<bool> done{false};
    std::thread reader([&] {
        int seen = 0;
        while (!done) {
            const auto events = player.getEventList();
            if (!events.empty() && events.front()->event().eventSampleTime != 0) ++seen; // never a torn list
            player.requestSeek(0.5);
        }
        EXPECT_EQ(seen, 0);
    });
    player.start(0);
    std::int64_t time = 0;
    for (int i = 0; i < 2000; ++i) {
        if (i % 100 == 0) player.setEventList(file(40 + i / 100));
        player.process(time, 64);
        time += 64;
    }
    done = true;
    reader.join();
    // The reader may have held the published copy through the last calls; the
    // render thread publishes at its next call.
    player.process(time, 64);
    RunLoop::main().drain();
    EXPECT_EQ(player.getEventList().size(), 59u);
}
