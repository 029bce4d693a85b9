#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace cardui
{

// The choice a normalised value stands for: the strictly nearest one, ties to the lower index; 0 when
// nothing is nearer than 1e9 (or there are no choices).
int nearestChoice (const std::vector<std::pair<juce::String, float>>& choices, float value) noexcept;

// The first ranged parameter of the processor with this id, or null.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

} // namespace cardui
