#pragma once

#include "leveler/Pair.h"

#include <cstdint>

// Four doubles worked on together: four frames of the steps that do not wait on the frame before. With
// GCC or Clang they are the compilers' own vectors, which become one AVX instruction in the chain's
// AVX2 copy and two SSE2 instructions in the other; elsewhere they are two Pairs.
#if ! defined(BRENN_QUAD_VECTORS)
    #if BRENN_PAIR_SSE2 && (defined(__GNUC__) || defined(__clang__))
        #define BRENN_QUAD_VECTORS 1
    #else
        #define BRENN_QUAD_VECTORS 0
    #endif
#endif

namespace brenn
{

#if BRENN_QUAD_VECTORS

struct Quad
{
    typedef double Doubles __attribute__ ((vector_size (32)));
    typedef std::uint64_t Bits __attribute__ ((vector_size (32)));
    typedef std::int64_t Mask __attribute__ ((vector_size (32)));

    Doubles v;

    static Quad both (double x) noexcept { return { Doubles { x, x, x, x } }; }
    static Quad zero() noexcept { return both (0.0); }
    static Quad load (const double* p) noexcept { Quad q; __builtin_memcpy (&q.v, p, sizeof q.v); return q; }
    void store (double* p) const noexcept { __builtin_memcpy (p, &v, sizeof v); }

    Pair low() const noexcept { return Pair::of (v[0], v[1]); }
    Pair high() const noexcept { return Pair::of (v[2], v[3]); }
    static Quad of (Pair low, Pair high) noexcept
    {
        return { Doubles { low.first(), low.second(), high.first(), high.second() } };
    }

    static Bits splat (std::uint64_t x) noexcept { return Bits { x, x, x, x }; }
    Bits bits() const noexcept { return (Bits) v; }
    static Quad fromBits (Bits b) noexcept { return { (Doubles) b }; }

    // table[index] for each of the four indices.
    static Quad lookUp (const double* table, Bits index) noexcept
    {
        return { Doubles { table[index[0]], table[index[1]], table[index[2]], table[index[3]] } };
    }

    // The same from a table of pairs (two tables interleaved): pairs[2·index] into first and
    // pairs[2·index + 1] into second. Two values that are used together come in one load.
    static void lookUpPairs (const double* pairs, Bits index, Quad& first, Quad& second) noexcept
    {
        typedef double Two __attribute__ ((vector_size (16)));
        const auto pairAt = [pairs] (std::uint64_t i)
        {
            Two two;
            __builtin_memcpy (&two, pairs + 2 * i, sizeof two);
            return two;
        };
       #if defined(__clang__) || __GNUC__ >= 12
        const Doubles even = __builtin_shufflevector (pairAt (index[0]), pairAt (index[2]), 0, 1, 2, 3);
        const Doubles odd = __builtin_shufflevector (pairAt (index[1]), pairAt (index[3]), 0, 1, 2, 3);
       #else
        const Two p0 = pairAt (index[0]), p1 = pairAt (index[1]), p2 = pairAt (index[2]), p3 = pairAt (index[3]);
        const Doubles even { p0[0], p0[1], p2[0], p2[1] };
        const Doubles odd { p1[0], p1[1], p3[0], p3[1] };
       #endif
       #if defined(__clang__)
        first = { __builtin_shufflevector (even, odd, 0, 4, 2, 6) };
        second = { __builtin_shufflevector (even, odd, 1, 5, 3, 7) };
       #else
        first = { __builtin_shuffle (even, odd, Mask { 0, 4, 2, 6 }) };
        second = { __builtin_shuffle (even, odd, Mask { 1, 5, 3, 7 }) };
       #endif
    }
};

// The first two elements of a with the last two of b, in one blend.
inline Quad lowOfAHighOfB (Quad a, Quad b) noexcept
{
   #if defined(__clang__)
    return { __builtin_shufflevector (a.v, b.v, 0, 1, 6, 7) };
   #else
    return { __builtin_shuffle (a.v, b.v, Quad::Mask { 0, 1, 6, 7 }) };
   #endif
}

inline Quad operator+ (Quad a, Quad b) noexcept { return { a.v + b.v }; }
inline Quad operator- (Quad a, Quad b) noexcept { return { a.v - b.v }; }
inline Quad operator* (Quad a, Quad b) noexcept { return { a.v * b.v }; }
inline Quad operator/ (Quad a, Quad b) noexcept { return { a.v / b.v }; }

// Per element: ifGreater where a > b, else otherwise, without a jump.
inline Quad whereGreater (Quad a, Quad b, Quad ifGreater, Quad otherwise) noexcept
{
    return { a.v > b.v ? ifGreater.v : otherwise.v };
}

// Per element, what std::max (floor, x) gives: x where x > floor, else floor (also for NaN).
inline Quad atLeast (Quad floor, Quad x) noexcept { return { x.v > floor.v ? x.v : floor.v }; }

// Per element, what std::min (ceiling, x) gives: x where x < ceiling, else ceiling.
inline Quad atMost (Quad ceiling, Quad x) noexcept { return { x.v < ceiling.v ? x.v : ceiling.v }; }

// True when every element is zero (of either sign).
inline bool allZero (Quad x) noexcept
{
    const Quad::Mask zero = x.v == Quad::both (0.0).v;
    return (zero[0] & zero[1] & zero[2] & zero[3]) != 0;
}

// True when every element lies below limit.
inline bool allBelow (Quad x, double limit) noexcept
{
    const Quad::Mask below = x.v < Quad::both (limit).v;
    return (below[0] & below[1] & below[2] & below[3]) != 0;
}

#else

struct Quad
{
    Pair lo, hi;

    static Quad both (double x) noexcept { return { Pair::both (x), Pair::both (x) }; }
    static Quad zero() noexcept { return both (0.0); }
    static Quad load (const double* p) noexcept { return { Pair::load (p), Pair::load (p + 2) }; }
    void store (double* p) const noexcept { lo.store (p); hi.store (p + 2); }

    Pair low() const noexcept { return lo; }
    Pair high() const noexcept { return hi; }
    static Quad of (Pair low, Pair high) noexcept { return { low, high }; }
};

inline Quad lowOfAHighOfB (Quad a, Quad b) noexcept { return { a.lo, b.hi }; }

inline Quad operator+ (Quad a, Quad b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
inline Quad operator- (Quad a, Quad b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
inline Quad operator* (Quad a, Quad b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
inline Quad operator/ (Quad a, Quad b) noexcept { return { a.lo / b.lo, a.hi / b.hi }; }

inline Quad whereGreater (Quad a, Quad b, Quad ifGreater, Quad otherwise) noexcept
{
    return { whereGreater (a.lo, b.lo, ifGreater.lo, otherwise.lo), whereGreater (a.hi, b.hi, ifGreater.hi, otherwise.hi) };
}

inline Quad atLeast (Quad floor, Quad x) noexcept { return { atLeast (floor.lo, x.lo), atLeast (floor.hi, x.hi) }; }
inline Quad atMost (Quad ceiling, Quad x) noexcept { return { atMost (ceiling.lo, x.lo), atMost (ceiling.hi, x.hi) }; }
inline bool allBelow (Quad x, double limit) noexcept { return allBelow (x.lo, limit) && allBelow (x.hi, limit); }
inline bool allZero (Quad x) noexcept { return allZero (x.lo) && allZero (x.hi); }

#endif

// The square root goes through the Pair's, which both compilers turn into the processor's instruction.
inline Quad sqrt (Quad x) noexcept { return Quad::of (sqrt (x.low()), sqrt (x.high())); }

inline Quad operator* (double a, Quad b) noexcept { return Quad::both (a) * b; }
inline Quad operator* (Quad a, double b) noexcept { return a * Quad::both (b); }
inline Quad operator+ (double a, Quad b) noexcept { return Quad::both (a) + b; }
inline Quad operator+ (Quad a, double b) noexcept { return a + Quad::both (b); }
inline Quad operator- (double a, Quad b) noexcept { return Quad::both (a) - b; }
inline Quad operator- (Quad a, double b) noexcept { return a - Quad::both (b); }
inline Quad operator/ (Quad a, double b) noexcept { return a / Quad::both (b); }

template <>
inline Quad uniform<Quad> (double x) noexcept { return Quad::both (x); }

} // namespace brenn

