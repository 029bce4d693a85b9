#pragma once

// SSE2 where the compiler offers it (every x86-64), plain doubles elsewhere; -DBRENN_PAIR_SSE2=0 forces
// the plain version, which gives the same numbers.
#if ! defined(BRENN_PAIR_SSE2)
    #if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
        #define BRENN_PAIR_SSE2 1
    #else
        #define BRENN_PAIR_SSE2 0
    #endif
#endif

#if BRENN_PAIR_SSE2
    #include <emmintrin.h>
#else
    #include <cmath>
#endif

namespace brenn
{

// Two doubles worked on together, in one instruction where the processor allows it: the two channels
// of a frame, or two of the cell's branches. Each half's result is exactly what the same arithmetic
// on a plain double gives.
struct Pair
{
#if BRENN_PAIR_SSE2
    __m128d v;

    static Pair of (double first, double second) noexcept { return { _mm_set_pd (second, first) }; }
    static Pair both (double x) noexcept { return { _mm_set1_pd (x) }; }
    static Pair load (const double* p) noexcept { return { _mm_loadu_pd (p) }; }
    void store (double* p) const noexcept { _mm_storeu_pd (p, v); }
    double first() const noexcept { return _mm_cvtsd_f64 (v); }
    double second() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
#else
    double v[2];

    static Pair of (double first, double second) noexcept { return { { first, second } }; }
    static Pair both (double x) noexcept { return { { x, x } }; }
    static Pair load (const double* p) noexcept { return { { p[0], p[1] } }; }
    void store (double* p) const noexcept { p[0] = v[0]; p[1] = v[1]; }
    double first() const noexcept { return v[0]; }
    double second() const noexcept { return v[1]; }
#endif

    static Pair zero() noexcept { return both (0.0); }
};

#if BRENN_PAIR_SSE2

inline Pair operator+ (Pair a, Pair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline Pair operator- (Pair a, Pair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline Pair operator* (Pair a, Pair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }

inline Pair abs (Pair x) noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), x.v) }; }

// Each half's value where it is finite, else 0.
inline Pair finiteOrZero (Pair x) noexcept
{
    const __m128d finite = _mm_cmpeq_pd (_mm_sub_pd (x.v, x.v), _mm_setzero_pd());
    return { _mm_and_pd (finite, x.v) };
}

// Per half: ifGreater where a > b, else otherwise. Chosen without a jump.
inline Pair whereGreater (Pair a, Pair b, Pair ifGreater, Pair otherwise) noexcept
{
   #if defined(__GNUC__) || defined(__clang__)
    // Written with the compilers' vector operators, so that the AVX2 copy of the chain gets one blend.
    return { a.v > b.v ? ifGreater.v : otherwise.v };
   #else
    const __m128d greater = _mm_cmpgt_pd (a.v, b.v);
    return { _mm_or_pd (_mm_and_pd (greater, ifGreater.v), _mm_andnot_pd (greater, otherwise.v)) };
   #endif
}

inline Pair operator/ (Pair a, Pair b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
inline Pair sqrt (Pair x) noexcept { return { _mm_sqrt_pd (x.v) }; }

// Per half, what std::max (floor, x) gives: x where x > floor, else floor (also for NaN).
inline Pair atLeast (Pair floor, Pair x) noexcept { return { _mm_max_pd (x.v, floor.v) }; }
// Per half, what std::min (ceiling, x) gives.
inline Pair atMost (Pair ceiling, Pair x) noexcept { return { _mm_min_pd (x.v, ceiling.v) }; }

#else

inline Pair operator+ (Pair a, Pair b) noexcept { return { { a.v[0] + b.v[0], a.v[1] + b.v[1] } }; }
inline Pair operator- (Pair a, Pair b) noexcept { return { { a.v[0] - b.v[0], a.v[1] - b.v[1] } }; }
inline Pair operator* (Pair a, Pair b) noexcept { return { { a.v[0] * b.v[0], a.v[1] * b.v[1] } }; }

inline Pair abs (Pair x) noexcept { return { { std::fabs (x.v[0]), std::fabs (x.v[1]) } }; }

inline Pair finiteOrZero (Pair x) noexcept
{
    return { { x.v[0] - x.v[0] == 0.0 ? x.v[0] : 0.0, x.v[1] - x.v[1] == 0.0 ? x.v[1] : 0.0 } };
}

inline Pair whereGreater (Pair a, Pair b, Pair ifGreater, Pair otherwise) noexcept
{
    return { { a.v[0] > b.v[0] ? ifGreater.v[0] : otherwise.v[0], a.v[1] > b.v[1] ? ifGreater.v[1] : otherwise.v[1] } };
}

inline Pair operator/ (Pair a, Pair b) noexcept { return { { a.v[0] / b.v[0], a.v[1] / b.v[1] } }; }
inline Pair sqrt (Pair x) noexcept { return { { std::sqrt (x.v[0]), std::sqrt (x.v[1]) } }; }

inline Pair atLeast (Pair floor, Pair x) noexcept
{
    return { { floor.v[0] < x.v[0] ? x.v[0] : floor.v[0], floor.v[1] < x.v[1] ? x.v[1] : floor.v[1] } };
}
inline Pair atMost (Pair ceiling, Pair x) noexcept
{
    return { { x.v[0] < ceiling.v[0] ? x.v[0] : ceiling.v[0], x.v[1] < ceiling.v[1] ? x.v[1] : ceiling.v[1] } };
}

#endif

inline Pair operator* (double a, Pair b) noexcept { return Pair::both (a) * b; }
inline Pair operator* (Pair a, double b) noexcept { return a * Pair::both (b); }
inline Pair operator+ (double a, Pair b) noexcept { return Pair::both (a) + b; }
inline Pair operator+ (Pair a, double b) noexcept { return a + Pair::both (b); }
inline Pair operator- (double a, Pair b) noexcept { return Pair::both (a) - b; }
inline Pair operator- (Pair a, double b) noexcept { return a - Pair::both (b); }
inline Pair operator/ (Pair a, double b) noexcept { return a / Pair::both (b); }

// The same value in every half: plain for a double, doubled up for a Pair.
template <typename Value>
Value uniform (double x) noexcept;

template <>
inline double uniform<double> (double x) noexcept { return x; }

template <>
inline Pair uniform<Pair> (double x) noexcept { return Pair::both (x); }

// True when every half lies below limit.
inline bool allBelow (double x, double limit) noexcept { return x < limit; }

#if BRENN_PAIR_SSE2
inline bool allBelow (Pair x, double limit) noexcept
{
    return _mm_movemask_pd (_mm_cmplt_pd (x.v, _mm_set1_pd (limit))) == 3;
}
#else
inline bool allBelow (Pair x, double limit) noexcept { return x.v[0] < limit && x.v[1] < limit; }
#endif

// An exact test against zero (either sign), for values that settle to exactly zero.
inline bool isZero (double x) noexcept { return x >= 0.0 && x <= 0.0; }

// True when both halves are zero (of either sign).
inline bool allZero (Pair x) noexcept { return isZero (x.first()) && isZero (x.second()); }

// The same choices on plain doubles, so code written once serves one frame or two.
inline double whereGreater (double a, double b, double ifGreater, double otherwise) noexcept
{
    return a > b ? ifGreater : otherwise;
}

inline double atLeast (double floor, double x) noexcept { return floor < x ? x : floor; }

// The larger half.
inline double larger (Pair x) noexcept
{
    const double a = x.first(), b = x.second();
    return a > b ? a : b;
}

// first + second.
inline double sum (Pair x) noexcept { return x.first() + x.second(); }

} // namespace brenn
