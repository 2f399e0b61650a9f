/*
 * Replaces glibc's allocation functions and a set of blocking pthread and semaphore calls for the
 * whole test program. Each replacement notes the call if the calling thread is armed, then hands
 * over to the real function, so behaviour stays the same. Arming is per thread, while the totals
 * and the list of locked mutexes are shared by the process. A test resets the totals, arms a guard
 * around the code under test, lets it go and then reads the counts.
 */
#include "AudioThreadGuard.h"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// glibc's own names for its allocator. The replacements forward to these and not through dlsym,
// which may allocate itself and would then come back into malloc.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
}

namespace
{
// A flag and not a depth, so guards must not be nested on one thread: the inner one would disarm
// the outer when it ends. Constant initialisation matters, since malloc reads it before main runs.
thread_local bool armed = false;
std::atomic<long> allocations { 0 }, blockingCalls { 0 };

inline void countAllocation() noexcept
{
    if (armed)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

inline void countBlocking() noexcept
{
    if (armed)
        blockingCalls.fetch_add (1, std::memory_order_relaxed);
}

// The first few mutexes locked while armed, so a test can tell one lock taken often from many.
constexpr int maxMutexes = 32;
std::atomic<const void*> lockedMutexes[maxMutexes] {};

inline void countLock (const void* mutex) noexcept
{
    if (! armed)
        return;
    countBlocking();
    // Slots fill from the front and null means free: locking A, B, A leaves A, B, null. When the
    // exchange fails, expected receives what the slot holds, so the last test catches another
    // thread that stored the same mutex just after the load. A 33rd mutex finds no slot and shows
    // up only in blockingCalls.
    for (auto& slot : lockedMutexes)
    {
        const void* expected = nullptr;
        if (slot.load (std::memory_order_relaxed) == mutex
            || slot.compare_exchange_strong (expected, mutex, std::memory_order_relaxed) || expected == mutex)
            return;
    }
}

template <typename Fn>
Fn realFunction (const char* name) noexcept
{
    // RTLD_NEXT looks past this program's definition to the next library's; the default lookup
    // would find the replacement again and recurse.
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}
} // namespace

namespace lvtest
{
ScopedAudioThreadGuard::ScopedAudioThreadGuard() { armed = true; }
ScopedAudioThreadGuard::~ScopedAudioThreadGuard() { armed = false; }

AudioThreadCounts audioThreadCounts()
{
    return { allocations.load(), blockingCalls.load() };
}

void resetAudioThreadCounts()
{
    allocations = 0;
    blockingCalls = 0;
    for (auto& slot : lockedMutexes)
        slot = nullptr;
}

int distinctLockedMutexes()
{
    int n = 0;
    for (auto& slot : lockedMutexes)
        n += slot.load() != nullptr ? 1 : 0;
    return n;
}
} // namespace lvtest

extern "C"
{
void* malloc (size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t n, size_t size)
{
    countAllocation();
    return __libc_calloc (n, size);
}

void* realloc (void* p, size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

void free (void* p)
{
    // Freeing is as much a trip into the allocator as allocating.
    if (p != nullptr)
        countAllocation();
    __libc_free (p);
}

void* memalign (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** out, size_t alignment, size_t size)
{
    countAllocation();
    void* p = __libc_memalign (alignment, size);
    // The error is the return value, and on failure the caller's pointer is left as it was.
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

int pthread_mutex_lock (pthread_mutex_t* m)
{
    countLock (m);
    // Looked up once, on the first call, and kept for the later ones.
    static auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    return real (m);
}

int pthread_mutex_trylock (pthread_mutex_t* m)
{
    countLock (m);
    static auto real = realFunction<int (*) (pthread_mutex_t*)> ("pthread_mutex_trylock");
    return real (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    countBlocking();
    static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    return real (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    countBlocking();
    static auto real = realFunction<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    return real (l);
}

int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    countBlocking();
    // glibc can export this name in two versions whose condition variables are laid out
    // differently, and a plain dlsym may pick the older one. The version is therefore named.
    static auto real = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*)> (dlvsym (RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
    return real (c, m);
}

int sem_wait (sem_t* s)
{
    countBlocking();
    static auto real = realFunction<int (*) (sem_t*)> ("sem_wait");
    return real (s);
}
}
