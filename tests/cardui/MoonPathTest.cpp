/*
 * Tests moonPath, which cuts a circular bite out of a disc, through its points and by containment.
 * A true crescent must be one closed polygon of 129 points, each inside the disc and outside the
 * bite. The scene's own moon must be thickest at the lower left. A bite that misses must leave the
 * whole disc. A bite that covers the disc, or a disc of radius 0, must give an empty path.
 */
#include "MeterTestSupport.h"

#include "cardui/MeterInk.h"
#include "cardui/Moon.h"

#include <gtest/gtest.h>

using metertest::pointsOf;

namespace
{
// Every case uses a disc centred at (100, 100); the radius is 30 unless a case says otherwise.
const juce::Point<float> centre { 100.0f, 100.0f };
} // namespace

TEST (MoonPath, IsTheDiscMinusTheBiteAsOnePolygonWhoseInnerEdgeStaysInsideTheDisc)
{
    struct BiteCase { const char* name; juce::Point<float> bite; float biteRadius; };
    // For the scene's moon, the bite centre is offset by (0.43r, -0.23r) = (12.9, -6.9) and its
    // radius is 0.95r = 28.5.
    const BiteCase cases[] {
        { "the scene's moon", { 100.0f + 0.43f * 30.0f, 100.0f - 0.23f * 30.0f }, 0.95f * 30.0f },
        // Here the part of the bite's circle inside the disc is its longer arc.
        { "a bite centred inside the disc", { 115.0f, 100.0f }, 22.0f },
        { "a small nibble at the edge", { 100.0f, 72.0f }, 5.0f },
    };

    for (const auto& c : cases)
    {
        const auto moon = cardui::moonPath (centre, 30.0f, c.bite, c.biteRadius);
        const auto got = pointsOf (moon);

        // The point count is the same for every crescent, whatever the size of the bite.
        EXPECT_EQ (got.points.size(), 129u) << c.name;
        EXPECT_EQ (got.closed, 1) << c.name;

        for (size_t i = 0; i < got.points.size(); ++i)
        {
            // Each point lies no further out than the rim and no closer in than the bite's edge,
            // with 0.001 of slack for rounding.
            EXPECT_LE (got.points[i].getDistanceFrom (centre), 30.0f + 1.0e-3f) << c.name << ", point " << i;
            EXPECT_GE (got.points[i].getDistanceFrom (c.bite), c.biteRadius - 1.0e-3f) << c.name << ", point " << i;
        }
    }
}

TEST (MoonPath, ScenesMoonIsThickestAtTheLowerLeftOppositeTheBite)
{
    const float r = 30.0f;
    const auto moon = cardui::moonPath (centre, r, { centre.x + 0.43f * r, centre.y - 0.23f * r }, 0.95f * r);
    const auto along = [&] (float degrees, float fraction)
    {
        return cardui::pointOnCircle (centre, fraction * r, juce::degreesToRadians (degrees));
    };

    EXPECT_FALSE (moon.contains (centre));
    // The bite's centre lies about 62 degrees clockwise from straight up; -118 degrees is the
    // opposite direction, where the crescent is thickest.
    EXPECT_TRUE (moon.contains (along (-118.0f, 0.5f))) << "lower left, half way out";
    EXPECT_TRUE (moon.contains (along (-118.0f, 0.95f)));
    EXPECT_FALSE (moon.contains (along (62.0f, 0.9f))) << "upper right is bitten away";
    EXPECT_TRUE (moon.contains (along (-20.0f, 0.97f))) << "the upper tip";
    EXPECT_TRUE (moon.contains (along (140.0f, 0.97f))) << "the lower tip";
}

TEST (MoonPath, ABiteThatMissesLeavesTheWholeDiscAndOneThatSwallowsItLeavesNothing)
{
    struct WholeCase { const char* name; juce::Point<float> bite; float biteRadius; };
    // In all three cases the bite's circle does not cross the rim: it lies 50 away, touches at
    // exactly 30 + 15 = 45, or sits wholly inside.
    const WholeCase whole[] {
        { "bite beside the disc", { 150.0f, 100.0f }, 15.0f },
        { "bite just touching", { 145.0f, 100.0f }, 15.0f },
        { "bite inside the disc", { 105.0f, 100.0f }, 5.0f },
    };

    for (const auto& c : whole)
    {
        const auto moon = cardui::moonPath (centre, 30.0f, c.bite, c.biteRadius);
        const auto bounds = moon.getBounds();
        // The bounds must stay at the centre ± 30, to within 0.05, so nothing is added towards the
        // bite.
        EXPECT_NEAR (bounds.getX(), 70.0f, 0.05f) << c.name;
        EXPECT_NEAR (bounds.getY(), 70.0f, 0.05f) << c.name;
        EXPECT_NEAR (bounds.getRight(), 130.0f, 0.05f) << c.name << ": nothing reaches out towards the bite";
        EXPECT_NEAR (bounds.getBottom(), 130.0f, 0.05f) << c.name;
        EXPECT_TRUE (moon.contains (centre)) << c.name;
        EXPECT_TRUE (moon.contains ({ 129.0f, 100.0f })) << c.name;
    }

    // A bite reaching 5 + 30 = 35 or less from its centre, within radius 40, covers the disc. So
    // does an identical circle, and a disc of radius 0 leaves nothing; all three must give an
    // empty path.
    EXPECT_TRUE (cardui::moonPath (centre, 30.0f, { 105.0f, 100.0f }, 40.0f).isEmpty());
    EXPECT_TRUE (cardui::moonPath (centre, 30.0f, centre, 30.0f).isEmpty());
    EXPECT_TRUE (cardui::moonPath (centre, 0.0f, { 50.0f, 50.0f }, 10.0f).isEmpty());
}
