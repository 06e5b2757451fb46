#include "core/script/ScriptWatchdog.h"

#include <angelscript.h>

#include <time.h>

ScriptWatchdog::ScriptWatchdog() : thread([this] { run(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopSignal.notify_all();
    thread.join();
}

// The coarse monotonic clock: read without a system call in a few nanoseconds, and
// its resolution (a few milliseconds) is far finer than any budget.
int64_t ScriptWatchdog::nowNanos() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

namespace {
// The deadline of the watched call this thread runs, or 0.
constinit thread_local int64_t runningDeadline = 0;
} // namespace

bool ScriptWatchdog::runningCallOverdue() { return runningDeadline != 0 && nowNanos() > runningDeadline; }

ScriptWatchdog::Deadline::Deadline(int64_t deadline) : saved_(runningDeadline) { runningDeadline = deadline; }
ScriptWatchdog::Deadline::~Deadline() { runningDeadline = saved_; }

// The deadline goes first: the watchdog only acts on a context it sees, and then
// reads a deadline at least this recent.
int64_t ScriptWatchdog::callStarted(AngelScript::asIScriptContext* ctx, int64_t budgetNanos) {
    runningDeadline = nowNanos() + budgetNanos;
    deadline.store(runningDeadline, std::memory_order_relaxed);
    watched.store(ctx, std::memory_order_release); // carries the deadline to the watchdog
    return runningDeadline;
}

// The context goes first: a watchdog that still saw it read the clock before this,
// so whatever it aborted for, the clock read here is past the deadline too.
bool ScriptWatchdog::callEnded() {
    runningDeadline = 0;
    watched.store(nullptr);
    // The deadline stays: the watchdog reads it only through a context it sees.
    return nowNanos() > deadline.load(std::memory_order_relaxed);
}

void ScriptWatchdog::forget(AngelScript::asIScriptContext* ctx) {
    AngelScript::asIScriptContext* expected = ctx;
    watched.compare_exchange_strong(expected, nullptr);
    // The watchdog may have loaded the context just before; it holds it only for
    // the length of one check.
    while (looking.load()) std::this_thread::yield();
}

void ScriptWatchdog::check() {
    const int64_t now = nowNanos(); // before the loads: see callEnded()
    looking.store(true);
    if (AngelScript::asIScriptContext* ctx = watched.load()) {
        const int64_t end = deadline.load(std::memory_order_relaxed); // this call's or a later one's
        if (now > end && ctx->GetState() == AngelScript::asEXECUTION_ACTIVE) {
            ctx->Abort();
            aborts.fetch_add(1, std::memory_order_relaxed);
        }
    }
    looking.store(false);
}

void ScriptWatchdog::run() {
    std::unique_lock<std::mutex> lock(stopMutex);
    while (!stopSignal.wait_for(lock, TICK, [this] { return stopping; })) {
        lock.unlock();
        check();
        lock.lock();
    }
}
