#include "support/AnimationTimer.h"

#include <chrono>

void AnimationTimer::start(float intervalSeconds, std::function<void()> tick) {
    cancel();
    const auto interval = std::chrono::duration_cast<dispatch::Duration>(
        std::chrono::duration<double>(static_cast<double>(intervalSeconds)));
    timer_ = dispatch::Timer::scheduledTimer(interval, true,
                                             [tick = std::move(tick)](dispatch::Timer&) { tick(); });
}

void AnimationTimer::cancel() {
    if (!timer_) return;
    // Moved out first: releasing the timer may release the object that owns this slot.
    auto timer = std::move(timer_);
    timer->invalidate();
}
