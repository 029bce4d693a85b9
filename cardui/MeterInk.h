#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cardui
{

// A hand-drawn copy of a path: its flattened outline, cut into pieces about 4 units long and pushed
// sideways by a smooth waver of at most `amplitude` units. The same arguments give the same path.
juce::Path wobble (const juce::Path& path, float amplitude, float phase);

// Fills the part of `shape` that its own copy moved by (dx, dy) does not cover: a sliver along the
// side facing away from the offset. Leaves the context as it found it.
void crescent (juce::Graphics& g, const juce::Path& shape, float dx, float dy, const juce::FillType& fill);

// The holographic rainbow along a line. Banded leaves every second band and both ends transparent;
// the phase slides the rainbow along the line.
juce::ColourGradient holo (juce::Point<float> from, juce::Point<float> to, float alpha, bool banded, float phase);

// The outline of a blade of light: a sliver inside the circle of arcRadius around centre, `thickness`
// thick at its middle and pointed at both ends. Angles in degrees, clockwise from twelve o'clock.
juce::Path bladeOutline (juce::Point<float> centre, float arcRadius, float fromDeg, float toDeg, float thickness);

// The point at `angle` radians, clockwise from twelve o'clock, on the circle of `radius` around centre.
inline juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle) noexcept
{
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

} // namespace cardui
