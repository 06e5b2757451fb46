// The render thread hands events to the monitor through the main run loop while
// other threads read its snapshots: run under ThreadSanitizer.
#include "midi/events/AUMIDIMonitor.h"
#include "platform/dispatch/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using dispatch::RunLoop;

TEST(AUMIDIMonitorThreads, SnapshotsAreSafeWhileTheMainLoopStores) {
    RunLoop::main().drain();
    AUMIDIMonitor monitor;
    monitor.autoClear = false;
    constexpr int EVENTS = 2000;
    std::atomic<bool> fed{false};

    std::thread render([&] {
        for (int i = 0; i < EVENTS; ++i) {
            const std::uint8_t status = (i % 2 == 0) ? 0x90 : 0x80;
            auto copy = std::make_shared<AUMIDIEventEx>(
                AURenderEventType::MIDI, std::vector<std::uint8_t>{status, static_cast<std::uint8_t>(i / 2 % 128), 100},
                3, i);
            RunLoop::main().async([&monitor, copy] { monitor.addMonitoring(*copy); });
        }
        fed = true;
    });
    std::atomic<std::int64_t> largestSeen{0};
    std::thread reader([&] {
        while (monitor.getSize() < EVENTS) {
            const auto events = monitor.getEvents();
            for (const auto& e : events) ASSERT_EQ(e->length(), 3u);
            for (const auto& n : monitor.getRunningNotes()) ASSERT_EQ(n->array()[0], 0x90);
            monitor.getRunningNotesCount();
            largestSeen = std::max<std::int64_t>(largestSeen, static_cast<std::int64_t>(events.size()));
        }
    });
    while (!fed || monitor.getSize() < EVENTS) RunLoop::main().drain();
    render.join();
    reader.join();

    EXPECT_EQ(monitor.getSize(), EVENTS);
    EXPECT_EQ(monitor.getRunningNotesCount(), 0); // every note on was followed by its note off
    EXPECT_LE(largestSeen.load(), EVENTS);
    const auto events = monitor.getEvents();
    for (int i = 0; i < EVENTS; ++i) ASSERT_EQ(events[i]->event().eventSampleTime, i); // handed over in order
}
