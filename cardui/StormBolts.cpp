/*
 * Builds and paints the storm's lightning. cartoonBolt makes a seeded zig-zag outline from top to
 * tip. bolt fills any such shape over a squashed glow, adding two crescents and ink. impact draws
 * a glow with a rounded seven-point star where a bolt lands. The same seed always gives the same
 * bolt.
 */
#include "cardui/StormScene.h"

#include "cardui/MeterInk.h"

namespace cardui
{

juce::Path StormScene::cartoonBolt (juce::Point<float> top, juce::Point<float> tip, float width, bool mirrored, float seed)
{
    const auto d = tip - top;
    const auto side = mirrored ? -1.0f : 1.0f;
    // For example, seed 0.5 gives rng seed 511.
    juce::Random rng ((juce::int64) (seed * 1000.0f) + 11);

    // A fraction t of the way from top to tip, moved sideways by k bolt widths.
    const auto at = [&] (float t, float k) -> juce::Point<float>
    {
        return { top.x + t * d.x + k * side * width, top.y + t * d.y };
    };

    // The zig-zag leans with t; each inner corner gets a small fresh jitter, drawn in path order.
    const auto jittered = [&] (float t, float base)
    {
        const auto j = (rng.nextFloat() - 0.5f) * 0.03f;
        // The sideways offset is base plus jitter, minus 0.09, plus 0.35 t. For example, jittered
        // (0.4, -0.42) with zero jitter lands at -0.37 widths.
        return at (t, ((base + j) - 0.09f) + 0.35f * t);
    };

    juce::Path outline;
    // The outline runs down one side to the tip and back up the other. At the top it is 0.38
    // widths wide.
    outline.startNewSubPath (at (0.0f, -0.19f));
    outline.lineTo (jittered (0.4f, -0.42f));
    outline.lineTo (jittered (0.4f, -0.08f));
    outline.lineTo (jittered (0.72f, -0.38f));
    outline.lineTo (jittered (0.7f, -0.1f));
    outline.lineTo (tip);
    outline.lineTo (jittered (0.58f, 0.18f));
    outline.lineTo (jittered (0.6f, -0.14f));
    outline.lineTo (jittered (0.3f, 0.2f));
    outline.lineTo (jittered (0.3f, -0.1f));
    outline.lineTo (at (0.0f, 0.19f));
    outline.closeSubPath();
    return outline;
}

void StormScene::bolt (juce::Graphics& g, const juce::Path& shape, float glow, float phase) const
{
    const auto b = shape.getBounds();
    // The box reaches 0.9 widths left and 0.15 heights above the bolt. Its size of 2.8 × 1.3
    // widths and heights puts its centre on the bolt's centre.
    const juce::Rectangle<float> box (b.getX() - 0.9f * b.getWidth(), b.getY() - 0.15f * b.getHeight(),
                                      juce::jmax (0.0f, 2.8f * b.getWidth()), juce::jmax (0.0f, 1.3f * b.getHeight()));
    const auto gx = box.getCentreX(), gy = box.getCentreY();
    const juce::Colour glowColour (0xffffe45c);

    // The glow is a circle squashed into the box around the bolt.
    if (box.getWidth() > 0.0f)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Scaling y by height/width around the centre turns the circle whose diameter is the box
        // width into an ellipse that fills the box.
        g.addTransform (juce::AffineTransform::scale (1.0f, box.getHeight() / box.getWidth(), gx, gy));
        g.setGradientFill (juce::ColourGradient (glowColour.withAlpha (0.32f * glow), gx, gy,
                                                 glowColour.withAlpha (0.0f), box.getRight(), gy, true));
        g.fillEllipse (gx - 0.5f * box.getWidth(), gy - 0.5f * box.getWidth(), box.getWidth(), box.getWidth());
    }

    // A vertical gradient runs from pale at the bolt's top to amber at its bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfffffbe0), b.getCentreX(), b.getY(),
                                             juce::Colour (0xffffc21a), b.getCentreX(), b.getBottom(), false));
    g.fillPath (shape);

    crescent (g, shape, 4.0f, -2.0f, juce::FillType (juce::Colour (0xffe89a10)));
    crescent (g, shape, -3.0f, 2.0f, juce::FillType (juce::Colours::white.withAlpha (0.85f)));
    inkP (g, shape, 3.0f, phase, 0.3f);
}

void StormScene::impact (juce::Graphics& g, juce::Point<float> centre, float size, float phase) const
{
    const auto cx = centre.x, cy = centre.y, s = size;
    const juce::Colour glowColour (0xffffe45c);

    // The radial glow reaches zero at 2.4 s, while the ellipse it fills is only 1.2 s tall, so the
    // glow is cut flat above and below.
    g.setGradientFill (juce::ColourGradient (glowColour.withAlpha (0.55f), cx, cy,
                                             glowColour.withAlpha (0.0f), cx + 2.4f * s, cy, true));
    g.fillEllipse (cx - 2.4f * s, cy - 1.2f * s, 4.8f * s, 2.4f * s);

    juce::Path star;
    // Seven points with an inner radius of 0.35 s and an outer radius of s, rotated by phase.
    star.addStar (centre, 7, 0.35f * s, s, phase);
    star = star.createPathWithRoundedCorners (0.08f * s);

    g.setColour (juce::Colour (0xfffff3b0));
    g.fillPath (star);
    inkP (g, star, 1.4f, phase, 0.15f);
}

} // namespace cardui
