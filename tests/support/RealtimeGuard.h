#pragma once

// Counts what a real-time thread must never do, on the current thread only, while a guard is alive:
// heap allocations (every malloc-family call, which operator new goes through) and mutex locks. The
// test executable interposes those C library functions to feed it.
class ScopedRealtimeGuard
{
public:
    ScopedRealtimeGuard();
    ~ScopedRealtimeGuard();

    long allocations() const;
    long locks() const;

    // False where a sanitizer owns the allocator and the counting hooks are left out.
    static bool isAvailable();

private:
    long allocationsAtStart;
    long locksAtStart;
};
