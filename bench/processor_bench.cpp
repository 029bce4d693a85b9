#include "BenchSignal.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdint>
#include <vector>
#include <juce_events/juce_events.h>

namespace
{
    constexpr double rate = 48000.0;

    // processBlock as a host calls it, block after block of the bench signal; the block size is the
    // benchmark's argument. Copying each block in from the signal is timed too (two memcpy).
    void runProcessBlock (benchmark::State& state, float peakReduction, bool limit, bool outputMeter = false)
    {
        const int blockSize = (int) state.range (0);
        BrimwoldAudioProcessor processor;
        auto& tree = processor.getParameterTree();
        tree.getParameter (ParameterIDs::peakReduction)->setValueNotifyingHost (peakReduction);
        tree.getParameter (ParameterIDs::compLimit)->setValueNotifyingHost (limit ? 1.0f : 0.0f);
        if (outputMeter)   // the meter then measures every output sample as well
            tree.getParameter (ParameterIDs::meter)->setValueNotifyingHost (1.0f);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        const auto signal = makeBenchSignal (48000, rate);
        const int frames = (int) signal.size() / 2;
        std::vector<float> left ((size_t) frames), right ((size_t) frames);
        for (int i = 0; i < frames; ++i)
        {
            left[(size_t) i] = signal[(size_t) i * 2];
            right[(size_t) i] = signal[(size_t) i * 2 + 1];
        }

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        std::int64_t processed = 0;

        for (auto _ : state)
        {
            const int n = std::min (blockSize, frames - position);
            buffer.setSize (2, n, false, false, true);
            buffer.copyFrom (0, 0, left.data() + position, n);
            buffer.copyFrom (1, 0, right.data() + position, n);
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            processed += n;
            position = position + n == frames ? 0 : position + n;
        }
        state.SetItemsProcessed (processed);
        state.SetLabel ("items = stereo frames at 48 kHz");
    }
}

static void ProcessBlockDefault (benchmark::State& state) { runProcessBlock (state, 0.36f, false); }
static void ProcessBlockPeakReduction7 (benchmark::State& state) { runProcessBlock (state, 0.7f, false); }
static void ProcessBlockHeavyLimiting (benchmark::State& state) { runProcessBlock (state, 1.0f, true); }
static void ProcessBlockOutputMeter (benchmark::State& state) { runProcessBlock (state, 0.36f, false, true); }

BENCHMARK (ProcessBlockDefault)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockPeakReduction7)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockHeavyLimiting)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockOutputMeter)->Arg (32)->Arg (512)->Arg (4096);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
