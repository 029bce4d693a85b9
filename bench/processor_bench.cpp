#include "BenchSignal.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
    constexpr double rate = 48000.0;

    void runProcessBlock (benchmark::State& state, float peakReduction, bool limit)
    {
        const int blockSize = (int) state.range (0);
        BrimwoldAudioProcessor processor;
        auto& tree = processor.getParameterTree();
        tree.getParameter (ParameterIDs::peakReduction)->setValueNotifyingHost (peakReduction);
        tree.getParameter (ParameterIDs::compLimit)->setValueNotifyingHost (limit ? 1.0f : 0.0f);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        const auto signal = makeBenchSignal (48000, rate);
        const int frames = (int) signal.size() / 2;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            for (int i = 0; i < blockSize; ++i, position = (position + 1) % frames)
            {
                buffer.setSample (0, i, signal[(size_t) position * 2]);
                buffer.setSample (1, i, signal[(size_t) position * 2 + 1]);
            }
            state.ResumeTiming();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
        state.SetLabel ("items = stereo frames at 48 kHz");
    }
}

static void ProcessBlockDefault (benchmark::State& state) { runProcessBlock (state, 0.36f, false); }
static void ProcessBlockHeavyLimiting (benchmark::State& state) { runProcessBlock (state, 1.0f, true); }

BENCHMARK (ProcessBlockDefault)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ProcessBlockHeavyLimiting)->Arg (32)->Arg (512)->Arg (4096);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
