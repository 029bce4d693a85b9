/*
 * Connects the card's controls to the framework's accessibility layer. A ControlValue is moved
 * into a FunctionValue that answers the screen reader through its functions, and
 * ControlAccessibility reports hidden controls as ignored.
 */
#include "cardui/ControlAccessibility.h"

namespace cardui
{

namespace
{
    class FunctionValue : public juce::AccessibilityValueInterface
    {
    public:
        explicit FunctionValue (ControlValue v) : control (std::move (v)) {}

        bool isReadOnly() const override { return ! control.setValue && ! control.setText; }
        // Without a numeric getter the number is parsed from the text, which reads as 0 when the
        // text does not begin with a number.
        double getCurrentValue() const override { return control.value ? control.value() : control.text().getDoubleValue(); }
        juce::String getCurrentValueAsString() const override { return control.text(); }

        // Each setter falls back on the other, so a control with only a text setter receives the
        // number as a string.
        void setValue (double newValue) override
        {
            if (control.setValue)
                control.setValue (newValue);
            else if (control.setText)
                control.setText (juce::String (newValue));
        }

        void setValueAsString (const juce::String& newValue) override
        {
            if (control.setText)
                control.setText (newValue);
            else if (control.setValue)
                control.setValue (newValue.getDoubleValue());
        }

        AccessibleValueRange getRange() const override
        {
            // A hundredth of the range is what an arrow key moves.
            return control.ranged ? AccessibleValueRange ({ 0.0, 1.0 }, 0.01) : AccessibleValueRange();
        }

    private:
        ControlValue control;
    };
} // namespace

juce::AccessibleState ControlAccessibility::getCurrentState() const
{
    const auto state = juce::AccessibilityHandler::getCurrentState();
    return getComponent().isVisible() ? state : state.withIgnored();
}

// Consumes the ControlValue: its functions move into the new interface.
std::unique_ptr<juce::AccessibilityValueInterface> ControlValue::toInterface() &&
{
    return std::make_unique<FunctionValue> (std::move (*this));
}

} // namespace cardui
