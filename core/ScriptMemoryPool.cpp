#include "core/ScriptMemoryPool.h"

#include "platform/dispatch/ConsoleRing.h"

#include <angelscript.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace ScriptMemoryPool {
namespace {

constexpr std::uint32_t NONE = 0xFFFFFFFFu;
constexpr std::size_t ALIGNMENT = 16;

// One size class: a slab of equal blocks and a free list of their indices. The list
// head carries a tag that changes with every operation, so a stale head never wins
// its compare-and-swap (no ABA).
class SizeClass {
public:
    SizeClass(std::size_t blockSize, std::uint32_t count)
        : blockSize_(blockSize), count_(count),
          slab_(static_cast<unsigned char*>(std::aligned_alloc(ALIGNMENT, blockSize * count))),
          next_(std::make_unique<std::atomic<std::uint32_t>[]>(count)) {
        for (std::uint32_t i = 0; i < count; ++i) next_[i].store(i + 1 < count ? i + 1 : NONE, std::memory_order_relaxed);
        head_.store(pack(0, 0), std::memory_order_relaxed);
    }
    ~SizeClass() { std::free(slab_); }

    std::size_t blockSize() const { return blockSize_; }
    bool owns(const void* p) const {
        auto* b = static_cast<const unsigned char*>(p);
        return b >= slab_ && b < slab_ + blockSize_ * count_;
    }

    void* pop() {
        std::uint64_t head = head_.load(std::memory_order_acquire);
        for (;;) {
            const std::uint32_t index = indexOf(head);
            if (index == NONE) return nullptr;
            const std::uint32_t next = next_[index].load(std::memory_order_relaxed);
            if (head_.compare_exchange_weak(head, pack(tagOf(head) + 1, next), std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
                inUse_.fetch_add(1, std::memory_order_relaxed);
                return slab_ + static_cast<std::size_t>(index) * blockSize_;
            }
        }
    }

    void push(void* p) {
        const auto index = static_cast<std::uint32_t>((static_cast<unsigned char*>(p) - slab_) / blockSize_);
        std::uint64_t head = head_.load(std::memory_order_acquire);
        do {
            next_[index].store(indexOf(head), std::memory_order_relaxed);
        } while (!head_.compare_exchange_weak(head, pack(tagOf(head) + 1, index), std::memory_order_acq_rel,
                                              std::memory_order_acquire));
        inUse_.fetch_sub(1, std::memory_order_relaxed);
    }

    std::size_t inUse() const { return static_cast<std::size_t>(inUse_.load(std::memory_order_relaxed)); }

private:
    static std::uint64_t pack(std::uint32_t tag, std::uint32_t index) { return (std::uint64_t(tag) << 32) | index; }
    static std::uint32_t tagOf(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }
    static std::uint32_t indexOf(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

    const std::size_t blockSize_;
    const std::uint32_t count_;
    unsigned char* const slab_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> next_;
    std::atomic<std::uint64_t> head_{0};
    std::atomic<long> inUse_{0};
};

// About 6 MB in all: room for the arrays, elements and call frames of a script's
// render cycles, however the script's memory is split between the classes.
struct Pool {
    std::array<SizeClass, 11> classes{{{16, 16384},
                                      {32, 16384},
                                      {64, 8192},
                                      {128, 4096},
                                      {256, 2048},
                                      {512, 1024},
                                      {1024, 512},
                                      {2048, 256},
                                      {4096, 256},
                                      {8192, 64},
                                      {16384, 32}}};
    std::atomic<long> fallbacks{0};
};

// Never destroyed: engines may still give memory back while the process exits.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

thread_local bool onRenderThread = false;

} // namespace

void* allocate(std::size_t size) {
    if (onRenderThread) {
        Pool& p = pool();
        for (SizeClass& c : p.classes) {
            if (c.blockSize() < size) continue;
            if (void* block = c.pop()) return block;
        }
        if (p.fallbacks.fetch_add(1, std::memory_order_relaxed) == 0)
            dispatch::ConsoleRing::shared().write(
                "Script memory pool: a script allocation on the render thread found no free block and used the "
                "system heap.");
    }
    return std::malloc(size ? size : 1);
}

void release(void* block) {
    if (!block) return;
    for (SizeClass& c : pool().classes)
        if (c.owns(block)) {
            c.push(block);
            return;
        }
    std::free(block);
}

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        pool(); // the slabs exist before any engine asks for memory
        AngelScript::asSetGlobalMemoryFunctions(&allocate, &release);
    });
}

void useOnThisThread() { onRenderThread = true; }

HeapScope::HeapScope() : saved_(onRenderThread) { onRenderThread = false; }
HeapScope::~HeapScope() { onRenderThread = saved_; }

long heapFallbacks() { return pool().fallbacks.load(std::memory_order_relaxed); }

std::size_t blocksInUse() {
    std::size_t n = 0;
    for (const SizeClass& c : pool().classes) n += c.inUse();
    return n;
}

} // namespace ScriptMemoryPool
