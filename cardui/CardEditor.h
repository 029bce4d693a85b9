#pragma once

#include "cardui/CardDescription.h"
#include "cardui/CardMenu.h"
#include "cardui/CardSurface.h"
#include "cardui/VuFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace cardui
{

// The plug-in window: one card surface, scaled uniformly to the window's width and kept at the card's
// proportions between 0.75 and 2 times its size. It follows the pointer for the foil and glare, and a
// 60 Hz timer moves the needle and refreshes the header value and type line, repainting only what
// changed.
class CardEditor : public juce::AudioProcessorEditor,
                   private juce::Timer
{
public:
    // A null feed gets a resting one: the meter stays lit at rest and the header reads 0.0.
    CardEditor (juce::AudioProcessor& processorToEdit, CardSpec spec, VuFeed* feed);
    ~CardEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    CardSurface& getSurface() noexcept { return surface; }

    // The card's menu: what the product describes, opened at the pointer by a right-click on the card
    // outside its rows and slots.
    std::vector<MenuEntry> menuEntries() const;
    void showMenu();
    bool opensMenu (const juce::MouseEvent& e) const;
    void choose (const MenuEntry& entry);
    // Says something to the user in a small window drawn like the card's menu.
    void tell (const juce::String& title, const juce::String& message);

    // 1 is the card's own 440 by 614.
    float getScale() const noexcept;
    void setScale (float scale);
    float getShownGainReduction() const noexcept { return shownGainReduction; }

private:
    void followPointer (const juce::MouseEvent& e);

    VuFeed ownFeed;
    void askForName (const MenuEntry& entry);
    void openWindow (std::unique_ptr<juce::AlertWindow> window, std::function<void (int)> then);

    std::unique_ptr<CardMenuLook> menuLook;
    std::unique_ptr<juce::AlertWindow> window;   // a name prompt or a message; at most one at a time
    bool keepingScale = false;
    VuFeed* feed = nullptr;
    CardSurface surface;
    float shownGainReduction = 0.0f;
    float lastShownValue = 1.0e9f;
    int ticks = 0;
    juce::String lastHeadline;
    juce::String lastTypeLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardEditor)
};

} // namespace cardui
