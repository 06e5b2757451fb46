#pragma once
// The memory of script engines. Two doors lead in: the engine library's own pair of
// process-wide functions (allocate/release), and the process's operator new/delete,
// which the script library's text (its `string` is std::string) and everything else
// C++ in the process goes through. Both hand the render thread blocks from size
// classes reserved at start-up (lock-free, so it never calls the system heap or waits)
// and every other thread the system heap. Through operator new only a thread that
// works for a script engine (a ChargeScope names it) is served from the pool; all
// other requests go to the heap as before. A block is recognised on release from any
// thread: pool blocks by their address, heap blocks by the header in front of them.
// The classes run from 16 bytes to 256 MB and are reserved address space, backed by
// the system as they are used, so a script can hold its whole default budget in
// blocks of one size; under an address-space limit they take a quarter of what the
// limit leaves, and the heap the rest. A render-thread request no class can serve falls back to the
// heap; the first such fall-back is reported once through the console ring and all
// are counted.
//
// Every engine has a memory budget: the blocks allocated while a thread works for the
// engine are charged to it, with what the host holds for them (a pool block's size
// and bookkeeping, a heap block's usable size, header and the allocator's word),
// until they are given back. A pool block the render thread gives back stays
// resident for its next request, so the budget holds it until it is taken again (by
// the same budget at no further cost). While the engine runs script code,
// a request that would take it past its limit stops the running script (through the
// budget's stop function: it ends at its next instruction, after the library call it
// is in). A large request for an array's buffer that would go more than 16 MB past
// the limit is refused too (the array reports it to the script as out of memory);
// every other request is still granted, since neither the engine library's own
// blocks (its text grows into a buffer whether or not it got one), the arrays
// add-ons fill unchecked nor operator new may fail for a budget. So a
// runaway script fails long before the process runs out, and the engine can still be
// torn down (its teardown is charged, never held to the limit).
//
// This lives in moqplatform, which every host links: the plug-in is loaded with
// RTLD_LOCAL, and only a definition of operator new in the global scope reaches the
// string code inside the C++ runtime library.

#include <cstddef>

namespace ScriptMemoryPool {

// Makes the size classes; idempotent, before the first engine is created.
void prepare();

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

// While it lives, the calling thread's script allocations come from the pool as on
// the render thread, while what it gives back is released as on any other thread (the
// charge ends, large blocks are trimmed). For an engine torn down off the render
// thread: what the library makes then takes the blocks the script's objects have just
// given back, which stay resident, instead of growing the heap past them.
class PoolScope {
public:
    PoolScope();
    ~PoolScope();
    PoolScope(const PoolScope&) = delete;
    PoolScope& operator=(const PoolScope&) = delete;

private:
    bool saved_;
};

// A script engine's memory budget. The bookkeeping lives until the last block charged
// to it is given back, so blocks may outlive the budget object. `stopScript` is
// called on the thread whose request went past the limit while the limit is
// enforced; it asks the script running there to stop.
class Budget {
public:
    explicit Budget(std::size_t limitBytes, void (*stopScript)() = nullptr);
    ~Budget();
    Budget(const Budget&) = delete;
    Budget& operator=(const Budget&) = delete;

    std::size_t limit() const;
    // Bytes of the blocks charged and not yet given back.
    std::size_t used() const;
    // What the host holds for the budget: used() and the pool blocks given back on
    // the render thread that it keeps resident until they are taken again. The limit
    // applies to this.
    std::size_t held() const;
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

// Whether a library call that is about to make at least `bytes` for the running script
// may go ahead. False when the thread is held to a budget whose stop is already
// pending, or that `bytes` more would take past its limit: the script is then stopped
// as if a request had gone past it. A call that would make far more than the script may
// hold (a width, a count, copies of copies) asks first and ends before it starts,
// rather than running to its end and stopping only at the next instruction; one whose
// request would fit goes on as before.
bool admit(std::size_t bytes);

// What a block of `size` bytes made on this thread for a script is charged at least:
// its class's size and bookkeeping from the pool, or its header and rounding on the heap.
std::size_t blockCost(std::size_t size);

// Statistics, for tests and benchmarks.
long heapFallbacks();
std::size_t blocksInUse();

// The script engine library's allocation functions: on the render thread every
// request is served from the pool, charged or not. Never refused for a budget: the
// library's own text goes on writing into a buffer it failed to grow.
void* allocate(std::size_t size);
// The same for the array add-on, which reports a null block to the script as out of
// memory: a large block that would go far past the budget is refused.
void* allocateRefusable(std::size_t size);
// Gives back a block of either door, on any thread.
void release(void* block);

// What allocate() does when the system itself has no memory left for it. The script
// library uses its blocks unchecked, so a program sets a function here that ends it
// with its own line (it must not return); unset, allocate() answers null.
void setExhaustedHandler(void (*end)());
// Calls that function for memory the system refused elsewhere (a std::bad_alloc the
// script library caught from a call into the host); returns only when none is set.
void endIfExhausted();

// operator new's: from the pool only on the render thread inside a ChargeScope.
// Null only when the heap has nothing left: a budget never refuses it.
void* allocateObject(std::size_t size);
// Over-aligned operator new and its delete; never pooled or charged.
void* allocateAligned(std::size_t size, std::size_t alignment);
void releaseAligned(void* block, std::size_t alignment);

} // namespace ScriptMemoryPool
