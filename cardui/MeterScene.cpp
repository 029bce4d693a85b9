/*
 * Chooses a scene for a card's energy and gives every scene its shared drawing helpers. The
 * housing and ink colours both follow the subclass's isDark answer, and inkP, blade and sparkle
 * draw through that ink colour or the holo gradient, so a scene subclass supplies only paint,
 * paintFixings and isDark. blade layers three passes over one outline: a faint wide halo, the
 * gradient fill, then a thin white shine; sparkle fills a rounded star and inks its edge.
 */
#include "cardui/MeterScene.h"

#include "cardui/MeterInk.h"
#include "cardui/NightScene.h"
#include "cardui/SteelScene.h"
#include "cardui/StormScene.h"

namespace cardui
{

std::unique_ptr<MeterScene> makeMeterScene (Energy energy)
{
    switch (energy)
    {
        case Energy::Night: return std::make_unique<NightScene>();
        case Energy::Storm: return std::make_unique<StormScene>();
        // These enumerators leave the switch through the break and share the steel fallback below
        // with any value no case names; listing them keeps every enumerator visibly handled.
        case Energy::Neutral:
        case Energy::Steel:
        case Energy::Fire:
        case Energy::Water:
        case Energy::Mind:
            break;
    }

    return std::make_unique<SteelScene>();
}

MeterScene::HousingColours MeterScene::housingColours() const noexcept
{
    // The braced values fill HousingColours in declaration order: fill, edge, highlight, drop
    // shadow.
    if (isDark())
        return { juce::Colour (0xff2c2936), juce::Colour (0xff17151d), juce::Colour (0xffc9adff).withAlpha (0.55f),
                 juce::Colour (0xff7a5cff).withAlpha (0.16f) };

    return { juce::Colour (0xffd7dcea), juce::Colour (0xffa4aac4), juce::Colours::white.withAlpha (0.9f),
             juce::Colours::black.withAlpha (0.14f) };
}

juce::Colour MeterScene::inkColour() const noexcept
{
    return isDark() ? juce::Colour (0xff07060b) : juce::Colour (0xff272338);
}

void MeterScene::inkP (juce::Graphics& g, const juce::Path& path, float width, float phase, float amplitude) const
{
    g.setColour (inkColour());
    g.strokePath (wobble (path, amplitude, phase),
                  juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void MeterScene::blade (juce::Graphics& g, juce::Point<float> centre, float arcRadius, float fromDeg, float toDeg,
                        float thickness, float phase) const
{
    const auto outline = bladeOutline (centre, arcRadius, fromDeg, toDeg, thickness);
    const auto box = outline.getBounds();
    // One gradient spans the outline's bounding box from top-left to bottom-right and serves both
    // the halo and the fill.
    const auto rainbow = holo (box.getTopLeft(), box.getBottomRight(), 1.0f, false, phase);
    const juce::PathStrokeType::JointStyle curved = juce::PathStrokeType::curved;
    const juce::PathStrokeType::EndCapStyle round = juce::PathStrokeType::rounded;

    // A wide, faint stroke at 2.2 times the blade's thickness lays a halo under the fill that
    // follows.
    g.setGradientFill (rainbow);
    g.setOpacity (0.16f);
    g.strokePath (outline, juce::PathStrokeType (2.2f * thickness, curved, round));

    g.setGradientFill (rainbow);
    g.setOpacity (0.9f);
    g.fillPath (outline);

    // A thin white shine along the blade's middle, short of both points.
    constexpr float degrees = 0.017453292f;
    // The shine skips 18% of the sweep at each end and sits 0.22 thickness inside the arc: a blade
    // from -58 to -8 degrees gets a shine from -49 to -17.
    const auto sweep = toDeg - fromDeg;
    const auto from = fromDeg + 0.18f * sweep;
    const auto to = toDeg - 0.18f * sweep;
    const auto shineRadius = arcRadius - 0.22f * thickness;

    juce::Path shine;
    // 49 points joined by 48 straight segments stand in for the shine's arc.
    for (int i = 0; i <= 48; ++i)
    {
        const auto p = pointOnCircle (centre, shineRadius, (from + (to - from) * ((float) i / 48.0f)) * degrees);

        if (i == 0)
            shine.startNewSubPath (p);
        else
            shine.lineTo (p);
    }

    g.setColour (juce::Colours::white.withAlpha (0.75f));
    g.strokePath (shine, juce::PathStrokeType (1.3f, curved, round));
}

void MeterScene::sparkle (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, float phase) const
{
    juce::Path star;
    star.addStar (centre, 4, 0.3f * size, size, 0.0f);
    star = star.createPathWithRoundedCorners (0.12f * size);

    g.setColour (colour);
    g.fillPath (star);
    inkP (g, star, 1.5f, phase, 0.25f);
}

} // namespace cardui
