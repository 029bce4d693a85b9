#include "processor/lv2/Lv2Plugin.h"

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace lv2entry
{
namespace
{
    juce::AudioChannelSet channelSet (int numChannels)
    {
        return numChannels == 0 ? juce::AudioChannelSet::disabled()
               : numChannels == 1 ? juce::AudioChannelSet::mono()
                                  : juce::AudioChannelSet::stereo();
    }

    // The parameter tree copies the parameters' values into its value tree from a timer, whose calls
    // come as messages to the framework's message thread. In an LV2 host nothing dispatches those until
    // a card opens, and a host may never open one: the timer thread's retries, about six a second,
    // would pile up in the queue for the instance's whole life. Nothing here needs the copy made
    // early: saving state makes it itself, and the card listens to the parameters, not to the tree.
    void stopTreeTimer (juce::AudioProcessorValueTreeState& tree)
    {
        // The timer is the tree's private base; a C-style cast is the language's one way to reach it.
        ((juce::Timer&) tree).stopTimer();
    }

    std::unique_ptr<BrimwoldAudioProcessor> makeProcessor (const Variant& variant)
    {
        auto processor = std::make_unique<BrimwoldAudioProcessor>();
        processor->setBusesLayout (BrimwoldAudioProcessor::layoutOf (channelSet (variant.numChannels),
                                                                     channelSet (variant.numKeyChannels)));
        stopTreeTimer (processor->getParameterTree());
        return processor;
    }

    LV2_URID mapped (const LV2_URID_Map* map, const char* uri)
    {
        return map != nullptr ? map->map (map->handle, uri) : 0;
    }
}

Plugin::Plugin (const Variant& variantIn, double rate, int maxBlockIn, const LV2_URID_Map* map)
    : processor (makeProcessor (variantIn)),
      variant (variantIn),
      layout (layoutOf (variantIn, (uint32_t) processor->getParameters().size())),
      parameterPorts (parameterPortsOf (*processor)),
      parameters (processor->getParameters()),
      sampleRate (rate > 0.0 ? rate : 48000.0),
      maxBlock (maxBlockIn > 0 ? maxBlockIn : defaultMaxBlock),
      atomSequence (mapped (map, LV2_ATOM__Sequence)),
      atomString (mapped (map, LV2_ATOM__String)),
      stateKeyUrid (mapped (map, stateKey)),
      portValuesKeyUrid (mapped (map, portValuesKey))
{
    jassert (layout.numParameters <= 32); // one bit each in the change and hold masks
    jassert (variant.numChannels + variant.numKeyChannels <= 4); // the processor's buffer in processPart

    const auto channels = (size_t) variant.numChannels;
    audioInPorts.assign (channels, nullptr);
    audioOutPorts.assign (channels, nullptr);
    keyInPorts.assign ((size_t) variant.numKeyChannels, nullptr);
    parameterInPorts.assign (layout.numParameters, nullptr);
    lastPortValue = std::make_unique<std::atomic<float>[]> (layout.numParameters);
    sourcePortValue = std::make_unique<std::atomic<float>[]> (layout.numParameters);
    for (uint32_t i = 0; i < layout.numParameters; ++i)
    {
        lastPortValue[i] = std::numeric_limits<float>::quiet_NaN();
        sourcePortValue[i] = std::numeric_limits<float>::quiet_NaN();
    }
    restoredPortValue.assign (layout.numParameters, std::numeric_limits<float>::quiet_NaN());
    portValueAtRestore.assign (layout.numParameters, std::numeric_limits<float>::quiet_NaN());

    dry.setSize (variant.numChannels, maxBlock);
    spareOutput.setSize (variant.numChannels, maxBlock);
    key.setSize (variant.numKeyChannels, maxBlock);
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

    if (layout.isKeyIn (port))
        keyInPorts[port - layout.keyIn (0)] = static_cast<const float*> (data);
    else if (layout.isParameter (port))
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
    // After a restore, a port the host has not written since (it holds what it held then) or that the
    // host set to the value the state was saved with leaves the restored value alone.
    const bool restored = restoredValuesPending.exchange (false);
    const uint32_t held = heldByCard.load();
    uint32_t changed = 0;

    for (uint32_t i = 0; i < layout.numParameters; ++i)
    {
        const float* port = parameterInPorts[i];
        const float last = lastPortValue[i].load (std::memory_order_relaxed);
        if (port == nullptr || (! restored && juce::exactlyEqual (*port, last)))
            continue;

        const float value = *port;
        lastPortValue[i].store (value, std::memory_order_relaxed);
        if (restored && (juce::exactlyEqual (value, portValueAtRestore[i]) || sameRecordedValue (value, restoredPortValue[i])))
        {
            // Held: the processor's value still comes from the port value the state recorded.
            if (! std::isnan (restoredPortValue[i]))
                sourcePortValue[i].store (restoredPortValue[i], std::memory_order_relaxed);
            continue;
        }
        if (std::isnan (value) || (held & (1u << i)) != 0)
            continue;

        sourcePortValue[i].store (value, std::memory_order_relaxed);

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

void Plugin::processPart (float* const* outputs, const float* const* inputs, int numFrames, bool fading) noexcept
{
    const int numChannels = variant.numChannels;

    if (fading)
        for (int ch = 0; ch < numChannels; ++ch)
            dry.copyFrom (ch, 0, inputs[ch], numFrames);

    for (int ch = 0; ch < numChannels; ++ch)
        if (outputs[ch] != inputs[ch])
            std::memmove (outputs[ch], inputs[ch], sizeof (float) * (size_t) numFrames);

    // The processor's buffer holds the key's channels after the main ones.
    float* channels[4] {};
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = outputs[ch];
    for (int ch = 0; ch < variant.numKeyChannels; ++ch)
        channels[numChannels + ch] = key.getWritePointer (ch);

    juce::AudioBuffer<float> buffer (channels, numChannels + variant.numKeyChannels, numFrames);
    processor->processBlock (buffer, noMidi);

    if (fading)
        hostBypass.mix (outputs, dry.getArrayOfReadPointers(), numChannels, numFrames);
}

// The key's inputs for one part, copied because the processor's buffer is writable. A host may leave
// key inputs unconnected: one connected input keys both channels, none lets the detector hear the main
// input. False when there is no key to hear.
bool Plugin::copyKey (uint32_t offset, int numFrames) noexcept
{
    const float* connected = nullptr;
    for (auto* port : keyInPorts)
        if (port != nullptr)
            connected = port;
    if (connected == nullptr)
        return false;

    for (int ch = 0; ch < variant.numKeyChannels; ++ch)
    {
        const float* port = keyInPorts[(size_t) ch] != nullptr ? keyInPorts[(size_t) ch] : connected;
        key.copyFrom (ch, 0, port + offset, numFrames);
    }
    return true;
}

void Plugin::passDry (float* const* outputs, const float* const* inputs, int numFrames) noexcept
{
    for (int ch = 0; ch < variant.numChannels; ++ch)
        if (outputs[ch] != inputs[ch])
            std::memmove (outputs[ch], inputs[ch], sizeof (float) * (size_t) numFrames);
}

float Plugin::partPeak (float* const* outputs, int numFrames) const noexcept
{
    // The framework's vector search: a peak meter should cost next to nothing beside the chain.
    float peak = 0.0f;
    for (int ch = 0; ch < variant.numChannels; ++ch)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (outputs[ch], numFrames);
        peak = std::max ({ peak, -range.getStart(), range.getEnd() });
    }
    return peak;
}

void Plugin::run (uint32_t numFrames) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    readControlPorts();

    // Decided once a run, so a run split into parts sounds like one block: fully bypassed by the host
    // (nothing processed), crossfading (every part mixed), or fully processed.
    const bool dryOnly = hostBypass.isFullyDry();
    const bool fading = ! dryOnly && ! hostBypass.isFullyProcessed();
    const int numChannels = variant.numChannels;
    float peak = 0.0f;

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

        if (dryOnly)
        {
            passDry (outputs, inputs, part);
        }
        else
        {
            processor->setKeyConnected (copyKey (offset, part));
            processPart (outputs, inputs, part, fading);
        }
        peak = std::max (peak, partPeak (outputs, part));
    }

    if (gainReductionPort != nullptr)
        *gainReductionPort = dryOnly ? 0.0f : std::max (0.0f, -processor->getFeed().gainReductionDb.load());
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

// Hosts keep port values in their sessions as decimal text, some with fewer digits than a float has: a
// port restored that way still holds the value the state recorded.
bool Plugin::sameRecordedValue (float portValue, float recorded) noexcept
{
    return std::abs (portValue - recorded) <= 1.0e-6f * std::max (1.0f, std::abs (recorded));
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

// The normalised value a saved state holds for a parameter, or NaN.
float Plugin::savedValue (const juce::XmlElement& state, uint32_t index) const
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) index]);
    if (parameter == nullptr)
        return std::numeric_limits<float>::quiet_NaN();
    for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->getStringAttribute ("id") == parameter->getParameterID())
            return parameter->convertTo0to1 ((float) child->getDoubleAttribute ("value"));
    return std::numeric_limits<float>::quiet_NaN();
}

LV2_State_Status Plugin::save (LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0 || portValuesKeyUrid == 0 || atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    announcePortChanges();
    const auto xml = processor->createStateXml();
    if (xml == nullptr)
        return LV2_STATE_ERR_UNKNOWN;
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    const auto text = block.toBase64Encoding();

    // The port values the processor's values came from: those of a restore no run has taken up yet,
    // else those the audio thread last read; a port it has not read yet holds what the processor has.
    // A run on the audio thread may move a port and its parameter between the two reads: a recorded
    // value that no longer gives the saved one (beyond the decimals a session keeps) is replaced by one
    // that does, or a restore could hold a value the host's port does not show. A pending restore's
    // values are the state's own.
    const bool restorePending = restoredValuesPending.load();
    juce::String portValues;
    for (uint32_t i = 0; i < layout.numParameters; ++i)
    {
        float value = restorePending ? restoredPortValue[i] : sourcePortValue[i].load (std::memory_order_relaxed);
        if (std::isnan (value) && parameterInPorts[i] != nullptr)
            value = *parameterInPorts[i];
        if (const auto saved = savedValue (*xml, i); ! restorePending && ! std::isnan (value) && ! std::isnan (saved))
            if (const auto exact = parameterPorts[i].exactPortValue (saved);
                ! juce::exactlyEqual (parameterPorts[i].toNormalised (value), saved) && ! sameRecordedValue (value, exact))
                value = exact;
        if (! std::isnan (value))
            portValues << parameterPorts[i].symbol << "=" << juce::String (value, 9) << "\n";
    }

    const auto flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    if (const auto status = store (handle, stateKeyUrid, text.toRawUTF8(), text.getNumBytesAsUTF8() + 1, atomString, flags);
        status != LV2_STATE_SUCCESS)
        return status;
    return store (handle, portValuesKeyUrid, portValues.toRawUTF8(), portValues.getNumBytesAsUTF8() + 1, atomString, flags);
}

LV2_State_Status Plugin::restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle)
{
    if (stateKeyUrid == 0 || portValuesKeyUrid == 0 || atomString == 0)
        return LV2_STATE_ERR_NO_FEATURE;

    const auto retrieveText = [&] (LV2_URID stateKeyOfText, juce::String& text)
    {
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const auto* data = static_cast<const char*> (retrieve (handle, stateKeyOfText, &size, &type, &flags));
        if (data == nullptr || type != atomString)
            return false;
        text = juce::String::fromUTF8 (data, (int) strnlen (data, size));
        return true;
    };

    juce::String stateText;
    if (! retrieveText (stateKeyUrid, stateText))
        return LV2_STATE_ERR_NO_PROPERTY;

    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (stateText))
        return LV2_STATE_ERR_UNKNOWN;

    // The framework compares a restored value with the one it last heard of: let it hear of the
    // values the ports set first, or a restored value equal to a stale one would be skipped.
    announcePortChanges();
    if (! processor->restoreState (block.getData(), (int) block.getSize()))
        return LV2_STATE_ERR_UNKNOWN;

    // Restoring is never concurrent with a run, so the ports can be read here. The first release saved
    // no port values: then only the values the ports hold now count as unchanged.
    for (uint32_t i = 0; i < layout.numParameters; ++i)
        portValueAtRestore[i] = parameterInPorts[i] != nullptr ? *parameterInPorts[i] : std::numeric_limits<float>::quiet_NaN();
    std::fill (restoredPortValue.begin(), restoredPortValue.end(), std::numeric_limits<float>::quiet_NaN());
    juce::String portValues;
    if (retrieveText (portValuesKeyUrid, portValues))
        for (const auto& line : juce::StringArray::fromLines (portValues))
            for (size_t i = 0; i < parameterPorts.size(); ++i)
                if (line.upToFirstOccurrenceOf ("=", false, false) == parameterPorts[i].symbol)
                    restoredPortValue[i] = line.fromFirstOccurrenceOf ("=", false, false).getFloatValue();

    restoredValuesPending = true;
    return LV2_STATE_SUCCESS;
}
}
