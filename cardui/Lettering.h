#pragma once

#include "cardui/CardDescription.h"

#include <juce_graphics/juce_graphics.h>

namespace cardui
{

// The card's text face at a height in card units, by style name: "Regular", "Italic", "SemiBold",
// "SemiBold Italic", "Bold" or "Bold Italic".
juce::Font gill (float height, const char* style);

// The meter's scale face.
juce::Font rounded (float height);

// One energy disc with its symbol, centred on centre. Leaves the context's colour or fill changed.
void drawEnergy (juce::Graphics& g, juce::Point<float> centre, float radius, Energy energy);

} // namespace cardui
