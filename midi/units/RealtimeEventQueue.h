#pragma once
// The file player's queue of MIDI messages waiting for its next render call.
// Any thread may push (the script's commands on the render thread, the audio
// unit's senders on a host or user-interface thread) without taking a lock or
// calling the heap; only the render thread drains. Room for CAPACITY messages: a
// push into a full queue drops the message with one log line.

#include "platform/audio/RenderTypes.h"
#include "platform/dispatch/BoundedQueue.h"

#include <atomic>

class RealtimeEventQueue {
public:
    static constexpr std::size_t CAPACITY = 1024;

    RealtimeEventQueue() = default;
    RealtimeEventQueue(const RealtimeEventQueue&) = delete;
    RealtimeEventQueue& operator=(const RealtimeEventQueue&) = delete;

    // Appends a copy of the event (its `next` is ignored); false when full.
    bool push(const AUMIDIEvent& event);
    bool empty() const { return count_.load(std::memory_order_acquire) == 0; }
    long dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // Hands every event pushed so far to `body`, oldest first (the render thread).
    template <typename Body>
    void drain(Body&& body) {
        while (events_.pop([&](AUMIDIEvent& event) { body(static_cast<const AUMIDIEvent&>(event)); }))
            count_.fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    dispatch::BoundedQueue<AUMIDIEvent, CAPACITY> events_;
    std::atomic<long> count_{0};
    std::atomic<long> dropped_{0};
};
