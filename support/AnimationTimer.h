#pragma once
// The one repeating timer an animation object owns. It fires on the run loop of
// the thread that started it; the tick closure usually holds its owner, so a
// running object stays alive until cancel().

#include "platform/dispatch/Timer.h"

#include <functional>
#include <memory>

class AnimationTimer {
public:
    // Cancels a running timer first, so an object never has two timers ticking.
    void start(float intervalSeconds, std::function<void()> tick);
    void cancel();
    bool isRunning() const { return timer_ != nullptr; }

private:
    std::shared_ptr<dispatch::Timer> timer_;
};
