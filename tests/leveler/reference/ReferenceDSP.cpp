/*
 * Runs the leveler one frame at a time. prepare sets the rate, channel count, detector and output
 * filters, and resets the cell and smoothers. setControls keeps only finite control values and
 * redesigns the emphasis pair only when its value changes. processSample sanitises the input and
 * glides the controls. It takes the peak of the detector and emphasis filters across channels into
 * an envelope, turns that into a level in dB and a drive for the cell, then applies the cell gain,
 * the output high-pass, makeup and the dry/wet mix.
 */
#include "ReferenceDSP.h"

#include "leveler/EmphasisCurves.h"
#include "leveler/OnePole.h"

#include <algorithm>
#include <cmath>

namespace brenn::reference
{

namespace
{
    // Keeps log10 finite in silence: the level never drops below -200 dB before the offset.
    constexpr double silenceFloor = 1.0e-10;
    // At or below this the envelope counts as empty and jumps straight to the next peak instead of
    // attacking from zero.
    constexpr double envelopeRestThreshold = 1.0e-12;
    constexpr double peakToLevel = 1.5707963267948966;
    constexpr double levelOffsetDb = 0.665;
    // The dial must be strictly above 0.3 for drive or the output high-pass; 0.3 itself rests.
    constexpr double controlActiveAbove = 0.3;

    double finiteOr (double value, double fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    // Soft knee: x+√(x²+c) is near 0 far below the threshold, √c at it and near 2x far above, so
    // the drive in dB is never positive.
    double compressDrive (double levelDb, double p) noexcept
    {
        const double threshold = 58.4532 * p * p - 129.1978 * p + 28.506;
        const double x = levelDb - threshold;
        return -0.38818320064406475 * (x + std::sqrt (x * x + 5.54272849));
    }

    double limitDrive (double levelDb, double p) noexcept
    {
        const double threshold = 68.044 * p * p - 141.0137 * p + 32.6171;
        const double x = levelDb - threshold;
        const double slope = 0.31826 - 0.27501 * p;
        // At P 0.3 the slope is 0.2357 and the factor -0.382; any slope under 0.01 pins the factor
        // at -0.495.
        const double factor = slope < 0.01 ? -0.495 : -0.5 * (1.0 - std::min (slope, 1.0));
        return factor * (x + std::sqrt (x * x + 8.83694529));
    }
}

void ReferenceDSP::prepare (double newSampleRate, int channels) noexcept
{
    // A zero, negative or NaN rate falls back to 48 kHz; channel counts clamp to 1 or 2.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    numChannels = channels >= 2 ? 2 : 1;

    // All maxChannels sets are prepared whatever numChannels is, so the unused channel's sections
    // also carry the new rate and a clean history.
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        for (auto* section : { &emphasis[ch], &emphasisReturn[ch], &detectorLowShelf[ch],
                               &detectorMidShelf[ch], &detectorSubShelf[ch], &outputHighPass[ch] })
        {
            section->sampleRate = sampleRate;
            section->clearHistory();
        }

        // With lastEmphasis back at -1, the next setControls designs the emphasis again even for
        // an unchanged value.
        emphasis[ch].makePassThrough();
        emphasisReturn[ch].makePassThrough();
        detectorLowShelf[ch].designShelf (317.0, 0.7079457843841379);
        detectorMidShelf[ch].designShelf (2739.2, 0.9262964507772893);
        detectorSubShelf[ch].designShelf (3.0, 2.51188643150958);
        outputHighPass[ch].designHighPass (6.68);
    }

    cell.prepare (sampleRate);

    envelopeReleaseCoeff = onePoleCoeff (0.0002, sampleRate);
    smoothingCoeff = onePoleCoeff (0.02, sampleRate);

    envelope = 0.0;
    peakReductionSmoothed = -1.0;
    makeupSmoothed = -1.0;
    mixSmoothed = -1.0;
    lastEmphasis = -1.0;
    cellGainDb = 0.0;
}

void ReferenceDSP::setControls (const RealtimeControls& newControls) noexcept
{
    // A non-finite value keeps the previous one; the two flags are always taken as given.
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

void ReferenceDSP::designEmphasis (double h) noexcept
{
    const double depth = emphasisLowShelfDepthDb (h);

    // At a depth of 0 dB both sections become an exact pass-through rather than a unit-gain shelf.
    if (std::abs (depth) <= 1.0e-9)
    {
        for (int ch = 0; ch < maxChannels; ++ch)
        {
            emphasis[ch].makePassThrough();
            emphasisReturn[ch].makePassThrough();
        }
        return;
    }

    const double u = decibelsToGain (depth);
    // h = 0 gives e^8.35044 ≈ 4232 Hz; the return shelf takes the opposite depth at its own pole
    // from the curve.
    const double corner = std::exp (0.1691 * h + 8.35044);
    const double returnPole = emphasisReturnPoleHz (h);
    const double returnGain = decibelsToGain (-depth);

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        emphasis[ch].designShelf (corner, u);
        emphasisReturn[ch].designShelf (returnPole, returnGain);
    }
}

void ReferenceDSP::smoothControls() noexcept
{
    const auto follow = [this] (double& smoothed, double target)
    {
        // A negative value means unset, so it takes the target at once; otherwise it moves the
        // fraction smoothingCoeff toward it.
        if (smoothed < 0.0)
            smoothed = target;
        else
            smoothed = smoothed + (target - smoothed) * smoothingCoeff;
    };

    // Gain at or below 0 gives zero makeup, silencing the wet path; gain 0.5 gives 48.8416·0.5 −
    // 22.6551 ≈ 1.77 dB.
    const double makeupTarget = controls.gain > 0.0 ? decibelsToGain (48.8416 * controls.gain - 22.6551) : 0.0;

    follow (peakReductionSmoothed, controls.peakReduction);
    follow (makeupSmoothed, makeupTarget);
    follow (mixSmoothed, controls.mix);
}

double ReferenceDSP::detect (const double* in) noexcept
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
        // The larger absolute value across channels wins, so one envelope drives both.
        peak = std::max (peak, std::abs (s));
    }
    return peak;
}

void ReferenceDSP::followEnvelope (double peak) noexcept
{
    if (envelope <= envelopeRestThreshold)
    {
        envelope = peak;
    }
    else if (peak > envelope)
    {
        // The bigger the jump, the faster the attack: a peak twice the envelope gives r ≈ 3.01 and
        // tau = 0.003/(1+27.3) ≈ 0.106 ms.
        const double r = 10.0 * std::log10 (peak / envelope);
        const double tau = 0.003 / (1.0 + std::pow (r, 3.0));
        envelope = envelope + (peak - envelope) * onePoleCoeff (tau, sampleRate);
    }
    else
    {
        envelope = envelope + (peak - envelope) * envelopeReleaseCoeff;
    }
}

double ReferenceDSP::gainComputerDrive (double levelDb) const noexcept
{
    const double p = peakReductionSmoothed;
    if (p <= controlActiveAbove)
        return 0.0;
    return controls.limit ? limitDrive (levelDb, p) : compressDrive (levelDb, p);
}

void ReferenceDSP::processSample (const double* rawIn, double* out) noexcept
{
    // Returning before smoothing, detection and the cell leaves their state untouched until the
    // bypass ends.
    if (controls.bypassed)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] = rawIn[ch];
        cellGainDb = 0.0;
        return;
    }

    double in[maxChannels] {};
    for (int ch = 0; ch < numChannels; ++ch)
        in[ch] = std::isfinite (rawIn[ch]) ? rawIn[ch] : 0.0;

    smoothControls();

    followEnvelope (detect (in));
    // An envelope of 0.5 gives 20·log10(0.7854) + 0.665 ≈ -1.43 dB.
    const double levelDb = 20.0 * std::log10 (std::max (silenceFloor, envelope * peakToLevel)) + levelOffsetDb;

    cellGainDb = cell.process (gainComputerDrive (levelDb));
    const double cellGain = decibelsToGain (cellGainDb);

    const bool highPassActive = peakReductionSmoothed > controlActiveAbove;
    // The clamp applies only to the blend; the smoothed mix itself is left as it is.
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

} // namespace brenn::reference
