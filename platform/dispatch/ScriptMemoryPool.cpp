#include "platform/dispatch/ScriptMemoryPool.h"

#include "platform/dispatch/ConsoleRing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace ScriptMemoryPool {

// The shared bookkeeping of a budget: one reference for the Budget object and one
// for every block charged to it; the last one gone deletes it.
struct Budget::Account {
    Account(std::size_t limitBytes, void (*stop)()) : limit(limitBytes), stopScript(stop) {}
    const std::size_t limit;
    void (*const stopScript)();
    std::atomic<std::size_t> used{0};
    std::atomic<long> references{1};
    std::atomic<bool> refused{false};

    void charge(std::size_t bytes) {
        used.fetch_add(bytes, std::memory_order_relaxed);
        references.fetch_add(1, std::memory_order_relaxed);
    }
    void discharge(std::size_t bytes) {
        used.fetch_sub(bytes, std::memory_order_relaxed);
        drop();
    }
    void drop() {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
};

namespace {

using Account = Budget::Account;

constexpr std::uint32_t NONE = 0xFFFFFFFFu;
constexpr std::size_t ALIGNMENT = 16;

// One size class: its share of the pool's region and a free list of block indices.
// The list head carries a tag that changes with every operation, so a stale head
// never wins its compare-and-swap (no ABA).
class SizeClass {
public:
    SizeClass(std::size_t blockSize, std::uint32_t count) : blockSize_(blockSize), count_(count) {}

    std::size_t bytes() const { return blockSize_ * count_; }

    // Takes its blocks from `slab`, bytes() long.
    void place(unsigned char* slab) {
        slab_ = slab;
        next_ = std::make_unique<std::atomic<std::uint32_t>[]>(count_);
        owners_ = std::make_unique<std::atomic<Account*>[]>(count_);
        for (std::uint32_t i = 0; i < count_; ++i)
            next_[i].store(i + 1 < count_ ? i + 1 : NONE, std::memory_order_relaxed);
        head_.store(pack(0, 0), std::memory_order_relaxed);
    }

    std::size_t blockSize() const { return blockSize_; }
    bool owns(const void* p) const {
        auto* b = static_cast<const unsigned char*>(p);
        return b >= slab_ && b < slab_ + bytes();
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

    // The budget a block in use is charged to (none: no budget).
    std::atomic<Account*>& owner(const void* p) {
        return owners_[static_cast<std::size_t>((static_cast<const unsigned char*>(p) - slab_) / blockSize_)];
    }

private:
    static std::uint64_t pack(std::uint32_t tag, std::uint32_t index) { return (std::uint64_t(tag) << 32) | index; }
    static std::uint32_t tagOf(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }
    static std::uint32_t indexOf(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

    const std::size_t blockSize_;
    const std::uint32_t count_;
    unsigned char* slab_ = nullptr;
    std::unique_ptr<std::atomic<std::uint32_t>[]> next_;
    std::unique_ptr<std::atomic<Account*>[]> owners_;
    std::atomic<std::uint64_t> head_{0};
    std::atomic<long> inUse_{0};
};

// About 6 MB in all: room for the arrays, elements, text and call frames of a
// script's render cycles, however the script's memory is split between the classes.
// One region holds every class, so telling a pool block from a heap block on
// release is one range check.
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

    Pool();
};

// The region's bounds, read by every release in the process: null until the pool
// exists, then fixed.
constinit std::atomic<const unsigned char*> regionBegin{nullptr};
constinit std::atomic<const unsigned char*> regionEnd{nullptr};

Pool::Pool() {
    std::size_t total = 0;
    for (const SizeClass& c : classes) total += c.bytes();
    auto* region = static_cast<unsigned char*>(std::aligned_alloc(ALIGNMENT, total));
    if (!region) std::abort(); // at start-up: nothing can run without it
    unsigned char* at = region;
    for (SizeClass& c : classes) {
        c.place(at);
        at += c.bytes();
    }
    regionEnd.store(region + total, std::memory_order_relaxed);
    regionBegin.store(region, std::memory_order_release);
}

constinit thread_local bool onRenderThread = false;
constinit thread_local Account* chargedAccount = nullptr;
constinit thread_local bool enforceLimit = false;
constinit thread_local bool stoppingScript = false;

// Never destroyed: engines may still give memory back while the process exits.
Pool& pool() {
    static Pool* p = [] {
        // The pool's own bookkeeping belongs to no script, nor does the ring that
        // reports its fall-backs (made here, not on first use inside a script call).
        const bool savedRender = onRenderThread;
        Account* const savedAccount = chargedAccount;
        onRenderThread = false;
        chargedAccount = nullptr;
        dispatch::ConsoleRing::shared();
        Pool* made = new Pool;
        onRenderThread = savedRender;
        chargedAccount = savedAccount;
        return made;
    }();
    return *p;
}

bool inPool(const void* block) {
    auto* b = static_cast<const unsigned char*>(block);
    const unsigned char* begin = regionBegin.load(std::memory_order_acquire);
    return begin && b >= begin && b < regionEnd.load(std::memory_order_relaxed);
}

// Heap blocks carry their budget and size in front; the header keeps the block's
// 16-byte alignment.
struct alignas(ALIGNMENT) HeapHeader {
    Account* account;
    std::size_t size;
};
static_assert(sizeof(HeapHeader) == ALIGNMENT);

// Past its limit, a budget stops the script that is running (it ends at its next
// instruction). Only a large request is refused as well: large blocks are the
// buffers of script containers and long text, whose owners tell the script it is
// out of memory, while the engine's own small blocks must never come back null. So
// the budget is overrun by at most one large request and what the script does
// before it stops.
constexpr std::size_t LARGEST_GRANTED_PAST_LIMIT = std::size_t{1} << 20;

void stopRunningScript(Account* account) {
    if (!account->stopScript) return;
    stoppingScript = true; // the engine may allocate while it looks up its context
    account->stopScript();
    stoppingScript = false;
}

void* take(std::size_t size, bool fromPool, bool& refusedByBudget) {
    refusedByBudget = false;
    Account* account = chargedAccount;
    if (account && enforceLimit && !stoppingScript &&
        size > account->limit - std::min(account->limit, account->used.load(std::memory_order_relaxed))) {
        account->refused.store(true, std::memory_order_relaxed);
        stopRunningScript(account);
        if (size >= LARGEST_GRANTED_PAST_LIMIT) {
            refusedByBudget = true;
            return nullptr;
        }
    }
    if (fromPool) {
        Pool& p = pool();
        for (SizeClass& c : p.classes) {
            if (c.blockSize() < size) continue;
            if (void* block = c.pop()) {
                c.owner(block).store(account, std::memory_order_relaxed);
                if (account) account->charge(c.blockSize());
                return block;
            }
        }
        if (p.fallbacks.fetch_add(1, std::memory_order_relaxed) == 0)
            dispatch::ConsoleRing::shared().write(
                "Script memory pool: a script allocation on the render thread found no free block and used the "
                "system heap.");
    }
    if (size > SIZE_MAX - sizeof(HeapHeader)) return nullptr;
    auto* header = static_cast<HeapHeader*>(std::malloc(sizeof(HeapHeader) + size));
    if (!header) return nullptr;
    header->account = account;
    header->size = size;
    if (account) account->charge(size);
    return header + 1;
}

} // namespace

void* allocate(std::size_t size) {
    bool refused = false;
    return take(size, onRenderThread, refused);
}

void* allocateObject(std::size_t size, bool& refusedByBudget) {
    return take(size, onRenderThread && chargedAccount, refusedByBudget);
}

void release(void* block) {
    if (!block) return;
    if (inPool(block)) {
        for (SizeClass& c : pool().classes)
            if (c.owns(block)) {
                Account* account = c.owner(block).exchange(nullptr, std::memory_order_relaxed);
                const std::size_t size = c.blockSize();
                c.push(block);
                if (account) account->discharge(size);
                return;
            }
    }
    auto* header = static_cast<HeapHeader*>(block) - 1;
    Account* account = header->account;
    const std::size_t size = header->size;
    std::free(header);
    if (account) account->discharge(size);
}

void* allocateAligned(std::size_t size, std::size_t alignment) {
    // aligned_alloc wants a multiple of the alignment; the block starts one alignment in.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    if (rounded < size || rounded > SIZE_MAX - alignment) return nullptr;
    auto* base = static_cast<unsigned char*>(std::aligned_alloc(alignment, alignment + rounded));
    return base ? base + alignment : nullptr;
}

void releaseAligned(void* block, std::size_t alignment) {
    if (block) std::free(static_cast<unsigned char*>(block) - alignment);
}

void prepare() {
    static std::once_flag once;
    std::call_once(once, [] { pool(); });
}

void useOnThisThread() { onRenderThread = true; }

HeapScope::HeapScope() : saved_(onRenderThread) { onRenderThread = false; }
HeapScope::~HeapScope() { onRenderThread = saved_; }

Budget::Budget(std::size_t limitBytes, void (*stopScript)()) : account_(new Account(limitBytes, stopScript)) {}
Budget::~Budget() { account_->drop(); }
std::size_t Budget::limit() const { return account_->limit; }
std::size_t Budget::used() const { return account_->used.load(std::memory_order_relaxed); }
bool Budget::exceeded() const { return account_->refused.load(std::memory_order_relaxed); }

ChargeScope::ChargeScope(Budget* budget, bool enforce) : savedAccount_(chargedAccount), savedEnforce_(enforceLimit) {
    chargedAccount = budget ? budget->account_ : nullptr;
    enforceLimit = enforce;
}
ChargeScope::~ChargeScope() {
    chargedAccount = savedAccount_;
    enforceLimit = savedEnforce_;
}

long heapFallbacks() { return pool().fallbacks.load(std::memory_order_relaxed); }

std::size_t blocksInUse() {
    std::size_t n = 0;
    for (const SizeClass& c : pool().classes) n += c.inUse();
    return n;
}

} // namespace ScriptMemoryPool
