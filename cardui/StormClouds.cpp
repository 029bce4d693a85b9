#include "cardui/StormScene.h"

#include "cardui/MeterInk.h"

#include <array>

namespace cardui
{

void StormScene::stormCloud (juce::Graphics& g, juce::Point<float> centre, float size, bool lit, float seed, bool detail) const
{
    const auto cx = centre.x, cy = centre.y, s = size;
    juce::Random rng ((juce::int64) (seed * 100.0f) + 3);

    // Eight puffs, each kept as its bounding square: a lower row of four, an upper row of three, a top.
    std::array<juce::Rectangle<float>, 8> puffs;
    size_t n = 0;
    const auto addPuff = [&] (float x, float y, float radius)
    {
        puffs[n++] = { x - radius, y - radius, 2.0f * radius, 2.0f * radius };
    };

    for (auto offset : { -0.36f, -0.12f, 0.12f, 0.36f })
    {
        const auto a = rng.nextFloat() - 0.5f;
        const auto b = rng.nextFloat();
        const auto q = rng.nextFloat();
        addPuff (cx + s * (offset + 0.04f * a), cy + s * (0.05f + 0.06f * b), (0.13f + 0.04f * q) * s);
    }

    for (auto offset : { -0.26f, 0.0f, 0.26f })
    {
        const auto a = rng.nextFloat() - 0.5f;
        const auto b = rng.nextFloat();
        const auto q = rng.nextFloat();
        addPuff (cx + s * (offset + 0.05f * a), cy + s * (-0.12f - 0.04f * b), (0.17f + 0.04f * q) * s);
    }

    {
        const auto a = 0.12f * rng.nextFloat() - 0.06f;
        const auto q = rng.nextFloat();
        addPuff (cx + s * a, cy - 0.27f * s, (0.19f + 0.03f * q) * s);
    }

    juce::Path cloud;
    for (auto& puff : puffs)
        cloud.addEllipse (puff);

    // Every puff is inked before the fill, which then hides the lines inside: only the silhouette keeps one.
    for (size_t i = 0; i < puffs.size(); ++i)
    {
        juce::Path circle;
        circle.addEllipse (puffs[i]);
        inkP (g, circle, lit ? 5.0f : 4.0f, seed + (float) i, 0.35f);
    }

    const juce::Colour body (lit ? 0xff38354d : 0xff24222f);
    const juce::Colour topColour (lit ? 0xff58527a : 0xff353249);
    const juce::Colour shadow (lit ? 0xff26243a : 0xff191823);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (cloud);

    g.setColour (juce::Colour (0xffffd23f).withAlpha (lit ? 0.8f : 0.45f).overlaidWith (body.withAlpha (0.3f)));
    g.fillPath (cloud);

    // What the cloud moved up by 6 does not cover stays lightning-lit along the underside; what it moved
    // down by 6 does not cover is a lighter rim along the top; the body colour fills the rest.
    {
        juce::Graphics::ScopedSaveState rims (g);
        g.reduceClipRegion (cloud, juce::AffineTransform::translation (0.0f, -6.0f));
        g.setColour (topColour);
        g.fillPath (cloud);
        g.reduceClipRegion (cloud, juce::AffineTransform::translation (0.0f, 6.0f));
        g.setColour (body);
        g.fillPath (cloud);
    }

    if (detail)
    {
        const juce::PathStrokeType contourStroke (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        constexpr float pi = juce::MathConstants<float>::pi;

        for (size_t i = 4; i < puffs.size(); ++i)
        {
            const auto& puff = puffs[i];

            juce::Path moved;
            moved.addEllipse (puff.translated (0.03f * s, 0.07f * s));
            crescent (g, moved, -0.03f * s, -0.07f * s, juce::FillType (shadow.withAlpha (0.75f)));

            const auto r = 0.5f * puff.getWidth();
            juce::Path contour;
            contour.addCentredArc (puff.getCentreX(), puff.getCentreY(), r, r, 0.0f, 0.62f * pi, 1.3f * pi, true);
            g.setColour (juce::Colour (0xff0b0a10));
            g.strokePath (contour, contourStroke);
        }
    }
}

} // namespace cardui
