#pragma once
// Log records on their way to standard output from threads that may not write to
// the console themselves (the render thread above all). Writers never wait: a
// record goes into a preallocated queue, or is dropped and counted when it is
// full. Nothing goes missing unsaid: once the queue has room again, a line
// "N log lines were dropped" takes the place of the records that did not fit.
// Another thread writes the records out in the order they were queued, each on a
// line of its own and whole. The main run loop flushes the ring whenever it drains.
// A record longer than one cell takes as many cells as it needs, still without a
// heap call; past LONGEST_RECORD bytes it is cut with a mark that says how many
// bytes were cut.

#include "platform/dispatch/BoundedQueue.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace dispatch {

class ConsoleRing {
public:
    static constexpr std::size_t CAPACITY = 1024;       // records
    static constexpr std::size_t RECORD_CAPACITY = 512; // bytes of one cell, reserved up front
    static constexpr std::size_t LONGEST_RECORD = 32 * 1024; // bytes kept of one record, its cut mark included

    ConsoleRing();
    ConsoleRing(const ConsoleRing&) = delete;
    ConsoleRing& operator=(const ConsoleRing&) = delete;

    // The process's ring, the one the main run loop flushes.
    static ConsoleRing& shared();

    // Any thread, never blocks, no heap call. False (and the record counted as
    // dropped) when the ring has too few free cells for it.
    bool write(std::string_view text);
    // Writes every queued record to `out`, adding a line end where a record has none,
    // then says how many records were dropped if that is not yet said; returns how
    // many records were written. Not for the render thread.
    std::size_t flush(std::FILE* out = stdout);
    // Every record dropped so far.
    long dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    bool push(std::string_view text);
    // Queues the drop line when records were dropped since the last one; heap-free.
    void queueDropLine();

    // One cell: a whole record, or a piece of one that goes on in the next cell.
    struct Cell {
        std::string text;
        bool continued = false;
    };

    BoundedQueue<Cell, CAPACITY> records_;
    std::mutex flushMutex_; // writers of standard output, one at a time
    std::string batch_;     // the flush's output, written whole (flushMutex_)
    std::string joined_;    // a record of several cells, put together (flushMutex_)
    std::atomic<long> dropped_{0};
    std::atomic<long> unreported_{0}; // dropped and not yet said
};

} // namespace dispatch
