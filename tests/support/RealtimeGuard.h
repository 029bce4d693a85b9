#pragma once

// Counts what a real-time thread must never do, on the current thread only, while a guard is alive:
// heap allocations (every malloc-family call, which operator new goes through) and mutex locks. The
// test executable interposes those C library functions to feed it; in sanitized builds the sanitizer's
// allocation hooks and lock interceptor do.
class ScopedRealtimeGuard
{
public:
    ScopedRealtimeGuard();
    ~ScopedRealtimeGuard();

    long allocations() const;
    long locks() const;

    // False where the platform offers no way to count.
    static bool isAvailable();

    // From now on, counts only allocations with code of the loaded libraries whose path contains
    // pathFragment on the call stack, so that a host's own work around a plug-in is not held against
    // the plug-in. Call it again after the libraries were reloaded. Returns the number of code ranges.
    static int countOnlyCallsFrom (const char* pathFragment);

private:
    long allocationsAtStart;
    long locksAtStart;
};
