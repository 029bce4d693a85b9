/*
 * Two lookups for the card's controls: the index of the listed choice nearest a normalised value,
 * and a processor's ranged parameter found by its id.
 */
#include "cardui/Choices.h"

#include <cmath>

namespace cardui
{

int nearestChoice (const std::vector<std::pair<juce::String, float>>& choices, float value) noexcept
{
    int best = 0;
    float bestDistance = 1.0e9f;

    for (size_t i = 0; i < choices.size(); ++i)
    {
        const auto distance = std::abs (choices[i].second - value);

        // Strict less-than keeps the first of equal distances: choices at 0.25 and 0.75 with value
        // 0.5 give 0.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = (int) i;
        }
    }

    return best;
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    if (id.isEmpty())
        return nullptr;

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

} // namespace cardui
