/*
 * Counts the heap allocations and blocking calls that the calling thread makes between start and
 * stop. It does this by replacing the global operator new and delete and, on glibc builds without
 * a sanitizer, the C allocator and the pthread lock, condition-wait and sleep functions. Each
 * replacement bumps a thread_local counter only while that thread's flag is set, then passes the
 * call on to the real implementation. Other threads, and calls made outside a span, are never
 * counted.
 */
#include "RenderThreadCounters.h"

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set under AddressSanitizer or ThreadSanitizer, in either compiler's spelling. It compiles out
// the C allocator and wait replacements below and makes countsWaits report false, which leaves
// only operator new counted.
#define VMC_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VMC_SANITIZED 1
#endif
#endif

namespace {

// Per-thread state: start and stop touch only the calling thread's flag and counts, so a render
// thread can count itself while other threads allocate freely.
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long waits = 0;

// Called first by every allocating replacement; it neither allocates nor locks, since it runs
// inside malloc and pthread_mutex_lock.
void noteAllocation() {
    if (counting) ++allocations;
}

void noteWait() {
    if (counting) ++waits;
}

void* tryAllocate(std::size_t size, std::size_t alignment = 0) noexcept {
    noteAllocation();
    // A zero-byte request still gets a distinct non-null block, as operator new must return one.
    if (size == 0) size = 1;
    // Alignments beyond max_align_t go to aligned_alloc, whose size must be a multiple of the
    // alignment: 100 bytes at 64 rounds to (100 + 63) / 64 * 64 = 128.
    return alignment > alignof(std::max_align_t)
               ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
               : std::malloc(size);
}

void* allocate(std::size_t size, std::size_t alignment = 0) {
    void* p = tryAllocate(size, alignment);
    // Throwing forms of new report failure as bad_alloc, while the nothrow forms call tryAllocate
    // directly and return null.
    if (!p) throw std::bad_alloc();
    return p;
}

} // namespace

namespace RenderThreadCounters {

// Each start restarts both counts from zero, so a span never inherits an earlier span's total.
void start() {
    allocations = 0;
    waits = 0;
    counting = true;
}

Counts stop() {
    counting = false;
    return {allocations, waits};
}

// Tells a caller whether the wait count means anything: under a sanitizer the wait functions are
// not replaced, so waits stays at zero.
bool countsWaits() {
#if defined(VMC_SANITIZED)
    return false;
#else
    return true;
#endif
}

} // namespace RenderThreadCounters

// Every plain, array, nothrow and over-aligned form of new goes through tryAllocate, so each call
// counts on a counting thread.
void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return tryAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return tryAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return tryAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return tryAllocate(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return allocate(size, static_cast<std::size_t>(alignment));
}
// Every delete form hands the block to free, which accepts memory from both malloc and
// aligned_alloc; releases are not counted.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

#if !defined(VMC_SANITIZED) && defined(__GLIBC__)
// The C allocator too (C code and the C library's own users), forwarded to glibc's; and every
// function that can wait, forwarded to the next definition (the C library's).
extern "C" {
// glibc's own allocator entry points, called directly so that the replacements below reach the
// real allocator instead of calling themselves.
void* __libc_malloc(size_t) noexcept;
void* __libc_calloc(size_t, size_t) noexcept;
void* __libc_realloc(void*, size_t) noexcept;
void* __libc_memalign(size_t, size_t) noexcept;
void __libc_free(void*) noexcept;

void* malloc(size_t size) noexcept {
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) noexcept {
    noteAllocation();
    return __libc_realloc(p, size);
}
// Freeing is not counted, matching operator delete.
void free(void* p) noexcept {
    __libc_free(p);
}
void* aligned_alloc(size_t alignment, size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) noexcept {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    noteAllocation();
    void* p = __libc_memalign(alignment, size);
    // On failure *out is left untouched and the error comes back as the return value, without
    // setting errno.
    if (p == nullptr) return 12; // ENOMEM
    *out = p;
    return 0;
}
}

namespace {

// The C library's definition, looked up on first use without a lock or a guard variable (whose
// acquisition could itself lock a mutex and come back here).
template <typename Function> Function next(std::atomic<Function>& slot, const char* name) {
    // The acquire load pairs with the release store below, so any non-null pointer read here is
    // complete; two threads racing on first use both call dlsym and store the same result.
    Function function = slot.load(std::memory_order_acquire);
    if (function == nullptr) {
        // RTLD_NEXT finds the next definition after this library in lookup order, which is the one
        // these replacements hide.
        function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        slot.store(function, std::memory_order_release);
    }
    return function;
}

std::atomic<int (*)(pthread_mutex_t*)> nextMutexLock{nullptr};
std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*)> nextCondWait{nullptr};
std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*)> nextCondTimedWait{nullptr};
std::atomic<int (*)(pthread_cond_t*, pthread_mutex_t*, clockid_t, const timespec*)> nextCondClockWait{
    nullptr};
std::atomic<int (*)(pthread_rwlock_t*)> nextReadLock{nullptr};
std::atomic<int (*)(pthread_rwlock_t*)> nextWriteLock{nullptr};
std::atomic<int (*)(const timespec*, timespec*)> nextNanoSleep{nullptr};
std::atomic<int (*)(clockid_t, int, const timespec*, timespec*)> nextClockNanoSleep{nullptr};
std::atomic<int (*)(useconds_t)> nextMicroSleep{nullptr};
std::atomic<unsigned (*)(unsigned)> nextSleep{nullptr};

} // namespace

extern "C" {

// Every call counts as a wait, contended or not, because any of them may block the render thread.
int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
    noteWait();
    return next(nextMutexLock, "pthread_mutex_lock")(mutex);
}
int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex) {
    noteWait();
    return next(nextCondWait, "pthread_cond_wait")(condition, mutex);
}
int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until) {
    noteWait();
    return next(nextCondTimedWait, "pthread_cond_timedwait")(condition, mutex, until);
}
int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                           const timespec* until) {
    noteWait();
    return next(nextCondClockWait, "pthread_cond_clockwait")(condition, mutex, clock, until);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept {
    noteWait();
    return next(nextReadLock, "pthread_rwlock_rdlock")(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept {
    noteWait();
    return next(nextWriteLock, "pthread_rwlock_wrlock")(lock);
}
int nanosleep(const timespec* duration, timespec* remaining) {
    noteWait();
    return next(nextNanoSleep, "nanosleep")(duration, remaining);
}
int clock_nanosleep(clockid_t clock, int flags, const timespec* duration, timespec* remaining) {
    noteWait();
    return next(nextClockNanoSleep, "clock_nanosleep")(clock, flags, duration, remaining);
}
int usleep(useconds_t microseconds) {
    noteWait();
    return next(nextMicroSleep, "usleep")(microseconds);
}
unsigned sleep(unsigned seconds) {
    noteWait();
    return next(nextSleep, "sleep")(seconds);
}
}
#endif
