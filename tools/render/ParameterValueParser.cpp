#include "ParameterValueParser.h"

#include <cmath>

namespace
{
    constexpr int searchSteps = 4000;

    bool hasDigit (const juce::String& s) { return s.containsAnyOf ("0123456789"); }

    // The value texts of a parameter with few positions: choices and switches.
    std::optional<float> matchDiscreteText (const juce::RangedAudioParameter& p, const juce::String& text)
    {
        const int steps = p.getNumSteps();
        if (steps <= 1 || steps > 64)
            return std::nullopt;
        for (int i = 0; i < steps; ++i)
        {
            const float v = (float) i / (float) (steps - 1);
            if (p.getText (v, 0).trim().equalsIgnoreCase (text))
                return v;
        }
        return std::nullopt;
    }

    // The middle of the run of positions that show exactly the typed text, or else of those that show
    // the nearest number. Refuses a number outside the displayed range by more than half a display step.
    ParsedValue searchDisplayedNumber (const juce::RangedAudioParameter& p, const juce::String& typed, double target)
    {
        double lowest = 1.0e300, highest = -1.0e300, finestStep = 1.0e300, previous = 0.0;
        double best = 1.0e300, sum = 0.0, exactSum = 0.0;
        int count = 0, exactCount = 0;
        bool first = true;

        for (int i = 0; i <= searchSteps; ++i)
        {
            const float x = (float) i / (float) searchSteps;
            const auto s = p.getText (x, 0);
            if (! hasDigit (s))
                continue;

            if (s.removeCharacters ("% ") == typed)
            {
                exactSum += x;
                ++exactCount;
            }

            const double shown = s.getDoubleValue();
            lowest = std::min (lowest, shown);
            highest = std::max (highest, shown);
            if (! first && shown != previous)
                finestStep = std::min (finestStep, std::abs (shown - previous));
            previous = shown;
            first = false;

            const double d = std::abs (shown - target);
            if (d < best - 1.0e-9)
            {
                best = d;
                sum = x;
                count = 1;
            }
            else if (std::abs (d - best) <= 1.0e-9)
            {
                sum += x;
                ++count;
            }
        }

        if (count == 0)
            return { std::nullopt, "its values are not numbers" };

        const double slack = finestStep < 1.0e300 ? finestStep * 0.5 : 0.0;
        if (target < lowest - slack || target > highest + slack)
            return { std::nullopt, "out of range: it shows " + juce::String (lowest) + " to " + juce::String (highest) };

        if (exactCount > 0)
            return { (float) (exactSum / exactCount), {} };
        return { juce::jlimit (0.0f, 1.0f, (float) (sum / count)), {} };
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

    return searchDisplayedNumber (p, numberPart, numberPart.getDoubleValue());
}
