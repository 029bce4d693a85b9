/*
 * Checks VuView's pure geometry helpers against fixed numbers. Geo::from turns an integer bounds
 * rectangle into the ground line, housing, window, needle pivot and radius. needleAngle maps a
 * needle position to radians, and scaleAngle and scalePosition map a dB reading onto the dial.
 * Each test is a table of cases: radians are converted to degrees with one shared factor, and the
 * failing case is named in the message.
 */
#include "cardui/VuView.h"

#include <gtest/gtest.h>

#include <cmath>

using cardui::VuView;

namespace
{
// Expected rectangle as plain floats, so a table row can list it in braces; expectRect compares it
// field by field.
struct Rect
{
    float x, y, w, h;
};

// One row: the bounds given to Geo::from and every value it must produce from them.
struct GeoCase
{
    const char* name;
    juce::Rectangle<int> bounds;
    float groundY;
    Rect housing;
    Rect window;
    juce::Point<float> pivot;
    float radius;
};

void expectRect (juce::Rectangle<float> got, Rect want, const char* name, const char* field)
{
    // Two thousandths of a pixel, so a layout drift of a hundredth already fails.
    constexpr float tolerance = 0.002f;
    EXPECT_NEAR (got.getX(), want.x, tolerance) << name << ": " << field << ".x";
    EXPECT_NEAR (got.getY(), want.y, tolerance) << name << ": " << field << ".y";
    EXPECT_NEAR (got.getWidth(), want.w, tolerance) << name << ": " << field << ".w";
    EXPECT_NEAR (got.getHeight(), want.h, tolerance) << name << ": " << field << ".h";
}

// Radians to degrees; for example 0.82030481 rad times 57.2958 is 47.0 degrees, the full-scale
// swing checked below.
constexpr double degrees = 180.0 / juce::MathConstants<double>::pi;
} // namespace

TEST (MeterGeometry, FollowsTheViewsBoundsDownToDegenerateSizes)
{
    // The second row is the first moved by (26, 62): housing, window, pivot and ground all shift
    // by that offset while the radius stays 105.2724. The last three rows shrink the bounds until
    // the window, then the housing, loses its width or height, and the radius is zero wherever the
    // window has no height.
    const GeoCase cases[] {
        { "card meter", { 0, 0, 388, 238 }, 197.54f,
          { 65.96f, 14.28f, 256.08f, 178.26f }, { 79.96f, 27.28f, 228.08f, 142.26f }, { 194.0f, 170.54f }, 105.2724f },
        { "card meter where the card places it", { 26, 62, 388, 238 }, 259.54f,
          { 91.96f, 76.28f, 256.08f, 178.26f }, { 105.96f, 89.28f, 228.08f, 142.26f }, { 220.0f, 232.54f }, 105.2724f },
        { "too flat for a window", { 0, 0, 120, 53 }, 43.99f,
          { 20.4f, 3.18f, 79.2f, 35.81f }, { 34.4f, 16.18f, 51.2f, 0.0f }, { 60.0f, 17.18f }, 0.0f },
        { "too narrow for a window", { 0, 0, 42, 120 }, 99.6f,
          { 7.14f, 7.2f, 27.72f, 87.4f }, { 21.14f, 20.2f, 0.0f, 51.4f }, { 21.14f, 72.6f }, 38.036f },
        { "too flat for a housing", { 0, 0, 6, 6 }, 4.98f,
          { 1.02f, 0.36f, 3.96f, 0.0f }, { 15.02f, 13.36f, 0.0f, 0.0f }, { 15.02f, 14.36f }, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto geo = VuView::Geo::from (c.bounds);
        expectRect (geo.bounds, { (float) c.bounds.getX(), (float) c.bounds.getY(),
                                  (float) c.bounds.getWidth(), (float) c.bounds.getHeight() }, c.name, "bounds");
        EXPECT_NEAR (geo.groundY, c.groundY, 0.002f) << c.name << ": groundY";
        expectRect (geo.housing, c.housing, c.name, "housing");
        expectRect (geo.window, c.window, c.name, "window");
        EXPECT_NEAR (geo.pivot.x, c.pivot.x, 0.002f) << c.name << ": pivot.x";
        EXPECT_NEAR (geo.pivot.y, c.pivot.y, 0.002f) << c.name << ": pivot.y";
        EXPECT_NEAR (geo.radius, c.radius, 0.002f) << c.name << ": radius";
    }
}

TEST (MeterGeometry, NeedleSwingsFortySevenDegreesEachSideAndRunsOnPastTheStops)
{
    struct NeedleCase { float position; double degreesWanted; };
    // Positions 0, 0.5 and 1 give -47, 0 and +47 degrees, i.e. 94 degrees per unit about 0.5. Past
    // the ends there is no clamp: 1.07 gives 0.57 × 94 = 53.58, and -0.035 gives -0.535 × 94 =
    // -50.29.
    const NeedleCase cases[] { { 0.0f, -47.0 }, { 0.5f, 0.0 }, { 1.0f, 47.0 }, { 1.07f, 53.58 }, { -0.035f, -50.29 } };

    for (const auto& c : cases)
        EXPECT_NEAR (VuView::needleAngle (c.position) * degrees, c.degreesWanted, 0.006) << "position " << c.position;

    // The feed's upper stop lies short of the "+" mark, 0.14 radians beyond the scale's end.
    EXPECT_NEAR (VuView::needleAngle (1.07f), 0.9351475f, 1.0e-6f);
    // 0.9603048 is full scale, 0.82030481, plus 0.14.
    EXPECT_LT (VuView::needleAngle (1.07f), 0.9603048f);
    EXPECT_FLOAT_EQ (VuView::needleAngle (1.0f), 0.82030481f);
}

TEST (MeterGeometry, ScaleLawPlacesEveryReadingAtItsAngle)
{
    struct ScaleCase { double dB; double degreesWanted; };
    // The law is not linear in dB: from -20 to -15 the needle moves about 5 degrees, but from -1
    // to 0 about 7.
    const ScaleCase cases[] {
        { -20, -40.35 }, { -15, -35.17 }, { -10, -25.96 }, { -8.5, -21.99 }, { -7, -17.27 }, { -6, -13.65 },
        { -5, -9.58 }, { -4, -5.01 }, { -3, 0.11 }, { -2.5, 2.90 }, { -2, 5.86 }, { -1.5, 8.99 }, { -1, 12.31 },
        { -0.5, 15.83 }, { 0, 19.55 }, { 0.5, 23.49 }, { 1, 27.67 }, { 1.5, 32.09 }, { 2, 36.78 }, { 2.5, 41.74 },
        { 3, 47.00 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (VuView::scaleAngle (c.dB) * degrees, c.degreesWanted, 0.006) << c.dB << " dB";

    EXPECT_NEAR (VuView::scalePosition (-20.0), 0.0708, 0.00005);
    // 0 dB sits at position 0.70796, and the needle law gives (0.70796 - 0.5) × 94 = 19.55
    // degrees, matching scaleAngle(0) above.
    EXPECT_NEAR (VuView::scalePosition (0.0), 0.70796, 0.000005);
    EXPECT_NEAR (VuView::scalePosition (3.0), 1.0, 0.0002);

    // The red zone starts exactly at 0 dB.
    EXPECT_NEAR (VuView::scaleAngle (0.0), 0.3411887f, 1.0e-7f);
}
