#pragma once

#include "cardui/CardDescription.h"
#include "cardui/CardMenu.h"
#include "cardui/CardSurface.h"
#include "cardui/CardTurn.h"
#include "cardui/TurnPicture.h"
#include "cardui/VuFeed.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace cardui
{

// The plug-in window: one card surface, scaled uniformly to the window's width and kept at the card's
// proportions between 0.75 and 2 times its size. It follows the pointer for the foil and glare, and a
// 60 Hz timer moves the needle and refreshes the header value and type line, repainting only what
// changed; it also drives the turn of a card with a back.
//
// The card takes the keyboard only once it is clicked or tabbed into, and hands back every key it has
// no use for, so the host keeps its own. Tab and Shift+Tab go through the controls of the side shown,
// T turns the card over, Shift+F10 opens its menu and Escape gives the keys back.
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
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    void timerCallback() override;

    CardSurface& getSurface() noexcept { return surface; }

    // The card's menu: what the product describes, after the kit's own entry that turns a card with a
    // back; opened at the pointer by a right-click on the card outside its rows and slots, or beside
    // the given component from the keyboard.
    std::vector<MenuEntry> menuEntries();
    void showMenu (juce::Component* besides = nullptr);
    bool opensMenu (const juce::MouseEvent& e) const;
    void choose (const MenuEntry& entry);
    // Says something to the user in a small window drawn like the card's menu.
    void tell (const juce::String& title, const juce::String& message);

    // 1 is the card's own 440 by 614.
    float getScale() const noexcept;
    void setScale (float scale);
    float getShownGainReduction() const noexcept { return shownGainReduction; }

    // Starts turning a card with a back over; the timer carries the turn. Turned from the keyboard,
    // the keys go on to the first control of the side that comes into view.
    void turnOver (bool fromKeys = false);
    const CardTurn& getTurn() const noexcept { return turn; }

private:
    void followPointer (const juce::MouseEvent& e);
    void placeCard();
    void stepTurn();
    bool moveFocus (bool forward);
    juce::Component* focusedControl() const;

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
    juce::String lastNote;
    CardTurn turn;
    TurnPicture* turnPicture = nullptr;   // owned by the surface while the card turns
    bool turnedFromKeys = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardEditor)
};

} // namespace cardui
