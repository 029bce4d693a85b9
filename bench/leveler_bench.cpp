#include "BenchSignal.h"
#include "leveler/RealtimeDSP.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const std::vector<float> signal = makeBenchSignal (48000, rate);

    // Runs the chain over the signal in blocks, handing over controls per block as the processor does.
    template <typename ControlsForBlock>
    void runChain (benchmark::State& state, ControlsForBlock controlsForBlock)
    {
        brenn::RealtimeDSP dsp;
        dsp.prepare (rate, 2);
        const int frames = (int) signal.size() / 2;
        double in[2] {}, out[2] {};
        int block = 0;

        for (auto _ : state)
        {
            for (int start = 0; start < frames; start += blockSize, ++block)
            {
                dsp.setControls (controlsForBlock (block));
                for (int i = start; i < start + blockSize && i < frames; ++i)
                {
                    in[0] = signal[(size_t) i * 2];
                    in[1] = signal[(size_t) i * 2 + 1];
                    dsp.processSample (in, out);
                    benchmark::DoNotOptimize (out);
                }
            }
        }
        state.SetItemsProcessed (state.iterations() * frames);
        state.SetLabel ("items = stereo frames at 48 kHz");
    }
}

static void ChainDefaultControls (benchmark::State& state)
{
    runChain (state, [] (int) { return brenn::RealtimeControls {}; });
}

static void ChainHeavyLimiting (benchmark::State& state)
{
    brenn::RealtimeControls c;
    c.peakReduction = 1.0;
    c.limit = true;
    c.hfEmphasis = 0.3;
    runChain (state, [c] (int) { return c; });
}

static void ChainEmphasisMovingEveryBlock (benchmark::State& state)
{
    runChain (state, [] (int block)
    {
        brenn::RealtimeControls c;
        c.peakReduction = 0.7;
        c.hfEmphasis = 0.5 + 0.5 * std::sin (block * 0.1);
        return c;
    });
}

BENCHMARK (ChainDefaultControls);
BENCHMARK (ChainHeavyLimiting);
BENCHMARK (ChainEmphasisMovingEveryBlock);
