#include "leveler/EnvelopeAttackTable.h"

#include "leveler/LevelerConstants.h"

#include <cmath>

namespace brenn
{

namespace
{
    constexpr long double pi = 3.141592653589793238462643383279502884L;

    using Table = EnvelopeAttackTable;

    // ψ(y) = y + (1 - y)·k with k = 1 - e^(-(1 + r³)·attackRate) and r = 10·log10 (1/y), in long double.
    double exactCurve (double y, double attackRate) noexcept
    {
        const long double r = -10.0L * std::log10 ((long double) y);
        const long double k = -std::expm1 (-(1.0L + r * r * r) * attackRate);
        return (double) (y + (1.0L - y) * k);
    }
}

void prepareEnvelopeAttack (EnvelopeAttackTable& table, double sampleRate) noexcept
{
    constexpr int degree = Table::degree, slicesPerOctave = Table::slicesPerOctave, octaves = Table::octaves;
    const double attackRate = 1.0 / (constants::envelopeAttackTau * sampleRate);
    table.attackRate = attackRate;

    // Each slice's polynomial interpolates the curve at the Chebyshev points of the slice, which keeps
    // its error within a hair of the best a polynomial of that degree can do there.
    constexpr int points = degree + 1;

    // Monomial coefficients of the Chebyshev polynomials T0 to T3.
    long double chebyshev[points][points] {};
    chebyshev[0][0] = 1.0L;
    chebyshev[1][1] = 1.0L;
    for (int j = 2; j < points; ++j)
        for (int p = 0; p < points; ++p)
            chebyshev[j][p] = (p > 0 ? 2.0L * chebyshev[j - 1][p - 1] : 0.0L) - chebyshev[j - 2][p];

    for (int index = 0; index < Table::numSlices; ++index)
    {
        const int octave = index / slicesPerOctave;   // 0 is the lowest
        const int slice = index % slicesPerOctave;
        const long double octaveStart = std::ldexp (1.0L, octave - octaves);
        const long double from = octaveStart * (1.0L + (long double) slice / slicesPerOctave);
        const long double to = octaveStart * (1.0L + (long double) (slice + 1) / slicesPerOctave);
        const long double centre = 0.5L * (from + to);
        const long double halfWidth = 0.5L * (to - from);

        long double values[points];
        for (int k = 0; k < points; ++k)
            values[k] = exactCurve ((double) (centre + halfWidth * std::cos (pi * (k + 0.5L) / points)), attackRate);

        // Chebyshev series in u = (y - centre) / halfWidth, then monomials in u, then in t = y - centre.
        long double monomial[points] {};
        for (int j = 0; j < points; ++j)
        {
            long double a = 0.0L;
            for (int k = 0; k < points; ++k)
                a += values[k] * std::cos (j * pi * (k + 0.5L) / points);
            a *= (j == 0 ? 1.0L : 2.0L) / points;

            for (int p = 0; p < points; ++p)
                monomial[p] += a * chebyshev[j][p];
        }

        Table::Slice& s = table.slices[index];
        if (octave == octaves)
        {
            // The slice above the table serves y rounded up to exactly 1, where the envelope has
            // reached the peak: ψ(1) = 1.
            s = Table::Slice { { 1.0, 0.0, 0.0, 0.0 } };
            continue;
        }
        long double scale = 1.0L;
        for (int p = 0; p < points; ++p)
        {
            s.c[p] = (double) (monomial[p] / scale);
            scale *= halfWidth;
        }
    }
}

} // namespace brenn
