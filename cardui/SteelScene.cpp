/*
 * Paints the pastel day scene in back-to-front layers. A three-stop sky comes first, then striped
 * foil and a white glow around the housing, then four clouds and five bubbles. A hill follows,
 * with flowers on it, and hearts and sparkles come last. Every element is placed by fractions of
 * the bounds or by offsets from groundY, so the scene scales with the view. paintFixings draws
 * separately, using the window rather than the bounds, at a screwY that the caller supplies.
 */
#include "cardui/SteelScene.h"

#include "cardui/MeterInk.h"
#include "cardui/SceneParts.h"

#include <initializer_list>

namespace cardui
{

namespace
{
// A row of bumps standing side by side on y0 from x0, closed by a sagging underside.
juce::Path puffyCloud (float x0, float y0, std::initializer_list<float> bumpRadii)
{
    // Each bump is the upper half of an ellipse, from 9 o'clock (-halfPi) to 3 o'clock (halfPi),
    // 5% taller than it is wide. Bumps join into one outline because each arc continues the
    // subpath.
    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    juce::Path cloud;
    cloud.startNewSubPath (x0, y0);
    auto x = x0;

    for (auto r : bumpRadii)
    {
        cloud.addCentredArc (x + r, y0, r, 1.05f * r, 0.0f, -halfPi, halfPi, false);
        // Bumps sit edge to edge. For example, {11, 15, 11} spans 74 px from x0.
        x += 2.0f * r;
    }

    // With the control point 9 below the baseline, the underside dips 4.5 px at its middle.
    cloud.quadraticTo ((x0 + x) / 2.0f, y0 + 9.0f, x0, y0);
    cloud.closeSubPath();
    return cloud;
}
} // namespace

void SteelScene::paint (juce::Graphics& g, const Geo& geo) const
{
    using scene::at;
    const auto& b = geo.bounds;
    const auto x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight(), gy = geo.groundY;

    // The sky ends at groundY rather than at the bottom, and the ground later covers what lies
    // below it.
    juce::ColourGradient sky (juce::Colour (0xffd9e2ff), 0.0f, y, juce::Colour (0xffffecf5), 0.0f, gy, false);
    sky.addColour (0.55, juce::Colour (0xffeee6ff));
    g.setGradientFill (sky);
    g.fillRect (b);

    // Striped foil over the sky: every second rainbow band is clear.
    g.setGradientFill (holo ({ x, y }, { x + w, y + h }, 0.42f, true, 0.05f));
    g.fillRect (b);

    // A white glow of radius 0.52 w, centred on the housing, lightens the sky behind the meter.
    g.setGradientFill (scene::radialFade (juce::Colours::white, 0.85f, geo.housing.getCentre(), 0.52f * w));
    g.fillRect (b);

    const auto paintCloud = [&] (float x0, float y0, std::initializer_list<float> bumps)
    {
        const auto cloud = puffyCloud (x0, y0, bumps);
        g.setColour (juce::Colours::white);
        g.fillPath (cloud);
        crescent (g, cloud, 3.0f, -4.0f, juce::FillType (juce::Colour (0xffdcd7f2)));
        // Each cloud's waver follows from where it sits.
        inkP (g, cloud, 2.2f, x0, 0.6f);
    };

    // The first cloud starts 14 px left of the bounds, so it enters from the left edge.
    paintCloud (x - 14.0f, y + 0.3f * h, { 11.0f, 15.0f, 11.0f });
    paintCloud (x + 0.785f * w, y + 0.24f * h, { 9.0f, 14.0f, 11.0f, 8.0f });
    paintCloud (x + 0.02f * w, y + 0.7f * h, { 8.0f, 12.0f, 9.0f });
    paintCloud (x + 0.84f * w, y + 0.66f * h, { 10.0f, 14.0f, 10.0f });

    // The bubbles are placed by fractions of the bounds, so they keep their spots at any size.
    bubble (g, at (geo, 0.085f, 0.47f), 7.0f, 0.935f);
    bubble (g, at (geo, 0.135f, 0.56f), 4.0f, 1.485f);
    bubble (g, at (geo, 0.925f, 0.43f), 8.0f, 10.175f);
    bubble (g, at (geo, 0.87f, 0.1f), 5.0f, 9.57f);
    bubble (g, at (geo, 0.955f, 0.54f), 4.0f, 10.505f);

    juce::Path hill;
    hill.startNewSubPath (x - 10.0f, gy + 2.0f);
    hill.cubicTo (x + 0.18f * w, gy - 18.0f, x + 0.34f * w, gy - 8.0f, x + 0.5f * w, gy - 5.0f);
    hill.cubicTo (x + 0.68f * w, gy - 2.0f, x + 0.84f * w, gy - 22.0f, x + w + 10.0f, gy - 6.0f);
    // The ridge is copied before the path is closed, so the ink traces only the hilltop and not
    // the sides or the bottom.
    const auto ridge = hill;
    // The fill extends 10 px past the right edge and below the bottom so no edge shows.
    hill.lineTo (x + w + 10.0f, y + h + 10.0f);
    hill.lineTo (x - 10.0f, y + h + 10.0f);
    hill.closeSubPath();

    g.setColour (juce::Colour (0xffc8cdea));
    g.fillPath (hill);
    crescent (g, hill, 0.0f, 7.0f, juce::FillType (juce::Colour (0xffe9ebfa)));
    inkP (g, ridge, 2.6f, 5.0f, 0.6f);

    // The flowers sit 14 to 30 px below groundY, on the hill's face.
    flower (g, { x + 0.07f * w, gy + 14.0f }, 6.5f, juce::Colour (0xffffffff), 0.63f);
    flower (g, { x + 0.15f * w, gy + 25.0f }, 5.0f, juce::Colour (0xffffc2d6), 1.35f);
    flower (g, { x + 0.27f * w, gy + 30.0f }, 4.5f, juce::Colour (0xffffffff), 2.43f);
    flower (g, { x + 0.74f * w, gy + 30.0f }, 5.0f, juce::Colour (0xffffc2d6), 6.66f);
    flower (g, { x + 0.86f * w, gy + 17.0f }, 6.5f, juce::Colour (0xffffffff), 7.74f);
    flower (g, { x + 0.95f * w, gy + 29.0f }, 4.5f, juce::Colour (0xffd2f5e4), 8.55f);

    heart (g, at (geo, 0.945f, 0.29f), 6.0f, juce::Colour (0xffff9dbb), 1.0f);
    heart (g, at (geo, 0.05f, 0.12f), 5.0f, juce::Colour (0xffffb7cc), 2.0f);

    // The sparkle phases step by 3.1 so neighbouring sparkles do not match.
    sparkle (g, at (geo, 0.13f, 0.08f), 8.0f, juce::Colour (0xfffff3a6), 0.0f);
    sparkle (g, at (geo, 0.25f, 0.72f), 6.0f, juce::Colour (0xffffffff), 3.1f);
    sparkle (g, at (geo, 0.965f, 0.84f), 7.0f, juce::Colour (0xffc9f7ff), 6.2f);
    sparkle (g, at (geo, 0.73f, 0.04f), 6.0f, juce::Colour (0xffffffff), 9.3f);
    sparkle (g, at (geo, 0.05f, 0.85f), 6.0f, juce::Colour (0xffffd3e6), 12.4f);
}

// Two slotted screws in the housing's own metal, and rosy cheeks either side of the dial.
void SteelScene::paintFixings (juce::Graphics& g, const Geo& geo, float screwY) const
{
    const auto& w = geo.window;
    const auto housing = housingColours();

    // The screws sit 14 px inside each side of the window.
    for (const auto cx : { w.getX() + 14.0f, w.getRight() - 14.0f })
    {
        juce::Path head;
        head.addEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre ({ cx, screwY }));
        g.setColour (housing.fill.brighter (0.25f));
        g.fillPath (head);
        crescent (g, head, -1.5f, -1.5f, juce::FillType (housing.edge));
        inkP (g, head, 1.6f, cx, 0.15f);
        g.setColour (inkColour());
        // The slot is a short diagonal, 5.2 wide and 2.4 tall, across the head.
        g.drawLine (cx - 2.6f, screwY + 1.2f, cx + 2.6f, screwY - 1.2f, 1.5f);
    }

    const auto middle = w.getX() + 0.5f * w.getWidth();

    // The cheeks sit 0.27 of the window's width either side of its middle, on the screws' line.
    for (const auto bx : { middle - 0.27f * w.getWidth(), middle + 0.27f * w.getWidth() })
    {
        g.setColour (juce::Colour (0xffff9fb8).withAlpha (0.9f));
        g.fillEllipse (juce::Rectangle<float> (30.0f, 10.0f).withCentre ({ bx, screwY }));
        g.setColour (juce::Colour (0xffe56f8f));

        // Three short strokes 7 px apart cross each cheek.
        for (const auto d : { -7.0f, 0.0f, 7.0f })
            g.drawLine (bx + d - 1.5f, screwY + 2.5f, bx + d + 1.5f, screwY - 2.5f, 1.4f);
    }
}

} // namespace cardui
