#pragma once

#include "leveler/FastMath.h"

#include <cstdint>

namespace brenn
{

// The detector envelope's attack. With r the overshoot of the peak over the envelope in dB,
// r = 10·log10 (peak / envelope), the envelope follows the peak with τ = 3 ms / (1 + r³), that is
// with the coefficient k = 1 - e^(-(1 + r³) / (3 ms · fs)).
//
// Worked out directly that takes a division, a logarithm and an exponential one after the other on
// every rising frame, and the next frame has to wait for all of them. Written in y = envelope / peak
// the step is envelope' = peak · ψ(y) with ψ(y) = y + (1 - y)·k(y), a smooth curve on 0 < y < 1 that
// depends only on the sample rate. So it is prepared once as cubics, one per 1/64 of each octave of y,
// and a rising frame costs one multiplication, a table look-up and a cubic. A cubic waits on two
// multiply-adds where a longer polynomial on wider slices would wait on more; 64 slices an octave keep
// it within about 1e-9 of the curve (3e-9 at 8 kHz), which moves the chain's gain by nanodecibels.
// Where the overshoot is beyond the table (more than 2^16), the formula is used as it stands.
class EnvelopeAttack
{
public:
    void prepare (double sampleRate) noexcept;

    // The envelope after one rising frame (peak > envelope > 0); inversePeak is 1 / peak.
    double next (double envelope, double peak, double inversePeak) const noexcept;

    // The same straight from the formula.
    double nextByFormula (double envelope, double peak) const noexcept;

    // The curve, from the prepared polynomials, for 2^-16 <= y <= 1.
    double curve (double y) const noexcept;

    static constexpr int octaves = 16;

private:
    static constexpr int slicesPerOctaveBits = 6;
    static constexpr int slicesPerOctave = 1 << slicesPerOctaveBits;
    static constexpr int numSlices = octaves * slicesPerOctave + 1;   // and one from 1, for y rounded up to 1
    static constexpr int degree = 3;

    // ψ(centre + t) = c[0] + c[1]·t + c[2]·t² + c[3]·t³ across one slice.
    struct Slice
    {
        double c[degree + 1] {};
    };

    double exactCurve (double y) const noexcept;

    double attackRate = 0.0;   // 1 / (3 ms · fs)
    Slice slices[numSlices];
};

// Slices are numbered from the lowest octave, [2^-16, 2^-15), up to [1/2, 1) and the one from 1; the
// sign, exponent and top mantissa bits of y name its slice directly, and the same bits with the next
// one set are the slice's centre, so the centre needs no look-up and y - centre is exact.
inline double EnvelopeAttack::curve (double y) const noexcept
{
    using namespace fastmath::detail;
    constexpr int sliceShift = 52 - slicesPerOctaveBits;
    constexpr std::uint64_t firstSlice = (std::uint64_t) (1023 - octaves) << slicesPerOctaveBits;
    constexpr std::uint64_t sliceBits = ~((std::uint64_t (1) << sliceShift) - 1);
    constexpr std::uint64_t halfSlice = std::uint64_t (1) << (sliceShift - 1);
    const std::uint64_t b = bitsOf (y);
    const Slice& s = slices[(b >> sliceShift) - firstSlice];
    const double t = y - fromBits ((b & sliceBits) | halfSlice);
    const double t2 = t * t;
    return (s.c[0] + s.c[1] * t) + t2 * (s.c[2] + s.c[3] * t);
}

inline double EnvelopeAttack::nextByFormula (double envelope, double peak) const noexcept
{
    constexpr double powerDecibelsPerNeper = 4.3429448190325183;   // 10 / ln 10
    const double r = powerDecibelsPerNeper * fastmath::log (peak / envelope);
    const double coeff = 1.0 - fastmath::exp (-(1.0 + r * r * r) * attackRate);
    return envelope + (peak - envelope) * coeff;
}

inline double EnvelopeAttack::next (double envelope, double peak, double inversePeak) const noexcept
{
    constexpr double lowestInTable = 1.0 / (1 << octaves);
    const double y = envelope * inversePeak;
    if (y < lowestInTable)
        return nextByFormula (envelope, peak);
    return peak * curve (y);
}

} // namespace brenn
