/*
 * Checks that the editor the processor hands the host is a card editor, and that its front and
 * back are built correctly. It covers the spec's text, theme colours and layout, the rows and
 * slots bound to parameters, the meter fed from the processor, and the note on which input the
 * detector hears. Each test first calls open(), which puts a fresh editor in the fixture.
 * surface() and clickSlot reach the card through that editor, so they are only valid after open().
 */
#include "ProcessorFixture.h"

#include "cardui/CardEditor.h"
#include "processor/LevelerCard.h"
#include "support/Pixels.h"
#include "support/PointerEvents.h"

#include <gtest/gtest.h>

namespace
{
    using cardui::Energy;

    // The editor the host gets from the processor, as the card editor it is.
    struct LevelerCardTest : ProcessorTest
    {
        // Owns the editor open() creates. A second open() destroys the previous editor and any
        // surface taken from it.
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        cardui::CardEditor& open()
        {
            editor.reset (processor.createEditor());
            auto* card = dynamic_cast<cardui::CardEditor*> (editor.get());
            EXPECT_NE (card, nullptr) << "the card, not the generic editor";
            // If the cast fails, EXPECT_NE records the failure but the null pointer is still
            // dereferenced, so callers must not get past a failure here.
            return *card;
        }

        // Recasts on every call, so it always returns the surface of the editor currently held,
        // not of one replaced by a later open().
        cardui::CardSurface& surface() { return dynamic_cast<cardui::CardEditor&> (*editor).getSurface(); }

        void clickSlot (int index)
        {
            // (90, 13) lies inside a 132 by 26 slot, at its vertical middle, so the click lands on
            // the slot itself and not on its edge.
            testsupport::Pointer { *surface().slots[index], { 90.0f, 13.0f } }.release();
        }
    };

    TEST_F (LevelerCardTest, TheEditorIsTheLevelersNightCard)
    {
        EXPECT_TRUE (processor.hasEditor());
        auto& card = open();
        const auto& spec = card.getSurface().spec;

        EXPECT_EQ (spec.energy, Energy::Night);
        EXPECT_FALSE (spec.grain);
        EXPECT_EQ (spec.rarity, "BASIC");
        EXPECT_EQ (spec.name, "Orvane");
        EXPECT_EQ (spec.number, "NO. 003");
        EXPECT_EQ (spec.flavour, "Transistors from input to output, a light cell at its heart. "
                                 "It answers fast, and it keeps the punch.");
        EXPECT_EQ (spec.illustrator, "Illus. Marlowen");
        EXPECT_EQ (spec.setCode, "003/008");
        EXPECT_FALSE (spec.makeArt);
        EXPECT_FALSE (spec.headline);
        EXPECT_EQ (card.getSurface().meter.energy, Energy::Night);
        // The card's size at its default scale. The menu test expects 660 by 921 at 150 %, which
        // is 440 × 1.5 and 614 × 1.5.
        EXPECT_EQ (card.getWidth(), 440);
        EXPECT_EQ (card.getHeight(), 614);

        struct Colour { const char* field; juce::Colour actual; juce::uint32 expected; };
        const auto& t = spec.theme;
        const Colour colours[] {
            { "frame", t.frame, 0xffd4d7db }, { "edge", t.edge, 0xff8d9299 }, { "bodyTop", t.bodyTop, 0xff1c1a24 },
            { "bodyBottom", t.bodyBottom, 0xff060508 }, { "text", t.text, 0xfff2eee6 }, { "textDim", t.textDim, 0xffb9b3c4 },
            { "rule", t.rule, 0x30ffffff }, { "hover", t.hover, 0x1effffff }, { "artFrameFrom", t.artFrameFrom, 0xffe9d38a },
            { "artFrameTo", t.artFrameTo, 0xff9c7a2c }, { "bannerFrom", t.bannerFrom, 0xff3d3a48 }, { "bannerTo", t.bannerTo, 0xff111016 },
            { "bannerText", t.bannerText, 0xfff2eee6 }, { "switchFill", t.switchFill, 0xff1d1c24 }, { "switchText", t.switchText, 0xfff2eee6 },
            { "switchFillOn", t.switchFillOn, 0xfff3c534 }, { "switchTextOn", t.switchTextOn, 0xff1b1f25 },
            { "abilityBadge", t.abilityBadge, 0xffd8203c }, { "abilityText", t.abilityText, 0xffff7a7a },
        };

        // Comparing getARGB includes the alpha byte, so a change in transparency fails just as a
        // change in hue does.
        for (const auto& c : colours)
            EXPECT_EQ (c.actual.getARGB(), c.expected) << c.field;
    }

    TEST_F (LevelerCardTest, FiveRowsAndThreeSlotsControlTheirParameters)
    {
        open();
        auto& card = surface();

        // cost lists the energy symbols a row shows, choices is the number of labelled choices (0
        // for a continuous value), y is the row's top edge, and value is the row's text at the
        // default settings.
        struct Row { const char* id; const char* name; std::vector<Energy> cost; bool ability; size_t choices; int y; const char* value; };
        const Row rows[] {
            { "compLimit", "Comp / Limit", {}, true, 2, 340, "Comp" },
            { "peakReduction", "Peak Reduction", { Energy::Night, Energy::Night }, false, 0, 380, "3.6" },
            { "gain", "Gain", { Energy::Night, Energy::Neutral }, false, 0, 420, "5.0" },
            { "hfEmphasis", "HF Emphasis", { Energy::Neutral }, false, 0, 460, "0" },
            { "mix", "Mix", { Energy::Neutral, Energy::Neutral }, false, 0, 500, "100 %" },
        };

        // The spec and the built rows must agree in count before they are indexed together below.
        ASSERT_EQ (card.spec.rows.size(), std::size (rows));
        ASSERT_EQ (card.rows.size(), (int) std::size (rows));

        for (size_t i = 0; i < std::size (rows); ++i)
        {
            const auto& spec = card.spec.rows[i];
            const auto& expected = rows[i];
            EXPECT_EQ (spec.paramId, expected.id) << expected.name;
            EXPECT_EQ (spec.name, expected.name);
            EXPECT_EQ (spec.cost, expected.cost) << expected.name;
            EXPECT_EQ (spec.ability, expected.ability) << expected.name;
            EXPECT_EQ (spec.choices.size(), expected.choices) << expected.name;
            // None of these rows sets its own suffix, formatter, parser or watched parameter, so
            // the value text checked below comes from the parameter itself.
            EXPECT_TRUE (spec.suffix.isEmpty() && ! spec.format && ! spec.parse && spec.watchParamId.isEmpty()) << expected.name;
            // The rows are 40 high and stack without gaps, from 340 to 500, inside a 20-pixel
            // margin on each side of the 440-wide card.
            EXPECT_EQ (card.rows[(int) i]->getBounds(), juce::Rectangle<int> (20, expected.y, 400, 40)) << expected.name;
            EXPECT_EQ (card.rows[(int) i]->valueText(), expected.value) << expected.name;
        }

        EXPECT_EQ (card.spec.rows[0].description, "Gentle compression, or a harder ceiling on the peaks.");
        EXPECT_EQ (card.spec.rows[4].description, "Blend the dry signal back in. 100 is fully compressed.");

        const char* slotLabels[] { "power", "bypass", "meter" };
        // The slots are 132 wide and touch each other: 22 + 132 = 154 and 154 + 132 = 286.
        const int slotX[] { 22, 154, 286 };
        ASSERT_EQ (card.slots.size(), 3);

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (card.spec.slots[(size_t) i].label, slotLabels[i]);
            EXPECT_EQ (card.spec.slots[(size_t) i].paramId, slotLabels[i]) << "each slot controls the parameter it is named after";
            EXPECT_EQ (card.slots[i]->getBounds(), juce::Rectangle<int> (slotX[i], 548, 132, 26)) << slotLabels[i];
        }
    }

    TEST_F (LevelerCardTest, TheMeterSlotStepsOffGainReductionOutput)
    {
        open();
        auto& meter = parameter ("meter");
        set ("meter", 0.0f);

        // Starting from 0, each click steps to the next choice and wraps at the end. Four clicks
        // therefore give this sequence, and the fourth comes back round to the first value.
        const char* expected[] { "Gain Reduction", "Output", "Off", "Gain Reduction" };

        for (auto* text : expected)
        {
            clickSlot (2);
            EXPECT_EQ (meter.getCurrentValueAsText(), text);
        }
    }

    TEST_F (LevelerCardTest, ClickingPowerWhileOnSwitchesItOff)
    {
        open();
        auto& power = parameter ("power");
        // Power starts switched on by default, so the first click must switch it off.
        ASSERT_EQ (power.getValue(), 1.0f);

        clickSlot (0);
        EXPECT_EQ (power.getValue(), 0.0f);
        clickSlot (0);
        EXPECT_EQ (power.getValue(), 1.0f);
    }

    TEST_F (LevelerCardTest, TheTypeLineShowsTheLatency)
    {
        open();
        // typeLine is a function, so it is checked for being non-empty before it is called.
        ASSERT_TRUE (surface().spec.typeLine);
        EXPECT_EQ (surface().spec.typeLine(), "Solid-State Opto Leveler    Latency 0 smp");
    }

    TEST_F (LevelerCardTest, TheMeterFollowsTheProcessorsFeed)
    {
        open();
        // Audio has to run before the feed holds a needle above zero. The meter's sources must
        // read that same atomic value.
        runSine (0.5, 0.9);

        auto& meter = surface().meter;
        EXPECT_EQ (meter.needleSource(), processor.getFeed().needle.load());
        EXPECT_GT (meter.needleSource(), 0.0f);
        EXPECT_EQ (meter.modeSource(), cardui::MeterMode::GainReduction);
        EXPECT_TRUE (meter.activeSource());

        set ("power", 0.0f);
        // The meter only changes after further processing with power off; setting the parameter
        // alone is not what the check relies on.
        runSine (0.05, 0.9);
        EXPECT_FALSE (meter.activeSource()) << "power off unlights the meter";
    }

    TEST_F (LevelerCardTest, OpeningTheEditorTwiceGivesIdenticalCards)
    {
        open();
        const auto first = surface().getParentComponent()->createComponentSnapshot ({ 0, 0, 440, 614 }, true, 1.0f);
        // This copies the sparkles before the second open() destroys the first editor and its
        // surface.
        const auto firstSparkles = surface().sparkles;

        open();
        const auto second = surface().getParentComponent()->createComponentSnapshot ({ 0, 0, 440, 614 }, true, 1.0f);

        // Identical pixels and identical sparkle positions show that nothing in the card's look
        // varies from one opening to the next.
        EXPECT_TRUE (testsupport::samePixels (first, second));
        ASSERT_EQ (surface().sparkles.size(), firstSparkles.size());

        for (size_t i = 0; i < firstSparkles.size(); ++i)
        {
            const auto& s = surface().sparkles[i];
            // exactlyEqual compares the floats bit for bit. These values must repeat exactly, not
            // approximately.
            EXPECT_TRUE (juce::exactlyEqual (s.x, firstSparkles[i].x) && juce::exactlyEqual (s.y, firstSparkles[i].y)
                         && juce::exactlyEqual (s.size, firstSparkles[i].size)) << "sparkle " << i;
        }
    }

    TEST_F (LevelerCardTest, TheBackHoldsTheDetectorsChoicesAndKeyListen)
    {
        auto& card = open();
        const auto& back = surface().spec.back;
        ASSERT_TRUE (back.exists());
        EXPECT_EQ (back.title, "Detector");

        // Every choice lands on the parameter's own choice of that name.
        struct Row { const char* id; const char* name; int choices; const char* value; };
        const Row rows[] {
            { "detectorHighPass", "Detector High-Pass", 6, "Off" },
            { "stereoLink", "Stereo Link", 2, "Linked" },
            { "key", "Key", 2, "Internal" },
        };
        ASSERT_EQ (back.rows.size(), std::size (rows));
        ASSERT_EQ (surface().backRows.size(), (int) std::size (rows));

        for (size_t i = 0; i < std::size (rows); ++i)
        {
            const auto& spec = back.rows[i];
            EXPECT_EQ (spec.paramId, rows[i].id);
            EXPECT_EQ (spec.name, rows[i].name);
            EXPECT_TRUE (spec.description.isNotEmpty()) << rows[i].name;
            ASSERT_EQ ((int) spec.choices.size(), rows[i].choices) << rows[i].name;
            EXPECT_EQ (surface().backRows[(int) i]->valueText(), rows[i].value) << rows[i].name;

            auto& p = parameter (rows[i].id);
            // Each choice maps a label to a normalised value. The parameter's own text for that
            // value must be the label, so a misplaced value shows up as a wrong name.
            for (const auto& [label, normalised] : spec.choices)
                EXPECT_EQ (p.getText (normalised, 0), label) << rows[i].name;
        }

        ASSERT_EQ (back.slots.size(), 1u);
        EXPECT_EQ (back.slots[0].paramId, "keyListen");
        // The same press-and-release point used for the front slots, here on the back's only slot.
        testsupport::Pointer { *surface().backSlots[0], { 90.0f, 13.0f } }.release();
        EXPECT_EQ (parameter ("keyListen").getValue(), 1.0f) << "a click on key listen switches it on";

        // The first menu entry turns the card over, which is how the user reaches this back.
        EXPECT_EQ (card.menuEntries().front().text, "Turn over");
    }

    TEST_F (LevelerCardTest, TheBackSaysWhichInputTheDetectorHears)
    {
        struct Case { bool external; bool heard; const char* says; };
        const Case cases[] {
            { false, false, "The main input" },
            { false, true, "The main input" },
            { true, true, "The key input" },
            { true, false, "No key connected, so the main input" },
        };
        // The note depends on two things: whether the key is set to external, and whether a key
        // signal is heard. Only external-and-heard names the key input. External without a key
        // falls back to the main input and says so.
        for (const auto& c : cases)
            EXPECT_EQ (detectorHearing (c.external, c.heard), c.says) << c.external << c.heard;

        open();
        const auto& note = surface().spec.back.note;
        ASSERT_TRUE (note);
        EXPECT_EQ (note(), "The main input");
        // The note is a function read again after the audio run, because whether a key arrived is
        // only known once the processor has processed audio.
        set ("key", 1.0f);
        runSine (0.05, 0.5);
        EXPECT_EQ (note(), "No key connected, so the main input") << "the host gives this processor no key";
    }
} // namespace
