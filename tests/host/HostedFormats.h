#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>

// The plug-in formats a host can load Orvane through, and how each one differs as a host sees it.
// LV2 lists parameters in its own order and has fixed ports, so it offers the stereo layout only; its
// host owns the bypass through the "enabled" port, which outranks a restored or automated bypass value.
struct HostedFormat
{
    const char* name;
    const char* bundle;
    bool keepsParameterOrder;
    bool offersMono;
    bool hostOwnsBypass;
};

inline const HostedFormat hostedFormats[] { { "VST3", ORVANE_VST3_BUNDLE, true, true, false },
                                            { "LV2", ORVANE_LV2_BUNDLE, false, false, true } };

inline void PrintTo (const HostedFormat& format, std::ostream* os) { *os << format.name; }

inline const char* const orvaneParameterNames[] { "Peak Reduction", "Gain", "Comp/Limit", "Meter",
                                                  "HF Emphasis", "Mix", "Power", "Master Bypass" };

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

    juce::String error;
    auto instance = manager.createPluginInstance (*found[0], rate, block, error);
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
