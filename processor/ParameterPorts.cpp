/*
 * Describes each processor parameter as a host control port and converts values in both
 * directions. portFor picks the kind from the parameter's class and the range from its id.
 * parameterPortsOf walks the processor's parameters in order and adds each one's name and
 * normalised default. toNormalised and toPort are the linear maps between the two scales, and
 * exactPortValue searches neighbouring floats for a port value that maps back exactly.
 */
#include "processor/ParameterPorts.h"

#include "processor/ParameterIDs.h"

#include <cmath>

namespace
{
    ParameterPort continuousPort (const juce::String& id, float maximum, bool reversed, const juce::String& unit)
    {
        ParameterPort port;
        port.symbol = id;
        port.maximum = maximum;
        port.reversed = reversed;
        port.unit = unit;
        return port;
    }

    ParameterPort portFor (juce::AudioProcessorParameter& parameter)
    {
        // The cast is to a reference, so a parameter without an id would throw std::bad_cast.
        // Every parameter must carry one.
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID&> (parameter).paramID;

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        {
            ParameterPort port;
            port.symbol = id;
            port.kind = ParameterPort::Kind::choice;
            // Meter's three choices give a port range of 0 to 2.
            port.maximum = (float) (choice->choices.size() - 1);
            port.labels = choice->choices;
            return port;
        }

        if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
        {
            ParameterPort port;
            port.symbol = id;
            port.kind = ParameterPort::Kind::toggle;
            port.labels = { "Off", "On" };
            return port;
        }

        // Reversed, so port 0 is normalised 1.
        if (id == ParameterIDs::hfEmphasis)
            return continuousPort (id, 100.0f, true, {});
        if (id == ParameterIDs::mix)
            return continuousPort (id, 100.0f, false, "pc");
        // Every other float parameter, which here means Peak Reduction and Gain, spans 0 to 10.
        return continuousPort (id, 10.0f, false, {});
    }
}

float ParameterPort::toNormalised (float portValue) const noexcept
{
    const float x = juce::jlimit (minimum, maximum, portValue);

    switch (kind)
    {
        // Any positive port value counts as on.
        case Kind::toggle: return x > 0.0f ? 1.0f : 0.0f;
        // For Meter, a port value of 1.4 rounds to 1, which gives 0.5.
        case Kind::choice: return std::round (x) / maximum;
        case Kind::continuous: break;
    }

    // For example, HF Emphasis at port 60 gives a proportion of 0.6 and returns 0.4.
    const float proportion = (x - minimum) / (maximum - minimum);
    return reversed ? 1.0f - proportion : proportion;
}

float ParameterPort::toPort (float normalised) const noexcept
{
    const float v = juce::jlimit (0.0f, 1.0f, normalised);

    switch (kind)
    {
        // A toggle is on from 0.5 upwards.
        case Kind::toggle: return v >= 0.5f ? 1.0f : 0.0f;
        case Kind::choice: return std::round (v * maximum);
        case Kind::continuous: break;
    }

    return minimum + (reversed ? 1.0f - v : v) * (maximum - minimum);
}

float ParameterPort::defaultPortValue() const noexcept
{
    return exactPortValue (normalisedDefault);
}

float ParameterPort::exactPortValue (float normalised) const noexcept
{
    const float estimate = toPort (normalised);
    if (kind != Kind::continuous)
        return estimate;

    // Walk outwards from the estimate one float at a time; a few steps always find it for these ranges.
    float below = estimate, above = estimate;
    for (int step = 0; step < 64; ++step)
    {
        // The upper neighbour is checked first, so when both sides map back exactly the larger
        // value wins.
        if (juce::exactlyEqual (toNormalised (above), normalised))
            return above;
        if (juce::exactlyEqual (toNormalised (below), normalised))
            return below;
        // Stepping toward the range's ends keeps every candidate inside the range.
        above = std::nextafter (above, maximum);
        below = std::nextafter (below, minimum);
    }

    jassertfalse;
    return estimate;
}

std::vector<ParameterPort> parameterPortsOf (juce::AudioProcessor& processor)
{
    std::vector<ParameterPort> ports;
    for (auto* parameter : processor.getParameters())
    {
        auto port = portFor (*parameter);
        port.name = parameter->getName (128);
        // The default is the parameter's own normalised default, which defaultPortValue then
        // converts back.
        port.normalisedDefault = parameter->getDefaultValue();
        ports.push_back (port);
    }
    return ports;
}
