/*
 * Checks CardSurface, the painted card face, by building it from specs made by cardtest::cardWith
 * with the fixture's processor and VuFeed. Layout tests compare child bounds with fixed rectangles
 * on a 440 by 614 card. Drawing tests take snapshots, or paint single layers, and read pixel
 * brightness or alpha. Several tests set the public pointer and pointerInside fields directly
 * before painting, so glare and sparkles are checked without mouse events. The last test writes
 * PNG files at 1x and 2x for three energies, for people to inspect by eye.
 */
#include "CardTestSupport.h"
#include "MeterTestSupport.h"

#include "cardui/CardSurface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    using cardui::CardSurface;

    struct CardSurfaceTest : ::testing::Test
    {
        kittest::KitTestProcessor processor;
        // Passed to each card. TheMeterFillsTheArtWindowAndReadsTheFeed changes its fields after
        // the card is built and expects the meter to report the new values.
        cardui::VuFeed feed;
    };

    TEST_F (CardSurfaceTest, RowsShareTheirBandAndSlotsTheirs)
    {
        struct Case { int rows; std::vector<juce::Rectangle<int>> expected; };
        // The expected rows fill a band from y 340 to 540. Each row is at most 60 high and the set
        // is centred on 440, so one row sits at 410 to 470 and three start at 350. Past three rows
        // the 200 units are split evenly: five rows get 40 each and eight get 25. Zero rows expect
        // none.
        const Case cases[] {
            { 0, {} },
            { 1, { { 20, 410, 400, 60 } } },
            { 3, { { 20, 350, 400, 60 }, { 20, 410, 400, 60 }, { 20, 470, 400, 60 } } },
            { 5, { { 20, 340, 400, 40 }, { 20, 380, 400, 40 }, { 20, 420, 400, 40 }, { 20, 460, 400, 40 }, { 20, 500, 400, 40 } } },
            { 8, { { 20, 340, 400, 25 }, { 20, 365, 400, 25 }, { 20, 390, 400, 25 }, { 20, 415, 400, 25 },
                   { 20, 440, 400, 25 }, { 20, 465, 400, 25 }, { 20, 490, 400, 25 }, { 20, 515, 400, 25 } } },
        };

        for (const auto& c : cases)
        {
            CardSurface card (processor, cardtest::cardWith (c.rows, 0), feed);
            ASSERT_EQ (card.rows.size(), (int) c.expected.size()) << c.rows << " rows";

            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_EQ (card.rows[(int) i]->getBounds(), c.expected[i]) << c.rows << " rows, row " << i;

            EXPECT_EQ (card.slots.size(), 0);
            // No slots were asked for, so the only children expected are the meter and one
            // component per row; any further child would break this count.
            EXPECT_EQ (card.getNumChildComponents(), c.rows + 1) << "the meter and the rows only";
        }

        struct SlotCase { int slots; std::vector<juce::Rectangle<int>> expected; };
        // Slots share one strip at y 548, 26 high, inset 22 from each side. Its 396 units are
        // split evenly, so three slots are 132 wide at x 22, 154 and 286, which is also where
        // SlotDividersStandBetweenSlotsOnly looks for dividers.
        const SlotCase slotCases[] {
            { 1, { { 22, 548, 396, 26 } } },
            { 3, { { 22, 548, 132, 26 }, { 154, 548, 132, 26 }, { 286, 548, 132, 26 } } },
        };

        for (const auto& c : slotCases)
        {
            CardSurface card (processor, cardtest::cardWith (0, c.slots), feed);
            ASSERT_EQ (card.slots.size(), (int) c.expected.size()) << c.slots << " slots";

            for (size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_EQ (card.slots[(int) i]->getBounds(), c.expected[i]) << c.slots << " slots, slot " << i;
        }
    }

    TEST_F (CardSurfaceTest, TheMeterFillsTheArtWindowAndReadsTheFeed)
    {
        CardSurface card (processor, cardtest::cardWith (5, 3), feed);

        EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (0, 0, 440, 614));
        // The art window is inset 26 across and starts at y 62, 388 by 238;
        // ProductArtTakesTheArtWindowInsteadOfTheMeter expects the same rectangle for product art.
        EXPECT_EQ (card.meter.getBounds(), juce::Rectangle<int> (26, 62, 388, 238));
        EXPECT_EQ (card.meter.getParentComponent(), &card);
        // cardWith sets Energy::Night, and the meter is expected to carry the card's energy.
        EXPECT_EQ (card.meter.energy, cardui::Energy::Night);

        // Set after construction, so the meter's sources must return these values rather than
        // whatever the feed held when the card was made.
        feed.needle = 0.42f;
        feed.mode = cardui::MeterMode::Output;
        feed.active = false;
        EXPECT_EQ (card.meter.needleSource(), 0.42f);
        EXPECT_EQ (card.meter.modeSource(), cardui::MeterMode::Output);
        EXPECT_FALSE (card.meter.activeSource());
    }

    TEST_F (CardSurfaceTest, ProductArtTakesTheArtWindowInsteadOfTheMeter)
    {
        auto spec = cardtest::cardWith (1, 1);
        int made = 0;
        // Counts the calls so the test can require the factory to run exactly once.
        spec.makeArt = [&made]
        {
            ++made;
            return std::make_unique<juce::Component>();
        };

        CardSurface card (processor, std::move (spec), feed);

        ASSERT_NE (card.art, nullptr);
        EXPECT_EQ (made, 1);
        EXPECT_EQ (&card.artComponent(), card.art.get());
        EXPECT_EQ (card.art->getBounds(), juce::Rectangle<int> (26, 62, 388, 238));
        // With art present, the meter is expected to stay out of the component tree.
        EXPECT_EQ (card.meter.getParentComponent(), nullptr);
        cardtest::snapshot (card);
        // The snapshot paints the whole card, so an empty cached image on the meter afterwards
        // shows the detached meter was not drawn.
        EXPECT_TRUE (card.meter.cachedImage().isNull()) << "the meter is never painted";
    }

    TEST_F (CardSurfaceTest, SparklesDependOnTheCardsNameAlone)
    {
        // again keeps the name but changes rows and slots, while other keeps the layout and
        // changes one letter, so the comparison isolates the name.
        CardSurface first (processor, cardtest::cardWith (5, 3, "Orvane"), feed);
        CardSurface again (processor, cardtest::cardWith (0, 1, "Orvane"), feed);
        CardSurface other (processor, cardtest::cardWith (5, 3, "Orvana"), feed);

        ASSERT_EQ (first.sparkles.size(), 70u);
        ASSERT_EQ (again.sparkles.size(), 70u);
        bool allSame = true;
        bool anyDifferent = false;

        for (size_t i = 0; i < 70; ++i)
        {
            const auto& s = first.sparkles[i];
            allSame = allSame && juce::exactlyEqual (s.x, again.sparkles[i].x) && juce::exactlyEqual (s.y, again.sparkles[i].y)
                   && juce::exactlyEqual (s.size, again.sparkles[i].size);
            // Only x is compared against the other name; a single differing x among the 70 is
            // enough.
            anyDifferent = anyDifferent || ! juce::exactlyEqual (s.x, other.sparkles[i].x);
            // Sparkles stay 12 units in from every edge of the 440 by 614 card: 12 to 428 across
            // and 12 to 602 down.
            EXPECT_TRUE (s.x >= 12.0f && s.x <= 428.0f && s.y >= 12.0f && s.y <= 602.0f) << "sparkle " << i;
            EXPECT_TRUE (s.size >= 1.2f && s.size <= 3.4f) << "sparkle " << i;
        }

        EXPECT_TRUE (allSame) << "same name, same sparkles";
        EXPECT_TRUE (anyDifferent) << "another name, another pattern";
    }

    TEST (CardHeaderValue, ShowsTheReductionAsAPositiveNumberWithOneDecimal)
    {
        struct Case { float gainDb; const char* text; };
        // The text is the negated gain with one decimal: -12.34 becomes 12.3, 1.0 becomes -1.0,
        // and -0.04 becomes 0.0 rather than -0.0.
        const Case cases[] { { -0.04f, "0.0" }, { 0.0f, "0.0" }, { -12.34f, "12.3" }, { 1.0f, "-1.0" }, { -3.24f, "3.2" } };

        for (const auto& c : cases)
            EXPECT_EQ (CardSurface::gainReductionText (c.gainDb), c.text) << "gain " << c.gainDb;
    }

    // The header drawn from the smoothed value looks exactly like a header given the same text and unit.
    TEST_F (CardSurfaceTest, HeaderDrawsTheValueTextWithTheUnitGR)
    {
        struct Case { float gainDb; const char* text; };
        const Case cases[] { { -0.04f, "0.0" }, { -12.34f, "12.3" }, { 1.0f, "-1.0" } };

        for (const auto& c : cases)
        {
            CardSurface fromValue (processor, cardtest::cardWith (0, 0), feed);
            // Assigned after construction; the comparison card gets the same text and the unit GR
            // through spec.headline instead.
            fromValue.headlineValue = [&c] { return c.gainDb; };

            auto spec = cardtest::cardWith (0, 0);
            spec.headline = [&c] { return std::make_pair (juce::String (c.text), juce::String ("GR")); };
            CardSurface fromText (processor, std::move (spec), feed);

            // Only this header strip, 412 by 48 at 14,12, is compared.
            const auto header = juce::Rectangle<int> (14, 12, 412, 48);
            EXPECT_TRUE (testsupport::samePixels (cardtest::snapshot (fromValue).getClippedImage (header),
                                                cardtest::snapshot (fromText).getClippedImage (header)))
                << "gain " << c.gainDb;
        }

        // And without any value source the header reads 0.0.
        CardSurface bare (processor, cardtest::cardWith (0, 0), feed);
        auto spec = cardtest::cardWith (0, 0);
        spec.headline = [] { return std::make_pair (juce::String ("0.0"), juce::String ("GR")); };
        CardSurface zero (processor, std::move (spec), feed);
        const auto header = juce::Rectangle<int> (14, 12, 412, 48);
        EXPECT_TRUE (testsupport::samePixels (cardtest::snapshot (bare).getClippedImage (header),
                                            cardtest::snapshot (zero).getClippedImage (header)));
    }

    TEST_F (CardSurfaceTest, CardWithoutRowsOrSlotsStillDrawsTheSlotBandLines)
    {
        CardSurface card (processor, cardtest::cardWith (0, 0), feed);
        const auto image = cardtest::snapshot (card);
        const auto brightness = [&image] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };

        // The two lines at 544 and 578 are lighter than the body between them.
        EXPECT_GT (brightness (220, 544), brightness (220, 560) + 0.05f);
        EXPECT_GT (brightness (220, 578), brightness (220, 560) + 0.05f);
        // The body at y 560 should be a smooth gradient across x, so the pixel at 154 should be
        // the mean of its neighbours 4 units to each side. A divider where the three-slot card has
        // one would raise it.
        EXPECT_NEAR (brightness (154, 560), 0.5f * (brightness (150, 560) + brightness (158, 560)), 0.01f) << "no slot divider";
    }

    TEST_F (CardSurfaceTest, SlotDividersStandBetweenSlotsOnly)
    {
        CardSurface three (processor, cardtest::cardWith (0, 3), feed);
        const auto image = cardtest::snapshot (three);
        const auto brightness = [&image] (int x, int y) { return image.getPixelAt (x, y).getBrightness(); };

        for (const auto x : { 154, 286 })
            EXPECT_GT (brightness (x, 552), brightness (x - 4, 552) + 0.05f) << "divider at " << x;

        // x 22 is the first slot's left edge; matching x 18 shows no divider is drawn there.
        EXPECT_NEAR (brightness (22, 552), brightness (18, 552), 0.02f) << "none before the first slot";
    }

    // Paints one of the surface's layers alone into a transparent image of the card's size.
    template <typename Paint>
    juce::Image layer (Paint&& paint)
    {
        // Cleared to transparent, so any pixel the layer leaves untouched has alpha 0 and alpha
        // alone measures what was drawn.
        juce::Image image (juce::Image::ARGB, 440, 614, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    TEST_F (CardSurfaceTest, GlareFollowsThePointerOnlyWhileItIsOverTheCard)
    {
        CardSurface card (processor, cardtest::cardWith (5, 3), feed);

        struct Case { const char* what; bool inside; juce::Point<float> pointer; juce::Point<int> bright; int alpha; juce::Point<int> dark; };
        // At rest, the glare centres on 123,110 with alpha near 18. With the pointer inside, it
        // moves to the pointer, grows to about 33, and leaves the resting point clear. Each case
        // also checks that the other point has alpha 0.
        const Case cases[] {
            { "resting", false, { 400.0f, 580.0f }, { 123, 110 }, 18, { 400, 580 } },
            { "over the card", true, { 400.0f, 580.0f }, { 400, 580 }, 33, { 123, 110 } },
        };

        for (const auto& c : cases)
        {
            card.pointer = c.pointer;
            card.pointerInside = c.inside;
            const auto glare = layer ([&] (juce::Graphics& g) { card.paintOverChildren (g); });
            EXPECT_NEAR (glare.getPixelAt (c.bright.x, c.bright.y).getAlpha(), c.alpha, 2) << c.what;
            EXPECT_EQ (glare.getPixelAt (c.dark.x, c.dark.y).getAlpha(), 0) << c.what;
            EXPECT_EQ (glare.getPixelAt (0, 0).getAlpha(), 0) << c.what << ": clipped to the card's corners";
        }
    }

    TEST_F (CardSurfaceTest, SparklesLightUpNearThePointer)
    {
        CardSurface card (processor, cardtest::cardWith (5, 3, "Orvane"), feed);
        // The card body, inset 11 from each edge, as handed to paintFoil.
        const auto body = juce::Rectangle<float> (11.0f, 11.0f, 418.0f, 592.0f);

        // The sparkle farthest from the resting light: dark while the pointer is away, bright under it.
        const juce::Point<float> resting (CardSurface::restingLightX, CardSurface::restingLightY);
        // The sparkle farthest from the resting light gets the least light at rest, so a bright
        // reading there can only come from the pointer.
        const auto farthest = *std::max_element (card.sparkles.begin(), card.sparkles.end(), [&] (const auto& a, const auto& b)
        {
            return resting.getDistanceFrom ({ a.x, a.y }) < resting.getDistanceFrom ({ b.x, b.y });
        });
        // Sparkles sit at fractional positions, so the brightest alpha in the 3 by 3 pixels around
        // one is read.
        const auto brightestNearIt = [&farthest] (const juce::Image& image)
        {
            int alpha = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    alpha = juce::jmax (alpha, (int) image.getPixelAt ((int) farthest.x + dx, (int) farthest.y + dy).getAlpha());
            return alpha;
        };

        card.pointerInside = false;
        EXPECT_LE (brightestNearIt (layer ([&] (juce::Graphics& g) { card.paintFoil (g, body); })), 40) << "only the foil";

        card.pointer = { farthest.x, farthest.y };
        card.pointerInside = true;
        EXPECT_GE (brightestNearIt (layer ([&] (juce::Graphics& g) { card.paintFoil (g, body); })), 180) << "a bright star";
    }

    TEST_F (CardSurfaceTest, APointerOutsideTheCardChangesNothing)
    {
        CardSurface card (processor, cardtest::cardWith (5, 3), feed);
        const auto resting = cardtest::snapshot (card);

        // With pointerInside false, a pointer position must leave the snapshot identical;
        // switching pointerInside on with the same position must change it.
        card.pointer = { 400.0f, 580.0f };
        card.pointerInside = false;
        EXPECT_TRUE (testsupport::samePixels (resting, cardtest::snapshot (card)));

        card.pointerInside = true;
        EXPECT_FALSE (testsupport::samePixels (resting, cardtest::snapshot (card)));
    }

    TEST_F (CardSurfaceTest, WritesCardsForPeopleToLookAt)
    {
        for (const auto energy : { cardui::Energy::Night, cardui::Energy::Storm, cardui::Energy::Fire })
        {
            auto spec = cardtest::cardWith (5, 3);
            spec.energy = energy;
            // Only the Fire card turns grain on, so the images cover both grain settings.
            spec.grain = energy == cardui::Energy::Fire;
            spec.flavour = "A card for the tests: two lines of flavour text at most, never squeezed, whatever it says.";
            spec.illustrator = "Illus. Test";
            spec.setCode = "001/001";
            CardSurface card (processor, std::move (spec), feed);

            for (const auto scale : { 1.0f, 2.0f })
            {
                const auto image = cardtest::snapshot (card, scale);
                EXPECT_EQ (image.getWidth(), juce::roundToInt (440 * scale));
                // Energy value and scale in the name give each of the six images its own file.
                testsupport::writePng (image, "card-surface-" + juce::String ((int) energy) + "-" + juce::String ((int) scale) + "x.png");
            }
        }
    }
} // namespace
