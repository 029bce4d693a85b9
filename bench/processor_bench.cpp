/*
 * Times the plug-in's processBlock over the stereo bench signal at block sizes of 32, 512 and 4096
 * frames. Each benchmark fixes a set of parameter values and a key setting, and runProcessBlock
 * sets up one processor with them and then feeds it block after block. Each timed block is the
 * copy in of its channels followed by processBlock. Items counted are stereo frames, so results at
 * different block sizes can be compared per frame.
 */
#include "BenchSignal.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <cstdint>

namespace
{
    constexpr double rate = 48000.0;

    // processBlock as a host calls it, block after block of the bench signal; the block size is the
    // benchmark's argument. Copying each block in from the signal is timed too (two memcpy).
    enum class Key { none, busOnInternal, external };

    // peakReduction is a normalised parameter value, since it goes straight to
    // setValueNotifyingHost.
    void runProcessBlock (benchmark::State& state, float peakReduction, bool limit, bool outputMeter = false,
                          Key key = Key::none)
    {
        const int blockSize = (int) state.range (0);
        BrimwoldAudioProcessor processor;
        auto& tree = processor.getParameterTree();
        // The key bus on carries a stereo key after the main pair: the bench signal's channels swapped.
        const int keyChannels = key == Key::none ? 0 : 2;
        // The layout is changed before prepareToPlay, so the processor is prepared with the key
        // bus already on.
        if (key != Key::none)
            processor.setBusesLayout (BrimwoldAudioProcessor::layoutOf (juce::AudioChannelSet::stereo(),
                                                                        juce::AudioChannelSet::stereo()));
        // busOnInternal turns the bus on but leaves the key parameter as it is; external also sets
        // it to 1.
        if (key == Key::external)
            tree.getParameter (ParameterIDs::key)->setValueNotifyingHost (1.0f);
        tree.getParameter (ParameterIDs::peakReduction)->setValueNotifyingHost (peakReduction);
        tree.getParameter (ParameterIDs::compLimit)->setValueNotifyingHost (limit ? 1.0f : 0.0f);
        if (outputMeter)   // the meter then measures every output sample as well
            tree.getParameter (ParameterIDs::meter)->setValueNotifyingHost (1.0f);
        // blockSize is the largest block the processor is told to expect; a wrapped final block is
        // shorter, never longer.
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        const auto signal = makeBenchChannels (48000, rate);
        BenchBlocks blocks { signal.frames() };

        // Allocated at the full block size, so the setSize below, which avoids reallocating, only
        // shrinks and regrows the view within it.
        juce::AudioBuffer<float> buffer (2 + keyChannels, blockSize);
        juce::MidiBuffer midi;
        std::int64_t processed = 0;

        for (auto _ : state)
        {
            // With 4096, eleven blocks cover 45056 frames, the twelfth is 2944 long, and the next
            // starts again at 0.
            const int n = blocks.length (blockSize);
            buffer.setSize (2 + keyChannels, n, false, false, true);
            buffer.copyFrom (0, 0, signal.left.data() + blocks.position, n);
            buffer.copyFrom (1, 0, signal.right.data() + blocks.position, n);
            if (keyChannels > 0)
            {
                // The key is the main signal with left and right swapped.
                buffer.copyFrom (2, 0, signal.right.data() + blocks.position, n);
                buffer.copyFrom (3, 0, signal.left.data() + blocks.position, n);
            }
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            // Frames actually processed, so short wrap-around blocks are not counted as full ones.
            processed += n;
            blocks.advance (n);
        }
        state.SetItemsProcessed (processed);
        state.SetLabel ("items = stereo frames at 48 kHz");
    }
}

static void ProcessBlockDefault (benchmark::State& state) { runProcessBlock (state, 0.36f, false); }
static void ProcessBlockPeakReduction7 (benchmark::State& state) { runProcessBlock (state, 0.7f, false); }
static void ProcessBlockHeavyLimiting (benchmark::State& state) { runProcessBlock (state, 1.0f, true); }
static void ProcessBlockOutputMeter (benchmark::State& state) { runProcessBlock (state, 0.36f, false, true); }
static void ProcessBlockKeyBusOnInternal (benchmark::State& state) { runProcessBlock (state, 0.36f, false, false, Key::busOnInternal); }
static void ProcessBlockKeyExternal (benchmark::State& state) { runProcessBlock (state, 0.36f, false, false, Key::external); }

BENCHMARK (ProcessBlockDefault)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockPeakReduction7)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockHeavyLimiting)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockOutputMeter)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockKeyBusOnInternal)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockKeyExternal)->Arg (32)->Arg (512)->Arg (4096);
