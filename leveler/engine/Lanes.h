#pragma once

// The engine's vector vocabulary: doubles two or four at a time, as the GCC and Clang vector extensions
// give them, with the few operations the extensions lack written once for either width. Compiled inside each engine copy's namespace (see ChainEngine.inl), so the same operation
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
typedef std::uint64_t Bits2 __attribute__ ((vector_size (16)));
typedef std::uint64_t Bits4 __attribute__ ((vector_size (32)));

// A stereo pair is one frame's two channels.
using StereoPair = Doubles2;

// How many doubles a vector holds, and its integer views: Mask for comparisons, Bits for the bits.
template <typename V>
struct Lanes;

template <>
struct Lanes<Doubles2>
{
    static constexpr int count = 2;
    using Mask = Mask2;
    using Bits = Bits2;
};

template <>
struct Lanes<Doubles4>
{
    static constexpr int count = 4;
    using Mask = Mask4;
    using Bits = Bits4;
};

template <typename V>
using BitsOf = typename Lanes<V>::Bits;

template <typename V>
inline V splat (double x) noexcept
{
    if constexpr (Lanes<V>::count == 2)
        return V { x, x };
    else
        return V { x, x, x, x };
}

template <typename V>
inline BitsOf<V> splatBits (std::uint64_t x) noexcept
{
    if constexpr (Lanes<V>::count == 2)
        return BitsOf<V> { x, x };
    else
        return BitsOf<V> { x, x, x, x };
}

template <typename V>
inline V load (const double* p) noexcept
{
    V v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

template <typename V>
inline void store (double* p, V v) noexcept
{
    __builtin_memcpy (p, &v, sizeof v);
}

template <typename V>
inline BitsOf<V> bitsOf (V x) noexcept { return (BitsOf<V>) x; }

template <typename V>
inline V fromBits (BitsOf<V> b) noexcept { return (V) b; }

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

// Per element (or for one double): ifGreater where a > b, else otherwise, without a jump.
template <typename V>
inline V whereGreater (V a, V b, V ifGreater, V otherwise) noexcept { return a > b ? ifGreater : otherwise; }

// Per element, what std::max (floor, x) and std::min (ceiling, x) give (a NaN x takes the floor or the
// ceiling). On x86 that is exactly the max and min instructions with x first, which the compilers do not
// always find in the ternary for vectors.
template <typename V>
inline V atLeast (V floor, V x) noexcept { return x > floor ? x : floor; }

template <typename V>
inline V atMost (V ceiling, V x) noexcept { return x < ceiling ? x : ceiling; }

#if defined(__SSE2__)
inline Doubles2 atLeast (Doubles2 floor, Doubles2 x) noexcept { return _mm_max_pd (x, floor); }
inline Doubles2 atMost (Doubles2 ceiling, Doubles2 x) noexcept { return _mm_min_pd (x, ceiling); }

inline Doubles4 atLeast (Doubles4 floor, Doubles4 x) noexcept
{
   #if defined(__AVX__)
    return _mm256_max_pd (x, floor);
   #else
    const Doubles2 low = atLeast (lowHalf (floor), lowHalf (x)), high = atLeast (highHalf (floor), highHalf (x));
    return Doubles4 { low[0], low[1], high[0], high[1] };
   #endif
}

inline Doubles4 atMost (Doubles4 ceiling, Doubles4 x) noexcept
{
   #if defined(__AVX__)
    return _mm256_min_pd (x, ceiling);
   #else
    const Doubles2 low = atMost (lowHalf (ceiling), lowHalf (x)), high = atMost (highHalf (ceiling), highHalf (x));
    return Doubles4 { low[0], low[1], high[0], high[1] };
   #endif
}
#endif

inline Doubles2 sqrt (Doubles2 x) noexcept
{
   #if defined(__SSE2__)
    return _mm_sqrt_pd (x);
   #else
    return Doubles2 { __builtin_sqrt (x[0]), __builtin_sqrt (x[1]) };
   #endif
}

inline Doubles4 sqrt (Doubles4 x) noexcept
{
   #if defined(__AVX__)
    return _mm256_sqrt_pd (x);
   #else
    const Doubles2 low = sqrt (lowHalf (x)), high = sqrt (highHalf (x));
    return Doubles4 { low[0], low[1], high[0], high[1] };
   #endif
}

// Whether every element lies below limit.
inline bool allBelow (double x, double limit) noexcept { return x < limit; }

inline bool allBelow (Doubles2 x, double limit) noexcept
{
    const Mask2 below = x < limit;
    return (below[0] & below[1]) != 0;
}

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

// table[index] for each index.
template <typename V>
inline V lookUp (const double* table, BitsOf<V> index) noexcept
{
    if constexpr (Lanes<V>::count == 2)
        return V { table[index[0]], table[index[1]] };
    else
        return V { table[index[0]], table[index[1]], table[index[2]], table[index[3]] };
}

// The same from two tables interleaved: pairs[2·index] into first and pairs[2·index + 1] into second,
// so two values used together come in one load.
template <typename V>
inline void lookUpPairs (const double* pairs, BitsOf<V> index, V& first, V& second) noexcept
{
    const Doubles2 p0 = load<Doubles2> (pairs + 2 * index[0]), p1 = load<Doubles2> (pairs + 2 * index[1]);
    if constexpr (Lanes<V>::count == 2)
    {
        first = Doubles2 { p0[0], p1[0] };
        second = Doubles2 { p0[1], p1[1] };
    }
    else
    {
        const Doubles2 p2 = load<Doubles2> (pairs + 2 * index[2]), p3 = load<Doubles2> (pairs + 2 * index[3]);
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
}

} // namespace brenn::BRENN_ENGINE_COPY
