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
}

} // namespace cardui
