#pragma once

#include "cardui/CardDescription.h"

namespace cardui
{

// The look of the card's menu and of the small windows it opens: the card's body colours, its text
// colours and the kit's lettering, instead of the framework's grey.
class CardMenuLook : public juce::LookAndFeel_V4
{
public:
    explicit CardMenuLook (const Theme& theme);

    juce::Font getPopupMenuFont() override;
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;

private:
    Theme theme;
};

// The framework's menu for the entries, with the ids picked leading back to them through chosenEntry.
juce::PopupMenu buildCardMenu (const std::vector<MenuEntry>& entries, float currentScale);

// The entry behind an id the menu returned, or null (0, or an id it never gave).
const MenuEntry* chosenEntry (const std::vector<MenuEntry>& entries, int id);

} // namespace cardui
