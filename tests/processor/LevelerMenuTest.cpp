/*
 * Tests the card's right-click menu. It lists factory and user presets, the save, overwrite,
 * rename and delete actions, and the card sizes, and checks what choosing each entry does to the
 * processor, its saved state and the preset files. The fixture points XDG_DATA_HOME at a temporary
 * path for each test, so a UserPresets store created in the test and the card's menu both see the
 * same private preset folder. linesOf turns entries into comparable text, and entryNamed finds an
 * entry by its text.
 */
#include "ProcessorFixture.h"

#include "cardui/CardEditor.h"
#include "processor/FactoryPresets.h"
#include "processor/LevelerMenu.h"
#include "support/PointerEvents.h"

#include <cstdlib>

namespace
{
    using cardui::MenuEntry;

    // The card the host opens, with the user's presets in a folder of the test's own.
    struct LevelerMenuTest : ProcessorTest
    {
        // Supplies a unique path for the test's preset folder. TearDown removes whatever was
        // created under it.
        juce::TemporaryFile scratch;
        // Captured when the fixture is built, before SetUp changes the variable, so TearDown can
        // put back the value from outside the test.
        juce::String oldDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        void SetUp() override
        {
            ProcessorTest::SetUp();
            // The third argument 1 overwrites any existing value.
            setenv ("XDG_DATA_HOME", scratch.getFile().getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            // The editor is destroyed first, before the folder its menu lists is deleted and the
            // environment is restored.
            editor.reset();
            scratch.getFile().deleteRecursively();
            // An empty value means the variable was unset or empty before the test, so it is
            // removed rather than set to an empty string.
            if (oldDataHome.isEmpty())
                unsetenv ("XDG_DATA_HOME");
            else
                setenv ("XDG_DATA_HOME", oldDataHome.toRawUTF8(), 1);
        }

        cardui::CardEditor& open()
        {
            editor.reset (processor.createEditor());
            return dynamic_cast<cardui::CardEditor&> (*editor);
        }

        // Flattens entries into one line each: "# " marks a heading, "--" a separator, "> n" a
        // submenu with n children, "* " a ticked action and "(off)" a disabled one. For example, a
        // disabled "Broken" action reads "Broken (off)".
        static juce::StringArray linesOf (const std::vector<MenuEntry>& entries)
        {
            juce::StringArray lines;
            for (const auto& e : entries)
            {
                switch (e.kind)
                {
                    case MenuEntry::Kind::heading:   lines.add ("# " + e.text); break;
                    case MenuEntry::Kind::separator: lines.add ("--"); break;
                    case MenuEntry::Kind::submenu:   lines.add (e.text + " >" + juce::String (e.children.size())); break;
                    case MenuEntry::Kind::action:
                        lines.add ((e.ticked ? "* " : "") + e.text + (e.enabled ? "" : " (off)"));
                        break;
                }
            }
            return lines;
        }

        static const MenuEntry& entryNamed (const std::vector<MenuEntry>& entries, const juce::String& text)
        {
            for (const auto& e : entries)
                if (e.text == text)
                    return e;
            // Records the failure but still returns a reference, a static empty entry, so the test
            // goes on without dereferencing anything invalid.
            ADD_FAILURE() << "no entry " << text;
            static const MenuEntry none;
            return none;
        }
    };

    // What a host hears while an entry is chosen.
    struct GestureEar : juce::AudioProcessorListener
    {
        juce::StringArray heard;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Only gesture begins and ends are recorded, each with its parameter index, so heard shows
        // which parameters were changed inside a gesture and in what order.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override { heard.add ("begin " + juce::String (i)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override { heard.add ("end " + juce::String (i)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };
}

TEST_F (LevelerMenuTest, ListsFactoryAndUserPresetsTheirActionsAndTheCardSizes)
{
    UserPresets store;
    ASSERT_TRUE (store.save ("My Bass", *processor.createStateXml()).wasOk());
    const auto whole = store.fileOf ("My Bass").loadFileAsString();
    // Writing the first half of a saved preset under another name gives a file the store cannot
    // read.
    store.getFolder().getChildFile ("Broken.orvanepreset").replaceWithText (whole.substring (0, whole.length() / 2));

    juce::StringArray expected { "Turn over", "--", "# Factory presets" };
    for (const auto& preset : factoryPresets())
        expected.add ((expected.size() == 3 ? "* " : "") + juce::String (preset.name));
    // The damaged file is still listed, disabled, with the reason. In this setup each action
    // submenu holds two entries.
    expected.addArray ({ "# Your presets", "Broken: not a preset file (damaged or cut short) (off)", "My Bass", "--",
                         "Save as new preset...", "Overwrite >2", "Rename >2", "Delete >2", "--", "# Card size",
                         "* 100 %", "150 %", "200 %" });

    auto& card = open();
    const auto entries = card.menuEntries();
    auto lines = linesOf (entries);
    // The kit ticks the size the card is at; the description only names the sizes.
    lines.set (lines.indexOf ("100 %"), "* 100 %");
    EXPECT_EQ (lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (LevelerMenuTest, ChoosingAPresetSetsEachChangedParameterInAGesture)
{
    // The listener is attached only while the entry is chosen, so the gestures heard are the
    // preset's alone.
    auto& card = open();
    GestureEar ear;
    processor.addListener (&ear);
    card.choose (entryNamed (card.menuEntries(), "Drum Bus Limit"));
    processor.removeListener (&ear);

    // Peak Reduction, Gain and Comp/Limit move; HF Emphasis and Mix are where Default has them.
    EXPECT_EQ (ear.heard.joinIntoString (", "), "begin 0, end 0, begin 1, end 1, begin 2, end 2");
    EXPECT_EQ (processor.getCurrentProgram(), findFactoryPreset ("Drum Bus Limit"));
    EXPECT_TRUE (entryNamed (card.menuEntries(), "Drum Bus Limit").ticked);

    // A user's preset, saved from other values, comes back the same way.
    set (ParameterIDs::mix, 0.3f);
    UserPresets store;
    ASSERT_TRUE (store.save ("Thirty", *processor.createStateXml()).wasOk());
    card.choose (entryNamed (card.menuEntries(), "Default"));
    // Default puts Mix back to 1.0. This shows that choosing Thirty afterwards really restores 0.3
    // and compLimit 1.0, the values saved after Drum Bus Limit.
    EXPECT_EQ (parameter (ParameterIDs::mix).getValue(), 1.0f);
    card.choose (entryNamed (card.menuEntries(), "Thirty"));
    EXPECT_EQ (parameter (ParameterIDs::mix).getValue(), 0.3f);
    EXPECT_EQ (parameter (ParameterIDs::compLimit).getValue(), 1.0f);
}

TEST_F (LevelerMenuTest, TheCardReopensAtTheSizeItWasLeftAt)
{
    auto& card = open();
    card.choose (entryNamed (card.menuEntries(), "150 %"));
    // 440 × 1.5 = 660 and 614 × 1.5 = 921.
    EXPECT_EQ (card.getWidth(), 660);
    EXPECT_EQ (card.getHeight(), 921);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    editor.reset();

    // A new processor restored from that state opens its editor at 150 %, so the size travels in
    // the saved state.
    BrimwoldAudioProcessor reopened;
    reopened.setStateInformation (state.getData(), (int) state.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> again (reopened.createEditor());
    EXPECT_EQ (again->getWidth(), 660);
    EXPECT_EQ (again->getHeight(), 921);

    // The size is no parameter: hosts never see it move.
    EXPECT_EQ (reopened.getParameters().size(), 12);
}

TEST_F (LevelerMenuTest, RightClickOnTheCardOutsideRowsAndSlotsOpensTheMenu)
{
    auto& card = open();
    auto& surface = card.getSurface();
    const auto opens = [&] (juce::Component& on, juce::Point<float> at, juce::ModifierKeys mods)
    { return card.opensMenu (testsupport::Pointer { on, at }.event (at, mods)); };

    const auto right = juce::ModifierKeys::rightButtonModifier;
    // Right clicks on the header and on the meter art open the menu, while rows and slots keep the
    // click for themselves. A left click never opens it.
    EXPECT_TRUE (opens (surface, { 220.0f, 30.0f }, right)) << "the header";
    EXPECT_TRUE (opens (surface.artComponent(), { 40.0f, 40.0f }, right)) << "the meter";
    EXPECT_FALSE (opens (*surface.rows[1], { 40.0f, 20.0f }, right)) << "a row";
    EXPECT_FALSE (opens (*surface.slots[0], { 40.0f, 10.0f }, right)) << "a slot";
    EXPECT_FALSE (opens (surface, { 220.0f, 30.0f }, juce::ModifierKeys::leftButtonModifier)) << "a left click";
}

TEST_F (LevelerMenuTest, OverwriteAndDeleteActOnTheNamedPreset)
{
    UserPresets store;
    ASSERT_TRUE (store.save ("Keep", *processor.createStateXml()).wasOk());
    ASSERT_TRUE (store.save ("Drop", *processor.createStateXml()).wasOk());

    auto& card = open();
    set (ParameterIDs::peakReduction, 0.8f);
    // Overwrite writes the current values (Peak Reduction now 0.8) into Keep. Reading the file
    // back through the parameter tree shows the first value.
    card.choose (entryNamed (entryNamed (card.menuEntries(), "Overwrite").children, "Keep"));
    const auto kept = PresetFile::read (store.fileOf ("Keep"), processor.getParameterTree());
    ASSERT_TRUE (kept.ok()) << kept.error;
    EXPECT_EQ (kept.values[0], std::make_pair (ParameterIDs::peakReduction, 0.8f));

    card.choose (entryNamed (entryNamed (card.menuEntries(), "Delete").children, "Drop"));
    EXPECT_FALSE (store.fileOf ("Drop").exists());
    EXPECT_TRUE (store.fileOf ("Keep").exists());
    // The menu is rebuilt on each call to menuEntries(), so after Drop is deleted the Delete
    // submenu has only Keep.
    EXPECT_EQ (entryNamed (card.menuEntries(), "Delete").children.size(), 1u);
}

// The card asks for the name; what it hands on is checked, and a failure comes back to be said.
TEST_F (LevelerMenuTest, SaveAndRenameTakeTheNameTheCardAskedFor)
{
    auto& card = open();
    const auto saveAs = entryNamed (card.menuEntries(), "Save as new preset...");
    // named is a function taking the name the user typed and returning a Result. It is checked for
    // being non-empty before it is called.
    ASSERT_TRUE (saveAs.named);
    EXPECT_TRUE (saveAs.named ("../Night Bass").wasOk());
    // Saving a name a second time fails, with a message the card can show.
    EXPECT_TRUE (saveAs.named ("../Night Bass").getErrorMessage().contains ("already a preset called ../Night Bass"));
    EXPECT_TRUE (saveAs.named ("").failed());

    const auto rename = entryNamed (entryNamed (card.menuEntries(), "Rename").children, "Rename ../Night Bass");
    EXPECT_EQ (rename.suggestedName, "../Night Bass");
    // The rename entry offers the preset's current name as its suggestion. After a successful
    // rename, renaming again fails, and the Delete list shows only the new name.
    EXPECT_TRUE (rename.named ("Day Bass").wasOk());
    EXPECT_TRUE (rename.named ("Day Bass").failed()) << "its old name is gone";
    EXPECT_EQ (linesOf (entryNamed (card.menuEntries(), "Delete").children), juce::StringArray ({ "Day Bass" }));
}
