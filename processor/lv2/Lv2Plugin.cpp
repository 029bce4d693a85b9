#include "processor/lv2/Lv2Plugin.h"

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace lv2entry
{
namespace
{
    std::unique_ptr<BrimwoldAudioProcessor> makeProcessor (int numChannels)
    {
        auto processor = std::make_unique<BrimwoldAudioProcessor>();
        const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor->setBusesLayout (layout);
        return processor;
    }

    LV2_URID mapped (const LV2_URID_Map* map, const char* uri)
    {
        return map != nullptr ? map->map (map->handle, uri) : 0;
    }
}

Plugin::Plugin (const Variant& variantIn, double rate, int maxBlockIn, const LV2_URID_Map* map)
    : processor (makeProcessor (variantIn.numChannels)),
      variant (variantIn),
      layout { (uint32_t) variantIn.numChannels, (uint32_t) processor->getParameters().size() },
      parameterPorts (parameterPortsOf (*processor)),
      parameters (processor->getParameters()),
      sampleRate (rate > 0.0 ? rate : 48000.0),
      maxBlock (maxBlockIn > 0 ? maxBlockIn : defaultMaxBlock),
      atomSequence (mapped (map, LV2_ATOM__Sequence)),
      atomString (mapped (map, LV2_ATOM__String)),
      stateKeyUrid (mapped (map, stateKey))
{
    jassert (layout.numParameters <= 32); // one bit each in the change and hold masks

    const auto channels = (size_t) variant.numChannels;
    audioInPorts.assign (channels, nullptr);
    audioOutPorts.assign (channels, nullptr);
    parameterInPorts.assign (layout.numParameters, nullptr);
    lastPortValue.assign (layout.numParameters, std::numeric_limits<float>::quiet_NaN());

    dry.setSize (variant.numChannels, maxBlock);
    spareOutput.setSize (variant.numChannels, maxBlock);
    silence.assign ((size_t) maxBlock, 0.0f);
    noMidi.ensureSize (1);

    processor->setRateAndBufferSizeDetails (sampleRate, maxBlock);
    processor->prepareToPlay (sampleRate, maxBlock);
    hostBypass.prepare (sampleRate);
}

Plugin::~Plugin() = default;

void Plugin::connect (uint32_t port, void* data) noexcept
{
    for (uint32_t ch = 0; ch < layout.numChannels; ++ch)
    {
        if (port == layout.audioIn (ch))
            audioInPorts[ch] = static_cast<const float*> (data);
        else if (port == layout.audioOut (ch))
            audioOutPorts[ch] = static_cast<float*> (data);
    }

    if (layout.isParameter (port))
        parameterInPorts[layout.parameterIndex (port)] = static_cast<const float*> (data);
    else if (port == layout.controlOut())
        controlOutPort = static_cast<LV2_Atom_Sequence*> (data);
    else if (port == layout.latency())
        latencyPort = static_cast<float*> (data);
    else if (port == layout.freeWheeling())
        freeWheelingPort = static_cast<const float*> (data);
    else if (port == layout.enabled())
        enabledPort = static_cast<const float*> (data);
    else if (port == layout.gainReduction())
        gainReductionPort = static_cast<float*> (data);
    else if (port == layout.outputLevel())
        outputLevelPort = static_cast<float*> (data);
}

void Plugin::activate()
{
    // A fresh start: the chain's memory and the meter go back to rest, the host bypass to where its
    // port stands.
    processor->prepareToPlay (sampleRate, maxBlock);
    hostBypass.setEnabled (enabledPort == nullptr || *enabledPort > 0.0f);
    hostBypass.jumpToTarget();
}

void Plugin::readControlPorts() noexcept
{
    const bool keepRestored = keepRestoredValues.exchange (false);
    const uint32_t held = heldByCard.load();
    uint32_t changed = 0;

    for (uint32_t i = 0; i < layout.numParameters; ++i)
    {
        const float* port = parameterInPorts[i];
        if (port == nullptr || juce::exactlyEqual (*port, lastPortValue[i]))
            continue;

        const float value = *port;
        lastPortValue[i] = value;
        if (keepRestored || std::isnan (value) || (held & (1u << i)) != 0)
            continue;

        const float normalised = parameterPorts[i].toNormalised (value);
        if (! juce::exactlyEqual (normalised, parameters.getUnchecked ((int) i)->getValue()))
        {
            parameters.getUnchecked ((int) i)->setValue (normalised);
            changed |= 1u << i;
        }
    }

    if (changed != 0)
        changedByPorts.fetch_or (changed);

    const bool wheeling = freeWheelingPort != nullptr && *freeWheelingPort > 0.0f;
    if (wheeling != freeWheeling)
    {
        freeWheeling = wheeling;
        processor->setNonRealtime (wheeling);
    }

    hostBypass.setEnabled (enabledPort == nullptr || *enabledPort > 0.0f);
}

void Plugin::processPart (float* const* outputs, const float* const* inputs, int numFrames) noexcept
{
    const int numChannels = variant.numChannels;

    if (hostBypass.isFullyDry())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            if (outputs[ch] != inputs[ch])
                std::memmove (outputs[ch], inputs[ch], sizeof (float) * (size_t) numFrames);
        return;
    }

    const bool fading = ! hostBypass.isFullyProcessed();
    if (fading)
        for (int ch = 0; ch < numChannels; ++ch)
            dry.copyFrom (ch, 0, inputs[ch], numFrames);

    for (int ch = 0; ch < numChannels; ++ch)
        if (outputs[ch] != inputs[ch])
            std::memmove (outputs[ch], inputs[ch], sizeof (float) * (size_t) numFrames);

    juce::AudioBuffer<float> buffer (outputs, numChannels, numFrames);
    processor->processBlock (buffer, noMidi);

    if (fading)
        hostBypass.mix (outputs, dry.getArrayOfReadPointers(), numChannels, numFrames);
}

float Plugin::partPeak (float* const* outputs, int numFrames) const noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < variant.numChannels; ++ch)
        for (int i = 0; i < numFrames; ++i)
            peak = std::max (peak, std::abs (outputs[ch][i]));
    return peak;
}

void Plugin::run (uint32_t numFrames) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    readControlPorts();

    const int numChannels = variant.numChannels;
    float peak = 0.0f;
    bool processed = false;

    for (uint32_t offset = 0; offset < numFrames; offset += (uint32_t) maxBlock)
    {
        const int part = (int) std::min<uint32_t> ((uint32_t) maxBlock, numFrames - offset);
        const float* inputs[2] {};
        float* outputs[2] {};
        for (int ch = 0; ch < numChannels; ++ch)
        {
            inputs[ch] = audioInPorts[(size_t) ch] != nullptr ? audioInPorts[(size_t) ch] + offset : silence.data();
            outputs[ch] = audioOutPorts[(size_t) ch] != nullptr ? audioOutPorts[(size_t) ch] + offset
                                                                : spareOutput.getWritePointer (ch);
        }

        processed = processed || ! hostBypass.isFullyDry();
        processPart (outputs, inputs, part);
        peak = std::max (peak, partPeak (outputs, part));
    }

    if (gainReductionPort != nullptr)
        *gainReductionPort = processed ? std::max (0.0f, -processor->getFeed().gainReductionDb.load()) : 0.0f;
    if (outputLevelPort != nullptr)
        *outputLevelPort = peak > 0.0f ? std::max (outputLevelFloorDb, 20.0f * std::log10 (peak)) : outputLevelFloorDb;
    if (latencyPort != nullptr)
        *latencyPort = (float) processor->getLatencySamples();

    writeEmptySequence();
}

void Plugin::writeEmptySequence() noexcept
{
    // Nothing to tell the host, but an output sequence must still be a valid, empty one.
    if (controlOutPort == nullptr)
        return;
    if (atomSequence != 0)
        controlOutPort->atom.type = atomSequence;
    controlOutPort->atom.size = sizeof (LV2_Atom_Sequence_Body);
    controlOutPort->body.unit = 0;
    controlOutPort->body.pad = 0;
}

void Plugin::announcePortChanges()
{
    const uint32_t changed = changedByPorts.exchange (0);
    for (uint32_t i = 0; i < layout.numParameters; ++i)
        if ((changed & (1u << i)) != 0)
        {
            auto* parameter = parameters.getUnchecked ((int) i);
            parameter->setValueNotifyingHost (parameter->getValue());
        }
}

void Plugin::setHeldByCard (int parameterIndex, bool held) noexcept
{
    const uint32_t bit = 1u << parameterIndex;
    if (held)
        heldByCard.fetch_or (bit);
    else
        heldByCard.fetch_and (~bit);
}

LV2_State_Status Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0 || atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    announcePortChanges();
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    const auto text = block.toBase64Encoding();
    return store (handle, stateKeyUrid, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, atomString,
                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0 || atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    size_t size = 0;
    uint32_t type = 0, flags = 0;
    const auto* data = static_cast<const char*> (retrieve (handle, stateKeyUrid, &size, &type, &flags));
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    if (type != atomString)
        return LV2_STATE_ERR_BAD_TYPE;

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (juce::String::fromUTF8 (data, (int) strnlen (data, size))))
        return LV2_STATE_ERR_UNKNOWN;

    processor->setStateInformation (block.getData(), (int) block.getSize());

    // The restored values stand until the host writes a port value other than the one it holds now.
    keepRestoredValues = true;
    return LV2_STATE_SUCCESS;
}
}
