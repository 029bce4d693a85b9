/*
 * Shared drawing helpers for the meter scenes, all laid out from a VuView::Geo's bounds and
 * groundY. A glow is a radial fade filled into a circle, and the sky is a vertical two-colour
 * fill. The dark ground is one path that other helpers both fill and rim. The star and rain
 * scatters come from fixed-seed generators, so each call with the same geometry returns identical
 * arrays.
 */
#include "cardui/SceneParts.h"

#include "cardui/MeterInk.h"

namespace cardui::scene
{

juce::ColourGradient radialFade (juce::Colour colour, float alpha, juce::Point<float> centre, float radius)
{
    // The second point sits radius to the right, so the fade reaches full transparency exactly at
    // radius in every direction.
    return juce::ColourGradient (colour.withAlpha (alpha), centre,
                                 colour.withAlpha (0.0f), { centre.x + radius, centre.y }, true);
}

void fillGlow (juce::Graphics& g, juce::Colour colour, float alpha, juce::Point<float> centre, float radius)
{
    g.setGradientFill (radialFade (colour, alpha, centre, radius));
    // The ellipse is the circle's bounding square, so the gradient's clear edge meets the circle's
    // edge.
    g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
}

void fillSky (juce::Graphics& g, const VuView::Geo& geo, juce::Colour top, juce::Colour bottom)
{
    const auto& b = geo.bounds;
    // Both points share x = 0, so the gradient varies only with y, from the top of the bounds to
    // the bottom.
    g.setGradientFill (juce::ColourGradient (top, 0.0f, b.getY(), bottom, 0.0f, b.getY() + b.getHeight(), false));
    g.fillRect (b);
}

juce::Path darkGround (const VuView::Geo& geo)
{
    const auto& b = geo.bounds;
    const auto x = b.getX(), w = b.getWidth(), gy = geo.groundY;

    juce::Path ground;
    // The path starts 10 px left of the bounds and ends 10 px past the right and below the bottom,
    // so no edge of the view shows a gap.
    ground.startNewSubPath (x - 10.0f, gy - 4.0f);
    ground.cubicTo (x + 0.2f * w, gy - 24.0f, x + 0.36f * w, gy - 6.0f, x + 0.5f * w, gy - 5.0f);
    ground.cubicTo (x + 0.66f * w, gy - 4.0f, x + 0.82f * w, gy - 18.0f, x + w + 10.0f, gy + 2.0f);
    ground.lineTo (x + w + 10.0f, b.getY() + b.getHeight() + 10.0f);
    ground.lineTo (x - 10.0f, b.getY() + b.getHeight() + 10.0f);
    ground.closeSubPath();
    return ground;
}

void paintDarkGround (juce::Graphics& g, const VuView::Geo& geo)
{
    const auto ground = darkGround (geo);
    g.setColour (juce::Colour (0xff08070c));
    g.fillPath (ground);

    const auto& b = geo.bounds;
    const auto rim = holo ({ b.getX(), geo.groundY }, { b.getX() + b.getWidth(), geo.groundY }, 0.95f, false, 0.3f);
    crescent (g, ground, 0.0f, 2.5f, juce::FillType (rim));
}

std::array<Star, 40> nightStars (const VuView::Geo& geo)
{
    const auto& b = geo.bounds;
    // The fixed seed makes every call give the same stars. The four draws per star must keep their
    // order, or each star would swap values with the next.
    juce::Random rng (11);
    std::array<Star, 40> stars;

    for (auto& star : stars)
    {
        const auto r1 = rng.nextFloat();
        const auto r2 = rng.nextFloat();
        const auto r3 = rng.nextFloat();
        const auto r4 = rng.nextFloat();
        // Radius spans 0.4 to 1.3 and alpha spans 0.25 to 0.75. For example, r1 = 0.5 gives a
        // radius of 0.85.
        star.radius = 0.4f + 0.9f * r1;
        star.alpha = 0.25f + 0.5f * r2;
        // Stars fill only the band from the top of the bounds down to groundY, never the ground.
        star.centre = { b.getX() + r3 * b.getWidth(), b.getY() + r4 * (geo.groundY - b.getY()) };
    }

    return stars;
}

std::array<RainStreak, 70> stormRain (const VuView::Geo& geo)
{
    const auto& b = geo.bounds;
    juce::Random rng (23);
    std::array<RainStreak, 70> rain;

    for (auto& streak : rain)
    {
        const auto r1 = rng.nextFloat();
        const auto r2 = rng.nextFloat();
        const auto r3 = rng.nextFloat();
        const auto r4 = rng.nextFloat();
        // x spans 20 px beyond each side, so the slanted streaks can enter across the edges.
        const auto x = b.getX() - 20.0f + r1 * (b.getWidth() + 40.0f);
        const auto y = b.getY() + r2 * (geo.groundY - b.getY());
        const auto length = 7.0f + 9.0f * r3;
        // Each streak leans left by 0.35 of its length. For example, r3 = 0.5 gives length 11.5,
        // ending 4.025 left of x and 11.5 below y.
        streak.line = { x, y, x - 0.35f * length, y + length };
        streak.alpha = 0.14f + 0.22f * r4;
    }

    return rain;
}

} // namespace cardui::scene
