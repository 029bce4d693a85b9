#include "cardui/CardSurface.h"

namespace cardui
{

CardSurface::CardSurface (juce::AudioProcessor& processor, CardSpec cardSpec, VuFeed& feed)
    : spec (std::move (cardSpec))
{
    meter.needleSource = [&feed] { return feed.needle.load(); };
    meter.modeSource = [&feed] { return feed.mode.load(); };
    meter.activeSource = [&feed] { return feed.active.load(); };
    meter.energy = spec.energy;

    if (spec.makeArt)
        art = spec.makeArt();

    addAndMakeVisible (artComponent());

    for (const auto& rowSpec : spec.rows)
        addAndMakeVisible (rows.add (new ParamRow (processor, rowSpec, spec.theme)));

    for (const auto& slotSpec : spec.slots)
        addAndMakeVisible (slots.add (new Slot (processor, slotSpec, spec.theme)));

    // The back's controls wait out of sight until the card is turned.
    if (spec.back.exists())
    {
        for (const auto& rowSpec : spec.back.rows)
            addChildComponent (backRows.add (new ParamRow (processor, rowSpec, spec.theme)));

        for (const auto& slotSpec : spec.back.slots)
            addChildComponent (backSlots.add (new Slot (processor, slotSpec, spec.theme)));

        turnLine = std::make_unique<TurnLine> (spec.back.turnText, spec.theme);
        addChildComponent (*turnLine);
    }

    // A click on the card's background gives it the keys, for the keys that act on the whole card.
    setWantsKeyboardFocus (true);

    // The sparkle pattern depends on the card's name alone, so a card always glitters the same way.
    juce::Random random ((juce::int64) spec.name.hashCode());
    sparkles.reserve (70);

    for (int i = 0; i < 70; ++i)
    {
        Sparkle s;
        s.x = random.nextFloat() * 416.0f + 12.0f;
        s.y = random.nextFloat() * 590.0f + 12.0f;
        s.size = random.nextFloat() * 2.2f + 1.2f;
        sparkles.push_back (s);
    }

    setSize (440, 614);
}

CardSurface::~CardSurface() = default;

void CardSurface::showSide (bool back)
{
    if (back && ! spec.back.exists())
        return;

    backShown = back;
    artComponent().setVisible (! back);

    for (auto* c : rows)
        c->setVisible (! back);
    for (auto* c : slots)
        c->setVisible (! back);
    for (auto* c : backRows)
        c->setVisible (back);
    for (auto* c : backSlots)
        c->setVisible (back);
    if (turnLine != nullptr)
        turnLine->setVisible (back);

    repaint();
}

std::vector<juce::Component*> CardSurface::focusOrder() const
{
    std::vector<juce::Component*> order;
    const auto& shownRows = backShown ? backRows : rows;
    const auto& shownSlots = backShown ? backSlots : slots;

    for (auto* c : shownRows)
        order.push_back (c);
    for (auto* c : shownSlots)
        if (c->getWantsKeyboardFocus())
            order.push_back (c);
    if (backShown && turnLine != nullptr)
        order.push_back (turnLine.get());

    return order;
}

juce::Component& CardSurface::artComponent() noexcept
{
    if (art != nullptr)
        return *art;

    return meter;
}

void CardSurface::resized()
{
    artComponent().setBounds (26, 62, 388, 238);

    // Rows share the band from 340 to 540; a few rows get at most 60 units each and sit in its middle.
    const auto n = rows.size();

    if (n > 0)
    {
        const auto h = juce::jmin (200.0f / (float) juce::jmax (n, 1), 60.0f);
        auto y = (200.0f - (float) n * h) * 0.5f + 340.0f;

        for (auto* row : rows)
        {
            row->setBounds (20, juce::roundToInt (y), 400, juce::roundToInt (h));
            y += h;
        }
    }

    const auto m = slots.size();

    if (m > 0)
    {
        const auto w = 396.0f / (float) juce::jmax (m, 1);

        for (int i = 0; i < m; ++i)
            slots[i]->setBounds (juce::roundToInt ((float) i * w + 22.0f), 548, juce::roundToInt (w), 26);
    }

    layOutBack();
}

void CardSurface::layOutBack()
{
    if (! spec.back.exists())
        return;

    // Rows hang from under the caption, at most 60 units each; the live line's box follows them.
    const auto n = backRows.size();
    const auto h = juce::jmin (280.0f / (float) juce::jmax (n, 1), 60.0f);
    auto y = 100.0f;

    for (auto* row : backRows)
    {
        row->setBounds (20, juce::roundToInt (y), 400, juce::roundToInt (h));
        y += h;
    }

    noteArea = spec.back.note ? juce::Rectangle<int> (24, juce::roundToInt (y) + 12, 392, 52) : juce::Rectangle<int> (24, juce::roundToInt (y), 392, 0);

    const auto m = backSlots.size();
    const auto w = 396.0f / (float) juce::jmax (m, 1);

    for (int i = 0; i < m; ++i)
        backSlots[i]->setBounds (juce::roundToInt ((float) i * w + 22.0f), 548, juce::roundToInt (w), 26);

    turnLine->setBounds (309, 581, 108, 24);
}

} // namespace cardui
