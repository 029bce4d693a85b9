#pragma once

#include "processor/ParameterPorts.h"
#include "processor/lv2/FrameworkCleanup.h"
#include "processor/lv2/HostBypassFade.h"
#include "processor/lv2/Lv2Variants.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

class BrimwoldAudioProcessor;

namespace lv2entry
{
    // One plug-in instance as an LV2 host sees it: the processor behind control ports. Port values are
    // read at the start of every run and reach the processor through the parameters' own atomic
    // values, without the framework's listeners or locks; the listeners hear of them later, from a
    // thread that may take locks (the UI's idle call, or saving state).
    class Plugin
    {
    public:
        Plugin (const Variant& variant, double sampleRate, int maxBlock, const LV2_URID_Map* map);
        ~Plugin();

        void connect (uint32_t port, void* data) noexcept;
        void activate();
        void run (uint32_t numFrames) noexcept;

        LV2_State_Status save (LV2_State_Store_Function store, LV2_State_Handle handle);
        LV2_State_Status restore (LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

        // Tells the processor's listeners (the card, the state tree) of every value the ports have
        // changed since the last call. Never on the audio thread.
        void announcePortChanges();

        // While the card holds a parameter (between the begin and end of a gesture) the host's port is
        // following the card, so the audio thread leaves that parameter alone.
        void setHeldByCard (int parameterIndex, bool held) noexcept;

        BrimwoldAudioProcessor& getProcessor() noexcept { return *processor; }
        const PortLayout& getLayout() const noexcept { return layout; }
        const std::vector<ParameterPort>& getPorts() const noexcept { return parameterPorts; }

        // What a host that names no block bound gets; its longer runs are processed in parts this long.
        static constexpr int defaultMaxBlock = 4096;

    private:
        juce::SharedResourcePointer<FrameworkCleanup> frameworkCleanup;   // first: it goes last

        // The framework's message manager exists before the processor starts its parameter tree's
        // timer thread, which polls for it, and outlives it: created later by a card, or deleted when
        // a card closes, it would change under that thread's feet. Nothing dispatches its messages
        // until a card opens; no thread of ours runs meanwhile.
        juce::ScopedJuceInitialiser_GUI framework;

        void readControlPorts() noexcept;
        static bool sameRecordedValue (float portValue, float recorded) noexcept;
        float savedValue (const juce::XmlElement& state, uint32_t index) const;
        void processPart (float* const* outputs, const float* const* inputs, int numFrames, bool fading) noexcept;
        bool copyKey (uint32_t offset, int numFrames) noexcept;
        void passDry (float* const* outputs, const float* const* inputs, int numFrames) noexcept;
        float partPeak (float* const* outputs, int numFrames) const noexcept;
        void writeEmptySequence() noexcept;

        std::unique_ptr<BrimwoldAudioProcessor> processor;
        const Variant& variant;
        const PortLayout layout;
        std::vector<ParameterPort> parameterPorts;
        juce::Array<juce::AudioProcessorParameter*> parameters;
        double sampleRate;
        int maxBlock;

        LV2_URID atomSequence = 0, atomString = 0, stateKeyUrid = 0, portValuesKeyUrid = 0;

        std::vector<const float*> audioInPorts;
        std::vector<float*> audioOutPorts;
        std::vector<const float*> keyInPorts;
        std::vector<const float*> parameterInPorts;
        // Per parameter, written by the audio thread and read when saving; then what a restored state
        // recorded, and what the port held when it was restored.
        std::unique_ptr<std::atomic<float>[]> lastPortValue;     // what each port held at the last run
        std::unique_ptr<std::atomic<float>[]> sourcePortValue;   // the port value behind the processor's value
        std::vector<float> restoredPortValue;
        std::vector<float> portValueAtRestore;
        LV2_Atom_Sequence* controlOutPort = nullptr;
        float* latencyPort = nullptr;
        const float* freeWheelingPort = nullptr;
        const float* enabledPort = nullptr;
        float* gainReductionPort = nullptr;
        float* outputLevelPort = nullptr;

        juce::AudioBuffer<float> dry;       // the input kept for the host bypass's crossfade
        std::vector<float> silence;         // stands in for an input port the host left unconnected
        juce::AudioBuffer<float> spareOutput; // ... and for an unconnected output
        juce::AudioBuffer<float> key;         // the key's inputs, after the outputs in the processor's buffer
        juce::MidiBuffer noMidi;
        HostBypassFade hostBypass;
        bool freeWheeling = false;

        std::atomic<uint32_t> changedByPorts { 0 };
        std::atomic<uint32_t> heldByCard { 0 };
        std::atomic<bool> restoredValuesPending { false };

        JUCE_DECLARE_NON_COPYABLE (Plugin)
    };
}
