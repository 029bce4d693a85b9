/*
 * Tests the processor's program interface against the factory preset list. It covers names, count
 * and lookup, what a listening host receives when a program is chosen, what the saved state keeps,
 * and which parameters each preset sets. HostEar records the begin, set and end callbacks as
 * strings in arrival order, so whole sequences compare with one equality. indexOf maps a parameter
 * ID to the index those callbacks carry.
 */
#include "ProcessorFixture.h"
#include "processor/FactoryPresets.h"

#include <map>
#include <set>

namespace
{
    // What a host hears from the processor while a program is chosen, in order.
    struct HostEar : juce::AudioProcessorListener
    {
        juce::StringArray heard;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // Records the index with its normalised value, e.g. "set 5 0.3".
            heard.add ("set " + juce::String (index) + " " + juce::String (value));
        }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            heard.add ("begin " + juce::String (index));
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            heard.add ("end " + juce::String (index));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    // Assumes every parameter is a RangedAudioParameter; gives -1 when no ID matches.
    int indexOf (juce::AudioProcessor& p, const juce::String& id)
    {
        for (int i = 0; i < p.getParameters().size(); ++i)
            if (dynamic_cast<juce::RangedAudioParameter*> (p.getParameters()[i])->getParameterID() == id)
                return i;
        return -1;
    }
}

TEST_F (ProcessorTest, ProgramsAreTheFactoryPresetsWithDefaultFirst)
{
    const auto& presets = factoryPresets();
    ASSERT_GE (presets.size(), 8u);
    ASSERT_LE (presets.size(), 12u);
    EXPECT_EQ (processor.getNumPrograms(), (int) presets.size());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    std::set<juce::String> names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto name = processor.getProgramName (i);
        EXPECT_TRUE (name.isNotEmpty()) << "program " << i;
        // Names must differ even when case is ignored, and the lookup must find each one by its
        // upper-case form.
        EXPECT_TRUE (names.insert (name.toLowerCase()).second) << name << " twice";
        EXPECT_EQ (findFactoryPreset (name.toUpperCase()), i);
        for (const auto& [id, value] : presets[(size_t) i].values())
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << name << " " << id;
    }
    // Indices out of range give an empty name.
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (processor.getNumPrograms()), "");
    EXPECT_EQ (findFactoryPreset ("No Such Preset"), -1);

    // The first program must match every parameter's default exactly.
    for (const auto& [id, value] : presets[0].values())
        EXPECT_EQ (value, parameter (id).getDefaultValue()) << "Default's " << id;
}

// Each changed parameter as one gesture, so a host that records automation records the choice; the
// parameters a preset leaves alone are not touched at all.
TEST_F (ProcessorTest, ChoosingAProgramSetsEachChangedParameterInOneGesture)
{
    // Meter and bypass move away from their defaults first; the checks below expect the preset to
    // leave them as they are.
    set (ParameterIDs::meter, 1.0f);
    set (ParameterIDs::bypass, 1.0f);
    set (ParameterIDs::mix, 0.3f);

    const int squash = findFactoryPreset ("Parallel Squash");
    ASSERT_GT (squash, 0);
    std::map<juce::String, float> before;
    for (const auto& id : presetParameterIds())
        before[id] = parameter (id).getValue();

    HostEar ear;
    processor.addListener (&ear);
    processor.setCurrentProgram (squash);
    processor.removeListener (&ear);

    juce::StringArray expected;
    for (const auto& [id, value] : factoryPresets()[(size_t) squash].values())
    {
        // A parameter already at the preset's value must cause no callbacks at all.
        if (juce::exactlyEqual (before[id], value))
            continue;   // already there: nothing to record
        const auto i = juce::String (indexOf (processor, id));
        // Each changed parameter gives begin, set and end for its own index, in the preset's
        // order.
        expected.addArray ({ "begin " + i, "set " + i + " " + juce::String (value), "end " + i });
        EXPECT_EQ (parameter (id).getValue(), value) << id;
    }
    EXPECT_EQ (ear.heard, expected);
    EXPECT_EQ (processor.getCurrentProgram(), squash);
    EXPECT_EQ (parameter (ParameterIDs::meter).getValue(), 1.0f);
    EXPECT_EQ (parameter (ParameterIDs::bypass).getValue(), 1.0f);

    // The same program again finds nothing to change.
    processor.addListener (&ear);
    ear.heard.clear();
    processor.setCurrentProgram (squash);
    // Both indices are out of range and the rename is refused, so none of these calls may reach
    // the host.
    processor.setCurrentProgram (-1);
    processor.setCurrentProgram (processor.getNumPrograms());
    processor.changeProgramName (squash, "renamed");
    processor.removeListener (&ear);
    EXPECT_TRUE (ear.heard.isEmpty()) << ear.heard.joinIntoString (", ");
    EXPECT_EQ (processor.getProgramName (squash), "Parallel Squash");
}

// A host restores a session and then sets its program parameter to the one it remembers: the values
// the user changed after choosing that program must survive.
TEST_F (ProcessorTest, TheChosenProgramIsKeptWithTheState)
{
    processor.setCurrentProgram (3);
    set (ParameterIDs::peakReduction, 0.95f);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    BrimwoldAudioProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.getCurrentProgram(), 3);
    // Re-selects the program as a host would only if the restore lost it, so the 0.95 check covers
    // both paths.
    if (restored.getCurrentProgram() != 3)
        restored.setCurrentProgram (3);
    EXPECT_EQ (restored.getParameterTree().getParameter (ParameterIDs::peakReduction)->getValue(), 0.95f);
}

// A preset chooses a sound, the detector's options with it: whatever options a session had, choosing
// any program leaves them as that program has them.
TEST_F (ProcessorTest, EveryProgramSetsTheDetectorOptionsItsOwnWay)
{
    const juce::StringArray options { ParameterIDs::detectorHighPass, ParameterIDs::stereoLink, ParameterIDs::key,
                                      ParameterIDs::keyListen };
    for (const auto& id : options)
        EXPECT_TRUE (presetParameterIds().contains (id)) << id;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        // Every option starts at 1, so a preset that left one alone would show.
        for (const auto& id : options)
            set (id, 1.0f);
        processor.setCurrentProgram (i);

        std::map<juce::String, float> chosen;
        for (const auto& [id, value] : factoryPresets()[(size_t) i].values())
            chosen[id] = value;
        for (const auto& id : options)
        {
            // Each preset must name all four options, not just the ones it changes.
            ASSERT_EQ (chosen.count (id), 1u) << processor.getProgramName (i) << " says nothing of " << id;
            EXPECT_EQ (parameter (id).getValue(), chosen[id]) << processor.getProgramName (i) << " " << id;
        }
    }
}
