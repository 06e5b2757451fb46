/*
 * A bounded queue for many producers and one consumer. Each slot's sequence tells whose turn it
 * is: a slot is free for ticket pos when its sequence equals pos, and ready to pop when it equals
 * pos + 1.
 */
#include "platform/engine/units/MIDIEventQueue.h"

#include <bit>

// Capacities below 2 become 2, and 1000 becomes 1024 with a mask of 1023.
MIDIEventQueue::MIDIEventQueue(std::size_t capacity)
    : mask_(std::bit_ceil(capacity < 2 ? std::size_t{2} : capacity) - 1), slots_(std::make_unique<Slot[]>(mask_ + 1)) {
    for (std::size_t i = 0; i <= mask_; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
}

bool MIDIEventQueue::push(const QueuedMIDIMessage& message) {
    std::size_t pos = tail_.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = slots_[pos & mask_];
        const std::size_t seq = slot.sequence.load(std::memory_order_acquire);
        // With diff 0 the slot is free. Below 0 it still holds a message from the lap before, so
        // the queue is full. Above 0 another producer has taken pos.
        const auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
        if (diff == 0) {
            if (tail_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                slot.message = message;
                slot.sequence.store(pos + 1, std::memory_order_release);
                return true;
            }
        } else if (diff < 0) {
            return false; // full
        } else {
            pos = tail_.load(std::memory_order_relaxed);
        }
    }
}

bool MIDIEventQueue::pop(QueuedMIDIMessage& message) {
    const std::size_t pos = head_.load(std::memory_order_relaxed);
    Slot& slot = slots_[pos & mask_];
    const std::size_t seq = slot.sequence.load(std::memory_order_acquire);
    if (static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + 1) < 0) return false; // empty
    message = slot.message;
    // Adding the capacity frees the slot for the ticket one lap ahead.
    slot.sequence.store(pos + mask_ + 1, std::memory_order_release);
    head_.store(pos + 1, std::memory_order_relaxed);
    return true;
}
