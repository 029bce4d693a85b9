#pragma once

#include "cardui/CardDescription.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace cardui
{

// Whether a control shows that it has the keyboard: only when keys brought the focus there or were used
// since. A click focuses a control too, but leaves no ring on the card.
class FocusRing
{
public:
    void gained (juce::Component::FocusChangeType cause) noexcept
    {
        shown = cause != juce::Component::focusChangedByMouseClick;
    }

    void keyUsed() noexcept { shown = true; }
    void clicked() noexcept { shown = false; }

    bool isShown (const juce::Component& control) const { return shown && control.hasKeyboardFocus (false); }

    // A rounded line in the lit switch colour just inside the control's bounds.
    void paint (juce::Graphics& g, const juce::Component& control, const Theme& theme) const
    {
        if (! isShown (control))
            return;

        g.setColour (theme.switchFillOn);
        g.drawRoundedRectangle (control.getLocalBounds().toFloat().reduced (1.5f), 6.0f, 1.5f);
    }

private:
    bool shown = false;
};

} // namespace cardui
