#include "platform/dispatch/ConsoleRing.h"

namespace dispatch {

static_assert((ConsoleRing::CAPACITY & (ConsoleRing::CAPACITY - 1)) == 0, "the ring's index mask needs a power of two");

ConsoleRing::ConsoleRing() {
    for (std::size_t i = 0; i < CAPACITY; ++i) {
        cells_[i].sequence.store(i, std::memory_order_relaxed);
        cells_[i].text.reserve(RECORD_CAPACITY);
    }
}

ConsoleRing& ConsoleRing::shared() {
    static ConsoleRing ring;
    return ring;
}

// A bounded multi-producer queue: each cell's sequence number says whose turn it is.
bool ConsoleRing::write(std::string_view text) {
    std::size_t pos = enqueue_.load(std::memory_order_relaxed);
    Cell* cell = nullptr;
    for (;;) {
        cell = &cells_[pos & (CAPACITY - 1)];
        const std::size_t seq = cell->sequence.load(std::memory_order_acquire);
        const auto diff = static_cast<std::ptrdiff_t>(seq) - static_cast<std::ptrdiff_t>(pos);
        if (diff == 0) {
            if (enqueue_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
        } else if (diff < 0) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            pos = enqueue_.load(std::memory_order_relaxed);
        }
    }
    cell->text.assign(text.data(), text.size()); // within the reserved capacity: no heap call
    cell->sequence.store(pos + 1, std::memory_order_release);
    return true;
}

std::size_t ConsoleRing::flush(std::FILE* out) {
    std::lock_guard lock(flushMutex_);
    std::size_t written = 0;
    for (;;) {
        Cell& cell = cells_[dequeue_ & (CAPACITY - 1)];
        if (cell.sequence.load(std::memory_order_acquire) != dequeue_ + 1) break;
        std::fwrite(cell.text.data(), 1, cell.text.size(), out);
        if (cell.text.empty() || cell.text.back() != '\n') std::fputc('\n', out);
        cell.text.clear();
        cell.sequence.store(dequeue_ + CAPACITY, std::memory_order_release);
        ++dequeue_;
        ++written;
    }
    if (written) std::fflush(out);
    return written;
}

} // namespace dispatch
