#pragma once
// Repeating (or one-shot) timers on a run loop, cancelled by invalidate().
// A scheduled timer fires on the loop that was current when it was scheduled;
// that loop keeps the timer alive until it is invalidated (or, one-shot, fired).

#include "platform/dispatch/RunLoop.h"

#include <functional>
#include <memory>

namespace dispatch {

class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, Block block);
    static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, Block block, RunLoop& loop);

    void invalidate();
    bool isValid() const { return valid_; }
    Duration timeInterval() const { return interval_; }

    Timer(Duration interval, bool repeats, Block block, RunLoop& loop);

private:
    void schedule(Clock::time_point when);
    void fire();

    Duration interval_;
    bool repeats_;
    Block block_;
    RunLoop& loop_;
    bool valid_ = true;
    RunLoop::TimedId pending_ = 0;
    Clock::time_point fireDate_{};
};

} // namespace dispatch
