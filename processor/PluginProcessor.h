#pragma once

#include "cardui/VuFeed.h"
#include "leveler/RealtimeDSP.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The object hosts talk to: buses, the parameters and their saved state, the block loop that
// runs the leveler, and the meter feed the card editor polls.
class BrimwoldAudioProcessor : public juce::AudioProcessor
{
public:
    BrimwoldAudioProcessor();

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The buses in the order the processor declares them: the main input and output, which always
    // match, and the key, a side-chain input the detector can hear instead of the main input.
    static constexpr int keyBus = 1;
    static BusesLayout layoutOf (const juce::AudioChannelSet& main,
                                 const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled());

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;

    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // setStateInformation that says whether the state was ours and taken; a plug-in wrapper that
    // must know (the LV2 entry) calls this.
    bool restoreState (const void* data, int sizeInBytes);

    // The saved state as XML, as getStateInformation wraps it: the parameters, the state's format
    // version and the chosen program.
    std::unique_ptr<juce::XmlElement> createStateXml();

    // The version written in the root's "version" attribute. State without one is version 1; a newer
    // one is read for the parameters this version knows. More parameters are no new format: a state
    // without some gives them their defaults, which is why the detector's options left this at 2.
    static constexpr int stateVersion = 2;

    // The size the card was left at (1 is 440 by 614), kept with the state so the editor reopens at it,
    // also in hosts that pass no display scale.
    float getEditorScale() const noexcept { return editorScale.load(); }
    void setEditorScale (float scale) noexcept;

    cardui::VuFeed& getFeed() noexcept { return feed; }

    // Whether the last block's detector was given the external key rather than the main input: Key set
    // to External falls back to the main input while the host gives no key. For the card to say so.
    bool hearsExternalKey() const noexcept { return externalKeyHeard.load (std::memory_order_relaxed); }

    // For a wrapper whose host may leave the key's inputs unconnected from one block to the next (the
    // LV2 entry): while false the detector hears the main input, as with the key bus off. Lock-free.
    void setKeyConnected (bool connected) noexcept { keyConnected.store (connected, std::memory_order_relaxed); }

    // For the renderer's statistics: every frame's gain change from now on (see brenn::GainTally).
    void setGainTally (brenn::GainTally* tally) noexcept { dsp.setGainTally (tally); }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

private:
    brenn::RealtimeControls readControls (bool powered, bool bypassed) const noexcept;
    int keyChannelsToHear (const juce::AudioBuffer<float>& buffer) const noexcept;
    void processMismatchedChannels (juce::AudioBuffer<float>& buffer) noexcept;
    double meanAbsoluteOutput (const juce::AudioBuffer<float>& buffer, int usedChannels) const noexcept;

    cardui::VuFeed feed;
    juce::AudioProcessorValueTreeState parameters;

    // The block loop reads each parameter's own atomic value. Every setter ends there, including a
    // plug-in wrapper's lock-free one that leaves the listeners for later (the LV2 entry's ports).
    juce::AudioParameterFloat* peakReductionParam = nullptr;
    juce::AudioParameterFloat* gainParam = nullptr;
    juce::AudioParameterChoice* compLimitParam = nullptr;
    juce::AudioParameterChoice* meterParam = nullptr;
    juce::AudioParameterFloat* hfEmphasisParam = nullptr;
    juce::AudioParameterFloat* mixParam = nullptr;
    juce::AudioParameterBool* powerParam = nullptr;
    juce::AudioParameterBool* bypassParam = nullptr;
    juce::AudioParameterChoice* detectorHighPassParam = nullptr;
    juce::AudioParameterChoice* stereoLinkParam = nullptr;
    juce::AudioParameterChoice* keyParam = nullptr;
    juce::AudioParameterBool* keyListenParam = nullptr;
    brenn::RealtimeDSP dsp;

    // The factory preset chosen last. Kept in the state, so a host that sets its program again after
    // restoring a session does not overwrite the session's values with the preset's.
    std::atomic<int> currentProgram { 0 };
    std::atomic<float> editorScale { 1.0f };
    std::atomic<bool> externalKeyHeard { false };
    std::atomic<bool> keyConnected { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrimwoldAudioProcessor)
};
