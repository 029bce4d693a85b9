#include "ProcessorFixture.h"

#include "support/GoldenImage.h"

#include "cardui/CardEditor.h"

#include <gtest/gtest.h>

namespace
{
    // The leveler's card as the host's window shows it, held to the pictures in tests/cardui/golden.
    // The feed is set by hand rather than by audio, so the needle and the header read exactly the same
    // every run, and the pointer stays away, so the glare rests where it always rests.
    struct LevelerCardPictureTest : ProcessorTest
    {
        // framesOfTurn: how far into a turn from the front (15 frames: the back at rest).
        juce::Image cardPicture (float scale, int framesOfTurn = 0)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            auto& card = dynamic_cast<cardui::CardEditor&> (*editor);

            if (framesOfTurn > 0)
                card.turnOver();
            for (int i = 0; i < framesOfTurn; ++i)
                card.timerCallback();

            return editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
        }

        void setFeed (float needle, float gainDb, cardui::MeterMode mode, bool active)
        {
            auto& feed = processor.getFeed();
            feed.needle = needle;
            feed.gainReductionDb = gainDb;
            feed.mode = mode;
            feed.active = active;
        }
    };

    TEST_F (LevelerCardPictureTest, TheCardLooksAsItsPictureAtOneAndTwoPixelsPerUnit)
    {
        setFeed (0.52f, -4.5f, cardui::MeterMode::GainReduction, true);

        EXPECT_TRUE (golden::matchesPicture (cardPicture (1.0f), "card-1x"));
        EXPECT_TRUE (golden::matchesPicture (cardPicture (2.0f), "card-2x"));
    }

    TEST_F (LevelerCardPictureTest, TheCardLooksAsItsPictureInTheOtherMeterStates)
    {
        struct Case { const char* name; float power; float meter; float needle; float gainDb; cardui::MeterMode mode; bool active; };
        const Case cases[] {
            { "card-output-1x", 1.0f, 1.0f, 0.708f, -2.0f, cardui::MeterMode::Output, true },
            { "card-off-1x", 0.0f, 0.0f, 0.0f, 0.0f, cardui::MeterMode::Off, false },
        };

        for (const auto& c : cases)
        {
            set (ParameterIDs::power, c.power);
            set (ParameterIDs::meter, c.meter);
            setFeed (c.needle, c.gainDb, c.mode, c.active);
            EXPECT_TRUE (golden::matchesPicture (cardPicture (1.0f), c.name));
        }
    }

    TEST_F (LevelerCardPictureTest, TheBackAndAFrameOfTheTurnLookAsTheirPictures)
    {
        setFeed (0.52f, -4.5f, cardui::MeterMode::GainReduction, true);
        set (ParameterIDs::detectorHighPass, 0.4f);
        set (ParameterIDs::key, 1.0f);

        EXPECT_TRUE (golden::matchesPicture (cardPicture (1.0f, cardui::CardTurn::frames), "card-back-1x"));
        EXPECT_TRUE (golden::matchesPicture (cardPicture (2.0f, cardui::CardTurn::frames), "card-back-2x"));
        // Two thirds through: the back, half its width, widening about the card's centre line.
        EXPECT_TRUE (golden::matchesPicture (cardPicture (1.0f, 10), "card-turn-1x"));
    }
} // namespace
