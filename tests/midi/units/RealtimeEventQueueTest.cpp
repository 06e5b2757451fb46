// The player's realtime queue keeps pushes in order up to its capacity and drops
// beyond it with a log line, without a heap call on either side.

#include "midi/units/RealtimeEventQueue.h"
#include "tests/common/RealtimeGuard.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RealtimeEventQueue, KeepsOrderUpToCapacityAndDropsBeyondWithALine) {
    RealtimeEventQueue queue;
    moqtest::CaptureStdout out;
    long accepted = 0;
    {
        moqtest::RealtimeGuard guard;
        for (std::size_t i = 0; i < RealtimeEventQueue::CAPACITY + 2; ++i) {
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
    EXPECT_EQ(queue.dropped(), 2);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(out.finish(), "AUMIDISequencer: the realtime event queue is full: a message was dropped.\n"
                            "AUMIDISequencer: the realtime event queue is full: a message was dropped.\n");
}
