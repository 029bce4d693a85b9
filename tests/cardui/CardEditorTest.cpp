/*
 * Checks the editor window that hosts a card. It opens at 440 by 614, resizes with the proportion
 * locked between 0.75 and 2 times that size, and keeps the surface at 440 by 614 under a plain
 * scale. Mouse positions reach the surface in card units. Each tick repaints the meter whole, but
 * repaints the header and banner bands only on every fourth tick and only when their text changes.
 * The header's gain reduction glides towards the feed's value. The fixture advances frames by
 * calling timerCallback itself, and the tests change the feed's fields directly between ticks.
 */
#include "CardTestSupport.h"
#include "MeterTestSupport.h"

#include "cardui/CardEditor.h"

#include <gtest/gtest.h>

namespace
{
    using cardui::CardEditor;

    struct CardEditorTest : ::testing::Test
    {
        kittest::KitTestProcessor processor;
        // open() hands the editor this object's address; declared before editor, so it outlives
        // it.
        cardui::VuFeed feed;
        std::unique_ptr<CardEditor> editor;

        void open (cardui::CardSpec spec, cardui::VuFeed* withFeed)
        {
            editor = std::make_unique<CardEditor> (processor, std::move (spec), withFeed);
        }

        // Five rows and three slots, with the fixture's feed.
        void open() { open (cardtest::cardWith (5, 3), &feed); }

        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
                editor->timerCallback();
        }

        void resizeTo (juce::Rectangle<int> wanted)
        {
            // Goes through the editor's constrainer, as a host resize would.
            editor->setBoundsConstrained (wanted);
        }

        juce::MouseEvent eventOn (juce::Component& c, juce::Point<float> at) const
        {
            return testsupport::Pointer { c, at }.event (at, {});
        }
    };

    TEST_F (CardEditorTest, OpensAtCardSizeAndKeepsItsProportionsWithinItsLimits)
    {
        open();
        EXPECT_EQ (editor->getWidth(), 440);
        EXPECT_EQ (editor->getHeight(), 614);
        EXPECT_TRUE (editor->isResizable());

        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // 440 / 614 = 0.7166124. The limits are 0.75 and 2 times the card: 330 by 460.5, which
        // becomes 461, and 880 by 1228.
        EXPECT_NEAR (constrainer->getFixedAspectRatio(), 0.7166124, 1.0e-6);
        EXPECT_EQ (constrainer->getMinimumWidth(), 330);
        EXPECT_EQ (constrainer->getMinimumHeight(), 461);
        EXPECT_EQ (constrainer->getMaximumWidth(), 880);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1228);

        struct Case { const char* what; juce::Rectangle<int> wanted; int width; int height; float scale; };
        // In "wider, same height" the width wins: 660 / 440 = 1.5, so the height becomes 614 × 1.5
        // = 921 and the scale is 1.5.
        const Case cases[] {
            { "far too large", { 0, 0, 3000, 3000 }, 880, 1228, 2.0f },
            { "far too small", { 0, 0, 100, 100 }, 330, 461, 0.75f },
            { "wider, same height", { 0, 0, 660, 614 }, 660, 921, 1.5f },
            { "card size again", { 0, 0, 440, 614 }, 440, 614, 1.0f },
        };

        for (const auto& c : cases)
        {
            resizeTo (c.wanted);
            EXPECT_EQ (editor->getWidth(), c.width) << c.what;
            // Heights are allowed to be off by one because 0.75 × 614 = 460.5 has to round.
            EXPECT_NEAR (editor->getHeight(), c.height, 1) << c.what;
            EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 440.0 / 614.0, 0.002) << c.what;

            auto& surface = editor->getSurface();
            // The surface never changes size; every size of window is only the transform's scale.
            EXPECT_EQ (surface.getBounds(), juce::Rectangle<int> (0, 0, 440, 614)) << c.what;
            EXPECT_EQ (surface.getTransform(), juce::AffineTransform::scale (c.scale)) << c.what;
        }
    }

    TEST_F (CardEditorTest, PointerIsHandedToTheCardInCardUnitsAtScaleTwo)
    {
        open();
        resizeTo ({ 0, 0, 880, 1228 });
        auto& surface = editor->getSurface();
        auto& row = *surface.rows[0];

        struct Case { const char* what; juce::Component* on; juce::Point<float> at; juce::Point<float> expected; };
        // At scale 2, window point (440, 614) halves to card point (220, 307). A row at card (20,
        // 340) puts row point (10, 5) at (30, 345); the drag below at the row's origin confirms
        // that corner.
        const Case cases[] {
            { "on the window", editor.get(), { 440.0f, 614.0f }, { 220.0f, 307.0f } },
            { "on the card", &surface, { 100.0f, 50.0f }, { 100.0f, 50.0f } },
            { "on a row", &row, { 10.0f, 5.0f }, { 30.0f, 345.0f } },
        };

        for (const auto& c : cases)
        {
            // Cleared so each case shows mouseMove setting it again.
            surface.pointerInside = false;
            editor->mouseMove (eventOn (*c.on, c.at));
            EXPECT_TRUE (surface.pointerInside) << c.what;
            EXPECT_NEAR (surface.pointer.x, c.expected.x, 1.0e-3f) << c.what;
            EXPECT_NEAR (surface.pointer.y, c.expected.y, 1.0e-3f) << c.what;
        }

        editor->mouseDrag (eventOn (row, { 0.0f, 0.0f }));
        EXPECT_EQ (surface.pointer, juce::Point<float> (20.0f, 340.0f)) << "dragging follows as well";
    }

    TEST_F (CardEditorTest, LeavingAPartOfTheCardKeepsTheLightLeavingTheCardDropsIt)
    {
        open();
        resizeTo ({ 0, 0, 880, 1228 });
        auto& surface = editor->getSurface();
        auto& row = *surface.rows[2];

        editor->mouseMove (eventOn (row, { 50.0f, 10.0f }));
        const auto followed = surface.pointer;

        // Leaving a row keeps the pointer and the light. Only an exit from the surface itself,
        // here at x = -3 left of the card, clears pointerInside and puts the pointer back to the
        // origin.
        editor->mouseExit (eventOn (row, { 50.0f, 10.0f }));
        EXPECT_TRUE (surface.pointerInside) << "from a row onto the card";
        EXPECT_EQ (surface.pointer, followed);

        editor->mouseExit (eventOn (surface, { -3.0f, 200.0f }));
        EXPECT_FALSE (surface.pointerInside) << "off the card";
        EXPECT_EQ (surface.pointer, juce::Point<float> ());
    }

    TEST_F (CardEditorTest, EveryTickRepaintsTheArtAndTheTextBandsOnlyWhenTheyChange)
    {
        auto spec = cardtest::cardWith (5, 3);
        juce::String typeLine = "Latency 0 smp";
        // The lambda reads typeLine by reference, so an assignment in a step is what the next text
        // check sees.
        spec.typeLine = [&typeLine] { return typeLine; };
        open (std::move (spec), &feed);

        auto& surface = editor->getSurface();
        cardtest::RepaintSpy art (surface.meter);
        cardtest::RepaintSpy card (surface);

        // The header and banner bands in card units, as the surface reports them to the spy.
        const juce::Rectangle<int> header { 14, 12, 412, 48 };
        const juce::Rectangle<int> banner { 50, 307, 340, 21 };
        using Areas = std::vector<juce::Rectangle<int>>;

        struct Step { const char* what; std::function<void()> change; int ticks; Areas expected; };
        // The first three ticks repaint no band. The fourth paints both once. After that only the
        // band whose text changed is repainted.
        const Step steps[] {
            { "three ticks", [] {}, 3, {} },
            { "fourth tick: both bands once", [] {}, 1, { header, banner } },
            { "nothing changed", [] {}, 4, {} },
            { "type line changed", [&typeLine] { typeLine = "Latency 64 smp"; }, 4, { banner } },
            { "gain step", [this] { feed.gainReductionDb = -6.0f; }, 4, { header } },
        };

        for (const auto& step : steps)
        {
            // The change is made before the spies are cleared, so only repaints made during the
            // ticks are counted.
            step.change();
            art.clear();
            card.clear();
            tick (step.ticks);
            EXPECT_EQ (art.whole, step.ticks) << step.what << ": the meter every tick";
            EXPECT_EQ (card.areas, step.expected) << step.what;
            EXPECT_EQ (card.whole, 0) << step.what << ": never the whole card";
        }

        // The read-out glides towards the step and settles; once it stops moving, the header rests.
        int headerRepaints = 0;
        int lastRepaintTick = 0;

        // After a -6 dB step the header repaints on several ticks as the read-out approaches -6,
        // then stops well before tick 300.
        for (int t = 1; t <= 600; ++t)
        {
            card.clear();
            tick();
            if (! card.areas.empty())
            {
                EXPECT_EQ (card.areas, Areas { header }) << "tick " << t;
                ++headerRepaints;
                lastRepaintTick = t;
            }
        }

        EXPECT_NEAR (editor->getShownGainReduction(), -6.0f, 0.05f);
        EXPECT_GT (headerRepaints, 3) << "it glides in several steps";
        EXPECT_LT (lastRepaintTick, 300) << "and then rests";
    }

    TEST_F (CardEditorTest, HeaderStartsAtTheFeedsCurrentValue)
    {
        // Set before open(), so the editor's first shown value is taken from the feed without
        // gliding.
        feed.gainReductionDb = -4.5f;
        open();
        EXPECT_EQ (editor->getShownGainReduction(), -4.5f);
        EXPECT_EQ (editor->getSurface().headlineValue(), -4.5f) << "the header reads the editor's value";

        tick();
        EXPECT_EQ (editor->getShownGainReduction(), -4.5f);
        feed.gainReductionDb = -5.5f;
        tick();
        // Each tick moves 0.12 of the remaining distance: -4.5 + 0.12 × (-5.5 - -4.5) = -4.62.
        EXPECT_NEAR (editor->getShownGainReduction(), -4.62f, 1.0e-5f) << "0.12 of the way per tick";
    }

    TEST_F (CardEditorTest, WithoutAFeedTheMeterRestsLitAndTheHeaderReadsZero)
    {
        // With no feed the meter reads 0 in gain-reduction mode and stays lit, and the header
        // reads 0, on every tick.
        open (cardtest::cardWith (5, 3), nullptr);
        auto& surface = editor->getSurface();

        for (int i = 0; i < 8; ++i)
        {
            tick();
            EXPECT_EQ (surface.meter.needleSource(), 0.0f);
            EXPECT_EQ (surface.meter.modeSource(), cardui::MeterMode::GainReduction);
            EXPECT_TRUE (surface.meter.activeSource());
            EXPECT_EQ (surface.headlineValue(), 0.0f);
        }

        const auto image = cardtest::snapshot (*editor);
        EXPECT_EQ (image.getWidth(), 440);
        EXPECT_TRUE (surface.meter.cachedImage().isValid()) << "the meter painted";
    }

    TEST_F (CardEditorTest, TheWindowShowsTheCardAtItsScale)
    {
        open();
        const auto atOne = cardtest::snapshot (*editor);

        resizeTo ({ 0, 0, 880, 1228 });
        const auto atTwo = cardtest::snapshot (*editor);
        EXPECT_EQ (atTwo.getWidth(), 880);
        // At scale 2 the meter's cache is 776 pixels wide, twice its 388-unit width on the card.
        EXPECT_EQ (editor->getSurface().meter.cachedImage().getWidth(), 776) << "the meter renders at device pixels";

        // The card's near-black body at the same card point in both sizes.
        EXPECT_TRUE (metertest::near (atOne.getPixelAt (30, 330), atTwo.getPixelAt (60, 660), 8));
        // Images are written out for inspection and are not compared.
        testsupport::writePng (atOne, "card-editor-1x.png");
        testsupport::writePng (atTwo, "card-editor-880.png");
    }
} // namespace
