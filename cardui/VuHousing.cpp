#include "cardui/MeterInk.h"
#include "cardui/MeterScene.h"
#include "cardui/VuView.h"

namespace cardui
{

namespace
{
    juce::PathStrokeType roundStroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }
} // namespace

void VuView::paintStatic (juce::Graphics& g, bool active, MeterMode mode) const
{
    const auto geo = Geo::from (getLocalBounds());

    scene().paint (g, geo);
    paintHousing (g, geo);
    paintDial (g, geo, active, mode);
}

void VuView::paintHousing (juce::Graphics& g, const Geo& geo) const
{
    const auto& h = geo.housing;
    const auto& world = scene();
    const auto colours = world.housingColours();
    const auto edge = colours.edge;

    // A soft shadow on the ground, thrown a little to the right.
    g.setColour (colours.dropShadow);
    g.fillEllipse (juce::Rectangle<float> (1.04f * h.getWidth(), 14.0f)
                       .withCentre ({ h.getX() + 0.5f * h.getWidth() + 6.0f, geo.groundY + 3.0f }));

    // Two stubby feet that stick out 6 below the case.
    const float footLefts[] { h.getX() + 0.22f * h.getWidth() - 17.0f, h.getX() + 0.78f * h.getWidth() - 17.0f };
    const float footPhases[] { 2.86f, 10.14f };

    for (int i = 0; i < 2; ++i)
    {
        juce::Path foot;
        foot.addRoundedRectangle (footLefts[i], h.getBottom() - 8.0f, 34.0f, 14.0f, 7.0f);
        g.setColour (edge);
        g.fillPath (foot);
        crescent (g, foot, -3.0f, -3.0f, juce::FillType (edge.darker (0.35f)));
        inkP (g, foot, 2.4f, footPhases[i], 0.3f);
    }

    juce::Path housing;
    housing.addRoundedRectangle (h, 24.0f);
    g.setColour (colours.fill);
    g.fillPath (housing);
    crescent (g, housing, -7.0f, -7.0f, juce::FillType (edge));

    // The dark cases catch a thin rainbow along their top and left edges.
    if (world.isDark())
        crescent (g, housing, 3.0f, 3.0f,
                  juce::FillType (holo (h.getTopLeft(), h.getBottomRight(), 0.85f, false, 0.1f)));

    // A gloss line following the case's top-left corner, 6.5 inside its outline.
    juce::Path highlight;
    highlight.startNewSubPath (h.getX() + 6.5f, h.getY() + 54.0f);
    highlight.lineTo (h.getX() + 6.5f, h.getY() + 24.0f);
    highlight.addCentredArc (h.getX() + 24.0f, h.getY() + 24.0f, 17.5f, 17.5f, 0.0f,
                             -juce::MathConstants<float>::halfPi, 0.0f, false);
    highlight.lineTo (h.getX() + 78.0f, h.getY() + 6.5f);
    g.setColour (colours.highlight);
    g.strokePath (highlight, roundStroke (3.2f));

    // Halfway between the window's and the case's bottom edges.
    world.paintFixings (g, geo, (h.getBottom() + geo.window.getBottom()) * 0.5f);

    inkP (g, housing, 3.2f, 1.0f, 0.6f);
}

} // namespace cardui
