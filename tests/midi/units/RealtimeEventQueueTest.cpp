// The player's realtime queue keeps pushes in order up to its capacity and drops
// beyond it, counted and named in one log line per drain, without a heap call on
// either side.

#include "midi/units/RealtimeEventQueue.h"
#include "tests/common/RealtimeGuard.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RealtimeEventQueue, KeepsOrderUpToCapacityAndNamesTheDropsInOneLinePerDrain) {
    RealtimeEventQueue queue;
    moqtest::CaptureStdout out;
    long accepted = 0;
    {
        moqtest::RealtimeGuard guard;
        for (std::size_t i = 0; i < RealtimeEventQueue::CAPACITY + 300; ++i) {
            AUMIDIEvent event{};
            event.eventSampleTime = static_cast<AUEventSampleTime>(i);
            event.length = 3;
            event.data[0] = 0x90;
            accepted += queue.push(event) ? 1 : 0;
        }
        long expected = 0;
        bool inOrder = true;
        queue.drain([&](const AUMIDIEvent& e) { inOrder = inOrder && e.eventSampleTime == expected++; });
        guard.disarm();
        EXPECT_TRUE(guard.counts().allZero()) << guard.counts().describe();
        EXPECT_TRUE(inOrder);
        EXPECT_EQ(expected, static_cast<long>(RealtimeEventQueue::CAPACITY));
    }
    EXPECT_EQ(accepted, static_cast<long>(RealtimeEventQueue::CAPACITY));
    EXPECT_EQ(queue.dropped(), 300);
    EXPECT_TRUE(queue.empty());
    // A drain with no new drops says nothing; one new drop is named on its own.
    queue.drain([](const AUMIDIEvent&) {});
    AUMIDIEvent event{};
    for (std::size_t i = 0; i <= RealtimeEventQueue::CAPACITY; ++i) queue.push(event);
    queue.drain([](const AUMIDIEvent&) {});
    EXPECT_EQ(queue.dropped(), 301);
    EXPECT_EQ(out.finish(), "AUMIDISequencer: the realtime event queue was full: 300 messages were dropped.\n"
                            "AUMIDISequencer: the realtime event queue was full: 1 message was dropped.\n");
}
