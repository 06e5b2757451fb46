#include "platform/dispatch/Timer.h"

namespace dispatch {

Timer::Timer(Duration interval, bool repeats, Block block, RunLoop& loop)
    : interval_(interval), repeats_(repeats), block_(std::move(block)), loop_(loop) {}

std::shared_ptr<Timer> Timer::scheduledTimer(Duration interval, bool repeats, Block block) {
    return scheduledTimer(interval, repeats, std::move(block), RunLoop::current());
}

std::shared_ptr<Timer> Timer::scheduledTimer(Duration interval, bool repeats, Block block, RunLoop& loop) {
    // A zero or negative interval would make a repeating timer spin; treat it as the smallest step.
    if (interval <= Duration::zero()) interval = std::chrono::microseconds(100);
    auto timer = std::make_shared<Timer>(interval, repeats, std::move(block), loop);
    timer->schedule(loop.now() + interval);
    return timer;
}

void Timer::schedule(Clock::time_point when) {
    fireDate_ = when;
    auto self = shared_from_this();
    pending_ = loop_.scheduleAt(when, [self] { self->fire(); });
}

void Timer::fire() {
    pending_ = 0;
    if (!valid_) return;
    if (repeats_) {
        // The next date keeps the original rhythm; dates missed while the loop was busy are skipped.
        auto next = fireDate_ + interval_;
        const auto now = loop_.now();
        while (next <= now) next += interval_;
        schedule(next);
    } else {
        valid_ = false;
    }
    auto keep = shared_from_this();
    block_(*this);
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    if (pending_) {
        auto id = pending_;
        pending_ = 0;
        loop_.cancel(id);
    }
}

} // namespace dispatch
