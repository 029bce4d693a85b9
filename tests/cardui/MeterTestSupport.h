#pragma once

#include "cardui/MeterScene.h"
#include "cardui/VuView.h"
#include "support/Pixels.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace metertest
{

// The card's meter: 388 by 238 card units.
inline const juce::Rectangle<int> cardMeter { 0, 0, 388, 238 };

// Paints into a transparent ARGB image of size * scale pixels through a scaling transform, the way
// the meter renders its static image on a dense display.
template <typename Paint>
juce::Image render (juce::Rectangle<int> size, float scale, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) size.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) size.getHeight() * scale)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

// The scene the meter shows for an energy.
inline juce::Image renderScene (cardui::Energy energy, juce::Rectangle<int> bounds, float scale)
{
    const auto scene = cardui::makeMeterScene (energy);
    const auto geo = cardui::VuView::Geo::from (bounds);

    return render ({ bounds.getRight(), bounds.getBottom() }, scale, [&] (juce::Graphics& g) { scene->paint (g, geo); });
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// Every point of a path in order, with how many sub-paths it starts and closes.
struct PathPoints
{
    std::vector<juce::Point<float>> points;
    int subPaths = 0;
    int closed = 0;
    int lines = 0;
};

inline PathPoints pointsOf (const juce::Path& path)
{
    PathPoints result;
    juce::Path::Iterator it (path);

    while (it.next())
    {
        using Type = juce::Path::Iterator::PathElementType;

        switch (it.elementType)
        {
            case Type::startNewSubPath: ++result.subPaths; result.points.push_back ({ it.x1, it.y1 }); break;
            case Type::lineTo:          ++result.lines; result.points.push_back ({ it.x1, it.y1 }); break;
            case Type::quadraticTo:     result.points.push_back ({ it.x2, it.y2 }); break;
            case Type::cubicTo:         result.points.push_back ({ it.x3, it.y3 }); break;
            case Type::closePath:       ++result.closed; break;
        }
    }

    return result;
}

} // namespace metertest
