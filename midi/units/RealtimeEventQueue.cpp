#include "midi/units/RealtimeEventQueue.h"

#include "support/ConsoleLine.h"

bool RealtimeEventQueue::push(const AUMIDIEvent& event) {
    const bool pushed = events_.push([&](AUMIDIEvent& slot) {
        slot = event;
        slot.next = nullptr;
    });
    if (pushed) {
        count_.fetch_add(1, std::memory_order_acq_rel);
        return true;
    }
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void RealtimeEventQueue::reportDrops() {
    const long dropped = dropped_.load(std::memory_order_relaxed);
    if (dropped == reported_) return;
    // A line the ring refuses is tried again at the next drain, with the newer drops added.
    const long count = dropped - reported_;
    if ((ConsoleLine("AUMIDISequencer: the realtime event queue was full: ") << static_cast<std::int64_t>(count)
                                                                               << (count == 1 ? " message was dropped."
                                                                                              : " messages were dropped."))
            .write())
        reported_ = dropped;
}
