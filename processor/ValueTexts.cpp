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

    // The number at the start of the text; a unit after it is ignored.
    float unitValue (const juce::String& text, double perUnit)
    {
        return juce::jlimit (0.0f, 1.0f, (float) (text.trim().getDoubleValue() / perUnit));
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

float parseScale10 (const juce::String& text)
{
    return unitValue (text, 10.0);
}

float parseEmphasis (const juce::String& text)
{
    return 1.0f - unitValue (text, 100.0);
}

float parseMix (const juce::String& text)
{
    return unitValue (text, 100.0);
}

} // namespace ValueTexts
