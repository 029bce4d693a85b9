/*
 * Tests the meter's ink helpers through the paths and pixels they produce. wobble is measured with
 * pointsOf: the tests count its pieces and sub-paths, check how far it can stray, and check that
 * closed shapes stay closed. VuView::inkP is read for its ink colour per energy, and crescent is
 * checked by sampling pixels and the Graphics state it leaves behind. holo is checked by reading
 * its gradient stops, bladeOutline by the position of its points and by containment, and
 * SteelScene::sparkle by sample pixels. lineOf gives every wobble test the same horizontal segment
 * starting at (10, 20).
 */
#include "MeterTestSupport.h"

#include "cardui/MeterInk.h"
#include "cardui/SteelScene.h"
#include "cardui/VuView.h"

#include <gtest/gtest.h>

#include <cmath>

using cardui::Energy;
using cardui::VuView;
using metertest::pointsOf;

namespace
{
// The segment runs from (10, 20) to (10 + length, 20), so any y other than 20 in the result is
// wobble.
juce::Path lineOf (float length)
{
    juce::Path path;
    path.startNewSubPath (10.0f, 20.0f);
    path.lineTo (10.0f + length, 20.0f);
    return path;
}
} // namespace

TEST (Wobble, CutsEachFlatSegmentIntoPiecesAboutFourUnitsLong)
{
    struct PieceCase { float length; int pieces; };
    // Together the cases fix the piece count at length divided by 4, rounded down, with a minimum
    // of one: 0.5 and 7.9 give 1, 8.0 and 11.9 give 2, 12.0 gives 3 and 100 gives 25.
    const PieceCase cases[] { { 0.5f, 1 }, { 7.9f, 1 }, { 8.0f, 2 }, { 11.9f, 2 }, { 12.0f, 3 }, { 100.0f, 25 } };

    for (const auto& c : cases)
    {
        // lines counts the lineTo elements, so it equals the number of pieces, and a single
        // sub-path shows that cutting never restarts the path.
        const auto got = pointsOf (cardui::wobble (lineOf (c.length), 0.5f, 0.0f));
        EXPECT_EQ (got.lines, c.pieces) << "segment " << c.length << " long";
        EXPECT_EQ (got.subPaths, 1) << "segment " << c.length << " long";
    }
}

TEST (Wobble, WithoutAmplitudeKeepsTheShapeAndWithItWaversNoFurtherThanTheAmplitude)
{
    const auto still = pointsOf (cardui::wobble (lineOf (100.0f), 0.0f, 1.3f));
    // 25 pieces of 4 units give 26 points: the start point plus one point per piece.
    ASSERT_EQ (still.points.size(), 26u);
    for (size_t i = 0; i < still.points.size(); ++i)
    {
        EXPECT_FLOAT_EQ (still.points[i].y, 20.0f) << "point " << i;
        // With zero amplitude point i lies exactly at x = 10 + 4i, so point 25 lands on the
        // segment's end at 110.
        EXPECT_NEAR (still.points[i].x, 10.0f + 4.0f * (float) i, 1.0e-4f) << "point " << i;
    }

    juce::Path ellipse;
    ellipse.addEllipse (20.0f, 30.0f, 120.0f, 60.0f);
    const auto outline = cardui::wobble (ellipse, 0.0f, 0.0f);
    // The result must reach to within 0.5 of the ellipse's box on every side and never pass it by
    // more than 0.01, so curves are followed closely rather than cut across.
    EXPECT_TRUE (outline.getBounds().expanded (0.01f).contains (ellipse.getBounds().reduced (0.5f)));
    EXPECT_TRUE (ellipse.getBounds().expanded (0.01f).contains (outline.getBounds()));
    EXPECT_GT (pointsOf (outline).points.size(), 60u) << "about one vertex every 4 units of a 290-unit outline";

    float largest = 0.0f;
    // A 400-unit line at amplitude 0.6: every point must stay within 0.6 of y = 20, and at least
    // one must move more than 0.3, so a wobble that does nothing fails.
    for (auto p : pointsOf (cardui::wobble (lineOf (400.0f), 0.6f, 2.0f)).points)
        largest = juce::jmax (largest, std::abs (p.y - 20.0f));

    EXPECT_LE (largest, 0.6f + 1.0e-5f);
    EXPECT_GT (largest, 0.3f) << "the line must actually waver";
}

TEST (Wobble, KeepsSubPathsApartAndClosedOnesClosed)
{
    juce::Path empty;
    // An empty input must give an empty result, not a lone start point.
    EXPECT_TRUE (cardui::wobble (empty, 0.4f, 1.0f).isEmpty());

    juce::Path ellipse;
    ellipse.addEllipse (0.0f, 0.0f, 80.0f, 50.0f);

    juce::Path twoOpenStrokes; // two separate single-segment ticks
    twoOpenStrokes.startNewSubPath (0.0f, 0.0f);
    twoOpenStrokes.lineTo (0.0f, 10.0f);
    twoOpenStrokes.startNewSubPath (20.0f, 0.0f);
    twoOpenStrokes.lineTo (20.0f, 10.0f);

    juce::Path openAndClosed;
    openAndClosed.startNewSubPath (0.0f, 0.0f);
    openAndClosed.lineTo (50.0f, 0.0f);
    openAndClosed.lineTo (50.0f, 30.0f);
    openAndClosed.addRectangle (100.0f, 0.0f, 40.0f, 20.0f);

    juce::Path triangleClosedByALine; // closing segment is a plain line ending where it started
    triangleClosedByALine.startNewSubPath (0.0f, 0.0f);
    triangleClosedByALine.lineTo (30.0f, 0.0f);
    triangleClosedByALine.lineTo (0.0f, 30.0f);
    triangleClosedByALine.lineTo (0.0f, 0.0f);
    triangleClosedByALine.closeSubPath();

    // For each shape, the number of sub-paths started and the number of closePath elements must
    // match the input; the triangle checks that an explicit lineTo back to the start, followed by
    // closeSubPath, still counts once.
    struct SubPathCase { const char* name; const juce::Path& path; int subPaths; int closed; };
    const SubPathCase cases[] {
        { "ellipse", ellipse, 1, 1 },
        { "two open ticks", twoOpenStrokes, 2, 0 },
        { "open polyline and a rectangle", openAndClosed, 2, 1 },
        { "triangle closed by a line", triangleClosedByALine, 1, 1 },
    };

    for (const auto& c : cases)
    {
        const auto got = pointsOf (cardui::wobble (c.path, 0.4f, 0.7f));
        EXPECT_EQ (got.subPaths, c.subPaths) << c.name;
        EXPECT_EQ (got.closed, c.closed) << c.name;
    }

    // The two ticks waver differently: the arc length runs on from one sub-path into the next.
    const auto ticks = pointsOf (cardui::wobble (twoOpenStrokes, 0.5f, 0.0f)).points;
    // Each tick is 10 units long, which gives 2 pieces and 3 points, so the two ticks give six
    // points.
    ASSERT_EQ (ticks.size(), 6u);
    // Points 0 and 3 start the two ticks; if the offsets from their own x were equal, the wobble
    // would have restarted at the second sub-path.
    EXPECT_NE (ticks[0].x - 0.0f, ticks[3].x - 20.0f);
}

TEST (Ink, IsNearlyBlackOnTheDarkFacesAndDarkIndigoOnAllOthers)
{
    struct InkCase { Energy energy; juce::uint32 argb; };
    // Night and Storm share one ink; Neutral, Steel, Fire, Water and Mind share the other, and so
    // do the out-of-range values 7 and -1, so any energy that is not dark gets the second ink.
    const InkCase cases[] { { Energy::Night, 0xff07060b }, { Energy::Storm, 0xff07060b }, { Energy::Neutral, 0xff272338 },
                            { Energy::Steel, 0xff272338 },  { Energy::Fire, 0xff272338 },  { Energy::Water, 0xff272338 },
                            { Energy::Mind, 0xff272338 },   { Energy (7), 0xff272338 },    { Energy (-1), 0xff272338 } };

    for (const auto& c : cases)
    {
        VuView view;
        view.energy = c.energy;
        // The line runs from (10, 20) to (30, 20), so the sampled pixel (20, 20) lies on it and
        // away from both ends.
        const auto image = metertest::render ({ 40, 40 }, 1.0f, [&] (juce::Graphics& g)
        {
            view.inkP (g, lineOf (20.0f), 8.0f, 0.0f, 0.0f);
        });

        // The whole ARGB value is compared, so the ink must be fully opaque at that pixel.
        EXPECT_EQ (image.getPixelAt (20, 20).getARGB(), c.argb) << "energy " << (int) c.energy;
    }
}

TEST (Crescent, ShadesTheSideFacingAwayFromTheOffset)
{
    // A disc of radius 20 around (50, 50); each row names a pixel in the sliver and one on the far side.
    struct SliverCase { const char* name; float dx, dy; juce::Point<int> shaded, plain; };
    // The shading lands opposite the offset: up and to the left (-3, -3) shades the lower right,
    // downward (0, 2.5) shades the top, and leftward (-3, 0) shades the right edge.
    const SliverCase cases[] {
        { "lower right", -3.0f, -3.0f, { 63, 63 }, { 37, 37 } },
        { "top edge", 0.0f, 2.5f, { 50, 31 }, { 50, 68 } },
        { "right edge", -3.0f, 0.0f, { 68, 50 }, { 31, 50 } },
    };

    // The disc's box runs from 30 to 70, which gives centre (50, 50) and radius 20.
    juce::Path disc;
    disc.addEllipse (30.0f, 30.0f, 40.0f, 40.0f);

    for (const auto& c : cases)
    {
        const auto image = metertest::render ({ 100, 100 }, 1.0f, [&] (juce::Graphics& g)
        {
            cardui::crescent (g, disc, c.dx, c.dy, juce::FillType (juce::Colours::red));
        });

        EXPECT_EQ (image.getPixelAt (c.shaded.x, c.shaded.y).getARGB(), 0xffff0000u) << c.name;
        EXPECT_EQ (image.getPixelAt (c.plain.x, c.plain.y).getAlpha(), 0) << c.name;
        // The centre stays clear in every case, so only a sliver near the rim is filled, never the
        // whole disc.
        EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0) << c.name << ": the middle stays clear";
    }
}

TEST (Crescent, LeavesTheContextAsItFoundItAndPaintsNothingWithoutAnOffset)
{
    juce::Path disc;
    disc.addEllipse (30.0f, 30.0f, 40.0f, 40.0f);

    struct ContextCase { float dx, dy; bool paints; };
    // A zero offset must paint no pixel at all, and -3 must paint some; both cases must put the
    // clip back.
    const ContextCase cases[] { { 0.0f, 0.0f, false }, { -3.0f, 0.0f, true } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        // The Graphics stays alive after the call so its clip and colour can be checked.
        juce::Graphics g (image);
        g.setColour (juce::Colours::blue);
        const auto clipBefore = g.getClipBounds();

        cardui::crescent (g, disc, c.dx, c.dy, juce::FillType (juce::Colours::red));

        EXPECT_EQ (g.getClipBounds(), clipBefore) << "offset " << c.dx << ", " << c.dy;

        int painted = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        EXPECT_EQ (painted > 0, c.paints) << "offset " << c.dx << ", " << c.dy << ": " << painted << " pixels painted";

        // (5, 5) lies outside the disc, so an opaque blue fill there shows that the caller's
        // colour and its full clip are both back in place.
        g.fillRect (0, 0, 10, 10);
        EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xff0000ffu) << "offset " << c.dx << ", " << c.dy
                                                                  << ": the caller's colour and clip are back";
    }
}

TEST (Holo, LaysTheRainbowStopsBandsAndPhaseAsDrawn)
{
    // The five colours in the order the gradient cycles through them.
    const juce::uint32 lavender = 0xffb48cff, cyan = 0xff7fe9ff, mint = 0xff8dffc8, yellow = 0xffffe07a, pink = 0xffff8fd8;

    struct Stop { double position; juce::uint32 rgb; float alpha; };
    // Each expected stop gives its position, its colour with alpha forced opaque, and its alpha on
    // its own.
    struct HoloCase { const char* name; bool banded; float phase; Stop stops[12]; };
    // At phase 0 the stops sit at 0, at 0.01 and then at every tenth up to 1, cycling from cyan at
    // 0.01, with lavender at both ends. Banded switches the alpha between 0 and 0.8 from one stop
    // to the next. Phase 0.3 moves the cycle along, so 0.01 shows yellow where phase 0 shows cyan.
    const HoloCase cases[] {
        { "plain, phase 0", false, 0.0f,
          { { 0.0, lavender, 0.8f }, { 0.01, cyan, 0.8f }, { 0.1, mint, 0.8f }, { 0.2, yellow, 0.8f }, { 0.3, pink, 0.8f },
            { 0.4, lavender, 0.8f }, { 0.5, cyan, 0.8f }, { 0.6, mint, 0.8f }, { 0.7, yellow, 0.8f }, { 0.8, pink, 0.8f },
            { 0.9, lavender, 0.8f }, { 1.0, lavender, 0.8f } } },
        { "banded, phase 0", true, 0.0f,
          { { 0.0, lavender, 0.0f }, { 0.01, cyan, 0.8f }, { 0.1, mint, 0.0f }, { 0.2, yellow, 0.8f }, { 0.3, pink, 0.0f },
            { 0.4, lavender, 0.8f }, { 0.5, cyan, 0.0f }, { 0.6, mint, 0.8f }, { 0.7, yellow, 0.0f }, { 0.8, pink, 0.8f },
            { 0.9, lavender, 0.0f }, { 1.0, lavender, 0.0f } } },
        // The eighth stop lands a hair above 1, wraps to almost 0 and is held at 0.01.
        { "plain, phase 0.3", false, 0.3f,
          { { 0.0, lavender, 0.8f }, { 0.01, yellow, 0.8f }, { 0.1, pink, 0.8f }, { 0.2, lavender, 0.8f }, { 0.3, cyan, 0.8f },
            { 0.4, mint, 0.8f }, { 0.5, yellow, 0.8f }, { 0.6, pink, 0.8f }, { 0.7, lavender, 0.8f }, { 0.8, cyan, 0.8f },
            { 0.9, mint, 0.8f }, { 1.0, lavender, 0.8f } } },
    };

    for (const auto& c : cases)
    {
        // The gradient is linear from (0, 0) to (100, 0), with 0.8 as the alpha of the visible
        // stops.
        const auto gradient = cardui::holo ({ 0.0f, 0.0f }, { 100.0f, 0.0f }, 0.8f, c.banded, c.phase);
        ASSERT_EQ (gradient.getNumColours(), 12) << c.name;
        EXPECT_FALSE (gradient.isRadial) << c.name;

        for (int i = 0; i < 12; ++i)
        {
            const auto& want = c.stops[i];
            const auto colour = gradient.getColour (i);
            EXPECT_NEAR (gradient.getColourPosition (i), want.position, 1.0e-6) << c.name << ", stop " << i;
            // The colour is compared with its alpha forced opaque so the RGB is checked apart from
            // the alpha, and the alpha is allowed 0.003 either way.
            EXPECT_EQ (colour.withAlpha ((juce::uint8) 0xff).getARGB(), want.rgb) << c.name << ", stop " << i;
            EXPECT_NEAR (colour.getFloatAlpha(), want.alpha, 0.003f) << c.name << ", stop " << i;
        }
    }
}

TEST (Blade, IsItsThicknessAtTheMiddleAndComesToAPointAtBothEnds)
{
    const juce::Point<float> centre { 200.0f, 300.0f };
    // The blade spans -22 to 24 degrees, so its middle lies at 1 degree, with outer radius 250 and
    // thickness 6.
    const auto outline = cardui::bladeOutline (centre, 250.0f, -22.0f, 24.0f, 6.0f);
    const auto got = pointsOf (outline);

    ASSERT_EQ (got.points.size(), 98u); // 49 along the outer edge, 49 back along the inner
    EXPECT_EQ (got.closed, 1);

    for (auto p : got.points)
        ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y));

    const auto radiusOf = [&] (juce::Point<float> p) { return p.getDistanceFrom (centre); };
    // Outer point 24 is the middle of points 0 to 48. The inner edge runs backwards, so point 73
    // mirrors it at the same angle, at 250 - 6 = 244.
    EXPECT_NEAR (radiusOf (got.points[48 + 25]), 244.0f, 1.0e-3f) << "6 thick at 1 degree";
    EXPECT_NEAR (radiusOf (got.points[24]), 250.0f, 1.0e-3f);
    // Points 48 and 49 meet at 24 degrees, and points 97 and 0 meet at -22 degrees, so the blade
    // has no width at either end.
    EXPECT_NEAR (got.points[48 + 1].getDistanceFrom (got.points[48]), 0.0f, 1.0e-3f) << "pointed at 24 degrees";
    EXPECT_NEAR (got.points[97].getDistanceFrom (got.points[0]), 0.0f, 1.0e-3f) << "pointed at -22 degrees";

    // The middle of the blade lies along 1 degree, clockwise from straight up.
    const auto middle = cardui::pointOnCircle (centre, 247.0f, juce::degreesToRadians (1.0f));
    // Radius 247 lies halfway between 244 and 250, while 243 and 251 fall just outside the inner
    // and outer edges.
    EXPECT_TRUE (outline.contains (middle));
    EXPECT_FALSE (outline.contains (cardui::pointOnCircle (centre, 243.0f, juce::degreesToRadians (1.0f))));
    EXPECT_FALSE (outline.contains (cardui::pointOnCircle (centre, 251.0f, juce::degreesToRadians (1.0f))));
}

TEST (Sparkle, StandsOnItsTopPointWithItsColourInside)
{
    // The sparkle is centred at (30, 30) with size argument 20 and the last argument 0.
    const cardui::SteelScene steel;
    const auto image = metertest::render ({ 60, 60 }, 1.0f, [&] (juce::Graphics& g)
    {
        steel.sparkle (g, { 30.0f, 30.0f }, 20.0f, juce::Colour (0xffffe27a), 0.0f);
    });

    EXPECT_EQ (image.getPixelAt (30, 30).getARGB(), 0xffffe27au);
    // (30, 22) is 8 units straight above the centre, so it lies on the upright arm; (42, 18) is
    // off both axes, between two arms.
    EXPECT_EQ (image.getPixelAt (30, 22).getARGB(), 0xffffe27au) << "an arm straight up";
    EXPECT_EQ (image.getPixelAt (42, 18).getAlpha(), 0) << "nothing between the points";
}
