/*
 * Checks golden::compare against a uniform 100 x 50 image in which some pixels have their red
 * channel raised by a given step, and checks that diffImage paints only pixels beyond a tolerance
 * of 2 in red.
 */
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

namespace
{
    juce::Image filled (juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        juce::Graphics (image).fillAll (colour);
        return image;
    }

    // The comparison is what stands between a drift in the look and a passing suite: it must count
    // every pixel beyond the tolerance, and point at the worst one.
    TEST (GoldenImage, CountsPixelsBeyondTheToleranceAndFindsTheWorst)
    {
        const juce::Colour base (0xff406080);
        const auto expected = filled (base);

        struct Case { const char* what; int pixels; int step; int over; int worst; };
        // With a tolerance of 2, a step of 2 counts as equal and puts no pixel over, while a step
        // of 3 puts every changed pixel over.
        const Case cases[] {
            { "identical", 0, 0, 0, 0 },
            { "rounding steps on an edge", 40, 2, 0, 2 },
            { "a few pixels beyond it", 3, 3, 3, 3 },
            { "a stroke in another colour", 60, 90, 60, 90 },
        };

        for (const auto& c : cases)
        {
            auto actual = expected.createCopy();
            for (int i = 0; i < c.pixels; ++i)
                actual.setPixelAt (i % 100, 10 + i / 100, juce::Colour ((juce::uint8) (0x40 + c.step), 0x60, 0x80));

            const auto d = golden::compare (expected, actual, 2);
            EXPECT_EQ (d.pixelsOver, c.over) << c.what;
            EXPECT_EQ (d.worst, c.worst) << c.what;

            if (c.worst > 0)
            {
                EXPECT_EQ (d.worstAt, juce::Point<int> (0, 10)) << c.what;
            }
        }
    }

    TEST (GoldenImage, TheDiffPaintsOnlyThePixelsBeyondTheToleranceRed)
    {
        const auto expected = filled (juce::Colours::white);
        auto actual = expected.createCopy();
        actual.setPixelAt (7, 3, juce::Colours::black);
        // Each colour channel is 2 below white's, exactly the tolerance, so this pixel must not be
        // red.
        actual.setPixelAt (8, 3, juce::Colour (0xfffdfdfd));

        const auto diff = golden::diffImage (expected, actual, 2);
        EXPECT_EQ (diff.getPixelAt (7, 3), juce::Colours::red);
        EXPECT_NE (diff.getPixelAt (8, 3), juce::Colours::red) << "within the tolerance";
        EXPECT_NE (diff.getPixelAt (0, 0), juce::Colours::red);
    }
} // namespace
