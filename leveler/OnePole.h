#pragma once

#include <cmath>

namespace brenn
{

// Coefficient of a one-pole follower with time constant tau seconds: s += (target - s) * k.
// A time constant that is not positive gives 1, an immediate jump.
inline double onePoleCoeff (double tauSeconds, double sampleRate) noexcept
{
    if (! (tauSeconds > 0.0))
        return 1.0;
    return 1.0 - std::exp (-1.0 / (tauSeconds * sampleRate));
}

inline double decibelsToGain (double db) noexcept
{
    return std::pow (10.0, db / 20.0);
}

} // namespace brenn
