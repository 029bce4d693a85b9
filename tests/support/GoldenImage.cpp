/*
 * Compares a rendering with a kept PNG picture by the largest channel difference per pixel, and on
 * failure writes a diff image with the pixels beyond the tolerance in red. matchesPicture loads
 * the picture, writes the actual rendering to the test output folder, checks that the sizes match,
 * then passes if the count of pixels over perChannel is within the allowed share of the image.
 * With ORVANE_RENEW_GOLDEN set it compares nothing and overwrites the picture with the rendering.
 */
#include "support/GoldenImage.h"

#include "support/Pixels.h"

#include <cmath>
#include <cstdlib>

namespace golden
{

namespace
{
    // The largest absolute difference over alpha, red, green and blue, from 0 to 255; the
    // components become int before subtracting, so red 0x40 against 0x43 gives 3.
    int channelDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                           std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
    }

    juce::File pictureFile (const juce::String& name)
    {
        // Pictures live in ORVANE_GOLDEN_DIR, a path fixed when the tests are built.
        return juce::File (ORVANE_GOLDEN_DIR).getChildFile (name + ".png");
    }

    juce::String describe (juce::Colour c)
    {
        return "#" + c.toDisplayString (true);
    }
}

Difference compare (const juce::Image& expected, const juce::Image& actual, int perChannel)
{
    // The sizes must match; this is checked only in debug builds, and matchesPicture checks them
    // before calling.
    jassert (expected.getBounds() == actual.getBounds());
    Difference d;

    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto e = expected.getPixelAt (x, y);
            const auto a = actual.getPixelAt (x, y);
            const auto distance = channelDistance (e, a);

            if (distance > perChannel)
                ++d.pixelsOver;

            // Strict >, so on a tie the first pixel in row order stays the worst; if every pixel
            // matches, worst stays 0 and worstAt keeps its default.
            if (distance > d.worst)
            {
                d.worst = distance;
                d.worstAt = { x, y };
                d.expectedAtWorst = e;
                d.actualAtWorst = a;
            }
        }
    }

    return d;
}

juce::Image diffImage (const juce::Image& expected, const juce::Image& actual, int perChannel)
{
    // RGB with no alpha and not cleared, since every pixel is set below.
    juce::Image diff (juce::Image::RGB, actual.getWidth(), actual.getHeight(), false);

    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y);
            const auto over = channelDistance (expected.getPixelAt (x, y), a) > perChannel;
            // Brightness from 0 to 1 maps to grey from 64 to 128, a dimmed copy against which the
            // red stands out.
            const auto grey = (juce::uint8) (64 + a.getPerceivedBrightness() * 64.0f);
            diff.setPixelAt (x, y, over ? juce::Colours::red : juce::Colour (grey, grey, grey));
        }
    }

    return diff;
}

::testing::AssertionResult matchesPicture (const juce::Image& actual, const juce::String& name, Tolerance tolerance)
{
    const auto file = pictureFile (name);

    // Any non-empty value renews.
    if (juce::SystemStats::getEnvironmentVariable ("ORVANE_RENEW_GOLDEN", {}).isNotEmpty())
    {
        if (! testsupport::writePngFile (actual, file))
            return ::testing::AssertionFailure() << "could not renew " << file.getFullPathName();

        return ::testing::AssertionSuccess() << "renewed " << file.getFullPathName();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (file);
    // Written before any check, so the rendering is there to look at whatever the outcome, a
    // missing picture included.
    testsupport::writePng (actual, name + "-actual.png");

    if (! expected.isValid())
        return ::testing::AssertionFailure() << "no picture " << file.getFullPathName()
                                             << " (run with ORVANE_RENEW_GOLDEN=1 to make it, then look at it)";

    if (expected.getBounds() != actual.getBounds())
        return ::testing::AssertionFailure() << name << ": rendered " << actual.getWidth() << " x " << actual.getHeight()
                                             << ", the picture is " << expected.getWidth() << " x " << expected.getHeight();

    const auto d = compare (expected, actual, tolerance.perChannel);
    // With the default share of 1e-4, a 400 x 300 image of 120000 pixels allows floor(12.0) = 12
    // pixels over.
    const auto allowed = (int) std::floor (tolerance.fractionOver * (double) actual.getWidth() * (double) actual.getHeight());

    if (d.pixelsOver <= allowed)
        return ::testing::AssertionSuccess();

    const auto diffFile = testsupport::outputFile (name + "-diff.png");
    // The diff is written only on a failure, next to the actual rendering.
    testsupport::writePngFile (diffImage (expected, actual, tolerance.perChannel), diffFile);

    return ::testing::AssertionFailure()
        << name << ": " << d.pixelsOver << " pixels differ by more than " << tolerance.perChannel << " (" << allowed
        << " allowed); worst " << d.worst << " at (" << d.worstAt.x << ", " << d.worstAt.y << "): expected "
        << describe (d.expectedAtWorst) << ", got " << describe (d.actualAtWorst) << "; see "
        << diffFile.getFullPathName();
}

} // namespace golden
