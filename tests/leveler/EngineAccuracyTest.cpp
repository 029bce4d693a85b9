/*
 * Runs each compiled engine copy in lockstep with LevelerModel and checks per-frame gain and
 * output against fixed tolerances. The parameterised suite is instantiated once per entry of
 * engineCopies(); SetUp skips copies this processor cannot run, and preparedEngine returns a
 * RealtimeDSP pinned to the copy and prepared. Test material comes from makeSignal and makeKey.
 * Per-block controls and key width come from controlsFor and keyChannelsFor, which are pure
 * functions of the setting and the block number, so engine and model always receive identical
 * controls. Further tests check block processing against frame processing exactly, a mono chain
 * against the model, and which copy a new chain picks.
 */
#include "leveler/RealtimeDSP.h"
#include "leveler/model/LevelerModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The engine takes shortcuts for speed (approximated exp and log, work hoisted out of the frame loop,
// both channels at once, several frames at once). Here every compiled copy of it runs side by side with
// the model on the same material and must give the same gain to within a millionth of a dB on every
// frame, the same output to within -120 dBFS, and exactly the input while bypassed.
namespace
{
    constexpr double pi = 3.141592653589793;
    // This tolerance is in dB and applies to every frame separately, not on average.
    constexpr double maxGainDifferenceDb = 1.0e-6;
    constexpr double maxOutputDifference = 1.0e-6;   // -120 dBFS

    // A small deterministic noise source, so every run sees the same material.
    struct Noise
    {
        std::uint32_t seed;
        double next()
        {
            // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every
            // platform.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits are scaled to [0, 1) by 2^24 and then mapped to [-1, 1).
            return (seed >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0;
        }
    };

    enum class Material { music, sweep, bursts, silence, loud, quietNoise };

    struct SignalRow
    {
        const char* name;
        Material material;
        // The frame count is seconds × rate, truncated; music at 44.1 kHz gives 88200 frames.
        double seconds;
    };

    // Stereo test material as two planar channels.
    std::vector<double> makeSignal (Material material, int frames, double rate, int channel)
    {
        std::vector<double> x ((size_t) frames);
        // Seeds differ per channel. makeKey passes channels 2 and 3, so the key's noise differs
        // from the main channels'.
        Noise noise { 777u + (std::uint32_t) channel * 31u };
        // The one-pole low-pass state carries across frames, so the noise depends on every earlier
        // frame, and a signal must be built whole from frame 0.
        double pink = 0.0;

        for (int i = 0; i < frames; ++i)
        {
            const double t = i / rate;
            double v = 0.0;
            switch (material)
            {
                case Material::music:
                {
                    // A bass line, a chord with slow swells, drum-like hits of filtered noise every 250 ms
                    // and a level that moves by 30 dB over a few seconds.
                    pink = 0.97 * pink + 0.03 * noise.next();
                    // Time since the last quarter-second beat; each hit decays to 1/e in 25 ms.
                    const double beat = std::fmod (t, 0.25);
                    const double hit = std::exp (-beat * 40.0) * (channel == 0 ? 1.0 : 0.7);
                    const double swell = std::pow (10.0, -1.5 * (0.5 + 0.5 * std::sin (2.0 * pi * 0.4 * t)));
                    v = 0.4 * std::sin (2.0 * pi * 55.0 * t) * (0.6 + 0.4 * std::sin (2.0 * pi * 2.0 * t))
                        + swell * (0.3 * std::sin (2.0 * pi * 220.0 * t) + 0.2 * std::sin (2.0 * pi * 277.2 * t + channel)
                                   + 0.15 * std::sin (2.0 * pi * 3300.0 * t))
                        + 3.0 * hit * pink;
                    break;
                }
                case Material::sweep:
                {
                    // Logarithmic sweep 20 Hz to 20 kHz (below Nyquist at every rate used), -6 dBFS.
                    const double f0 = 20.0, f1 = std::min (20000.0, 0.45 * rate), duration = frames / rate;
                    // The phase integrates f0·exp(k·t/duration), so the instantaneous frequency
                    // runs from f0 at t = 0 to f1 at the end. At 44.1 kHz, f1 = min(20000, 19845)
                    // = 19845 Hz.
                    const double k = std::log (f1 / f0);
                    v = 0.5 * std::sin (2.0 * pi * f0 * duration / k * (std::exp (k * t / duration) - 1.0));
                    break;
                }
                case Material::bursts:
                {
                    // 1 kHz bursts at rising levels with silence in between: hard attacks and full releases.
                    const double period = 0.12;
                    // Burst levels step by 8 dB from -40 dBFS up to +8 dBFS, past full scale at
                    // index 6, then repeat.
                    const int index = (int) (t / period);
                    // Each burst is on for the first 30 ms of its 120 ms period.
                    const bool on = std::fmod (t, period) < 0.03;
                    v = on ? std::pow (10.0, (-40.0 + 8.0 * (index % 7)) / 20.0) * std::sin (2.0 * pi * 1000.0 * t) : 0.0;
                    break;
                }
                case Material::silence:
                    v = 0.0;
                    break;
                case Material::loud:
                    // Noise far above full scale, as a badly gained track would arrive.
                    v = 8.0 * noise.next();
                    break;
                case Material::quietNoise:
                    // Noise near the detector's rest threshold.
                    v = 1.0e-11 * noise.next();
                    break;
            }
            x[(size_t) i] = v;
        }
        return x;
    }

    // Rows are filled positionally in this field order. A row must list every field up to the last
    // one it changes, so reordering or inserting a field shifts every row of the tables below.
    struct SettingRow
    {
        const char* name;
        double peakReduction;
        bool limit;
        double hfEmphasis;
        double mix = 1.0;
        double gain = 0.49615478515625;
        bool automate = false;   // controls move every block, bypass toggles now and then

        // The detector's options.
        double detectorHighPassHz = 0.0;
        bool dualMono = false;
        bool keyListen = false;
        int keyChannels = 0;            // 0: the detector hears the main input
        bool automateOptions = false;   // the options switch every few blocks, the key comes and goes
    };

    // A pure function of the row and the block index. Calling it again, as the bypass check does
    // for each frame, returns exactly the controls that were set.
    brenn::RealtimeControls controlsFor (const SettingRow& row, int block)
    {
        brenn::RealtimeControls c;
        c.peakReduction = row.peakReduction;
        c.limit = row.limit;
        c.hfEmphasis = row.hfEmphasis;
        c.mix = row.mix;
        c.gain = row.gain;
        c.detectorHighPassHz = row.detectorHighPassHz;
        c.dualMono = row.dualMono;
        c.keyListen = row.keyListen;
        if (row.automate)
        {
            // Each automated control follows its own period, so their combinations keep changing.
            // Bypass is on at blocks 5, 28, 51 and so on.
            c.peakReduction = 0.5 + 0.5 * std::sin (block * 0.05);
            c.hfEmphasis = (block / 7) % 3 == 0 ? 1.0 : 0.5 + 0.5 * std::sin (block * 0.13);   // 1: no emphasis
            c.mix = 0.5 + 0.5 * std::cos (block * 0.07);
            c.gain = 0.5 + 0.5 * std::sin (block * 0.021);
            // The limiter switches state every 17 blocks.
            c.limit = (block / 17) % 2 == 1;
            c.bypassed = block % 23 == 5;
        }
        if (row.automateOptions)
        {
            const double corners[] { 0.0, 60.0, 200.0, 0.0, 150.0 };
            // Each corner is held for 5 blocks, cycling through off, 60, 200, off, 150 Hz every 25
            // blocks.
            c.detectorHighPassHz = corners[(block / 5) % 5];
            c.dualMono = (block / 11) % 2 == 1;
            // Unlinked toggles every 11 blocks; listening is on for blocks 39 to 51 of every 52.
            c.keyListen = (block / 13) % 4 == 3;
        }
        return c;
    }

    int keyChannelsFor (const SettingRow& row, int block)
    {
        // Under option automation the key cycles through none, mono and stereo, holding each for 7
        // blocks.
        return row.automateOptions ? (block / 7) % 3 : row.keyChannels;
    }

    // The key: music of its own, whatever the main material.
    std::vector<double> makeKey (int frames, double rate, int channel)
    {
        // Channels 2 and 3 give the key noise seeds and phases unlike the main material's, even
        // when both are music.
        return makeSignal (Material::music, frames, rate, 2 + channel);
    }

    struct Worst
    {
        double gainDb = 0.0;
        double output = 0.0;
    };

    // Each test runs once per compiled copy of the engine; a copy the processor cannot run is skipped.
    struct EngineAccuracy : ::testing::TestWithParam<const brenn::engine::EngineCopy*>
    {
        // Bound to the suite's parameter when the fixture is constructed, before SetUp runs.
        const brenn::engine::EngineCopy& copy = *GetParam();

        void SetUp() override
        {
            if (! copy.runsHere())
                GTEST_SKIP() << "this processor cannot run the " << copy.name << " copy";
        }

        // The copy is chosen before prepare, the order used throughout.
        brenn::RealtimeDSP preparedEngine (double rate, int channels) const
        {
            brenn::RealtimeDSP dsp;
            dsp.useEngineCopy (copy);
            dsp.prepare (rate, channels);
            return dsp;
        }
    };

    std::vector<const brenn::engine::EngineCopy*> allCopies()
    {
        std::vector<const brenn::engine::EngineCopy*> copies;
        for (const auto& copy : brenn::engine::engineCopies())
            copies.push_back (&copy);
        return copies;
    }

    // Test names may hold only letters, digits and underscores, so "x86-64-v3" becomes
    // "x86_64_v3".
    std::string copyName (const ::testing::TestParamInfo<const brenn::engine::EngineCopy*>& info)
    {
        std::string name = info.param->name;
        for (char& c : name)
            if (! std::isalnum ((unsigned char) c))
                c = '_';
        return name;
    }
}

namespace brenn::engine
{
    // How a failing or listed case names its copy.
    void PrintTo (const EngineCopy* copy, std::ostream* os) { *os << copy->name; }
}

INSTANTIATE_TEST_SUITE_P (EveryCopy, EngineAccuracy, ::testing::ValuesIn (allCopies()), copyName);

TEST_P (EngineAccuracy, MatchesTheModelOnEveryFrameForAllMaterialSettingsAndRates)
{
    const SignalRow signals[] {
        { "music", Material::music, 2.0 },
        { "sweep", Material::sweep, 1.0 },
        { "bursts", Material::bursts, 1.0 },
        { "silence", Material::silence, 0.3 },
        { "loud noise", Material::loud, 0.5 },
        { "quiet noise", Material::quietNoise, 0.3 },
    };

    const SettingRow settings[] {
        { "defaults", 0.36, false, 1.0 },
        { "compress 7, emphasis 100", 0.7, false, 0.0 },
        { "compress 10, emphasis 50", 1.0, false, 0.5 },
        { "compress 5, emphasis 37.5", 0.5, false, 0.625 },
        { "limit 3.6, emphasis 12.5", 0.36, true, 0.875 },
        { "limit 7, emphasis 75", 0.7, true, 0.25 },
        { "limit 10, emphasis 100, gain 10", 1.0, true, 0.0, 1.0, 1.0 },
        { "limit 8, emphasis 10, mix 30 %", 0.8, true, 0.9, 0.3 },
        { "peak reduction 2: cell at rest", 0.2, false, 0.3 },
        { "peak reduction exactly 3", 0.3, true, 1.0 },
        { "gain 0, mix 50 %", 0.8, false, 1.0, 0.5, 0.0 },
        { "automated controls and bypass", 0.5, false, 0.5, 1.0, 0.5, true },
        { "detector high-pass 60", 0.7, false, 1.0, 1.0, 0.49615478515625, false, 60.0 },
        { "detector high-pass 200, emphasis 50, limit", 0.8, true, 0.5, 1.0, 0.49615478515625, false, 200.0 },
        { "dual mono", 0.7, false, 1.0, 1.0, 0.49615478515625, false, 0.0, true },
        { "dual mono, mix 60 %, automated", 0.5, false, 0.5, 0.6, 0.5, true, 0.0, true },
        { "mono key", 0.7, false, 1.0, 1.0, 0.49615478515625, false, 0.0, false, false, 1 },
        { "stereo key, dual mono, high-pass 90", 0.7, false, 0.4, 1.0, 0.49615478515625, false, 90.0, true, false, 2 },
        { "key listen, high-pass 150, stereo key", 0.7, false, 1.0, 1.0, 0.49615478515625, false, 150.0, false, true, 2 },
        { "key listen, no key, no high-pass", 0.7, false, 1.0, 1.0, 0.49615478515625, false, 0.0, false, true },
        { "options and key switching", 0.6, false, 0.7, 1.0, 0.49615478515625, true, 0.0, false, false, 0, true },
    };

    // 192 kHz is included, so the sweep's cap of 0.45·rate reaches 20 kHz there.
    const double rates[] { 44100.0, 48000.0, 96000.0, 192000.0 };
    constexpr int blockSize = 256;

    Worst overall;
    for (double rate : rates)
    {
        for (const auto& signal : signals)
        {
            // Each material is built once per rate and shared by every setting.
            const int frames = (int) (signal.seconds * rate);
            const std::vector<double> input[2] { makeSignal (signal.material, frames, rate, 0),
                                                 makeSignal (signal.material, frames, rate, 1) };
            // The key is always built but reaches the chains only in blocks where keyChannels is
            // above 0.
            const std::vector<double> key[2] { makeKey (frames, rate, 0), makeKey (frames, rate, 1) };

            for (const auto& setting : settings)
            {
                // A fresh engine and model per setting, so each row starts from rest.
                brenn::RealtimeDSP engine = preparedEngine (rate, 2);
                brenn::LevelerModel model;
                model.prepare (rate, 2);

                Worst worst;
                int worstFrame = -1;
                bool bypassExact = true;

                for (int i = 0; i < frames; ++i)
                {
                    // Controls change on frame 0 and every 256th frame after, identically for both
                    // chains.
                    if (i % blockSize == 0)
                    {
                        const auto c = controlsFor (setting, i / blockSize);
                        engine.setControls (c);
                        model.setControls (c);
                    }

                    const double in[2] { input[0][(size_t) i], input[1][(size_t) i] };
                    const double keyFrame[2] { key[0][(size_t) i], key[1][(size_t) i] };
                    const int keyChannels = keyChannelsFor (setting, i / blockSize);
                    const double* keyIn = keyChannels > 0 ? keyFrame : nullptr;
                    double outEngine[2] {}, outModel[2] {};
                    engine.processSample (in, outEngine, keyIn, keyChannels);
                    model.processSample (in, outModel, keyIn, keyChannels);

                    const double gainDifference = std::abs (engine.getCellGainDb() - model.getCellGainDb());
                    const double outputDifference = std::max (std::abs (outEngine[0] - outModel[0]),
                                                              std::abs (outEngine[1] - outModel[1]));
                    // Records the latest frame at which either maximum grew, so a failure names a
                    // frame to inspect.
                    if (gainDifference > worst.gainDb || outputDifference > worst.output)
                        worstFrame = i;
                    worst.gainDb = std::max (worst.gainDb, gainDifference);
                    worst.output = std::max (worst.output, outputDifference);

                    // During bypass the engine's output must be the input bit for bit and its gain
                    // exactly 0, with no tolerance.
                    if (controlsFor (setting, i / blockSize).bypassed)
                        bypassExact = bypassExact && outEngine[0] == in[0] && outEngine[1] == in[1]
                                      && engine.getCellGainDb() == 0.0;
                }

                const auto row = ::testing::Message() << signal.name << ", " << setting.name << ", " << rate
                                                      << " Hz (worst at frame " << worstFrame << ")";
                EXPECT_LE (worst.gainDb, maxGainDifferenceDb) << row;
                EXPECT_LE (worst.output, maxOutputDifference) << row;
                EXPECT_TRUE (bypassExact) << row;

                overall.gainDb = std::max (overall.gainDb, worst.gainDb);
                overall.output = std::max (overall.output, worst.output);
            }
        }
    }

    // A run with no output difference at all prints -inf dBFS.
    std::printf ("%s engine against the model: worst gain difference %.3g dB, worst output difference %.1f dBFS\n",
                 copy.name, overall.gainDb, overall.output > 0.0 ? 20.0 * std::log10 (overall.output) : -std::numeric_limits<double>::infinity());
}

// The plug-in hands the chain whole blocks of float channels; processSample takes one frame of doubles.
// Both must give the same numbers: blocks of every awkward length, across the chain's internal runs,
// with controls moving and bypass switching between blocks.
TEST_P (EngineAccuracy, BlocksGiveExactlyWhatFrameByFrameGives)
{
    struct Row
    {
        const char* name;
        int channels;
        std::vector<int> blockSizes;   // used in turn
        bool detectorOptions = false;  // the options and the key switching as the blocks go
    };
    // Block sizes are used in turn and sit on either side of 64 and 128; the option rows also
    // switch the detector options and key width between blocks.
    const Row rows[] {
        { "stereo, odd and run-straddling blocks", 2, { 1, 7, 63, 64, 65, 127, 128, 129, 333 } },
        { "stereo, host-sized blocks", 2, { 32, 512, 4096 } },
        { "mono", 1, { 5, 64, 100, 512 } },
        { "stereo, detector options", 2, { 1, 7, 63, 64, 65, 127, 128, 129, 333, 512 }, true },
        { "mono, detector options", 1, { 5, 64, 100, 512 }, true },
    };

    constexpr double rate = 44100.0;
    const int frames = 60000;
    // Positionally this is mix 1.0, gain 0.5 and automation on.
    const SettingRow automated { "automated", 0.5, false, 0.5, 1.0, 0.5, true };
    SettingRow automatedOptions = automated;
    automatedOptions.automateOptions = true;

    for (const auto& row : rows)
    {
        // The same float samples, widened to double, feed byFrame, so both paths see identical
        // input.
        std::vector<float> audio[2], key[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            for (double x : makeSignal (Material::music, frames, rate, ch))
                audio[ch].push_back ((float) x);
            for (double x : makeKey (frames, rate, ch))
                key[ch].push_back ((float) x);
        }
        const SettingRow& setting = row.detectorOptions ? automatedOptions : automated;

        brenn::RealtimeDSP byBlock = preparedEngine (rate, row.channels);
        brenn::RealtimeDSP byFrame = preparedEngine (rate, row.channels);

        int start = 0, block = 0;
        while (start < frames)
        {
            // The sizes repeat in turn, and the last block is cut to the frames left.
            const int n = std::min (row.blockSizes[(size_t) block % row.blockSizes.size()], frames - start);
            // Automation is indexed by block number rather than frame, so with uneven block sizes
            // the controls change at uneven frame positions.
            const auto c = controlsFor (setting, block);
            const int keyChannels = keyChannelsFor (setting, block);
            byBlock.setControls (c);
            byFrame.setControls (c);

            // process writes floats, so each double output is rounded to float before the exact
            // comparison.
            std::vector<float> expected[2];
            for (int i = start; i < start + n; ++i)
            {
                const double in[2] { audio[0][(size_t) i], audio[1][(size_t) i] };
                const double keyFrame[2] { key[0][(size_t) i], key[1][(size_t) i] };
                double out[2] {};
                byFrame.processSample (in, out, keyChannels > 0 ? keyFrame : nullptr, keyChannels);
                for (int ch = 0; ch < row.channels; ++ch)
                    expected[ch].push_back ((float) out[ch]);
            }

            // byFrame has already read these frames before process overwrites them in place.
            float* channels[2] { audio[0].data() + start, audio[1].data() + start };
            const float* keyBlock[2] { key[0].data() + start, key[1].data() + start };
            byBlock.process (channels, n, keyChannels > 0 ? keyBlock : nullptr, keyChannels);

            for (int ch = 0; ch < row.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (audio[ch][(size_t) (start + i)], expected[ch][(size_t) i])
                        << row.name << ", channel " << ch << ", frame " << start + i << ", block " << block;
            // The gain must also match exactly at each block boundary.
            ASSERT_EQ (byBlock.getCellGainDb(), byFrame.getCellGainDb()) << row.name << ", block " << block;

            start += n;
            ++block;
        }
    }
}

TEST_P (EngineAccuracy, MonoMatchesTheModel)
{
    struct Row
    {
        const char* name;
        bool limit;
        int keyChannels;
        double detectorHighPassHz = 0.0;
        bool keyListen = false;
        bool dualMono = false;   // has no second channel to unlink: the chain stays linked
    };
    // The rows cover both modes, a mono key, a stereo key, listening, and unlinked on a single
    // channel.
    const Row rows[] {
        { "compress", false, 0 },
        { "limit", true, 0 },
        { "mono key, high-pass 120", false, 1, 120.0 },
        { "stereo key, linked by maximum", true, 2 },
        { "stereo key listened to, high-pass 60", false, 2, 60.0, true },
        { "dual mono, high-pass 200", false, 0, 200.0, false, true },
    };

    constexpr double rate = 48000.0;
    const int frames = 48000;
    const auto input = makeSignal (Material::music, frames, rate, 0);
    const std::vector<double> key[2] { makeKey (frames, rate, 0), makeKey (frames, rate, 1) };

    for (const auto& row : rows)
    {
        brenn::RealtimeDSP engine = preparedEngine (rate, 1);
        brenn::LevelerModel model;
        model.prepare (rate, 1);
        brenn::RealtimeControls c;
        c.peakReduction = 0.8;
        c.limit = row.limit;
        c.hfEmphasis = 0.4;
        c.detectorHighPassHz = row.detectorHighPassHz;
        c.keyListen = row.keyListen;
        c.dualMono = row.dualMono;
        engine.setControls (c);
        model.setControls (c);

        for (int i = 0; i < frames; ++i)
        {
            // The key leaves for the last quarter: the chain goes back to hearing its input.
            const double in[2] { input[(size_t) i], 0.0 };
            const double keyFrame[2] { key[0][(size_t) i], key[1][(size_t) i] };
            // With 48000 frames the key leaves at frame 36000; keyChannels is still passed, but
            // with nullptr.
            const bool keyed = row.keyChannels > 0 && i < frames * 3 / 4;
            double outEngine[2] {}, outModel[2] {};
            engine.processSample (in, outEngine, keyed ? keyFrame : nullptr, row.keyChannels);
            model.processSample (in, outModel, keyed ? keyFrame : nullptr, row.keyChannels);
            // ASSERT stops at the first bad frame rather than flooding the log.
            ASSERT_NEAR (engine.getCellGainDb(), model.getCellGainDb(), maxGainDifferenceDb) << row.name << ", frame " << i;
            ASSERT_NEAR (outEngine[0], outModel[0], maxOutputDifference) << row.name << ", frame " << i;
            // out[1] must keep its 0.0 initial value.
            ASSERT_EQ (outEngine[1], 0.0) << row.name << ": a mono chain writes one channel";
        }
        // The chain must level by the end, so agreement is not just agreement at unity gain.
        EXPECT_LT (engine.getCellGainDb(), -1.0) << row.name;
    }
}

// The chain runs the widest copy the processor can run, and a fresh chain starts on it.
TEST (EngineCopies, TheChosenCopyIsTheWidestThisProcessorRuns)
{
    // The loop keeps the last runnable copy in list order, and the test takes that one as the
    // widest.
    const brenn::engine::EngineCopy* widest = nullptr;
    for (const auto& copy : brenn::engine::engineCopies())
        if (copy.runsHere())
            widest = &copy;

    ASSERT_NE (widest, nullptr) << "some copy must run on any processor";
    // The first copy in the list must run on any processor.
    EXPECT_TRUE (brenn::engine::engineCopies().begin()->runsHere()) << "the plainest copy runs everywhere";
    EXPECT_EQ (&brenn::engine::chosenEngineCopy(), widest) << "chosen: " << brenn::engine::chosenEngineCopy().name;
    // A default-constructed chain must start on the chosen copy without a useEngineCopy call.
    EXPECT_EQ (&brenn::RealtimeDSP().getEngineCopy(), widest);
}
