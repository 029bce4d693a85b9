#pragma once

// The engine's vector vocabulary: doubles two or four at a time, as the GCC and Clang vector extensions
// give them. Compiled inside each engine copy's namespace (see ChainEngine.inl), so the same operation
// becomes SSE2 in one copy, AVX in another and whatever the target offers in the portable one.

#include <cstdint>

#if defined(__SSE2__)
    #include <immintrin.h>
#endif

#if ! (defined(__GNUC__) || defined(__clang__))
    #error "The leveler's engine is written with the GCC and Clang vector extensions"
#endif

#if ! defined(BRENN_ENGINE_COPY)
    #error "Compiled only inside an engine copy: define BRENN_ENGINE_COPY as the copy's namespace"
#endif

namespace brenn::BRENN_ENGINE_COPY
{

typedef double Doubles2 __attribute__ ((vector_size (16)));
typedef double Doubles4 __attribute__ ((vector_size (32)));
typedef std::int64_t Mask2 __attribute__ ((vector_size (16)));
typedef std::int64_t Mask4 __attribute__ ((vector_size (32)));
typedef std::uint64_t Bits4 __attribute__ ((vector_size (32)));

// What the lanes hold, by name. A stereo pair is one frame's two channels; a frame quad is one buffer's
// values for four consecutive frames of a run.
using StereoPair = Doubles2;
using FrameQuad = Doubles4;

inline Doubles2 splat2 (double x) noexcept { return Doubles2 { x, x }; }
inline Doubles4 splat4 (double x) noexcept { return Doubles4 { x, x, x, x }; }
inline Bits4 splatBits (std::uint64_t x) noexcept { return Bits4 { x, x, x, x }; }

inline Doubles2 load2 (const double* p) noexcept { Doubles2 v; __builtin_memcpy (&v, p, sizeof v); return v; }
inline Doubles4 load4 (const double* p) noexcept { Doubles4 v; __builtin_memcpy (&v, p, sizeof v); return v; }
inline void store (double* p, Doubles2 v) noexcept { __builtin_memcpy (p, &v, sizeof v); }
inline void store (double* p, Doubles4 v) noexcept { __builtin_memcpy (p, &v, sizeof v); }

inline Doubles2 lowHalf (Doubles4 x) noexcept { return Doubles2 { x[0], x[1] }; }
inline Doubles2 highHalf (Doubles4 x) noexcept { return Doubles2 { x[2], x[3] }; }

// The first two elements of a with the last two of b, in one blend.
inline Doubles4 lowOfAHighOfB (Doubles4 a, Doubles4 b) noexcept
{
   #if defined(__clang__)
    return __builtin_shufflevector (a, b, 0, 1, 6, 7);
   #else
    return __builtin_shuffle (a, b, Mask4 { 0, 1, 6, 7 });
   #endif
}

inline Doubles2 abs (Doubles2 x) noexcept { return (Doubles2) ((Mask2) x & INT64_MAX); }

// Each element where it is finite, else 0.
inline Doubles2 finiteOrZero (Doubles2 x) noexcept { return (Doubles2) ((Mask2) x & (x - x == 0.0)); }

// The larger of the two elements.
inline double larger (Doubles2 x) noexcept { return x[0] > x[1] ? x[0] : x[1]; }

// Per element: ifGreater where a > b, else otherwise, without a jump.
inline double whereGreater (double a, double b, double ifGreater, double otherwise) noexcept { return a > b ? ifGreater : otherwise; }
inline Doubles2 whereGreater (Doubles2 a, Doubles2 b, Doubles2 ifGreater, Doubles2 otherwise) noexcept { return a > b ? ifGreater : otherwise; }
inline Doubles4 whereGreater (Doubles4 a, Doubles4 b, Doubles4 ifGreater, Doubles4 otherwise) noexcept { return a > b ? ifGreater : otherwise; }

// Per element, what std::max (floor, x) and std::min (ceiling, x) give (a NaN x takes the floor).
inline double atLeast (double floor, double x) noexcept { return x > floor ? x : floor; }
inline Doubles4 atLeast (Doubles4 floor, Doubles4 x) noexcept { return x > floor ? x : floor; }
inline Doubles4 atMost (Doubles4 ceiling, Doubles4 x) noexcept { return x < ceiling ? x : ceiling; }

inline Doubles4 sqrt (Doubles4 x) noexcept
{
   #if defined(__AVX__)
    return _mm256_sqrt_pd (x);
   #elif defined(__SSE2__)
    const Doubles2 low = _mm_sqrt_pd (lowHalf (x)), high = _mm_sqrt_pd (highHalf (x));
    return Doubles4 { low[0], low[1], high[0], high[1] };
   #else
    return Doubles4 { __builtin_sqrt (x[0]), __builtin_sqrt (x[1]), __builtin_sqrt (x[2]), __builtin_sqrt (x[3]) };
   #endif
}

inline bool allBelow (double x, double limit) noexcept { return x < limit; }
inline bool allBelow (Doubles4 x, double limit) noexcept
{
    const Mask4 below = x < limit;
    return (below[0] & below[1] & below[2] & below[3]) != 0;
}

// Exact tests against zero (of either sign), for values that settle to exactly zero.
inline bool isZero (double x) noexcept { return x >= 0.0 && x <= 0.0; }
inline bool allZero (Doubles2 x) noexcept { return isZero (x[0]) && isZero (x[1]); }
inline bool allZero (Doubles4 x) noexcept
{
    const Mask4 zero = x == 0.0;
    return (zero[0] & zero[1] & zero[2] & zero[3]) != 0;
}

inline Bits4 bitsOf (Doubles4 x) noexcept { return (Bits4) x; }
inline Doubles4 fromBits (Bits4 b) noexcept { return (Doubles4) b; }

// table[index] for each of four indices.
inline Doubles4 lookUp (const double* table, Bits4 index) noexcept
{
    return Doubles4 { table[index[0]], table[index[1]], table[index[2]], table[index[3]] };
}

// The same from two tables interleaved: pairs[2·index] into first and pairs[2·index + 1] into second,
// so two values used together come in one load.
inline void lookUpPairs (const double* pairs, Bits4 index, Doubles4& first, Doubles4& second) noexcept
{
    const Doubles2 p0 = load2 (pairs + 2 * index[0]), p1 = load2 (pairs + 2 * index[1]);
    const Doubles2 p2 = load2 (pairs + 2 * index[2]), p3 = load2 (pairs + 2 * index[3]);
   #if defined(__clang__) || __GNUC__ >= 12
    const Doubles4 even = __builtin_shufflevector (p0, p2, 0, 1, 2, 3);
    const Doubles4 odd = __builtin_shufflevector (p1, p3, 0, 1, 2, 3);
   #else
    const Doubles4 even { p0[0], p0[1], p2[0], p2[1] };
    const Doubles4 odd { p1[0], p1[1], p3[0], p3[1] };
   #endif
   #if defined(__clang__)
    first = __builtin_shufflevector (even, odd, 0, 4, 2, 6);
    second = __builtin_shufflevector (even, odd, 1, 5, 3, 7);
   #else
    first = __builtin_shuffle (even, odd, Mask4 { 0, 4, 2, 6 });
    second = __builtin_shuffle (even, odd, Mask4 { 1, 5, 3, 7 });
   #endif
}

} // namespace brenn::BRENN_ENGINE_COPY
