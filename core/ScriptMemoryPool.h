#pragma once
// The script engine's memory on the render thread. The engine library takes all of
// its memory through one pair of process-wide functions; these hand the render
// thread blocks from preallocated size classes (lock-free, so the render thread
// never calls the system heap or waits), and every other thread — which builds
// scripts and makes most of the engine's long-lived data — the system heap.
// A render-thread request no class can serve falls back to the heap; the first such
// fall-back is reported once through the console ring and all are counted.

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

// Statistics, for tests and benchmarks.
long heapFallbacks();
std::size_t blocksInUse();

// The allocation functions themselves (installed by install()).
void* allocate(std::size_t size);
void release(void* block);

} // namespace ScriptMemoryPool
