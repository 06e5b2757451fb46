#pragma once
// A fixed queue for several producer and consumer threads that never waits and
// never calls the heap: each cell's sequence number says whose turn it is, so a
// producer claims a cell with one compare-and-swap and fills it in place. Items
// come out in the order their cells were claimed. Full: the push is refused.

#include <array>
#include <atomic>
#include <cstddef>

namespace dispatch {

template <class T, std::size_t N>
class BoundedQueue {
    static_assert(N >= 2 && (N & (N - 1)) == 0, "the queue's size must be a power of two");

public:
    BoundedQueue() {
        for (std::size_t i = 0; i < N; ++i) cells_[i].sequence.store(i, std::memory_order_relaxed);
    }
    BoundedQueue(const BoundedQueue&) = delete;
    BoundedQueue& operator=(const BoundedQueue&) = delete;

    // Prepares every cell's value once (before any push), e.g. to reserve room.
    template <class Prepare>
    void prepareCells(Prepare&& prepare) {
        for (auto& cell : cells_) prepare(cell.value);
    }

    // Fills the next free cell in place; false when the queue is full.
    template <class Fill>
    bool push(Fill&& fill) {
        std::size_t pos = enqueue_.load(std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;) {
            cell = &cells_[pos & (N - 1)];
            const std::size_t seq = cell->sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
            if (diff == 0) {
                if (enqueue_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
            } else if (diff < 0) {
                return false;
            } else {
                pos = enqueue_.load(std::memory_order_relaxed);
            }
        }
        fill(cell->value);
        cell->sequence.store(pos + 1, std::memory_order_release);
        return true;
    }

    // Fills `count` cells that come out one after another: fill(i, value) for i = 0
    // .. count-1, all or nothing (false when fewer cells are free; a count of 0 or
    // above N is refused). The first cell is published last, so a consumer that
    // takes it finds the others filled; with one consumer at a time they come out
    // together.
    template <class Fill>
    bool pushSpan(std::size_t count, Fill&& fill) {
        if (count == 0 || count > N) return false;
        std::size_t pos = enqueue_.load(std::memory_order_relaxed);
        for (;;) {
            bool stale = false;
            for (std::size_t i = 0; i < count && !stale; ++i) {
                const std::size_t seq = cells_[(pos + i) & (N - 1)].sequence.load(std::memory_order_acquire);
                const auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + i);
                if (diff < 0) return false;
                stale = diff > 0;
            }
            if (stale) {
                pos = enqueue_.load(std::memory_order_relaxed);
                continue;
            }
            // Nobody else fills a cell between the check and a successful claim.
            if (enqueue_.compare_exchange_weak(pos, pos + count, std::memory_order_relaxed)) break;
        }
        for (std::size_t i = 0; i < count; ++i) fill(i, cells_[(pos + i) & (N - 1)].value);
        for (std::size_t i = count; i-- > 0;)
            cells_[(pos + i) & (N - 1)].sequence.store(pos + i + 1, std::memory_order_release);
        return true;
    }

    // Hands the oldest filled cell to `use`, then frees it; false when empty.
    template <class Use>
    bool pop(Use&& use) {
        std::size_t pos = dequeue_.load(std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;) {
            cell = &cells_[pos & (N - 1)];
            const std::size_t seq = cell->sequence.load(std::memory_order_acquire);
            const auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos + 1);
            if (diff == 0) {
                if (dequeue_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
            } else if (diff < 0) {
                return false;
            } else {
                pos = dequeue_.load(std::memory_order_relaxed);
            }
        }
        use(cell->value);
        cell->sequence.store(pos + N, std::memory_order_release);
        return true;
    }

private:
    struct Cell {
        std::atomic<std::size_t> sequence{0};
        T value{};
    };
    std::array<Cell, N> cells_;
    alignas(64) std::atomic<std::size_t> enqueue_{0};
    alignas(64) std::atomic<std::size_t> dequeue_{0};
};

} // namespace dispatch
