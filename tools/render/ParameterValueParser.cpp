#include "ParameterValueParser.h"

#include <cmath>

namespace
{
    bool hasDigit (const juce::String& s) { return s.containsAnyOf ("0123456789"); }

    // A choice's text as shown, or its number alone: "120", "120 Hz" and "120hz" all name "120 Hz".
    bool namesValue (const juce::String& shown, const juce::String& typed)
    {
        const auto compact = [] (const juce::String& s) { return s.removeCharacters (" ").toLowerCase(); };
        if (compact (shown) == compact (typed))
            return true;
        const auto number = shown.upToFirstOccurrenceOf (" ", false, false);
        return number != shown && hasDigit (number) && number.containsOnly ("0123456789.") && number == typed;
    }

    // The value texts of a parameter with few positions: choices and switches.
    std::optional<float> matchDiscreteText (const juce::RangedAudioParameter& p, const juce::String& text)
    {
        const int steps = p.getNumSteps();
        if (steps <= 1 || steps > 64)
            return std::nullopt;
        for (int i = 0; i < steps; ++i)
        {
            const float v = (float) i / (float) (steps - 1);
            if (namesValue (p.getText (v, 0).trim(), text))
                return v;
        }
        return std::nullopt;
    }

    // How many digits the display shows after the point.
    int decimalsOf (const juce::String& shown)
    {
        const auto number = shown.removeCharacters ("% ");
        return number.containsChar ('.') ? number.fromFirstOccurrenceOf (".", false, false).length() : 0;
    }

    // A number is read by the parameter's own text-to-value. That clamps, as a host's text box should;
    // on the command line a number beyond what the parameter shows is more likely a slip, so it is
    // refused. The display rounds to its last digit: half of one beyond an end still shows that end.
    ParsedValue readDisplayedNumber (const juce::RangedAudioParameter& p, const juce::String& number)
    {
        const auto atStart = p.getText (0.0f, 0), atEnd = p.getText (1.0f, 0);
        if (! hasDigit (atStart) || ! hasDigit (atEnd))
            return { std::nullopt, "its values are not numbers" };

        const double lowest = std::min (atStart.getDoubleValue(), atEnd.getDoubleValue());
        const double highest = std::max (atStart.getDoubleValue(), atEnd.getDoubleValue());
        const double slack = 0.5 * std::pow (10.0, -decimalsOf (p.getText (0.5f, 0)));
        const double target = number.getDoubleValue();

        if (target < lowest - slack || target > highest + slack)
            return { std::nullopt, "out of range: it shows " + juce::String (lowest) + " to " + juce::String (highest) };

        return { p.getValueForText (number), {} };
    }
}

ParsedValue parseParameterValue (const juce::RangedAudioParameter& p, const juce::String& rawText)
{
    const auto text = rawText.trim();
    if (text.isEmpty())
        return { std::nullopt, "no value given" };

    if (text.startsWithIgnoreCase ("norm:"))
    {
        const auto number = text.fromFirstOccurrenceOf (":", false, false).trim();
        if (! hasDigit (number) || ! number.containsOnly ("0123456789.-+eE"))
            return { std::nullopt, "\"" + number + "\" is not a number" };
        const double v = number.getDoubleValue();
        if (! (v >= 0.0 && v <= 1.0))
            return { std::nullopt, "out of range: a normalised value lies between 0 and 1" };
        return { (float) v, {} };
    }

    if (auto v = matchDiscreteText (p, text))
        return { v, {} };

    const auto numberPart = text.removeCharacters ("% ").trim();
    if (! hasDigit (numberPart) || ! numberPart.containsOnly ("0123456789.-+eE"))
        return { std::nullopt, "\"" + text + "\" is none of its values" };

    return readDisplayedNumber (p, numberPart);
}
