#include "platform/dispatch/ScriptMemoryPool.h"

#include "platform/dispatch/ConsoleRing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

// GCC names an AddressSanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define MOQ_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOQ_LEAK_CHECKED 1
#endif
#endif
#ifdef MOQ_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif
#if __has_include(<malloc.h>)
#include <malloc.h>
#define MOQ_HAVE_MALLOC_USABLE_SIZE 1
#endif

namespace ScriptMemoryPool {

// The shared bookkeeping of a budget: one reference for the Budget object and one
// for every block charged to it; the last one gone deletes it.
struct Budget::Account {
    Account(std::size_t limitBytes, void (*stop)()) : limit(limitBytes), stopScript(stop) {}
    const std::size_t limit;
    void (*const stopScript)();
    std::atomic<std::size_t> used{0};
    // Pool blocks given back on the render thread, kept resident there and charged
    // until they are taken again.
    std::atomic<std::size_t> givenBack{0};
    std::atomic<long> references{1};
    std::atomic<bool> refused{false};

    // Links the accounts in `buried`, whose last reference went on the render thread.
    Account* nextBuried = nullptr;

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
    std::size_t held() const {
        return used.load(std::memory_order_relaxed) + givenBack.load(std::memory_order_relaxed);
    }
    // Ends the charge of a block given back, on the render thread: the account is not
    // deleted there but buried, and deleted by the next budget made or ended elsewhere.
    void forgetGivenBack(std::size_t bytes);
};

namespace {

using Account = Budget::Account;

// Accounts whose last reference was dropped on the render thread, which may not call
// the heap: a lock-free stack, emptied off the render thread.
constinit std::atomic<Account*> buried{nullptr};

void deleteBuried() {
    for (Account* a = buried.exchange(nullptr, std::memory_order_acquire); a;) {
        Account* next = a->nextBuried;
        delete a;
        a = next;
    }
}

} // namespace

void Account::forgetGivenBack(std::size_t bytes) {
    givenBack.fetch_sub(bytes, std::memory_order_relaxed);
    if (references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    nextBuried = buried.load(std::memory_order_relaxed);
    while (!buried.compare_exchange_weak(nextBuried, this, std::memory_order_release, std::memory_order_relaxed)) {}
}

namespace {

constexpr std::uint32_t NONE = 0xFFFFFFFFu;
constexpr std::size_t ALIGNMENT = 16;

// A block's share of its class's bookkeeping: the index of the next free block and
// the budget it is charged to. Charged with the block, since the host holds it too.
constexpr std::size_t BOOKKEEPING_PER_BLOCK = sizeof(std::uint32_t) + sizeof(Account*);

// Blocks of this size or more that are freed off the render thread (an engine torn
// down) give their pages back to the system; the render thread keeps what it frees
// resident for its next request of that class, since backing the pages again would
// cost it a page fault for every 4 KB.
constexpr std::size_t TRIMMED_FROM = std::size_t{1} << 20;

// One size class: its share of the pool's region and a free list of block indices.
// Blocks never used yet are handed out in order (`fresh_`), so the system backs a
// class's memory only as far as it has been used. The list head carries a tag that
// changes with every operation, so a stale head never wins its compare-and-swap (no
// ABA).
class SizeClass {
public:
    SizeClass(std::size_t blockSize, std::uint32_t count) : blockSize_(blockSize), count_(count) {}

    std::size_t bytes() const { return blockSize_ * count_; }

    // Keeps 1/2^shift of the class's blocks (none, for the largest, past a point).
    void shrink(unsigned shift) { count_ = shift >= 32 ? 0 : count_ >> shift; }
    std::size_t bookkeepingBytes() const { return BOOKKEEPING_PER_BLOCK * count_; }

    // Takes its blocks from `slab`, bytes() long, and its bookkeeping from `books`,
    // bookkeepingBytes() long; both zeroed by the system.
    void place(unsigned char* slab, unsigned char* books) {
        slab_ = slab;
        owners_ = reinterpret_cast<Account**>(books);
        next_ = reinterpret_cast<std::uint32_t*>(books + sizeof(Account*) * count_);

        head_.store(pack(0, NONE), std::memory_order_relaxed);
    }

    std::size_t blockSize() const { return blockSize_; }
    bool owns(const void* p) const {
        auto* b = static_cast<const unsigned char*>(p);
        return b >= slab_ && b < slab_ + bytes();
    }

    void* pop() {
        std::uint64_t head = head_.load(std::memory_order_acquire);
        while (indexOf(head) != NONE) {
            const std::uint32_t index = indexOf(head);
            const std::uint32_t next = nextOf(index).load(std::memory_order_relaxed);
            if (head_.compare_exchange_weak(head, pack(tagOf(head) + 1, next), std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
                inUse_.fetch_add(1, std::memory_order_relaxed);
                return blockAt(index);
            }
        }
        std::uint32_t fresh = fresh_.load(std::memory_order_relaxed);
        while (fresh < count_) {
            if (fresh_.compare_exchange_weak(fresh, fresh + 1, std::memory_order_relaxed)) {
                inUse_.fetch_add(1, std::memory_order_relaxed);
                return blockAt(fresh);
            }
        }
        return nullptr;
    }

    void push(void* p, bool trim) {
        const auto index = static_cast<std::uint32_t>((static_cast<unsigned char*>(p) - slab_) / blockSize_);
        if (trim && blockSize_ >= TRIMMED_FROM) ::madvise(p, blockSize_, MADV_DONTNEED);
        std::uint64_t head = head_.load(std::memory_order_acquire);
        do {
            nextOf(index).store(indexOf(head), std::memory_order_relaxed);
        } while (!head_.compare_exchange_weak(head, pack(tagOf(head) + 1, index), std::memory_order_acq_rel,
                                              std::memory_order_acquire));
        inUse_.fetch_sub(1, std::memory_order_relaxed);
    }

    std::size_t inUse() const { return static_cast<std::size_t>(inUse_.load(std::memory_order_relaxed)); }

    // The budget a block in use is charged to (none: no budget).
    std::atomic_ref<Account*> owner(const void* p) {
        return std::atomic_ref<Account*>(
            owners_[static_cast<std::size_t>((static_cast<const unsigned char*>(p) - slab_) / blockSize_)]);
    }

private:
    static std::uint64_t pack(std::uint32_t tag, std::uint32_t index) { return (std::uint64_t(tag) << 32) | index; }
    static std::uint32_t tagOf(std::uint64_t v) { return static_cast<std::uint32_t>(v >> 32); }
    static std::uint32_t indexOf(std::uint64_t v) { return static_cast<std::uint32_t>(v); }
    std::atomic_ref<std::uint32_t> nextOf(std::uint32_t index) { return std::atomic_ref<std::uint32_t>(next_[index]); }
    void* blockAt(std::uint32_t index) { return slab_ + static_cast<std::size_t>(index) * blockSize_; }

    const std::size_t blockSize_;
    std::uint32_t count_;
    unsigned char* slab_ = nullptr;
    Account** owners_ = nullptr;
    std::uint32_t* next_ = nullptr;
    std::atomic<std::uint64_t> head_{0};
    std::atomic<std::uint32_t> fresh_{0};
    std::atomic<long> inUse_{0};
};

// Classes by powers of two from 16 bytes (the engine's objects, call frames, short
// text) to 256 MB (container buffers, long text), each with room for 512 MB: on the
// render thread a script may hold its whole default budget in blocks of any one size
// without calling the system heap. The region is reserved, not committed: the system
// backs what is used. One region holds every class, so telling a pool block from a
// heap block on release is one range check.
constexpr std::size_t CLASS_BYTES = std::size_t{512} << 20;
constexpr std::size_t SMALLEST_BLOCK = 16;
constexpr std::size_t LARGEST_BLOCK = std::size_t{256} << 20;
constexpr std::size_t CLASS_COUNT = 25; // 16 B .. 256 MB
static_assert((SMALLEST_BLOCK << (CLASS_COUNT - 1)) == LARGEST_BLOCK);

template <std::size_t... I> std::array<SizeClass, sizeof...(I)> makeClasses(std::index_sequence<I...>) {
    return {{SizeClass(SMALLEST_BLOCK << I, static_cast<std::uint32_t>(CLASS_BYTES / (SMALLEST_BLOCK << I)))...}};
}

struct Pool {
    std::array<SizeClass, CLASS_COUNT> classes = makeClasses(std::make_index_sequence<CLASS_COUNT>());
    std::atomic<long> fallbacks{0};

    Pool();
};

// The region's bounds, read by every release in the process: null until the pool
// exists, then fixed.
constinit std::atomic<const unsigned char*> regionBegin{nullptr};
constinit std::atomic<const unsigned char*> regionEnd{nullptr};

// Reserved address space the system backs page by page as it is first written;
// null where the process may not map that much (an address-space limit).
unsigned char* reserve(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return at == MAP_FAILED ? nullptr : static_cast<unsigned char*>(at);
}

// Under an address-space limit (ulimit -v) every reserved byte counts against it, and
// neither the script library nor the libraries beside it check every allocation: the
// pool takes only a share of what the limit leaves (POOL_SHARE_OF_LIMIT), so the heap
// keeps the rest. Each class then keeps half its room, and half again, until the
// region fits. A process that cannot map even the smallest region runs on the system
// heap alone.
constexpr unsigned MAX_SHRINK = 12;
constexpr std::size_t POOL_SHARE_OF_LIMIT = 4; // a quarter

// The most the pool may reserve: unbounded without a limit, else its share of what
// the limit leaves beside what the process has mapped so far.
std::size_t reservable() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    std::size_t mapped = 0;
    // The first number of statm is the process's size in pages; read without the
    // heap, which the limit may have left short already.
    if (const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char text[64] = {};
        if (::read(fd, text, sizeof text - 1) > 0)
            mapped = std::strtoull(text, nullptr, 10) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        ::close(fd);
    }
    const std::size_t cap = static_cast<std::size_t>(limit.rlim_cur);
    return cap > mapped ? (cap - mapped) / POOL_SHARE_OF_LIMIT : 0;
}

Pool::Pool() {
    const std::size_t cap = reservable();
    for (unsigned shift = 0; shift <= MAX_SHRINK; ++shift) {
        std::size_t total = 0, books = 0;
        for (SizeClass& c : classes) {
            if (shift > 0) c.shrink(1);
            total += c.bytes();
            books += c.bookkeepingBytes();
        }
        if (total + books > cap) continue;
        unsigned char* region = reserve(total);
        unsigned char* bookkeeping = region ? reserve(books) : nullptr;
        if (!region || !bookkeeping) {
            if (region) ::munmap(region, total);
            continue;
        }
        for (SizeClass& c : classes) {
            c.place(region, bookkeeping);
            region += c.bytes();
            bookkeeping += c.bookkeepingBytes();
        }
        regionEnd.store(region, std::memory_order_relaxed);
        regionBegin.store(region - total, std::memory_order_release);
        return;
    }
    for (SizeClass& c : classes) { // no blocks: every request goes to the heap
        c.shrink(32);
        c.place(nullptr, nullptr);
    }
}

constinit thread_local bool onRenderThread = false;
constinit thread_local bool takeFromPool = false; // a PoolScope lives on this thread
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

// Heap blocks carry their budget and the bytes charged for them in front; the header
// keeps the block's 16-byte alignment.
struct alignas(ALIGNMENT) HeapHeader {
    Account* account;
    std::size_t charged;
};
static_assert(sizeof(HeapHeader) == ALIGNMENT);

// What the heap holds for a block of `requested` bytes at `raw`: its usable size,
// rounding included, and the allocator's own word in front of it.
std::size_t heldByHeap(void* raw, [[maybe_unused]] std::size_t requested) {
#ifdef MOQ_HAVE_MALLOC_USABLE_SIZE
    return ::malloc_usable_size(raw) + sizeof(std::size_t);
#else
    return (requested + sizeof(std::size_t) + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
#endif
}

// Past its limit, a budget stops the script that is running: it ends at its next
// instruction, and whatever library call it is in runs to its end first. Only the
// engine's door refuses a request, a large one that would take the budget further
// past its limit than ALLOWANCE_PAST_LIMIT: large engine blocks are the buffers of
// script containers, which report a refusal as out of memory, but add-ons that fill
// an array for the script (a dictionary's keys, split) write into it unchecked, so a
// buffer within the allowance is granted. The engine's own small blocks must never
// come back null. Through operator new (text, the add-ons' own containers) a request
// is always granted: it has no way to say no but an exception, and no exception may
// unwind through the script library's frames (a half-made return value would be
// destroyed as if made). So the budget is overrun by what the script's last library
// call makes before it stops; the calls that could make far more ask first (admit).
constexpr std::size_t LARGEST_GRANTED_PAST_LIMIT = std::size_t{1} << 20;
constexpr std::size_t ALLOWANCE_PAST_LIMIT = std::size_t{16} << 20;

void stopRunningScript(Account* account) {
    if (!account->stopScript) return;
    stoppingScript = true; // the engine may allocate while it looks up its context
    account->stopScript();
    stoppingScript = false;
}

// The first class whose blocks hold `size` bytes, or null.
SizeClass* classFor(Pool& p, std::size_t size) {
    for (SizeClass& c : p.classes)
        if (c.blockSize() >= size) return &c;
    return nullptr;
}

// Whether `account` may take `held` more bytes for a request of `size`. Past the limit
// the running script is stopped; only a large request through the engine's door far
// past it is refused (false).
bool admitted(Account* account, std::size_t held, std::size_t size, bool mayRefuse) {
    if (!account || !enforceLimit || stoppingScript) return true;
    const std::size_t used = account->held();
    if (held <= account->limit - std::min(account->limit, used)) return true;
    account->refused.store(true, std::memory_order_relaxed);
    stopRunningScript(account);
    const std::size_t allowed = account->limit + ALLOWANCE_PAST_LIMIT;
    return !(mayRefuse && size >= LARGEST_GRANTED_PAST_LIMIT && held > allowed - std::min(allowed, used));
}

// What the engine's door calls when the system has nothing left for a block the
// library will not check (setExhaustedHandler); the array door reports a null block.
constinit std::atomic<void (*)()> exhausted{nullptr};

void* heapBlock(std::size_t bytes, bool unchecked) {
    void* raw = std::malloc(bytes);
    if (!raw && unchecked) endIfExhausted();
    return raw;
}

void* take(std::size_t size, bool fromPool, bool mayRefuse, bool unchecked) {
    Account* account = chargedAccount;
    if (fromPool) {
        Pool& p = pool();
        SizeClass* first = size <= LARGEST_BLOCK ? classFor(p, size) : nullptr;
        // The class that fits, or the next one: a block several times its request
        // would make a script's budget buy far less than it says.
        for (SizeClass* c = first; c && c < p.classes.data() + p.classes.size() && c <= first + 1; ++c) {
            void* block = c->pop();
            if (!block) continue;
            // A block the render thread gave back is still charged to the budget it
            // was charged to (it stayed resident); taken by that budget again, it
            // costs nothing more.
            std::atomic_ref<Account*> owner = c->owner(block);
            Account* const previous = owner.load(std::memory_order_relaxed);
            const std::size_t held = c->blockSize() + BOOKKEEPING_PER_BLOCK;
            if (previous == account) {
                if (account) {
                    account->used.fetch_add(held, std::memory_order_relaxed);
                    account->givenBack.fetch_sub(held, std::memory_order_relaxed);
                }
                return block;
            }
            if (!admitted(account, held, size, mayRefuse)) {
                c->push(block, false);
                return nullptr;
            }
            owner.store(account, std::memory_order_relaxed);
            if (account) account->charge(held);
            if (previous) previous->forgetGivenBack(held);
            return block;
        }
        if (p.fallbacks.fetch_add(1, std::memory_order_relaxed) == 0)
            dispatch::ConsoleRing::shared().write(
                "Script memory pool: a script allocation on the render thread found no free block and used the "
                "system heap.");
    }
    if (size > SIZE_MAX - sizeof(HeapHeader)) return nullptr;
    if (!admitted(account, size + sizeof(HeapHeader) + sizeof(std::size_t), size, mayRefuse)) return nullptr;
    auto* header = static_cast<HeapHeader*>(heapBlock(sizeof(HeapHeader) + size, unchecked));
    if (!header) return nullptr;
    header->account = account;
    header->charged = heldByHeap(header, sizeof(HeapHeader) + size);
    if (account) account->charge(header->charged);
    return header + 1;
}

} // namespace

std::size_t blockCost(std::size_t size) {
    if ((onRenderThread || takeFromPool) && size <= LARGEST_BLOCK)
        if (SizeClass* c = classFor(pool(), size)) return c->blockSize() + BOOKKEEPING_PER_BLOCK;
    // The heap's chunk: the header, the allocator's word, rounded to its alignment.
    constexpr std::size_t overhead = sizeof(HeapHeader) + sizeof(std::size_t) + ALIGNMENT - 1;
    if (size > SIZE_MAX - overhead) return SIZE_MAX;
    return (size + overhead) / ALIGNMENT * ALIGNMENT;
}

bool admit(std::size_t bytes) {
    Account* account = chargedAccount;
    if (!account || !enforceLimit || stoppingScript) return true;
    // What the budget holds, blocks given back on the render thread included, as the
    // requests themselves are held to.
    const std::size_t used = account->held();
    const bool pending = account->refused.load(std::memory_order_relaxed);
    if (!pending && bytes <= account->limit - std::min(account->limit, used)) return true;
    account->refused.store(true, std::memory_order_relaxed);
    stopRunningScript(account);
    return false;
}

void* allocate(std::size_t size) { return take(size, onRenderThread || takeFromPool, false, true); }

void* allocateRefusable(std::size_t size) { return take(size, onRenderThread || takeFromPool, true, false); }

void* allocateObject(std::size_t size) { return take(size, (onRenderThread || takeFromPool) && chargedAccount, false, false); }

void release(void* block) {
    if (!block) return;
    if (inPool(block)) {
        for (SizeClass& c : pool().classes)
            if (c.owns(block)) {
                // The render thread keeps what it gives back resident for its next
                // request, so the block stays charged to its budget until it is taken
                // again: what a script freed still counts as held. Elsewhere (an
                // engine torn down) large blocks are trimmed, and the charge ends.
                if (onRenderThread) {
                    if (Account* account = c.owner(block).load(std::memory_order_relaxed)) {
                        const std::size_t held = c.blockSize() + BOOKKEEPING_PER_BLOCK;
                        account->givenBack.fetch_add(held, std::memory_order_relaxed);
                        account->used.fetch_sub(held, std::memory_order_relaxed);
                    }
                    c.push(block, false);
                    return;
                }
                Account* account = c.owner(block).exchange(nullptr, std::memory_order_relaxed);
                c.push(block, true);
                if (account) account->discharge(c.blockSize() + BOOKKEEPING_PER_BLOCK);
                return;
            }
    }
    auto* header = static_cast<HeapHeader*>(block) - 1;
    Account* account = header->account;
    const std::size_t charged = header->charged;
    std::free(header);
    if (account) account->discharge(charged);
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

void setExhaustedHandler(void (*end)()) { exhausted.store(end, std::memory_order_release); }

void endIfExhausted() {
    if (void (*const end)() = exhausted.load(std::memory_order_acquire)) end();
}

HeapScope::HeapScope() : saved_(onRenderThread) { onRenderThread = false; }
HeapScope::~HeapScope() { onRenderThread = saved_; }

PoolScope::PoolScope() : saved_(takeFromPool) { takeFromPool = true; }
PoolScope::~PoolScope() { takeFromPool = saved_; }

Budget::Budget(std::size_t limitBytes, void (*stopScript)()) : account_(new Account(limitBytes, stopScript)) {
    deleteBuried();
#ifdef MOQ_LEAK_CHECKED
    // A budget lives on while a block charged to it does; a pool block's owner sits in
    // reserved memory the leak checker does not read, so it would take it for lost.
    __lsan_ignore_object(account_);
#endif
}
Budget::~Budget() {
    account_->drop();
    deleteBuried();
}
std::size_t Budget::limit() const { return account_->limit; }
std::size_t Budget::used() const { return account_->used.load(std::memory_order_relaxed); }
std::size_t Budget::held() const { return account_->held(); }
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
