/*
 * Counts heap allocations and mutex locks made on the calling thread while at least one
 * ScopedRealtimeGuard is alive. It does this by replacing the C library's allocation functions and
 * pthread_mutex_lock with versions that bump thread-local counters and then pass the call on. A
 * guard remembers the counters when it is built and reports the difference, so nested guards each
 * see only their own lifetime. On glibc Linux, countOnlyCallsFrom can restrict allocation counting
 * to call stacks passing through chosen libraries' code; it must run before the guards it should
 * affect. Sanitized builds feed the same counters through the sanitizer's hook and interceptor,
 * and other platforms report that counting is unavailable.
 */
#include "support/RealtimeGuard.h"

#include <cstddef>
#include <cstdlib>

namespace
{
    // These counters are per thread and keep growing across guards; guards only read differences,
    // so nothing ever resets them.
    thread_local long allocationCount = 0;
    thread_local long lockCount = 0;
    // Holds the number of guards alive on this thread. Counting happens while it is above zero, so
    // destroying an inner guard of two still leaves counting on.
    thread_local int guardDepth = 0;
}

// Example: if the counter is 40 at construction and 43 when queried, allocations() returns 3.
ScopedRealtimeGuard::ScopedRealtimeGuard() : allocationsAtStart (allocationCount), locksAtStart (lockCount)
{
    ++guardDepth;
}

ScopedRealtimeGuard::~ScopedRealtimeGuard() { --guardDepth; }
long ScopedRealtimeGuard::allocations() const { return allocationCount - allocationsAtStart; }
long ScopedRealtimeGuard::locks() const { return lockCount - locksAtStart; }

#if defined(__linux__) && defined(__GLIBC__)

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace
{
    // Half-open address range [begin, end) of one executable segment of a loaded object.
    struct CodeRange { std::uintptr_t begin, end; };
    constexpr int maxRanges = 16;
    CodeRange ranges[maxRanges];
    // countOnlyCallsFrom sets this to -1 while the arrays are rewritten and stores the new count
    // last. A reader that sees the new count therefore also sees the filled arrays.
    std::atomic<int> numRanges { -1 };   // -1: count every allocation
    CodeRange loader[maxRanges];
    int numLoaderRanges = 0;
    // Set while backtrace runs, so allocations made by the unwinder on this thread are neither
    // counted nor able to start another stack walk.
    thread_local bool walkingStack = false;

    // With no filter set, every call counts. Otherwise a call counts only if none of the innermost
    // 48 frames lies in the dynamic loader and at least one lies in a watched library's code.
    bool calledFromWatchedCode()
    {
        const int n = numRanges.load();
        if (n < 0)
            return true;

        void* frames[48];
        walkingStack = true;
        const int depth = backtrace (frames, 48);
        walkingStack = false;
        // The dynamic loader setting up a library's thread-local storage on a thread's first touch is
        // the C library's doing, once per thread: not the library's.
        for (int f = 0; f < depth; ++f)
            for (int r = 0; r < numLoaderRanges; ++r)
                if ((std::uintptr_t) frames[f] >= loader[r].begin && (std::uintptr_t) frames[f] < loader[r].end)
                    return false;
        // The loader scan covers all frames before this one starts, so a stack passing through
        // both the loader and watched code is not counted.
        for (int f = 0; f < depth; ++f)
            for (int r = 0; r < n; ++r)
                if ((std::uintptr_t) frames[f] >= ranges[r].begin && (std::uintptr_t) frames[f] < ranges[r].end)
                    return true;
        return false;
    }
}

namespace
{
    void noteAllocation()
    {
        // walkingStack is tested before the stack walk, so an allocation made by the walk itself
        // returns at once instead of recursing.
        if (guardDepth > 0 && ! walkingStack && calledFromWatchedCode())
        {
            ++allocationCount;
            // With this environment variable set, the first counted allocation stops the process
            // inside the allocating call, where a debugger shows its stack.
            if (std::getenv ("ORVANE_TRAP_ALLOC") != nullptr)
                __builtin_trap();
        }
    }

    void noteLock()
    {
        // Locks ignore the stack filter, which applies to allocations only.
        if (guardDepth > 0)
            ++lockCount;
    }
}

#if defined(ORVANE_SANITIZED)

// The sanitizer owns malloc and pthread_mutex_lock: it tells about allocations through its hooks, and
// a lock is counted on the way to its own interceptor, which must still see every lock.
#include <sanitizer/allocator_interface.h>

extern "C"
{
    int __interceptor_pthread_mutex_lock (pthread_mutex_t*);

    // Defined under the C name so callers resolve here. It counts the lock first, then hands the
    // mutex to the sanitizer's interceptor.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock();
        return __interceptor_pthread_mutex_lock (mutex);
    }
}

namespace
{
    // Installed during static initialisation. The free hook does nothing because releases are not
    // counted; isAvailable reports whether the install call returned nonzero.
    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (
        [] (const volatile void*, std::size_t) { noteAllocation(); },
        [] (const volatile void*) {});
}

bool ScopedRealtimeGuard::isAvailable() { return hooksInstalled != 0; }

#else

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    // Each replacement counts the call first, whatever the size, then forwards to glibc's internal
    // entry point, which does the real work.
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

    // aligned_alloc and posix_memalign both forward to the memalign entry point.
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

    // Looked up on the first lock. dlsym with RTLD_NEXT finds the next definition after this one,
    // which is the C library's.
    static MutexFunction realMutexLock = nullptr;

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock();
        if (realMutexLock == nullptr)
            realMutexLock = (MutexFunction) dlsym (RTLD_NEXT, "pthread_mutex_lock");
        return realMutexLock (mutex);
    }
}

bool ScopedRealtimeGuard::isAvailable() { return true; }

#endif


// Gathers the executable load segments of each loaded object whose path contains pathFragment, and
// those of the dynamic loader, then installs them as the filter. Each search keeps at most
// maxRanges segments and drops later ones. A result of 0 means no guarded allocation counts until
// this is called again.
int ScopedRealtimeGuard::countOnlyCallsFrom (const char* pathFragment)
{
    struct Search { const char* fragment; CodeRange found[maxRanges]; int count; };
    Search search { pathFragment, {}, 0 };
    Search loaderSearch { "ld-linux", {}, 0 };

    const auto collect = [] (dl_phdr_info* info, std::size_t, void* data)
    {
        auto& s = *static_cast<Search*> (data);
        // Skips unnamed objects and objects whose path lacks the fragment. Returning 0 keeps
        // dl_iterate_phdr going over the rest.
        if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.fragment) == nullptr)
            return 0;
        for (int i = 0; i < info->dlpi_phnum && s.count < maxRanges; ++i)
        {
            const auto& header = info->dlpi_phdr[i];
            // Only loadable executable segments hold code. Each one's run-time range starts at the
            // load base plus p_vaddr and spans p_memsz bytes.
            if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
                s.found[s.count++] = { info->dlpi_addr + header.p_vaddr, info->dlpi_addr + header.p_vaddr + header.p_memsz };
        }
        return 0;
    };
    dl_iterate_phdr (collect, &search);
    dl_iterate_phdr (collect, &loaderSearch);

    // The first stack walk loads the unwinder, which allocates: do it here, outside any guard.
    void* warmUp[4];
    backtrace (warmUp, 4);

    // Counting everything during the copy means a concurrent allocation never matches against
    // half-written ranges.
    numRanges = -1;
    std::memcpy (loader, loaderSearch.found, sizeof loader);
    numLoaderRanges = loaderSearch.count;
    std::memcpy (ranges, search.found, sizeof ranges);
    numRanges = search.count;
    return search.count;
}

#else

bool ScopedRealtimeGuard::isAvailable() { return false; }
int ScopedRealtimeGuard::countOnlyCallsFrom (const char*) { return 0; }

#endif
