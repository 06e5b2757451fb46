#pragma once
// The file player's queue of MIDI messages waiting for its next render call.
// Any thread may push (the script's commands on the render thread, the audio
// unit's senders on a host or user-interface thread) without taking a lock;
// only the render thread drains. The queue has no fixed bound, as a growing
// list would have; every push allocates one small node on the pushing thread.

#include "platform/audio/RenderTypes.h"

#include <atomic>
#include <memory>

class RealtimeEventQueue {
public:
    RealtimeEventQueue() = default;
    ~RealtimeEventQueue();
    RealtimeEventQueue(const RealtimeEventQueue&) = delete;
    RealtimeEventQueue& operator=(const RealtimeEventQueue&) = delete;

    // Appends a copy of the event (its `next` is ignored). Lock-free, any thread.
    void push(const AUMIDIEvent& event);
    bool empty() const { return head_.load(std::memory_order_acquire) == nullptr; }

    // Takes every event pushed so far and hands each to `body`, oldest first.
    // One consumer at a time (the render thread).
    template <typename Body>
    void drain(Body&& body) {
        for (Node* node = takeInPushOrder(); node;) {
            std::unique_ptr<Node> owned(node);
            node = owned->next;
            body(static_cast<const AUMIDIEvent&>(owned->event));
        }
    }

private:
    struct Node {
        AUMIDIEvent event;
        Node* next;
    };
    // Detaches the whole chain (newest first) and turns it round.
    Node* takeInPushOrder();

    std::atomic<Node*> head_{nullptr};
};
