#pragma once

#include <juce_core/juce_core.h>

// How the float parameters show their values to the host and on the card.
namespace ValueTexts
{
    // value × 10 with one decimal; "10" rather than "10.0" at the top of the scale.
    juce::String formatScale10 (float value, int maximumStringLength);

    // The emphasis control reads 0 (none) at its default of 1 and 100 at 0.
    juce::String formatEmphasis (float value, int maximumStringLength);

    // Percent, with a space before the sign: "50 %".
    juce::String formatMix (float value, int maximumStringLength);
}
