/*
 * Works out the section's five Butterworth high-pass coefficients from its own sampleRate and the
 * corner frequency, leaving the filter's histories as they were.
 */
#include "leveler/SecondOrderSection.h"

#include "leveler/LevelerConstants.h"

#include <algorithm>
#include <cmath>

namespace brenn
{

void SecondOrderSection::designButterworthHighPass (double frequencyHz) noexcept
{
    constexpr double pi = 3.141592653589793;
    constexpr double inverseQ = 1.4142135623730951;   // sqrt 2
    // The angle is held within the constants' range before tan, so a corner outside it is designed
    // at the nearest allowed angle.
    const double angle = std::clamp (pi * frequencyHz / sampleRate, constants::minSecondOrderPrewarpedAngle,
                                     constants::maxPrewarpedAngle);
    const double k = std::tan (angle);
    // Dividing every coefficient by a0 = 1 + k·√2 + k² makes the leading denominator coefficient
    // 1, which process takes for granted.
    const double norm = 1.0 / (1.0 + k * inverseQ + k * k);
    b0 = norm;
    b1 = -2.0 * norm;
    b2 = norm;
    a1 = 2.0 * (k * k - 1.0) * norm;
    a2 = (1.0 - k * inverseQ + k * k) * norm;
}

} // namespace brenn
