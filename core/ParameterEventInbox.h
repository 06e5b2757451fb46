#pragma once
// Parameter changes made on host and user-interface threads, on their way to the
// render thread. Producers take turns through a mutex; the render thread drains
// without locking (single consumer), so it never waits. A full inbox drops the
// change: its value is still stored, only the script's event is lost.

#include "platform/audio/RenderTypes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

class ParameterEventInbox {
public:
    static constexpr std::size_t CAPACITY = 256;

    struct Change {
        int32_t address;
        AUValue value;
    };

    // Any thread but the render thread. False when the inbox is full.
    bool push(Change change) {
        std::lock_guard<std::mutex> producers(producerMutex_);
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == CAPACITY) return false;
        changes_[tail % CAPACITY] = change;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Render thread only: hands every waiting change to `sink`, oldest first.
    template <class Sink>
    void drain(Sink&& sink) {
        const std::size_t tail = tail_.load(std::memory_order_acquire);
        std::size_t head = head_.load(std::memory_order_relaxed);
        for (; head != tail; ++head) sink(changes_[head % CAPACITY]);
        head_.store(head, std::memory_order_release);
    }

private:
    std::mutex producerMutex_;
    std::array<Change, CAPACITY> changes_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};
