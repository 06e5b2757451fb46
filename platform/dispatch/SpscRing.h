#pragma once
// A fixed ring for one producer thread and one consumer thread: push and pop never
// wait and never call the heap (the slots are made with the ring). The render
// thread hands work to other threads through these.

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace dispatch {

template <class T, std::size_t N>
class SpscRing {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the ring's size must be a power of two");

public:
    // Producer: false when the ring is full (the value is left as it was).
    bool push(T&& value) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == N) return false;
        slots_[head & (N - 1)] = std::move(value);
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // Producer: fills the next slot in place; false when the ring is full.
    template <class Fill>
    bool emplace(Fill&& fill) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == N) return false;
        fill(slots_[head & (N - 1)]);
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer: hands the oldest slot to `use` and frees it; false when empty.
    template <class Use>
    bool consume(Use&& use) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return false;
        use(slots_[tail & (N - 1)]);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Producer: true when a push would fail now (the consumer only ever frees slots).
    bool full() const { return head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire) == N; }
    bool empty() const { return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire); }

private:
    std::array<T, N> slots_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};

} // namespace dispatch
