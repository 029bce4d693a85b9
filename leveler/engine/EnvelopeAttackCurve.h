#pragma once

#include "leveler/EnvelopeAttackTable.h"
#include "leveler/engine/FastMath.h"

#include <cstdint>

namespace brenn::BRENN_ENGINE_COPY
{

// ψ(y) from the prepared cubics, for 2^-16 <= y <= 1. The sign, exponent and top mantissa bits of y name
// its slice directly, and the same bits with the next one set are the slice's centre, so the centre
// needs no look-up and y - centre is exact.
inline double envelopeAttackCurve (const EnvelopeAttackTable& table, double y) noexcept
{
    using T = EnvelopeAttackTable;
    using fastmath::detail::bitsOf;
    using fastmath::detail::fromBits;
    constexpr int sliceShift = 52 - T::slicesPerOctaveBits;
    constexpr std::uint64_t firstSlice = (std::uint64_t) (1023 - T::octaves) << T::slicesPerOctaveBits;
    constexpr std::uint64_t sliceBits = ~((std::uint64_t (1) << sliceShift) - 1);
    constexpr std::uint64_t halfSlice = std::uint64_t (1) << (sliceShift - 1);
    const std::uint64_t b = bitsOf (y);
    const T::Slice& s = table.slices[(b >> sliceShift) - firstSlice];
    const double t = y - fromBits ((b & sliceBits) | halfSlice);
    const double t2 = t * t;
    return (s.c[0] + s.c[1] * t) + t2 * (s.c[2] + s.c[3] * t);
}

// The envelope after one rising frame straight from the formula.
inline double envelopeAttackByFormula (const EnvelopeAttackTable& table, double envelope, double peak) noexcept
{
    constexpr double powerDecibelsPerNeper = 4.3429448190325183;   // 10 / ln 10
    const double r = powerDecibelsPerNeper * fastmath::log (peak / envelope);
    const double coeff = 1.0 - fastmath::exp (-(1.0 + r * r * r) * table.attackRate);
    return envelope + (peak - envelope) * coeff;
}

// The envelope after one rising frame (peak > envelope > 0); inversePeak is 1 / peak.
inline double envelopeAttack (const EnvelopeAttackTable& table, double envelope, double peak, double inversePeak) noexcept
{
    constexpr double lowestInTable = 1.0 / (1 << EnvelopeAttackTable::octaves);
    const double y = envelope * inversePeak;
    if (y < lowestInTable)
        return envelopeAttackByFormula (table, envelope, peak);
    return peak * envelopeAttackCurve (table, y);
}

} // namespace brenn::BRENN_ENGINE_COPY
