#include "BenchSignal.h"
#include "leveler/RealtimeDSP.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
    constexpr double rate = 48000.0;
    const std::vector<float> signal = makeBenchSignal (48000, rate);

    brenn::RealtimeControls heavyLimiting()
    {
        brenn::RealtimeControls c;
        c.peakReduction = 1.0;
        c.limit = true;
        c.hfEmphasis = 0.3;
        return c;
    }

    brenn::RealtimeControls peakReduction (double p)
    {
        brenn::RealtimeControls c;
        c.peakReduction = p;
        return c;
    }

    // The chain as the plug-in runs it: whole float channels in place, block by block, with the
    // controls handed over at the start of every block. The block size is the benchmark's argument.
    // Copying each block in from the signal is timed too; it is a memcpy of the block.
    std::string labelFor (const brenn::RealtimeDSP& dsp)
    {
        return std::string ("items = stereo frames at 48 kHz, engine ") + dsp.getEngineCopy().name;
    }

    // A key is the bench signal half a second on, so it swells while the main input falls.
    template <typename ControlsForBlock>
    void runBlocks (benchmark::State& state, ControlsForBlock controlsForBlock,
                    const brenn::engine::EngineCopy& copy = brenn::engine::chosenEngineCopy(), int numKeyChannels = 0)
    {
        const int blockSize = (int) state.range (0);
        const auto signalChannels = makeBenchChannels (48000, rate);
        BenchBlocks blocks { signalChannels.frames() };
        const auto keySignal = makeBenchChannels (48000 + 24000, rate);
        const float* keyChannels[2] { keySignal.left.data() + 24000, keySignal.right.data() + 24000 };

        brenn::RealtimeDSP dsp;
        dsp.useEngineCopy (copy);
        dsp.prepare (rate, 2);
        std::vector<float> blockLeft ((size_t) blockSize), blockRight ((size_t) blockSize);
        float* channels[2] { blockLeft.data(), blockRight.data() };
        int block = 0;
        std::int64_t processed = 0;

        for (auto _ : state)
        {
            const int n = blocks.length (blockSize);
            std::memcpy (blockLeft.data(), signalChannels.left.data() + blocks.position, (size_t) n * sizeof (float));
            std::memcpy (blockRight.data(), signalChannels.right.data() + blocks.position, (size_t) n * sizeof (float));
            dsp.setControls (controlsForBlock (block++));
            const float* key[2] { keyChannels[0] + blocks.position, keyChannels[1] + blocks.position };
            dsp.process (channels, n, numKeyChannels > 0 ? key : nullptr, numKeyChannels);
            benchmark::DoNotOptimize (blockLeft.data());
            processed += n;
            blocks.advance (n);
        }
        state.SetItemsProcessed (processed);
        state.SetLabel (labelFor (dsp));
    }

    // One frame at a time through processSample, the chain's single-frame entry.
    void runFrames (benchmark::State& state, const brenn::RealtimeControls& controls)
    {
        brenn::RealtimeDSP dsp;
        dsp.prepare (rate, 2);
        dsp.setControls (controls);
        const int frames = (int) signal.size() / 2;
        double in[2] {}, out[2] {};

        for (auto _ : state)
        {
            for (int i = 0; i < frames; ++i)
            {
                in[0] = signal[(size_t) i * 2];
                in[1] = signal[(size_t) i * 2 + 1];
                dsp.processSample (in, out);
                benchmark::DoNotOptimize (out);
            }
        }
        state.SetItemsProcessed (state.iterations() * frames);
        state.SetLabel (labelFor (dsp));
    }
}

static void ChainDefaultControls (benchmark::State& state)
{
    runBlocks (state, [] (int) { return brenn::RealtimeControls {}; });
}

static void ChainPeakReduction7 (benchmark::State& state)
{
    runBlocks (state, [] (int) { return peakReduction (0.7); });
}

static void ChainHeavyLimiting (benchmark::State& state)
{
    runBlocks (state, [] (int) { return heavyLimiting(); });
}

// Peak reduction at 2: the cell rests and the level is not needed.
static void ChainBelowThreshold (benchmark::State& state)
{
    runBlocks (state, [] (int) { return peakReduction (0.2); });
}

// Controls that never settle: the smoothers and the emphasis design work on every block.
static void ChainEmphasisMovingEveryBlock (benchmark::State& state)
{
    runBlocks (state, [] (int block)
    {
        auto c = peakReduction (0.7);
        c.hfEmphasis = 0.5 + 0.5 * std::sin (block * 0.1);
        return c;
    });
}

// The detector's options beside the defaults, each on its own, at peak reduction 7.
static void ChainDetectorHighPass (benchmark::State& state)
{
    runBlocks (state, [] (int)
    {
        auto c = peakReduction (0.7);
        c.detectorHighPassHz = 120.0;
        return c;
    });
}

static void ChainDualMono (benchmark::State& state)
{
    runBlocks (state, [] (int)
    {
        auto c = peakReduction (0.7);
        c.dualMono = true;
        return c;
    });
}

static void ChainStereoKey (benchmark::State& state)
{
    runBlocks (state, [] (int) { return peakReduction (0.7); }, brenn::engine::chosenEngineCopy(), 2);
}

static void ChainKeyListen (benchmark::State& state)
{
    runBlocks (state, [] (int)
    {
        auto c = peakReduction (0.7);
        c.keyListen = true;
        c.detectorHighPassHz = 120.0;
        return c;
    }, brenn::engine::chosenEngineCopy(), 2);
}

// All of them at once: a stereo key, high-passed, unlinked channels.
static void ChainAllDetectorOptions (benchmark::State& state)
{
    runBlocks (state, [] (int)
    {
        auto c = peakReduction (0.7);
        c.detectorHighPassHz = 120.0;
        c.dualMono = true;
        return c;
    }, brenn::engine::chosenEngineCopy(), 2);
}

static void ChainFrameByFrameDefaults (benchmark::State& state) { runFrames (state, {}); }
static void ChainFrameByFramePeakReduction7 (benchmark::State& state) { runFrames (state, peakReduction (0.7)); }

BENCHMARK (ChainDefaultControls)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ChainPeakReduction7)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ChainHeavyLimiting)->Arg (32)->Arg (512)->Arg (4096);
BENCHMARK (ChainBelowThreshold)->Arg (512);
BENCHMARK (ChainEmphasisMovingEveryBlock)->Arg (512);
BENCHMARK (ChainDetectorHighPass)->Arg (512);
BENCHMARK (ChainDualMono)->Arg (512);
BENCHMARK (ChainStereoKey)->Arg (512);
BENCHMARK (ChainKeyListen)->Arg (512);
BENCHMARK (ChainAllDetectorOptions)->Arg (512);
BENCHMARK (ChainFrameByFrameDefaults);
BENCHMARK (ChainFrameByFramePeakReduction7);

// The same chain on every compiled copy of the engine this processor runs; the ones above use the copy
// chosen for it.
static const bool everyCopyRegistered = []
{
    for (const auto& copy : brenn::engine::engineCopies())
        if (copy.runsHere())
            benchmark::RegisterBenchmark ((std::string ("ChainPeakReduction7OnCopy/") + copy.name).c_str(),
                                          [&copy] (benchmark::State& state)
                                          { runBlocks (state, [] (int) { return peakReduction (0.7); }, copy); })
                ->Arg (512);
    return true;
}();
