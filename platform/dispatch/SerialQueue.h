#pragma once
// A serial queue: work items run one at a time, in the order they were submitted,
// on the thread that submits them — there is no thread of its own and no hand-off.
// sync() takes the queue's mutex on the calling thread (running any items queued
// before it first); called from inside the queue it runs the item at once.
// async() queues the item and runs the queue at once unless another thread is
// running it, which then runs the item before it lets go. trySync() is the form for
// the render thread: it never waits, and answers false when the queue is busy.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace dispatch {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue(); // runs what is still queued
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> work);
    void sync(const std::function<void()>& work);
    // Runs `work` only when the queue is free at once (or this thread runs it).
    bool trySync(const std::function<void()>& work);
    bool isCurrent() const { return owner_.load(std::memory_order_acquire) == std::this_thread::get_id(); }

private:
    // Runs `work` holding the queue (entered by the caller), queued items first and after.
    void runHolding(const std::function<void()>* work);
    void runQueued();
    void runLeftovers();

    std::string label_;
    std::recursive_mutex running_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0; // guarded by running_
    std::mutex itemsMutex_;
    std::deque<std::function<void()>> items_;
};

} // namespace dispatch
