#pragma once
// Parameter changes made on host and user-interface threads, on their way to the
// render thread. Producers take turns through a mutex; the render thread drains
// the ring without waiting (single consumer).
//
// A full ring loses nothing that matters: the change waits beside it, one entry
// per address, where a newer value of the same address replaces the older one
// and counts as the latest change. So the last value set for every address always
// arrives, and changes arrive in the order they were made (a coalesced one at the
// place of its newest value).

#include "platform/audio/RenderTypes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class ParameterEventInbox {
public:
    static constexpr std::size_t CAPACITY = 256;
    static constexpr std::size_t ADDRESS_COUNT = 128;

    struct Change {
        int32_t address;
        AUValue value;
    };

    // Any thread but the render thread. Addresses outside 0 to 127 are ignored.
    void push(Change change) {
        if (change.address < 0 || static_cast<std::size_t>(change.address) >= ADDRESS_COUNT) return;
        std::lock_guard<std::mutex> producers(producerMutex_);
        // While changes wait beside the ring, later ones join them: in the ring they
        // would overtake them.
        if (!waitingBeside_.load(std::memory_order_relaxed)) {
            const std::size_t tail = tail_.load(std::memory_order_relaxed);
            if (tail - head_.load(std::memory_order_acquire) < CAPACITY) {
                changes_[tail % CAPACITY] = change;
                tail_.store(tail + 1, std::memory_order_release);
                return;
            }
        }
        Beside& kept = beside_[static_cast<std::size_t>(change.address)];
        kept.value = change.value;
        kept.order = ++besideOrder_;
        kept.waiting = true;
        waitingBeside_.store(true, std::memory_order_relaxed);
    }

    // Render thread only: hands every waiting change to `sink`, oldest first. The
    // changes beside the ring follow when no producer holds the lock at that moment
    // (the render thread only tries it); otherwise they wait for the next drain.
    template <class Sink>
    void drain(Sink&& sink) {
        drainRing(sink);
        if (!waitingBeside_.load(std::memory_order_relaxed)) return;
        std::unique_lock<std::mutex> producers(producerMutex_, std::try_to_lock);
        if (!producers.owns_lock()) return;
        drainRing(sink); // what was pushed while the ring still had room comes first
        std::array<uint8_t, ADDRESS_COUNT> waiting{};
        std::size_t count = 0;
        for (std::size_t a = 0; a < ADDRESS_COUNT; ++a) {
            if (!beside_[a].waiting) continue;
            // Insertion by the order of the latest change: at most 128 entries.
            std::size_t at = count++;
            for (; at > 0 && beside_[waiting[at - 1]].order > beside_[a].order; --at) waiting[at] = waiting[at - 1];
            waiting[at] = static_cast<uint8_t>(a);
        }
        for (std::size_t i = 0; i < count; ++i) {
            Beside& kept = beside_[waiting[i]];
            sink(Change{static_cast<int32_t>(waiting[i]), kept.value});
            kept.waiting = false;
        }
        waitingBeside_.store(false, std::memory_order_relaxed);
    }

private:
    template <class Sink>
    void drainRing(Sink& sink) {
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        std::size_t head = head_.load(std::memory_order_relaxed);
        for (; head != tail; ++head) sink(changes_[head % CAPACITY]);
        head_.store(head, std::memory_order_release);
    }

    // The latest change of one address that found the ring full (producer lock).
    struct Beside {
        AUValue value = 0.0f;
        uint64_t order = 0;
        bool waiting = false;
    };

    std::mutex producerMutex_;
    std::array<Change, CAPACITY> changes_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
    std::array<Beside, ADDRESS_COUNT> beside_{};
    uint64_t besideOrder_ = 0;
    std::atomic<bool> waitingBeside_{false}; // written under the producer lock
};
