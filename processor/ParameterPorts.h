#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// How each parameter shows as a host's control port (the LV2 entry's ports and its generated metadata):
// in the numbers the card shows, so a host's own slider reads like the card, and the normalised
// parameter value follows from the port value by one linear map:
//   Peak Reduction, Gain   0 to 10    v = x / 10
//   HF Emphasis            0 to 100   v = 1 - x / 100   (the card's 0 is no emphasis)
//   Mix                    0 to 100   v = x / 100       (percent)
//   Comp/Limit, Meter,     0 to n-1   v = x / (n - 1)   (integer choices with labelled values)
//   Detector High-Pass,
//   Stereo Link, Key
//   Power, Master Bypass,  0 or 1     v = x > 0         (toggles)
//   Key Listen
// The port's symbol is the parameter's id, its name the parameter's name.
struct ParameterPort
{
    enum class Kind { continuous, choice, toggle };

    juce::String symbol;
    juce::String name;
    Kind kind = Kind::continuous;
    float minimum = 0.0f;
    float maximum = 1.0f;
    bool reversed = false;
    juce::String unit;          // an LV2 unit's local name ("pc") or empty
    juce::StringArray labels;   // choices and toggles: the text of each integer value
    float normalisedDefault = 0.0f;

    // Clamped to 0..1; choices snap to the nearest choice. A NaN is the caller's to filter.
    float toNormalised (float portValue) const noexcept;
    float toPort (float normalised) const noexcept;

    // The port value that maps back to the parameter's default exactly, which the nearest decimal of
    // default × range does not always do in single precision (3.6 / 10 is not 0.36f).
    float defaultPortValue() const noexcept;

    // The port value nearest toPort (normalised) that maps back to exactly that normalised value.
    float exactPortValue (float normalised) const noexcept;
};

// The ports of a processor's parameters, in the host's parameter order.
std::vector<ParameterPort> parameterPortsOf (juce::AudioProcessor& processor);
