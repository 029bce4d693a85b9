#include "leveler/model/LevelerModel.h"

#include "leveler/EmphasisCurves.h"
#include "leveler/LevelerConstants.h"
#include "leveler/OnePole.h"

#include <algorithm>
#include <cmath>

namespace brenn
{

using namespace constants;

namespace
{
    double finiteOr (double value, double fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
}

double LevelerModel::compressDrive (double levelDb, double p) noexcept
{
    const double threshold = compressThresholdA * p * p + compressThresholdB * p + compressThresholdC;
    const double x = levelDb - threshold;
    return compressFactor * (x + std::sqrt (x * x + compressKnee));
}

double LevelerModel::limitDrive (double levelDb, double p) noexcept
{
    const double threshold = limitThresholdA * p * p + limitThresholdB * p + limitThresholdC;
    const double x = levelDb - threshold;
    const double slope = limitSlopeAt0 + limitSlopePerP * p;
    const double factor = slope < limitSlopeFloor ? limitFactorAtFloor : -0.5 * (1.0 - std::min (slope, 1.0));
    return factor * (x + std::sqrt (x * x + limitKnee));
}

void LevelerModel::prepare (double newSampleRate, int channels) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    numChannels = channels >= 2 ? 2 : 1;

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        for (auto* section : { &emphasis[ch], &emphasisReturn[ch], &detectorLowShelf[ch],
                               &detectorMidShelf[ch], &detectorSubShelf[ch], &outputHighPass[ch] })
        {
            section->sampleRate = sampleRate;
            section->clearHistory();
        }

        emphasis[ch].makePassThrough();
        emphasisReturn[ch].makePassThrough();
        detectorLowShelf[ch].designShelf (lowShelfHz, lowShelfGain);
        detectorMidShelf[ch].designShelf (midShelfHz, midShelfGain);
        detectorSubShelf[ch].designShelf (subShelfHz, subShelfGain);
        outputHighPass[ch].designHighPass (outputHighPassHz);

        detectorHighPass[ch].sampleRate = sampleRate;
        detectorHighPass[ch].clearHistory();
        cell[ch].prepare (sampleRate);
        envelope[ch] = 0.0;
    }
    designDetectorHighPass (controls.detectorHighPassHz, true);

    envelopeReleaseCoeff = onePoleCoeff (envelopeReleaseTau, sampleRate);
    smoothingCoeff = onePoleCoeff (smoothingTau, sampleRate);

    peakReductionSmoothed = -1.0;
    makeupSmoothed = -1.0;
    mixSmoothed = -1.0;
    lastEmphasis = -1.0;
    cellGainDb = 0.0;
}

// A control that arrives as NaN or infinity keeps its previous value, so it can never reach the filters
// or the smoothers.
void LevelerModel::setControls (const RealtimeControls& newControls) noexcept
{
    controls.peakReduction = finiteOr (newControls.peakReduction, controls.peakReduction);
    controls.gain = finiteOr (newControls.gain, controls.gain);
    controls.hfEmphasis = finiteOr (newControls.hfEmphasis, controls.hfEmphasis);
    controls.mix = finiteOr (newControls.mix, controls.mix);
    controls.limit = newControls.limit;
    controls.bypassed = newControls.bypassed;

    const double highPassBefore = controls.detectorHighPassHz;
    const double highPassHz = finiteOr (newControls.detectorHighPassHz, highPassBefore);
    controls.detectorHighPassHz = highPassHz > 0.0 ? highPassHz : 0.0;
    if (controls.detectorHighPassHz != highPassBefore)
        designDetectorHighPass (controls.detectorHighPassHz, highPassBefore > 0.0);

    const bool unlinkedBefore = channelsUnlinked();
    controls.dualMono = newControls.dualMono;
    if (channelsUnlinked() != unlinkedBefore)
        relink (channelsUnlinked());
    controls.keyListen = newControls.keyListen;

    const double h = controls.hfEmphasis;
    if (h == lastEmphasis)
        return;

    lastEmphasis = h;
    designEmphasis (h);
}

// The emphasis shelf lifts the lows by |depth| below its corner, the return shelf takes them back above
// its pole, so the band between them drives the detector less than the highs. Histories survive.
void LevelerModel::designEmphasis (double h) noexcept
{
    const double depth = emphasisLowShelfDepthDb (h);

    if (std::abs (depth) <= emphasisPassThroughDepthDb)
    {
        for (int ch = 0; ch < maxChannels; ++ch)
        {
            emphasis[ch].makePassThrough();
            emphasisReturn[ch].makePassThrough();
        }
        return;
    }

    const double u = decibelsToGain (depth);
    const double corner = std::exp (emphasisCornerSlope * h + emphasisCornerOffset);
    const double returnPole = emphasisReturnPoleHz (h);
    const double returnGain = decibelsToGain (-depth);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        emphasis[ch].designShelf (corner, u);
        emphasisReturn[ch].designShelf (returnPole, returnGain);
    }
}

// Off, the high-pass is skipped and its history goes stale; switched on, it starts from silence rather
// than from a signal long gone. A new corner keeps the history, as a turned knob would.
void LevelerModel::designDetectorHighPass (double hz, bool wasOn) noexcept
{
    if (! (hz > 0.0))
        return;
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        detectorHighPass[ch].designButterworthHighPass (hz);
        if (! wasOn)
            detectorHighPass[ch].clearHistory();
    }
}

// Unlinking, the right channel's envelope and cell start where the linked ones were, so neither
// channel's gain jumps. Linking again, the linked chain goes on from the deeper of the two, as the
// maximum of both channels would have driven it at least that deep.
void LevelerModel::relink (bool unlinked) noexcept
{
    if (unlinked)
    {
        envelope[1] = envelope[0];
        cell[1] = cell[0];
    }
    else if (cell[1].getLevel() < cell[0].getLevel())
    {
        envelope[0] = envelope[1];
        cell[0] = cell[1];
    }
}

void LevelerModel::smoothControls() noexcept
{
    const auto follow = [this] (double& smoothed, double target)
    {
        if (smoothed < 0.0)
            smoothed = target;
        else
            smoothed = smoothed + (target - smoothed) * smoothingCoeff;
    };

    const double makeupTarget = controls.gain > 0.0 ? decibelsToGain (makeupDbSlope * controls.gain + makeupDbOffset) : 0.0;

    follow (peakReductionSmoothed, controls.peakReduction);
    follow (makeupSmoothed, makeupTarget);
    follow (mixSmoothed, controls.mix);
}

// What each detector channel hears, made safe; returns how many channels hear something. A key heard
// in place of the main input: one key channel feeds every detector channel, two feed one each, and a
// mono chain hears both of them, linked by their maximum as a stereo chain's channels are.
int LevelerModel::detectorSources (const double* in, const double* key, int numKeyChannels, double* heard) noexcept
{
    const auto safe = [] (double x) { return std::isfinite (x) ? x : 0.0; };
    if (key == nullptr || numKeyChannels < 1)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            heard[ch] = in[ch];
        return numChannels;
    }
    if (numKeyChannels == 1)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            heard[ch] = safe (key[0]);
        return numChannels;
    }
    heard[0] = safe (key[0]);
    heard[1] = safe (key[1]);
    return 2;
}

// The detector's channels through the high-pass (when on), the fixed shelves and the emphasis pair;
// listened holds each after the high-pass, rectified each at the end.
void LevelerModel::detect (const double* heard, int channels, double* listened, double* rectified) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
    {
        double s = heard[ch];
        if (controls.detectorHighPassHz > 0.0)
            s = detectorHighPass[ch].process (s);
        listened[ch] = s;
        s = detectorLowShelf[ch].process (s);
        s = detectorMidShelf[ch].process (s);
        s = detectorSubShelf[ch].process (s);
        s = emphasis[ch].process (s);
        s = emphasisReturn[ch].process (s);
        rectified[ch] = std::abs (s);
    }

    // A mono chain's second detector channel hears only a two-channel key; unheard, it rests at silence.
    for (int ch = channels; ch < maxChannels; ++ch)
        for (auto* section : { &detectorLowShelf[ch], &detectorMidShelf[ch], &detectorSubShelf[ch],
                               &emphasis[ch], &emphasisReturn[ch] })
            section->clearHistory();
    for (int ch = channels; ch < maxChannels; ++ch)
        detectorHighPass[ch].clearHistory();
}

// The attack speeds up with the overshoot r (dB): 3 ms for a tiny one, about 0.11 ms at 6 dB.
void LevelerModel::followEnvelope (int side, double peak) noexcept
{
    double& e = envelope[side];
    if (e <= envelopeRestThreshold)
    {
        e = peak;
    }
    else if (peak > e)
    {
        const double r = 10.0 * std::log10 (peak / e);
        const double tau = envelopeAttackTau / (1.0 + std::pow (r, 3.0));
        e = e + (peak - e) * onePoleCoeff (tau, sampleRate);
    }
    else
    {
        e = e + (peak - e) * envelopeReleaseCoeff;
    }
}

double LevelerModel::gainComputerDrive (double levelDb) const noexcept
{
    const double p = peakReductionSmoothed;
    if (p <= controlActiveAbove)
        return 0.0;
    return controls.limit ? limitDrive (levelDb, p) : compressDrive (levelDb, p);
}

void LevelerModel::processSample (const double* rawIn, double* out, const double* key, int numKeyChannels) noexcept
{
    if (controls.bypassed)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] = rawIn[ch];
        cellGainDb = 0.0;
        return;
    }

    // A NaN or infinite sample is heard as silence: let into the filters, the envelope or the cell it
    // would stay there for good.
    double in[maxChannels] {};
    for (int ch = 0; ch < numChannels; ++ch)
        in[ch] = std::isfinite (rawIn[ch]) ? rawIn[ch] : 0.0;

    smoothControls();

    double heard[maxChannels] {}, listened[maxChannels] {}, rectified[maxChannels] {};
    const int detectorChannels = detectorSources (in, key, numKeyChannels, heard);
    detect (heard, detectorChannels, listened, rectified);

    // Linked, the channels' maximum drives one envelope, gain computer and cell; unlinked, each channel
    // drives its own through exactly the same steps.
    const bool unlinked = channelsUnlinked();
    const int sides = unlinked ? numChannels : 1;
    double sideGainDb[maxChannels] {};
    for (int side = 0; side < sides; ++side)
    {
        double peak = 0.0;
        if (unlinked)
            peak = std::max (peak, rectified[side]);
        else
            for (int ch = 0; ch < detectorChannels; ++ch)
                peak = std::max (peak, rectified[ch]);

        followEnvelope (side, peak);
        const double levelDb = 20.0 * std::log10 (std::max (silenceFloor, envelope[side] * peakToLevel)) + levelOffsetDb;
        sideGainDb[side] = cell[side].process (gainComputerDrive (levelDb));
    }
    cellGainDb = sides == 2 ? std::min (sideGainDb[0], sideGainDb[1]) : sideGainDb[0];

    const bool highPassActive = peakReductionSmoothed > controlActiveAbove;
    const double m = std::clamp (mixSmoothed, 0.0, 1.0);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        const double cellGain = decibelsToGain (sideGainDb[unlinked ? ch : 0]);
        double wet = cellGain * in[ch];
        if (highPassActive)
            wet = outputHighPass[ch].process (wet);
        else
            outputHighPass[ch].clearHistory();

        wet = wet * makeupSmoothed;
        out[ch] = (1.0 - m) * in[ch] + m * wet;
    }

    // Listening to the key, the output is what the detector hears after the high-pass, at unity gain;
    // the chain behind it runs on, so the meter still shows the leveling and nothing jumps on return.
    // A mono chain hearing a two-channel key plays their mean.
    if (controls.keyListen)
    {
        if (numChannels == 1 && detectorChannels == 2)
            out[0] = 0.5 * (listened[0] + listened[1]);
        else
            for (int ch = 0; ch < numChannels; ++ch)
                out[ch] = listened[ch];
    }
}

} // namespace brenn
