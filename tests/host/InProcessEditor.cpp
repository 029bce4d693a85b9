#include "processor/PluginProcessor.h"

// The in-process processor of the hosting tests never shows an editor: the plug-in's own is tested
// through the formats.
juce::AudioProcessorEditor* BrimwoldAudioProcessor::createEditor()
{
    return nullptr;
}
