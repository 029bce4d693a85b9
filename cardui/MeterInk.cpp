/*
 * Drawing helpers for the meter's hand-inked look. wobble flattens each sub-path and redraws it as
 * short lines pushed along each segment's normal by two sines over the running arc length.
 * crescent fills a shape minus its offset copy, holo builds a rainbow gradient of ten sliding
 * stops, and bladeOutline returns along an inner edge that meets the outer arc at both ends.
 */
#include "cardui/MeterInk.h"

#include <array>
#include <cmath>
#include <vector>

namespace cardui
{

namespace
{
// Splits a path at its sub-path starts, so each can be flattened on its own and told apart. (The
// flattening iterator's own index counts lines within a sub-path, not sub-paths.)
std::vector<juce::Path> subPathsOf (const juce::Path& path)
{
    std::vector<juce::Path> parts;
    juce::Path::Iterator it (path);

    while (it.next())
    {
        using Type = juce::Path::Iterator::PathElementType;

        if (it.elementType == Type::startNewSubPath)
        {
            parts.emplace_back();
            parts.back().startNewSubPath (it.x1, it.y1);
            continue;
        }

        // Drawing elements before the first sub-path start have nowhere to go and are dropped.
        if (parts.empty())
            continue;

        auto& part = parts.back();

        switch (it.elementType)
        {
            case Type::lineTo:          part.lineTo (it.x1, it.y1); break;
            case Type::quadraticTo:     part.quadraticTo (it.x1, it.y1, it.x2, it.y2); break;
            case Type::cubicTo:         part.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3); break;
            case Type::closePath:       part.closeSubPath(); break;
            case Type::startNewSubPath: break;
        }
    }

    return parts;
}
} // namespace

juce::Path wobble (const juce::Path& path, float amplitude, float phase)
{
    const auto phase2 = 2.3f * phase;
    const auto displacement = [&] (float s)
    {
        // The two sines repeat about every 88 and 33 units of arc length, and their weights add to
        // 1, so the shift never exceeds amplitude.
        return amplitude * (0.6f * std::sin (0.071f * s + phase) + 0.4f * std::sin (0.19f * s + phase2));
    };

    juce::Path result;
    float arcLength = 0.0f; // runs on across sub-paths, so each sub-path wavers differently

    for (const auto& part : subPathsOf (path))
    {
        bool started = false;
        juce::PathFlatteningIterator it (part, juce::AffineTransform(), 0.4f);

        while (it.next())
        {
            const juce::Point<float> p1 { it.x1, it.y1 }, p2 { it.x2, it.y2 };
            const auto length = std::hypot (p1.x - p2.x, p1.y - p2.y);
            // The unit normal turns the segment a quarter turn; a zero-length segment gets no
            // normal and so no displacement.
            const auto normal = length > 0.0f ? juce::Point<float> { -(p2.y - p1.y) / length, (p2.x - p1.x) / length }
                                              : juce::Point<float>();

            if (! started)
            {
                // Only the first segment of each sub-path places a start; later segments continue
                // from the previous end point.
                result.startNewSubPath (p1 + normal * displacement (arcLength));
                started = true;
            }

            // Pieces of about 4 units: a 12-unit segment gives 3, and anything under 8 units stays
            // one piece.
            auto pieces = (int) (0.25f * length);
            if (pieces < 2)
                pieces = 1;

            for (int i = 1; i <= pieces; ++i)
            {
                const auto t = (float) i / (float) pieces;
                result.lineTo (p1 + (p2 - p1) * t + normal * displacement (arcLength + length * t));
            }

            arcLength += length;

            if (it.closesSubPath)
                result.closeSubPath();
        }
    }

    return result;
}

void crescent (juce::Graphics& g, const juce::Path& shape, float dx, float dy, const juce::FillType& fill)
{
    // Without an offset there is no sliver; drawing it anyway would leave a faint seam along the edge,
    // where the antialiased clip and the even-odd cut-out both cover part of a pixel.
    if (juce::exactlyEqual (dx, 0.0f) && juce::exactlyEqual (dy, 0.0f))
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);

    const auto b = shape.getBounds();
    juce::Path cover;
    // Filled even-odd, the enlarged rectangle plus the moved shape covers everything outside the
    // moved copy; clipped to the shape, that leaves the sliver, such as a 2-unit strip along the
    // left edge of a circle moved by dx = 2.
    cover.addRectangle (b.getX() - 40.0f, b.getY() - 40.0f,
                        juce::jmax (0.0f, b.getWidth() + 80.0f), juce::jmax (0.0f, b.getHeight() + 80.0f));
    cover.addPath (shape, juce::AffineTransform::translation (dx, dy));
    cover.setUsingNonZeroWinding (false);

    g.setFillType (fill);
    g.fillPath (cover);
}

juce::ColourGradient holo (juce::Point<float> from, juce::Point<float> to, float alpha, bool banded, float phase)
{
    static const std::array<juce::Colour, 5> hues { juce::Colour (0xffb48cff), juce::Colour (0xff7fe9ff),
                                                    juce::Colour (0xff8dffc8), juce::Colour (0xffffe07a),
                                                    juce::Colour (0xffff8fd8) };

    const auto endColour = hues[0].withAlpha (banded ? 0.0f : alpha);
    juce::ColourGradient gradient (endColour, from, endColour, to, false);

    for (int i = 0; i < 10; ++i)
    {
        // Stops start a tenth apart and slide by phase, wrapping past 1: with phase 0.35 the stop
        // for i = 7 lands at 0.05. The clamp keeps them off the end stops.
        const auto position = juce::jlimit (0.01, 0.99, std::fmod (i / 10.0 + (double) phase, 1.0));
        const auto clear = banded && (i % 2) == 1;
        // Stop i takes hue (i + 1) % 5, so the five hues run through twice.
        gradient.addColour (position, hues[(size_t) ((i + 1) % 5)].withAlpha (clear ? 0.0f : alpha));
    }

    return gradient;
}

juce::Path bladeOutline (juce::Point<float> centre, float arcRadius, float fromDeg, float toDeg, float thickness)
{
    constexpr float degrees = 0.017453292f;
    constexpr float pi = juce::MathConstants<float>::pi;
    const auto sweep = toDeg - fromDeg;

    juce::Path outline;

    for (int i = 0; i <= 48; ++i)
    {
        const auto p = pointOnCircle (centre, arcRadius, (fromDeg + sweep * ((float) i / 48.0f)) * degrees);

        if (i == 0)
            outline.startNewSubPath (p);
        else
            outline.lineTo (p);
    }

    // The inner edge lies thickness times sin(πu) to the power 0.8 inside the arc: full thickness
    // at the middle, none at either end; thickness 10 at u = 0.25 gives about 7.6.
    for (int j = 48; j >= 0; --j)
    {
        const auto u = (float) j / 48.0f;
        // sin (pi * 1) comes out a hair below zero in single precision; the end must still be a point.
        const auto r = arcRadius - thickness * std::pow (juce::jmax (0.0f, std::sin (pi * u)), 0.8f);
        outline.lineTo (pointOnCircle (centre, r, (fromDeg + sweep * u) * degrees));
    }

    outline.closeSubPath();
    return outline;
}

} // namespace cardui
