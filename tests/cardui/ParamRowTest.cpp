/*
 * Tests ParamRow through simulated pointer events, key presses, pop-up menus and its own painting.
 * Each test checks the parameter's value and the begin and end gestures that HostSpy records. The
 * fixture builds each row from a RowSpec against a shared test processor and theme, and setValue
 * clears the spy so that only the row's own gestures are compared. Rows without choices drag, take
 * wheel steps and accept typed text. The stepping cases use two or three choices, while the menu
 * cases use five and open a pop-up that MenuInPlace keeps inside a plain component. TearDown
 * closes menus and resets the default look-and-feel, so no menu outlives a test.
 */
#include "KitTestSupport.h"

#include "cardui/Choices.h"
#include "cardui/ParamRow.h"

#include <cmath>
#include <limits>

namespace
{
    using kittest::beginEnd;
    using Choices = std::vector<std::pair<juce::String, float>>;

    // The left button on its own, with shift, or with ctrl, and the right button on its own; each
    // is passed to Pointer as the modifiers held.
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto leftShift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto leftCtrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    // Five evenly spaced choices from 0 to 1, a quarter apart.
    const Choices fiveShapes { { "A", 0.0f }, { "B", 0.25f }, { "C", 0.5f }, { "D", 0.75f }, { "E", 1.0f } };

    // Keeps pop-up menus inside a plain component, so they open and answer without a display, and
    // notes which items were drawn ticked.
    struct MenuInPlace : juce::LookAndFeel_V4
    {
        // Stays null until MenuRowTest::SetUp points it at menuParent.
        juce::Component* parent = nullptr;
        juce::StringArray ticked;

        // Giving menus a parent makes them open as children of that component instead of a desktop
        // window, so openMenu can find them among the parent's children.
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override { return parent; }

        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcut, const juce::Drawable* icon, const juce::Colour* colour) override
        {
            // Records the text of each item drawn with a tick; items are drawn only when the menu
            // is painted, which is why one test takes a snapshot.
            if (isTicked)
                ticked.add (text);

            LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                               text, shortcut, icon, colour);
        }
    };
} // namespace

class ParamRowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Pumping messages lets the dismissal finish before the fixture's members, including the
        // MenuInPlace that MenuRowTest installs, are destroyed.
        juce::PopupMenu::dismissAllActiveMenus();
        kittest::pumpMessages();
        // Resets the default so nothing keeps pointing at the destroyed MenuInPlace.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    std::unique_ptr<cardui::ParamRow> makeRow (const cardui::RowSpec& spec)
    {
        auto row = std::make_unique<cardui::ParamRow> (processor, spec, theme);
        // The row is 400 by 40, so every Pointer at (200, 20) presses its centre.
        row->setBounds (0, 0, 400, 40);
        return row;
    }

    float value (const char* id) { return processor.parameter (id).getValue(); }

    void setValue (const char* id, float normalised)
    {
        // The spy is cleared after setting the value, so starting values never count as the row's
        // gestures.
        processor.parameter (id).setValueNotifyingHost (normalised);
        host.clear();
    }

    // The typing box is the row's TextEditor child; nullptr means no box is open.
    static juce::TextEditor* boxOf (cardui::ParamRow& row)
    {
        for (auto* child : row.getChildren())
            if (auto* box = dynamic_cast<juce::TextEditor*> (child))
                return box;

        return nullptr;
    }

    static void typeAndPress (cardui::ParamRow& row, const juce::String& text, int key)
    {
        auto* box = boxOf (row);
        ASSERT_NE (box, nullptr);
        // false sends no change message, so only the key press that follows can act on the text.
        box->setText (text, false);
        box->keyPressed (juce::KeyPress (key));
        // Pumping messages runs anything the key press queued, such as closing the box.
        kittest::pumpMessages();
    }

    // processor is declared before host so it exists when host is built from it.
    kittest::KitTestProcessor processor;
    kittest::HostSpy host { processor };
    cardui::Theme theme = kittest::darkTheme();
};

//==============================================================================
TEST_F (ParamRowTest, DragMovesTheValueByTheDragLawWithAFineModeUnderShift)
{
    struct DragCase { const char* name; float start, dx, dy; juce::ModifierKeys mods; float expected; };
    // A plain drag moves 1/250 of the range per unit, counting up and right as positive: 50 up and
    // 30 left give 0.5 + (50 - 30)/250 = 0.58. With shift it is 1/2500 per unit, so 200 up gives
    // 0.58 and 2500 across spans the whole range. Results clamp to 0 and 1.
    const DragCase cases[] {
        { "50 up, 30 left", 0.5f, -30.0f, -50.0f, left, 0.58f },
        { "200 up clamps at the top", 0.5f, 0.0f, -200.0f, left, 1.0f },
        { "200 down clamps at the bottom", 0.5f, 0.0f, 200.0f, left, 0.0f },
        { "right counts like up", 0.2f, 25.0f, 0.0f, left, 0.3f },
        { "200 up with shift", 0.5f, 0.0f, -200.0f, leftShift, 0.58f },
        { "2500 right with shift spans the range", 0.0f, 2500.0f, 0.0f, leftShift, 1.0f },
    };

    for (auto& c : cases)
    {
        auto row = makeRow (kittest::rowSpec ("drive"));
        setValue ("drive", c.start);
        testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

        pointer.press (c.mods);
        pointer.dragBy (c.dx, c.dy, c.mods);
        pointer.release (true, c.mods);

        EXPECT_NEAR (value ("drive"), c.expected, 1.0e-5f) << c.name;
        // Each drag must form exactly one begin and one end, however far it moves.
        EXPECT_EQ (host.gestures, beginEnd()) << c.name;
    }
}

TEST_F (ParamRowTest, ShiftPressedDuringADragRescalesTheWholeDistance)
{
    auto row = makeRow (kittest::rowSpec ("drive"));
    setValue ("drive", 0.5f);
    testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

    pointer.press();
    pointer.dragBy (0.0f, -100.0f);
    // 100 units up at 1/250 each gives 0.5 + 0.4 = 0.9.
    EXPECT_NEAR (value ("drive"), 0.9f, 1.0e-5f);
    pointer.dragBy (0.0f, -100.0f, leftShift);
    // 0.54 = 0.5 + 100/2500: once shift is held, the value is worked out again from the start
    // value at the fine rate.
    EXPECT_NEAR (value ("drive"), 0.54f, 1.0e-5f);
    pointer.release (true);

    EXPECT_EQ (host.gestures, beginEnd());
}

TEST_F (ParamRowTest, RightAndControlDragsSendNothing)
{
    struct ModsCase { const char* name; juce::ModifierKeys mods; };
    const ModsCase cases[] { { "right button", right }, { "control", leftCtrl } };

    for (auto& c : cases)
    {
        auto row = makeRow (kittest::rowSpec ("drive"));
        setValue ("drive", 0.5f);
        testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

        pointer.press (c.mods);
        pointer.dragBy (40.0f, -40.0f, c.mods);
        pointer.release (true, c.mods);

        // Neither a right-button drag nor a ctrl drag may change the value, begin a gesture or
        // send a change.
        EXPECT_EQ (value ("drive"), 0.5f) << c.name;
        EXPECT_TRUE (host.gestures.empty()) << c.name;
        EXPECT_EQ (host.changes, 0) << c.name;
    }
}

TEST_F (ParamRowTest, APlainClickOnAContinuousRowIsAnEmptyGesture)
{
    auto row = makeRow (kittest::rowSpec ("drive"));
    setValue ("drive", 0.5f);
    // A press and release with no movement still brackets a begin and an end, but with no change
    // between them.
    testsupport::Pointer { *row, { 200.0f, 20.0f } }.click();

    EXPECT_EQ (value ("drive"), 0.5f);
    EXPECT_EQ (host.gestures, beginEnd());
    EXPECT_EQ (host.changes, 0);
}

TEST_F (ParamRowTest, WheelOnAContinuousRowStepsInsideItsOwnGesture)
{
    struct WheelCase { const char* name; float start, deltaX, deltaY; juce::ModifierKeys mods; float expected; bool reversed = false; };
    // Every case scrolls by 0.2 and expects a step of 0.01, or 0.002 with shift, in the direction
    // of the delta. A sideways delta counts like a vertical one, a reversed delta flips the
    // direction, and the result clamps at 1.
    const WheelCase cases[] {
        { "up", 0.5f, 0.0f, 0.2f, {}, 0.51f },
        { "up with shift", 0.5f, 0.0f, 0.2f, juce::ModifierKeys::shiftModifier, 0.502f },
        { "down", 0.5f, 0.0f, -0.2f, {}, 0.49f },
        { "sideways counts too", 0.5f, 0.2f, 0.0f, {}, 0.51f },
        { "clamps at the top", 0.995f, 0.0f, 0.2f, {}, 1.0f },
        // Reversed ("natural") scrolling turns the row the way the framework's own sliders turn.
        { "up, reversed", 0.5f, 0.0f, 0.2f, {}, 0.49f, true },
        { "down, reversed", 0.5f, 0.0f, -0.2f, {}, 0.51f, true },
    };

    for (auto& c : cases)
    {
        auto row = makeRow (kittest::rowSpec ("drive"));
        setValue ("drive", c.start);
        testsupport::Pointer { *row, { 200.0f, 20.0f } }.wheel (c.deltaX, c.deltaY, c.mods, c.reversed);

        EXPECT_NEAR (value ("drive"), c.expected, 1.0e-5f) << c.name;
        EXPECT_EQ (host.gestures, beginEnd()) << c.name;
    }
}

//==============================================================================
TEST (NearestChoice, StrictlyNearestWinsAndTiesGoToTheLowerIndex)
{
    struct NearCase { const char* name; Choices choices; float value; int expected; };
    // Only a strictly smaller distance replaces the current best, so a tie keeps the lower index.
    // Order in the list does not matter, and an empty list or a NaN value gives index 0.
    const NearCase cases[] {
        { "exact", fiveShapes, 0.75f, 3 },
        { "nearer to the upper", { { "a", 0.0f }, { "b", 1.0f } }, 0.51f, 1 },
        { "halfway tie", { { "a", 0.0f }, { "b", 1.0f } }, 0.5f, 0 },
        { "tie between equal values", { { "a", 0.5f }, { "b", 0.5f } }, 0.5f, 0 },
        { "unordered choices", { { "hi", 1.0f }, { "lo", 0.0f }, { "mid", 0.5f } }, 0.3f, 2 },
        { "none", {}, 0.3f, 0 },
        { "not a number", fiveShapes, std::numeric_limits<float>::quiet_NaN(), 0 },
    };

    for (auto& c : cases)
        EXPECT_EQ (cardui::nearestChoice (c.choices, c.value), c.expected) << c.name;
}

TEST_F (ParamRowTest, SteppingRowsCycleThroughTheirChoicesAndWrap)
{
    struct StepCase { const char* name; const char* id; Choices choices; float start; std::vector<float> afterClicks; };
    // Each click moves to the next choice and wraps after the last. At 0.5 the two choices tie,
    // the first wins, and so the first click goes to the second choice, 1.0.
    const StepCase cases[] {
        { "two choices toggle", "toggle", { { "Off", 0.0f }, { "On", 1.0f } }, 0.0f, { 1.0f, 0.0f, 1.0f } },
        { "three choices cycle", "mode", { { "Off", 0.0f }, { "Mid", 0.5f }, { "High", 1.0f } }, 0.0f, { 0.5f, 1.0f, 0.0f } },
        { "halfway starts from the first", "drive", { { "A", 0.0f }, { "B", 1.0f } }, 0.5f, { 1.0f, 0.0f } },
    };

    for (auto& c : cases)
    {
        auto spec = kittest::rowSpec (c.id);
        spec.choices = c.choices;
        auto row = makeRow (spec);
        setValue (c.id, c.start);
        testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

        for (size_t i = 0; i < c.afterClicks.size(); ++i)
        {
            // The spy is cleared before every click, so each click must be a begin and end of its
            // own.
            host.clear();
            pointer.click();
            EXPECT_NEAR (value (c.id), c.afterClicks[i], 1.0e-6f) << c.name << ", click " << i + 1;
            EXPECT_EQ (host.gestures, beginEnd()) << c.name << ", click " << i + 1;
        }
    }
}

TEST_F (ParamRowTest, SteppingRowsIgnoreControlAndRightClicksDragsWheelAndDoubleClicks)
{
    auto spec = kittest::rowSpec ("toggle");
    spec.choices = { { "Off", 0.0f }, { "On", 1.0f } };
    auto row = makeRow (spec);
    setValue ("toggle", 0.0f);
    testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

    // A ctrl click, a right click, a drag, a wheel move and a double-click in turn: none may
    // change the toggle.
    pointer.click (leftCtrl);
    pointer.click (right);
    pointer.press();
    pointer.dragBy (30.0f, 0.0f);
    pointer.release (true, left);
    pointer.wheel (0.0f, 0.5f);
    row->mouseDoubleClick (pointer.event ({ 200.0f, 20.0f }, left, 2));

    EXPECT_EQ (value ("toggle"), 0.0f);
    EXPECT_TRUE (host.gestures.empty());
    // A stepping row opens no typing box, even on a double-click.
    EXPECT_EQ (boxOf (*row), nullptr);
}

//==============================================================================
class MenuRowTest : public ParamRowTest
{
protected:
    void SetUp() override
    {
        // A pop-up menu places itself on a screen; a headless run has none, so lend it one.
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());

        // A display is lent only when the list is empty, so a real screen is left as it is.
        if (displays.displays.isEmpty())
        {
            juce::Displays::Display screen;
            // One main display of 1920 by 1080 at scale 1 and 96 dpi, which gives the menu a
            // screen area to place itself in.
            screen.totalArea = screen.userArea = { 0, 0, 1920, 1080 };
            screen.isMain = true;
            screen.scale = 1.0;
            screen.dpi = 96.0;
            displays.displays.add (screen);
        }

        menuParent.setBounds (0, 0, 600, 600);
        menus.parent = &menuParent;
        // The menus the row opens use the default look-and-feel, so they get MenuInPlace's parent
        // and tick recording.
        juce::LookAndFeel::setDefaultLookAndFeel (&menus);
    }

    juce::Component* openMenu()
    {
        // The menu is found as a visible child named "menu"; nullptr means none is open.
        for (auto* child : menuParent.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;

        return nullptr;
    }

    // Keyboard choice of the item at index (0 = the first).
    void choose (juce::Component& menu, int index)
    {
        // The first down key highlights the first item, so index + 1 presses reach the item:
        // choose (menu, 3) presses four times and lands on D.
        for (int i = 0; i <= index; ++i)
            menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        kittest::pumpMessages();
    }

    MenuInPlace menus;
    juce::Component menuParent;
};

TEST_F (MenuRowTest, AChosenItemSetsItsValueAsOneGesture)
{
    auto spec = kittest::rowSpec ("shape");
    spec.choices = fiveShapes;
    auto row = makeRow (spec);
    setValue ("shape", 0.0f);

    testsupport::Pointer { *row, { 200.0f, 20.0f } }.click();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    // Only opening the menu has happened so far, so the spy must still be empty.
    EXPECT_TRUE (host.gestures.empty()) << "opening the menu changes nothing";

    choose (*menu, 3);
    EXPECT_EQ (value ("shape"), 0.75f);
    EXPECT_EQ (host.gestures, beginEnd());
}

TEST_F (MenuRowTest, AValueHalfwayTicksTheFirstOfTwoAndChoosingTheTickedItemKeepsTheValue)
{
    auto spec = kittest::rowSpec ("drive");
    spec.choices = fiveShapes;
    auto row = makeRow (spec);
    // 0.125 lies halfway between A and B; the tie goes to the lower index, so A is ticked and
    // shown.
    setValue ("drive", 0.125f);

    testsupport::Pointer { *row, { 200.0f, 20.0f } }.click();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    // The snapshot paints the menu, which calls drawPopupMenuItem and fills the list of ticked
    // items.
    menu->createComponentSnapshot (menu->getLocalBounds());
    EXPECT_EQ (menus.ticked, juce::StringArray ("A"));
    EXPECT_EQ (row->valueText(), "A");

    choose (*menu, 0);
    EXPECT_EQ (value ("drive"), 0.0f);
    EXPECT_EQ (host.gestures, beginEnd());

    host.clear();
    testsupport::Pointer { *row, { 200.0f, 20.0f } }.click();
    ASSERT_NE (openMenu(), nullptr);
    choose (*openMenu(), 0);
    EXPECT_EQ (value ("drive"), 0.0f) << "the ticked item is set again";
    EXPECT_TRUE (host.gestures.empty()) << "the attachment drops a value that is already there";
}

TEST_F (MenuRowTest, ADismissedMenuChangesNothing)
{
    auto spec = kittest::rowSpec ("shape");
    spec.choices = fiveShapes;
    auto row = makeRow (spec);
    setValue ("shape", 0.5f);

    // The right click must open the menu too, and escape then closes it with no choice made.
    testsupport::Pointer { *row, { 200.0f, 20.0f } }.click (right);
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr) << "a right-click opens the menu too";
    menu->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    kittest::pumpMessages();

    EXPECT_EQ (openMenu(), nullptr);
    EXPECT_EQ (value ("shape"), 0.5f);
    EXPECT_TRUE (host.gestures.empty());
}

TEST_F (MenuRowTest, ARowDeletedBeforeItsMenuClosesIgnoresTheAnswer)
{
    auto spec = kittest::rowSpec ("shape");
    spec.choices = fiveShapes;
    auto row = makeRow (spec);
    setValue ("shape", 0.5f);

    testsupport::Pointer { *row, { 200.0f, 20.0f } }.click();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    // The row is destroyed while its menu stays open, so the choice made afterwards must reach
    // nothing.
    row.reset();

    choose (*menu, 4);
    EXPECT_EQ (value ("shape"), 0.5f);
    EXPECT_TRUE (host.gestures.empty());
}

TEST_F (MenuRowTest, ADraggedReleaseOpensNoMenu)
{
    auto spec = kittest::rowSpec ("shape");
    spec.choices = fiveShapes;
    auto row = makeRow (spec);
    testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

    pointer.press();
    pointer.dragBy (20.0f, 0.0f);
    // A press, a drag and a release on a menu row must not open a menu.
    pointer.release (true, left);

    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (ParamRowTest, WheelOnAMenuRowStepsOnceTheMovementAddsUpToATenth)
{
    struct MenuWheelCase { const char* name; float start; std::vector<float> deltas; std::vector<float> after; };
    // Wheel movement adds up, and a step happens once the total reaches 0.1. Upward movement steps
    // towards the first choice and downward towards the last, with no wrap at either end. The
    // count restarts after each step, so 0.1 then 0.05 and 0.05 give two steps.
    const MenuWheelCase cases[] {
        { "two small moves make one step towards the first", 0.5f, { 0.05f, 0.05f }, { 0.5f, 0.25f } },
        { "downwards steps towards the last", 0.5f, { -0.1f }, { 0.75f } },
        { "stops at the first", 0.0f, { 0.3f, 0.3f }, { 0.0f, 0.0f } },
        { "stops at the last", 1.0f, { -0.3f }, { 1.0f } },
        { "the count restarts after a step", 0.5f, { 0.1f, 0.05f, 0.05f }, { 0.25f, 0.25f, 0.0f } },
    };

    for (auto& c : cases)
    {
        auto spec = kittest::rowSpec ("shape");
        spec.choices = fiveShapes;
        auto row = makeRow (spec);
        setValue ("shape", c.start);
        testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

        for (size_t i = 0; i < c.deltas.size(); ++i)
        {
            pointer.wheel (0.0f, c.deltas[i]);
            // Exact equality holds because the value always lands on one of the choices' own
            // values.
            EXPECT_EQ (value ("shape"), c.after[i]) << c.name << ", event " << i + 1;
        }
    }
}

//==============================================================================
TEST_F (ParamRowTest, DoubleClickOpensATypingBoxOverTheValue)
{
    auto spec = kittest::rowSpec ("drive");
    spec.suffix = " x";
    auto row = makeRow (spec);
    setValue ("drive", 0.36f);

    testsupport::Pointer { *row, { 200.0f, 20.0f } }.doubleClick();
    auto* box = boxOf (*row);
    ASSERT_NE (box, nullptr);

    // With suffix " x", the box still holds only the parameter's text.
    EXPECT_EQ (box->getText(), "3.6") << "the parameter's own text, without the suffix";
    EXPECT_EQ (box->getHighlightedText(), "3.6");
    // The box covers the value at the row's right end, at 292 to 388 across and 5 to 35 down.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (292, 5, 96, 30));
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (value ("drive"), 0.36f);
    // The double-click's two presses each form an empty begin and end pair.
    EXPECT_EQ (host.gestures, (std::vector<juce::String> { "begin", "end", "begin", "end" }))
        << "each press of the double-click is an empty gesture";
}

TEST_F (ParamRowTest, TheTypingBoxShowsTheRowsFormatWhenItHasOne)
{
    auto spec = kittest::rowSpec ("drive");
    // The format turns 0.25 into "25 pct", and the typing box must show that text.
    spec.format = [] (float v) { return juce::String (juce::roundToInt (v * 100.0f)) + " pct"; };
    auto row = makeRow (spec);
    setValue ("drive", 0.25f);

    testsupport::Pointer { *row, { 200.0f, 20.0f } }.doubleClick();
    ASSERT_NE (boxOf (*row), nullptr);
    EXPECT_EQ (boxOf (*row)->getText(), "25 pct");
}

TEST_F (ParamRowTest, TypedTextFindsTheValueWhoseOwnTextIsNearest)
{
    struct TypedCase { const char* id; const char* typed; bool changes; float expected; float tolerance; const char* shown; };
    // Typed text is matched against the parameter's own texts for its values. Matching ignores
    // case and spacing, and numbers past either end clamp to that end, so "12" gives 1. Text with
    // no match, such as "abc" on drive or "0.3" on width, is rejected and changes nothing.
    // tolerance allows for the nearest value that is found.
    const TypedCase cases[] {
        { "drive", "  MAX", true, 1.0f, 0.0f, "10.0" },
        { "drive", "min", true, 0.0f, 0.0f, "0.0" },
        { "level", "-6 dB", true, 0.375f, 2.0e-4f, "-6.0 dB" },
        { "level", "-6db", true, 0.375f, 2.0e-4f, "-6.0 dB" },
        { "amount", "12.5%", true, 0.125f, 3.0e-4f, "12.5%" },
        { "drive", "3.64", true, 0.36f, 7.0e-4f, "3.6" },
        { "drive", "12", true, 1.0f, 0.0f, "10.0" },
        // A typed number whose run of positions reaches an end takes that end exactly, not the run's
        // middle: "100" is fully wet, and "0" on a scale that reads down is the top.
        { "drive", "10", true, 1.0f, 0.0f, "10.0" },
        { "drive", "0", true, 0.0f, 0.0f, "0.0" },
        { "blend", "100", true, 1.0f, 0.0f, "100 %" },
        { "blend", "0 %", true, 0.0f, 0.0f, "0 %" },
        { "blend", "25", true, 0.25f, 6.0e-3f, "25 %" },
        { "brightness", "0", true, 1.0f, 0.0f, "0" },
        { "brightness", "100", true, 0.0f, 0.0f, "100" },
        { "drive", "abc", false, 0.5f, 0.0f, "5.0" },
        { "width", "0.3", false, 0.5f, 0.0f, "wide" },
    };

    for (auto& c : cases)
    {
        auto row = makeRow (kittest::rowSpec (c.id));
        // Every case starts at 0.5, so a rejected input shows up as the value staying at 0.5.
        setValue (c.id, 0.5f);
        testsupport::Pointer { *row, { 200.0f, 20.0f } }.doubleClick();
        host.clear();

        typeAndPress (*row, c.typed, juce::KeyPress::returnKey);

        const auto label = juce::String (c.id) + " \"" + c.typed + "\"";
        EXPECT_EQ (boxOf (*row), nullptr) << label << ": Return closes the box";
        EXPECT_NEAR (value (c.id), c.expected, c.tolerance) << label;
        EXPECT_EQ (row->valueText(), c.shown) << label;
        // An accepted input forms exactly one begin and end; a rejected one forms no gesture at
        // all.
        EXPECT_EQ (host.gestures, c.changes ? beginEnd() : std::vector<juce::String>()) << label;
    }
}

TEST_F (ParamRowTest, ARowsOwnParserDecidesAloneAndNegativeMeansRejected)
{
    struct ParseCase { const char* typed; float parsed; float expected; bool changes; };
    // The row's own parser result is used alone. 1.7 is clamped to 1, while a negative result or
    // NaN counts as a rejection and leaves 0.5 untouched.
    const ParseCase cases[] {
        { "quarter", 0.25f, 0.25f, true },
        { "too much", 1.7f, 1.0f, true },
        { "max", -1.0f, 0.5f, false },
        { "nothing", std::numeric_limits<float>::quiet_NaN(), 0.5f, false },
    };

    for (auto& c : cases)
    {
        auto spec = kittest::rowSpec ("drive");
        spec.parse = [&c] (const juce::String&) { return c.parsed; };
        auto row = makeRow (spec);
        setValue ("drive", 0.5f);

        // applyTyped is called directly, without opening a typing box, so only the parse and apply
        // path is tested.
        row->applyTyped (c.typed);

        EXPECT_EQ (value ("drive"), c.expected) << c.typed;
        EXPECT_EQ (host.gestures, c.changes ? beginEnd() : std::vector<juce::String>()) << c.typed;
    }
}

TEST_F (ParamRowTest, EscapeClosesWithoutChangeAndFocusLossAppliesAfterwards)
{
    auto row = makeRow (kittest::rowSpec ("drive"));
    setValue ("drive", 0.5f);
    testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };

    pointer.doubleClick();
    host.clear();
    typeAndPress (*row, "min", juce::KeyPress::escapeKey);
    EXPECT_EQ (boxOf (*row), nullptr);
    EXPECT_EQ (value ("drive"), 0.5f);
    EXPECT_TRUE (host.gestures.empty());

    pointer.doubleClick();
    host.clear();
    auto* box = boxOf (*row);
    ASSERT_NE (box, nullptr);
    box->setText ("max", false);
    box->focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_NE (boxOf (*row), nullptr) << "the box closes only once the focus change is over";
    // The pumped message runs the queued close, which applies "max" and sets the value to 1.
    kittest::pumpMessages();
    EXPECT_EQ (boxOf (*row), nullptr);
    EXPECT_EQ (value ("drive"), 1.0f);
    EXPECT_EQ (host.gestures, beginEnd());
}

TEST_F (ParamRowTest, AFocusLossCloseQueuedForADeletedRowDoesNothing)
{
    auto row = makeRow (kittest::rowSpec ("drive"));
    setValue ("drive", 0.5f);
    testsupport::Pointer { *row, { 200.0f, 20.0f } }.doubleClick();
    host.clear();

    auto* box = boxOf (*row);
    ASSERT_NE (box, nullptr);
    box->setText ("max", false);
    box->focusLost (juce::Component::focusChangedByMouseClick);
    // The row is destroyed before the queued close runs, so the pumped close must reach neither
    // the row nor the parameter.
    row.reset();
    kittest::pumpMessages();

    EXPECT_EQ (value ("drive"), 0.5f);
    EXPECT_TRUE (host.gestures.empty());
}

TEST_F (ParamRowTest, WhileTypingAPressStartsNoDrag)
{
    auto row = makeRow (kittest::rowSpec ("drive"));
    setValue ("drive", 0.5f);
    testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };
    pointer.doubleClick();
    host.clear();

    // While the box is open, a press and drag must neither move the value nor close the box.
    pointer.press();
    pointer.dragBy (0.0f, -50.0f);
    pointer.release (true, left);

    EXPECT_EQ (value ("drive"), 0.5f);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_NE (boxOf (*row), nullptr);
}

//==============================================================================
TEST_F (ParamRowTest, ValueTextComesFromChoicesThenFormatThenParameterAndSuffix)
{
    struct TextCase { const char* name; cardui::RowSpec spec; float value; const char* expected; };
    auto plain = kittest::rowSpec ("level");
    auto suffixed = kittest::rowSpec ("drive");
    suffixed.suffix = "/10";
    auto formatted = kittest::rowSpec ("drive");
    formatted.suffix = "ignored";
    formatted.format = [] (float v) { return juce::String (v, 2); };
    auto choosing = kittest::rowSpec ("drive");
    choosing.choices = { { "Soft", 0.0f }, { "Hard", 1.0f } };
    choosing.format = formatted.format;

    // The cases rank the text sources: choices come before format, format comes before the suffix
    // (formatted's suffix is never shown), and the suffix is appended with no space added.
    const TextCase cases[] {
        { "parameter's text", plain, 0.25f, "-12.0 dB" },
        { "suffix with no space", suffixed, 0.36f, "3.6/10" },
        { "format, no suffix", formatted, 0.36f, "0.36" },
        { "nearest choice label", choosing, 0.7f, "Hard" },
    };

    for (auto& c : cases)
    {
        auto row = makeRow (c.spec);
        // setValue takes a C string, so the RowSpec's id is converted.
        setValue (c.spec.paramId.toRawUTF8(), c.value);
        EXPECT_EQ (row->valueText(), c.expected) << c.name;
    }
}

TEST_F (ParamRowTest, TitleAndDescriptionFollowTheWatchedParameter)
{
    auto spec = kittest::rowSpec ("drive", "Drive", "Static text");
    // The description must follow the toggle as soon as setValue changes it, with no message
    // pumping in between.
    spec.dynamicDescription = [this] { return value ("toggle") > 0.5f ? juce::String ("Limiting") : juce::String ("Compressing"); };
    spec.watchParamId = "toggle";
    setValue ("toggle", 0.0f);
    auto row = makeRow (spec);

    EXPECT_EQ (row->getTitle(), "Drive");
    EXPECT_EQ (row->getDescription(), "Compressing");

    setValue ("toggle", 1.0f);
    EXPECT_EQ (row->getDescription(), "Limiting");
}

TEST_F (ParamRowTest, CursorTellsContinuousRowsFromChoosingOnes)
{
    auto stepping = kittest::rowSpec ("toggle");
    stepping.choices = { { "Off", 0.0f }, { "On", 1.0f } };

    // A continuous row shows the up-down resize cursor, and a row with choices shows the pointing
    // hand.
    EXPECT_EQ (makeRow (kittest::rowSpec ("drive"))->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (makeRow (stepping)->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST_F (ParamRowTest, ARowDeletedMidDragStillClosesItsGesture)
{
    auto row = makeRow (kittest::rowSpec ("drive"));
    testsupport::Pointer pointer { *row, { 200.0f, 20.0f } };
    host.clear();

    pointer.press();
    pointer.dragBy (0.0f, -10.0f);
    // Destroying the row in the middle of a drag must still close the gesture it began.
    row.reset();

    EXPECT_EQ (host.gestures, beginEnd());
}

//==============================================================================
namespace
{
    // The row's own drawing, without its children.
    juce::Image paintRow (cardui::ParamRow& row, float scale)
    {
        // Only row.paint is called, so children such as the typing box never appear in the image;
        // the dark fill gives a fixed background to compare against.
        juce::Image image (juce::Image::RGB, juce::roundToInt (400.0f * scale), juce::roundToInt (40.0f * scale), true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff1c1a24));
        g.addTransform (juce::AffineTransform::scale (scale));
        row.paint (g);
        return image;
    }

    int brightPixelsIn (const juce::Image& image, juce::Rectangle<float> area, float scale)
    {
        // The area is converted to image pixels at the given scale and clipped to the image.
        const auto box = (area * scale).toNearestInt().getIntersection (image.getBounds());
        int count = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        return count;
    }
} // namespace

TEST_F (ParamRowTest, PaintsTheBadgeTheCostAndTheValueWhereTheyBelong)
{
    auto ability = kittest::rowSpec ("toggle", "Comp / Limit", "Harder ceiling.");
    ability.ability = true;
    ability.choices = { { "Comp", 0.0f }, { "Limit", 1.0f } };
    auto costly = kittest::rowSpec ("drive", "Drive", "More light.");
    costly.cost = { cardui::Energy::Storm, cardui::Energy::Neutral };

    for (auto scale : { 1.0f, 2.0f })
    {
        auto abilityRow = makeRow (ability);
        // The badge pixel at (13, 20) in row units is scaled to image pixels, so the same spot is
        // checked at both scales.
        EXPECT_EQ (paintRow (*abilityRow, scale).getPixelAt ((int) (13.0f * scale), (int) (20.0f * scale)), theme.abilityBadge)
            << "badge at scale " << scale;

        auto costRow = makeRow (costly);
        const auto image = paintRow (*costRow, scale);
        const auto bolt = image.getPixelAt ((int) (21.0f * scale), (int) (15.0f * scale));
        const auto star = image.getPixelAt ((int) (41.0f * scale), (int) (15.0f * scale));
        // A pixel matches when its red, green and blue differences add up to less than 8, which
        // absorbs antialiasing.
        EXPECT_LT (std::abs (bolt.getRed() - 0x1b) + std::abs (bolt.getGreen() - 0x1a) + std::abs (bolt.getBlue() - 0x20), 8)
            << "first energy centred at (21, 15), scale " << scale;
        EXPECT_LT (std::abs (star.getRed() - 0x4a) + std::abs (star.getGreen() - 0x4a) + std::abs (star.getBlue() - 0x48), 8)
            << "second energy centred at (41, 15), scale " << scale;

        const juce::Rectangle<float> valueBox (282.0f, 2.0f, 104.0f, 36.0f);
        EXPECT_GT (brightPixelsIn (image, valueBox, scale), 0) << "value drawn, scale " << scale;
        testsupport::Pointer { *costRow, { 200.0f, 20.0f } }.doubleClick();
        // Once the double-click opens the typing box, the row leaves the value area dark in its
        // own painting.
        EXPECT_EQ (brightPixelsIn (paintRow (*costRow, scale), valueBox, scale), 0)
            << "value hidden while typing, scale " << scale;
    }
}
