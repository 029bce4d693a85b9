#pragma once

#include "cardui/CardDescription.h"
#include "processor/UserPresets.h"

class BrimwoldAudioProcessor;

// What the card's menu offers: the factory presets, the user's own presets and how to save, overwrite,
// rename and delete them, and the card's sizes. The kit draws it; choosing a preset sets each changed
// parameter in a gesture of its own. Whatever goes wrong comes back as a failure for the card to say, and
// changes nothing.
std::vector<cardui::MenuEntry> levelerMenu (BrimwoldAudioProcessor& processor, const UserPresets& store);

// Loads a user's preset into the processor; the reason when it could not.
juce::Result loadUserPreset (BrimwoldAudioProcessor& processor, const juce::File& file);
