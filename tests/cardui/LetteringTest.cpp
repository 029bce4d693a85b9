#include "cardui/Lettering.h"

#include <gtest/gtest.h>

namespace
{
    // Dark pixels of a text run rendered black on white: a heavier face inks more of them.
    int inkOf (const juce::Font& font, const juce::String& text)
    {
        juce::Image image (juce::Image::RGB, 400, 80, true);
        {
            // The inner braces destroy the Graphics before the loop below reads the pixels back.
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            g.setFont (font);
            g.drawText (text, 4, 4, 392, 72, juce::Justification::centredLeft, false);
        }

        // A pixel counts as ink when its brightness is under 0.5, so a faint antialiased edge adds
        // nothing and only mostly dark pixels are counted.
        int ink = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                    ++ink;

        return ink;
    }

    // The slant of a capital I: how far the right edge of its top runs past the right edge of its foot.
    float slantOf (const juce::Font& font)
    {
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "I", 0.0f, 0.0f);
        juce::Path path;
        glyphs.createPath (path);
        // The sample rows are placed as fractions of this outline box, so the measure scales with
        // the font height.
        const auto box = path.getBounds();

        // Scans the row left to right in steps of 0.05 units and keeps the last x inside the
        // outline, giving the rightmost inked point; a row with no ink returns the box's left
        // edge.
        auto rightEdgeAt = [&] (float y)
        {
            float right = box.getX();
            for (float x = box.getX(); x <= box.getRight(); x += 0.05f)
                if (path.contains (x, y))
                    right = x;
            return right;
        };

        // The rows sit 10% in from the top and from the bottom, so at height 100 they are 10 and
        // 90 units down; a positive result means the top reaches further right than the foot.
        return rightEdgeAt (box.getY() + 0.1f * box.getHeight()) - rightEdgeAt (box.getBottom() - 0.1f * box.getHeight());
    }

    // Each weight appears upright and then italic, from Regular up to Bold.
    const char* const kitStyles[] { "Regular", "Italic", "SemiBold", "SemiBold Italic", "Bold", "Bold Italic" };
} // namespace

// Each face's name goes into families without duplicates, so any style that falls back to another
// family makes the final count exceed one.
TEST (Lettering, EveryKitStyleResolvesToAFaceOfThatStyleInOneFamily)
{
    juce::StringArray families;

    for (auto* style : kitStyles)
    {
        const auto font = cardui::gill (19.0f, style);
        const auto face = font.getTypefacePtr();
        ASSERT_NE (face, nullptr) << style;
        EXPECT_EQ (face->getStyle(), juce::String (style)) << style;
        families.addIfNotAlreadyThere (face->getName());
        EXPECT_FLOAT_EQ (font.getHeight(), 19.0f) << style;
    }

    EXPECT_EQ (families.size(), 1) << families.joinIntoString (", ").toStdString();
}

TEST (Lettering, WeightsGrowFromRegularToBoldAndItalicsSlant)
{
    const juce::String sample ("Peak Reduction 10");
    struct Pair { const char* lighter; const char* heavier; };
    // Each pair is one weight step apart with the same slant, so only the weight can explain the
    // extra ink.
    const Pair weights[] { { "Regular", "SemiBold" }, { "SemiBold", "Bold" },
                           { "Italic", "SemiBold Italic" }, { "SemiBold Italic", "Bold Italic" } };

    for (auto& w : weights)
        EXPECT_LT (inkOf (cardui::gill (40.0f, w.lighter), sample), inkOf (cardui::gill (40.0f, w.heavier), sample))
            << w.lighter << " against " << w.heavier;

    for (auto* style : kitStyles)
    {
        const bool italic = juce::String (style).contains ("Italic");
        // At height 100, an italic must lean more than 8 units and an upright less than 2 either
        // way, which leaves room for the stem's own antialiasing.
        const auto slant = slantOf (cardui::gill (100.0f, style));

        if (italic)
            EXPECT_GT (slant, 8.0f) << style;
        else
            EXPECT_LT (std::abs (slant), 2.0f) << style;
    }
}

TEST (Lettering, UnknownStyleStillGivesAUsableFace)
{
    // The style is not one of the kit's six; the test asks only that some ink appears, so any
    // fallback face passes.
    EXPECT_GT (inkOf (cardui::gill (14.0f, "Condensed Black"), "Gain"), 0);
}

TEST (Lettering, MeterScaleFaceIsABoldRoundedFace)
{
    const auto font = cardui::rounded (13.0f);
    const auto face = font.getTypefacePtr();
    ASSERT_NE (face, nullptr);
    // Passes with either the named rounded face or any face whose style reads Bold, whichever the
    // system provides.
    EXPECT_TRUE (face->getName() == "Arial Rounded MT Bold" || face->getStyle() == "Bold")
        << face->getName() << " " << face->getStyle();
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    EXPECT_GT (inkOf (font, "-20 10 7 5 3"), 0);
}
