#pragma once

#include "cardui/CardDescription.h"
#include "cardui/FocusRing.h"
#include "cardui/ParameterLink.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cardui
{

// One switch of the card's slot band: a small label and a pill showing the current choice. A click
// moves to the next choice, wrapping; a choice above 0.5 lights the pill, unless the slot never lights.
// With the keyboard's focus, Space or Enter does what a click does.
class Slot : public juce::Component
{
public:
    Slot (juce::AudioProcessor& processor, const SlotSpec& spec, const Theme& theme);
    ~Slot() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    // The next choice, wrapping to the first, as a click chooses it.
    void advance();

private:
    int currentChoice() const;
    bool isLit() const;

    SlotSpec spec;
    const Theme& theme;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<ParameterLink> attachment;
    FocusRing focusRing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slot)
};

} // namespace cardui
