/*
 * Builds one component that lays the kit's rows and slots out in a fixed grid, each with a
 * caption, so one snapshot can show them in several states. The constructor looks up the card's
 * own rows and slots by parameter id and adds hand-made specs for states the card lacks. It passes
 * each one to addRow or addSlot, which position the control, give ownership to items and record
 * where its caption goes. Rows stack down from y 16 in steps of 48, and slots sit in a two-line,
 * three-column band below them. paint draws the background, the outlines and the captions, and the
 * children paint on top.
 */
#include "ControlSheet.h"

#include "cardui/Lettering.h"
#include "processor/ParameterIDs.h"

#include <stdexcept>

namespace
{
    using Choices = std::vector<std::pair<juce::String, float>>;

    // Builds a row spec the card does not have; each choice pairs a label with a normalised
    // parameter value, as Off 0, GR 0.5 and Out 1 do for the meter row.
    cardui::RowSpec row (const juce::String& id, const char* name, const char* description, std::vector<cardui::Energy> cost,
                         bool ability = false, Choices choices = {}, const char* suffix = "")
    {
        cardui::RowSpec spec;
        spec.paramId = id;
        spec.name = name;
        spec.description = description;
        spec.suffix = suffix;
        spec.cost = std::move (cost);
        spec.ability = ability;
        spec.choices = std::move (choices);
        return spec;
    }

    // Returns a reference into card.rows; an id the card lacks throws, so the constructor fails
    // unless the card has rows for peak reduction, gain, mix and comp/limit.
    const cardui::RowSpec& cardRow (const cardui::CardSpec& card, const juce::String& id)
    {
        for (const auto& r : card.rows)
            if (r.paramId == id)
                return r;

        throw std::runtime_error (("the card has no row for " + id).toStdString());
    }

    // Same lookup over card.slots; power, bypass and meter must all be present or construction
    // throws.
    const cardui::SlotSpec& cardSlot (const cardui::CardSpec& card, const juce::String& id)
    {
        for (const auto& s : card.slots)
            if (s.paramId == id)
                return s;

        throw std::runtime_error (("the card has no slot for " + id).toStdString());
    }

    constexpr int rowWidth = 400, rowHeight = 40, slotWidth = 132, slotHeight = 26;
    // Captions start 16 right of the 400-wide rows, at x 436, leaving 640 - 436 - 8 = 196 units
    // for each row caption.
    constexpr int margin = 20, captionX = margin + rowWidth + 16, sheetWidth = 640;
    // Eight rows from y 16 at 40 high with 8 gaps end at 392; the slot band starts 12 below the
    // running cursor of 400: 16 + 384 + 12 = 412.
    constexpr int slotBandY = 16 + 8 * (rowHeight + 8) + 12;
} // namespace

ControlSheet::ControlSheet (juce::AudioProcessor& processor, const cardui::CardSpec& card)
    : theme (card.theme)
{
    using cardui::Energy;
    namespace id = ParameterIDs;

    addRow (processor, cardRow (card, id::peakReduction), "continuous");
    addRow (processor, cardRow (card, id::gain), "continuous, hovered");
    // The raw pointer stays valid as items grows, because reallocation moves only the owning
    // unique_ptr and not the row.
    hoverRow = items.back().component.get();

    addRow (processor, cardRow (card, id::mix), "continuous, text box open");
    // The cast holds because addRow creates a ParamRow on each call; like hoverRow, the reference
    // is to the row itself and survives later push_backs.
    auto& typing = static_cast<cardui::ParamRow&> (*items.back().component);

    addRow (processor, cardRow (card, id::compLimit), "ability, stepping");
    addRow (processor, row (id::meter, "Meter", "What the needle shows.", { Energy::Steel }, false,
                            { { "Off", 0.0f }, { "GR", 0.5f }, { "Out", 1.0f } }),
            "stepping, three choices");
    addRow (processor, row (id::hfEmphasis, "Emphasis", "Five named settings in a menu.", { Energy::Fire, Energy::Water, Energy::Mind },
                            false, { { "Flat", 0.0f }, { "Low", 0.25f }, { "Mid", 0.5f }, { "High", 0.75f }, { "Max", 1.0f } }),
            "menu, five choices");
    addRow (processor, row (id::peakReduction, "Peak Reduction", "A description far too long for its box runs into the value "
                                                                  "column by forty units and then stops with an ellipsis.",
                            { Energy::Storm }, false, {}, " pts"),
            "suffix, long description");
    addRow (processor, row (id::mix, "Mix", "Ability row with a continuous value.", {}, true),
            "ability, continuous");

    // The lit and unlit captions depend on the processor's values when the sheet is built;
    // kit-sheet's main sets meter to 1 (Out) and emphasis to 0.5 first.
    addSlot (processor, cardSlot (card, id::power), "lit", 0, 0);
    addSlot (processor, cardSlot (card, id::bypass), "unlit", 1, 0);
    addSlot (processor, cardSlot (card, id::meter), "meter on Out: never lit", 2, 0);
    addSlot (processor, { "limit", id::compLimit, { { "Off", 0.0f }, { "On", 1.0f } }, {} }, "lit, hovered", 0, 1);
    hoverSlot = items.back().component.get();
    // An empty parameter id shows a slot with no parameter behind it.
    addSlot (processor, { "spare", "", { { "Off", 0.0f }, { "On", 1.0f } }, {} }, "no parameter", 1, 1);
    addSlot (processor, { "half", id::hfEmphasis, { { "Off", 0.0f }, { "Half", 0.5f } }, {} }, "exactly 0.5: unlit", 2, 1);

    // Height is the slot band plus two lines of slot and caption at 26 + 22 each and a 12 margin:
    // 412 + 96 + 12 = 520.
    setSize (sheetWidth, slotBandY + 2 * (slotHeight + 22) + 12);

    // Double-click the row as a person would, so the box opens through the row's own path.
    const auto centre = typing.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                        juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                        &typing, &typing, now, centre, now, 2, false);
    // Runs last, once every child is added and the sheet has its size.
    typing.mouseDoubleClick (doubleClick);
}

// Places the row at the running y, gives items the row and a caption area level with it, then
// moves nextRowY down 48.
void ControlSheet::addRow (juce::AudioProcessor& processor, const cardui::RowSpec& spec, const juce::String& caption)
{
    auto row = std::make_unique<cardui::ParamRow> (processor, spec, theme);
    row->setBounds (margin, nextRowY, rowWidth, rowHeight);
    addAndMakeVisible (*row);
    items.push_back ({ std::move (row), caption, { captionX, nextRowY, sheetWidth - captionX - 8, rowHeight } });
    nextRowY += rowHeight + 8;
}

// Slots use a grid instead of the running cursor: column c starts at 20 + 172c (20, 192, 364),
// line l at 412 + 48l, with a 162 by 16 caption strip just under the slot.
void ControlSheet::addSlot (juce::AudioProcessor& processor, const cardui::SlotSpec& spec, const juce::String& caption,
                            int column, int line)
{
    auto slot = std::make_unique<cardui::Slot> (processor, spec, theme);
    const auto x = margin + column * (slotWidth + 40);
    const auto y = slotBandY + line * (slotHeight + 22);
    slot->setBounds (x, y, slotWidth, slotHeight);
    addAndMakeVisible (*slot);
    items.push_back ({ std::move (slot), caption, { x, y + slotHeight, slotWidth + 30, 16 } });
}

void ControlSheet::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (theme.bodyTop, 0.0f, theme.bodyBottom, (float) getHeight()));
    g.fillAll();

    // Row outlines show the 400 by 40 boxes the rows draw into.
    g.setColour (theme.rule);
    // The loop covers slots too, so each 132 by 26 slot box is outlined as well.
    for (auto& item : items)
        g.drawRect (item.component->getBounds().toFloat(), 0.5f);

    g.setColour (theme.textDim);
    g.setFont (cardui::gill (11.5f, "Italic"));
    // The final true ends an overflowing caption with an ellipsis.
    for (auto& item : items)
        g.drawText (item.caption, item.captionArea, juce::Justification::centredLeft, true);
}
