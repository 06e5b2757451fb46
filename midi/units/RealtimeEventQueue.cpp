#include "midi/units/RealtimeEventQueue.h"

RealtimeEventQueue::~RealtimeEventQueue() {
    drain([](const AUMIDIEvent&) {});
}

void RealtimeEventQueue::push(const AUMIDIEvent& event) {
    auto node = std::make_unique<Node>(Node{event, nullptr});
    node->event.next = nullptr;
    Node* expected = head_.load(std::memory_order_relaxed);
    do {
        node->next = expected;
    } while (!head_.compare_exchange_weak(expected, node.get(), std::memory_order_release, std::memory_order_relaxed));
    node.release(); // the chain owns it now; drain() takes it back
}

RealtimeEventQueue::Node* RealtimeEventQueue::takeInPushOrder() {
    // Taking the whole chain at once leaves producers nothing to race with.
    Node* newestFirst = head_.exchange(nullptr, std::memory_order_acquire);
    Node* oldestFirst = nullptr;
    while (newestFirst) {
        Node* following = newestFirst->next;
        newestFirst->next = oldestFirst;
        oldestFirst = newestFirst;
        newestFirst = following;
    }
    return oldestFirst;
}
