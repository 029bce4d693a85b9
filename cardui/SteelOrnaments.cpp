/*
 * Draws SteelScene's three small ornaments: a bubble, a five-petal flower and a heart. Each
 * follows the same order: fill, then crescent shading from MeterInk, then an inkP outline whose
 * phase varies the line. Highlights go on last so no ink covers them.
 */
#include "cardui/SteelScene.h"

#include "cardui/MeterInk.h"

namespace cardui
{

void SteelScene::bubble (juce::Graphics& g, juce::Point<float> centre, float radius, float phase) const
{
    const auto r = radius;

    juce::Path circle;
    circle.addEllipse (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);

    g.setColour (juce::Colours::white.withAlpha (0.45f));
    g.fillPath (circle);
    crescent (g, circle, 2.0f, 2.0f, juce::FillType (juce::Colour (0xffc9f1ff).withAlpha (0.7f)));
    inkP (g, circle, 1.5f, phase, 0.15f);

    juce::Path glint;
    // In JUCE, angles run clockwise from 12 o'clock. From -1.25 to -0.35 rad is the upper-left
    // arc, inside the rim at 0.62 r.
    glint.addCentredArc (centre.x, centre.y, 0.62f * r, 0.62f * r, 0.0f, -1.25f, -0.35f, true);
    g.setColour (juce::Colours::white);
    // The glint never gets thinner than 1.4 px, however small the bubble.
    g.strokePath (glint, juce::PathStrokeType (juce::jmax (0.22f * r, 1.4f), juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

void SteelScene::flower (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, float phase) const
{
    const auto s = size;
    constexpr float twoPi = juce::MathConstants<float>::twoPi;

    juce::Path petals;
    for (int k = 0; k < 5; ++k)
    {
        // Petals sit 72 degrees apart at 0.62 s from the centre. The phase rotates the whole ring
        // as well as setting the ink.
        const auto c = pointOnCircle (centre, 0.62f * s, phase + (float) k * twoPi / 5.0f);
        petals.addEllipse (c.x - 0.5f * s, c.y - 0.5f * s, s, s);
    }

    g.setColour (colour);
    g.fillPath (petals);
    inkP (g, petals, 1.3f, phase, 0.12f);

    juce::Path middle;
    middle.addEllipse (centre.x - 0.34f * s, centre.y - 0.34f * s, 0.68f * s, 0.68f * s);
    g.setColour (juce::Colour (0xffffd35c));
    g.fillPath (middle);
    // The phase is offset by 1 so the middle's ink wavers differently from the petals'.
    inkP (g, middle, 1.1f, phase + 1.0f, 0.1f);
}

void SteelScene::heart (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, float phase) const
{
    const auto cx = centre.x, cy = centre.y, s = size;

    juce::Path outline;
    // Two mirrored cubics run from the bottom point up to the notch at cy - 0.45 s and back.
    outline.startNewSubPath (cx, cy + 0.9f * s);
    outline.cubicTo (cx - 1.5f * s, cy - 0.1f * s, cx - 0.9f * s, cy - 1.25f * s, cx, cy - 0.45f * s);
    outline.cubicTo (cx + 0.9f * s, cy - 1.25f * s, cx + 1.5f * s, cy - 0.1f * s, cx, cy + 0.9f * s);
    outline.closeSubPath();

    g.setColour (colour);
    g.fillPath (outline);
    crescent (g, outline, -0.2f * s, -0.2f * s, juce::FillType (colour.darker (0.18f)));
    inkP (g, outline, 1.6f, phase, 0.2f);

    g.setColour (juce::Colours::white.withAlpha (0.9f));
    // The highlight sits up and left of centre, clear of the crescent's shadow.
    g.fillEllipse (cx - 0.62f * s, cy - 0.55f * s, 0.34f * s, 0.26f * s);
}

} // namespace cardui
