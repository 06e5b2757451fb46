#include "midi/units/RealtimeEventQueue.h"

#include "platform/dispatch/ConsoleRing.h"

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
    dispatch::ConsoleRing::shared().write("AUMIDISequencer: the realtime event queue is full: a message was dropped.");
    return false;
}
