/*
 * Builds the editor from the leveler card and adds its menu, the scale it opens at, and where a
 * chosen scale is stored.
 */
#include "cardui/CardEditor.h"
#include "processor/LevelerCard.h"
#include "processor/LevelerMenu.h"
#include "processor/PluginProcessor.h"

juce::AudioProcessorEditor* BrimwoldAudioProcessor::createEditor()
{
    auto card = levelerCard (*this);
    card.menu = [this] { return levelerMenu (*this, UserPresets()); };
    card.openingScale = [this] { return getEditorScale(); };
    card.keepScale = [this] (float scale) { setEditorScale (scale); };
    return new cardui::CardEditor (*this, std::move (card), &feed);
}
