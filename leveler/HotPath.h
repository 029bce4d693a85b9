#pragma once

// The bodies of the chain's entry points are compiled twice on x86-64 Linux: once for any x86-64
// processor and once for those with AVX2 and FMA (nearly every one made since 2013), and the loader
// picks the copy the processor can run when the plug-in is loaded. Each copy has everything it calls
// inlined into it (flatten), so the whole chain runs on the wider instructions; functions outside the
// copies are compiled for any x86-64 as before, so nothing else needs the newer processor. The two
// copies agree to rounding: a fused multiply-add of the second rounds once where the first rounds
// twice. -DBRENN_SINGLE_PATH=1 builds the first copy alone.
//
// Under the thread sanitizer there is one copy: the loader runs the copies' dispatcher before the
// sanitizer's runtime has started, and the sanitizer's hooks in it would crash the program.
#if defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define BRENN_UNDER_THREAD_SANITIZER 1
    #endif
#endif
#if defined(__SANITIZE_THREAD__)
    #define BRENN_UNDER_THREAD_SANITIZER 1
#endif

#if ! defined(BRENN_SINGLE_PATH)
    #if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__)) \
        && ! defined(BRENN_UNDER_THREAD_SANITIZER)
        #define BRENN_SINGLE_PATH 0
    #else
        #define BRENN_SINGLE_PATH 1
    #endif
#endif

#if BRENN_SINGLE_PATH
    #define BRENN_HOT_PATH
#else
    #define BRENN_HOT_PATH __attribute__ ((target_clones ("arch=x86-64-v3", "default"), flatten))
#endif

namespace brenn
{
    // Whether the processor runs the AVX2 copy, where four doubles fit one instruction; the other copy
    // works in twos, which it does better with code written for pairs.
    inline bool hotPathHasWideVectors() noexcept
    {
       #if BRENN_SINGLE_PATH
        return false;
       #else
        return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
       #endif
    }
}
