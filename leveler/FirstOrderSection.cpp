/*
 * Sets a first-order section's coefficients by the bilinear transform of an analogue prototype,
 * prewarping the corner so the digital corner lands where asked; the history x1, y1 is left as it
 * was.
 */
#include "leveler/FirstOrderSection.h"

#include "leveler/LevelerConstants.h"

#include <algorithm>
#include <cmath>

namespace brenn
{

namespace
{
    constexpr double twoPi = 6.283185307179586;

    double bilinearOmega (double sampleRate, double frequencyHz, double minAngle) noexcept
    {
        const double k = 2.0 * sampleRate;
        const double w = twoPi * frequencyHz / k;
        // Keeps tan finite and the pole inside the unit circle when the corner nears Nyquist or 0
        // Hz.
        const double clamped = w < minAngle ? minAngle : std::min (w, constants::maxPrewarpedAngle);
        return k * std::tan (clamped);
    }
}

void FirstOrderSection::designShelf (double frequencyHz, double dcGain) noexcept
{
    const double k = 2.0 * sampleRate;
    const double omega = bilinearOmega (sampleRate, frequencyHz, 1.0e-6);
    const double d = k + omega;
    // At z = 1, (b0 + b1) / (1 + a1) = 2g·ω / 2ω = g, so DC gets exactly dcGain.
    b0 = (dcGain * omega + k) / d;
    b1 = (dcGain * omega - k) / d;
    a1 = (omega - k) / d;
}

void FirstOrderSection::designHighPass (double frequencyHz) noexcept
{
    const double k = 2.0 * sampleRate;
    const double omega = bilinearOmega (sampleRate, frequencyHz, constants::minHighPassPrewarpedAngle);
    const double d = k + omega;
    b0 = k / d;
    b1 = -k / d;
    a1 = (omega - k) / d;
}

} // namespace brenn
