#pragma once

#include "cardui/CardDescription.h"

#include <initializer_list>

namespace cardui
{

// A closed outline through the points, in order.
juce::Path polygon (std::initializer_list<juce::Point<float>> points);

// The slanted slate banner with its line of text, 17 units high from `top`, between x 52 and 388: the
// type line on the front, the caption on the back.
void paintBanner (juce::Graphics& g, const Theme& theme, float top, const juce::String& text);

} // namespace cardui
