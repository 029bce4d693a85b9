/*
 * Checks the turning of a two-sided card: CardTurn on its own, then through the editor's menu,
 * hit-testing, focus order, the turn line and the back's live note. CardTurn narrows the card
 * until the frame where advance() reports the swap, then widens it again. The editor adds a "Turn
 * over" entry before the product's own entries, but only for a card that has a back. The fixture
 * builds an editor with no feed and calls timerCallback itself, so each tick is one frame of the
 * turn.
 */
#include "CardTestSupport.h"

#include "cardui/CardEditor.h"
#include "cardui/CardTurn.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    using cardui::CardEditor;
    using cardui::CardTurn;
    using cardui::MenuEntry;

    // A two-sided card in an editor with no window: the tests drive its frame timer by hand.
    struct CardBackTest : ::testing::Test
    {
        kittest::KitTestProcessor processor;
        // twoSidedCard is given this string's address, and the live-note test changes the back's
        // text by assigning to it between ticks.
        juce::String note { "first" };
        // Made by open() so each test can choose its spec; declared after processor, so it is
        // destroyed before the processor it was given.
        std::unique_ptr<CardEditor> editor;

        CardEditor& open (cardui::CardSpec spec)
        {
            editor = std::make_unique<CardEditor> (processor, std::move (spec), nullptr);
            return *editor;
        }

        CardEditor& open() { return open (cardtest::twoSidedCard (&note)); }

        cardui::CardSurface& surface() { return editor->getSurface(); }

        // One call is one frame, so tick (CardTurn::frames) finishes a turn begun just before it.
        void tick (int times = 1)
        {
            for (int i = 0; i < times; ++i)
                editor->timerCallback();
        }

        // Returns a pointer into entries, or null when no entry has that text; it is only usable
        // while that vector lives.
        const MenuEntry* entryNamed (const std::vector<MenuEntry>& entries, const juce::String& text)
        {
            for (const auto& e : entries)
                if (e.text == text)
                    return &e;
            return nullptr;
        }

        // What a click at this point of the card would reach.
        juce::Component* hit (juce::Point<int> at) { return surface().getComponentAt (at); }
    };

    // With 15 frames, the width falls on frames 1 to 7, the sides swap on frame 8 and the width
    // rises until frame 15 ends back at 1.
    TEST (CardTurn, NarrowsToTheEdgeChangesSidesThereAndWidensInFifteenFrames)
    {
        CardTurn turn;
        EXPECT_FALSE (turn.isTurning());
        EXPECT_EQ (turn.width(), 1.0f) << "at rest the card is its whole width";

        turn.start();
        float last = turn.width();
        int swappedAt = 0;

        for (int frame = 1; frame <= CardTurn::frames; ++frame)
        {
            ASSERT_TRUE (turn.isTurning()) << "frame " << frame;
            if (turn.advance())
            {
                EXPECT_EQ (swappedAt, 0) << "sides change once";
                swappedAt = frame;
            }

            // Neither comparison runs on the swap frame itself, since the swapped-at frame is
            // neither before nor after the swap.
            const auto width = turn.width();
            if (swappedAt == 0)
                EXPECT_LT (width, last) << "narrowing, frame " << frame;
            else if (frame > swappedAt)
                EXPECT_GT (width, last) << "widening, frame " << frame;
            last = width;
        }

        EXPECT_EQ (swappedAt, 8) << "the first frame past the half-turn";
        EXPECT_FALSE (turn.isTurning());
        EXPECT_TRUE (turn.showsBack());
        EXPECT_NEAR (turn.width(), 1.0f, 1.0e-6f);

        // A second start() after one advance must not reset the count: frames - 1 further advances
        // still end the turn, and it finishes on the front again.
        turn.start();
        turn.advance();
        turn.start();
        for (int frame = 2; frame <= CardTurn::frames; ++frame)
            turn.advance();
        EXPECT_FALSE (turn.isTurning()) << "starting again mid-turn neither restarts nor lengthens it";
        EXPECT_FALSE (turn.showsBack()) << "and the second turn brought the front back";
    }

    // At scale 2 the transform shrinks x about the card's vertical centre line and leaves y alone.
    // The swap comes on tick 8, the turn is still running after 14 ticks and has ended after 15.
    TEST_F (CardBackTest, TheMenusTurnEntryTurnsTheCardWithinFifteenFramesAboutItsCentreLine)
    {
        auto& card = open();
        card.setScale (2.0f);
        const auto entries = card.menuEntries();
        ASSERT_FALSE (entries.empty());
        EXPECT_EQ (entries.front().text, "Turn over") << "the kit's own entry, without the product asking";

        card.choose (entries.front());
        // Seven ticks stop one frame short of the swap frame, 8, found in the CardTurn test.
        tick (7);
        EXPECT_FALSE (surface().showsBack()) << "still the front, nearly edge-on";
        const auto t = surface().getTransform();
        EXPECT_LT (t.mat00, 2.0f * 0.15f) << "narrowed";
        EXPECT_EQ (t.mat11, 2.0f) << "never shorter";
        // 220 is half the card's 440 width. A point on that line landing at exactly twice its
        // coordinates shows the narrowing is centred there.
        EXPECT_EQ (juce::Point<float> (220.0f, 100.0f).transformedBy (t), juce::Point<float> (440.0f, 200.0f))
            << "the centre line stays where it was";

        tick (1);
        EXPECT_TRUE (surface().showsBack()) << "the back comes into view at the edge";
        tick (6);
        EXPECT_TRUE (card.getTurn().isTurning()) << "14 frames";
        tick (1);
        EXPECT_FALSE (card.getTurn().isTurning()) << "15 frames";
        EXPECT_EQ (surface().getTransform(), juce::AffineTransform::scale (2.0f)) << "at rest, the plain scale again";

        card.choose (*entryNamed (card.menuEntries(), "Turn over"));
        tick (CardTurn::frames);
        EXPECT_FALSE (surface().showsBack()) << "and back to the front";
    }

    // cardWith (2, 1) has two rows and a slot and no back, so the menu holds only the product's
    // entry and turnOver() does nothing.
    TEST_F (CardBackTest, ACardWithoutABackOffersNoTurnAndDoesNotTurn)
    {
        auto spec = cardtest::cardWith (2, 1);
        spec.menu = [] { return std::vector<MenuEntry> { { MenuEntry::Kind::action, "Only" } }; };
        auto& card = open (std::move (spec));

        const auto entries = card.menuEntries();
        ASSERT_EQ (entries.size(), 1u);
        EXPECT_EQ (entries[0].text, "Only");

        card.turnOver();
        EXPECT_FALSE (card.getTurn().isTurning());
        EXPECT_EQ (surface().focusOrder().size(), 3u) << "two rows and a slot";
    }

    // The kit's entry comes first, then a separator, then the product's entries.
    TEST_F (CardBackTest, TheProductsEntriesFollowTheTurnAfterARule)
    {
        auto spec = cardtest::twoSidedCard();
        spec.menu = [] { return std::vector<MenuEntry> { { MenuEntry::Kind::action, "Preset" } }; };
        auto& card = open (std::move (spec));

        const auto entries = card.menuEntries();
        ASSERT_EQ (entries.size(), 3u);
        EXPECT_EQ (entries[0].text, "Turn over");
        EXPECT_EQ (entries[1].kind, MenuEntry::Kind::separator);
        EXPECT_EQ (entries[2].text, "Preset");
    }

    TEST_F (CardBackTest, OnlyTheSideShownCanBeClickedOrFocused)
    {
        auto& card = open();
        auto& s = surface();
        ASSERT_EQ (s.backRows.size(), 2);
        ASSERT_EQ (s.backSlots.size(), 1);
        ASSERT_NE (s.turnLine, nullptr);

        // Probes are taken at the centres of a front row, a back row and the turn line, all in
        // card units, and reused on both sides.
        const auto frontRow = s.rows[0]->getBounds().getCentre();
        const auto backRow = s.backRows[0]->getBounds().getCentre();
        const auto turnLine = s.turnLine->getBounds().getCentre();

        // Side names the component expected at each probe and the expected focus order.
        struct Side { const char* what; juce::Component* atFrontRow; juce::Component* atBackRow; juce::Component* atTurnLine; std::vector<juce::Component*> order; };
        const auto checkSide = [&] (const Side& side)
        {
            EXPECT_EQ (hit (frontRow), side.atFrontRow) << side.what;
            EXPECT_EQ (hit (backRow), side.atBackRow) << side.what;
            EXPECT_EQ (hit (turnLine), side.atTurnLine) << side.what;
            EXPECT_EQ (s.focusOrder(), side.order) << side.what;
        };

        // On the front, the back row's point reaches the meter and the turn line's point reaches
        // the surface itself.
        checkSide ({ "front", s.rows[0], &s.meter, &s, { s.rows[0], s.rows[1], s.slots[0] } });
        EXPECT_TRUE (s.meter.isVisible());

        card.turnOver();
        tick (CardTurn::frames);
        // On the back, the turn line joins the focus order after the back's rows and slot, and the
        // front row's point reaches the surface.
        checkSide ({ "back", &s, s.backRows[0], s.turnLine.get(), { s.backRows[0], s.backRows[1], s.backSlots[0], s.turnLine.get() } });
        EXPECT_FALSE (s.meter.isVisible()) << "the meter belongs to the front";
        for (auto* c : s.rows)
            EXPECT_FALSE (c->isVisible());
        for (auto* c : s.slots)
            EXPECT_FALSE (c->isVisible());
    }

    TEST_F (CardBackTest, TheTurnLineTurnsTheBackOver)
    {
        auto& card = open();
        card.turnOver();
        tick (CardTurn::frames);
        ASSERT_TRUE (surface().showsBack());

        // The point is in the turn line's own coordinates.
        testsupport::Pointer { *surface().turnLine, { 50.0f, 12.0f } }.click();
        tick (CardTurn::frames);
        EXPECT_FALSE (surface().showsBack());
    }

    TEST_F (CardBackTest, TheBacksLiveLineRepaintsWhenItsTextChangesAndOnlyOnTheBack)
    {
        auto& card = open();
        card.turnOver();
        tick (CardTurn::frames);
        // Tops the tick count up to a multiple of four: 15 + 1 = 16 with a 15-frame turn. A text
        // check on the settling tick then happens before the spy attaches, and each tick (4) after
        // it spans exactly one check.
        tick (4 - CardTurn::frames % 4);

        const auto noteArea = surface().backNoteArea();
        EXPECT_FALSE (noteArea.isEmpty());
        // Only a repaint of exactly the note's rectangle counts.
        const auto repaintedNote = [&] (const cardtest::RepaintSpy& spy)
        { return std::find (spy.areas.begin(), spy.areas.end(), noteArea) != spy.areas.end(); };

        {
            // The spy is scoped so it is gone before the card turns back.
            cardtest::RepaintSpy onTheBack (surface());
            tick (4);
            EXPECT_FALSE (repaintedNote (onTheBack)) << "unchanged text";

            note = "second";
            tick (4);
            EXPECT_TRUE (repaintedNote (onTheBack));
        }

        // Turn back and let four more ticks pass before a new spy watches the front.
        card.turnOver();
        tick (CardTurn::frames + 4);
        cardtest::RepaintSpy onTheFront (surface());
        note = "third";
        tick (4);
        EXPECT_FALSE (repaintedNote (onTheFront)) << "the front has no live line";
    }
} // namespace
