#pragma once

#include "leveler/engine/Lanes.h"

#include <cstdint>
#include <cstring>

// Exponential and logarithm for the engine's per-frame work, several times cheaper than the C library's
// and accurate to a few units in the last place: the chain's maths needs about nine correct digits,
// these give fifteen. Both reduce the argument with a 64-entry table and finish with a short series
// whose truncation error is stated next to it. Two or four at a time give exactly what one at a time
// gives.
namespace brenn::BRENN_ENGINE_COPY::fastmath
{

namespace detail
{
    constexpr int tableBits = 6;
    constexpr int tableSize = 1 << tableBits;
    constexpr long double ln2 = 0.693147180559945309417232121458176568L;

    // Series used only to build the tables at compile time, in long double.
    constexpr long double expSeries (long double y)
    {
        long double term = 1.0L, sum = 1.0L;
        for (int n = 1; n < 40; ++n)
        {
            term *= y / n;
            sum += term;
        }
        return sum;
    }

    constexpr long double logSeries (long double y)
    {
        // ln y = 2 atanh ((y - 1) / (y + 1)), quick to converge for y near 1.
        const long double s = (y - 1.0L) / (y + 1.0L);
        long double power = s, sum = 0.0L;
        for (int n = 0; n < 40; ++n)
        {
            sum += power / (2 * n + 1);
            power *= s * s;
        }
        return 2.0L * sum;
    }

    struct Tables
    {
        double exp2Fraction[tableSize] {};       // 2^(j/64)
        double inverseCentre[tableSize + 1] {};  // 1/c rounded, c = 1 + i/64 the centre of m's slice
        double logCentre[tableSize + 1] {};      // -ln of that rounded inverse, so the two agree
        double inverseAndLogCentre[2 * (tableSize + 1)] {};   // the two above interleaved
    };

    constexpr Tables makeTables()
    {
        Tables t;
        for (int j = 0; j < tableSize; ++j)
            t.exp2Fraction[j] = (double) expSeries (ln2 * j / tableSize);

        for (int i = 0; i <= tableSize; ++i)
        {
            t.inverseCentre[i] = (double) (1.0L / (1.0L + (long double) i / tableSize));
            t.logCentre[i] = (double) -logSeries ((long double) t.inverseCentre[i]);
            t.inverseAndLogCentre[2 * i] = t.inverseCentre[i];
            t.inverseAndLogCentre[2 * i + 1] = t.logCentre[i];
        }
        return t;
    }

    inline constexpr Tables tables = makeTables();

    constexpr double expLowest = -708.0, expHighest = 709.0;
    constexpr double toTableSteps = 92.332482616893656;      // 64 / ln2
    constexpr double roundingShift = 0x1.8p52;               // adding it rounds to an integer
    constexpr double ln2StepHigh = 0x1.62e42fefp-7;          // ln2/64 in 33 bits: k times it is exact
    constexpr double ln2StepLow = 0x1.473de6af278edp-40;     // the rest of ln2/64
    constexpr double ln2High = 0x1.62e42fefa3p-1;            // 41 bits: e times it is exact
    constexpr double ln2Low = 0x1.3de6af278ece6p-42;

    // e^r - 1 for |r| <= ln2/128, to r^5.
    template <typename Value>
    inline Value expSeriesBelowOne (Value r) noexcept
    {
        const Value r2 = r * r;
        return r + r2 * (0.5 + r * (1.0 / 6.0) + r2 * (1.0 / 24.0 + r * (1.0 / 120.0)));
    }

    // ln (1 + r) for |r| <= 1/128, to r^6.
    template <typename Value>
    inline Value logSeriesNearOne (Value r) noexcept
    {
        const Value r2 = r * r;
        return r + r2 * (-0.5 + r * (1.0 / 3.0) + r2 * (-0.25 + r * 0.2 + r2 * (-1.0 / 6.0)));
    }

    inline std::uint64_t bitsOf (double x) noexcept
    {
        std::uint64_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    inline double fromBits (std::uint64_t b) noexcept
    {
        double x;
        std::memcpy (&x, &b, sizeof x);
        return x;
    }
}

// e^x. Arguments are clamped to [-708, 709], where the result stays a normal number; NaN gives e^-708.
// x = (k/64)·ln2 + r with |r| <= ln2/128; e^r - 1 by its series to r^5, which leaves out at most
// r^6/720 < 4e-17 of relative error. Measured against the C library: within 3e-16 relative.
inline double exp (double x) noexcept
{
    using namespace detail;
    x = x > expLowest ? x : expLowest;                       // written so that NaN takes the lowest
    x = x < expHighest ? x : expHighest;

    const double kd = (x * toTableSteps + roundingShift) - roundingShift;
    const auto k = (std::int64_t) kd;
    const double r = (x - kd * ln2StepHigh) - kd * ln2StepLow;

    const auto twoToE = fromBits ((std::uint64_t) ((k >> tableBits) + 1023) << 52);
    const double scale = tables.exp2Fraction[k & (tableSize - 1)] * twoToE;
    return scale + scale * expSeriesBelowOne (r);
}

// The same on two or four values at once, each exactly what one at a time gives.
template <typename V, typename Bits = BitsOf<V>>
inline V exp (V x) noexcept
{
    using namespace detail;
    const V v = atMost (splat<V> (expHighest), atLeast (splat<V> (expLowest), x));   // NaN takes the lowest
    const V shifted = v * toTableSteps + roundingShift;
    const V kd = shifted - roundingShift;
    const V r = (v - kd * ln2StepHigh) - kd * ln2StepLow;
    // The shifted sum's low bits hold k; k + 1023·64 >= 0 over the clamped range, so a logical shift
    // gives e + 1023 for 2^e.
    const Bits bits = BRENN_ENGINE_COPY::bitsOf (shifted);
    const Bits biased = bits - splatBits<V> (0x4338000000000000ull - 1023 * 64);
    const V twoToE = BRENN_ENGINE_COPY::fromBits<V> ((biased >> tableBits) << 52);
    const V scale = lookUp<V> (tables.exp2Fraction, bits & splatBits<V> (tableSize - 1)) * twoToE;
    return scale + scale * expSeriesBelowOne (r);
}

// Natural logarithm of a positive, finite, normal x (other arguments give meaningless results).
// x = 2^e · m with m in [1, 2); ln m = ln c + ln (1 + r) with c = 1 + i/64 the nearest such point
// to m, so |r| <= 1/128; ln (1 + r) by its series to r^6 leaves out at most |r|^7/7 < 3e-16. ln 1
// comes out as exactly 0. Measured against the C library: within 4e-16 of the result or 4e-16
// absolute, whichever is larger.
inline double log (double x) noexcept
{
    using namespace detail;
    const std::uint64_t b = bitsOf (x);
    const auto e = (double) ((std::int64_t) (b >> 52) - 1023);
    const auto i = (int) ((((b >> (51 - tableBits)) & (2 * tableSize - 1)) + 1) >> 1);
    const double m = fromBits ((b & 0x000fffffffffffffu) | 0x3ff0000000000000u);

    const double r = m * tables.inverseCentre[i] - 1.0;
    return e * ln2High + ((e * ln2Low + tables.logCentre[i]) + logSeriesNearOne (r));
}

template <typename V, typename Bits = BitsOf<V>>
inline V log (V x) noexcept
{
    using namespace detail;
    const Bits b = BRENN_ENGINE_COPY::bitsOf (x);
    const V e = BRENN_ENGINE_COPY::fromBits<V> ((b >> 52) | splatBits<V> (0x4330000000000000)) - (0x1p52 + 1023.0);
    const Bits slice = (((b >> (51 - tableBits)) & splatBits<V> (2 * tableSize - 1)) + splatBits<V> (1)) >> 1;
    const V m = BRENN_ENGINE_COPY::fromBits<V> ((b & splatBits<V> (0x000fffffffffffff)) | splatBits<V> (0x3ff0000000000000));

    V inverseCentre, logCentre;
    lookUpPairs<V> (tables.inverseAndLogCentre, slice, inverseCentre, logCentre);
    const V r = m * inverseCentre - 1.0;
    return e * ln2High + ((e * ln2Low + logCentre) + logSeriesNearOne (r));
}

// 1 - e^-x for x >= 0: a one-pole coefficient, for one value, two or four. Small x, as the cell's releases
// give at any usual rate, goes by its series to x^4 (relative error below x^4/120 < 2e-13 there, below
// 1e-16 at the usual 2e-4) instead of losing digits in 1 - e^-x.
constexpr double oneMinusExpNegBySeriesBelow = 1.0 / 512.0;

template <typename Value>
inline Value oneMinusExpNegBySeries (Value x) noexcept
{
    return x * (1.0 - x * (0.5 - x * (1.0 / 6.0 - x * (1.0 / 24.0))));
}

inline double oneMinusExpNeg (double x) noexcept
{
    return x < oneMinusExpNegBySeriesBelow ? oneMinusExpNegBySeries (x) : 1.0 - exp (0.0 - x);
}

template <typename V, typename Bits = BitsOf<V>>
inline V oneMinusExpNeg (V x) noexcept
{
    const V series = oneMinusExpNegBySeries (x);
    if (allBelow (x, oneMinusExpNegBySeriesBelow))
        return series;
    return whereGreater (splat<V> (oneMinusExpNegBySeriesBelow), x, series, 1.0 - exp (0.0 - x));
}

} // namespace brenn::BRENN_ENGINE_COPY::fastmath
