#pragma once
// A bounded lock-free queue of short MIDI messages from any number of threads to
// the render thread (one consumer). Slots carry a sequence number, so a producer
// claims one with a compare-and-swap and publishes it with a store; nothing
// allocates after construction. A full queue refuses the message.

#include "platform/audio/RenderTypes.h"

#include <atomic>
#include <cstddef>
#include <memory>

struct QueuedMIDIMessage {
    AUEventSampleTime time = 0; // absolute sample time, or an offset into the next buffer
    bool relative = false;
    std::uint8_t length = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
};

class MIDIEventQueue {
public:
    explicit MIDIEventQueue(std::size_t capacity); // rounded up to a power of two
    MIDIEventQueue(const MIDIEventQueue&) = delete;
    MIDIEventQueue& operator=(const MIDIEventQueue&) = delete;

    bool push(const QueuedMIDIMessage& message); // any thread; false when full
    bool pop(QueuedMIDIMessage& message);        // the consumer only

private:
    struct Slot {
        std::atomic<std::size_t> sequence;
        QueuedMIDIMessage message;
    };
    std::size_t mask_;
    std::unique_ptr<Slot[]> slots_;
    alignas(64) std::atomic<std::size_t> head_{0}; // next to pop
    alignas(64) std::atomic<std::size_t> tail_{0}; // next to push
};
