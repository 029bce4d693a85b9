/*
 * Checks the Slot switch component, built from a SlotSpec that gives a label, a parameter id, a
 * list of choice names and values, an optional callback and a never-lit flag. Each click moves the
 * parameter to the next choice and wraps at the end. Each click is wrapped in a begin and end
 * gesture, and the callback is told only after the parameter has changed. The pill is tested by
 * sampling one pixel of a snapshot. Other tests cover a slot whose parameter is missing and a slot
 * with no choices, which must draw but ignore clicks.
 */
#include "KitTestSupport.h"

#include "cardui/Slot.h"
#include "support/Pixels.h"

namespace
{
    using kittest::beginEnd;
    using Choices = std::vector<std::pair<juce::String, float>>;

    const Choices offOn { { "Off", 0.0f }, { "On", 1.0f } };
    const Choices meterModes { { "Off", 0.0f }, { "GR", 0.5f }, { "Out", 1.0f } };
    const float scales[] { 1.0f, 2.0f };
} // namespace

class SlotTest : public ::testing::Test
{
protected:
    std::unique_ptr<cardui::Slot> makeSlot (const cardui::SlotSpec& spec)
    {
        auto slot = std::make_unique<cardui::Slot> (processor, spec, theme);
        // pillFill's fixed sample point assumes exactly these bounds.
        slot->setBounds (0, 0, 132, 26);
        return slot;
    }

    float value (const char* id) { return processor.parameter (id).getValue(); }

    void setValue (const char* id, float normalised)
    {
        processor.parameter (id).setValueNotifyingHost (normalised);
        // Clearing the host means changes made while setting up are not counted against the click
        // under test.
        host.clear();
    }

    // The pill's fill, left of its text: the pill of a 132 by 26 slot spans x 62 to 120, y 3.5 to 22.5.
    static juce::Colour pillFill (cardui::Slot& slot, float scale)
    {
        const auto image = slot.createComponentSnapshot (slot.getLocalBounds(), true, scale);
        // At scale 2 this samples pixel (132, 26) of the larger snapshot, which is the same spot
        // as (66, 13) at scale 1.
        return image.getPixelAt ((int) (66.0f * scale), (int) (13.0f * scale));
    }

    kittest::KitTestProcessor processor;
    kittest::HostSpy host { processor };
    cardui::Theme theme = kittest::darkTheme();
};

TEST_F (SlotTest, ClicksMoveToTheNextChoiceAndWrap)
{
    struct CycleCase { const char* name; const char* id; Choices choices; float start; juce::ModifierKeys mods; std::vector<float> afterClicks; };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // For drive at 0.5 with choices 0 and 1, the halfway value is read as the first choice, so the
    // first click goes to 1.0. For mode, 0.0 goes to 0.5, then 1.0, then wraps to 0.0.
    const CycleCase cases[] {
        { "power toggles", "toggle", offOn, 0.0f, left, { 1.0f, 0.0f, 1.0f } },
        { "meter cycles", "mode", meterModes, 0.0f, left, { 0.5f, 1.0f, 0.0f } },
        { "halfway counts as the first", "drive", offOn, 0.5f, left, { 1.0f, 0.0f } },
        { "a right-click switches too", "toggle", offOn, 0.0f, juce::ModifierKeys::rightButtonModifier, { 1.0f, 0.0f } },
    };

    for (auto& c : cases)
    {
        std::vector<float> heard;
        auto slot = makeSlot ({ "switch", c.id, c.choices, [&] (float v)
        {
            // Reading the parameter inside the callback shows the value was written before the
            // callback was called.
            EXPECT_EQ (value (c.id), v) << c.name << ": told after the parameter changed";
            heard.push_back (v);
        } });
        setValue (c.id, c.start);
        // Point (90, 13) lies inside the pill.
        testsupport::Pointer pointer { *slot, { 90.0f, 13.0f } };

        for (size_t i = 0; i < c.afterClicks.size(); ++i)
        {
            // Cleared on each pass so that each click must produce its own begin and end gesture.
            host.clear();
            pointer.click (c.mods);
            EXPECT_NEAR (value (c.id), c.afterClicks[i], 1.0e-6f) << c.name << ", click " << i + 1;
            EXPECT_EQ (host.gestures, beginEnd()) << c.name << ", click " << i + 1;
        }

        EXPECT_EQ (heard, c.afterClicks) << c.name;
    }
}

TEST_F (SlotTest, ADraggedReleaseIsNoClick)
{
    int calls = 0;
    auto slot = makeSlot ({ "power", "toggle", offOn, [&] (float) { ++calls; } });
    setValue ("toggle", 0.0f);
    testsupport::Pointer pointer { *slot, { 90.0f, 13.0f } };

    pointer.press();
    // A 12 pixel drag between press and release turns the release into something other than a
    // click.
    pointer.dragBy (12.0f, 0.0f);
    pointer.release (true, juce::ModifierKeys::leftButtonModifier);

    EXPECT_EQ (value ("toggle"), 0.0f);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (calls, 0);
}

TEST_F (SlotTest, ThePillLightsAboveHalfUnlessTheSlotNeverLights)
{
    struct LitCase { const char* name; const char* label; const char* id; Choices choices; float value; bool neverLit; bool lit; };
    // 0.5 stays unlit but 0.51 lights, so the value must be strictly above half. Both meter cases
    // use the label "meter", so only the neverLit flag turns the light off.
    const LitCase cases[] {
        { "power on", "power", "toggle", offOn, 1.0f, false, true },
        { "power off", "power", "toggle", offOn, 0.0f, false, false },
        { "exactly half", "blend", "drive", { { "Off", 0.0f }, { "Half", 0.5f } }, 0.5f, false, false },
        { "just above half", "blend", "drive", { { "Off", 0.0f }, { "Most", 0.51f } }, 0.51f, false, true },
        { "never-lit meter on its top choice", "meter", "mode", meterModes, 1.0f, true, false },
        { "the label alone decides nothing", "meter", "mode", meterModes, 1.0f, false, true },
    };

    // Two scales check that the pill fill holds in a high-resolution snapshot too.
    for (auto scale : scales)
        for (auto& c : cases)
        {
            // The callback is left empty, and the fifth field is the never-lit flag.
            auto slot = makeSlot ({ c.label, c.id, c.choices, {}, c.neverLit });
            setValue (c.id, c.value);
            EXPECT_EQ (pillFill (*slot, scale), c.lit ? theme.switchFillOn : theme.switchFill)
                << c.name << " at scale " << scale;
        }
}

TEST_F (SlotTest, ASlotWithoutAParameterShowsItsFirstChoiceUnlitAndIgnoresClicks)
{
    struct MissingCase { const char* name; const char* id; };
    const MissingCase cases[] { { "empty id", "" }, { "unknown id", "nowhere" } };
    // "On" is listed first with value 1.0, so a slot without a parameter must show the "On" text
    // without lighting the pill.
    const Choices onFirst { { "On", 1.0f }, { "Off", 0.0f } };

    // What an unlit slot showing "On" looks like, with a parameter behind it.
    auto reference = makeSlot ({ "power", "toggle", { { "On", 0.0f }, { "Off", 1.0f } }, {} });
    // 0.0 selects the reference slot's "On" choice and is not above half, so the reference is
    // "On", unlit.
    setValue ("toggle", 0.0f);
    const auto expected = reference->createComponentSnapshot (reference->getLocalBounds());

    for (auto& c : cases)
    {
        int calls = 0;
        auto slot = makeSlot ({ "power", c.id, onFirst, [&] (float) { ++calls; } });
        testsupport::Pointer { *slot, { 90.0f, 13.0f } }.click();

        EXPECT_EQ (calls, 0) << c.name;
        EXPECT_TRUE (host.gestures.empty()) << c.name;
        EXPECT_EQ (host.changes, 0) << c.name;
        // The default cursor shows that the slot offers no click action.
        EXPECT_EQ (slot->getMouseCursor(), juce::MouseCursor()) << c.name;
        EXPECT_EQ (slot->getTitle(), "power") << c.name;

        // Matching the reference pixel for pixel means the slot shows the first choice's text and
        // an unlit pill.
        EXPECT_TRUE (testsupport::samePixels (slot->createComponentSnapshot (slot->getLocalBounds()), expected)) << c.name;
    }
}

TEST_F (SlotTest, ASlotWithAParameterAndNoChoicesDrawsAnEmptyPillAndIgnoresClicks)
{
    auto slot = makeSlot ({ "odd", "toggle", {}, {} });
    // Even at the top value, an empty choice list leaves the pill unlit and the click changes
    // nothing.
    setValue ("toggle", 1.0f);
    testsupport::Pointer { *slot, { 90.0f, 13.0f } }.click();

    EXPECT_EQ (value ("toggle"), 1.0f);
    EXPECT_TRUE (host.gestures.empty());
    EXPECT_EQ (pillFill (*slot, 1.0f), theme.switchFill);
}
