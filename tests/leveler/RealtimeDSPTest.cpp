/*
 * Checks the realtime leveler chain and its helpers against fixed numbers: the emphasis curves'
 * interpolation, the gain computer's thresholds and knee, and the shelf design. It also runs the
 * whole processSample path under bypass, a resting dial, zero gain, mono, guarded prepare
 * arguments and non-finite samples or controls. The Chain fixture owns one RealtimeDSP. Each test
 * calls prepare before setControls and processSample, because both the rate runSine uses and the
 * smoothers' first-frame snap come from prepare.
 */
#include "leveler/EmphasisCurves.h"
#include "leveler/RealtimeDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    // Every other field keeps its default, so a test varies only the dial and the compress/limit
    // choice.
    brenn::RealtimeControls controlsWith (double peakReduction, bool limit = false)
    {
        brenn::RealtimeControls c;
        c.peakReduction = peakReduction;
        c.limit = limit;
        return c;
    }

    struct Chain : ::testing::Test
    {
        brenn::RealtimeDSP dsp;

        // Sets no controls; each test calls setControls itself after this.
        void prepare (double rate = 48000.0, int channels = 2) { dsp.prepare (rate, channels); }

        // A stereo sine of the given peak; returns the output frames.
        std::vector<double> runSine (double peak, double hz, int frames, int channel = 0)
        {
            std::vector<double> result;
            double in[2] {}, out[2] {};
            for (int i = 0; i < frames; ++i)
            {
                // The phase uses the prepared sample rate, so 1 kHz at 48 kHz is 48 frames a
                // cycle; both channels get the same sample, and only the chosen channel's output
                // is kept.
                in[0] = in[1] = peak * std::sin (2.0 * pi * hz * i / dsp.getSampleRate());
                dsp.processSample (in, out);
                result.push_back (out[channel]);
            }
            return result;
        }
    };
}

TEST (EmphasisCurves, InterpolateTheirNodesAndClampOutsideZeroToOne)
{
    struct Row { double v; double depth; double pole; };
    // Each midpoint row expects the mean of its two neighbouring nodes, e.g. 0.0625 lies halfway
    // between the 0 and 0.125 nodes; the rows at -0.5 and 3.0 expect the end nodes, showing the
    // clamp to 0..1.
    const Row rows[] {
        { -0.5, -18.01, 21.77 }, { 0.0, -18.01, 21.77 }, { 0.125, -17.88, 23.9 },
        { 0.0625, (-18.01 - 17.88) / 2.0, (21.77 + 23.9) / 2.0 }, { 0.8125, (-15.86 - 10.98) / 2.0, (72.3 + 124.73) / 2.0 },
        { 0.875, -10.98, 124.73 }, { 1.0, 0.0, 1000.0 }, { 3.0, 0.0, 1000.0 },
    };
    for (const auto& row : rows)
    {
        EXPECT_NEAR (brenn::emphasisLowShelfDepthDb (row.v), row.depth, 1.0e-12) << "v " << row.v;
        EXPECT_NEAR (brenn::emphasisReturnPoleHz (row.v), row.pole, 1.0e-12) << "v " << row.v;
    }
}

TEST (GainComputer, ThresholdsKneeAndRatioMatchTheLevelerCurves)
{
    // At the threshold the drive is the knee's value; 20 dB above it, the ratio shows.
    const double compressKnee = -0.38818320064406475 * std::sqrt (5.54272849);
    struct Row { bool limit; double p; double threshold; };
    // The thresholds follow a quadratic in P, e.g. compress at 0.36: 58.4532·0.1296 −
    // 129.1978·0.36 + 28.506 ≈ -10.43 dB.
    const Row rows[] {
        { false, 0.3, -4.99 }, { false, 0.36, -10.43 }, { false, 1.0, -42.24 },
        { true, 0.3, -3.56 }, { true, 0.36, -9.33 }, { true, 1.0, -40.35 },
    };
    for (const auto& row : rows)
    {
        const auto drive = [&] (double level)
        {
            return row.limit ? brenn::RealtimeDSP::limitDrive (level, row.p)
                             : brenn::RealtimeDSP::compressDrive (level, row.p);
        };
        const double slope = 0.31826 - 0.27501 * row.p;
        // Limit's knee scales with P: at 0.3 the slope is 0.2357 and the factor -0.5·(1−0.2357) ≈
        // -0.382; a slope under 0.01 pins the factor at -0.495.
        const double limitFactor = slope < 0.01 ? -0.495 : -0.5 * (1.0 - slope);
        const double knee = row.limit ? limitFactor * std::sqrt (8.83694529) : compressKnee;
        // The thresholds in the table are rounded to 0.01 dB.
        EXPECT_NEAR (drive (row.threshold), knee, 0.01) << (row.limit ? "limit " : "compress ") << row.p;
        // At 120 dB under the threshold, x+√(x²+c) is about c/240, near 0.023 for compress, so the
        // drive is about -0.009 dB, inside the tolerance.
        EXPECT_NEAR (drive (row.threshold - 120.0), 0.0, 0.02) << "far below, P " << row.p;
    }

    // Twenty dB over, x = 20: -0.38818·(20+√405.54) ≈ -0.38818·40.14 ≈ -15.58, close to 0.78 dB of
    // drive per dB over the threshold.
    EXPECT_NEAR (brenn::RealtimeDSP::compressDrive (-10.43 + 20.0, 0.36), -15.58, 0.01);
}

TEST_F (Chain, FixedEmphasisAndDesignedEmphasisShelvesMatchTheirCurves)
{
    prepare();
    dsp.setControls ({});   // default emphasis 1: exact pass-through
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (dsp.getEmphasis (ch).b0, 1.0);
        EXPECT_EQ (dsp.getEmphasis (ch).b1, 0.0);
        EXPECT_EQ (dsp.getEmphasisReturn (ch).a1, 0.0);
    }

    brenn::RealtimeControls c;
    // Emphasis 0 is the curves' deepest end: a -18.01 dB shelf and a +18.01 dB return shelf at
    // 21.77 Hz.
    c.hfEmphasis = 0.0;
    dsp.setControls (c);

    brenn::FirstOrderSection expectedShelf, expectedReturn;
    // The corner is exp(0.1691·h + 8.35044) with h = 0, checked below to be about 4232 Hz.
    expectedShelf.designShelf (std::exp (8.35044), std::pow (10.0, -18.01 / 20.0));
    expectedReturn.designShelf (21.77, std::pow (10.0, 18.01 / 20.0));
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_DOUBLE_EQ (dsp.getEmphasis (ch).b0, expectedShelf.b0);
        EXPECT_DOUBLE_EQ (dsp.getEmphasis (ch).a1, expectedShelf.a1);
        EXPECT_DOUBLE_EQ (dsp.getEmphasisReturn (ch).b1, expectedReturn.b1);
        EXPECT_DOUBLE_EQ (dsp.getEmphasisReturn (ch).a1, expectedReturn.a1);
    }
    EXPECT_NEAR (std::exp (8.35044), 4232.04, 0.01);

    // prepare forgets the design: the next record designs again even with the same value.
    prepare();
    EXPECT_EQ (dsp.getEmphasis (0).b0, 1.0);
    dsp.setControls (c);
    EXPECT_DOUBLE_EQ (dsp.getEmphasis (0).b0, expectedShelf.b0);
}

TEST (FirstOrderSection, CornersAtOrAboveNyquistStayStable)
{
    struct Row { double rate; double hz; };
    // The rows put the corner at Nyquist, above it, at zero and near zero; each design must keep
    // the pole inside the unit circle and its coefficients finite.
    const Row rows[] { { 8000.0, 4000.0 }, { 8000.0, 20000.0 }, { 44100.0, 0.0 }, { 48000.0, 1.0e-9 } };
    for (const auto& row : rows)
    {
        brenn::FirstOrderSection s;
        s.sampleRate = row.rate;
        s.designShelf (row.hz, 0.5);
        EXPECT_LT (std::abs (s.a1), 1.0) << row.rate << " Hz " << row.hz;
        EXPECT_TRUE (std::isfinite (s.b0) && std::isfinite (s.b1)) << row.rate << " Hz " << row.hz;
    }
}

TEST_F (Chain, BypassPassesAudioBitForBitAndKeepsTheSmoothers)
{
    prepare();
    dsp.setControls (controlsWith (0.9));
    // A tenth of a second of a 0.5 peak sine at 1 kHz pulls the cell below -3 dB before the
    // bypass.
    runSine (0.5, 1000.0, 4800);
    const double gainBefore = dsp.getCellGainDb();
    ASSERT_LT (gainBefore, -3.0);

    auto bypassed = controlsWith (0.9);
    bypassed.bypassed = true;
    dsp.setControls (bypassed);
    // Tiny and huge magnitudes must come out as the very same values while the reported cell gain
    // reads zero.
    for (double x : { 0.25, -1.5, 1.0e-30, 3.0e38 })
    {
        const double in[2] { x, -x };
        double out[2] {};
        dsp.processSample (in, out);
        EXPECT_EQ (out[0], x);
        EXPECT_EQ (out[1], -x);
        EXPECT_EQ (dsp.getCellGainDb(), 0.0);
    }

    // The cell held its state through the bypass: the first frame after continues from it.
    dsp.setControls (controlsWith (0.9));
    // One frame after bypass lands within 0.5 dB of the earlier gain, so the cell was neither
    // reset nor released while bypassed.
    runSine (0.5, 1000.0, 1);
    EXPECT_NEAR (dsp.getCellGainDb(), gainBefore, 0.5);
}

TEST_F (Chain, BelowThreeOnTheDialTheCellRestsAndTheOutputIsTheMadeUpInput)
{
    prepare();
    // A dial of 0.3 is not above the resting point, so neither the drive nor the output high-pass
    // runs.
    dsp.setControls (controlsWith (0.3));
    // Makeup in dB is 48.8416·gain − 22.6551; at gain 0.49615478515625 that is 24.2330 − 22.6551 ≈
    // 1.578 dB.
    const double makeup = std::pow (10.0, (48.8416 * 0.49615478515625 - 22.6551) / 20.0);
    EXPECT_NEAR (20.0 * std::log10 (makeup), 1.578, 0.001);

    double in[2] {}, out[2] {};
    for (int i = 0; i < 2000; ++i)
    {
        in[0] = std::sin (i * 0.1);
        in[1] = 0.5 * in[0];
        dsp.processSample (in, out);
        ASSERT_EQ (dsp.getCellGainDb(), 0.0);
        // Exact equality demands that the cell contribute exactly 0 dB and that the high-pass be
        // out of the path.
        ASSERT_EQ (out[0], in[0] * makeup) << "frame " << i;   // no high-pass, no cell
        ASSERT_EQ (out[1], in[1] * makeup) << "frame " << i;
    }
    // After 2000 frames of signal the high-pass history is still zero, so it was never fed.
    EXPECT_EQ (dsp.getOutputHighPass (0).x1, 0.0);
}

TEST_F (Chain, GainZeroSilencesTheWetPathAndMixChoosesBetweenSilenceAndDry)
{
    struct Row { double mix; double expectedFactor; };
    // Gain 0 makes the makeup zero, silencing the wet path, so the output is (1−mix)·input; mix
    // 0.25 leaves 0.75 of the dry signal.
    for (const Row row : { Row { 1.0, 0.0 }, Row { 0.0, 1.0 }, Row { 0.25, 0.75 } })
    {
        // A fresh prepare per row lets the smoothers take the new targets on the first frame
        // instead of gliding from the previous row.
        prepare();
        brenn::RealtimeControls c;
        c.gain = 0.0;
        c.mix = row.mix;
        dsp.setControls (c);
        const double in[2] { 0.3, -0.2 };
        double out[2] {};
        dsp.processSample (in, out);
        EXPECT_DOUBLE_EQ (out[0], 0.3 * row.expectedFactor) << "mix " << row.mix;
        EXPECT_DOUBLE_EQ (out[1], -0.2 * row.expectedFactor) << "mix " << row.mix;
    }
}

TEST_F (Chain, FirstFrameAfterPrepareTakesTheTargetsThenSmoothsOver20ms)
{
    prepare();
    brenn::RealtimeControls c;
    c.peakReduction = 0.0;
    c.mix = 0.0;
    dsp.setControls (c);
    const double in[2] { 0.5, 0.5 };
    double out[2] {};
    dsp.processSample (in, out);
    EXPECT_EQ (out[0], 0.5);   // all dry at once, no fade from an earlier value

    c.mix = 1.0;
    dsp.setControls (c);
    dsp.processSample (in, out);
    // The smoothers move k = 1 − e^(−1/960) ≈ 0.00104 of the way each frame, a 20 ms time constant
    // at 48 kHz.
    const double k = 1.0 - std::exp (-1.0 / (0.02 * 48000.0));
    const double makeup = std::pow (10.0, (48.8416 * c.gain - 22.6551) / 20.0);
    // Mix takes one step from 0 toward 1, while makeup already sits at its target from the first
    // frame, so the output is the dry 0.5 blended with k of the made-up wet.
    EXPECT_DOUBLE_EQ (out[0], (1.0 - k) * 0.5 + k * 0.5 * makeup);
}

TEST_F (Chain, MonoTouchesOnlyTheFirstChannel)
{
    prepare (44100.0, 1);
    EXPECT_EQ (dsp.getNumChannels(), 1);
    dsp.setControls (controlsWith (0.8));
    const double sentinel = 12345.0;
    // Channel 1 gets NaN in and a sentinel out, so any read or write of the second channel in mono
    // would show.
    double in[2] { 0.0, std::numeric_limits<double>::quiet_NaN() };
    double out[2] { 0.0, sentinel };
    for (int i = 0; i < 4410; ++i)
    {
        in[0] = 0.7 * std::sin (i * 0.05);
        dsp.processSample (in, out);
        ASSERT_EQ (out[1], sentinel);
        ASSERT_TRUE (std::isfinite (out[0]));
    }
    EXPECT_LT (dsp.getCellGainDb(), -1.0);
}

TEST_F (Chain, SampleRateAndChannelCountAreGuarded)
{
    struct Row { double rate; int channels; double expectedRate; int expectedChannels; };
    // A non-positive rate falls back to 48 kHz; fewer than two channels give one, and more than
    // two give two.
    const Row rows[] { { 0.0, 2, 48000.0, 2 }, { -44100.0, 0, 48000.0, 1 }, { 96000.0, 6, 96000.0, 2 } };
    for (const auto& row : rows)
    {
        prepare (row.rate, row.channels);
        EXPECT_EQ (dsp.getSampleRate(), row.expectedRate);
        EXPECT_EQ (dsp.getNumChannels(), row.expectedChannels);
    }
}

TEST_F (Chain, LimitModeLevelsHarderThanCompressModeAtTheSameSetting)
{
    double compressGain = 0.0, limitGain = 0.0;
    for (bool limit : { false, true })
    {
        prepare();
        dsp.setControls (controlsWith (0.7, limit));
        // One second of a 440 Hz sine at peak 0.5, dial at 0.7, from a fresh prepare in each mode.
        runSine (0.5, 440.0, 48000);
        (limit ? limitGain : compressGain) = dsp.getCellGainDb();
    }
    EXPECT_LT (compressGain, -5.0);
    EXPECT_LT (limitGain, compressGain);
}

// One NaN or infinity in the input must not lodge in the filters, the envelope or the cell: the chain
// hears it as silence and carries on exactly as a chain that was fed silence there.
TEST_F (Chain, NonFiniteSamplesAreHeardAsSilenceAndLeaveNoTrace)
{
    const double poisons[] { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity() };
    for (double poison : poisons)
    {
        brenn::RealtimeDSP poisoned, clean;
        for (auto* d : { &poisoned, &clean })
        {
            d->prepare (48000.0, 2);
            d->setControls (controlsWith (0.8));
        }

        double in[2] {}, outPoisoned[2] {}, outClean[2] {};
        for (int i = 0; i < 9600; ++i)
        {
            in[0] = in[1] = 0.6 * std::sin (i * 0.07);
            // Frames 4000 to 4099 carry the poison in one chain and zeros in the other; every
            // frame before, during and after must match exactly.
            const bool hit = i >= 4000 && i < 4100;
            const double poisonedIn[2] { hit ? poison : in[0], hit ? poison : in[1] };
            const double cleanIn[2] { hit ? 0.0 : in[0], hit ? 0.0 : in[1] };
            poisoned.processSample (poisonedIn, outPoisoned);
            clean.processSample (cleanIn, outClean);
            ASSERT_TRUE (std::isfinite (outPoisoned[0]) && std::isfinite (outPoisoned[1])) << "frame " << i;
            ASSERT_EQ (outPoisoned[0], outClean[0]) << "frame " << i;
        }
        EXPECT_TRUE (std::isfinite (poisoned.getCellGainDb()));
        EXPECT_LT (poisoned.getCellGainDb(), -3.0);   // still leveling
    }
}

TEST_F (Chain, NonFiniteControlsKeepTheirPreviousValues)
{
    prepare();
    dsp.setControls (controlsWith (0.8));
    // Every numeric control is non-finite here, so each must keep its value from the previous
    // call, including the 0.8 dial that goes on leveling.
    auto bad = controlsWith (std::numeric_limits<double>::quiet_NaN());
    bad.gain = std::numeric_limits<double>::infinity();
    bad.hfEmphasis = std::numeric_limits<double>::quiet_NaN();
    bad.mix = -std::numeric_limits<double>::infinity();
    dsp.setControls (bad);
    const auto out = runSine (0.5, 1000.0, 4800);
    for (double y : out)
        ASSERT_TRUE (std::isfinite (y));
    EXPECT_LT (dsp.getCellGainDb(), -3.0);
}
