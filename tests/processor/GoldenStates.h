#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// Saved states kept as files, so the states sessions hold today are loaded by every later build.
namespace goldenstates
{
    inline juce::File dataDir() { return juce::File (ORVANE_PROCESSOR_DATA_DIR); }

    // Every parameter away from its default, in the host's parameter order: the first release's eight,
    // then the detector's options (120 Hz, Dual Mono, External, Key Listen on).
    inline const std::vector<float> everyFirstReleaseParameterChanged { 0.71f, 0.2f, 1.0f, 0.0f, 0.33f, 0.6f, 0.0f, 1.0f };
    inline const std::vector<float> everyDetectorOptionChanged { 0.6f, 1.0f, 1.0f, 1.0f };

    inline std::vector<float> followedBy (std::vector<float> first, const std::vector<float>& then)
    {
        first.insert (first.end(), then.begin(), then.end());
        return first;
    }

    inline const std::vector<float> everyParameterChanged = followedBy (everyFirstReleaseParameterChanged,
                                                                        everyDetectorOptionChanged);

    // States saved before the detector's options came hold the first eight; the options then stand at
    // their defaults.
    inline const std::vector<float> detectorOptionDefaults { 0.0f, 0.0f, 0.0f, 0.0f };

    inline juce::String presetFileStem (const juce::String& presetName)
    {
        return "preset-" + presetName.toLowerCase().replace (" ", "-");
    }

    // What the VST3 wrapper appends to the processor's state in the stream a VST3 host keeps: its private
    // data (none, as the processor has its own bypass), the size of it and its identifier.
    inline juce::MemoryBlock asVst3Stream (const juce::MemoryBlock& state)
    {
        juce::MemoryOutputStream out;
        out.write (state.getData(), state.getSize());
        out.writeInt64 (0);
        out.writeInt64 (0);
        out << "JUCEPrivateData";
        return out.getMemoryBlock();
    }
}
