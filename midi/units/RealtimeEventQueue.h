#pragma once
// The file player's queue of MIDI messages waiting for its next render call.
// Any thread may push (the script's commands on the render thread, the audio
// unit's senders on a host or user-interface thread) without taking a lock or
// calling the heap; only the render thread drains. Room for CAPACITY messages: a
// push into a full queue drops the message and counts it, and the next drain
// says in one log line how many were dropped since the last such line, so a
// burst of drops costs one console record per render call, not one per message.

#include "platform/audio/RenderTypes.h"
#include "platform/dispatch/BoundedQueue.h"
#include "platform/dispatch/DropLine.h"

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
    // Every message dropped so far.
    long dropped() const { return dropped_.load(std::memory_order_relaxed); }

    // Pushes tried so far (queued or dropped): equal marks taken at two moments
    // mean nothing was pushed between them.
    unsigned long pushCount() const { return pushed_.load(std::memory_order_acquire); }

    // Hands every event pushed so far to `body`, oldest first, then reports the
    // drops since the last report (the render thread).
    template <typename Body>
    void drain(Body&& body) {
        drainUpTo(static_cast<std::size_t>(-1), body);
    }
    // The same for at most `limit` events: the others stay queued, in their order.
    template <typename Body>
    void drainUpTo(std::size_t limit, Body&& body) {
        for (std::size_t n = 0;
             n < limit && events_.pop([&](AUMIDIEvent& event) { body(static_cast<const AUMIDIEvent&>(event)); }); ++n)
            count_.fetch_sub(1, std::memory_order_acq_rel);
        reportDrops();
    }

private:
    void reportDrops();

    dispatch::BoundedQueue<AUMIDIEvent, CAPACITY> events_;
    std::atomic<long> count_{0};
    std::atomic<long> dropped_{0};
    std::atomic<unsigned long> pushed_{0};
    dispatch::DropLine dropLine_; // the draining thread's own
};
