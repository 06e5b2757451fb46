#pragma once
// Carries parameter changes from the threads that make them to the parameter list
// on the main queue. Changes wait in the order they were made; the first one since
// the last hand-over queues one main-queue block, and that block hands the list
// every change waiting when it runs, in order. The list sees the same values in the
// same order as with one block per change (the last value of a parameter wins),
// but a burst of host automation costs one hand-over instead of one per change.
//
// Threads: post() from any thread but the render thread (a short lock, and the
// queueing); the sink runs on the main queue.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

class ParameterEcho : public std::enable_shared_from_this<ParameterEcho> {
public:
    using Change = std::pair<std::int64_t, float>; // address, value
    using Sink = std::function<void(std::span<const Change> changes)>;

    explicit ParameterEcho(Sink sink) : sink_(std::move(sink)) {}

    void post(std::int64_t address, float value);

private:
    void deliver(); // main queue

    Sink sink_;
    std::mutex mutex_;
    std::vector<Change> waiting_;    // guarded by mutex_
    bool queued_ = false;            // guarded by mutex_: a block is on its way
    std::vector<Change> spare_;      // main queue: an emptied batch, kept for its capacity
};
