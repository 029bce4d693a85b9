#pragma once

#include "leveler/FastMath.h"

#include <cstdint>

namespace brenn::fastmath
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

#if BRENN_PAIR_SSE2
    Pair operator() (Pair x) const noexcept
    {
        using namespace detail;
        const __m128i b = _mm_castpd_si128 (x.v);
        const __m128i slice = _mm_srli_epi64 (_mm_add_epi64 (_mm_and_si128 (_mm_srli_epi64 (b, 51 - tableBits),
                                                                             _mm_set1_epi64x (2 * tableSize - 1)),
                                                              _mm_set1_epi64x (1)),
                                              1);
        const Pair m { _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (b, _mm_set1_epi64x (0x000fffffffffffff)),
                                                       _mm_set1_epi64x (0x3ff0000000000000))) };
        const Pair r = m * lookUp (tables.inverseCentre, slice) - 1.0;

        const __m128i biasedExponents = _mm_srli_epi64 (b, 52);
        const int first = _mm_cvtsi128_si32 (biasedExponents);
        const int second = _mm_cvtsi128_si32 (_mm_unpackhi_epi64 (biasedExponents, biasedExponents));
        const Pair twoPart = Pair::of (ofTwoToThe[exponentSlot (first)], ofTwoToThe[exponentSlot (second)]);
        return (twoPart * lookUp (ofCentre, slice)) * binomialSeries (r);
    }
#else
    Pair operator() (Pair x) const noexcept { return Pair::of ((*this) (x.first()), (*this) (x.second())); }
#endif

#if BRENN_QUAD_VECTORS
    Quad operator() (Quad x) const noexcept
    {
        using namespace detail;
        const Quad::Bits b = x.bits();
        const Quad::Bits slice = (((b >> (51 - tableBits)) & Quad::splat (2 * tableSize - 1)) + Quad::splat (1)) >> 1;
        const Quad m = Quad::fromBits ((b & Quad::splat (0x000fffffffffffff)) | Quad::splat (0x3ff0000000000000));
        Quad inverseCentre, centrePower;
        Quad::lookUpPairs (inverseAndOfCentre, slice, inverseCentre, centrePower);
        const Quad r = m * inverseCentre - 1.0;

        // exponentSlot for the four at once.
        const Quad::Mask lowest = { 0, 0, 0, 0 };
        const Quad::Mask highest = { 2 * exponentRange - 1, 2 * exponentRange - 1, 2 * exponentRange - 1, 2 * exponentRange - 1 };
        const Quad::Mask fromLowest = (Quad::Mask) (b >> 52) - (1023 - exponentRange);
        const Quad::Mask held = fromLowest < lowest ? lowest : (fromLowest > highest ? highest : fromLowest);
        const Quad::Bits slots = (Quad::Bits) held;
        return (Quad::lookUp (ofTwoToThe, slots) * centrePower) * binomialSeries (r);
    }
#else
    Quad operator() (Quad x) const noexcept { return Quad::of ((*this) (x.low()), (*this) (x.high())); }
#endif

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
    Value binomialSeries (Value r) const noexcept
    {
        const Value r2 = r * r;
        return (series[0] + r * series[1]) + r2 * ((series[2] + r * series[3]) + r2 * (series[4] + r * series[5]));
    }

    double ofTwoToThe[2 * exponentRange] {};   // (2^p)^e for e = -256..255
    double ofCentre[detail::tableSize + 1] {}; // c^p for c = 1 + i/64
    double inverseAndOfCentre[2 * (detail::tableSize + 1)] {};   // 1/c and c^p interleaved, for four at a time
    double series[seriesTerms] {};             // the binomial coefficients of (1 + r)^p
};

} // namespace brenn::fastmath
