#include "cardui/Lettering.h"
#include "cardui/MeterInk.h"
#include "cardui/VuView.h"

namespace cardui
{

namespace
{
    bool isDark (Energy energy) noexcept
    {
        return energy == Energy::Night || energy == Energy::Storm;
    }

    juce::Colour housingFill (Energy energy) noexcept
    {
        return isDark (energy) ? juce::Colour (0xff2c2936) : juce::Colour (0xffd7dcea);
    }

    juce::Colour housingEdge (Energy energy) noexcept
    {
        return isDark (energy) ? juce::Colour (0xff17151d) : juce::Colour (0xffa4aac4);
    }

    juce::Colour highlightColour (Energy energy) noexcept
    {
        return isDark (energy) ? juce::Colour (0xffc9adff).withAlpha (0.55f) : juce::Colours::white.withAlpha (0.9f);
    }

    juce::Colour dropShadowColour (Energy energy) noexcept
    {
        return isDark (energy) ? juce::Colour (0xff7a5cff).withAlpha (0.16f) : juce::Colours::black.withAlpha (0.14f);
    }

    juce::PathStrokeType roundStroke (float width)
    {
        return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }
} // namespace

void VuView::paintStatic (juce::Graphics& g, bool active, MeterMode mode) const
{
    const auto geo = Geo::from (getLocalBounds());

    if (energy == Energy::Night)
        paintNight (g, geo);
    else if (energy == Energy::Storm)
        paintStorm (g, geo);
    else
        paintSteel (g, geo);

    paintHousing (g, geo);
    paintDial (g, geo, active, mode);
}

void VuView::paintHousing (juce::Graphics& g, const Geo& geo) const
{
    const auto& h = geo.housing;
    const auto edge = housingEdge (energy);

    // A soft shadow on the ground, thrown a little to the right.
    g.setColour (dropShadowColour (energy));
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
    g.setColour (housingFill (energy));
    g.fillPath (housing);
    crescent (g, housing, -7.0f, -7.0f, juce::FillType (edge));

    // The dark cases catch a thin rainbow along their top and left edges.
    if (isDark (energy))
        crescent (g, housing, 3.0f, 3.0f,
                  juce::FillType (holo (h.getTopLeft(), h.getBottomRight(), 0.85f, false, 0.1f)));

    // A gloss line following the case's top-left corner, 6.5 inside its outline.
    juce::Path highlight;
    highlight.startNewSubPath (h.getX() + 6.5f, h.getY() + 54.0f);
    highlight.lineTo (h.getX() + 6.5f, h.getY() + 24.0f);
    highlight.addCentredArc (h.getX() + 24.0f, h.getY() + 24.0f, 17.5f, 17.5f, 0.0f,
                             -juce::MathConstants<float>::halfPi, 0.0f, false);
    highlight.lineTo (h.getX() + 78.0f, h.getY() + 6.5f);
    g.setColour (highlightColour (energy));
    g.strokePath (highlight, roundStroke (3.2f));

    paintScrews (g, geo);

    inkP (g, housing, 3.2f, 1.0f, 0.6f);
}

void VuView::paintScrews (juce::Graphics& g, const Geo& geo) const
{
    const auto& h = geo.housing;
    const auto& w = geo.window;
    const auto screwY = (h.getBottom() + w.getBottom()) * 0.5f;

    if (energy == Energy::Storm)
    {
        drawEnergy (g, { w.getX() + 17.0f, screwY }, 8.0f, Energy::Storm);
        drawEnergy (g, { w.getRight() - 17.0f, screwY }, 8.0f, Energy::Storm);
        return;
    }

    if (energy == Energy::Night)
    {
        for (const auto cx : { w.getX() + 17.0f, w.getRight() - 17.0f })
        {
            juce::Path ring;
            ring.addEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre ({ cx, screwY }));
            ring.addEllipse (juce::Rectangle<float> (6.4f, 6.4f).withCentre ({ cx, screwY }));
            ring.setUsingNonZeroWinding (false);
            g.setColour (juce::Colour (0xffffd23f));
            g.fillPath (ring);
            crescent (g, ring, -1.5f, -1.5f, juce::FillType (juce::Colour (0xffd9a514)));
            inkP (g, ring, 1.4f, cx, 0.1f);
        }

        return;
    }

    const auto edge = housingEdge (energy);

    for (const auto cx : { w.getX() + 14.0f, w.getRight() - 14.0f })
    {
        juce::Path head;
        head.addEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre ({ cx, screwY }));
        g.setColour (housingFill (energy).brighter (0.25f));
        g.fillPath (head);
        crescent (g, head, -1.5f, -1.5f, juce::FillType (edge));
        inkP (g, head, 1.6f, cx, 0.15f);
        g.setColour (inkColour());
        g.drawLine (cx - 2.6f, screwY + 1.2f, cx + 2.6f, screwY - 1.2f, 1.5f);
    }

    // Rosy cheeks either side of the dial.
    const auto middle = w.getX() + 0.5f * w.getWidth();

    for (const auto bx : { middle - 0.27f * w.getWidth(), middle + 0.27f * w.getWidth() })
    {
        g.setColour (juce::Colour (0xffff9fb8).withAlpha (0.9f));
        g.fillEllipse (juce::Rectangle<float> (30.0f, 10.0f).withCentre ({ bx, screwY }));
        g.setColour (juce::Colour (0xffe56f8f));

        for (const auto d : { -7.0f, 0.0f, 7.0f })
            g.drawLine (bx + d - 1.5f, screwY + 2.5f, bx + d + 1.5f, screwY - 2.5f, 1.4f);
    }
}

} // namespace cardui
