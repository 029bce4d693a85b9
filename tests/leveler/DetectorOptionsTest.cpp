/*
 * Checks what each detector option does to RealtimeDSP, and where it matters to LevelerModel: the
 * high-pass, unlinked channels, the key, and listening to the detector. Signals are functions of
 * frame and channel. run drives an already prepared chain one frame at a time through
 * processSample and records each frame's outputs and getCellGainDb in a Take. prepareAndRun builds
 * a fresh chain, prepares it and then sets controls. Most tests run the same material twice with
 * one thing changed, then use sameBits where the change must make no difference and dB bounds
 * where it must.
 */
#include "leveler/DetectorOptions.h"
#include "leveler/RealtimeDSP.h"
#include "leveler/model/LevelerModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

// The detector's options: its high-pass, unlinked channels, the key and listening to what it hears.
// How closely the engine follows the model with them is EngineAccuracyTest's; here is what they do.
namespace
{
    constexpr double pi = 3.141592653589793;

    // A sample of a signal: frame i, channel ch.
    using Signal = std::function<double (int i, int ch)>;

    // The same value is returned in every channel, and frame 0 is exactly 0.
    Signal sine (double peak, double hz, double rate)
    {
        return [=] (int i, int) { return peak * std::sin (2.0 * pi * hz * i / rate); };
    }

    // This is the default key. run still evaluates it every frame to fill keyFrame, but it hands
    // it on only when keyChannels is above 0.
    Signal silence()
    {
        return [] (int, int) { return 0.0; };
    }

    // Noise in bursts whose level swings by 30 dB, different in each channel.
    Signal program (double rate)
    {
        // The noise is a stateless hash of frame and channel, not a running generator, so a test
        // may ask for any frame again and in any order and get the same sample. The KeyListen test
        // relies on this when it recomputes main and key for its expected values.
        return [rate] (int i, int ch)
        {
            std::uint32_t h = (std::uint32_t) i * 2654435761u + (std::uint32_t) ch * 40503u + 17u;
            h ^= h >> 15;
            h *= 2246822519u;
            h ^= h >> 13;
            // (h >> 8) keeps 24 bits. Dividing by 16777216 (2^24) gives [0, 1), which is then
            // mapped to [-1, 1).
            const double noise = (h >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0;
            const double t = i / rate;
            // The exponent runs between 0 and -1.5, so the level swings between 1 and about
            // 0.0316, 30 dB, at 1.3 Hz.
            const double swell = std::pow (10.0, -1.5 * (0.5 + 0.5 * std::sin (2.0 * pi * 1.3 * t)));
            // The channel changes both the noise (through the hash) and the tone's phase, so
            // unlinked detectors hear different material.
            return swell * (0.6 * noise + 0.3 * std::sin (2.0 * pi * 110.0 * t + ch));
        };
    }

    // Each frame's outputs and gain change.
    struct Take
    {
        // There is one vector per channel; a mono run fills only out[0].
        std::vector<double> out[2];
        // Gain is read once per frame, after that frame is processed.
        std::vector<double> gainDb;
    };

    // Runs a prepared chain (the engine or the model) over frames of main, the detector hearing key when
    // keyChannels is above 0.
    template <typename Chain>
    Take run (Chain& chain, int channels, int frames, const Signal& main, int keyChannels = 0, const Signal& key = silence())
    {
        Take take;
        for (int i = 0; i < frames; ++i)
        {
            // For a mono chain the second input slot is 0.0, and out[1] is neither recorded nor
            // compared.
            const double in[2] { main (i, 0), channels == 2 ? main (i, 1) : 0.0 };
            const double keyFrame[2] { key (i, 0), key (i, 1) };
            double out[2] {};
            // Without a key the chain gets nullptr and hears main; keyChannels says how many of
            // keyFrame's two slots it reads.
            chain.processSample (in, out, keyChannels > 0 ? keyFrame : nullptr, keyChannels);
            for (int ch = 0; ch < channels; ++ch)
                take.out[ch].push_back (out[ch]);
            take.gainDb.push_back (chain.getCellGainDb());
        }
        return take;
    }

    template <typename Chain>
    Take prepareAndRun (const brenn::RealtimeControls& c, int channels, int frames, const Signal& main,
                        int keyChannels = 0, const Signal& key = silence(), double rate = 48000.0)
    {
        // Each call makes a new chain, so two takes start from the same rest state and can be
        // compared bit for bit. prepare comes before setControls, the order every test in this
        // file keeps.
        Chain chain;
        chain.prepare (rate, channels);
        chain.setControls (c);
        return run (chain, channels, frames, main, keyChannels, key);
    }

    ::testing::AssertionResult sameBits (const Take& a, const Take& b, int channels)
    {
        // Walks the frames in order and reports the first difference, checking gain before that
        // frame's outputs. It uses exact != so that any changed bit fails, and compares only the
        // first channels channels.
        for (size_t i = 0; i < a.gainDb.size(); ++i)
        {
            if (a.gainDb[i] != b.gainDb[i])
                return ::testing::AssertionFailure() << "gain differs at frame " << i << ": " << a.gainDb[i] << " against " << b.gainDb[i];
            for (int ch = 0; ch < channels; ++ch)
                if (a.out[ch][i] != b.out[ch][i])
                    return ::testing::AssertionFailure() << "channel " << ch << " differs at frame " << i << ": "
                                                         << a.out[ch][i] << " against " << b.out[ch][i];
        }
        return ::testing::AssertionSuccess();
    }

    // Starts from the RealtimeControls defaults and changes only these three fields.
    brenn::RealtimeControls controls (double peakReduction, double detectorHighPassHz = 0.0, bool dualMono = false)
    {
        brenn::RealtimeControls c;
        c.peakReduction = peakReduction;
        c.detectorHighPassHz = detectorHighPassHz;
        c.dualMono = dualMono;
        return c;
    }

    // Evaluates the section on the unit circle with z1 = e^{-jω} and ω = 2π·hz/sampleRate, taking
    // a0 as 1: |(b0 + b1·z1 + b2·z1²) / (1 + a1·z1 + a2·z1²)| in dB.
    double magnitudeDb (const brenn::SecondOrderSection& s, double hz)
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * pi * hz / s.sampleRate);
        const std::complex<double> z2 = z1 * z1;
        return 20.0 * std::log10 (std::abs ((s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2)));
    }

    // The most negative gain in the take, which is the deepest reduction.
    double deepest (const Take& t) { return *std::min_element (t.gainDb.begin(), t.gainDb.end()); }
}

// ---- The detector's high-pass -----------------------------------------------------------------------

TEST (DetectorHighPass, IsASecondOrderButterworthAtEveryCornerAndRate)
{
    // A Butterworth high-pass has |H|² = ω⁴/(1+ω⁴) at normalised frequency ω. At the corner that
    // is 1/2, or -3.0103 dB. At half the corner it is 1/17, or -12.30 dB, and at a quarter of the
    // corner about -24.1 dB.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (double corner : brenn::detectorHighPassCornersHz)
        {
            brenn::RealtimeDSP engine;
            brenn::LevelerModel model;
            engine.prepare (rate, 2);
            model.prepare (rate, 2);
            engine.setControls (controls (0.36, corner));
            model.setControls (controls (0.36, corner));

            const auto section = engine.getDetectorHighPass (0);
            const auto row = ::testing::Message() << corner << " Hz at " << rate << " Hz";
            // Half power at the corner is held to 1e-4 dB at every rate and every offered corner.
            EXPECT_NEAR (magnitudeDb (section, corner), -3.0103, 1.0e-4) << row;
            EXPECT_NEAR (magnitudeDb (section, corner / 2.0), -12.30, 0.05) << row;   // 12 dB an octave, and
            EXPECT_NEAR (magnitudeDb (section, corner / 4.0), -24.08, 0.05) << row;   // the knee's 0.3 dB
            // A decade above the corner the section is within a thousandth of a dB of unity.
            EXPECT_NEAR (magnitudeDb (section, corner * 10.0), 0.0, 0.001) << row;

            // Both channels, and the model, hear through the same section.
            for (int ch = 0; ch < 2; ++ch)
            {
                // When ch is 0 this compares the model's channel 0, and when ch is 1 the engine's
                // channel 1, each against engine channel 0 with exact equality. All three
                // coefficient sets must therefore be bit-identical.
                const auto other = ch == 0 ? model.getDetectorHighPass (0) : engine.getDetectorHighPass (1);
                EXPECT_EQ (other.b0, section.b0) << row;
                EXPECT_EQ (other.b1, section.b1) << row;
                EXPECT_EQ (other.b2, section.b2) << row;
                EXPECT_EQ (other.a1, section.a1) << row;
                EXPECT_EQ (other.a2, section.a2) << row;
            }
        }
    }
}

TEST (DetectorHighPass, CornersAtOrAboveNyquistStayStable)
{
    struct Row { double rate; double hz; };
    // The rows are a corner exactly at Nyquist (4000 Hz at 8 kHz), corners far past it, and one
    // close to zero.
    const Row rows[] { { 8000.0, 4000.0 }, { 8000.0, 20000.0 }, { 300.0, 200.0 }, { 44100.0, 1.0e-12 } };
    for (const auto& row : rows)
    {
        brenn::SecondOrderSection s;
        s.sampleRate = row.rate;
        s.designButterworthHighPass (row.hz);
        // The stability triangle of a second-order section's denominator.
        EXPECT_LT (std::abs (s.a2), 1.0) << row.rate << " Hz " << row.hz;
        // Together with |a2| < 1, this keeps both poles of z² + a1·z + a2 inside the unit circle.
        EXPECT_LT (std::abs (s.a1), 1.0 + s.a2) << row.rate << " Hz " << row.hz;
        // A degenerate design could give infinite or NaN numerator coefficients even with a stable
        // denominator.
        EXPECT_TRUE (std::isfinite (s.b0) && std::isfinite (s.b1) && std::isfinite (s.b2)) << row.rate << " Hz " << row.hz;
    }
}

TEST (DetectorHighPass, SparesTheBassButLeavesTheMidsAlone)
{
    struct Row { double toneHz; double minLessReductionDb; double maxLessReductionDb; };
    // A 40 Hz tone lies well below the 200 Hz corner, so the detector hardly hears it and the
    // reduction must be at least 6 dB shallower. A 2 kHz tone lies a decade above, so the final
    // gain may move by no more than 0.3 dB either way.
    const Row rows[] { { 40.0, 6.0, 100.0 }, { 2000.0, -0.3, 0.3 } };
    constexpr double rate = 48000.0;
    for (const auto& row : rows)
    {
        const Signal tone = sine (0.9, row.toneHz, rate);
        const auto off = prepareAndRun<brenn::RealtimeDSP> (controls (0.7), 2, 48000, tone);
        const auto on = prepareAndRun<brenn::RealtimeDSP> (controls (0.7, 200.0), 2, 48000, tone);
        // A positive value means less reduction with the high-pass on. For example, -14 dB off and
        // -4 dB on gives 10.
        const double lessReduction = on.gainDb.back() - off.gainDb.back();
        // Without this precondition a tone that is never leveled would pass the 2 kHz row
        // trivially.
        EXPECT_LT (off.gainDb.back(), -10.0) << row.toneHz << " Hz: the tone is loud enough to level";
        EXPECT_GE (lessReduction, row.minLessReductionDb) << row.toneHz << " Hz";
        EXPECT_LE (lessReduction, row.maxLessReductionDb) << row.toneHz << " Hz";
    }
}

// Off, the high-pass stands still; switched on again it must not replay the loud bass it last heard.
TEST (DetectorHighPass, SwitchedOnItStartsFromSilence)
{
    brenn::RealtimeDSP dsp;
    dsp.prepare (48000.0, 2);
    auto c = controls (0.7, 200.0);
    // Listening makes the output the detector's signal, so the high-pass's state shows up directly
    // in the output.
    c.keyListen = true;
    dsp.setControls (c);
    // The filter ends this run holding the state of loud 50 Hz bass.
    run (dsp, 2, 4801, sine (0.9, 50.0, 48000.0));

    c.detectorHighPassHz = 0.0;
    dsp.setControls (c);
    // The filter is off while silence goes in. If its state were only frozen, it would still hold
    // the bass afterwards.
    run (dsp, 2, 480, silence());

    c.detectorHighPassHz = 200.0;
    dsp.setControls (c);
    // With silence in and the filter back on, any output can only come from old state. The test
    // expects the largest output sample to be exactly 0.0.
    const auto after = run (dsp, 2, 480, silence());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (*std::max_element (after.out[ch].begin(), after.out[ch].end()), 0.0) << "channel " << ch;
}

// ---- Unlinked channels ------------------------------------------------------------------------------

// Each unlinked channel does exactly what the linked chain does with its own detector signal, so the
// same material in both channels gives the linked result to the bit, in the engine and in the model.
TEST (DualMono, IdenticalChannelsGiveExactlyTheLinkedResult)
{
    constexpr double rate = 48000.0;
    // Both channels get channel 0 of program, so the two unlinked detectors hear identical
    // material.
    const Signal sameProgram = [p = program (rate)] (int i, int) { return p (i, 0); };
    struct Row { const char* name; brenn::RealtimeControls controls; int channels; Signal main; int keyChannels; };
    auto limit = controls (1.0);
    limit.limit = true;
    limit.hfEmphasis = 0.2;
    auto halfWet = controls (0.6, 90.0);
    halfWet.mix = 0.5;
    // The rows cover defaults, compression, the limiter with emphasis, the high-pass with a
    // half-wet mix, a mono key heard by both sides, and a mono chain with nothing to unlink.
    const Row rows[] {
        { "defaults, program", brenn::RealtimeControls {}, 2, sameProgram, 0 },
        { "compress 7, bass tone", controls (0.7), 2, sine (0.8, 60.0, rate), 0 },
        { "limit 10, emphasis 80, program", limit, 2, sameProgram, 0 },
        { "high-pass 90, mix 50 %, program", halfWet, 2, sameProgram, 0 },
        { "mono key heard by both, program", controls (0.7, 150.0), 2, sameProgram, 1 },
        { "mono, program", controls (0.7), 1, sameProgram, 0 },
    };

    for (const auto& row : rows)
    {
        auto unlinked = row.controls;
        unlinked.dualMono = true;
        // Only the row with keyChannels 1 passes this 300 Hz tone to the chain; the others
        // evaluate it but ignore it.
        const Signal key = sine (0.5, 300.0, rate);
        for (const auto& copy : brenn::engine::engineCopies())
        {
            // Copies this processor cannot run are skipped; each remaining copy compares unlinked
            // against linked on that same copy.
            if (! copy.runsHere())
                continue;
            const auto runEngine = [&] (const brenn::RealtimeControls& c)
            {
                brenn::RealtimeDSP dsp;
                dsp.useEngineCopy (copy);
                dsp.prepare (rate, row.channels);
                dsp.setControls (c);
                return run (dsp, row.channels, 24000, row.main, row.keyChannels, key);
            };
            EXPECT_TRUE (sameBits (runEngine (unlinked), runEngine (row.controls), row.channels)) << row.name << ", " << copy.name;
        }
        // The model must keep the same exact identity as the engine.
        EXPECT_TRUE (sameBits (prepareAndRun<brenn::LevelerModel> (unlinked, row.channels, 24000, row.main, row.keyChannels, key),
                               prepareAndRun<brenn::LevelerModel> (row.controls, row.channels, 24000, row.main, row.keyChannels, key),
                               row.channels))
            << row.name << ", model";
    }
}

// A loud left and a quiet right: unlinked, each channel is exactly a mono chain of its own, and the
// gain reported is the deeper one; linked, the left ducks the right.
TEST (DualMono, ALoudChannelDucksOnlyItselfAndReportsTheDeeperGain)
{
    constexpr double rate = 48000.0;
    // The left channel is at 0.9 peak and the right at 0.02, about -34 dBFS.
    const Signal loudLeft = [] (int i, int ch) { return (ch == 0 ? 0.9 : 0.02) * std::sin (2.0 * pi * 1000.0 * i / rate); };
    const Signal left = [loudLeft] (int i, int) { return loudLeft (i, 0); };
    const Signal right = [loudLeft] (int i, int) { return loudLeft (i, 1); };
    constexpr int frames = 24000;

    brenn::RealtimeDSP unlinked;
    // The tally is attached only to the unlinked chain. Its deepestDb must equal the left
    // channel's deepest gain alone, since the loud left sets the deepest reduction.
    brenn::GainTally tally;
    unlinked.prepare (rate, 2);
    unlinked.setGainTally (&tally);
    unlinked.setControls (controls (0.7, 0.0, true));
    const auto both = run (unlinked, 2, frames, loudLeft);
    const auto leftAlone = prepareAndRun<brenn::RealtimeDSP> (controls (0.7), 1, frames, left);
    const auto rightAlone = prepareAndRun<brenn::RealtimeDSP> (controls (0.7), 1, frames, right);

    // Exact vector equality: each unlinked side produces the same bits as a separate mono chain
    // fed that channel.
    EXPECT_TRUE (both.out[0] == leftAlone.out[0]) << "the left channel is a mono chain of its own";
    EXPECT_TRUE (both.out[1] == rightAlone.out[0]) << "the right channel is a mono chain of its own";
    for (int i = 0; i < frames; ++i)
        ASSERT_EQ (both.gainDb[(size_t) i], std::min (leftAlone.gainDb[(size_t) i], rightAlone.gainDb[(size_t) i])) << "frame " << i;
    EXPECT_EQ (tally.deepestDb, deepest (leftAlone));
    EXPECT_LT (deepest (leftAlone), -10.0);
    EXPECT_GT (deepest (rightAlone), -1.0) << "the quiet channel alone is hardly leveled";

    const auto linked = prepareAndRun<brenn::RealtimeDSP> (controls (0.7), 2, frames, loudLeft);
    // Takes the largest magnitude over the last 4800 frames (0.1 s at 48 kHz), after the gain has
    // settled.
    const auto peakOf = [] (const std::vector<double>& x)
    { return std::abs (*std::max_element (x.end() - 4800, x.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); })); };
    // Linked, the right channel must come out more than 10 dB below its unlinked level. For
    // example, a peak ratio of 0.3 gives -10.5 dB.
    EXPECT_LT (20.0 * std::log10 (peakOf (linked.out[1]) / peakOf (both.out[1])), -10.0) << "linked, the left ducks the right";
}

// ---- The key ----------------------------------------------------------------------------------------

TEST (Key, ASilentKeyLevelsNothingAndALoudKeyLevelsAQuietInput)
{
    constexpr double rate = 48000.0;
    // The quiet tone is at 0.01 peak, -40 dBFS, too quiet to be leveled on its own.
    const Signal loud = sine (0.9, 1000.0, rate), quiet = sine (0.01, 1000.0, rate);
    struct Row { const char* name; int channels; int keyChannels; bool dualMono; };
    const Row rows[] {
        { "stereo, mono key", 2, 1, false }, { "stereo, stereo key", 2, 2, false },
        { "stereo unlinked, stereo key", 2, 2, true }, { "mono, mono key", 1, 1, false }, { "mono, stereo key", 1, 2, false },
    };
    for (const auto& row : rows)
    {
        const auto c = controls (0.7, 0.0, row.dualMono);
        // A silent key is heard as silence is: the knee's last hundredth of a dB, nothing more.
        const auto silentKey = prepareAndRun<brenn::RealtimeDSP> (c, row.channels, 24000, loud, row.keyChannels, silence());
        const auto silentInput = prepareAndRun<brenn::RealtimeDSP> (c, row.channels, 24000, silence());
        // With a silent key, a loud input gives exactly the gain trace of a silent input, so the
        // input is not reaching the detector at all.
        EXPECT_TRUE (silentKey.gainDb == silentInput.gainDb) << row.name;
        EXPECT_GT (deepest (silentKey), -0.01) << row.name;

        const auto loudKey = prepareAndRun<brenn::RealtimeDSP> (c, row.channels, 24000, quiet, row.keyChannels, loud);
        const auto ownDetector = prepareAndRun<brenn::RealtimeDSP> (c, row.channels, 24000, quiet);
        // A loud key levels the quiet input by over 10 dB, while the same input heard by its own
        // detector stays above -1 dB. The reduction therefore comes from the key.
        EXPECT_LT (loudKey.gainDb.back(), -10.0) << row.name;
        EXPECT_GT (ownDetector.gainDb.back(), -1.0) << row.name;
    }
}

// A key that carries the input itself is the chain without a key, to the bit: the path that hears a
// key does the same sums as the plain one.
TEST (Key, TheInputAsKeyIsExactlyTheChainWithoutOne)
{
    constexpr double rate = 44100.0;
    const Signal main = program (rate);
    struct Row { const char* name; brenn::RealtimeControls controls; int channels; };
    auto emphasis = controls (0.9);
    emphasis.hfEmphasis = 0.3;
    emphasis.limit = true;
    const Row rows[] { { "defaults", {}, 2 }, { "limit 9, emphasis 70", emphasis, 2 }, { "mono, compress 7", controls (0.7), 1 } };
    for (const auto& row : rows)
    {
        const auto withoutKey = prepareAndRun<brenn::RealtimeDSP> (row.controls, row.channels, 30000, main, 0, silence(), rate);
        // The key carries main in as many channels as the chain has, while withoutKey passes
        // keyChannels 0.
        const auto inputAsKey = prepareAndRun<brenn::RealtimeDSP> (row.controls, row.channels, 30000, main, row.channels, main, rate);
        EXPECT_TRUE (sameBits (inputAsKey, withoutKey, row.channels)) << row.name;
        // The chain must really level here, so the bit match is not trivially between two unity
        // gains.
        EXPECT_LT (deepest (withoutKey), -3.0) << row.name;
    }
}

// One key channel feeds both detector channels; a mono chain links a stereo key's channels by maximum,
// so it makes no difference which of them carries the signal.
TEST (Key, OneKeyChannelFeedsBothSidesAndAMonoChainLinksTwo)
{
    constexpr double rate = 48000.0;
    const Signal tone = sine (0.7, 500.0, rate);
    const Signal toneLeft = [tone] (int i, int ch) { return ch == 0 ? tone (i, 0) : 0.0; };
    const Signal toneRight = [tone] (int i, int ch) { return ch == 1 ? tone (i, 0) : 0.0; };
    const Signal toneBoth = [tone] (int i, int) { return tone (i, 0); };
    const Signal main = program (rate);
    // The chain is unlinked with a 120 Hz high-pass; the 500 Hz tone passes it.
    const auto c = controls (0.7, 120.0, true);

    const auto monoKey = prepareAndRun<brenn::RealtimeDSP> (c, 2, 24000, main, 1, tone);
    const auto sameInBoth = prepareAndRun<brenn::RealtimeDSP> (c, 2, 24000, main, 2, toneBoth);
    // A one-channel key must equal the same tone present in both channels of a stereo key.
    EXPECT_TRUE (sameBits (monoKey, sameInBoth, 2)) << "stereo chain, unlinked";
    EXPECT_LT (deepest (monoKey), -5.0);

    const auto heardLeft = prepareAndRun<brenn::RealtimeDSP> (c, 1, 24000, main, 2, toneLeft);
    const auto heardRight = prepareAndRun<brenn::RealtimeDSP> (c, 1, 24000, main, 2, toneRight);
    const auto heardMono = prepareAndRun<brenn::RealtimeDSP> (c, 1, 24000, main, 1, tone);
    // The other key channel is silent in every case, so the mono chain must give the same bits
    // whichever side carries the tone, and the same as a one-channel key.
    EXPECT_TRUE (sameBits (heardLeft, heardRight, 1)) << "mono chain: the key's left or right";
    EXPECT_TRUE (sameBits (heardLeft, heardMono, 1)) << "mono chain: a stereo key or a mono one";
    EXPECT_LT (deepest (heardLeft), -5.0);
}

// A NaN or infinite key sample is heard as silence, as one in the input is: let into the detector's
// filters it would stay there for good.
TEST (Key, NonFiniteKeySamplesAreHeardAsSilence)
{
    constexpr double rate = 48000.0;
    const Signal main = program (rate);
    // clean is silent on exactly the frames where broken puts NaN in channel 0 and -inf in channel
    // 1. The two keys can only match if non-finite samples are read as 0.
    const Signal clean = [] (int i, int ch) { return i % 97 == 5 ? 0.0 : 0.6 * std::sin (2.0 * pi * (300.0 + 100.0 * ch) * i / rate); };
    const Signal broken = [clean] (int i, int ch)
    {
        if (i % 97 == 5)
            return ch == 0 ? std::numeric_limits<double>::quiet_NaN() : -std::numeric_limits<double>::infinity();
        return clean (i, ch);
    };
    // The check runs while listening too, since listening routes the key to the output.
    for (bool listening : { false, true })
    {
        auto c = controls (0.7, 120.0, true);
        c.keyListen = listening;
        const auto heardBroken = prepareAndRun<brenn::RealtimeDSP> (c, 2, 9600, main, 2, broken);
        const auto heardClean = prepareAndRun<brenn::RealtimeDSP> (c, 2, 9600, main, 2, clean);
        EXPECT_TRUE (sameBits (heardBroken, heardClean, 2)) << (listening ? "listening" : "leveling");
        EXPECT_TRUE (sameBits (prepareAndRun<brenn::LevelerModel> (c, 2, 9600, main, 2, broken),
                               prepareAndRun<brenn::LevelerModel> (c, 2, 9600, main, 2, clean), 2))
            << (listening ? "listening" : "leveling") << ", model";
    }
}

// ---- Listening to the detector ----------------------------------------------------------------------

TEST (KeyListen, PlaysWhatTheDetectorHearsAfterItsHighPass)
{
    constexpr double rate = 48000.0;
    const Signal main = program (rate);
    // The key channels carry different tones, 70 Hz and 700 Hz, so each channel's high-pass treats
    // them differently and a mixed-up channel would show.
    const Signal key = [] (int i, int ch) { return 0.5 * std::sin (2.0 * pi * (ch == 0 ? 70.0 : 700.0) * i / rate); };
    struct Row { const char* name; int channels; int keyChannels; double highPassHz; };
    const Row rows[] {
        { "stereo, own input, no high-pass", 2, 0, 0.0 }, { "stereo, own input, high-pass 200", 2, 0, 200.0 },
        { "stereo, stereo key, high-pass 90", 2, 2, 90.0 }, { "stereo, mono key, high-pass 60", 2, 1, 60.0 },
        { "mono, own input, high-pass 150", 1, 0, 150.0 }, { "mono, stereo key: their mean", 1, 2, 120.0 },
    };
    constexpr int frames = 9600;
    for (const auto& row : rows)
    {
        auto c = controls (0.8, row.highPassHz);
        c.keyListen = true;
        const auto engine = prepareAndRun<brenn::RealtimeDSP> (c, row.channels, frames, main, row.keyChannels, key);
        const auto model = prepareAndRun<brenn::LevelerModel> (c, row.channels, frames, main, row.keyChannels, key);

        // What each detector channel hears, through a high-pass of its own.
        brenn::SecondOrderSection highPass[2];
        // These are independent reference filters, one per detector channel, each keeping its own
        // state.
        for (auto& h : highPass)
        {
            h.sampleRate = rate;
            h.designButterworthHighPass (row.highPassHz);
        }
        for (int i = 0; i < frames; ++i)
        {
            double heard[2];
            for (int ch = 0; ch < 2; ++ch)
            {
                // A mono key feeds both detector channels from key channel 0.
                const int source = row.keyChannels == 1 ? 0 : ch;
                // Without a key the detector hears main; in a mono chain the absent channel 1 is
                // taken as 0.
                heard[ch] = row.keyChannels > 0 ? key (i, source) : (ch < row.channels ? main (i, ch) : 0.0);
                // A corner of 0 means no high-pass, so the reference filters then go unused.
                if (row.highPassHz > 0.0)
                    heard[ch] = highPass[ch].process (heard[ch]);
            }
            for (int ch = 0; ch < row.channels; ++ch)
            {
                // A mono chain with a stereo key plays the mean of the two heard channels.
                const double expected = row.channels == 1 && row.keyChannels == 2 ? 0.5 * (heard[0] + heard[1]) : heard[ch];
                // The model must equal the reference exactly; the engine's approximations are
                // allowed 1e-12.
                ASSERT_EQ (model.out[ch][(size_t) i], expected) << row.name << ", model, channel " << ch << ", frame " << i;
                ASSERT_NEAR (engine.out[ch][(size_t) i], expected, 1.0e-12) << row.name << ", engine, channel " << ch << ", frame " << i;
            }
        }
        // Listening changes only what is played: the gain still moves below -1 dB underneath.
        EXPECT_LT (deepest (engine), -1.0) << row.name << ": the chain levels on underneath";
    }
}

// Listening leaves the chain as it was: once it stops, the output is to the bit what a chain that never
// listened gives. Bypass wins over listening (both chains are bypassed alike, which holds them).
TEST (KeyListen, LeavesTheChainUndisturbedAndBypassWins)
{
    constexpr double rate = 48000.0;
    const Signal main = program (rate);
    const Signal key = sine (0.6, 200.0, rate);
    // 60 blocks of 480 frames is 0.6 s at 48 kHz.
    constexpr int blockSize = 480, blocks = 60;

    brenn::RealtimeDSP listening, never;
    for (auto* dsp : { &listening, &never })
        dsp->prepare (rate, 2);

    for (int block = 0; block < blocks; ++block)
    {
        auto c = controls (0.7, 90.0);
        // Both chains are bypassed in blocks 15 and 16. The listening chain listens in blocks 10
        // to 19, which covers the bypass.
        c.bypassed = block >= 15 && block < 17;
        never.setControls (c);
        c.keyListen = block >= 10 && block < 20;
        listening.setControls (c);

        // The offset continues main and key across blocks, because run starts i at 0 for each
        // block. The lambdas are used only within this iteration.
        const Signal blockMain = [&] (int i, int ch) { return main (block * blockSize + i, ch); };
        const Signal blockKey = [&] (int i, int ch) { return key (block * blockSize + i, ch); };
        const auto heard = run (listening, 2, blockSize, blockMain, 2, blockKey);
        const auto plain = run (never, 2, blockSize, blockMain, 2, blockKey);

        // While bypassed the output is the input bit for bit and the gain is 0, even though
        // keyListen is on.
        if (c.bypassed)
        {
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (heard.out[ch][(size_t) i], blockMain (i, ch)) << "bypassed, block " << block;
            EXPECT_EQ (heard.gainDb.back(), 0.0) << "bypassed, block " << block;
        }
        else if (! c.keyListen && block >= 20)
        {
            // From block 20 onward, with listening over, the listening chain must match the chain
            // that never listened bit for bit.
            ASSERT_TRUE (sameBits (heard, plain, 2)) << "block " << block;
        }
    }
}
