#pragma once

#include <juce_core/juce_core.h>

// How the float parameters show their values to the host and on the card, and read back what a person
// types. Each reading is the inverse of its showing, clamped to the parameter's 0 to 1, so a host's
// text box that takes "5" for Gain sets what the card shows as 5.0.
namespace ValueTexts
{
    // value × 10 with one decimal; "10" rather than "10.0" at the top of the scale.
    juce::String formatScale10 (float value, int maximumStringLength);

    // The emphasis control reads 0 (none) at its default of 1 and 100 at 0.
    juce::String formatEmphasis (float value, int maximumStringLength);

    // Percent, with a space before the sign: "50 %".
    juce::String formatMix (float value, int maximumStringLength);

    // "5" and "5.0" are 0.5.
    float parseScale10 (const juce::String& text);

    // "0" is 1 (no emphasis) and "100" is 0.
    float parseEmphasis (const juce::String& text);

    // "50 %" and "50" are 0.5.
    float parseMix (const juce::String& text);
}
