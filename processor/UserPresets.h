#pragma once

#include "processor/PresetFile.h"

#include <vector>

// The user's own presets, one file each in one folder shared by every format and the standalone:
// $XDG_DATA_HOME/Orvane/Presets, or ~/.local/share/Orvane/Presets when that is not set.
//
// A preset's name is what the user typed and is kept inside its file; the file's name is made from it
// and is never a path: every character outside letters, digits, space, '-' and '_' is written as %XX
// of its UTF-8 bytes, so "../x" becomes "%2E%2E%2Fx.orvanepreset" inside the folder.
class UserPresets
{
public:
    explicit UserPresets (juce::File folder = defaultFolder());

    static juce::File defaultFolder();

    static constexpr int maxNameLength = 64;

    // Why a name cannot be used (empty, too long, control characters), or ok.
    static juce::Result checkName (const juce::String& name);
    static juce::String fileNameFor (const juce::String& name);

    struct Entry
    {
        juce::String name;    // as saved; the file's name when the file could not be read
        juce::File file;
        juce::String error;   // why the file cannot be loaded; empty when it can
    };

    // Every preset file in the folder, sorted by name; files that cannot be read are listed with why.
    std::vector<Entry> list (juce::AudioProcessorValueTreeState& parameters) const;

    // Saves (or overwrites) a preset from the plug-in's saved state.
    juce::Result save (const juce::String& name, const juce::XmlElement& state,
                       const PresetFile::TextWriter& writer = PresetFile::writeAllText) const;
    juce::Result rename (const juce::String& from, const juce::String& to) const;
    juce::Result remove (const juce::String& name) const;

    juce::File fileOf (const juce::String& name) const;
    const juce::File& getFolder() const noexcept { return folder; }

private:
    juce::File folder;
};
