#pragma once

#include "cardui/CardDescription.h"
#include "cardui/VuView.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace cardui
{

// A painted world for the meter to stand in. It paints the first layer of the meter's static image,
// the two fixings under the dial window, and says how dark it is, which decides the colours of the
// housing and of every hand-inked outline. The ink primitives live here because every scene draws
// with them, in its own ink.
class MeterScene
{
public:
    using Geo = VuView::Geo;

    // The housing's colours in this scene.
    struct HousingColours
    {
        juce::Colour fill;
        juce::Colour edge;          // feet, the case's sliver of shade, the screws' shade
        juce::Colour highlight;     // the gloss line along the case's top-left corner
        juce::Colour dropShadow;
    };

    virtual ~MeterScene() = default;

    // The landscape behind the meter, filling the view's bounds.
    virtual void paint (juce::Graphics& g, const Geo& geo) const = 0;

    // The pair of fixings at the foot of the dial window, centred on the height screwY.
    virtual void paintFixings (juce::Graphics& g, const Geo& geo, float screwY) const = 0;

    // Dark scenes get a dark housing with a rainbow sheen, and a blacker ink.
    virtual bool isDark() const noexcept = 0;

    HousingColours housingColours() const noexcept;

    // The colour every hand-inked outline of the meter is drawn in.
    juce::Colour inkColour() const noexcept;

    // Ink: strokes the hand-drawn copy of a path in the ink colour.
    void inkP (juce::Graphics& g, const juce::Path& path, float width, float phase, float amplitude) const;

    // A tapered holographic arc of light lying inside the circle of arcRadius around centre; degrees.
    void blade (juce::Graphics& g, juce::Point<float> centre, float arcRadius, float fromDeg, float toDeg,
                float thickness, float phase) const;

    // A four-pointed twinkle with an inked outline.
    void sparkle (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, float phase) const;
};

// The scene a card of this energy shows: Night and Storm have their own; every other energy, values
// outside the enum's range included, stands in the steel day.
std::unique_ptr<MeterScene> makeMeterScene (Energy energy);

} // namespace cardui
