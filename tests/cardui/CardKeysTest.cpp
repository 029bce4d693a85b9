/*
 * Checks the card's keyboard handling and what it exposes to a screen reader. The editor is put on
 * the desktop so it has a peer, and keys go in through that peer's handleKeyPress, which reports
 * whether the card used them. Tab brings the focus into the card. Arrows, Page, Home and End step
 * the focused row, while Space and Enter cycle choices and switch toggles. Escape gives the focus
 * up, T turns the card, Enter opens a text box on a continuous row, and Shift+F10 opens the menu.
 * A focus ring shows only once keys have been used, and the hidden side's controls are ignored by
 * accessibility.
 */
#include "CardTestSupport.h"

#include "cardui/CardEditor.h"
#include "cardui/CardTurn.h"
#include "support/Pixels.h"

#include <gtest/gtest.h>

namespace
{
    using cardui::CardEditor;
    using juce::KeyPress;
    using juce::ModifierKeys;

    // The two-sided card in a window of its own, since only a window can hold the keyboard's focus. Keys
    // go in through the window as the system delivers them: to the focused control first, then up.
    struct CardKeysTest : ::testing::Test
    {
        kittest::KitTestProcessor processor;
        std::unique_ptr<CardEditor> editor;

        // addToDesktop gives the editor the peer that press() and click() use; pumpMessages lets
        // the window finish appearing first.
        void SetUp() override
        {
            editor = std::make_unique<CardEditor> (processor, cardtest::twoSidedCard(), nullptr);
            editor->setTopLeftPosition (30, 30);
            editor->addToDesktop (0);
            editor->setVisible (true);
            kittest::pumpMessages();
        }

        // Menus opened by a test are closed before the editor goes, and messages are pumped again
        // so nothing is left for the next test.
        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            editor.reset();
            kittest::pumpMessages();
        }

        cardui::CardSurface& surface() { return editor->getSurface(); }

        // Whether the card used the key; one it did not use goes on to the host.
        bool press (const KeyPress& key) { return editor->getPeer()->handleKeyPress (key); }

        // Null while no component has the keyboard focus.
        juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

        // "(none)" keeps a failed comparison readable instead of dereferencing null.
        juce::String focusedTitle() const { return focused() != nullptr ? focused()->getTitle() : juce::String ("(none)"); }

        float value (const char* id) { return processor.parameter (id).getValue(); }

        // A click as the window system delivers one, at a point of the window.
        void click (juce::Point<float> at)
        {
            // A press with the left button and a release 20 ms later at the same point, timed from
            // the current clock.
            auto* peer = editor->getPeer();
            const auto time = juce::Time::currentTimeMillis();
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
            peer->handleMouseEvent (mouse, at, ModifierKeys::leftButtonModifier, 0.0f, 0.0f, time);
            peer->handleMouseEvent (mouse, at, ModifierKeys(), 0.0f, 0.0f, time + 20);
        }

        void tick (int times)
        {
            for (int i = 0; i < times; ++i)
                editor->timerCallback();
        }
    };

    const KeyPress tab { KeyPress::tabKey };
    const KeyPress shiftTab { KeyPress::tabKey, ModifierKeys::shiftModifier, 0 };
    // Space carries its character as well as its key code.
    const KeyPress space { KeyPress::spaceKey, {}, ' ' };

    TEST_F (CardKeysTest, TheCardTakesNoKeysUntilTabbedIntoThenStepsItsControlsInReadingOrder)
    {
        EXPECT_EQ (focused(), nullptr) << "opening the card takes nothing from the host";
        // The editor itself takes no focus, so focus stays null and T is not used.
        editor->grabKeyboardFocus();   // as a window coming to the front does with what it holds
        EXPECT_EQ (focused(), nullptr) << "nor does the window it sits in";
        EXPECT_FALSE (press (KeyPress ('t', {}, 't'))) << "keys pass while the card has no focus";
        EXPECT_FALSE (surface().showsBack());

        struct Step { const char* what; KeyPress key; const char* focus; const char* id; float value; };
        const auto shift = ModifierKeys::shiftModifier;
        // For Drive, Up and Right add 0.01 and Shift+Down takes off 0.001, so 0.52 becomes 0.519;
        // Page Up adds 0.1, so 0.509 becomes 0.609. Mode has three choices, 0, 0.5 and 1: Space
        // wraps and arrows stop at the ends. Tab and Shift+Tab wrap around Drive, Mode and toggle,
        // and each control keeps its value when left.
        const Step steps[] {
            { "Tab in", tab, "Drive", "drive", 0.5f },
            { "Up", KeyPress (KeyPress::upKey), "Drive", "drive", 0.51f },
            { "Right", KeyPress (KeyPress::rightKey), "Drive", "drive", 0.52f },
            { "Shift+Down, fine", KeyPress (KeyPress::downKey, shift, 0), "Drive", "drive", 0.519f },
            { "Left", KeyPress (KeyPress::leftKey), "Drive", "drive", 0.509f },
            { "Page Up", KeyPress (KeyPress::pageUpKey), "Drive", "drive", 0.609f },
            { "Page Down", KeyPress (KeyPress::pageDownKey), "Drive", "drive", 0.509f },
            { "End", KeyPress (KeyPress::endKey), "Drive", "drive", 1.0f },
            { "Up at the top", KeyPress (KeyPress::upKey), "Drive", "drive", 1.0f },
            { "Home", KeyPress (KeyPress::homeKey), "Drive", "drive", 0.0f },
            { "Tab", tab, "Mode", "mode", 0.0f },
            { "Up, next choice", KeyPress (KeyPress::upKey), "Mode", "mode", 0.5f },
            { "Space cycles", space, "Mode", "mode", 1.0f },
            { "Up stops at the last", KeyPress (KeyPress::upKey), "Mode", "mode", 1.0f },
            { "Space wraps", space, "Mode", "mode", 0.0f },
            { "End, last choice", KeyPress (KeyPress::endKey), "Mode", "mode", 1.0f },
            { "Down", KeyPress (KeyPress::downKey), "Mode", "mode", 0.5f },
            { "Tab", tab, "toggle", "toggle", 0.0f },
            { "Space switches", space, "toggle", "toggle", 1.0f },
            { "Enter switches", KeyPress (KeyPress::returnKey), "toggle", "toggle", 0.0f },
            { "Tab wraps to the first", tab, "Drive", "drive", 0.0f },
            { "Shift+Tab wraps back", shiftTab, "toggle", "toggle", 0.0f },
            { "Shift+Tab", shiftTab, "Mode", "mode", 0.5f },
        };

        for (const auto& s : steps)
        {
            EXPECT_TRUE (press (s.key)) << s.what;
            EXPECT_EQ (focusedTitle(), s.focus) << s.what;
            EXPECT_NEAR (value (s.id), s.value, 1.0e-5f) << s.what;
        }
    }

    TEST_F (CardKeysTest, EveryStepIsAGestureOfItsOwn)
    {
        press (tab);
        // The spy starts after Tab, so only the two Up presses are seen: each is a begin and end
        // pair of its own.
        kittest::HostSpy host (processor);

        press (KeyPress (KeyPress::upKey));
        press (KeyPress (KeyPress::upKey));
        EXPECT_EQ (host.gestures, (std::vector<juce::String> { "begin", "end", "begin", "end" }));
    }

    TEST_F (CardKeysTest, KeysTheCardHasNoUseForGoOnToTheHost)
    {
        press (tab);
        ASSERT_EQ (focusedTitle(), "Drive");

        struct Case { const char* what; KeyPress key; };
        // Each key returns false and leaves Drive at its 0.5. Alt+T does not turn the card, and
        // neither does Ctrl+Up step the row.
        const Case cases[] {
            { "a letter", KeyPress ('a', {}, 'a') },
            { "Space on a continuous row", space },
            { "Ctrl+S", KeyPress ('s', ModifierKeys::ctrlModifier, 's') },
            { "Ctrl+Up", KeyPress (KeyPress::upKey, ModifierKeys::ctrlModifier, 0) },
            { "Alt+T", KeyPress ('t', ModifierKeys::altModifier, 't') },
            { "F5", KeyPress (KeyPress::F5Key) },
            { "Delete", KeyPress (KeyPress::deleteKey) },
        };

        for (const auto& c : cases)
        {
            EXPECT_FALSE (press (c.key)) << c.what;
            EXPECT_EQ (value ("drive"), 0.5f) << c.what;
        }

        EXPECT_FALSE (editor->getTurn().isTurning());
    }

    TEST_F (CardKeysTest, EscapeGivesTheKeysBack)
    {
        press (tab);
        ASSERT_NE (focused(), nullptr);

        // The first Escape is used and drops the focus. With nothing focused, the next Escape and
        // T go to the host.
        EXPECT_TRUE (press (KeyPress (KeyPress::escapeKey)));
        EXPECT_EQ (focused(), nullptr);
        EXPECT_FALSE (press (KeyPress (KeyPress::escapeKey))) << "a second Escape is the host's";
        EXPECT_FALSE (press (KeyPress ('t', {}, 't')));
        EXPECT_FALSE (editor->getTurn().isTurning());
    }

    TEST_F (CardKeysTest, TTurnsTheCardAndTheKeysFollowToTheOtherSide)
    {
        press (tab);
        EXPECT_TRUE (press (KeyPress ('t', {}, 't')));
        EXPECT_TRUE (editor->getTurn().isTurning());
        tick (cardui::CardTurn::frames);
        ASSERT_TRUE (surface().showsBack());

        // After T the focus lands on the back's first control. Tab goes through Amount, Shape,
        // mode and the turn line, then wraps to Amount.
        const char* order[] { "Amount", "Shape", "mode", "Turn over", "Amount" };
        EXPECT_EQ (focusedTitle(), order[0]) << "the back's first control";
        for (size_t i = 1; i < std::size (order); ++i)
        {
            press (tab);
            EXPECT_EQ (focusedTitle(), order[i]) << "Tab " << i;
        }

        EXPECT_TRUE (press (KeyPress (KeyPress::pageUpKey)));
        EXPECT_NEAR (value ("amount"), 0.6f, 1.0e-5f);

        // Shift+Tab from Amount wraps to the turn line. Space on it turns the card back, and the
        // focus moves to the front's first row.
        press (shiftTab);
        ASSERT_EQ (focusedTitle(), "Turn over");
        EXPECT_TRUE (press (space)) << "Space on the turn line turns back";
        tick (cardui::CardTurn::frames);
        EXPECT_FALSE (surface().showsBack());
        EXPECT_EQ (focusedTitle(), "Drive");
    }

    TEST_F (CardKeysTest, EnterTypesAValueIntoAContinuousRow)
    {
        press (tab);
        EXPECT_TRUE (press (KeyPress (KeyPress::returnKey)));
        auto* box = dynamic_cast<juce::TextEditor*> (focused());
        ASSERT_NE (box, nullptr) << "the row's text box has the keys";
        // Drive at 0.5 reads "5.0", so this card shows ten times the normalised value; typing 7.5
        // gives 0.75.
        EXPECT_EQ (box->getText(), "5.0");

        box->setText ("7.5");
        EXPECT_TRUE (press (KeyPress (KeyPress::returnKey)));
        kittest::pumpMessages();   // the box tells of its Return by a message of its own
        EXPECT_EQ (focusedTitle(), "Drive") << "the box is closed and the row has the keys again";
        EXPECT_NEAR (value ("drive"), 0.75f, 1.0e-3f);
    }

    TEST_F (CardKeysTest, ShiftF10OpensTheCardsMenu)
    {
        press (tab);
        EXPECT_TRUE (press (KeyPress (KeyPress::F10Key, ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a menu was open";
    }

    TEST_F (CardKeysTest, AClickTakesTheKeysWithoutARingUntilAKeyIsUsed)
    {
        // Row 1 is Mode. The probe pixel sits at its left edge, where the ring is drawn.
        auto& row = *surface().rows[1];
        const auto edge = juce::Point<int> (1, row.getHeight() / 2);
        const auto atRest = cardtest::snapshot (row).getPixelAt (edge.x, edge.y);

        click (row.getBounds().getCentre().toFloat());
        ASSERT_EQ (focused(), &row);
        // A click on Mode steps it from 0 to 0.5, and no ring appears. Down then goes back to 0,
        // and the ring appears.
        EXPECT_EQ (value ("mode"), 0.5f) << "the click stepped the row";
        EXPECT_EQ (cardtest::snapshot (row).getPixelAt (edge.x, edge.y), atRest) << "no ring after a click";

        EXPECT_TRUE (press (KeyPress (KeyPress::downKey)));
        EXPECT_EQ (value ("mode"), 0.0f);
        EXPECT_NE (cardtest::snapshot (row).getPixelAt (edge.x, edge.y), atRest) << "a ring once the keys are used";

        // At scale 1 window point (220, 200) is on the card's background, which then holds the
        // focus and uses T.
        click ({ 220.0f, 200.0f });
        EXPECT_EQ (focused(), &surface()) << "the card's background keeps the keys for the whole card";
        EXPECT_TRUE (press (KeyPress ('t', {}, 't')));
    }

    TEST_F (CardKeysTest, TheCardsBackgroundTakesTheKeysAClickBesideTheCardGivesThemBack)
    {
        surface().grabKeyboardFocus();   // as a click on the card's background does
        EXPECT_TRUE (press (KeyPress ('t', {}, 't'))) << "the card has the keys";
        EXPECT_TRUE (editor->getTurn().isTurning());

        // A mouse-down handed to the editor itself, rather than to the surface, clears the focus.
        editor->mouseDown (testsupport::Pointer { *editor, { 2.0f, 2.0f } }.event ({ 2.0f, 2.0f }, ModifierKeys::leftButtonModifier));
        EXPECT_EQ (focused(), nullptr);
    }

    TEST_F (CardKeysTest, TheFocusRingShowsOnlyWhileKeysBroughtTheFocus)
    {
        auto& row = *surface().rows[0];
        const auto atRest = cardtest::snapshot (row);

        press (tab);
        ASSERT_EQ (focused(), &row);
        const auto ringed = cardtest::snapshot (row);
        const auto edge = juce::Point<int> (1, row.getHeight() / 2);
        EXPECT_NE (ringed.getPixelAt (edge.x, edge.y), atRest.getPixelAt (edge.x, edge.y)) << "a ring at the left edge";
        // Snapshots at scale 2 of the ring on Drive and, after wrapping back, on the toggle slot,
        // written out for inspection only.
        testsupport::writePng (cardtest::snapshot (*editor, 2.0f), "card-focus-row-2x.png");
        press (shiftTab);
        testsupport::writePng (cardtest::snapshot (*editor, 2.0f), "card-focus-slot-2x.png");
        press (tab);

        // Tab has returned to Drive; Escape drops its focus, and the ring goes with it.
        press (KeyPress (KeyPress::escapeKey));
        const auto after = cardtest::snapshot (row);
        EXPECT_EQ (after.getPixelAt (edge.x, edge.y), atRest.getPixelAt (edge.x, edge.y)) << "gone with the focus";
    }

    //==============================================================================
    TEST_F (CardKeysTest, RowsAndSlotsTellAScreenReaderTheirNameValueAndActions)
    {
        // Drive's value string follows the display: setValueAsString ("7") is read as display text
        // and gives 0.7, while setValue (0.25) is normalised and reads "2.5". The press action
        // steps Mode from "Off" to "Mid" and switches the read-only toggle. The editor's handler
        // carries the card's title and opens the menu on showMenu.
        auto* drive = surface().rows[0]->getAccessibilityHandler();
        auto* mode = surface().rows[1]->getAccessibilityHandler();
        auto* toggle = surface().slots[0]->getAccessibilityHandler();
        ASSERT_TRUE (drive != nullptr && mode != nullptr && toggle != nullptr);

        EXPECT_EQ (drive->getTitle(), "Drive");
        EXPECT_EQ (drive->getDescription(), "How hard.");
        auto* driveValue = drive->getValueInterface();
        ASSERT_NE (driveValue, nullptr);
        EXPECT_FALSE (driveValue->isReadOnly());
        EXPECT_TRUE (driveValue->getRange().isValid()) << "a continuous row is a ranged value";
        EXPECT_EQ (driveValue->getCurrentValueAsString(), "5.0");
        driveValue->setValueAsString ("7");
        EXPECT_NEAR (value ("drive"), 0.7f, 1.0e-3f) << "typed as on the card";
        driveValue->setValue (0.25);
        EXPECT_EQ (value ("drive"), 0.25f);
        EXPECT_EQ (driveValue->getCurrentValueAsString(), "2.5");

        EXPECT_EQ (mode->getTitle(), "Mode");
        EXPECT_EQ (mode->getValueInterface()->getCurrentValueAsString(), "Off");
        EXPECT_TRUE (mode->getActions().invoke (juce::AccessibilityActionType::press));
        EXPECT_EQ (mode->getValueInterface()->getCurrentValueAsString(), "Mid");

        EXPECT_EQ (toggle->getTitle(), "toggle");
        EXPECT_EQ (toggle->getValueInterface()->getCurrentValueAsString(), "Off");
        EXPECT_TRUE (toggle->getValueInterface()->isReadOnly());
        EXPECT_TRUE (toggle->getActions().invoke (juce::AccessibilityActionType::press));
        EXPECT_EQ (value ("toggle"), 1.0f);
        EXPECT_EQ (toggle->getValueInterface()->getCurrentValueAsString(), "On");

        auto* card = editor->getAccessibilityHandler();
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->getTitle(), "Two Sides");
        EXPECT_TRUE (card->getActions().invoke (juce::AccessibilityActionType::showMenu));
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    }

    TEST_F (CardKeysTest, TheHiddenSidesControlsAreIgnored)
    {
        // On the front, the back row and the turn line are ignored. Once the card has turned, the
        // front row and slot are ignored instead and the back row is not.
        auto* backRow = surface().backRows[0]->getAccessibilityHandler();
        auto* frontRow = surface().rows[0]->getAccessibilityHandler();
        ASSERT_TRUE (backRow != nullptr && frontRow != nullptr);
        EXPECT_TRUE (backRow->isIgnored());
        EXPECT_TRUE (surface().turnLine->getAccessibilityHandler()->isIgnored());
        EXPECT_FALSE (frontRow->isIgnored());

        editor->turnOver();
        tick (cardui::CardTurn::frames);
        EXPECT_FALSE (backRow->isIgnored());
        EXPECT_TRUE (frontRow->isIgnored());
        EXPECT_TRUE (surface().slots[0]->getAccessibilityHandler()->isIgnored());
    }
} // namespace
