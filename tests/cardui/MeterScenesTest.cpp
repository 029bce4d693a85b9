/*
 * Tests the meter's painted scenes through renderScene and the generators for the scene's parts.
 * Rendering the same scene twice must give identical pixels. The ground colour at the bottom
 * middle must hold across sizes and pixel densities, and every light energy must draw exactly the
 * steel scene. Stars and rain must stay within ranges set by the view's Geo, and the storm's bolt
 * and ghost eye must obey their mirroring and tilt rules. scenes pairs each tested energy with its
 * expected ground colour for the first two tests.
 */
#include "MeterTestSupport.h"

#include "cardui/SceneParts.h"
#include "cardui/StormScene.h"
#include "cardui/VuView.h"

#include <gtest/gtest.h>

#include <set>

using cardui::Energy;
using cardui::StormScene;
using cardui::VuView;
using metertest::renderScene;
using testsupport::samePixels;

namespace
{
struct SceneCase
{
    const char* name;
    Energy energy;
    juce::uint32 ground; // the colour at the bottom middle of the view
};

// Storm and night expect the same ground colour; steel expects its own.
const SceneCase scenes[] { { "storm", Energy::Storm, 0xff08070c },
                           { "night", Energy::Night, 0xff08070c },
                           { "steel", Energy::Steel, 0xffc8cdea } };

// A view that does not start at the origin, so drawing tied to (0, 0) instead of the view's bounds
// shows up.
const juce::Rectangle<int> elsewhere { 26, 62, 300, 180 };
} // namespace

TEST (MeterScenes, DrawTheSamePixelsEveryTimeAtTheSameSize)
{
    for (const auto& s : scenes)
        for (auto scale : { 1.0f, 2.0f })
        {
            // Two separate renders must match pixel for pixel, so nothing may vary between calls
            // at the same size and scale.
            const auto first = renderScene (s.energy, metertest::cardMeter, scale);
            const auto second = renderScene (s.energy, metertest::cardMeter, scale);
            EXPECT_TRUE (samePixels (first, second)) << s.name << " at scale " << scale;

            testsupport::writePng (first, juce::String ("meter-scene-") + s.name + "-" + juce::String ((int) scale) + "x.png");
        }
}

TEST (MeterScenes, ScaleToOtherSizesAndDensities)
{
    struct SizeCase { juce::Rectangle<int> bounds; float scale; };
    const SizeCase sizes[] { { metertest::cardMeter, 1.0f }, { metertest::cardMeter, 2.0f }, { { 0, 0, 194, 119 }, 1.0f },
                             { { 0, 0, 640, 392 }, 1.5f }, { elsewhere, 1.0f } };

    for (const auto& s : scenes)
        for (const auto& size : sizes)
        {
            const auto image = renderScene (s.energy, size.bounds, size.scale);
            // renderScene's image spans from the origin to the bounds' bottom-right corner, so the
            // sample is the bounds' bottom middle in image pixels, one row up to stay inside the
            // image: for elsewhere at scale 1 that is (176, 241).
            const auto x = juce::roundToInt ((float) size.bounds.getCentreX() * size.scale);
            const auto y = juce::roundToInt ((float) size.bounds.getBottom() * size.scale) - 1;
            // near allows each channel, alpha included, to differ by 3, which absorbs antialiasing
            // at different scales.
            EXPECT_TRUE (metertest::near (image.getPixelAt (x, y), juce::Colour (s.ground)))
                << s.name << " in " << size.bounds.toString() << " at scale " << size.scale << ": ground is "
                << image.getPixelAt (x, y).toDisplayString (true);
        }

    // Degenerate views still draw without failing.
    for (const auto& s : scenes)
        for (auto bounds : { juce::Rectangle<int> (0, 0, 1, 1), juce::Rectangle<int> (0, 0, 40, 30), juce::Rectangle<int> (0, 0, 0, 0) })
            renderScene (s.energy, bounds, 1.0f);
}

TEST (MeterScenes, SteelDayIsTheSameForEveryLightEnergy)
{
    // The steel render is the reference, and Neutral, Fire, Water, Mind and the out-of-range 7 and
    // -1 must match it exactly.
    const auto steel = renderScene (Energy::Steel, metertest::cardMeter, 1.0f);

    for (auto energy : { Energy::Neutral, Energy::Fire, Energy::Water, Energy::Mind, Energy (7), Energy (-1) })
        EXPECT_TRUE (samePixels (steel, renderScene (energy, metertest::cardMeter, 1.0f))) << "energy " << (int) energy;
}

TEST (MeterScenes, StarsStayInTheSkyAndRainFallsSlantedFromIt)
{
    for (auto bounds : { metertest::cardMeter, elsewhere })
    {
        const auto geo = VuView::Geo::from (bounds);
        const auto& b = geo.bounds;
        const auto where = bounds.toString();

        // A set of star centres: forty distinct entries means at least forty stars and no two
        // drawn at the same spot.
        std::set<std::pair<float, float>> places;
        for (const auto& star : cardui::scene::nightStars (geo))
        {
            // Stars stay inside the bounds from side to side and between the top and the ground
            // line, never below it.
            EXPECT_GE (star.centre.x, b.getX()) << where;
            EXPECT_LE (star.centre.x, b.getRight()) << where;
            EXPECT_GE (star.centre.y, b.getY()) << where;
            EXPECT_LE (star.centre.y, geo.groundY) << where;
            EXPECT_GE (star.radius, 0.4f) << where;
            EXPECT_LE (star.radius, 1.3f) << where;
            EXPECT_GE (star.alpha, 0.25f) << where;
            EXPECT_LE (star.alpha, 0.75f) << where;
            places.insert ({ star.centre.x, star.centre.y });
        }
        EXPECT_EQ (places.size(), 40u) << where << ": forty different stars";

        for (const auto& streak : cardui::scene::stormRain (geo))
        {
            const auto& line = streak.line;
            const auto fall = line.getEndY() - line.getStartY();
            // A streak may start up to 20 units beyond either side edge, but never above the top
            // or below the ground line.
            EXPECT_GE (line.getStartX(), b.getX() - 20.0f) << where;
            EXPECT_LE (line.getStartX(), b.getRight() + 20.0f) << where;
            EXPECT_GE (line.getStartY(), b.getY()) << where;
            EXPECT_LE (line.getStartY(), geo.groundY) << where;
            EXPECT_GE (fall, 7.0f) << where;
            EXPECT_LE (fall, 16.0f) << where;
            // Every streak leans the same way, with its end 0.35 × its fall to the left of its
            // start: a 10-unit fall ends 3.5 units left.
            EXPECT_NEAR (line.getStartX() - line.getEndX(), 0.35f * fall, 1.0e-4f) << where;
            EXPECT_GE (streak.alpha, 0.14f) << where;
            EXPECT_LE (streak.alpha, 0.36f) << where;
        }
    }
}

TEST (MeterScenes, AMirroredBoltZigZagsTheOtherWayAndBothEndAtTheTip)
{
    // The spine is vertical, from (100, 10) down to (100, 210), so mirroring is a flip about x =
    // 100.
    const juce::Point<float> top { 100.0f, 10.0f }, tip { 100.0f, 210.0f };
    // Both bolts use width 40 and seed 3 and differ only in the mirror flag, so the same jitter
    // applies to both.
    const auto plain = metertest::pointsOf (StormScene::cartoonBolt (top, tip, 40.0f, false, 3.0f));
    const auto mirrored = metertest::pointsOf (StormScene::cartoonBolt (top, tip, 40.0f, true, 3.0f));

    // Eleven points in one closed polygon; the sixth point, index 5, is the tip.
    ASSERT_EQ (plain.points.size(), 11u);
    ASSERT_EQ (mirrored.points.size(), 11u);
    EXPECT_EQ (plain.closed, 1);

    for (size_t i = 0; i < plain.points.size(); ++i)
    {
        EXPECT_FLOAT_EQ (plain.points[i].y, mirrored.points[i].y) << "point " << i + 1;
        // Mirroring keeps every y and flips every x about the spine.
        EXPECT_NEAR (plain.points[i].x - 100.0f, -(mirrored.points[i].x - 100.0f), 1.0e-4f) << "point " << i + 1;
    }

    EXPECT_EQ (plain.points[5], tip);
    EXPECT_EQ (mirrored.points[5], tip);

    // Without jitter, point 2 would sit 0.37 widths to the left of the spine; the jitter is at most 0.015.
    EXPECT_NEAR (plain.points[1].x, 100.0f - 0.37f * 40.0f, 0.015f * 40.0f + 1.0e-3f);
    // Changing the seed from 3 to 4 must move point 2, so the jitter follows the seed.
    EXPECT_NE (plain.points[1].x, metertest::pointsOf (StormScene::cartoonBolt (top, tip, 40.0f, false, 4.0f)).points[1].x)
        << "another seed, another jitter";
}

TEST (MeterScenes, GhostLidsSlantTheWayTheirTiltSays)
{
    // An eye of radii 20 by 24 around (50, 50): one pixel on each side of its upper half.
    struct LidCase { float tilt; bool leftOpen, rightOpen; };
    // With zero tilt both sample pixels stay white; a tilt of 0.4 covers only the left one, and
    // -0.4 covers only the right one.
    const LidCase cases[] { { 0.0f, true, true }, { 0.4f, false, true }, { -0.4f, true, false } };

    const cardui::StormScene storm;

    for (const auto& c : cases)
    {
        const auto image = metertest::render ({ 100, 100 }, 1.0f, [&] (juce::Graphics& g)
        {
            storm.ghostEye (g, { 50.0f, 50.0f }, 20.0f, 24.0f, 0.0f, c.tilt, 0.0f);
        });

        // The sample pixels sit 8 units above the centre, 15 to the left and 14 to the right,
        // inside the upper half of the eye.
        const auto left = image.getPixelAt (35, 42), right = image.getPixelAt (64, 42);
        EXPECT_EQ (left.getARGB() == 0xffffffffu, c.leftOpen) << "tilt " << c.tilt << ": left " << left.toDisplayString (true);
        EXPECT_EQ (right.getARGB() == 0xffffffffu, c.rightOpen) << "tilt " << c.tilt << ": right " << right.toDisplayString (true);
    }
}
