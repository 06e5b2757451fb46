#include "platform/dispatch/SerialQueue.h"

namespace dispatch {

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {}

SerialQueue::~SerialQueue() {
    std::lock_guard hold(running_);
    runQueued();
}

void SerialQueue::runQueued() {
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(itemsMutex_);
            if (items_.empty()) return;
            next = std::move(items_.front());
            items_.pop_front();
        }
        next();
    }
}

void SerialQueue::runHolding(const std::function<void()>* work) {
    const bool outermost = depth_++ == 0;
    if (outermost) owner_.store(std::this_thread::get_id(), std::memory_order_release);
    if (outermost) runQueued(); // what was submitted before this item runs first
    if (work) (*work)();
    if (outermost) {
        runQueued(); // and what others submitted while it ran
        owner_.store(std::thread::id{}, std::memory_order_release);
    }
    --depth_;
}

// After letting go: an item queued while this thread held the queue, by a thread
// that found it busy, is run now (or by whoever holds the queue next).
void SerialQueue::runLeftovers() {
    if (isCurrent()) return; // an outer call of this thread still holds it
    for (;;) {
        {
            std::lock_guard lock(itemsMutex_);
            if (items_.empty()) return;
        }
        std::unique_lock hold(running_, std::try_to_lock);
        if (!hold) return; // the holder runs them before and after letting go
        runHolding(nullptr);
    }
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(itemsMutex_);
        items_.push_back(std::move(work));
    }
    runLeftovers();
}

void SerialQueue::sync(const std::function<void()>& work) {
    {
        std::lock_guard hold(running_);
        runHolding(&work);
    }
    runLeftovers();
}

bool SerialQueue::trySync(const std::function<void()>& work) {
    {
        std::unique_lock hold(running_, std::try_to_lock);
        if (!hold) return false;
        runHolding(&work);
    }
    runLeftovers();
    return true;
}

} // namespace dispatch
