/*
 * Runs submitted functions one at a time, in order, on one worker thread that the first async
 * starts and the static's destructor joins. One mutex guards the deque and both flags; wake_ tells
 * the worker of new items or the end, and idle_ tells waitIdle that the deque is empty and nothing
 * runs.
 */
#include "platform/dispatch/GlobalQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace dispatch {
namespace {

class GlobalQueue {
public:
    ~GlobalQueue() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    void async(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(work));
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        wake_.notify_one();
    }
    // Not from an item of this queue: it would wait for itself.
    void waitIdle() {
        std::unique_lock lock(mutex_);
        // running_ covers the item already taken off the deque, which items_ no longer counts.
        idle_.wait(lock, [this] { return items_.empty() && !running_; });
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return ending_ || !items_.empty(); });
            // Ending stops the worker only once the deque is empty; items queued before the end
            // still run.
            if (items_.empty()) return; // ending, with nothing left to run
            auto work = std::move(items_.front());
            items_.pop_front();
            running_ = true;
            lock.unlock();
            work();
            work = nullptr; // what the item held goes before the queue counts as idle
            lock.lock();
            running_ = false;
            if (items_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> items_;
    bool running_ = false;
    bool ending_ = false;
    std::thread worker_;
};

GlobalQueue& shared() {
    static GlobalQueue queue;
    return queue;
}

} // namespace

void globalAsync(std::function<void()> work) { shared().async(std::move(work)); }

void globalWaitIdle() { shared().waitIdle(); }

} // namespace dispatch
