#pragma once
// Drives the main run loop on a manual clock, one timer interval at a time, and
// records callbacks as text so that whole tick scenarios compare at once.

#include "platform/dispatch/RunLoop.h"

#include "platform/foundation/CLocale.h"

#include <chrono>
#include <string>
#include <vector>

class TickDriver {
public:
    explicit TickDriver(float intervalSeconds = 0.005f)
        : interval_(std::chrono::duration_cast<dispatch::Duration>(
              std::chrono::duration<double>(static_cast<double>(intervalSeconds)))) {
        dispatch::RunLoop::main().useManualClock(true);
        dispatch::RunLoop::main().drain();
    }
    // Runs the loop for `count` timer intervals and records "tick N" before each.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            log.push_back("tick " + std::to_string(++tick_));
            dispatch::RunLoop::main().runFor(interval_);
        }
    }
    void record(const std::string& what, float value) { log.push_back(what + " " + foundation::formatC("%g", value)); }
    void record(const std::string& what) { log.push_back(what); }

    std::vector<std::string> log;

private:
    dispatch::Duration interval_;
    int tick_ = 0;
};

using Log = std::vector<std::string>;
