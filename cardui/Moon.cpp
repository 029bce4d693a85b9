#include "cardui/Moon.h"

#include "cardui/MeterInk.h"

#include <cmath>

namespace cardui
{

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Clockwise from twelve o'clock: the inverse of pointOnCircle.
float angleSeen (juce::Point<float> from, juce::Point<float> p)
{
    return std::atan2 (p.x - from.x, -(p.y - from.y));
}

float wrapped (float angle)
{
    while (angle > pi)
        angle += -twoPi;
    while (angle < -pi)
        angle += twoPi;
    return angle;
}
} // namespace

juce::Path moonPath (juce::Point<float> centre, float radius, juce::Point<float> biteCentre, float biteRadius)
{
    if (radius <= 0.0f)
        return {};

    const auto d = centre.getDistanceFrom (biteCentre);
    const auto base = angleSeen (centre, biteCentre);

    // q is the cosine of half the angle between the crossing points; at 1 or above the circles do not
    // cross, or the bite lies inside the disc (a hole no polygon can show): the disc stays whole.
    // At -1 or below the bite swallows the disc.
    const auto q = d > 0.0f ? (d * d + radius * radius - biteRadius * biteRadius) / (2.0f * radius * d)
                            : (radius > biteRadius ? 1.0f : -1.0f);

    if (q <= -1.0f)
        return {};

    const auto halfAngle = std::acos (juce::jlimit (-1.0f, 1.0f, q));

    juce::Path moon;

    for (int i = 0; i <= 64; ++i)
    {
        const auto p = pointOnCircle (centre, radius, base + halfAngle + (twoPi - 2.0f * halfAngle) * ((float) i / 64.0f));

        if (i == 0)
            moon.startNewSubPath (p);
        else
            moon.lineTo (p);
    }

    const auto p1 = pointOnCircle (centre, radius, base + halfAngle);
    const auto p2 = pointOnCircle (centre, radius, base - halfAngle);

    if (q >= 1.0f)
    {
        // No crossing: the inner edge is the single point where the outer arc closed.
        for (int i = 1; i <= 64; ++i)
            moon.lineTo (p1);

        moon.closeSubPath();
        return moon;
    }

    const auto a2 = angleSeen (biteCentre, p2);
    const auto a1 = angleSeen (biteCentre, p1);
    const auto am = angleSeen (biteCentre, centre);

    // The inner arc runs whichever way round the bite has its middle facing the moon's centre.
    auto delta = wrapped (a1 - a2);
    const auto middle = wrapped (a2 + delta / 2.0f - am);

    if (std::abs (middle) > pi / 2.0f)
        delta += delta > 0.0f ? -twoPi : twoPi;

    for (int i = 1; i <= 64; ++i)
        moon.lineTo (pointOnCircle (biteCentre, biteRadius, a2 + delta * ((float) i / 64.0f)));

    moon.closeSubPath();
    return moon;
}

} // namespace cardui
