#pragma once

#include "cardui/CardDescription.h"
#include "cardui/FocusRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace cardui
{

// The line at the foot of the card's back that turns it over again: a small curled arrow and its text in
// an outlined pill. A click, or Space or Enter with the keyboard's focus, turns the card.
class TurnLine : public juce::Component
{
public:
    TurnLine (const juce::String& text, const Theme& theme);

    // Told whether the keys turned it, so the keys can follow to the other side.
    std::function<void (bool fromKeys)> onTurn;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void turn (bool fromKeys);

    const Theme& theme;
    FocusRing focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TurnLine)
};

} // namespace cardui
