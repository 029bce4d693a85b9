#include "cardui/CardEditor.h"
#include "processor/LevelerCard.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* BrimwoldAudioProcessor::createEditor()
{
    return new cardui::CardEditor (*this, levelerCard (*this), &feed);
}
