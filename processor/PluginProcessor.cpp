#include "processor/PluginProcessor.h"

#include "processor/FactoryPresets.h"
#include "processor/MeterChoice.h"
#include "processor/ParameterIDs.h"
#include "processor/StateReader.h"
#include "processor/ValueTexts.h"
#include "leveler/DetectorOptions.h"

#include <cmath>

namespace
{
    const juce::String stateType { "BrimwoldState" };

    // The version hint is the release a parameter came in: hosts that sort by it keep the first
    // release's parameters where sessions expect them.
    juce::ParameterID idFor (const juce::String& id, int version = 1)
    {
        return { id, version };
    }

    template <typename Param>
    Param* typedParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
    {
        auto* typed = dynamic_cast<Param*> (tree.getParameter (id));
        jassert (typed != nullptr);
        return typed;
    }

    juce::StringArray detectorHighPassChoices()
    {
        juce::StringArray choices { "Off" };
        for (double hz : brenn::detectorHighPassCornersHz)
            choices.add (juce::String ((int) hz) + " Hz");
        return choices;
    }

    std::unique_ptr<juce::AudioParameterFloat> makeUnitFloat (const juce::String& id, const juce::String& name,
                                                              float defaultValue,
                                                              juce::String (*toText) (float, int),
                                                              float (*fromText) (const juce::String&))
    {
        return std::make_unique<juce::AudioParameterFloat> (
            idFor (id), name, juce::NormalisableRange<float> (0.0f, 1.0f), defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (toText).withValueFromStringFunction (fromText));
    }
}

BrimwoldAudioProcessor::BrimwoldAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Key", juce::AudioChannelSet::stereo(), false)),
      parameters (*this, nullptr, juce::Identifier (stateType), createParameterLayout())
{
    // A host turns the key on where a person routes a side-chain to it. The standalone app has nobody
    // to do that, so there the key is on from the start: the device's inputs after the main pair.
    if (wrapperType == wrapperType_Standalone)
        if (auto* key = getBus (true, keyBus))
            key->enable();

    peakReductionParam = typedParameter<juce::AudioParameterFloat> (parameters, ParameterIDs::peakReduction);
    gainParam = typedParameter<juce::AudioParameterFloat> (parameters, ParameterIDs::gain);
    compLimitParam = typedParameter<juce::AudioParameterChoice> (parameters, ParameterIDs::compLimit);
    meterParam = typedParameter<juce::AudioParameterChoice> (parameters, ParameterIDs::meter);
    hfEmphasisParam = typedParameter<juce::AudioParameterFloat> (parameters, ParameterIDs::hfEmphasis);
    mixParam = typedParameter<juce::AudioParameterFloat> (parameters, ParameterIDs::mix);
    powerParam = typedParameter<juce::AudioParameterBool> (parameters, ParameterIDs::power);
    bypassParam = typedParameter<juce::AudioParameterBool> (parameters, ParameterIDs::bypass);
    detectorHighPassParam = typedParameter<juce::AudioParameterChoice> (parameters, ParameterIDs::detectorHighPass);
    stereoLinkParam = typedParameter<juce::AudioParameterChoice> (parameters, ParameterIDs::stereoLink);
    keyParam = typedParameter<juce::AudioParameterChoice> (parameters, ParameterIDs::key);
    keyListenParam = typedParameter<juce::AudioParameterBool> (parameters, ParameterIDs::keyListen);
}

juce::AudioProcessor::BusesLayout BrimwoldAudioProcessor::layoutOf (const juce::AudioChannelSet& main,
                                                                    const juce::AudioChannelSet& key)
{
    BusesLayout layout;
    layout.inputBuses.add (main);
    layout.inputBuses.add (key);
    layout.outputBuses.add (main);
    return layout;
}

juce::AudioProcessorValueTreeState::ParameterLayout BrimwoldAudioProcessor::createParameterLayout()
{
    using namespace ValueTexts;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeUnitFloat (ParameterIDs::peakReduction, "Peak Reduction", 0.36f, formatScale10, parseScale10));
    layout.add (makeUnitFloat (ParameterIDs::gain, "Gain", 0.49615478515625f, formatScale10, parseScale10));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ParameterIDs::compLimit), "Comp/Limit",
                                                              juce::StringArray { "Comp", "Limit" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ParameterIDs::meter), "Meter",
                                                              juce::StringArray { "Off", "Gain Reduction", "Output" }, 1));
    layout.add (makeUnitFloat (ParameterIDs::hfEmphasis, "HF Emphasis", 1.0f, formatEmphasis, parseEmphasis));
    layout.add (makeUnitFloat (ParameterIDs::mix, "Mix", 1.0f, formatMix, parseMix));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ParameterIDs::power), "Power", true));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ParameterIDs::bypass), "Master Bypass", false));

    // The detector's options. Their defaults are the chain as it was before they came.
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ParameterIDs::detectorHighPass, 2), "Detector High-Pass",
                                                              detectorHighPassChoices(), 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ParameterIDs::stereoLink, 2), "Stereo Link",
                                                              juce::StringArray { "Linked", "Dual Mono" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (idFor (ParameterIDs::key, 2), "Key",
                                                              juce::StringArray { "Internal", "External" }, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (idFor (ParameterIDs::keyListen, 2), "Key Listen", false));
    return layout;
}

const juce::String BrimwoldAudioProcessor::getName() const { return "Orvane"; }

void BrimwoldAudioProcessor::prepareToPlay (double sampleRate, int)
{
    dsp.prepare (sampleRate, getMainBusNumInputChannels());
    setLatencySamples (0);

    feed.sampleRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    feed.position = 0.0;
    feed.velocity = 0.0;
    feed.needle.store (0.0f);
}

void BrimwoldAudioProcessor::releaseResources() {}

bool BrimwoldAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto key = layouts.getChannelSet (true, keyBus);
    const auto monoOrStereo = [] (const juce::AudioChannelSet& set)
    { return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo(); };
    return in == out && monoOrStereo (out) && (key.isDisabled() || monoOrStereo (key));
}

brenn::RealtimeControls BrimwoldAudioProcessor::readControls (bool powered, bool bypassed) const noexcept
{
    brenn::RealtimeControls c;
    c.peakReduction = (double) peakReductionParam->get();
    c.gain = (double) gainParam->get();
    c.hfEmphasis = (double) hfEmphasisParam->get();
    c.mix = (double) mixParam->get();
    c.limit = compLimitParam->getIndex() > 0;
    c.bypassed = ! powered || bypassed;

    // "Off" is the first choice; the corners follow in their table's order.
    const int corner = detectorHighPassParam->getIndex() - 1;
    c.detectorHighPassHz = corner >= 0 && corner < brenn::numDetectorHighPassCorners ? brenn::detectorHighPassCornersHz[corner] : 0.0;
    c.dualMono = stereoLinkParam->getIndex() > 0;
    c.keyListen = keyListenParam->get();
    return c;
}

// How many key channels the detector hears this block: none unless Key is External and the host gives
// the key bus enabled, with channels that are in this buffer. A key that is there but silent is heard
// as silence: a person who routed it meant it.
int BrimwoldAudioProcessor::keyChannelsToHear (const juce::AudioBuffer<float>& buffer) const noexcept
{
    if (keyParam->getIndex() == 0 || ! keyConnected.load (std::memory_order_relaxed))
        return 0;

    const int keyChannels = getChannelCountOfBus (true, keyBus);
    const int firstKeyChannel = getMainBusNumInputChannels();
    if (keyChannels <= 0 || firstKeyChannel != dsp.getNumChannels() || firstKeyChannel + keyChannels > buffer.getNumChannels())
        return 0;
    return keyChannels;
}

double BrimwoldAudioProcessor::meanAbsoluteOutput (const juce::AudioBuffer<float>& buffer, int usedChannels) const noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int count = usedChannels * numSamples;
    if (count <= 0)
        return 0.0;

    // Four running sums rather than one: each addition would otherwise wait for the one before, which
    // made the meter's Output mode cost as much per sample as a fifth of the whole chain.
    double sums[4] {};
    for (int ch = 0; ch < usedChannels; ++ch)
    {
        const float* samples = buffer.getReadPointer (ch);
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
            for (int k = 0; k < 4; ++k)
                sums[k] += std::abs ((double) samples[i + k]);
        for (; i < numSamples; ++i)
            sums[0] += std::abs ((double) samples[i]);
    }
    return ((sums[0] + sums[1]) + (sums[2] + sums[3])) / count;
}

// A buffer whose channel count differs from the layout the chain was prepared for (a host that changes
// its mind without preparing again, or no channels at all): the chain still runs once per frame on what
// there is; a missing second input is silence and an output the chain does not make is written as
// silence. Where the key's channels lie in such a buffer is anyone's guess, so the detector hears the
// main input.
void BrimwoldAudioProcessor::processMismatchedChannels (juce::AudioBuffer<float>& buffer) noexcept
{
    const int usedChannels = std::min (buffer.getNumChannels(), 2);
    float* const* channels = buffer.getArrayOfWritePointers();

    double in[2] {};
    double out[2] {};
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        for (int ch = 0; ch < usedChannels; ++ch)
            in[ch] = channels[ch][i];

        dsp.processSample (in, out);

        for (int ch = 0; ch < usedChannels; ++ch)
            channels[ch][i] = (float) out[ch];
    }
}

void BrimwoldAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numChannels = buffer.getNumChannels();
    const int mainChannels = dsp.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        if (ch < numChannels)
            buffer.clear (ch, 0, numSamples);

    // Power and Master Bypass are read once, so this block's audio and its meter agree.
    const bool powered = powerParam->get();
    const bool bypassed = bypassParam->get();
    dsp.setControls (readControls (powered, bypassed));

    // The buffer holds the main channels first and the key's after them, as the layout says.
    const int keyBusChannels = getChannelCountOfBus (true, keyBus);
    const bool laidOutAsPrepared = getMainBusNumInputChannels() == mainChannels
                                   && numChannels == std::max (mainChannels + keyBusChannels, getTotalNumOutputChannels());
    // The meter measures the main output only, never the key's channels after it.
    const int usedChannels = laidOutAsPrepared ? mainChannels : std::min (numChannels, 2);
    if (laidOutAsPrepared)
    {
        const int keyChannels = keyChannelsToHear (buffer);
        const float* const* key = keyChannels > 0 ? buffer.getArrayOfReadPointers() + mainChannels : nullptr;
        dsp.process (buffer.getArrayOfWritePointers(), numSamples, key, keyChannels);
        externalKeyHeard.store (key != nullptr, std::memory_order_relaxed);
    }
    else
    {
        processMismatchedChannels (buffer);
        externalKeyHeard.store (false, std::memory_order_relaxed);
    }

    const auto meterMode = meterModeForChoice ((float) meterParam->getIndex());
    const double gainDb = bypassed ? 0.0 : std::min (dsp.getCellGainDb(), 0.0);
    const double meanAbs = meterMode == cardui::MeterMode::Output ? meanAbsoluteOutput (buffer, usedChannels) : 0.0;

    feed.block (meterMode, powered, gainDb, meanAbs, numSamples);
}

double BrimwoldAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool BrimwoldAudioProcessor::acceptsMidi() const { return false; }
bool BrimwoldAudioProcessor::producesMidi() const { return false; }
bool BrimwoldAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorParameter* BrimwoldAudioProcessor::getBypassParameter() const
{
    return parameters.getParameter (ParameterIDs::bypass);
}

bool BrimwoldAudioProcessor::hasEditor() const { return true; }

int BrimwoldAudioProcessor::getNumPrograms() { return (int) factoryPresets().size(); }
int BrimwoldAudioProcessor::getCurrentProgram() { return currentProgram.load(); }

void BrimwoldAudioProcessor::setCurrentProgram (int index)
{
    if (index < 0 || index >= getNumPrograms())
        return;
    currentProgram = index;
    applyParameterValues (parameters, factoryPresets()[(size_t) index].values());
    // Hosts show the chosen program's name; this tells them to look again.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

const juce::String BrimwoldAudioProcessor::getProgramName (int index)
{
    return index >= 0 && index < getNumPrograms() ? juce::String (factoryPresets()[(size_t) index].name) : juce::String();
}

// Factory presets keep their names; the user's own are saved from the card.
void BrimwoldAudioProcessor::changeProgramName (int, const juce::String&) {}

void BrimwoldAudioProcessor::setEditorScale (float scale) noexcept
{
    if (std::isfinite (scale))
        editorScale.store (juce::jlimit (0.75f, 2.0f, scale));
}

std::unique_ptr<juce::XmlElement> BrimwoldAudioProcessor::createStateXml()
{
    auto xml = parameters.copyState().createXml();
    if (xml != nullptr)
    {
        xml->setAttribute ("version", stateVersion);
        xml->setAttribute ("program", currentProgram.load());
        xml->setAttribute ("editorScale", (double) editorScale.load());
    }
    return xml;
}

void BrimwoldAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = createStateXml())
        copyXmlToBinary (*xml, destData);
}

void BrimwoldAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreState (data, sizeInBytes);
}

bool BrimwoldAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    // Partial state is restored parameter by parameter (see StateReader); a blob that is not ours,
    // or that could hurt the parser, leaves everything as it was.
    const auto xml = StateReader::readXml (data, sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType().toString()))
        return false;

    // The tree takes a copy: the one it holds is the parameters' own, which the framework's timer
    // writes on the message thread while this may run on another, and it is read again below.
    const auto restored = StateReader::sanitise (*xml, parameters);
    parameters.replaceState (restored.createCopy());

    // The tree passes over a value equal to the one it last heard, and it heard a switch that a host
    // set to 0.47 as off: that switch would keep the host's 0.47, which the host then reads back.
    for (const auto& child : restored)
        if (auto* parameter = parameters.getParameter (child.getProperty ("id").toString()))
            if (const auto saved = parameter->convertTo0to1 ((float) child.getProperty ("value"));
                ! juce::exactlyEqual (parameter->getValue(), saved))
                parameter->setValueNotifyingHost (saved);
    // Read through the state's own number reader: the framework's overflows on a long run of digits.
    currentProgram = (int) StateReader::numberAttribute (*xml, "program", 0.0, 0.0, (double) (getNumPrograms() - 1));
    if (xml->hasAttribute ("editorScale"))
        setEditorScale ((float) StateReader::numberAttribute (*xml, "editorScale", 1.0, 0.5, 4.0));
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrimwoldAudioProcessor();
}
