/*
 * Renders cardui::drawEnergy's disc for each energy on a white 100-unit square, with centre 50 and
 * radius 40, at scales 1 and 2. Pixels are sampled at points given in radius units. The tests
 * check each symbol's colour at points on it. They also check that values outside the named range
 * draw the neutral disc without its star. Finally, a shadow must show just below the disc and be
 * absent one unit beyond it and above it.
 */
#include "cardui/Lettering.h"

#include <gtest/gtest.h>

namespace
{
    using cardui::Energy;

    constexpr float centre = 50.0f, radius = 40.0f;

    juce::Image renderDisc (Energy energy, float scale)
    {
        const auto size = juce::roundToInt (100.0f * scale);
        juce::Image image (juce::Image::RGB, size, size, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        // The transform lets drawEnergy work in the 100-unit space whatever the image size.
        g.addTransform (juce::AffineTransform::scale (scale));
        cardui::drawEnergy (g, { centre, centre }, radius, energy);
        return image;
    }

    // A point given in units of the radius from the disc's centre, as a pixel of an image at scale.
    juce::Colour sample (const juce::Image& image, float scale, float ux, float uy)
    {
        // For example, ux 0.5 at scale 2 gives x = (50 + 20) * 2 = 140.
        return image.getPixelAt ((int) ((centre + ux * radius) * scale), (int) ((centre + uy * radius) * scale));
    }

    bool near (juce::Colour a, juce::Colour b)
    {
        // A tolerance of three levels per channel absorbs antialiasing differences between scales;
        // alpha is not compared.
        return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
            && std::abs (a.getBlue() - b.getBlue()) <= 3;
    }

    const float scales[] { 1.0f, 2.0f };
    // Energy (7) and Energy (-1) lie outside the named values, so they exercise the fallback
    // drawing.
    const Energy allEnergies[] { Energy::Neutral, Energy::Steel, Energy::Night, Energy::Fire,
                                 Energy::Water, Energy::Storm, Energy::Mind, Energy (7), Energy (-1) };
} // namespace

TEST (EnergyDisc, EachSymbolShowsItsOwnColourWhereItIsDrawn)
{
    struct SymbolCase { Energy energy; float ux, uy; juce::uint32 argb; const char* what; };
    const SymbolCase cases[] {
        { Energy::Neutral, 0.0f, 0.0f, 0xff4a4a48, "star centre" },
        { Energy::Neutral, 0.0f, -0.6f, 0xff4a4a48, "star's top point" },
        { Energy::Steel, 0.0f, 0.0f, 0xffffffff, "triangle" },
        { Energy::Steel, 0.0f, -0.57f, 0xffffffff, "hexagon's flat top edge" },
        { Energy::Night, -0.35f, 0.25f, 0xfff0eef5, "crescent, lower left" },
        { Energy::Night, 0.2f, -0.1f, 0xff2f2d38, "bitten out, upper right" },
        { Energy::Fire, 0.0f, 0.1f, 0xffffffff, "flame" },
        { Energy::Water, 0.0f, 0.3f, 0xffffffff, "droplet" },
        { Energy::Storm, 0.0f, 0.0f, 0xff1b1a20, "bolt" },
        { Energy::Mind, 0.0f, 0.0f, 0xff1d1027, "pupil" },
        { Energy::Mind, 0.2f, 0.0f, 0xff6a2f96, "iris" },
        { Energy::Mind, 0.5f, 0.0f, 0xffffffff, "white of the eye" },
    };

    for (auto scale : scales)
        for (auto& c : cases)
        {
            const auto image = renderDisc (c.energy, scale);
            const auto got = sample (image, scale, c.ux, c.uy);
            EXPECT_TRUE (near (got, juce::Colour (c.argb)))
                << c.what << " at scale " << scale << ": got " << got.toDisplayString (false);
        }
}

TEST (EnergyDisc, OutOfRangeValuesDrawThePlainDiscWithoutASymbol)
{
    for (auto scale : scales)
    {
        const auto seven = renderDisc (Energy (7), scale);
        const auto minusOne = renderDisc (Energy (-1), scale);
        const auto neutral = renderDisc (Energy::Neutral, scale);

        for (int y = 0; y < seven.getHeight(); ++y)
            for (int x = 0; x < seven.getWidth(); ++x)
                ASSERT_EQ (seven.getPixelAt (x, y), minusOne.getPixelAt (x, y)) << x << ", " << y << " at scale " << scale;

        const auto middle = sample (seven, scale, 0.0f, 0.0f);
        EXPECT_GT (middle.getBrightness(), 0.85f) << "no dark star at scale " << scale;
        EXPECT_LT (middle.getSaturation(), 0.1f) << "scale " << scale;
        // At 0.85 radius below the centre, off the star, the disc must match the neutral one
        // exactly.
        EXPECT_EQ (sample (seven, scale, 0.0f, 0.85f), sample (neutral, scale, 0.0f, 0.85f))
            << "same disc as the neutral one, off the star, at scale " << scale;
    }
}

TEST (EnergyDisc, ShadowShowsOneUnitBelowTheDiscOnly)
{
    for (auto scale : scales)
        for (auto energy : allEnergies)
        {
            const auto image = renderDisc (energy, scale);
            const auto x = (int) (centre * scale);
            // At scale 1 this reads y 90, half a unit below the disc's bottom edge at 90. The
            // clear points are y 92 below and y 8 above; at scale 2 they are 181, 184 and 17.
            const auto below = image.getPixelAt (x, (int) ((centre + radius + 0.5f) * scale));
            const auto clearBelow = image.getPixelAt (x, (int) ((centre + radius + 1.5f) * scale) + 1);
            const auto clearAbove = image.getPixelAt (x, (int) ((centre - radius - 1.0f) * scale) - 1);

            EXPECT_LT (below.getBrightness(), 0.8f) << "energy " << (int) energy << " at scale " << scale;
            EXPECT_EQ (clearBelow, juce::Colours::white) << "energy " << (int) energy << " at scale " << scale;
            EXPECT_EQ (clearAbove, juce::Colours::white) << "energy " << (int) energy << " at scale " << scale;
        }
}
