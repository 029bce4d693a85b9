/*
 * Draws the moving parts of the VU view on every paint, over the cached static layer. The needle
 * and the glass glints are clipped to the window, and the hub is drawn afterwards. The needle's
 * position is read from needleSource at paint time and mapped through needleAngle.
 */
#include "cardui/MeterInk.h"
#include "cardui/VuView.h"

namespace cardui
{

void VuView::paintLive (juce::Graphics& g) const
{
    const auto geo = Geo::from (getLocalBounds());
    const auto& w = geo.window;
    const auto p = geo.pivot;
    const auto ink = inkColour();
    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle round = juce::PathStrokeType::rounded;

    // Without a source the needle rests at position 0, the scale's left end.
    const auto position = needleSource ? needleSource() : 0.0f;
    juce::Path needle;
    needle.startNewSubPath (p);
    // The needle reaches r + 11, one beyond the major ticks' outer end at r + 10.
    needle.lineTo (pointOnCircle (p, geo.radius + 11.0f, needleAngle (position)));

    // Needle and glints live behind the glass: whatever swings past the window is hidden.
    juce::Path glass;
    // The clip is 1.5 inside the window, with a corner radius of 11, just within the dial's 12.
    glass.addRoundedRectangle (w.reduced (1.5f), 11.0f);
    g.saveState();
    g.reduceClipRegion (glass);

    g.setColour (juce::Colours::black.withAlpha (0.16f));
    // The needle is drawn in three passes: a faint shadow offset down-right, a 4.8-wide ink
    // stroke, then a 2.1-wide red stroke over it, leaving an ink edge of about 1.35 on each side.
    g.strokePath (needle, juce::PathStrokeType (4.8f, curved, round), juce::AffineTransform::translation (3.5f, 2.5f));
    g.setColour (ink);
    g.strokePath (needle, juce::PathStrokeType (4.8f, curved, round));
    g.setColour (juce::Colour (0xffe8352b));
    g.strokePath (needle, juce::PathStrokeType (2.1f, curved, round));

    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.drawLine (w.getX() + 10.0f, w.getY() + 32.0f, w.getX() + 27.0f, w.getY() + 12.0f, 4.5f);
    g.drawLine (w.getX() + 18.0f, w.getY() + 38.0f, w.getX() + 30.0f, w.getY() + 24.0f, 2.5f);
    g.restoreState();

    // The hub sits on top of the glass and is never clipped.
    const auto hubBox = juce::Rectangle<float> (28.0f, 28.0f).withCentre (p);
    // The pivot sits 1 below the window's bottom edge, so the 28-wide hub straddles that edge.
    juce::Path hub;
    hub.addEllipse (hubBox);
    g.setColour (juce::Colour (0xfff7f5ef));
    g.fillPath (hub);

    juce::Path upperHalf;
    // The segment from -halfPi to halfPi runs over the top, so it colours the hub's upper half;
    // the ink line drawn below marks the boundary.
    upperHalf.addPieSegment (hubBox, -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi, 0.0f);
    g.setColour (juce::Colour (0xffe3262b));
    g.fillPath (upperHalf);

    crescent (g, hub, -3.0f, -3.0f, juce::FillType (juce::Colours::black.withAlpha (0.2f)));
    crescent (g, hub, 2.5f, 2.5f, juce::FillType (juce::Colours::white.withAlpha (0.45f)));
    g.setColour (ink);
    g.drawLine (p.x - 14.0f, p.y, p.x + 14.0f, p.y, 3.0f);

    const auto cap = juce::Rectangle<float> (10.0f, 10.0f).withCentre (p);
    g.setColour (juce::Colour (0xfff7f5ef));
    g.fillEllipse (cap);
    g.setColour (ink);
    g.drawEllipse (cap, 2.2f);
    g.drawEllipse (juce::Rectangle<float> (4.6f, 4.6f).withCentre (p), 1.0f);

    inkP (g, hub, 2.6f, 9.0f, 0.3f);
}

} // namespace cardui
