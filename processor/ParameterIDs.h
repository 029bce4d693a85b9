#pragma once

#include <juce_core/juce_core.h>

// The ids of the host-automated parameters. Saved projects and host automation refer to them: never
// rename one.
namespace ParameterIDs
{
    static const juce::String peakReduction { "peakReduction" };
    static const juce::String gain { "gain" };
    static const juce::String compLimit { "compLimit" };
    static const juce::String meter { "meter" };
    static const juce::String hfEmphasis { "hfEmphasis" };
    static const juce::String mix { "mix" };
    static const juce::String power { "power" };
    static const juce::String bypass { "bypass" };

    // Added in the second release, after the eight above, so hosts keep the first eight's order.
    static const juce::String detectorHighPass { "detectorHighPass" };
    static const juce::String stereoLink { "stereoLink" };
    static const juce::String key { "key" };
    static const juce::String keyListen { "keyListen" };
}
