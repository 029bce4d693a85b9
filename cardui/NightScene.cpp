/*
 * Paints the night scene back to front, so each layer covers the ones before it: sky and a radial
 * fade, stars, aurora blades, the moon with its glow, shading, ink and glint, the dark ground, and
 * finally sparkles on top. paintFixings draws each screw as a ring with a hole, shaded and inked
 * the same way as the moon.
 */
#include "cardui/NightScene.h"

#include "cardui/MeterInk.h"
#include "cardui/Moon.h"
#include "cardui/SceneParts.h"

namespace cardui
{

void NightScene::paint (juce::Graphics& g, const Geo& geo) const
{
    using scene::at;
    const auto& b = geo.bounds;
    const auto w = b.getWidth(), h = b.getHeight();

    scene::fillSky (g, geo, juce::Colour (0xff0c0a14), juce::Colour (0xff050409));

    // The radial fade is centred on the housing with a radius of 0.6 of the view's width.
    g.setGradientFill (scene::radialFade (juce::Colour (0xff2a1a4a), 0.7f, geo.housing.getCentre(), 0.6f * w));
    g.fillRect (b);

    // Each star is a filled circle of its own radius and alpha.
    for (const auto& star : scene::nightStars (geo))
    {
        g.setColour (juce::Colour (0xffe9e4ff).withAlpha (star.alpha));
        g.fillEllipse (star.centre.x - star.radius, star.centre.y - star.radius, 2.0f * star.radius, 2.0f * star.radius);
    }

    // Ribbons of aurora: two rise from below the view, two hang from above it, one arches low.
    blade (g, at (geo, 0.7f, 1.45f), 1.3f * h, -58.0f, -8.0f, 13.0f, 0.0f);
    // Arc radii scale with the view's height while thicknesses stay fixed, and each blade passes
    // its own phase to the gradient.
    blade (g, at (geo, 0.66f, 1.5f), 1.16f * h, -60.0f, -30.0f, 6.0f, 0.35f);
    blade (g, at (geo, 0.25f, -0.55f), 1.3f * h, 95.0f, 150.0f, 12.0f, 0.55f);
    blade (g, at (geo, 0.3f, -0.6f), 1.18f * h, 108.0f, 140.0f, 5.0f, 0.8f);
    blade (g, at (geo, 0.5f, 2.1f), 1.36f * h, -22.0f, 24.0f, 7.0f, 0.2f);

    // The moon's radius is 0.12 of the height and its glow reaches 2.1 radii: with h = 300, r = 36
    // and the glow radius is 75.6.
    const auto m = at (geo, 0.095f, 0.22f);
    const auto r = 0.12f * h;
    scene::fillGlow (g, juce::Colour (0xffffe27a), 0.28f, m, 2.1f * r);

    // The bite sits 0.43r to the right and 0.23r above the centre with radius 0.95r; with r = 36
    // its centre is about 17.5 away, the two circles cross and a crescent remains.
    const auto moon = moonPath (m, r, { m.x + 0.43f * r, m.y - 0.23f * r }, 0.95f * r);
    g.setColour (juce::Colour (0xfffff1a8));
    g.fillPath (moon);
    crescent (g, moon, -0.2f * r, -0.2f * r, juce::FillType (juce::Colour (0xffe9bf4c)));
    inkP (g, moon, 2.5f, 2.0f, 0.4f);

    juce::Path glint;
    // A short arc at 0.72 of the radius, stroked white, gives the moon its glint.
    glint.addCentredArc (m.x, m.y, 0.72f * r, 0.72f * r, 0.0f, -2.6179938f, -1.7453293f, true);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    g.strokePath (glint, juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The ground comes after the sky layers, so it covers them where they overlap, and before the
    // sparkles, so they stay on top.
    scene::paintDarkGround (g, geo);

    // The sparkles' phases are 2.7 apart, so no two inked outlines share a phase.
    sparkle (g, at (geo, 0.93f, 0.1f), 10.0f, juce::Colour (0xffffe27a), 0.0f);
    sparkle (g, at (geo, 0.8f, 0.3f), 6.0f, juce::Colour (0xff9ff0ff), 2.7f);
    sparkle (g, at (geo, 0.965f, 0.5f), 7.0f, juce::Colour (0xffffa6e6), 5.4f);
    sparkle (g, at (geo, 0.05f, 0.6f), 6.0f, juce::Colour (0xffc9adff), 8.1f);
    sparkle (g, at (geo, 0.28f, 0.04f), 6.0f, juce::Colour (0xffffe27a), 10.8f);
    sparkle (g, at (geo, 0.13f, 0.44f), 5.0f, juce::Colour (0xff9ff0ff), 13.5f);
}

// Two gold rings, open in the middle.
void NightScene::paintFixings (juce::Graphics& g, const Geo& geo, float screwY) const
{
    const auto& w = geo.window;

    // One fixing sits 17 units inside each side edge of the dial window.
    for (const auto cx : { w.getX() + 17.0f, w.getRight() - 17.0f })
    {
        juce::Path ring;
        ring.addEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre ({ cx, screwY }));
        ring.addEllipse (juce::Rectangle<float> (6.4f, 6.4f).withCentre ({ cx, screwY }));
        // With even-odd filling, the 6.4-wide circle inside the 13-wide one becomes a hole,
        // leaving a ring.
        ring.setUsingNonZeroWinding (false);
        g.setColour (juce::Colour (0xffffd23f));
        g.fillPath (ring);
        crescent (g, ring, -1.5f, -1.5f, juce::FillType (juce::Colour (0xffd9a514)));
        // The ring's x doubles as the ink phase, so the two rings get different phases.
        inkP (g, ring, 1.4f, cx, 0.1f);
    }
}

} // namespace cardui
