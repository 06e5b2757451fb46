#include "core/ScriptMemoryPool.h"

#include "platform/dispatch/ConsoleRing.h"

#include <angelscript.h>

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
    explicit Account(std::size_t limitBytes) : limit(limitBytes) {}
    const std::size_t limit;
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

// One size class: a slab of equal blocks and a free list of their indices. The list
// head carries a tag that changes with every operation, so a stale head never wins
// its compare-and-swap (no ABA).
class SizeClass {
public:
    SizeClass(std::size_t blockSize, std::uint32_t count)
        : blockSize_(blockSize), count_(count),
          slab_(static_cast<unsigned char*>(std::aligned_alloc(ALIGNMENT, blockSize * count))),
          next_(std::make_unique<std::atomic<std::uint32_t>[]>(count)),
          owners_(std::make_unique<std::atomic<Account*>[]>(count)) {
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
    unsigned char* const slab_;
    std::unique_ptr<std::atomic<std::uint32_t>[]> next_;
    std::unique_ptr<std::atomic<Account*>[]> owners_;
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
thread_local Account* chargedAccount = nullptr;
thread_local bool enforceLimit = false;

// Heap blocks carry their budget and size in front; the header keeps the block's
// 16-byte alignment.
struct alignas(ALIGNMENT) HeapHeader {
    Account* account;
    std::size_t size;
};
static_assert(sizeof(HeapHeader) == ALIGNMENT);

// Past its limit, a budget stops the script that is running (it ends at its next
// instruction). Only a large request is refused as well: large blocks are the
// buffers of script containers, which tell the script it is out of memory, while
// the engine's own small blocks must never come back null. So the budget is
// overrun by at most one large request and what the script does before it stops.
constexpr std::size_t LARGEST_GRANTED_PAST_LIMIT = std::size_t{1} << 20;

thread_local bool stoppingScript = false;

void stopRunningScript() {
    if (stoppingScript) return; // the engine may allocate while looking up its context
    stoppingScript = true;
    // Aborted, not an exception: a script cannot catch an abort and go on.
    if (AngelScript::asIScriptContext* ctx = AngelScript::asGetActiveContext()) ctx->Abort();
    stoppingScript = false;
}

} // namespace

void* allocate(std::size_t size) {
    Account* account = chargedAccount;
    if (account && enforceLimit && !stoppingScript &&
        size > account->limit - std::min(account->limit, account->used.load(std::memory_order_relaxed))) {
        account->refused.store(true, std::memory_order_relaxed);
        stopRunningScript();
        if (size >= LARGEST_GRANTED_PAST_LIMIT) return nullptr;
    }
    if (onRenderThread) {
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
    auto* header = static_cast<HeapHeader*>(std::malloc(sizeof(HeapHeader) + size));
    if (!header) return nullptr;
    header->account = account;
    header->size = size;
    if (account) account->charge(size);
    return header + 1;
}

void release(void* block) {
    if (!block) return;
    for (SizeClass& c : pool().classes)
        if (c.owns(block)) {
            Account* account = c.owner(block).exchange(nullptr, std::memory_order_relaxed);
            const std::size_t size = c.blockSize();
            c.push(block);
            if (account) account->discharge(size);
            return;
        }
    auto* header = static_cast<HeapHeader*>(block) - 1;
    Account* account = header->account;
    const std::size_t size = header->size;
    std::free(header);
    if (account) account->discharge(size);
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

Budget::Budget(std::size_t limitBytes) : account_(new Account(limitBytes)) {}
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
