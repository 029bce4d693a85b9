/*
 * Runs the built LV2 bundle through lilv the way a host would, and drives the in-process processor
 * alongside it for comparison. BundleWorld loads the bundle into one lilv world and owns the
 * UridMap that every instance on it shares. HostedInstance instantiates a plug-in with a chosen
 * set of features and wires each port to vectors it owns. It then activates the instance and runs
 * it, saving and restoring state through lilv with callbacks that read and write those same
 * control floats. savedProcessorState skips lilv and asks the plug-in's state interface directly,
 * decoding the base64 text kept under the StateString key. The free functions build deterministic
 * test signals and compare outputs bit for bit.
 */
#include "formats/Lv2TestHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/state/state.h>

#include <cmath>
#include <cstring>
#include <random>

namespace lv2test
{
// The feature handles are `this`, so lilv and the plug-in call back into this very object;
// BundleWorld keeps it as a member for the world's whole life.
UridMap::UridMap()
    : mapFeature {this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); }},
      unmapFeature {this,
                    [] (LV2_URID_Unmap_Handle h, LV2_URID urid) { return static_cast<UridMap*> (h)->unmap (urid); }}
{
}

// emplace inserts only when the URI is new, and the candidate id is the current count plus one, so
// ids start at 1. For example, the first URI gets 1, the second gets 2, and asking for the first
// again returns 1 without growing `uris`.
LV2_URID UridMap::map (const char* uri)
{
    const auto [it, added] = ids.emplace (uri, (LV2_URID) uris.size() + 1);
    if (added)
        uris.emplace_back (uri);
    return it->second;
}

const char* UridMap::unmap (LV2_URID urid) const
{
    // URID n is stored at uris[n - 1]; 0 or anything past the count gives null.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

BundleWorld::BundleWorld() : world (lilv_world_new())
{
    // The trailing slash marks the bundle as a directory, which is the form lilv expects for
    // bundle URIs.
    auto* bundle = lilv_new_file_uri (world, nullptr, ORVANE_LV2_BUNDLE "/");
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);
}

BundleWorld::~BundleWorld()
{
    lilv_world_free (world);
}

const LilvPlugin* BundleWorld::plugin (const std::string& uri) const
{
    auto* node = lilv_new_uri (world, uri.c_str());
    // Null when the bundle has no plug-in with this URI; the HostedInstance constructor checks for
    // that.
    const auto* found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), node);
    lilv_node_free (node);
    return found;
}

const char* describe (Offer offer)
{
    switch (offer)
    {
        case Offer::nothing:
            return "no features";
        case Offer::uridMap:
            return "URID map, no options";
        case Offer::uridMapAndBlockBound:
            return "URID map and maxBlockLength";
    }
    return "?";
}

HostedInstance::HostedInstance (BundleWorld& w, const std::string& uri, Offer offer, int maxBlockLength, int capacity,
                                Wiring wiring)
    : world (w), plugin (w.plugin (uri)), maxBlock (maxBlockLength)
{
    // Without a plug-in, `instance` stays null and isValid reports false.
    if (plugin == nullptr)
        return;

    auto& urids = world.urids;
    mapFeature = {LV2_URID__map, &urids.mapFeature};
    unmapFeature = {LV2_URID__unmap, &urids.unmapFeature};
    // The list ends with an all-zero entry. The value points at the member maxBlock, so it stays
    // valid for as long as the instance lives.
    options = {{LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                urids.map (LV2_ATOM__Int), &maxBlock},
               {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    optionsFeature = {LV2_OPTIONS__options, options.data()};

    if (offer != Offer::nothing)
        features = {&mapFeature, &unmapFeature};
    if (offer == Offer::uridMapAndBlockBound)
        features.push_back (&optionsFeature);
    // Null-terminated even for Offer::nothing, because saveState, restoreState and
    // savedProcessorState pass features.data() later.
    features.push_back (nullptr);

    instance = lilv_plugin_instantiate (plugin, sampleRate, offer == Offer::nothing ? nullptr : features.data());
    if (instance == nullptr)
        return;

    auto* world_ = world.get();
    auto* audioClass = lilv_new_uri (world_, LV2_CORE__AudioPort);
    auto* controlClass = lilv_new_uri (world_, LV2_CORE__ControlPort);
    auto* atomClass = lilv_new_uri (world_, LV2_ATOM__AtomPort);
    auto* inputClass = lilv_new_uri (world_, LV2_CORE__InputPort);
    auto* sideChain = lilv_new_uri (world_, LV2_CORE_PREFIX "isSideChain");

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    std::vector<uint32_t> inPlaceOutputs;
    // Sized to every port, so it can be indexed by port index; only the control entries are ever
    // used.
    controls.assign (numPorts, 0.0f);
    std::vector<float> defaults (numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

    // Room for every run at once plus the atom header; the sequences are empty.
    atomIn.assign (4, 0);
    atomOut.assign (512, 0);
    auto* in = reinterpret_cast<LV2_Atom_Sequence*> (atomIn.data());
    // The size is just the sequence body, which makes this an empty sequence with no events.
    in->atom = {sizeof (LV2_Atom_Sequence_Body), urids.map (LV2_ATOM__Sequence)};

    for (uint32_t i = 0; i < numPorts; ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        const bool isInput = lilv_port_is_a (plugin, port, inputClass);

        // This is tested before the plain audio branch because a side-chain port is an audio port
        // too; otherwise it would end up among the inputs.
        if (lilv_port_is_a (plugin, port, audioClass) && lilv_port_has_property (plugin, port, sideChain))
        {
            keys.emplace_back ((size_t) capacity, 0.0f);
            keyPorts.push_back (i);
        }
        else if (lilv_port_is_a (plugin, port, audioClass))
        {
            // In place, an output port gets no buffer of its own; it is wired after the loop to
            // the input buffer of the same position.
            if (!isInput && wiring == Wiring::inPlace)
            {
                inPlaceOutputs.push_back (i);
                continue;
            }
            auto& buffers = isInput ? inputs : outputs;
            // Moving a std::vector keeps its heap buffer, so pointers already connected survive
            // when the outer vector grows.
            buffers.emplace_back ((size_t) capacity, 0.0f);
            lilv_instance_connect_port (instance, i, buffers.back().data());
        }
        else if (lilv_port_is_a (plugin, port, controlClass))
        {
            controls[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
            // The symbol-to-index map is what control, disconnectControl, portValue and
            // setPortValue all look up.
            controlIndex[lilv_node_as_string (lilv_port_get_symbol (plugin, port))] = i;
        }
        else if (lilv_port_is_a (plugin, port, atomClass))
        {
            // Every atom input shares atomIn and every atom output shares atomOut.
            lilv_instance_connect_port (instance, i, isInput ? (void*) atomIn.data() : (void*) atomOut.data());
        }
    }

    // Connected only now: the buffers above have stopped moving.
    for (const auto& [symbol, index] : controlIndex)
        lilv_instance_connect_port (instance, index, &controls[index]);

    // Output ch is wired to inputs[ch]; output() returns inputs in this case because `outputs`
    // stays empty.
    for (size_t ch = 0; ch < inPlaceOutputs.size(); ++ch)
        lilv_instance_connect_port (instance, inPlaceOutputs[ch], inputs[ch].data());
    // The key buffers start zeroed, so the side-chain inputs hear silence until a test writes to
    // them.
    for (int ch = 0; ch < numKeyChannels(); ++ch)
        connectKey (ch, true);

    lilv_node_free (audioClass);
    lilv_node_free (controlClass);
    lilv_node_free (atomClass);
    lilv_node_free (inputClass);
    lilv_node_free (sideChain);

    // Activation comes only after every port has been connected.
    lilv_instance_activate (instance);
}

HostedInstance::~HostedInstance()
{
    // A null instance, from a missing plug-in or a failed instantiation, has nothing to
    // deactivate.
    if (instance != nullptr)
    {
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

void HostedInstance::connectKey (int channel, bool connected)
{
    lilv_instance_connect_port (instance, keyPorts[(size_t) channel], connected ? keys[(size_t) channel].data() : nullptr);
}

void HostedInstance::disconnectControl (const char* symbol)
{
    // at() throws std::out_of_range for a symbol that is not a control port.
    lilv_instance_connect_port (instance, controlIndex.at (symbol), nullptr);
}

float& HostedInstance::control (const char* symbol)
{
    const auto found = controlIndex.find (symbol);
    jassert (found != controlIndex.end());
    // This is the very float connected to the port, so a write through it takes effect at the next
    // run.
    return controls[found->second];
}

void HostedInstance::run (const juce::AudioBuffer<float>& source, int start, int numFrames)
{
    // start + numFrames must lie within `source`, and numFrames must fit the buffer capacity.
    for (size_t ch = 0; ch < inputs.size(); ++ch)
        std::memcpy (inputs[ch].data(), source.getReadPointer ((int) ch, start), sizeof (float) * (size_t) numFrames);

    // The output sequence's capacity, which the plug-in overwrites with what it wrote, every run.
    reinterpret_cast<LV2_Atom*> (atomOut.data())->size =
        (uint32_t) (atomOut.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
    lilv_instance_run (instance, (uint32_t) numFrames);
}

// This is lilv's port-value callback during a save. An unknown symbol returns null, so no value is
// stored for it. The pointer aims into `controls` and stays valid while this object lives.
const void* HostedInstance::portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto& host = *static_cast<HostedInstance*> (self);
    const auto found = host.controlIndex.find (symbol);
    if (found == host.controlIndex.end())
        return nullptr;
    *size = sizeof (float);
    *type = host.world.urids.map (LV2_ATOM__Float);
    return &host.controls[found->second];
}

void HostedInstance::setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type)
{
    auto& host = *static_cast<HostedInstance*> (self);
    const auto found = host.controlIndex.find (symbol);
    // Only a 32-bit value typed atom:Float is written; anything else is silently ignored.
    if (found != host.controlIndex.end() && size == sizeof (float) && type == host.world.urids.map (LV2_ATOM__Float))
        std::memcpy (&host.controls[found->second], value, sizeof (float));
}

LilvState* HostedInstance::saveState()
{
    // The four null directory arguments mean no files are written alongside the state; every port
    // value comes from portValue.
    return lilv_state_new_from_instance (plugin, instance, &world.urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
                                         portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());
}

void HostedInstance::restoreState (const LilvState* state, bool setPorts)
{
    // With a null set-value callback, lilv leaves the ports as they are and restores only the
    // plug-in's own properties.
    lilv_state_restore (state, instance, setPorts ? setPortValue : nullptr, this, 0, features.data());
}

juce::MemoryBlock HostedInstance::savedProcessorState()
{
    struct Store
    {
        LV2_URID key;
        std::string text;
    } store {world.urids.map (ORVANE_LV2_URI ":StateString"), {}};

    const auto* state =
        static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    // A plug-in without the state interface yields an empty block.
    if (state == nullptr)
        return {};

    state->save (
        lilv_instance_get_handle (instance),
        [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
        {
            auto& s = *static_cast<Store*> (h);
            // Only the StateString key is kept. strnlen stops at the first NUL within `size`,
            // dropping any terminator the plug-in stored.
            if (key == s.key)
                s.text.assign (static_cast<const char*> (value), strnlen (static_cast<const char*> (value), size));
            return LV2_STATE_SUCCESS;
        },
        &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features.data());

    juce::MemoryBlock block;
    block.fromBase64Encoding (store.text);
    return block;
}

InProcessReference::InProcessReference (int numChannels, int maxBlockIn)
    : maxBlock (maxBlockIn), buffer (numChannels, 1)
{
    // One channel gives mono; any other count gives stereo.
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    processor.setBusesLayout (BrimwoldAudioProcessor::layoutOf (set));
    processor.setRateAndBufferSizeDetails (sampleRate, maxBlock);
    processor.prepareToPlay (sampleRate, maxBlock);
}

void InProcessReference::set (const juce::String& id, float normalised)
{
    processor.getParameterTree().getParameter (id)->setValue (normalised);
}

void InProcessReference::process (const juce::AudioBuffer<float>& source, int start, int numFrames)
{
    // Passing avoidReallocating = true lets a shorter run reuse the existing storage; old contents
    // are not kept.
    buffer.setSize (buffer.getNumChannels(), numFrames, false, false, true);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        buffer.copyFrom (ch, 0, source, ch, start, numFrames);

    // For example, 4096 frames with maxBlock 512 make eight calls, and 1000 frames make a call of
    // 512 followed by one of 488.
    for (int offset = 0; offset < numFrames; offset += maxBlock)
    {
        const int part = std::min (maxBlock, numFrames - offset);
        // The view aliases `buffer` at `offset`, so processBlock writes in place into the storage
        // that output() reads.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset, part);
        processor.processBlock (view, midi);
    }
}

juce::AudioBuffer<float> programme (int numChannels, int numFrames)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    // A fixed seed makes every call produce the same noise.
    std::mt19937 noise (20240613);
    std::uniform_real_distribution<float> spread (-0.02f, 0.02f);
    const float levels[] {0.05f, 0.3f, 0.9f, 0.15f, 0.6f};
    // At 48 kHz a step is 12000 frames, and the five levels repeat every 60000. For example, frame
    // 30000 falls in step 2 and plays at level 0.9.
    const int stepFrames = (int) sampleRate / 4;

    for (int i = 0; i < numFrames; ++i)
    {
        const float level = levels[(i / stepFrames) % (int) std::size (levels)];
        // A 997 Hz sine; each channel is shifted by a further 0.3 rad, and ±0.02 of uniform noise
        // is added.
        const double phase = 2.0 * juce::MathConstants<double>::pi * 997.0 * i / sampleRate;
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (ch, i, level * (float) std::sin (phase + 0.3 * ch) + spread (noise));
    }
    return buffer;
}

juce::AudioBuffer<float> steadySine (int numChannels, int numFrames, float amplitude, double frequency)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    for (int i = 0; i < numFrames; ++i)
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.setSample (
                ch, i,
                amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
    return buffer;
}

int firstDifference (const float* a, const float* b, int numFrames)
{
    for (int i = 0; i < numFrames; ++i)
        if (std::memcmp (a + i, b + i, sizeof (float)) != 0)
            return i;
    return -1;
}

std::map<juce::String, float> parameterValuesOf (const juce::MemoryBlock& state)
{
    BrimwoldAudioProcessor decoder;
    // A fresh processor decodes the state, and getValue then reports normalised values, so a port
    // value of 8 for peakReduction reads back as 0.8.
    decoder.setStateInformation (state.getData(), (int) state.getSize());

    std::map<juce::String, float> values;
    for (auto* parameter : decoder.getParameters())
        values[dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID] = parameter->getValue();
    return values;
}
} // namespace lv2test
