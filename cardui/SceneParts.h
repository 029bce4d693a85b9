#pragma once

#include "cardui/VuView.h"

#include <array>

// Pieces the meter's scenes share: placing points by fractions of the view, glows, the dark ground,
// and the seeded scatter of stars and rain.
namespace cardui::scene
{

// The point a fraction (u, v) of the way across and down the view's bounds.
inline juce::Point<float> at (const VuView::Geo& geo, float u, float v) noexcept
{
    const auto& b = geo.bounds;
    return { b.getX() + u * b.getWidth(), b.getY() + v * b.getHeight() };
}

// A radial gradient from `colour` at `alpha` at centre to transparent `radius` to the right.
juce::ColourGradient radialFade (juce::Colour colour, float alpha, juce::Point<float> centre, float radius);

// Fills the circle of `radius` around centre with a radial fade of `colour`.
void fillGlow (juce::Graphics& g, juce::Colour colour, float alpha, juce::Point<float> centre, float radius);

// Fills the view's bounds top to bottom with a plain two-colour sky.
void fillSky (juce::Graphics& g, const VuView::Geo& geo, juce::Colour top, juce::Colour bottom);

// The night and storm ground: a low dark rise along groundY filling everything below it.
juce::Path darkGround (const VuView::Geo& geo);

// Fills the dark ground and lays a holographic rim along its top.
void paintDarkGround (juce::Graphics& g, const VuView::Geo& geo);

struct Star
{
    juce::Point<float> centre;
    float radius = 0.0f;
    float alpha = 0.0f;
};

// The night's forty stars, drawn from a fixed seed: always the same sky for the same view.
std::array<Star, 40> nightStars (const VuView::Geo& geo);

struct RainStreak
{
    juce::Line<float> line;
    float alpha = 0.0f;
};

// The storm's seventy rain streaks, drawn from a fixed seed.
std::array<RainStreak, 70> stormRain (const VuView::Geo& geo);

} // namespace cardui::scene
