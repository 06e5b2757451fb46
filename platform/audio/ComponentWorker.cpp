/*
 * Runs queued jobs one at a time, in first-in-first-out order, on a single background thread.
 * runOnComponentWorker creates the worker as a function-local static, on its first call. At static
 * destruction, the destructor sets stopping_ and wakes the thread. It then joins the thread once
 * the queue is drained.
 */
#include "platform/audio/ComponentWorker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class ComponentWorker {
public:
    ComponentWorker() : thread_([this] { run(); }) {}
    ~ComponentWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void async(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                // The thread returns only when the queue is empty, so jobs queued before the stop
                // still run.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The job runs outside the lock, so it can queue further jobs without deadlocking.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_; // last: starts once the members above exist
};

} // namespace

void runOnComponentWorker(std::function<void()> job) {
    static ComponentWorker worker;
    worker.async(std::move(job));
}
