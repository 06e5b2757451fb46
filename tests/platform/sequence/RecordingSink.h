/*
 * Collects whatever a player sends to this MIDISink. receive copies the bytes and tags them with
 * the beat and with the clock's now() at arrival, or 0 when built without a clock, then appends
 * under a mutex. received() returns a copy taken under that lock, messages() keeps only the bytes,
 * and clear() empties the list between checks.
 */
#pragma once
// A MIDI destination that keeps what a music player sent it, with the clock
// time of arrival, for tests.

#include "platform/sequence/MIDISink.h"
#include "platform/sequence/MusicPlayerClock.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace seqtest {

struct Received {
    double beat;
    double at; // clock time of arrival
    std::vector<std::uint8_t> bytes;
};

class RecordingSink final : public MIDISink {
public:
    explicit RecordingSink(std::shared_ptr<MusicPlayerClock> clock = nullptr) : clock_(std::move(clock)) {}

    void receive(double beat, const std::uint8_t* bytes, std::uint32_t length) override {
        // Read before the lock is taken, so waiting on the mutex does not shift the stamp.
        const double at = clock_ ? clock_->now() : 0.0;
        std::lock_guard lock(mutex_);
        received_.push_back({beat, at, std::vector<std::uint8_t>(bytes, bytes + length)});
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<std::vector<std::uint8_t>> messages() const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& r : received()) out.push_back(r.bytes);
        return out;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        received_.clear();
    }

private:
    std::shared_ptr<MusicPlayerClock> clock_;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
};

} // namespace seqtest
