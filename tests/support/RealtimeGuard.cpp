#include "support/RealtimeGuard.h"

#include <cstddef>

namespace
{
    thread_local long allocationCount = 0;
    thread_local long lockCount = 0;
    thread_local int guardDepth = 0;
}

ScopedRealtimeGuard::ScopedRealtimeGuard() : allocationsAtStart (allocationCount), locksAtStart (lockCount)
{
    ++guardDepth;
}

ScopedRealtimeGuard::~ScopedRealtimeGuard() { --guardDepth; }
long ScopedRealtimeGuard::allocations() const { return allocationCount - allocationsAtStart; }
long ScopedRealtimeGuard::locks() const { return lockCount - locksAtStart; }

#if defined(__linux__) && defined(__GLIBC__) && ! defined(ORVANE_SANITIZED)

#include <dlfcn.h>
#include <pthread.h>

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    static void noteAllocation()
    {
        if (guardDepth > 0)
            ++allocationCount;
    }

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12; // ENOMEM
    }

    using MutexFunction = int (*) (pthread_mutex_t*);

    static MutexFunction realMutexLock = nullptr;

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (guardDepth > 0)
            ++lockCount;
        if (realMutexLock == nullptr)
            realMutexLock = (MutexFunction) dlsym (RTLD_NEXT, "pthread_mutex_lock");
        return realMutexLock (mutex);
    }
}

bool ScopedRealtimeGuard::isAvailable() { return true; }

#else

bool ScopedRealtimeGuard::isAvailable() { return false; }

#endif
