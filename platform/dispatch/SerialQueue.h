#pragma once
// A serial queue: work items run one after another on the queue's own thread,
// in the order they were submitted. sync() waits for the item (and everything
// before it); called from inside the queue it runs the item at once.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace dispatch {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue(); // runs what is still queued, then stops the thread
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }
    void async(std::function<void()> work);
    void sync(const std::function<void()>& work);
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

private:
    void loop();

    std::string label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> items_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace dispatch
