/*
 * Writes this build's saved states as golden files, but only when an environment variable names a
 * prefix; otherwise the test skips. It saves the defaults, the state with every parameter changed
 * (both as the processor saves it and wrapped as a VST3 host stream), and one file per factory
 * preset, named so the golden-state test can find them under its prefix.
 */
#include "GoldenStates.h"
#include "processor/FactoryPresets.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

// Not a check: with ORVANE_WRITE_GOLDEN_STATES=PREFIX set it writes this build's saved states into
// tests/processor/data as PREFIX-*.bin, to be kept when a build changes the state's format.
TEST (GoldenStateWriter, WritesThisBuildsStatesWhenAsked)
{
    const auto prefix = juce::SystemStats::getEnvironmentVariable ("ORVANE_WRITE_GOLDEN_STATES", {});
    // An unset variable gives the empty default, so ordinary runs skip and never overwrite the
    // kept files.
    if (prefix.isEmpty())
        GTEST_SKIP() << "set ORVANE_WRITE_GOLDEN_STATES to write the golden states";

    const auto write = [&] (const juce::String& name, const juce::MemoryBlock& block)
    {
        const auto file = goldenstates::dataDir().getChildFile (prefix + "-" + name + ".bin");
        // The assertion sits inside a lambda, so a failed write only returns from the lambda and
        // the remaining writes still run.
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize())) << file.getFullPathName();
    };

    BrimwoldAudioProcessor defaults;
    juce::MemoryBlock state;
    defaults.getStateInformation (state);
    write ("defaults", state);

    BrimwoldAudioProcessor changed;
    for (size_t i = 0; i < goldenstates::everyParameterChanged.size(); ++i)
        changed.getParameters()[(int) i]->setValueNotifyingHost (goldenstates::everyParameterChanged[i]);
    state.reset();
    changed.getStateInformation (state);
    write ("every-parameter", state);
    write ("vst3-every-parameter", goldenstates::asVst3Stream (state));

    // The program index is also the index into factoryPresets, so each file gets the stem of the
    // preset it holds: "Drum Bus Limit" becomes PREFIX-preset-drum-bus-limit.bin.
    for (int i = 0; i < (int) factoryPresets().size(); ++i)
    {
        BrimwoldAudioProcessor chosen;
        chosen.setCurrentProgram (i);
        state.reset();
        chosen.getStateInformation (state);
        write (goldenstates::presetFileStem (factoryPresets()[(size_t) i].name), state);
    }
}
