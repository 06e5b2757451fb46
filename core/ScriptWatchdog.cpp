#include "core/ScriptWatchdog.h"

#include <angelscript.h>

ScriptWatchdog::ScriptWatchdog() : thread([this] { run(); }) {}

ScriptWatchdog::~ScriptWatchdog() {
    {
        std::lock_guard<std::mutex> lock(stopMutex);
        stopping = true;
    }
    stopSignal.notify_all();
    thread.join();
}

int64_t ScriptWatchdog::nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The deadline goes first: the watchdog only acts on a context it sees, and then
// reads a deadline at least this recent.
void ScriptWatchdog::callStarted(AngelScript::asIScriptContext* ctx, int64_t budgetNanos) {
    deadline.store(nowNanos() + budgetNanos, std::memory_order_relaxed);
    watched.store(ctx, std::memory_order_release); // carries the deadline to the watchdog
}

// The context goes first: a watchdog that still saw it read the clock before this,
// so whatever it aborted for, the clock read here is past the deadline too.
bool ScriptWatchdog::callEnded() {
    watched.store(nullptr);
    const int64_t end = deadline.exchange(0);
    return end != 0 && nowNanos() > end;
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
        const int64_t end = deadline.load();
        if (end != 0 && now > end && ctx->GetState() == AngelScript::asEXECUTION_ACTIVE) {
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
