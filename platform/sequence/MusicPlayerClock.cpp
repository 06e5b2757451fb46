/*
 * Two clocks for the playback thread. The steady clock turns real deadlines into
 * condition-variable waits. The virtual clock keeps its own time, counts started threads that are
 * not parked, and records each parked waiter, so advance() can block until none is running and
 * none is due. A process-wide default, guarded by its own mutex, decides the clock each new player
 * gets.
 */
#include "platform/sequence/MusicPlayerClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Steady = std::chrono::steady_clock;

std::mutex defaultClockMutex;
std::shared_ptr<MusicPlayerClock> defaultClock;

} // namespace

double SteadyMusicPlayerClock::now() {
    // Seconds since the steady clock's epoch; waitUntil converts a deadline back against that same
    // epoch.
    return std::chrono::duration<double>(Steady::now().time_since_epoch()).count();
}

void SteadyMusicPlayerClock::waitUntil(double deadline, const std::function<bool()>& interrupted) {
    std::unique_lock lock(mutex_);
    // An infinite deadline has no time_point, so only an interruption can end the wait.
    if (!std::isfinite(deadline)) {
        changed_.wait(lock, interrupted);
        return;
    }
    const auto at = Steady::time_point(std::chrono::duration_cast<Steady::duration>(
        std::chrono::duration<double>(deadline)));
    changed_.wait_until(lock, at, interrupted);
}

void SteadyMusicPlayerClock::notify() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

double VirtualMusicPlayerClock::now() {
    std::lock_guard lock(mutex_);
    return time_;
}

void VirtualMusicPlayerClock::waitUntil(double deadline, const std::function<bool()>& interrupted) {
    std::unique_lock lock(mutex_);
    // `self` lives on this frame and is erased before returning, so `parked_` never keeps a
    // pointer to a finished wait.
    Waiter self{deadline, &interrupted};
    parked_.push_back(&self);
    --running_;
    // Parking makes this thread count as idle; advance() is woken to re-check whether everything
    // has settled.
    changed_.notify_all();
    changed_.wait(lock, [&] { return time_ >= deadline || interrupted(); });
    parked_.erase(std::find(parked_.begin(), parked_.end(), &self));
    // Running again until its next wait or its threadFinished().
    ++running_;
}

void VirtualMusicPlayerClock::notify() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void VirtualMusicPlayerClock::threadStarted() {
    std::lock_guard lock(mutex_);
    ++running_;
}

void VirtualMusicPlayerClock::threadFinished() {
    std::lock_guard lock(mutex_);
    --running_;
    changed_.notify_all();
}

// Settled means no thread is running and no parked thread is due or interrupted, since such a
// thread would still deliver something.
bool VirtualMusicPlayerClock::settledLocked() const {
    if (running_ > 0) return false;
    // A parked thread whose time has come has not yet woken up to run.
    return std::none_of(parked_.begin(), parked_.end(),
                        [&](const Waiter* w) { return time_ >= w->deadline || (*w->interrupted)(); });
}

void VirtualMusicPlayerClock::advance(double seconds) {
    std::unique_lock lock(mutex_);
    // The notify and the wait still happen when the step is ignored, which is how settle() works.
    if (std::isfinite(seconds) && seconds > 0.0) time_ += seconds;
    changed_.notify_all();
    changed_.wait(lock, [&] { return settledLocked(); });
}

std::shared_ptr<MusicPlayerClock> makeMusicPlayerClock() {
    std::lock_guard lock(defaultClockMutex);
    if (defaultClock) return defaultClock;
    // Without a default set, each call makes a separate steady clock.
    return std::make_shared<SteadyMusicPlayerClock>();
}

void MusicPlayerSetDefaultClock(std::shared_ptr<MusicPlayerClock> clock) {
    std::lock_guard lock(defaultClockMutex);
    defaultClock = std::move(clock);
}
