#include "ui/ParameterEcho.h"

#include "platform/dispatch/RunLoop.h"

void ParameterEcho::post(std::int64_t address, float value) {
    {
        std::lock_guard lock(mutex_);
        waiting_.emplace_back(address, value);
        if (queued_) return; // rides on the block already queued
        queued_ = true;
    }
    // The block keeps the echo alive until it has run.
    dispatch::RunLoop::main().async([self = shared_from_this()] { self->deliver(); });
}

void ParameterEcho::deliver() {
    std::vector<Change> batch = std::move(spare_);
    {
        std::lock_guard lock(mutex_);
        batch.swap(waiting_);
        queued_ = false; // changes posted from here on queue a block of their own
    }
    if (sink_) sink_(batch);
    batch.clear();
    spare_ = std::move(batch); // its capacity serves the next burst
}
