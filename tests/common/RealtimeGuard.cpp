/*
 * Counts, for each thread that has a guard armed, its heap calls, mutex locks, condition waits,
 * thread joins and console writes. It does this by defining those C library entry points here (in
 * sanitizer builds the heap is seen through the sanitizer's malloc and free hooks instead) and
 * passing each call on to the next definition that dlsym finds. A RealtimeGuard points the
 * thread-local `armed` at its own atomic Counters, and each wrapper adds to the matching counter
 * only while that pointer is set, so a thread with no guard pays only one thread-local read. Apart
 * from any guard, every heap call also updates process-wide live and peak byte totals, which
 * HeapBytes.h reads. The forwarding table is resolved during static initialization, so dlsym's own
 * heap calls happen while nothing is armed.
 */
#include "tests/common/RealtimeGuard.h"
#include "tests/common/HeapBytes.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces the sanitizers with these macros, and clang answers through __has_feature below;
// either way the heap is observed through the sanitizer's hooks rather than by defining malloc
// here.
#define MOQ_GUARD_SANITIZER_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) // clang names them so
#define MOQ_GUARD_SANITIZER_HOOKS 1
#endif
#endif

namespace {

// The counters of the guard armed on this thread, if any. A plain pointer: reading
// it may not itself call the heap.
thread_local moqtest::RealtimeGuard::Counters* armed = nullptr;

#ifdef MOQ_GUARD_SANITIZER_HOOKS
// Provided by the sanitizer runtime and declared by hand, so no sanitizer header is needed.
extern "C" void __sanitizer_print_stack_trace();
#endif

// MOQ_GUARD_TRACE=1 prints where each counted call came from (sanitizer builds).
const bool traceCalls = [] {
    // Read once during static initialization, so the check in count() costs only a bool load.
    const char* value = std::getenv("MOQ_GUARD_TRACE");
    return value && *value == '1';
}();

// Takes a pointer to one Counters member, so one function serves all five counters:
// count(&Counters::locks) on an armed thread adds 1 to that guard's locks. Relaxed order is enough
// because only the total matters, not its order against other memory.
inline void count(std::atomic<long> moqtest::RealtimeGuard::Counters::*which) {
    auto* c = armed;
    if (!c) return;
    (c->*which).fetch_add(1, std::memory_order_relaxed);
#ifdef MOQ_GUARD_SANITIZER_HOOKS
    if (traceCalls) {
        armed = nullptr; // the trace itself may call the heap
        __sanitizer_print_stack_trace();
        // Restored afterwards, so later calls on this thread count again.
        armed = c;
    }
#endif
}

// The heap's bytes in use and their peak, kept for every thread at every heap call
// (benchmarks read them through HeapBytes.h). Signed: a block given back may have
// been made before the counting began.
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

// Adds to the live total, then raises the peak with a compare-and-swap loop. A failed exchange
// reloads `peak`, and the loop ends once this thread has stored `now` or another thread has stored
// a peak at least as high. For example, with live at 100 and peak at 150, adding 80 gives now =
// 180, and the peak becomes 180.
inline void added(std::size_t bytes) {
    const long long now = liveBytes.fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed) +
                          static_cast<long long>(bytes);
    long long peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// Only the live total falls; the peak keeps its highest value until resetHeapPeak().
inline void removed(std::size_t bytes) {
    liveBytes.fetch_sub(static_cast<long long>(bytes), std::memory_order_relaxed);
}

// Compared by FILE pointer, so only the process's two standard streams count; streams opened on
// files or pipes pass uncounted.
bool isConsole(FILE* stream) { return stream == stdout || stream == stderr; }

// RTLD_NEXT finds the definition that comes after this object in lookup order (the sanitizer's
// interceptor or the C library), so forwarding does not come back into the wrappers below.
template <class F> F next(const char* name) { return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name)); }

// Resolved once at start-up: dlsym itself may call the heap.
struct Next {
    int (*mutexLock)(pthread_mutex_t*) = next<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    // The two older condition functions are looked up by symbol version, because glibc exports
    // more than one version of them and the wrappers must reach the current one.
    int (*condWait)(pthread_cond_t*, pthread_mutex_t*) =
        reinterpret_cast<int (*)(pthread_cond_t*, pthread_mutex_t*)>(::dlvsym(RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
    int (*condTimedWait)(pthread_cond_t*, pthread_mutex_t*, const timespec*) =
        reinterpret_cast<int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*)>(
            ::dlvsym(RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2"));
    int (*condClockWait)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*) =
        next<int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*)>("pthread_cond_clockwait");
    int (*join)(pthread_t, void**) = next<int (*)(pthread_t, void**)>("pthread_join");
    ssize_t (*write)(int, const void*, size_t) = next<ssize_t (*)(int, const void*, size_t)>("write");
    size_t (*fwrite)(const void*, size_t, size_t, FILE*) = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    int (*fputs)(const char*, FILE*) = next<int (*)(const char*, FILE*)>("fputs");
    int (*fputc)(int, FILE*) = next<int (*)(int, FILE*)>("fputc");
    int (*puts)(const char*) = next<int (*)(const char*)>("puts");
    int (*putchar)(int) = next<int (*)(int)>("putchar");
    int (*vprintf)(const char*, va_list) = next<int (*)(const char*, va_list)>("vprintf");
    int (*vfprintf)(FILE*, const char*, va_list) = next<int (*)(FILE*, const char*, va_list)>("vfprintf");
    int (*fflush)(FILE*) = next<int (*)(FILE*)>("fflush");
};

// A function-local static: the table is built on first use, even if a wrapper runs during another
// object's static initialization before resolvedAtStart.
Next& real() {
    static Next n;
    return n;
}

// Resolve before main, while nothing is armed.
[[maybe_unused]] const Next& resolvedAtStart = real();

} // namespace

#ifdef MOQ_GUARD_SANITIZER_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);
namespace {
// Every allocation the sanitizer makes for the program passes through here, operator new included,
// so these builds need no malloc wrappers.
void onMalloc(const volatile void*, size_t size) {
    added(size);
    count(&moqtest::RealtimeGuard::Counters::heap);
}
// Called while the block is still allocated: its size can be asked for.
void onFree(const volatile void* block) {
    removed(__sanitizer_get_allocated_size(block));
    count(&moqtest::RealtimeGuard::Counters::heap);
}
// Runs during static initialization; the return value is kept only so that the call can sit at
// namespace scope.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace
#else
extern "C" {
// These are glibc's own allocator entry points. Calling them directly lets the definitions below
// replace malloc without resolving the originals through dlsym, which may itself call the heap.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

// Blocks are counted by their usable size, as the C library hands them out.
static void* counted(void* block) {
    if (block) added(malloc_usable_size(block));
    return block;
}

// The call is counted even when the allocation fails; only a returned block changes the byte
// totals.
void* malloc(size_t size) {
    count(&moqtest::RealtimeGuard::Counters::heap);
    return counted(__libc_malloc(size));
}
void* calloc(size_t n, size_t size) {
    count(&moqtest::RealtimeGuard::Counters::heap);
    return counted(__libc_calloc(n, size));
}
// Example: growing a block with 24 usable bytes removes 24, then adds the usable size of whatever
// block comes back, whether or not it moved. realloc(nullptr, n) removes 0. realloc(p, 0) frees p,
// so its bytes are removed even though nothing comes back.
void* realloc(void* p, size_t size) {
    count(&moqtest::RealtimeGuard::Counters::heap);
    const size_t before = p ? malloc_usable_size(p) : 0;
    void* moved = __libc_realloc(p, size);
    if (moved || size == 0) removed(before); // a failed realloc keeps the old block
    return counted(moved);
}
// free(nullptr) is neither counted nor measured, but it is still forwarded. A real block's size is
// read before __libc_free gives it back.
void free(void* p) {
    if (p) {
        count(&moqtest::RealtimeGuard::Counters::heap);
        removed(malloc_usable_size(p));
    }
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size) {
    count(&moqtest::RealtimeGuard::Counters::heap);
    return counted(__libc_memalign(alignment, size));
}
void* memalign(size_t alignment, size_t size) {
    count(&moqtest::RealtimeGuard::Counters::heap);
    return counted(__libc_memalign(alignment, size));
}
// Like aligned_alloc and memalign, this goes through __libc_memalign. Any null result is reported
// as ENOMEM and leaves *out unchanged.
int posix_memalign(void** out, size_t alignment, size_t size) {
    count(&moqtest::RealtimeGuard::Counters::heap);
    void* p = counted(__libc_memalign(alignment, size));
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
}
#endif

extern "C" {

// Counted on every call, whether or not the lock would have blocked.
int pthread_mutex_lock(pthread_mutex_t* m) {
    count(&moqtest::RealtimeGuard::Counters::locks);
    return real().mutexLock(m);
}

// The timed and clock-based waits below count into the same `waits` counter.
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m) {
    count(&moqtest::RealtimeGuard::Counters::waits);
    return real().condWait(c, m);
}

int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const timespec* t) {
    count(&moqtest::RealtimeGuard::Counters::waits);
    return real().condTimedWait(c, m, t);
}

int pthread_cond_clockwait(pthread_cond_t* c, pthread_mutex_t* m, clockid_t clock, const timespec* t) {
    count(&moqtest::RealtimeGuard::Counters::waits);
    return real().condClockWait(c, m, clock, t);
}

// std::thread::join goes through this function too, so joining a std::thread counts.
int pthread_join(pthread_t t, void** result) {
    count(&moqtest::RealtimeGuard::Counters::joins);
    return real().join(t, result);
}

// Only descriptors 1 and 2 count, and they are judged by number, so output still counts as console
// while a capture has dup2'd a file onto descriptor 1.
ssize_t write(int fd, const void* data, size_t size) {
    if (fd == 1 || fd == 2) count(&moqtest::RealtimeGuard::Counters::console);
    return real().write(fd, data, size);
}

// Each stream wrapper counts once per call, not once per byte.
size_t fwrite(const void* data, size_t size, size_t n, FILE* stream) {
    if (isConsole(stream)) count(&moqtest::RealtimeGuard::Counters::console);
    return real().fwrite(data, size, n, stream);
}

int fputs(const char* text, FILE* stream) {
    if (isConsole(stream)) count(&moqtest::RealtimeGuard::Counters::console);
    return real().fputs(text, stream);
}

int fputc(int c, FILE* stream) {
    if (isConsole(stream)) count(&moqtest::RealtimeGuard::Counters::console);
    return real().fputc(c, stream);
}

// puts and putchar always write to stdout, so they count without checking a stream.
int puts(const char* text) {
    count(&moqtest::RealtimeGuard::Counters::console);
    return real().puts(text);
}

int putchar(int c) {
    count(&moqtest::RealtimeGuard::Counters::console);
    return real().putchar(c);
}

// A variadic call cannot be passed on as it is, so printf forwards to the real vprintf. That is
// the next definition rather than the wrapper below, so one printf counts once.
int printf(const char* format, ...) {
    count(&moqtest::RealtimeGuard::Counters::console);
    va_list args;
    va_start(args, format);
    const int n = real().vprintf(format, args);
    va_end(args);
    return n;
}

int vprintf(const char* format, va_list args) {
    count(&moqtest::RealtimeGuard::Counters::console);
    return real().vprintf(format, args);
}

int fprintf(FILE* stream, const char* format, ...) {
    if (isConsole(stream)) count(&moqtest::RealtimeGuard::Counters::console);
    va_list args;
    va_start(args, format);
    const int n = real().vfprintf(stream, format, args);
    va_end(args);
    return n;
}

int vfprintf(FILE* stream, const char* format, va_list args) {
    if (isConsole(stream)) count(&moqtest::RealtimeGuard::Counters::console);
    return real().vfprintf(stream, format, args);
}

// fflush(nullptr) flushes every output stream, the console among them, so it counts as well.
int fflush(FILE* stream) {
    if (!stream || isConsole(stream)) count(&moqtest::RealtimeGuard::Counters::console);
    return real().fflush(stream);
}

} // extern "C"

#ifndef MOQ_GUARD_SANITIZER_HOOKS
// operator new and delete reach malloc and free above; they are counted there.
#endif

namespace moqtest {

// Both readers see the totals for all threads, whether or not a guard is armed.
long long heapBytesInUse() { return liveBytes.load(std::memory_order_relaxed); }
long long heapPeakBytes() { return peakBytes.load(std::memory_order_relaxed); }
// Sets the peak to the current live total, so a later heapPeakBytes() minus the live total at
// reset gives the largest growth since then. For example, live 5000 at reset and a later peak of
// 7000 mean the heap rose by 2000 at its highest.
void resetHeapPeak() { peakBytes.store(liveBytes.load(std::memory_order_relaxed), std::memory_order_relaxed); }

// For example: "heap 2, locks 0, waits 0, joins 0, console 1".
std::string RealtimeCounts::describe() const {
    return "heap " + std::to_string(heap) + ", locks " + std::to_string(locks) + ", waits " + std::to_string(waits) +
           ", joins " + std::to_string(joins) + ", console " + std::to_string(console);
}

// Counting starts at construction and ends at destruction, so a guard on the stack covers exactly
// its scope.
RealtimeGuard::RealtimeGuard() { arm(); }
RealtimeGuard::~RealtimeGuard() { disarm(); }

// Replaces whatever guard was armed on this thread; the earlier guard stops counting until it is
// armed again.
void RealtimeGuard::arm() { armed = &counters_; }

// Clears the pointer only if this guard is the one armed, so disarming a guard that another one
// replaced leaves the other guard counting. `armed` is thread-local, so this only affects the
// calling thread.
void RealtimeGuard::disarm() {
    if (armed == &counters_) armed = nullptr;
}

// Each counter is loaded separately, so while another armed thread is still counting, the five
// values need not come from one instant.
RealtimeCounts RealtimeGuard::counts() const {
    RealtimeCounts c;
    c.heap = counters_.heap.load();
    c.locks = counters_.locks.load();
    c.waits = counters_.waits.load();
    c.joins = counters_.joins.load();
    c.console = counters_.console.load();
    return c;
}

} // namespace moqtest
