/*
 * Tests the user preset store: saving the processor's state XML as one file per name in a folder,
 * listing and reading those files back, refusing unusable names and damaged files with a message,
 * keeping the old file when a write fails, renaming and removing, and choosing the default folder
 * from XDG_DATA_HOME. The fixture gives each test a folder of its own under a temporary path and
 * deletes it afterwards, so listings and file counts see only what that test wrote. Reading goes
 * through PresetFile::read with the processor's parameter tree, and applyParameterValues puts the
 * read values onto a processor.
 */
#include "ProcessorFixture.h"
#include "processor/FactoryPresets.h"
#include "processor/UserPresets.h"

#include <cstdlib>

namespace
{
    // A preset folder of its own and a processor whose state is saved into it.
    struct UserPresetsTest : ProcessorTest
    {
        // Only its path is used: the preset folder sits under it and does not exist until a save
        // or the test itself makes it.
        juce::TemporaryFile scratch;
        juce::File folder { scratch.getFile().getChildFile ("Presets") };
        // Declared after folder, so it is constructed with the folder's path already set; the
        // member order matters.
        UserPresets store { folder };

        // deleteRecursively, because the temporary path ends up as a directory holding the
        // presets.
        void TearDown() override { scratch.getFile().deleteRecursively(); }

        std::vector<float> values()
        {
            std::vector<float> v;
            for (auto* p : processor.getParameters())
                v.push_back (p->getValue());
            return v;
        }

        // The writer defaults to writeAllText; a test passes its own to make a write fail part
        // way.
        juce::Result saveCurrent (const juce::String& name,
                                  const PresetFile::TextWriter& writer = PresetFile::writeAllText)
        {
            return store.save (name, *processor.createStateXml(), writer);
        }

        PresetFile::Contents read (const juce::File& file)
        {
            return PresetFile::read (file, processor.getParameterTree());
        }

        juce::Array<juce::File> everyFileUnder (const juce::File& dir)
        {
            // Recursive, counting directories as well as files and skipping hidden ones, so it
            // sees everything a test left on disk.
            return dir.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true, "*");
        }
    };
}

TEST_F (UserPresetsTest, SavedPresetLoadsBackItsNameAndValues)
{
    set (ParameterIDs::peakReduction, 0.71f);
    set (ParameterIDs::gain, 0.62f);
    set (ParameterIDs::compLimit, 1.0f);
    set (ParameterIDs::hfEmphasis, 0.4f);
    set (ParameterIDs::mix, 0.55f);
    set (ParameterIDs::detectorHighPass, 0.4f);
    set (ParameterIDs::stereoLink, 1.0f);
    set (ParameterIDs::key, 1.0f);
    set (ParameterIDs::keyListen, 1.0f);
    const auto saved = values();
    ASSERT_TRUE (saveCurrent ("Warm Vocal").wasOk());

    const auto entries = store.list (processor.getParameterTree());
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].name, "Warm Vocal");
    EXPECT_EQ (entries[0].error, "");
    // The file is the name plus the .orvanepreset extension, directly in the folder.
    EXPECT_EQ (entries[0].file, folder.getChildFile ("Warm Vocal.orvanepreset"));

    const auto contents = read (entries[0].file);
    ASSERT_TRUE (contents.ok()) << contents.error;
    // Written by this version, so not flagged as newer.
    EXPECT_FALSE (contents.fromNewerVersion);

    // A fresh processor shows the values come from the file and not from state left in the
    // fixture's processor.
    BrimwoldAudioProcessor other;
    applyParameterValues (other.getParameterTree(), contents.values);
    for (int i = 0; i < other.getParameters().size(); ++i)
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (other.getParameters()[i])->getParameterID();
        // A preset sets the sound; meter, power and bypass stay as the session has them.
        const auto expected = presetParameterIds().contains (id) ? saved[(size_t) i] : other.getParameters()[i]->getDefaultValue();
        EXPECT_EQ (other.getParameters()[i]->getValue(), expected) << id;
    }
}

TEST_F (UserPresetsTest, AnyNameStaysInsideTheFolderAndKeepsItsSpelling)
{
    // Path tricks, separators, a reserved device name, characters some file systems refuse,
    // percent escapes, non-ASCII text and 64 characters, one fewer than the next test shows is
    // refused.
    const juce::String names[] { "../x", "/", "..", ".", "a/b/../../c", ".hidden", "name.with.dots",
                                 "C:\\temp\\x", "CON", "a:b*?<>|\"", "%2E%2E", "50 % wet",
                                 juce::CharPointer_UTF8 ("Grüße – 音量"), juce::String::repeatedString ("n", 64) };
    for (const auto& name : names)
    {
        ASSERT_TRUE (UserPresets::checkName (name).wasOk()) << name;
        ASSERT_TRUE (saveCurrent (name).wasOk()) << name;
        // The checks below require the file to sit directly in the folder, not start with a dot
        // and use only the listed characters, while reading it back still gives the exact name, so
        // the name is kept inside the file, not taken from its file name.
        const auto file = store.fileOf (name);
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << name;
        EXPECT_TRUE (file.getFileName().containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_%.")) << name;
        EXPECT_EQ (read (file).name, name);
    }

    // One file per name, all in the folder, and nothing written anywhere else.
    EXPECT_EQ (store.list (processor.getParameterTree()).size(), std::size (names));
    // As many list entries as names means no two names shared a file; the +1 is the Presets folder
    // itself, counted because directories are searched for too.
    EXPECT_EQ (everyFileUnder (scratch.getFile()).size(), (int) std::size (names) + 1);
}

TEST_F (UserPresetsTest, NamesThatCannotBeUsedAreRefusedAndWriteNothing)
{
    // Empty or blank, a leading space, a tab, a newline, 65 characters, and 40 characters that
    // take three bytes each in UTF-8, 120 bytes in all.
    const juce::String names[] { "", "   ", " padded", "tab\tname", "new\nline", juce::String::repeatedString ("n", 65),
                                 juce::String::repeatedString (juce::CharPointer_UTF8 ("音"), 40) };
    for (const auto& name : names)
    {
        const auto result = saveCurrent (name);
        EXPECT_TRUE (result.failed()) << "\"" << name << "\"";
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }
    // Not even the folder is made for a refused name.
    EXPECT_EQ (everyFileUnder (scratch.getFile()).size(), 0);
}

TEST_F (UserPresetsTest, BadFilesSayWhatIsWrongAndChangeNothing)
{
    ASSERT_TRUE (saveCurrent ("Good").wasOk());
    // The good file's text, which some rows cut or edit to make broken versions.
    const auto good = store.fileOf ("Good").loadFileAsString();

    struct Row { const char* what; std::string text; const char* says; };
    const auto goodText = good.toStdString();
    // Each row is the file's text and a part of the message reading it must give; the entity row
    // must be refused, not expanded.
    const Row rows[] {
        { "empty", "", "damaged or cut short" },
        { "cut short", goodText.substr (0, goodText.size() / 2), "damaged or cut short" },
        { "not XML", "peakReduction = 0.9", "damaged or cut short" },
        { "binary", std::string ("\xff\xfe\x01\x00\x80", 5), "damaged or cut short" },
        { "foreign", "<Patch name=\"x\"><BrimwoldState/></Patch>", "not an Orvane preset" },
        { "an entity bomb", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><OrvanePreset name=\"x\" version=\"1\">&a;</OrvanePreset>",
          "damaged or cut short" },
        { "no version", good.replace ("version=\"1\"", "").toStdString(), "without a format version" },
        { "no name", good.replace ("name=\"Good\"", "").toStdString(), "without a name" },
        { "no settings", "<OrvanePreset name=\"x\" version=\"1\"/>", "without settings" },
        { "too large", "<OrvanePreset name=\"x\" version=\"1\">" + std::string (70000, ' ') + "</OrvanePreset>", "too large" },
    };

    set (ParameterIDs::peakReduction, 0.9f);
    const auto before = values();
    for (const auto& row : rows)
    {
        // The same name each time, deleted first, so the folder holds just Good and Bad for every
        // row.
        const auto file = folder.getChildFile ("Bad.orvanepreset");
        file.deleteFile();
        ASSERT_TRUE (file.create().wasOk());
        // Appending to the new empty file writes the bytes as they are, including the empty text
        // and bytes that are not text.
        file.appendData (row.text.data(), row.text.size());
        const auto contents = read (file);
        EXPECT_FALSE (contents.ok()) << row.what;
        EXPECT_TRUE (contents.error.contains (row.says)) << row.what << ": " << contents.error;
        // The message names the file's full path.
        EXPECT_TRUE (contents.error.contains (file.getFullPathName())) << row.what;
        EXPECT_TRUE (contents.values.empty()) << row.what;

        // Listed with what is wrong, beside the good one, so the menu can say it.
        const auto entries = store.list (processor.getParameterTree());
        ASSERT_EQ (entries.size(), 2u) << row.what;
        // The damaged file is expected first, carrying the same error that read gave.
        EXPECT_EQ (entries[0].name, "Bad") << row.what;
        EXPECT_EQ (entries[0].error, contents.error) << row.what;
        // Neither reading nor listing touches the processor's parameters.
        EXPECT_EQ (values(), before) << row.what;
    }
    EXPECT_TRUE (read (folder.getChildFile ("Missing.orvanepreset")).error.contains ("no such file"));
}

TEST_F (UserPresetsTest, PresetFromANewerVersionLoadsWhatThisVersionKnows)
{
    const auto file = folder.getChildFile ("Later.orvanepreset");
    folder.createDirectory();
    // Format version 7, an unknown attribute and element, state version 9 and a lookahead
    // parameter this processor does not have.
    file.replaceWithText ("<OrvanePreset name=\"Later\" version=\"7\" colour=\"blue\">"
                          "<Notes>made by a later Orvane</Notes>"
                          "<BrimwoldState version=\"9\">"
                          "<PARAM id=\"peakReduction\" value=\"0.75\"/><PARAM id=\"lookahead\" value=\"0.5\"/>"
                          "<PARAM id=\"compLimit\" value=\"1\"/><PARAM id=\"mix\" value=\"0.5\"/>"
                          "</BrimwoldState></OrvanePreset>");
    const auto contents = read (file);
    ASSERT_TRUE (contents.ok()) << contents.error;
    // Read successfully and flagged as newer: the parts this version does not know are passed
    // over, not a reason to refuse.
    EXPECT_TRUE (contents.fromNewerVersion);
    EXPECT_EQ (contents.name, "Later");

    applyParameterValues (processor.getParameterTree(), contents.values);
    EXPECT_EQ (parameter (ParameterIDs::peakReduction).getValue(), 0.75f);
    EXPECT_EQ (parameter (ParameterIDs::compLimit).getValue(), 1.0f);
    EXPECT_EQ (parameter (ParameterIDs::mix).getValue(), 0.5f);
    // gain is not in the file and stays at its default.
    EXPECT_EQ (parameter (ParameterIDs::gain).getValue(), parameter (ParameterIDs::gain).getDefaultValue());
}

// A preset saved before the detector's options came chose its sound with the detector as it was then:
// loading it puts the options back to their defaults, and leaves the session's own parameters alone.
TEST_F (UserPresetsTest, PresetSavedBeforeTheDetectorOptionsSetsThemToTheirDefaults)
{
    const auto file = folder.getChildFile ("Old Vocal.orvanepreset");
    folder.createDirectory();
    // State version 2 with none of the detector options, plus the session's meter, bypass and
    // power.
    file.replaceWithText ("<OrvanePreset name=\"Old Vocal\" version=\"1\"><BrimwoldState version=\"2\" program=\"0\">"
                          "<PARAM id=\"bypass\" value=\"0.0\"/><PARAM id=\"compLimit\" value=\"1.0\"/>"
                          "<PARAM id=\"gain\" value=\"0.6\"/><PARAM id=\"hfEmphasis\" value=\"1.0\"/>"
                          "<PARAM id=\"meter\" value=\"1.0\"/><PARAM id=\"mix\" value=\"1.0\"/>"
                          "<PARAM id=\"peakReduction\" value=\"0.5\"/><PARAM id=\"power\" value=\"1.0\"/>"
                          "</BrimwoldState></OrvanePreset>");

    // Each option is set to 1 before loading; after it each must equal its default.
    const std::pair<juce::String, float> options[] { { ParameterIDs::detectorHighPass, 1.0f }, { ParameterIDs::stereoLink, 1.0f },
                                                      { ParameterIDs::key, 1.0f }, { ParameterIDs::keyListen, 1.0f } };
    for (const auto& [id, value] : options)
        set (id, value);
    // meter and bypass are set against the file's 1.0 and 0.0, so keeping the session's values
    // shows.
    set (ParameterIDs::meter, 0.0f);
    set (ParameterIDs::bypass, 1.0f);

    const auto contents = read (file);
    ASSERT_TRUE (contents.ok()) << contents.error;
    applyParameterValues (processor.getParameterTree(), contents.values);

    EXPECT_EQ (parameter (ParameterIDs::peakReduction).getValue(), 0.5f);
    for (const auto& [id, value] : options)
        EXPECT_EQ (parameter (id).getValue(), parameter (id).getDefaultValue()) << id;
    EXPECT_EQ (parameter (ParameterIDs::meter).getValue(), 0.0f) << "the session's";
    EXPECT_EQ (parameter (ParameterIDs::bypass).getValue(), 1.0f) << "the session's";
}

TEST_F (UserPresetsTest, AFailedWriteLeavesTheOldFileAndNoTemporaryOne)
{
    set (ParameterIDs::peakReduction, 0.2f);
    ASSERT_TRUE (saveCurrent ("Keep").wasOk());
    const auto old = store.fileOf ("Keep").loadFileAsString();

    // A disk that fills half way through the new version.
    set (ParameterIDs::peakReduction, 0.8f);
    // Writes half the text, then reports failure, as a disk filling mid-write would.
    const auto failsHalfWay = [] (juce::FileOutputStream& stream, const juce::String& text)
    {
        stream.writeText (text.substring (0, text.length() / 2), false, false, nullptr);
        return false;
    };
    EXPECT_TRUE (saveCurrent ("Keep", failsHalfWay).failed());

    // The old file is intact, so the failed write did not go into it.
    EXPECT_EQ (store.fileOf ("Keep").loadFileAsString(), old);
    // Only Keep is left: nothing from the failed write remains in the folder.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);

    // A later save with the normal writer still works and does replace the file.
    EXPECT_TRUE (saveCurrent ("Keep").wasOk());
    EXPECT_NE (store.fileOf ("Keep").loadFileAsString(), old);
}

TEST_F (UserPresetsTest, RenameAndDeleteKeepOneFilePerName)
{
    ASSERT_TRUE (saveCurrent ("First").wasOk());
    ASSERT_TRUE (saveCurrent ("Second").wasOk());

    // Renaming onto a name already in use is refused.
    EXPECT_TRUE (store.rename ("First", "Second").failed()) << "would overwrite another preset";
    // A new name that looks like a path is just a name, like any other.
    EXPECT_TRUE (store.rename ("First", "../Third").wasOk());
    EXPECT_FALSE (store.fileOf ("First").exists());
    // The name kept in the file follows the rename.
    EXPECT_EQ (read (store.fileOf ("../Third")).name, "../Third");

    EXPECT_TRUE (store.remove ("Second").wasOk());
    // Removing it a second time fails, since the file is gone.
    EXPECT_TRUE (store.remove ("Second").failed());
    const auto entries = store.list (processor.getParameterTree());
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries[0].name, "../Third");
}

TEST (UserPresetsFolder, FollowsXdgDataHomeWhenItIsAnAbsolutePath)
{
    const auto old = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // The fallback when XDG_DATA_HOME is unset or not absolute.
    const auto home = juce::File ("~").getChildFile (".local/share/Orvane/Presets");

    // An absolute value becomes the base, with Orvane/Presets under it.
    setenv ("XDG_DATA_HOME", "/tmp/orvane-xdg", 1);
    EXPECT_EQ (UserPresets::defaultFolder(), juce::File ("/tmp/orvane-xdg/Orvane/Presets"));
    // A relative value is passed over in favour of the home fallback, the same as when it is
    // unset.
    setenv ("XDG_DATA_HOME", "relative/dir", 1);
    EXPECT_EQ (UserPresets::defaultFolder(), home);
    unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (UserPresets::defaultFolder(), home);

    // Puts back the value the process started with; if it had none, it stays unset from above.
    if (old.isNotEmpty())
        setenv ("XDG_DATA_HOME", old.toRawUTF8(), 1);
}
