#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace cardui
{

// A card's type. It picks the disc drawn in the header and in row costs, the meter face and the foil.
// Stored as a 32-bit int so that any value survives; values outside 0 to 6 draw a plain disc and
// otherwise behave like Neutral.
enum class Energy : std::int32_t
{
    Neutral = 0,
    Steel = 1,
    Night = 2,
    Fire = 3,
    Water = 4,
    Storm = 5,
    Mind = 6
};

// The card's colours. Fields left transparent here must be set by the product that uses them.
struct Theme
{
    juce::Colour frame { 0xffd4d7db };
    juce::Colour edge { 0xff8d9299 };
    juce::Colour bodyTop;
    juce::Colour bodyBottom;
    juce::Colour text;
    juce::Colour textDim;
    juce::Colour rule;
    juce::Colour hover;
    juce::Colour artFrameFrom { 0xffe9d38a };
    juce::Colour artFrameTo { 0xff9c7a2c };
    juce::Colour bannerFrom;
    juce::Colour bannerTo;
    juce::Colour bannerText;
    juce::Colour switchFill;
    juce::Colour switchText;
    juce::Colour switchFillOn;
    juce::Colour switchTextOn;
    juce::Colour abilityBadge { 0xffc8102e };
    juce::Colour abilityText { 0xffb3242e };
};

// One parameter row. Choices carry the parameter's normalised value (0 to 1).
struct RowSpec
{
    juce::String paramId;
    juce::String name;
    juce::String description;
    juce::String suffix;
    std::vector<Energy> cost;
    bool ability = false;
    std::vector<std::pair<juce::String, float>> choices;
    std::function<juce::String (float)> format;
    std::function<float (const juce::String&)> parse;   // below 0 rejects the text, above 1 means 1
    std::function<juce::String()> dynamicName;
    std::function<juce::String()> dynamicDescription;
    juce::String watchParamId;
};

// One switch in the slot band. A click moves to the next choice, wrapping to the first.
struct SlotSpec
{
    juce::String label;
    juce::String paramId;
    std::vector<std::pair<juce::String, float>> choices;
    std::function<void (float)> onChange;
    bool neverLit = false;   // for choices that are modes rather than on and off: the pill never lights
};

// One line of the menu a right-click on the card opens. The product says what is there; the kit draws
// it in the card's lettering and colours and calls choose when it is picked.
struct MenuEntry
{
    enum class Kind
    {
        action,      // a line to pick
        heading,     // a title over the lines below it
        separator,   // a rule between groups
        submenu      // a line that opens children
    };

    Kind kind = Kind::action;
    juce::String text;
    bool ticked = false;
    bool enabled = true;
    // What picking it does; a failure is told to the user in the card's look.
    std::function<juce::Result()> choose;
    std::vector<MenuEntry> children;
    // Above 0: picking it sets the card to this size (1 is 440 by 614), and it is ticked while the card
    // is at that size. The kit does the resizing, so the product only names the sizes it offers.
    float cardScale = 0.0f;
    // Set: picking it first asks for a name in the card's look, starting from suggestedName, and hands
    // the name on; a failure is told the same way.
    std::function<juce::Result (const juce::String&)> named;
    juce::String suggestedName;
};

// The other side of the card: a title, a caption in a banner under it, more rows and slots, and one
// live line of text in a box under the rows. A card whose back names no title, row or slot has no back.
struct CardBack
{
    juce::String title;
    juce::String caption;
    std::vector<RowSpec> rows;
    std::vector<SlotSpec> slots;
    juce::String noteHeading;                   // small caps over the live line
    std::function<juce::String()> note;         // asked for on every paint and every fourth timer tick
    juce::String turnText { "Turn over" };      // the line that turns the card back, and the menu entry

    bool exists() const { return title.isNotEmpty() || ! rows.empty() || ! slots.empty(); }
};

// Everything a product says about its card. It is moved from the product into the editor and on into
// the card surface, which keeps it for the card's whole life; nobody copies it.
struct CardSpec
{
    Theme theme;
    Energy energy = Energy::Neutral;
    bool grain = false;
    juce::String rarity;
    juce::String name;
    juce::String number;
    juce::String flavour;
    juce::String illustrator;
    juce::String setCode;
    std::function<juce::String()> typeLine;
    std::vector<RowSpec> rows;
    std::vector<SlotSpec> slots;
    std::function<std::unique_ptr<juce::Component>()> makeArt;
    std::function<std::pair<juce::String, juce::String>()> headline;
    // The entries of the card's menu, asked for each time it opens; empty: a right-click does nothing.
    std::function<std::vector<MenuEntry>()> menu;
    // The size the card opens at (1 is 440 by 614), and where to keep a size the user chose, so the
    // card reopens at it. Empty: it opens at 1 and keeps nothing.
    std::function<float()> openingScale;
    std::function<void (float)> keepScale;
    // Left empty, the card has one side.
    CardBack back;
};

} // namespace cardui
