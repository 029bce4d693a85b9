#pragma once

#include "processor/PluginProcessor.h"

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

// A small LV2 host for the tests: the built bundle loaded alone with lilv, instances with every port
// connected, and the in-process processor driven the way the bundle's entry drives it, to compare with.
namespace lv2test
{
inline constexpr double sampleRate = 48000.0;

// A host's URID map and unmap: every new URI gets the next number.
class UridMap
{
public:
    UridMap();
    LV2_URID map (const char* uri);
    const char* unmap (LV2_URID urid) const;

    LV2_URID_Map mapFeature;
    LV2_URID_Unmap unmapFeature;

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

// The built bundle alone in a lilv world: nothing installed on the machine can stand in for it.
class BundleWorld
{
public:
    BundleWorld();
    ~BundleWorld();

    const LilvPlugin* plugin (const std::string& uri) const;
    LilvWorld* get() const noexcept { return world; }

    UridMap urids;

private:
    LilvWorld* world;
    JUCE_DECLARE_NON_COPYABLE (BundleWorld)
};

// What a host hands over at instantiation, from nothing at all (as lilv's own lv2apply does) to a
// URID map with a block bound in the options.
enum class Offer
{
    nothing,
    uridMap,
    uridMapAndBlockBound
};
const char* describe (Offer offer);

// Whether the host hands the plug-in separate audio buffers or one buffer per channel for input
// and output alike, as hosts that process in place do.
enum class Wiring
{
    separate,
    inPlace
};

// One instance with every port connected to storage held here, control inputs at their defaults,
// audio buffers of `capacity` frames.
class HostedInstance
{
public:
    HostedInstance (BundleWorld& world, const std::string& uri, Offer offer, int maxBlockLength = 512,
                    int capacity = 16384, Wiring wiring = Wiring::separate);
    ~HostedInstance();

    bool isValid() const noexcept { return instance != nullptr; }
    LilvInstance* get() const noexcept { return instance; }
    const LilvPlugin* getPlugin() const noexcept { return plugin; }

    float& control (const char* symbol);
    // Leaves a control port unconnected (null), as a host may with an optional one.
    void disconnectControl (const char* symbol);
    int numChannels() const noexcept { return (int) inputs.size(); }
    float* input (int channel) noexcept { return inputs[(size_t) channel].data(); }

    // The side-chain variant's key inputs (lv2:isSideChain), connected to silence until written to.
    int numKeyChannels() const noexcept { return (int) keys.size(); }
    float* key (int channel) noexcept { return keys[(size_t) channel].data(); }
    // Connects a key input to its buffer again, or leaves it unconnected (null), as a host may.
    void connectKey (int channel, bool connected);
    const float* output (int channel) const noexcept
    {
        return (outputs.empty() ? inputs : outputs)[(size_t) channel].data();
    }

    // Copies `numFrames` of `source` from `start` into the inputs and runs once.
    void run (const juce::AudioBuffer<float>& source, int start, int numFrames);

    // Saves through lilv's state API, port values included; the caller frees the state.
    LilvState* saveState();
    // Restores through lilv's state API; without `setPorts` the host leaves its ports as they are.
    void restoreState (const LilvState* state, bool setPorts = true);

    // What the plug-in stores under its state key, asked through its state interface directly, as
    // the processor state it encodes.
    juce::MemoryBlock savedProcessorState();

private:
    static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t type);

    BundleWorld& world;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> inputs, outputs, keys;
    std::vector<uint32_t> keyPorts;
    std::vector<float> controls;
    std::map<std::string, uint32_t> controlIndex;
    std::vector<uint64_t> atomIn, atomOut; // 64-bit words: atoms are 8-byte aligned
    int32_t maxBlock = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, unmapFeature {}, optionsFeature {};
    std::vector<const LV2_Feature*> features;

    JUCE_DECLARE_NON_COPYABLE (HostedInstance)
};

// The processor as the bundle's entry runs it: laid out for the variant's channels, prepared for
// the same block bound, given normalised parameter values, and fed each run in parts no longer
// than the bound.
class InProcessReference
{
public:
    InProcessReference (int numChannels, int maxBlock);

    void set (const juce::String& id, float normalised);
    void process (const juce::AudioBuffer<float>& source, int start, int numFrames);
    const float* output (int channel) const noexcept { return buffer.getReadPointer (channel); }

    BrimwoldAudioProcessor processor;

private:
    int maxBlock;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// A test programme: a 1 kHz-ish sine stepping through levels from quiet to hot, with a little noise,
// so the leveler rests, grabs and lets go within a few seconds. Fixed seed, same on every run.
juce::AudioBuffer<float> programme (int numChannels, int numFrames);

// A steady sine, for listening to the shape of a transition.
juce::AudioBuffer<float> steadySine (int numChannels, int numFrames, float amplitude, double frequency);

// The index of the first frame where the two outputs differ in any bit, or -1.
int firstDifference (const float* a, const float* b, int numFrames);

// The processor's parameter values decoded from its saved state, by id.
std::map<juce::String, float> parameterValuesOf (const juce::MemoryBlock& state);
} // namespace lv2test
