#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// Reads a value for a parameter the way a person writes it on the command line: as the parameter's
// own value text ("6.5", "Limit", "50 %", "On"), or as a normalised value with the prefix "norm:".
// A number is read by the parameter's own text-to-value, so "--gain 6.5" means what the host shows as
// 6.5. Anything the parameter cannot show is refused with a reason.
struct ParsedValue
{
    std::optional<float> normalised;
    juce::String error;
};

ParsedValue parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text);
