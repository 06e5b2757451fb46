#pragma once
// A guard for real-time tests: while armed on a thread, it counts everything that
// thread may not do while rendering — every heap call (the whole malloc family and
// operator new/delete), every blocking mutex lock, condition wait and thread join,
// and every write to the console. Link `moq_realtimeguard` to use it.
//
// In sanitizer builds the heap calls are seen through the sanitizer's allocation
// hooks; otherwise the malloc family is interposed. Locks, waits, joins and console
// writes are interposed in every build and forwarded to the next definition (the
// sanitizer's interceptor or the C library).

#include <atomic>
#include <string>

namespace moqtest {

struct RealtimeCounts {
    long heap = 0;
    long locks = 0;
    long waits = 0;
    long joins = 0;
    long console = 0;

    bool allZero() const { return heap == 0 && locks == 0 && waits == 0 && joins == 0 && console == 0; }
    std::string describe() const;
};

class RealtimeGuard {
public:
    // Arms on the calling thread.
    RealtimeGuard();
    ~RealtimeGuard();
    RealtimeGuard(const RealtimeGuard&) = delete;
    RealtimeGuard& operator=(const RealtimeGuard&) = delete;

    // Arms or disarms the guard on the calling thread (another thread may count into it).
    void arm();
    void disarm();
    RealtimeCounts counts() const;

    struct Counters {
        std::atomic<long> heap{0}, locks{0}, waits{0}, joins{0}, console{0};
    };

private:
    Counters counters_;
};

} // namespace moqtest
