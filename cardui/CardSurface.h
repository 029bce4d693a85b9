#pragma once

#include "cardui/CardDescription.h"
#include "cardui/ParamRow.h"
#include "cardui/Slot.h"
#include "cardui/TurnLine.h"
#include "cardui/VuFeed.h"
#include "cardui/VuView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace cardui
{

// The card itself, always 440 by 614 card units: frame, body, rainbow foil with sparkles, header with
// the gain-reduction read-out, the art window with the meter, the type line, the parameter rows and
// switch slots, credits and flavour text, and a glare over everything. A card with a back has its own
// rows and slots there, drawn in the same frame and colours; only the side shown has its controls on
// screen. The editor scales it to the window with a transform and tells it where the pointer is, so the
// foil and glare can follow it.
class CardSurface : public juce::Component
{
public:
    struct Sparkle
    {
        float x = 0.0f;
        float y = 0.0f;
        float size = 0.0f;
    };

    // The feed must outlive the card: the meter reads it on every paint.
    CardSurface (juce::AudioProcessor& processor, CardSpec spec, VuFeed& feed);
    ~CardSurface() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    // The rainbow foil and sparkles across the body; called clipped to it.
    void paintFoil (juce::Graphics& g, juce::Rectangle<float> area);

    // Rarity tab, title, energy disc and the header value with its unit.
    void paintHeader (juce::Graphics& g);

    // Edge, frame, body with its grain and foil: what both sides share.
    void paintBody (juce::Graphics& g);

    // Everything on the back above the body, in painting order.
    void paintBack (juce::Graphics& g);

    // Shows one side: its controls come on screen, the other side's go away (no clicks, no focus).
    void showSide (bool back);
    bool showsBack() const noexcept { return backShown; }

    // The controls of the side shown, in reading order: rows top to bottom, then slots left to right,
    // then the line that turns the back over.
    std::vector<juce::Component*> focusOrder() const;

    // The box on the back whose text changes while the card is open.
    juce::Rectangle<int> backNoteArea() const noexcept { return noteArea; }

    // The header value's text: the smoothed gain change in dB shown as a positive reduction with one
    // decimal, 0.0 within 0.05 of zero.
    static juce::String gainReductionText (float gainDb);

    // The component in the art window: the product's own art if it made one, else the meter.
    juce::Component& artComponent() noexcept;

    std::function<float()> headlineValue;   // the header value when the card has no headline of its own
    VuView meter;
    CardSpec spec;
    juce::OwnedArray<ParamRow> rows;
    juce::OwnedArray<Slot> slots;
    juce::OwnedArray<ParamRow> backRows;
    juce::OwnedArray<Slot> backSlots;
    std::unique_ptr<TurnLine> turnLine;   // only on a card with a back
    std::vector<Sparkle> sparkles;
    std::unique_ptr<juce::Component> art;
    juce::Point<float> pointer;             // last pointer position over the card, in card units
    bool pointerInside = false;

    // Where the fixed light falls while the pointer is away: 28 % across and 18 % down the card.
    static constexpr float restingLightX = 123.2f;
    static constexpr float restingLightY = 110.52f;

private:
    void layOutBack();
    // The rules above and below the slots and between them.
    void paintSlotBand (juce::Graphics& g, const juce::OwnedArray<Slot>& band);
    // The illustrator and set lines at the foot of the card.
    void paintCredits (juce::Graphics& g);

    bool backShown = false;
    juce::Rectangle<int> noteArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardSurface)
};

} // namespace cardui
