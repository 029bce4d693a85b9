#pragma once

#include <juce_graphics/juce_graphics.h>

namespace cardui
{

// The outline of the disc (centre, radius) with the disc (biteCentre, biteRadius) bitten out of it, as
// one polygon: 65 points along the moon's circle and 64 along the bite's.
juce::Path moonPath (juce::Point<float> centre, float radius, juce::Point<float> biteCentre, float biteRadius);

} // namespace cardui
