#pragma once

#include "cardui/CardDescription.h"
#include "cardui/ParameterLink.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cardui
{

// One switch of the card's slot band: a small label and a pill showing the current choice. A click
// moves to the next choice, wrapping; a choice above 0.5 lights the pill, unless the slot never lights.
class Slot : public juce::Component
{
public:
    Slot (juce::AudioProcessor& processor, const SlotSpec& spec, const Theme& theme);
    ~Slot() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    int currentChoice() const;
    bool isLit() const;

    SlotSpec spec;
    const Theme& theme;
    juce::RangedAudioParameter* param = nullptr;
    std::unique_ptr<ParameterLink> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Slot)
};

} // namespace cardui
