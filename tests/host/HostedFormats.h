#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

// The plug-in formats a host can load Orvane through, and how each one differs as a host sees it.
// LV2 has fixed ports, so its bundle offers the stereo and the mono layout as two plug-ins; these tests
// load the stereo one (the lilv host tests drive both).
struct HostedFormat
{
    const char* name;
    const char* bundle;
    bool offersMono;
    // LV2: the host's parameters are the plug-in's control ports in their own units (0 to 10, 0 to
    // 100, the choices' numbers) mapped linearly onto 0..1, and the host's bypass is the plug-in's
    // "enabled" port, which crossfades to the dry signal instead of setting Master Bypass.
    bool speaksPorts;
};

// The bundles this build made, unless the environment names others: the packaging check points these
// tests at the bundles a package installed.
inline const char* bundleToHost (const char* variable, const char* built)
{
    const auto* named = std::getenv (variable);
    return named != nullptr && *named != 0 ? named : built;
}

inline const HostedFormat hostedFormats[] { { "VST3", bundleToHost ("ORVANE_HOST_VST3_BUNDLE", ORVANE_VST3_BUNDLE), true, false },
                                            { "LV2", bundleToHost ("ORVANE_HOST_LV2_BUNDLE", ORVANE_LV2_BUNDLE), false, true } };

inline void PrintTo (const HostedFormat& format, std::ostream* os) { *os << format.name; }

inline const char* const orvaneParameterNames[] { "Peak Reduction", "Gain",  "Comp/Limit",         "Meter",
                                                  "HF Emphasis",    "Mix",   "Power",              "Master Bypass",
                                                  "Detector High-Pass", "Stereo Link", "Key", "Key Listen" };

// Loads the built bundle of one format through the framework's hosting classes, as a DAW would.
inline std::unique_ptr<juce::AudioPluginInstance> loadHosted (juce::AudioPluginFormatManager& manager,
                                                              const HostedFormat& format,
                                                              double rate = 48000.0, int block = 512)
{
    if (manager.getNumFormats() == 0)
    {
        manager.addFormat (new juce::VST3PluginFormat());
        manager.addFormat (new juce::LV2PluginFormat());
    }

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* f : manager.getFormats())
        if (f->getName() == format.name)
            f->findAllTypesForFile (found, format.bundle);

    if (found.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << format.bundle;
        return {};
    }

    // The LV2 bundle holds a mono plug-in too; these tests want the stereo one.
    auto* description = found[0];
    for (auto* d : found)
        if (d->fileOrIdentifier == ORVANE_LV2_URI)
            description = d;

    juce::String error;
    auto instance = manager.createPluginInstance (*description, rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

inline juce::AudioProcessorParameter* hostedParameterNamed (juce::AudioProcessor& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (64) == name)
            return p;
    ADD_FAILURE() << "no parameter " << name;
    return nullptr;
}
