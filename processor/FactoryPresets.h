#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

// The presets Orvane ships, in the order hosts list them: the host's programs (VST3), the bundle's
// presets (LV2), the card's menu and the renderer's --preset all read this one table.
struct FactoryPreset
{
    const char* name;
    const char* purpose;
    // Normalised values of the parameters that shape the sound. Meter, Power and Master Bypass
    // belong to the session, not to a sound, so no preset touches them.
    float peakReduction;
    float gain;
    float compLimit;
    float hfEmphasis;
    float mix;

    // The detector's options, which change what the leveler reacts to and so belong to a sound as
    // well: a preset that says nothing of them sets them back to where a new instance has them.
    float detectorHighPass = 0.0f;
    float stereoLink = 0.0f;
    float key = 0.0f;
    float keyListen = 0.0f;

    // Parameter id and normalised value, in the host's parameter order.
    std::vector<std::pair<juce::String, float>> values() const;
};

const std::vector<FactoryPreset>& factoryPresets();

// The parameters a preset sets, factory or user's, in the host's parameter order.
const juce::StringArray& presetParameterIds();

// The index of the preset with this name, ignoring case, or -1.
int findFactoryPreset (const juce::String& name);

// Sets each parameter named in values that is not already there, each inside its own begin/end
// gesture, so a host records the change as a person's. Ids the processor does not know are passed over.
void applyParameterValues (juce::AudioProcessorValueTreeState& parameters,
                           const std::vector<std::pair<juce::String, float>>& values);
