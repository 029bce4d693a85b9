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
    }

    cell.prepare (sampleRate);

    envelopeReleaseCoeff = onePoleCoeff (envelopeReleaseTau, sampleRate);
    smoothingCoeff = onePoleCoeff (smoothingTau, sampleRate);

    envelope = 0.0;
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

// Rectified detector signal, the channels linked by their maximum.
double LevelerModel::detect (const double* in) noexcept
{
    double peak = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        double s = in[ch];
        s = detectorLowShelf[ch].process (s);
        s = detectorMidShelf[ch].process (s);
        s = detectorSubShelf[ch].process (s);
        s = emphasis[ch].process (s);
        s = emphasisReturn[ch].process (s);
        peak = std::max (peak, std::abs (s));
    }
    return peak;
}

// The attack speeds up with the overshoot r (dB): 3 ms for a tiny one, about 0.11 ms at 6 dB.
void LevelerModel::followEnvelope (double peak) noexcept
{
    if (envelope <= envelopeRestThreshold)
    {
        envelope = peak;
    }
    else if (peak > envelope)
    {
        const double r = 10.0 * std::log10 (peak / envelope);
        const double tau = envelopeAttackTau / (1.0 + std::pow (r, 3.0));
        envelope = envelope + (peak - envelope) * onePoleCoeff (tau, sampleRate);
    }
    else
    {
        envelope = envelope + (peak - envelope) * envelopeReleaseCoeff;
    }
}

double LevelerModel::gainComputerDrive (double levelDb) const noexcept
{
    const double p = peakReductionSmoothed;
    if (p <= controlActiveAbove)
        return 0.0;
    return controls.limit ? limitDrive (levelDb, p) : compressDrive (levelDb, p);
}

void LevelerModel::processSample (const double* rawIn, double* out, const double* /*key*/, int /*numKeyChannels*/) noexcept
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

    followEnvelope (detect (in));
    const double levelDb = 20.0 * std::log10 (std::max (silenceFloor, envelope * peakToLevel)) + levelOffsetDb;

    cellGainDb = cell.process (gainComputerDrive (levelDb));
    const double cellGain = decibelsToGain (cellGainDb);

    const bool highPassActive = peakReductionSmoothed > controlActiveAbove;
    const double m = std::clamp (mixSmoothed, 0.0, 1.0);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        double wet = cellGain * in[ch];
        if (highPassActive)
            wet = outputHighPass[ch].process (wet);
        else
            outputHighPass[ch].clearHistory();

        wet = wet * makeupSmoothed;
        out[ch] = (1.0 - m) * in[ch] + m * wet;
    }
}

} // namespace brenn
