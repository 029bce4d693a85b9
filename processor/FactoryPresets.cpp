/*
 * Holds the factory preset table and turns a preset into parameter writes. factoryPresets builds
 * its vector once, on the first call. values() pairs each field of a preset with its parameter id,
 * in the same order as presetParameterIds, and applyParameterValues pushes those pairs into the
 * parameter tree. findFactoryPreset maps a name to its index in the table. The id list and
 * values() must name the same nine parameters in the same order.
 */
#include "processor/FactoryPresets.h"

#include "processor/ParameterIDs.h"

namespace
{
    // The card's numbers as normalised values: Peak Reduction and Gain show value x 10, HF Emphasis
    // shows (1 - value) x 100 and Mix shows value x 100.
    constexpr float scale10 (float shown) { return shown / 10.0f; }
    // Turns the card's number back into a normalised value: emphasis (60) is 1 - 0.6 = 0.4, and
    // emphasis (0) is 1.0, which is HF Emphasis's default.
    constexpr float emphasis (float shown) { return 1.0f - shown / 100.0f; }
    // For example, the Parallel Squash preset's percent (40) gives 0.4.
    constexpr float percent (float shown) { return shown / 100.0f; }
    // These are the normalised values of the two-choice Comp/Limit parameter: Comp is index 0,
    // which maps to 0, and Limit is index 1, which maps to 1.
    constexpr float comp = 0.0f, limit = 1.0f;

    // Exactly the processor's defaults, which the nearest tenth on the card does not give for Gain.
    constexpr float defaultGain = 0.49615478515625f;
}

const juce::StringArray& presetParameterIds()
{
    // A function-local static, built on the first call and shared by every caller after that.
    static const juce::StringArray ids { ParameterIDs::peakReduction, ParameterIDs::gain, ParameterIDs::compLimit,
                                         ParameterIDs::hfEmphasis, ParameterIDs::mix, ParameterIDs::detectorHighPass,
                                         ParameterIDs::stereoLink, ParameterIDs::key, ParameterIDs::keyListen };
    return ids;
}

std::vector<std::pair<juce::String, float>> FactoryPreset::values() const
{
    // The four detector fields come last and default to 0, so a preset that leaves them out still
    // writes them and sets them back to off.
    return { { ParameterIDs::peakReduction, peakReduction },
             { ParameterIDs::gain, gain },
             { ParameterIDs::compLimit, compLimit },
             { ParameterIDs::hfEmphasis, hfEmphasis },
             { ParameterIDs::mix, mix },
             { ParameterIDs::detectorHighPass, detectorHighPass },
             { ParameterIDs::stereoLink, stereoLink },
             { ParameterIDs::key, key },
             { ParameterIDs::keyListen, keyListen } };
}

const std::vector<FactoryPreset>& factoryPresets()
{
    // Tuned with orvane-render on synthesized material (README, "Factory presets"): the gain reduction
    // each reaches on the material it is for, and Gain set so the loud passages come out near the
    // level they went in.
    static const std::vector<FactoryPreset> presets {
        { "Default", "Where a new instance starts: a light hand on anything.", 0.36f, defaultGain, comp, 1.0f, 1.0f },
        { "Gentle Vocal Leveling", "Evens a voice's phrases by a few dB without being heard working.",
          scale10 (4.2f), scale10 (5.7f), comp, emphasis (0.0f), percent (100.0f) },
        { "Speech Leveling", "Brings quiet and loud speech close together, for talk and narration.",
          scale10 (5.4f), scale10 (6.6f), comp, emphasis (0.0f), percent (100.0f) },
        { "Even Bass", "Holds a bass line's notes at one level.",
          scale10 (4.8f), scale10 (6.4f), comp, emphasis (0.0f), percent (100.0f) },
        { "Drum Bus Limit", "Catches drum hits hard and lets their body through.",
          scale10 (5.0f), scale10 (6.8f), limit, emphasis (0.0f), percent (100.0f) },
        { "Parallel Squash", "Heavy limiting blended under the dry signal: denser, and the hits keep their snap.",
          scale10 (8.5f), scale10 (8.0f), limit, emphasis (0.0f), percent (40.0f) },
        { "Light Mix Bus", "About a dB on a whole mix, to hold it together.",
          scale10 (3.9f), scale10 (5.2f), comp, emphasis (0.0f), percent (100.0f) },
        { "Peak Catcher", "Leaves the level alone and stops the highest peaks.",
          scale10 (4.0f), scale10 (5.2f), limit, emphasis (0.0f), percent (100.0f) },
        { "Bright Source", "The highs drive the cell more than the lows: levels a bright part without a bass note pumping it.",
          scale10 (4.4f), scale10 (6.0f), comp, emphasis (60.0f), percent (100.0f) },
    };
    return presets;
}

int findFactoryPreset (const juce::String& name)
{
    const auto& presets = factoryPresets();
    // A linear search where the first match wins. "default" finds index 0, and a name that matches
    // nothing gives -1.
    for (size_t i = 0; i < presets.size(); ++i)
        if (name.equalsIgnoreCase (presets[i].name))
            return (int) i;
    return -1;
}

void applyParameterValues (juce::AudioProcessorValueTreeState& parameters,
                           const std::vector<std::pair<juce::String, float>>& values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = parameters.getParameter (id);
        // The comparison is an exact float match, so an unchanged parameter starts no gesture and
        // sends the host nothing.
        if (parameter == nullptr || parameter->getValue() == value)
            continue;

        // Each write gets its own begin/end pair, so a host records nine separate changes rather
        // than one.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }
}
