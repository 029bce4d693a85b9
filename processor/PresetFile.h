#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <utility>
#include <vector>

// One preset as a file of its own (NAME.orvanepreset): an XML document holding the preset's name, the
// file format's version and the plug-in's saved state. Every format and the renderer read the same files.
namespace PresetFile
{
    constexpr int formatVersion = 1;
    inline const juce::String extension { ".orvanepreset" };
    inline const juce::String rootTag { "OrvanePreset" };

    // More than any preset this product writes (about 1 kB); a larger file is refused unread.
    constexpr juce::int64 maxBytes = 64 * 1024;

    struct Contents
    {
        juce::String name;
        // Parameter id and normalised value of each parameter a preset sets (presetParameterIds).
        std::vector<std::pair<juce::String, float>> values;
        // Written by a later version: what this version knows was read, the rest passed over.
        bool fromNewerVersion = false;
        // Why the file could not be used; empty when it was read.
        juce::String error;

        bool ok() const { return error.isEmpty(); }
    };

    // The file's document: the name, the format version and a copy of the saved state.
    std::unique_ptr<juce::XmlElement> makeDocument (const juce::String& name, const juce::XmlElement& state);

    // Reads and checks a preset file against the parameters it is meant for. A missing, unreadable,
    // oversized, truncated or foreign file gives an error that names the file and says what is wrong.
    Contents read (const juce::File& file, juce::AudioProcessorValueTreeState& parameters);

    // Writes what it is given as the whole of a temporary file; false when that failed.
    using TextWriter = std::function<bool (juce::FileOutputStream&, const juce::String&)>;
    bool writeAllText (juce::FileOutputStream& stream, const juce::String& text);

    // Writes the document to a temporary file in the target's folder and renames it over the target, so
    // a reader finds either the old file or the whole new one and a failed write leaves the old one.
    juce::Result writeAtomically (const juce::File& target, const juce::XmlElement& document,
                                  const TextWriter& writer = writeAllText);
}
