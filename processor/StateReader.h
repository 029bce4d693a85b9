#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Reads the state a host hands back. Hosts store whatever they were given and return it years later,
// truncated, from another version or mangled, so nothing in it is trusted.
namespace StateReader
{
    // Longer XML than any state this product writes (a few hundred bytes) is refused unread.
    constexpr int maxXmlBytes = 1 << 20;
    // Our state is two levels deep; the framework's parser recurses once per level.
    constexpr int maxNesting = 16;

    // The XML inside the framework's binary wrapper (as written by copyXmlToBinary), or nothing when the
    // blob could not have come from us: a wrong header, more than maxXmlBytes, text that is not UTF-8, a
    // document type declaration (whose entities the framework's parser expands without limit) or
    // elements nested deeper than maxNesting.
    std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

    // The same checks on XML text read from elsewhere (a preset file): nothing when it is longer than
    // maxXmlBytes, not strict UTF-8, holds a document type declaration or nests deeper than maxNesting.
    std::unique_ptr<juce::XmlElement> parseUntrusted (std::string text);

    // A finite number from untrusted text, read by the C library: the framework's own readers overflow
    // on long runs of digits. False, and result untouched, for anything else.
    bool parseFinite (const juce::String& text, double& result);

    // An attribute as a number within [low, high], or fallback when it is missing or not a number.
    inline double numberAttribute (const juce::XmlElement& xml, const char* name, double fallback, double low, double high)
    {
        double value = fallback;
        if (xml.hasAttribute (name) && parseFinite (xml.getStringAttribute (name), value))
            return value < low ? low : value > high ? high : value;
        return fallback;
    }

    // The tree to restore: one child per parameter, in the order of the current state. A parameter
    // gets its saved value when the first child with its id has a finite number, clamped into its range
    // and snapped to its steps; a parameter that is missing or whose value is unreadable or not finite
    // gets its default. Unknown children are dropped.
    juce::ValueTree sanitise (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& parameters);
}
