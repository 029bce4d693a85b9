/*
 * Paints the static dial of the VU view. The face is cream, or dimmer when inactive, with a lamp
 * glow and the scale clipped to it and an inked outline on top. paintScale places every mark
 * through scaleAngle, so the ticks, numbers and red zone follow the same dB-to-angle map as the
 * needle.
 */
#include "cardui/Lettering.h"
#include "cardui/MeterInk.h"
#include "cardui/VuView.h"

namespace cardui
{

namespace
{
    // -2 gets a major tick but no number. Numbers are drawn without their sign, so -7 shows as 7.
    const double majorTicks[] { -20.0, -10.0, -7.0, -5.0, -3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0 };
    const double minorTicks[] { -15.0, -8.5, -6.0, -4.0, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5 };
    const double numbers[] { -20.0, -10.0, -7.0, -5.0, -3.0, -1.0, 0.0, 1.0, 2.0, 3.0 };

    const juce::Colour red { 0xffe2352b };

    // The two sign marks sit 0.14 radians beyond the scale's ends: (sin, cos) of that angle.
    constexpr float signSin = 0.8193663f;
    constexpr float signCos = 0.5732703f;

    // The red zone starts at 0 dB on the scale.
    constexpr float redZoneStart = 0.3411887f;

    // Draws a radial stroke along angle, from radius from out to radius to.
    void tick (juce::Graphics& g, juce::Point<float> pivot, float angle, float from, float to, float thickness)
    {
        g.drawLine ({ pointOnCircle (pivot, from, angle), pointOnCircle (pivot, to, angle) }, thickness);
    }
} // namespace

void VuView::paintDial (juce::Graphics& g, const Geo& geo, bool active, MeterMode mode) const
{
    const auto& w = geo.window;

    juce::Path dial;
    dial.addRoundedRectangle (w, 12.0f);
    g.setColour (active ? juce::Colour (0xfff6e8c2) : juce::Colour (0xffb7ae99));
    g.fillPath (dial);
    crescent (g, dial, 0.0f, 8.0f, juce::FillType (active ? juce::Colour (0xffe2cb93) : juce::Colour (0xff9f9682)));

    g.saveState();
    // The clip keeps the lamp and scale inside the rounded face. The state is restored before the
    // outline so its ink is not cut off at the edge.
    g.reduceClipRegion (dial);

    // The lamp behind the scale, rising from the dial's bottom edge.
    if (active)
    {
        g.setColour (juce::Colour (0xfffff7df));
        // The ellipse is centred on the window's bottom edge, so only its upper half shows inside
        // the clip: 0.78 of the window wide and 0.25 of it high.
        g.fillEllipse (juce::Rectangle<float> (0.78f * w.getWidth(), 0.5f * w.getHeight())
                           .withCentre ({ w.getX() + 0.5f * w.getWidth(), w.getBottom() }));
    }

    paintScale (g, geo, mode);
    g.restoreState();

    inkP (g, dial, 3.0f, 3.0f, 0.6f);
}

void VuView::paintScale (juce::Graphics& g, const Geo& geo, MeterMode mode) const
{
    const auto p = geo.pivot;
    const auto r = geo.radius;
    const auto ink = inkColour();

    juce::Path redArc;
    redArc.addCentredArc (p.x, p.y, r + 6.0f, r + 6.0f, 0.0f, redZoneStart, halfSweep, true);
    juce::Path redZone;
    // The arc is turned into a 7-wide outline so it can be filled red and then inked like a shape.
    juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (redZone, redArc, {}, 1.0f);
    g.setColour (red);
    g.fillPath (redZone);
    inkP (g, redZone, 1.5f, 8.0f, 0.2f);

    juce::Path arc;
    arc.addCentredArc (p.x, p.y, r, r, 0.0f, -halfSweep, halfSweep, true);
    inkP (g, arc, 2.6f, 6.0f, 0.35f);

    g.setColour (ink);

    // Ticks start 1 inside the arc so they join it; major ticks reach 10 beyond it and minor ticks
    // 5.5.
    for (const auto dB : majorTicks)
        tick (g, p, scaleAngle (dB), r - 1.0f, r + 10.0f, 2.6f);

    for (const auto dB : minorTicks)
        tick (g, p, scaleAngle (dB), r - 1.0f, r + 5.5f, 1.8f);

    g.setFont (rounded (13.0f));

    for (const auto dB : numbers)
    {
        // Only values above 0 are red; 0 itself stays in ink.
        g.setColour (dB > 0.0 ? red.darker (0.15f) : ink);
        const auto centre = pointOnCircle (p, r + 19.0f, scaleAngle (dB));
        g.drawText (juce::String ((int) std::abs (dB)), juce::Rectangle<float> (34.0f, 16.0f).withCentre (centre),
                    juce::Justification::centred, false);
    }

    g.setFont (rounded (20.0f));
    g.setColour (ink);
    // The two sign marks sit r + 4 from the pivot, mirrored in x; the left one is drawn in ink and
    // the + in red.
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2013),
                juce::Rectangle<float> (30.0f, 24.0f).withCentre (p + juce::Point<float> (-signSin, -signCos) * (r + 4.0f)),
                juce::Justification::centred, false);
    g.setColour (red);
    g.drawText ("+",
                juce::Rectangle<float> (30.0f, 24.0f).withCentre (p + juce::Point<float> (signSin, -signCos) * (r + 4.0f)),
                juce::Justification::centred, false);

    g.setFont (rounded (10.5f));
    g.setColour (ink.withAlpha (0.7f));
    // A 14-high band across the full window width, centred 7 above the point 0.4 of the radius
    // over the pivot.
    g.drawText (caption (mode), juce::Rectangle<float> (geo.window.getX(), p.y - 0.4f * r - 7.0f, geo.window.getWidth(), 14.0f),
                juce::Justification::centred, false);
}

} // namespace cardui
