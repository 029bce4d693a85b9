/*
 * Tests how VuView paints. A fixture wires the view's needle, mode and active sources to fields a
 * test can change, renders the view at a chosen pixel scale through metertest::render, and reads
 * pixels back in view units. The tests cover when the cached static image is rebuilt, the caption
 * being part of that image, where the drawn needle points, what a view with no sources shows, the
 * face and lamp colours, the hub drawn whole over the clipped needle, and each energy's housing
 * marks. Last, PNGs of the meter are written for people to look at.
 */
#include "MeterTestSupport.h"

#include "cardui/VuView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
    using cardui::Energy;
    using cardui::MeterMode;
    using cardui::VuView;

    // The card's meter with sources a test can turn, painted the way a window at a pixel scale paints it.
    struct MeterFixture : ::testing::Test
    {
        VuView view;
        // The sources below read these fields through `this` at each paint rather than copying
        // them, so a test changes a field and paints again.
        float needle = 0.0f;
        MeterMode mode = MeterMode::GainReduction;
        bool active = true;

        void SetUp() override
        {
            view.setBounds (metertest::cardMeter);
            view.needleSource = [this] { return needle; };
            view.modeSource = [this] { return mode; };
            view.activeSource = [this] { return active; };
        }

        juce::Image paintAt (float scale)
        {
            return metertest::render (view.getLocalBounds(), scale, [&] (juce::Graphics& g) { view.paint (g); });
        }

        // Paints once and tells whether the static image was rendered anew for it.
        bool paintRebuilds (float scale)
        {
            // A rebuild shows as a new pixel buffer, not as new pixels in the old one. Before the
            // first paint the pointer may be null, so that paint counts as a rebuild.
            const auto* before = view.cachedImage().getPixelData().get();
            paintAt (scale);
            return view.cachedImage().getPixelData().get() != before;
        }

        // The colour at a point given in view units, in an image painted at `scale`.
        static juce::Colour at (const juce::Image& image, float scale, juce::Point<float> p)
        {
            // View units times scale, floored: at scale 2 the point (230, 38) reads pixel (460,
            // 76).
            return image.getPixelAt ((int) std::floor (p.x * scale), (int) std::floor (p.y * scale));
        }
    };

    // Needle moves and energy changes never rebuild; the lit flag, the mode and resized() do, even
    // at an unchanged size. The pixel size only follows the scale upward: scale 0.5 rebuilds at
    // 388 by 238, the same as scale 1, so going back to 1 reuses that image.
    TEST_F (MeterFixture, StaticImageIsRebuiltOnlyWhenFlagModeOrPixelSizeChangeOrAfterResized)
    {
        struct Step
        {
            const char* what;
            std::function<void (MeterFixture&)> change;
            float scale;
            bool rebuilds;
            int pixelWidth;
            int pixelHeight;
        };

        const Step steps[] {
            { "first paint", [] (MeterFixture&) {}, 1.0f, true, 388, 238 },
            { "same state again", [] (MeterFixture&) {}, 1.0f, false, 388, 238 },
            { "needle moves", [] (MeterFixture& f) { f.needle = 0.8f; }, 1.0f, false, 388, 238 },
            { "unlit", [] (MeterFixture& f) { f.active = false; }, 1.0f, true, 388, 238 },
            { "still unlit", [] (MeterFixture&) {}, 1.0f, false, 388, 238 },
            { "output mode", [] (MeterFixture& f) { f.mode = MeterMode::Output; }, 1.0f, true, 388, 238 },
            { "energy changed", [] (MeterFixture& f) { f.view.energy = Energy::Storm; }, 1.0f, false, 388, 238 },
            { "scale 2", [] (MeterFixture&) {}, 2.0f, true, 776, 476 },
            { "scale 2 again", [] (MeterFixture&) {}, 2.0f, false, 776, 476 },
            { "scale below 1", [] (MeterFixture&) {}, 0.5f, true, 388, 238 },
            { "scale 1 after it", [] (MeterFixture&) {}, 1.0f, false, 388, 238 },
            { "resized to the same size", [] (MeterFixture& f) { f.view.resized(); }, 1.0f, true, 388, 238 },
            { "new size", [] (MeterFixture& f) { f.view.setSize (194, 119); }, 1.0f, true, 194, 119 },
            { "back to lit gain reduction", [] (MeterFixture& f) { f.active = true; f.mode = MeterMode::GainReduction; }, 1.0f, true, 194, 119 },
        };

        for (const auto& step : steps)
        {
            // Changes accumulate from step to step, so the order of the table matters; each step's
            // change is made before its paint.
            step.change (*this);
            EXPECT_EQ (paintRebuilds (step.scale), step.rebuilds) << step.what;
            EXPECT_EQ (view.cachedImage().getWidth(), step.pixelWidth) << step.what;
            EXPECT_EQ (view.cachedImage().getHeight(), step.pixelHeight) << step.what;
        }
    }

    TEST (VuViewCaption, EachModeHasItsCaption)
    {
        struct Case { MeterMode mode; const char* caption; };
        const Case cases[] { { MeterMode::GainReduction, "GAIN REDUCTION" }, { MeterMode::Output, "OUTPUT" },
                             { MeterMode::Off, "METER OFF" } };

        for (const auto& c : cases)
            EXPECT_EQ (VuView::caption (c.mode), c.caption) << c.caption;
    }

    TEST_F (MeterFixture, TheCaptionIsPartOfTheStaticImage)
    {
        // resized() forces a fresh cache, so each image depends only on the mode rather than on
        // whether a mode change was noticed.
        const auto imageFor = [this] (MeterMode m)
        {
            mode = m;
            view.resized();
            return paintAt (1.0f);
        };

        const auto off = imageFor (MeterMode::Off);
        EXPECT_FALSE (testsupport::samePixels (off, imageFor (MeterMode::GainReduction))) << "gain reduction has its own caption";
        EXPECT_FALSE (testsupport::samePixels (imageFor (MeterMode::GainReduction), imageFor (MeterMode::Output)))
            << "OUTPUT differs from GAIN REDUCTION";
    }

    // Finds the needle's direction: the middle of the red core where it crosses a circle around the pivot.
    float needleDegrees (const juce::Image& image, float scale)
    {
        const auto geo = VuView::Geo::from (metertest::cardMeter);
        const juce::Colour core (0xffe8352b);
        float sum = 0.0f;
        int count = 0;

        // 1201 samples a tenth of a degree apart, from -60 to +60, on a circle 85 view units
        // around the pivot. Zero degrees points straight up because y grows downward, hence (sin
        // a, -cos a). The range covers both stops, -50.29 and 53.58 degrees, and the sampled
        // angles within colour tolerance 24 of the red core are averaged.
        for (int tenth = -600; tenth <= 600; ++tenth)
        {
            const auto angle = (float) tenth * 0.1f * juce::MathConstants<float>::pi / 180.0f;
            const auto p = (geo.pivot + juce::Point<float> (std::sin (angle), -std::cos (angle)) * 85.0f) * scale;

            if (metertest::near (image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y)), core, 24))
            {
                sum += (float) tenth * 0.1f;
                ++count;
            }
        }

        // 1000 degrees lies outside any searched angle, so a needle that was not found fails the
        // comparison instead of reading as 0.
        return count > 0 ? sum / (float) count : 1000.0f;
    }

    TEST_F (MeterFixture, NeedlePointsWhereTheNeedleLawPutsItUpToTheFeedsStops)
    {
        struct Case { const char* what; float position; float degrees; };
        // The angles are those of the needle law: for example position 0.70796 gives (0.70796 -
        // 0.5) × 94 = 19.55 degrees, and the stops lie past full scale and rest.
        const Case cases[] { { "rest", 0.0f, -47.0f },
                             { "lower stop", -0.035f, -50.29f },
                             { "0 VU", 0.70796f, 19.55f },
                             { "full scale", 1.0f, 47.0f },
                             { "upper stop", 1.07f, 53.58f } };

        for (const auto scale : { 1.0f, 2.0f })
            for (const auto& c : cases)
            {
                needle = c.position;
                EXPECT_NEAR (needleDegrees (paintAt (scale), scale), c.degrees, 0.4f) << c.what << " at scale " << scale;
            }
    }

    TEST (VuViewWithoutSources, RestsLitInGainReduction)
    {
        // With no sources set, the needle rests at -47 degrees and the face is lit cream; the
        // image must match, pixel for pixel, a view pinned only to lit gain reduction, with no
        // needle source either.
        VuView bare;
        bare.setBounds (metertest::cardMeter);
        const auto image = metertest::render (bare.getLocalBounds(), 1.0f, [&] (juce::Graphics& g) { bare.paint (g); });

        EXPECT_NEAR (needleDegrees (image, 1.0f), -47.0f, 0.6f);
        EXPECT_TRUE (metertest::near (image.getPixelAt (230, 38), juce::Colour (0xfff6e8c2))) << "cream face";

        VuView gainReduction;
        gainReduction.setBounds (metertest::cardMeter);
        gainReduction.modeSource = [] { return MeterMode::GainReduction; };
        gainReduction.activeSource = [] { return true; };
        const auto sameState = metertest::render (gainReduction.getLocalBounds(), 1.0f,
                                                  [&] (juce::Graphics& g) { gainReduction.paint (g); });
        EXPECT_TRUE (testsupport::samePixels (image, sameState));
    }

    TEST_F (MeterFixture, LitAndUnlitDialsUseTheirFaceColours)
    {
        struct Case { bool lit; juce::uint32 face; juce::uint32 lampArea; };
        // The lamp area lies low in the dial, inside the glow and clear of the scale and hub.
        const Case cases[] { { true, 0xfff6e8c2, 0xfffff7df }, { false, 0xffb7ae99, 0xffb7ae99 } };

        for (const auto scale : { 1.0f, 2.0f })
            for (const auto& c : cases)
            {
                active = c.lit;
                const auto image = paintAt (scale);
                EXPECT_TRUE (metertest::near (at (image, scale, { 230.0f, 38.0f }), juce::Colour (c.face)))
                    << (c.lit ? "lit" : "unlit") << " face at scale " << scale;
                EXPECT_TRUE (metertest::near (at (image, scale, { 150.0f, 163.0f }), juce::Colour (c.lampArea)))
                    << (c.lit ? "lit" : "unlit") << " lamp at scale " << scale;
            }
    }

    TEST_F (MeterFixture, HubStaysWholeWhileTheNeedleIsClippedToTheWindow)
    {
        // On the card meter the window ends at 27.28 + 142.26 = 169.54 and the pivot sits at
        // 170.54, so the cream point 8 below the pivot lies outside the window, yet it must still
        // show the hub.
        const auto geo = VuView::Geo::from (metertest::cardMeter);
        const auto image = paintAt (1.0f);

        // The hub's red upper half and cream lower half, both partly below the window's bottom edge.
        const auto red = at (image, 1.0f, geo.pivot + juce::Point<float> (-4.0f, -6.0f));
        EXPECT_TRUE (metertest::near (red, juce::Colour (0xffe3262b), 12)) << red.toDisplayString (true);
        EXPECT_TRUE (metertest::near (at (image, 1.0f, geo.pivot + juce::Point<float> (-6.0f, 8.0f)), juce::Colour (0xfff7f5ef), 12));
    }

    TEST (VuViewScrews, EachEnergyDressesTheHousingItsOwnWay)
    {
        const auto geo = VuView::Geo::from (metertest::cardMeter);
        // Midway between the housing's bottom and the window's bottom: (192.54 + 169.54) / 2 =
        // 181.04 on the card meter.
        const auto screwY = (geo.housing.getBottom() + geo.window.getBottom()) * 0.5f;

        // The storm disc is shaded by a gradient, so its point gets a wider tolerance. The blush mark is
        // pink at alpha 0.9 over the light housing; the screw head is the housing brightened.
        const auto blushX = 0.5f * geo.window.getWidth() - 0.27f * geo.window.getWidth();
        struct Case { Energy energy; juce::Point<float> offset; juce::uint32 colour; int tolerance; const char* what; };
        const Case cases[] {
            { Energy::Storm, { 17.0f - 4.8f, 0.0f }, 0xfff5c518, 60, "a lightning disc beside its bolt" },
            { Energy::Night, { 17.0f - 4.8f, 0.0f }, 0xffffd23f, 12, "a gold ring" },
            { Energy::Night, { 17.0f, 0.0f }, 0xff2c2936, 12, "the ring's hole shows the housing" },
            { Energy::Fire, { blushX - 10.0f, 0.0f }, 0xfffba5bd, 12, "a blush mark" },
            { Energy::Fire, { 14.0f - 2.0f, -2.0f }, 0xffdfe3ee, 12, "a light screw head" },
        };

        for (const auto& c : cases)
        {
            // A fresh view per case, with no sources set, so only the energy differs between
            // images.
            cardui::VuView view;
            view.setBounds (metertest::cardMeter);
            view.energy = c.energy;
            const auto image = metertest::render (view.getLocalBounds(), 1.0f, [&] (juce::Graphics& g) { view.paint (g); });
            // Offsets run from the window's left edge, at x 79.96 on the card meter. The pixel is
            // picked by rounding here, not by flooring as `at` does.
            const auto p = juce::Point<float> (geo.window.getX(), screwY) + c.offset;
            const auto colour = image.getPixelAt (juce::roundToInt (p.x), juce::roundToInt (p.y));
            EXPECT_TRUE (metertest::near (colour, juce::Colour (c.colour), c.tolerance)) << c.what << ": " << colour.toDisplayString (true);
        }
    }

    TEST (VuViewPicture, WritesTheCardsMeterForPeopleToLookAt)
    {
        for (const auto energy : { Energy::Night, Energy::Storm, Energy::Steel })
            for (const auto scale : { 1.0f, 2.0f })
            {
                cardui::VuView view;
                view.setBounds (metertest::cardMeter);
                view.energy = energy;
                view.needleSource = [] { return 0.55f; };
                const auto image = metertest::render (view.getLocalBounds(), scale, [&] (juce::Graphics& g) { view.paint (g); });
                // The cached image is 388 pixels wide times the scale, rounded: 776 at scale 2.
                EXPECT_EQ (view.cachedImage().getWidth(), juce::roundToInt (388 * scale));
                // The file name carries the energy's integer value and the scale, so each of the
                // six pictures gets its own file.
                testsupport::writePng (image, "meter-view-" + juce::String ((int) energy) + "-" + juce::String ((int) scale) + "x.png");
            }
    }
} // namespace
