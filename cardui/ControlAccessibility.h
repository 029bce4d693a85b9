#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cardui
{

// The handler of a row, a slot or the turning line: as the framework's, except that a control on the
// side of the card turned away says it is not there, so a screen reader skips it.
class ControlAccessibility : public juce::AccessibilityHandler
{
public:
    using juce::AccessibilityHandler::AccessibilityHandler;

    juce::AccessibleState getCurrentState() const override;
};

// What a control's value looks like to a screen reader, said through functions so that each control
// keeps its own rules. A control without setters is read-only; one with a range is a ranged value.
struct ControlValue
{
    std::function<juce::String()> text;
    std::function<double()> value;
    std::function<void (double)> setValue;
    std::function<void (const juce::String&)> setText;
    bool ranged = false;   // the value runs from 0 to 1

    std::unique_ptr<juce::AccessibilityValueInterface> toInterface() &&;
};

} // namespace cardui
