#pragma once
// The script engine's memory on the render thread. The engine library takes all of
// its memory through one pair of process-wide functions; these hand the render
// thread blocks from preallocated size classes (lock-free, so the render thread
// never calls the system heap or waits), and every other thread — which builds
// scripts and makes most of the engine's long-lived data — the system heap.
// A render-thread request no class can serve falls back to the heap; the first such
// fall-back is reported once through the console ring and all are counted.
//
// Every engine has a memory budget: the blocks allocated while a thread works for the
// engine (a ChargeScope names it) are charged to it until they are given back, on
// whichever thread. While the engine runs script code, a request that would take it
// past its limit stops the running script (it ends at its next instruction), and a
// large one is refused too (the script's container reports it out of memory); the
// engine's own small blocks are still granted, since it cannot take a refusal. So a
// runaway script fails long before the process runs out, and the engine can still
// be torn down (its teardown is charged, never held to the limit).

#include <cstddef>

namespace ScriptMemoryPool {

// Installs the functions; idempotent, before the first engine is created.
void install();

// Marks the calling thread as the render thread: its script allocations come from
// the pool from now on.
void useOnThisThread();

// Keeps the calling thread on the system heap while it lives (script builds).
class HeapScope {
public:
    HeapScope();
    ~HeapScope();
    HeapScope(const HeapScope&) = delete;
    HeapScope& operator=(const HeapScope&) = delete;

private:
    bool saved_;
};

// A script engine's memory budget. The bookkeeping lives until the last block charged
// to it is given back, so blocks may outlive the budget object.
class Budget {
public:
    explicit Budget(std::size_t limitBytes);
    ~Budget();
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

    std::size_t limit() const;
    // Bytes of the blocks charged and not yet given back.
    std::size_t used() const;
    // True once a request went past the limit.
    bool exceeded() const;

    struct Account;

private:
    friend class ChargeScope;
    Account* account_;
};

// While it lives, the calling thread's script allocations are charged to `budget`
// (none: to no budget). With `enforce`, a request past the limit stops the script.
// Scopes nest; the previous one applies again when this one ends.
class ChargeScope {
public:
    ChargeScope(Budget* budget, bool enforce);
    ~ChargeScope();
    ChargeScope(const ChargeScope&) = delete;
    ChargeScope& operator=(const ChargeScope&) = delete;

private:
    Budget::Account* savedAccount_;
    bool savedEnforce_;
};

// Statistics, for tests and benchmarks.
long heapFallbacks();
std::size_t blocksInUse();

// The allocation functions themselves (installed by install()).
void* allocate(std::size_t size);
void release(void* block);

} // namespace ScriptMemoryPool
