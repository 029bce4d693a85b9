/*
 * Draws the storm ghost's parts, each at a given centre and scale: a violet aura, a swaying tail,
 * an eye, and a grin. The eye has two forms. At zero tilt it is a plain round eye. Any other tilt
 * clips off its top with a slanted lid and adds a brow. Each part is inked with its own phase, and
 * the three colours are shared across the parts.
 */
#include "cardui/StormScene.h"

#include "cardui/MeterInk.h"
#include "cardui/SceneParts.h"

namespace cardui
{

namespace
{
const juce::Colour ghostViolet { 0xff9a6bff };
const juce::Colour pupilColour { 0xff1b1030 };
const juce::Colour browColour { 0xff0b0a10 };
} // namespace

void StormScene::ghostAura (juce::Graphics& g, juce::Point<float> centre, float radius, float alpha) const
{
    // The aura is a radial fade of ghost violet at the given alpha, clear at radius.
    scene::fillGlow (g, ghostViolet, alpha, centre, radius);
}

void StormScene::ghostTail (juce::Graphics& g, juce::Point<float> top, float length, float width, float sway, float phase) const
{
    const auto cx = top.x, cy = top.y, l = length, w = width, s = sway;

    juce::Path tail;
    tail.startNewSubPath (cx - 0.5f * w, cy);
    // The tail narrows from width w at the top to a point l below it, shifted sideways by sway.
    tail.cubicTo (cx - 0.55f * w, cy + 0.45f * l, cx + 0.2f * s - 0.2f * w, cy + 0.7f * l, cx + s, cy + l);
    tail.cubicTo (cx + 0.35f * s + 0.15f * w, cy + 0.62f * l, cx + 0.6f * w, cy + 0.4f * l, cx + 0.5f * w, cy);
    tail.closeSubPath();

    // Inked first: the fill hides the inner half of the line, which leaves a thinner, softer edge.
    inkP (g, tail, 4.0f, phase, 0.3f);

    // The gradient darkens the top and fades to a translucent violet at the tip.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3b3752), cx, cy,
                                             juce::Colour (0xff6d58a8).withAlpha (0.85f), cx, cy + l, false));
    g.fillPath (tail);
    // A violet crescent lights the tail's left edge.
    crescent (g, tail, -3.0f, 0.0f, juce::FillType (ghostViolet.withAlpha (0.45f)));
}

void StormScene::ghostEye (juce::Graphics& g, juce::Point<float> centre, float rx, float ry, float look, float tilt, float phase) const
{
    const auto cx = centre.x, cy = centre.y;

    juce::Path eye;
    eye.addEllipse (cx - rx, cy - ry, 2.0f * rx, 2.0f * ry);

    // An exact zero test picks the plain eye, so any nonzero tilt, however small, gets a lid and a
    // brow.
    if (juce::exactlyEqual (tilt, 0.0f))
    {
        g.setColour (juce::Colours::white);
        g.fillPath (eye);

        // look slides the pupil sideways. For example, look = 1 puts its centre 0.4 rx right of
        // the eye's centre.
        const auto px = cx + 0.4f * look * rx;
        g.setColour (pupilColour);
        g.fillEllipse (px - 0.5f * rx, cy - 0.35f * ry, rx, 1.1f * ry);

        g.setColour (juce::Colours::white);
        g.fillEllipse (px - 0.28f * rx, cy - 0.2f * ry, 0.36f * rx, 0.36f * rx);

        inkP (g, eye, 2.0f, phase, 0.15f);
        return;
    }

    // A slanted lid cuts the top off the eye; its lower edge is higher on the right for a positive tilt.
    juce::Path lid;
    lid.startNewSubPath (cx - 1.5f * rx, cy - 1.5f * ry);
    lid.lineTo (cx + 1.5f * rx, cy - 1.5f * ry);
    lid.lineTo (cx + 1.5f * rx, cy - (0.2f + tilt) * ry);
    // For example, tilt 0.3 puts the lid's lower edge at cy - 0.5 ry on the right and cy + 0.1 ry
    // on the left.
    lid.lineTo (cx - 1.5f * rx, cy - (0.2f - tilt) * ry);
    lid.closeSubPath();

    // Even-odd filling turns the overlap of lid and rectangle into a hole, so the clip keeps only
    // the eye below the lid.
    juce::Path mask;
    mask.addRectangle (eye.getBounds().expanded (4.0f));
    mask.addPath (lid);
    mask.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (mask);

    g.setColour (juce::Colours::white);
    g.fillPath (eye);

    // The lidded pupil is larger and sits lower, and look moves it 0.45 rx per unit.
    const auto px = cx + 0.45f * look * rx;
    g.setColour (pupilColour);
    g.fillEllipse (px - 0.55f * rx, cy - 0.25f * ry, 1.1f * rx, 1.2f * ry);

    g.setColour (juce::Colours::white);
    g.fillEllipse (px - 0.3f * rx, cy - 0.05f * ry, 0.35f * rx, 0.35f * rx);

    inkP (g, eye, 2.2f, phase, 0.15f);

    juce::Path brow;
    // The brow's slope is 1.15 times tilt, steeper than the lid's edge.
    brow.startNewSubPath (cx - 1.15f * rx, cy - (0.2f - 1.15f * tilt) * ry);
    brow.lineTo (cx + 1.15f * rx, cy - (0.2f + 1.15f * tilt) * ry);
    g.setColour (browColour);
    g.strokePath (brow, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void StormScene::ghostGrin (juce::Graphics& g, juce::Point<float> centre, float size, float phase) const
{
    const auto cx = centre.x, cy = centre.y, s = size;

    juce::Path mouth;
    // The mouth is a closed shape: a shallow upper curve and a deeper lower curve that meet at
    // both corners.
    mouth.startNewSubPath (cx - 0.5f * s, cy - 0.08f * s);
    mouth.quadraticTo (cx, cy + 0.1f * s, cx + 0.5f * s, cy - 0.14f * s);
    mouth.quadraticTo (cx + 0.05f * s, cy + 0.48f * s, cx - 0.5f * s, cy - 0.08f * s);
    mouth.closeSubPath();

    g.setColour (juce::Colour (0xff2a1440));
    g.fillPath (mouth);

    {
        juce::Graphics::ScopedSaveState state (g);
        // The tongue is clipped to the mouth so it never spills past the lips.
        g.reduceClipRegion (mouth);
        g.setColour (juce::Colour (0xffe0588e));
        g.fillEllipse (cx - 0.08f * s, cy + 0.12f * s, 0.3f * s, 0.2f * s);
    }

    juce::Path fang;
    fang.addTriangle (cx - 0.28f * s, cy - 0.02f * s, cx - 0.14f * s, cy + 0.03f * s, cx - 0.22f * s, cy + 0.15f * s);
    g.setColour (juce::Colours::white);
    g.fillPath (fang);

    // The ink goes on last so the outline crosses over the fang and the tongue.
    inkP (g, mouth, 2.4f, phase, 0.15f);
}

} // namespace cardui
