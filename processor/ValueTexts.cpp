#include "processor/ValueTexts.h"

#include <cmath>

namespace ValueTexts
{

namespace
{
    // Halves go to the even neighbour, as the default floating-point rounding mode does.
    int roundHalfEven (float x)
    {
        return (int) std::nearbyint (x);
    }
}

juce::String formatScale10 (float value, int)
{
    const float scaled = value * 10.0f;
    auto text = juce::String (scaled, 1);
    if (scaled >= 10.0f && text.endsWith (".0"))
        text = text.dropLastCharacters (2);
    return text;
}

juce::String formatEmphasis (float value, int)
{
    return juce::String (roundHalfEven ((1.0f - value) * 100.0f));
}

juce::String formatMix (float value, int)
{
    return juce::String (roundHalfEven (value * 100.0f)) + " %";
}

} // namespace ValueTexts
