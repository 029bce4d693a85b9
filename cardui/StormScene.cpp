/*
 * Paints the storm backdrop in back-to-front layers, so each later call covers what came before.
 * The order is sky, a blue fade around the housing, glows, rain, blades, ghost auras and tails,
 * the two bolts, the clouds, the ghosts' faces over the clouds, then the ground, an impact and the
 * sparkles. Each wobbly-outline call passes its own seed or phase value. The housing painter calls
 * paintFixings with a screw height, and it puts two energy discs there in place of screws.
 */
#include "cardui/StormScene.h"

#include "cardui/Lettering.h"
#include "cardui/SceneParts.h"

namespace cardui
{

void StormScene::paint (juce::Graphics& g, const Geo& geo) const
{
    using scene::at;
    const auto& b = geo.bounds;
    const auto w = b.getWidth(), h = b.getHeight(), gy = geo.groundY;
    const auto k = geo.housing.getCentre();

    scene::fillSky (g, geo, juce::Colour (0xff0d0c17), juce::Colour (0xff050409));

    // The fade is centred on the housing's centre with a radius of 0.6 of the view's width, so in
    // a 400-wide view it reaches 240 out from the meter.
    g.setGradientFill (scene::radialFade (juce::Colour (0xff1f2a4a), 0.8f, k, 0.6f * w));
    g.fillRect (b);

    const juce::Colour warm (0xfffff1a0);
    scene::fillGlow (g, warm, 0.18f, at (geo, 0.07f, 0.26f), 0.14f * w);
    scene::fillGlow (g, warm, 0.38f, at (geo, 0.9f, 0.34f), 0.26f * w);

    for (const auto& streak : scene::stormRain (geo))
    {
        g.setColour (juce::Colour (0xff9fb6ff).withAlpha (streak.alpha));
        g.drawLine (streak.line, 1.1f);
    }

    blade (g, at (geo, 0.5f, 2.1f), 1.36f * h, -22.0f, 24.0f, 6.0f, 0.2f);
    blade (g, at (geo, 0.7f, 1.45f), 1.3f * h, -50.0f, -20.0f, 5.0f, 0.6f);

    ghostAura (g, at (geo, 0.06f, 0.12f), 0.16f * w, 0.22f);
    ghostAura (g, at (geo, 0.92f, 0.22f), 0.26f * w, 0.3f);

    ghostTail (g, at (geo, 0.025f, 0.16f), 0.12f * h, 0.03f * w, -0.02f * w, 11.0f);
    ghostTail (g, at (geo, 0.845f, 0.29f), 0.15f * h, 0.04f * w, -0.04f * w, 12.0f);
    ghostTail (g, at (geo, 0.97f, 0.29f), 0.22f * h, 0.05f * w, 0.02f * w, 13.0f);

    bolt (g, cartoonBolt (at (geo, 0.08f, 0.18f), at (geo, 0.05f, 0.56f), 0.095f * w, true, 2.0f), 0.6f, 2.0f);
    // This bolt's tip is given in absolute terms, at 0.885 of the width and 2 above groundY, so it
    // ends just above the ground wherever that falls.
    bolt (g, cartoonBolt (at (geo, 0.905f, 0.24f), { b.getX() + 0.885f * w, gy - 2.0f }, 0.15f * w, false, 3.0f), 1.0f, 3.0f);

    stormCloud (g, at (geo, 0.04f, 0.1f), 0.2f * w, false, 7.0f, false);
    stormCloud (g, at (geo, 0.99f, 0.1f), 0.36f * w, false, 8.0f, true);
    stormCloud (g, at (geo, 0.9f, 0.25f), 0.27f * w, true, 2.0f, false);

    // The big ghost scowls out of the right-hand clouds.
    const auto e = at (geo, 0.925f, 0.2f);
    // The two eyes share radii and look value but mirror their tilt (-0.4 and 0.4), so the pair
    // leans in opposite directions.
    ghostEye (g, { e.x - 0.035f * w, e.y }, 0.019f * w, 0.024f * w, -0.8f, -0.4f, 21.0f);
    ghostEye (g, { e.x + 0.03f * w, e.y - 0.002f * w }, 0.019f * w, 0.024f * w, -0.8f, 0.4f, 22.0f);
    ghostGrin (g, { e.x - 0.002f * w, e.y + 0.047f * w }, 0.09f * w, 23.0f);

    // The small ghost peeks out at the top left.
    const auto eyeY = b.getY() + 0.085f * h;
    ghostEye (g, { b.getX() + 0.053f * w, eyeY }, 0.013f * w, 0.016f * w, 0.9f, 0.0f, 24.0f);
    ghostEye (g, { b.getX() + 0.095f * w, eyeY }, 0.013f * w, 0.016f * w, 0.9f, 0.0f, 25.0f);

    juce::Path mouth;
    // The mouth is 0.012 of the width wide and starts at 0.069, so its centre falls at 0.075,
    // about the midpoint (0.074) of the eyes at 0.053 and 0.095; it is filled dark and then inked.
    mouth.addEllipse (b.getX() + 0.069f * w, eyeY + 0.026f * w, 0.012f * w, 0.015f * w);
    g.setColour (juce::Colour (0xff160f24));
    g.fillPath (mouth);
    inkP (g, mouth, 1.6f, 26.0f, 0.1f);

    scene::paintDarkGround (g, geo);

    // The impact is drawn after the ground, so it sits on top of it, 8 above groundY at the same x
    // where the second bolt ends.
    impact (g, { b.getX() + 0.885f * w, gy - 8.0f }, 14.0f, 0.9f);

    const juce::Colour yellow (0xffffe27a);
    sparkle (g, at (geo, 0.18f, 0.62f), 4.0f, yellow, 0.0f);
    sparkle (g, at (geo, 0.8f, 0.7f), 6.0f, yellow, 2.3f);
    sparkle (g, at (geo, 0.975f, 0.52f), 7.0f, yellow, 4.6f);
    sparkle (g, at (geo, 0.12f, 0.3f), 4.0f, yellow, 6.9f);
    sparkle (g, at (geo, 0.96f, 0.78f), 5.0f, yellow, 9.2f);
}

// Two lightning discs instead of screws.
void StormScene::paintFixings (juce::Graphics& g, const Geo& geo, float screwY) const
{
    const auto& w = geo.window;
    // The discs sit 17 in from the window's left and right edges, at the height the caller picked
    // for the screws.
    drawEnergy (g, { w.getX() + 17.0f, screwY }, 8.0f, Energy::Storm);
    drawEnergy (g, { w.getRight() - 17.0f, screwY }, 8.0f, Energy::Storm);
}

} // namespace cardui
