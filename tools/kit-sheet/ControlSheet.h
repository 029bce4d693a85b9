#pragma once

#include "cardui/ParamRow.h"
#include "cardui/Slot.h"

#include <vector>

// Rows and slots of the kit in each of their states, with a caption beside each, on a card-coloured
// background: the card's own rows and slots, and a few more that show the states the card does not.
class ControlSheet : public juce::Component
{
public:
    ControlSheet (juce::AudioProcessor& processor, const cardui::CardSpec& card);

    void paint (juce::Graphics& g) override;

    juce::Component& hoveredRow() const { return *hoverRow; }
    juce::Component& hoveredSlot() const { return *hoverSlot; }

private:
    void addRow (juce::AudioProcessor& processor, const cardui::RowSpec& spec, const juce::String& caption);
    void addSlot (juce::AudioProcessor& processor, const cardui::SlotSpec& spec, const juce::String& caption,
                  int column, int line);

    struct Captioned
    {
        std::unique_ptr<juce::Component> component;
        juce::String caption;
        juce::Rectangle<int> captionArea;
    };

    const cardui::Theme& theme;
    std::vector<Captioned> items;
    juce::Component* hoverRow = nullptr;
    juce::Component* hoverSlot = nullptr;
    int nextRowY = 16;
};
