/*
 * Paints the card in its own 440 by 614 units. The body comes first: the edge, the frame, the
 * optional grain and the foil. Then paint either hands over to paintBack, or draws the front's
 * header, art frame, type line, row rules, slot band, credits and flavour box. The child rows,
 * slots and art paint after paint, and paintOverChildren lays a soft glare over them. The foil,
 * the sparkles and the glare all centre on the pointer while pointerInside is set, and on
 * restingLightX/Y otherwise.
 */
#include "cardui/CardShapes.h"
#include "cardui/CardSurface.h"
#include "cardui/Lettering.h"

#include <cmath>

namespace cardui
{

namespace
{
    // Night and Storm get a brighter foil, with its hues cut into separate bands.
    bool hasStrongFoil (Energy energy) noexcept
    {
        return energy == Energy::Night || energy == Energy::Storm;
    }

    void paintArtWindow (juce::Graphics& g, const Theme& t)
    {
        // The shadow reaches 2.5 units below the gold frame and 0.5 to its right, so it reads as a
        // drop shadow.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (21.0f, 59.0f, 398.0f, 248.0f));

        juce::ColourGradient gold (t.artFrameFrom, 26.0f, 57.0f, t.artFrameTo, 414.0f, 305.0f, false);
        gold.addColour (0.5, t.artFrameFrom.brighter (0.3f));
        g.setGradientFill (gold);
        g.fillRect (juce::Rectangle<float> (21.5f, 57.5f, 397.0f, 247.0f));

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The dark line runs on half units around the art area (26, 62, 388 by 238) that
        // CardSurface::resized gives the art component.
        g.drawRect (juce::Rectangle<float> (25.5f, 61.5f, 389.0f, 239.0f), 1.0f);
    }

    void paintTypeLine (juce::Graphics& g, const CardSpec& spec)
    {
        // The banner sits at 309, just under the art frame. Without a typeLine callback, only the
        // number and three spaces are drawn.
        paintBanner (g, spec.theme, 309.0f, spec.number + "   " + (spec.typeLine ? spec.typeLine() : juce::String()));
    }
} // namespace

juce::String CardSurface::gainReductionText (float gainDb)
{
    // The sign is flipped and one decimal kept, so a gain of -3.24 dB reads 3.2. Magnitudes under
    // 0.05 are forced to 0, so a value that would round to zero never shows a sign.
    return juce::String (std::abs (gainDb) < 0.05f ? 0.0f : -gainDb, 1);
}

void CardSurface::paintBody (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto& t = spec.theme;

    g.setColour (t.edge);
    // Three layers are drawn: the edge at radius 18, the frame gradient inset 1.5, and the body
    // inset 11 at radius 9.
    g.fillRoundedRectangle (bounds, 18.0f);

    g.setGradientFill (juce::ColourGradient (t.frame.brighter (0.25f), 0.0f, 0.0f, t.frame.darker (0.15f), 440.0f, 614.0f, false));
    g.fillRoundedRectangle (bounds.reduced (1.5f), 17.0f);

    const auto bodyArea = bounds.reduced (11.0f);
    juce::Path body;
    body.addRoundedRectangle (bodyArea, 9.0f);
    g.setGradientFill (juce::ColourGradient (t.bodyTop, 0.0f, bodyArea.getY(), t.bodyBottom, 0.0f, bodyArea.getBottom(), false));
    g.fillPath (body);

    // The clip keeps the grain and the foil inside the rounded body. restoreState drops it before
    // the outline is stroked.
    g.saveState();
    g.reduceClipRegion (body);

    if (spec.grain)
    {
        // Fine hairlines from a fixed seed: the same texture on every paint, no image to keep.
        juce::Random random (3);

        for (int i = 0; i < 420; ++i)
        {
            const auto position = random.nextFloat();
            const auto white = random.nextBool();
            // Each hairline gets an alpha between 0.035 and 0.065. Its random 0–1 position is
            // stretched over the body's height.
            const auto alpha = random.nextFloat() * 0.03f + 0.035f;
            g.setColour ((white ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            g.drawHorizontalLine ((int) (position * bodyArea.getHeight() + bodyArea.getY()), bodyArea.getX(), bodyArea.getRight());
        }
    }

    paintFoil (g, bodyArea);
    g.restoreState();

    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.strokePath (body, juce::PathStrokeType (1.0f));
}

void CardSurface::paint (juce::Graphics& g)
{
    paintBody (g);

    // The back keeps the body and foil, and paintBack draws everything else.
    if (backShown)
    {
        paintBack (g);
        return;
    }

    const auto& t = spec.theme;

    paintHeader (g);
    paintArtWindow (g, t);
    paintTypeLine (g, spec);

    g.setColour (t.rule);

    // Starting at 1 puts a rule on top of every row but the first, so three rows get two rules.
    for (int i = 1; i < rows.size(); ++i)
        g.drawHorizontalLine (rows[i]->getY(), 36.0f, 404.0f);

    paintSlotBand (g, slots);
    paintCredits (g);

    g.setColour (t.rule);
    g.drawRoundedRectangle (juce::Rectangle<float> (173.0f, 581.0f, 244.0f, 24.0f), 3.0f, 0.8f);

    g.setColour (t.text.withAlpha (0.85f));
    g.setFont (gill (9.4f, "Italic"));
    g.drawFittedText (spec.flavour, juce::Rectangle<int> (176, 582, 238, 22), juce::Justification::centredLeft, 2, 1.0f);
}

void CardSurface::paintSlotBand (juce::Graphics& g, const juce::OwnedArray<Slot>& band)
{
    g.setColour (spec.theme.rule.withMultipliedAlpha (1.6f));
    // These two lines frame the slots, which are laid out at y 548 and 26 high. The dividers start
    // at the second slot, so they fall only between slots.
    g.drawHorizontalLine (544, 24.0f, 416.0f);
    g.drawHorizontalLine (578, 24.0f, 416.0f);

    for (int i = 1; i < band.size(); ++i)
        g.drawVerticalLine (band[i]->getX(), 551.0f, 571.0f);
}

void CardSurface::paintCredits (juce::Graphics& g)
{
    g.setColour (spec.theme.textDim);
    g.setFont (gill (9.5f, "SemiBold"));
    g.drawText (spec.illustrator, juce::Rectangle<float> (26.0f, 582.0f, 150.0f, 11.0f), juce::Justification::centredLeft, true);
    g.setFont (gill (9.5f, "Regular"));
    g.drawText (spec.setCode + juce::String::fromUTF8 ("  \xe2\x97\x86"), juce::Rectangle<float> (26.0f, 593.0f, 150.0f, 11.0f),
                juce::Justification::centredLeft, true);
}

void CardSurface::paintHeader (juce::Graphics& g)
{
    const auto& t = spec.theme;

    // The small slanted tab at the top left carries the rarity.
    juce::ColourGradient tabFill (t.bannerFrom.brighter (0.2f), 22.0f, 0.0f, t.bannerTo, 74.0f, 0.0f, false);
    g.setGradientFill (tabFill);
    g.fillPath (polygon ({ { 22.0f, 16.0f }, { 74.0f, 16.0f }, { 68.0f, 30.0f }, { 22.0f, 30.0f } }));

    g.setColour (t.bannerText);
    g.setFont (gill (10.5f, "Bold Italic"));
    g.drawText (spec.rarity, juce::Rectangle<float> (22.0f, 16.0f, 46.0f, 14.0f), juce::Justification::centred, true);

    g.setColour (t.text);
    g.setFont (gill (31.0f, "Bold"));
    g.drawText (spec.name, juce::Rectangle<float> (24.0f, 26.0f, 250.0f, 34.0f), juce::Justification::centredLeft, true);

    drawEnergy (g, { 406.0f, 42.0f }, 14.0f, spec.energy);

    juce::String valueText;
    juce::String unit;

    // A headline callback wins. Otherwise the header shows gain reduction from headlineValue (0
    // when it is unset) with the unit GR.
    if (spec.headline)
    {
        const auto headline = spec.headline();
        valueText = headline.first;
        unit = headline.second;
    }
    else
    {
        valueText = gainReductionText (headlineValue ? headlineValue() : 0.0f);
        unit = "GR";
    }

    const auto valueFont = gill (32.0f, "Bold");
    const auto unitFont = gill (12.5f, "Bold");
    g.setColour (t.text);
    g.setFont (valueFont);
    g.drawText (valueText, juce::Rectangle<float> (276.0f, 24.0f, 110.0f, 36.0f), juce::Justification::centredRight, true);

    // The unit sits 3 left of the value, bottom-aligned, and keeps a box at least 27 wide.
    const auto valueWidth = juce::GlyphArrangement::getStringBounds (valueFont, valueText).getWidth();
    // The value is right-aligned to x 386. With a value 60 wide and the 27-unit minimum box, the
    // unit starts at 386 - 60 - 3 - 27 = 296.
    const auto unitWidth = juce::jmax (juce::GlyphArrangement::getStringBounds (unitFont, unit).getWidth() + 2.0f, 27.0f);
    g.setFont (unitFont);
    g.drawText (unit, juce::Rectangle<float> (386.0f - valueWidth - 3.0f - unitWidth, 37.0f, unitWidth, 16.0f),
                juce::Justification::bottomRight, true);
}

void CardSurface::paintFoil (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto light = pointerInside ? pointer : juce::Point<float> (restingLightX, restingLightY);
    // At the card's centre (220, 307) the shift is 0. At the middle of the right edge (440, 307)
    // it is 130, and at the bottom-right corner it is 130 + 60 = 190.
    const auto shift = (light.x / 440.0f - 0.5f) * 260.0f + (light.y / 614.0f - 0.5f) * 120.0f;
    const auto strong = hasStrongFoil (spec.energy);
    const auto alpha = strong ? 0.15f : 0.13f;

    const juce::uint32 hues[] { 0xffff6fa8, 0xffffd36b, 0xff7cffb2, 0xff6fd3ff, 0xffb58cff, 0xffff6fa8, 0xffffd36b, 0xff7cffb2 };

    // Both ends are transparent, 200 units beyond the body and moved by shift, so the coloured
    // stops slide across the card as the light moves.
    juce::ColourGradient rainbow (juce::Colour (0x00ffffff), area.getX() - 200.0f + shift, area.getY(),
                                  juce::Colour (0x00ffffff), area.getRight() + 200.0f + shift, area.getBottom(), false);

    // Stops fall at 0.06, 0.185 and so on up to 0.935.
    for (int i = 0; i < 8; ++i)
        rainbow.addColour (0.06 + 0.125 * i, juce::Colour (hues[i]).withAlpha (alpha));

    // The strong foil fades each hue out before the next: separate bands instead of a soft rainbow.
    if (strong)
        for (int i = 0; i < 8; ++i)
            rainbow.addColour (0.12 + 0.125 * i, juce::Colour (hues[i]).withAlpha (0.0f));

    g.setGradientFill (rainbow);
    g.fillRect (area);

    const auto reach = pointerInside ? 0.85f : 0.4f;

    for (const auto& s : sparkles)
    {
        const auto distance = std::hypot (s.x - light.x, s.y - light.y);
        // Brightness falls linearly to nothing 190 units from the light, then is scaled by reach.
        // At 95 units away this gives 0.425 under the pointer and 0.2 at rest. Anything at 0.01 or
        // below is skipped.
        const auto k = juce::jlimit (0.0f, 1.0f, 1.0f - distance / 190.0f) * reach;

        if (k > 0.01f)
        {
            juce::Path star;
            // Each sparkle is a four-pointed star, with an inner radius of 0.25 times its size and
            // an outer radius of 1.6 times.
            star.addStar ({ s.x, s.y }, 4, 0.25f * s.size, 1.6f * s.size, 0.0f);
            g.setColour (juce::Colours::white.withAlpha (k));
            g.fillPath (star);
        }
    }
}

void CardSurface::paintOverChildren (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path card;
    // The glare is clipped to the frame's rounded outline, so it never covers the corners outside
    // the card.
    card.addRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 17.0f);
    g.reduceClipRegion (card);

    const auto centre = pointerInside ? pointer : juce::Point<float> (restingLightX, restingLightY);
    const auto alpha = pointerInside ? 0.13f : 0.07f;
    // The radial fade ends at about 325 units from the centre (230 times the square root of 2).
    // The glare is brighter under the pointer (0.13) than at rest (0.07).
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (alpha), centre,
                                             juce::Colours::white.withAlpha (0.0f), centre + juce::Point<float> (230.0f, 230.0f), true));
    g.fillAll();
}

} // namespace cardui
