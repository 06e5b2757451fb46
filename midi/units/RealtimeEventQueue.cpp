/*
 * Push copies an event into the bounded queue, its link cleared, counting each attempt, success
 * and drop; reportDrops gives the running drop total to the drop line.
 */
#include "midi/units/RealtimeEventQueue.h"

bool RealtimeEventQueue::push(const AUMIDIEvent& event) {
    // Counted before the attempt, so a dropped push moves pushCount too.
    pushed_.fetch_add(1, std::memory_order_acq_rel);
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
    dropLine_.report(dropped_.load(std::memory_order_relaxed), "AUMIDISequencer: the realtime event queue was full: ",
                     " message was dropped.", " messages were dropped.");
}
