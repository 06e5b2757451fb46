#pragma once
// The clock that drives a music player's playback thread. The steady clock
// follows real time; the virtual clock moves only when advance() is called and
// returns from it once every playback thread on it has caught up, so tests can
// check what was delivered at a given time without sleeping.
// Thread contract: every member may be called from any thread.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class MusicPlayerClock {
public:
    virtual ~MusicPlayerClock() = default;
    // Seconds on this clock; never goes back.
    virtual double now() = 0;
    // Blocks the playback thread until now() reaches `deadline` (infinite: no
    // deadline) or `interrupted()` holds. `interrupted` is read under the
    // clock's lock: whoever makes it true calls notify() afterwards.
    virtual void waitUntil(double deadline, const std::function<bool()>& interrupted) = 0;
    virtual void notify() = 0;
    // A playback thread is about to run on this clock (called before it starts),
    // and has ended (called by the thread as its last step).
    virtual void threadStarted() {}
    virtual void threadFinished() {}
};

class SteadyMusicPlayerClock final : public MusicPlayerClock {
public:
    double now() override;
    void waitUntil(double deadline, const std::function<bool()>& interrupted) override;
    void notify() override;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

class VirtualMusicPlayerClock final : public MusicPlayerClock {
public:
    double now() override;
    void waitUntil(double deadline, const std::function<bool()>& interrupted) override;
    void notify() override;
    void threadStarted() override;
    void threadFinished() override;

    // Moves the time on (a negative or non-finite step is ignored) and returns
    // when every playback thread on this clock waits for a later time.
    void advance(double seconds);
    // advance(0): lets the threads deliver what is due now.
    void settle() { advance(0.0); }

private:
    struct Waiter {
        double deadline;
        const std::function<bool()>* interrupted;
    };
    bool settledLocked() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    double time_ = 0.0;
    int running_ = 0; // started threads not parked in waitUntil
    std::vector<Waiter*> parked_;
};

// The clock a new player gets: the steady clock unless tests set another
// (null goes back to the steady clock). Players made before keep theirs.
std::shared_ptr<MusicPlayerClock> makeMusicPlayerClock();
void MusicPlayerSetDefaultClock(std::shared_ptr<MusicPlayerClock> clock);
