#include "processor/PluginProcessor.h"

// Until the card is drawn, the host's generic editor drives the parameters.
juce::AudioProcessorEditor* BrimwoldAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
