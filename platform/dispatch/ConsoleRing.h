#pragma once
// Log records on their way to standard output from threads that may not write to
// the console themselves (the render thread above all). Writers never wait: a
// record goes into a preallocated queue, or is dropped and counted when it is
// full. Another thread writes them out in the order they were queued, each record
// on a line of its own. The main run loop flushes the ring whenever it drains.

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
    static constexpr std::size_t RECORD_CAPACITY = 512; // bytes kept per record without a heap call

    ConsoleRing();
    ConsoleRing(const ConsoleRing&) = delete;
    ConsoleRing& operator=(const ConsoleRing&) = delete;

    // The process's ring, the one the main run loop flushes.
    static ConsoleRing& shared();

    // Any thread, never blocks. False (and the record counted as dropped) when full.
    bool write(std::string_view text);
    // Writes every queued record to `out`, adding a line end where a record has none;
    // returns how many were written. Not for the render thread.
    std::size_t flush(std::FILE* out = stdout);
    long dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    BoundedQueue<std::string, CAPACITY> records_;
    std::mutex flushMutex_; // writers of standard output, one at a time
    std::atomic<long> dropped_{0};
};

} // namespace dispatch
