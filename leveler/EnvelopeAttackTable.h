#pragma once

namespace brenn
{

// The detector envelope's attack, prepared for the engine. With r the overshoot of the peak over the
// envelope in dB, r = 10·log10 (peak / envelope), the envelope follows the peak with τ = 3 ms / (1 + r³),
// that is with the coefficient k = 1 - e^(-(1 + r³) / (3 ms · fs)).
//
// Worked out directly that takes a division, a logarithm and an exponential one after the other on
// every rising frame, and the next frame has to wait for all of them. Written in y = envelope / peak
// the step is envelope' = peak · ψ(y) with ψ(y) = y + (1 - y)·k(y), a smooth curve on 0 < y < 1 that
// depends only on the sample rate. So it is prepared once as cubics, one per 1/64 of each octave of y,
// and a rising frame costs one multiplication, a table look-up and a cubic (engine/EnvelopeAttackCurve.h).
// A cubic waits on two multiply-adds where a longer polynomial on wider slices would wait on more; 64
// slices an octave keep it within about 1e-9 of the curve (3e-9 at 8 kHz), which moves the chain's gain
// by nanodecibels. Where the overshoot is beyond the table (more than 2^16), the formula is used.
struct EnvelopeAttackTable
{
    static constexpr int octaves = 16;
    static constexpr int slicesPerOctaveBits = 6;
    static constexpr int slicesPerOctave = 1 << slicesPerOctaveBits;
    static constexpr int numSlices = octaves * slicesPerOctave + 1;   // and one from 1, for y rounded up to 1
    static constexpr int degree = 3;

    // ψ(centre + t) = c[0] + c[1]·t + c[2]·t² + c[3]·t³ across one slice. Slices are numbered from the
    // lowest octave, [2^-16, 2^-15), up to [1/2, 1) and the one from 1.
    struct Slice
    {
        double c[degree + 1];
    };

    double attackRate;   // 1 / (3 ms · fs)
    Slice slices[numSlices];
};

void prepareEnvelopeAttack (EnvelopeAttackTable& table, double sampleRate) noexcept;

} // namespace brenn
