#pragma once

#include "leveler/engine/FastMath.h"

#include <cstdint>

namespace brenn::BRENN_ENGINE_COPY::fastmath
{

// x^p for one fixed p, from tables made for that p at compile time, at about half the cost of
// exp (p · log x). x = 2^e · m with m = c · (1 + r), c = 1 + i/64 the nearest such point to m, so
// x^p = (2^p)^e · c^p · (1 + r)^p; the last by its binomial series to r^5, which for 0 < p < 1 and
// |r| <= 1/128 leaves out less than 1e-14 of the result. For positive normal x; the exponent e is held
// to -256..255, so x below 2^-256 counts as 2^-256 times its mantissa.
class FixedPower
{
public:
    constexpr explicit FixedPower (long double p)
    {
        using namespace detail;
        for (int i = 0; i <= tableSize; ++i)
        {
            ofCentre[i] = (double) expSeries (p * logSeries (1.0L + (long double) i / tableSize));
            inverseAndOfCentre[2 * i] = tables.inverseCentre[i];
            inverseAndOfCentre[2 * i + 1] = ofCentre[i];
        }

        for (int e = -exponentRange; e < exponentRange; ++e)
        {
            // 2^(p·e) as 2^n · 2^f with n whole and 0 <= f < 1; the powers of two are exact.
            const long double t = p * e;
            auto n = (long long) t;
            if ((long double) n > t)
                --n;
            long double value = expSeries ((t - (long double) n) * ln2);
            for (; n > 0; --n)
                value *= 2.0L;
            for (; n < 0; ++n)
                value *= 0.5L;
            ofTwoToThe[e + exponentRange] = (double) value;
        }

        long double coefficient = 1.0L;
        for (int k = 0; k < seriesTerms; ++k)
        {
            series[k] = (double) coefficient;
            coefficient *= (p - k) / (k + 1);
        }
    }

    double operator() (double x) const noexcept
    {
        using namespace detail;
        const std::uint64_t b = bitsOf (x);
        const int i = (int) ((((b >> (51 - tableBits)) & (2 * tableSize - 1)) + 1) >> 1);
        const double m = fromBits ((b & 0x000fffffffffffffu) | 0x3ff0000000000000u);
        const double r = m * tables.inverseCentre[i] - 1.0;
        return (ofTwoToThe[exponentSlot ((int) (b >> 52))] * ofCentre[i]) * binomialSeries (r);
    }

    // The same on two or four values at once, each exactly what one at a time gives.
    template <typename V, typename Bits = BitsOf<V>>
    inline V operator() (V x) const noexcept
    {
        using namespace detail;
        using Mask = typename Lanes<V>::Mask;
        const Bits b = BRENN_ENGINE_COPY::bitsOf (x);
        const Bits slice = (((b >> (51 - tableBits)) & splatBits<V> (2 * tableSize - 1)) + splatBits<V> (1)) >> 1;
        const V m = BRENN_ENGINE_COPY::fromBits<V> ((b & splatBits<V> (0x000fffffffffffff)) | splatBits<V> (0x3ff0000000000000));
        V inverseCentre, centrePower;
        lookUpPairs<V> (inverseAndOfCentre, slice, inverseCentre, centrePower);
        const V r = m * inverseCentre - 1.0;

        // exponentSlot for all of them at once.
        const Mask lowest = Mask {};
        const Mask highest = lowest + (2 * exponentRange - 1);
        const Mask fromLowest = (Mask) (b >> 52) - (1023 - exponentRange);
        const Mask held = fromLowest < lowest ? lowest : (fromLowest > highest ? highest : fromLowest);
        return (lookUp<V> (ofTwoToThe, (Bits) held) * centrePower) * binomialSeries (r);
    }

private:
    static constexpr int exponentRange = 256;
    static constexpr int seriesTerms = 6;

    static int exponentSlot (int biasedExponent) noexcept
    {
        const int e = biasedExponent - 1023;
        const int held = e < -exponentRange ? -exponentRange : (e >= exponentRange ? exponentRange - 1 : e);
        return held + exponentRange;
    }

    template <typename Value>
    inline Value binomialSeries (Value r) const noexcept
    {
        const Value r2 = r * r;
        return (series[0] + r * series[1]) + r2 * ((series[2] + r * series[3]) + r2 * (series[4] + r * series[5]));
    }

    double ofTwoToThe[2 * exponentRange] {};   // (2^p)^e for e = -256..255
    double ofCentre[detail::tableSize + 1] {}; // c^p for c = 1 + i/64
    double inverseAndOfCentre[2 * (detail::tableSize + 1)] {};   // 1/c and c^p interleaved, for four at a time
    double series[seriesTerms] {};             // the binomial coefficients of (1 + r)^p
};

} // namespace brenn::BRENN_ENGINE_COPY::fastmath
