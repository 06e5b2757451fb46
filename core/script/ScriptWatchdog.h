#pragma once
// Stops a script call that runs too long. The thread that runs a script call marks
// its start and end (a few atomic stores, no lock, no heap call); the watchdog's own
// thread looks every few milliseconds and aborts the running context once the call
// is past its budget. The calling thread never waits for the watchdog; a thread that
// is about to free a context calls forget() first, which waits until the watchdog
// is no longer touching it.
//
// A call that ended past its budget counts as timed out even when it finished
// before the abort landed: the script is switched off either way.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace AngelScript {
class asIScriptContext;
}

class ScriptWatchdog {
public:
    // How often the watchdog looks at the running call.
    static constexpr std::chrono::milliseconds TICK{5};

    ScriptWatchdog(); // starts the watchdog thread
    ~ScriptWatchdog(); // stops and joins it
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // Calling thread: a call on ctx starts now and may run for budgetNanos. Returns
    // its deadline (of nowNanos()), for what the call runs on contexts of its own.
    int64_t callStarted(AngelScript::asIScriptContext* ctx, int64_t budgetNanos);
    // Calling thread: the call is over; true when it ran past its budget.
    bool callEnded();

    // Any thread but the one running calls, before ctx is released.
    void forget(AngelScript::asIScriptContext* ctx);

    // Calls aborted so far (for tests and diagnostics).
    long abortCount() const { return aborts.load(std::memory_order_relaxed); }

    // Monotonic nanoseconds, as the deadlines are kept.
    static int64_t nowNanos();

    // On the thread running a watched call: whether that call is past its budget (false
    // outside such calls). A library call that may run long asks now and then and stops.
    static bool runningCallOverdue();

    // While it lives, script code the library runs on the calling thread without the
    // watchdog (global initialisers) is held to `deadline` (of nowNanos()) in the same
    // way: a library call there that asks runningCallOverdue() stops past it.
    class Deadline {
    public:
        explicit Deadline(int64_t deadline);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;

    private:
        int64_t saved_;
    };

private:
    void run();
    void check();

    std::atomic<AngelScript::asIScriptContext*> watched{nullptr};
    std::atomic<int64_t> deadline{0}; // nanoseconds of nowNanos(); the last call's
    std::atomic<bool> looking{false}; // the watchdog holds a context it loaded
    std::atomic<long> aborts{0};

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::thread thread;
};
