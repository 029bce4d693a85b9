#include "leveler/RealtimeDSP.h"

#include "leveler/EmphasisCurves.h"
#include "leveler/LevelerConstants.h"
#include "leveler/OnePole.h"
#include "leveler/model/LevelerModel.h"

#include <cmath>
#include <initializer_list>

namespace brenn
{

using namespace constants;

namespace
{
    double finiteOr (double value, double fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    FirstOrderSection designed (double sampleRate, void (FirstOrderSection::*design) (double, double), double hz, double gain)
    {
        FirstOrderSection s;
        s.sampleRate = sampleRate;
        (s.*design) (hz, gain);
        return s;
    }

    // Takes a designed section's coefficients for both channels; the histories stay.
    void setCoefficients (engine::StereoSectionState& s, const FirstOrderSection& design) noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            s.b0[ch] = design.b0;
            s.b1[ch] = design.b1;
            s.a1[ch] = design.a1;
        }
    }

    void clearHistory (engine::StereoSectionState& s) noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
            s.x1[ch] = s.y1[ch] = 0.0;
    }
}

void RealtimeDSP::prepare (double newSampleRate, int channels) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    auto& s = state;
    s.numChannels = channels >= 2 ? 2 : 1;

    FirstOrderSection highPass;
    highPass.sampleRate = sampleRate;
    highPass.designHighPass (outputHighPassHz);

    setCoefficients (s.emphasis, FirstOrderSection {});
    setCoefficients (s.emphasisReturn, FirstOrderSection {});
    s.emphasisPassesThrough = true;
    setCoefficients (s.detectorLowShelf, designed (sampleRate, &FirstOrderSection::designShelf, lowShelfHz, lowShelfGain));
    setCoefficients (s.detectorMidShelf, designed (sampleRate, &FirstOrderSection::designShelf, midShelfHz, midShelfGain));
    setCoefficients (s.detectorSubShelf, designed (sampleRate, &FirstOrderSection::designShelf, subShelfHz, subShelfGain));
    setCoefficients (s.outputHighPass, highPass);
    for (auto* section : { &s.emphasis, &s.emphasisReturn, &s.detectorLowShelf, &s.detectorMidShelf,
                           &s.detectorSubShelf, &s.outputHighPass })
        clearHistory (*section);

    prepareEnvelopeAttack (s.envelopeAttack, sampleRate);
    s.envelopeReleaseCoeff = onePoleCoeff (envelopeReleaseTau, sampleRate);
    s.envelope = 0.0;

    auto& cell = s.cell;
    cell.sampleRate = sampleRate;
    for (int k = 0; k < numBranches; ++k)
    {
        cell.attackCoeff[k] = onePoleCoeff (branchAttackTaus[k], sampleRate);
        cell.releaseCoeff[k] = onePoleCoeff (branchReleaseTaus[k], sampleRate);
        cell.branch[k] = 0.0;
    }
    cell.level = 0.0;
    cell.recalcCountdown = 0;
    cell.depthScale = std::pow (releaseDepthReference, -releaseDepthExponent);
    cell.fastReleaseRate = 1.0 / (fastReleaseTau * sampleRate);
    cell.slowReleaseRate = 1.0 / (slowReleaseTau * sampleRate);
    s.cellGainDb = 0.0;

    auto& smoothing = s.smoothing;
    smoothing.coeff = onePoleCoeff (smoothingTau, sampleRate);
    smoothing.peakReduction = -1.0;
    smoothing.makeup = -1.0;
    smoothing.mix = -1.0;
    lastEmphasis = -1.0;
    controlTargetsChanged();
}

// The smoothers move again towards the new targets, and no run's controls can be reused.
void RealtimeDSP::controlTargetsChanged() noexcept
{
    auto& smoothing = state.smoothing;
    smoothing.peakReductionTarget = controls.peakReduction;
    smoothing.makeupTarget = controls.gain > 0.0 ? decibelsToGain (makeupDbSlope * controls.gain + makeupDbOffset) : 0.0;
    smoothing.mixTarget = controls.mix;
    smoothing.limit = controls.limit;
    smoothing.settled = false;
    for (auto& run : state.runs)
        run.holdsSettledControls = false;
}

void RealtimeDSP::setControls (const RealtimeControls& newControls) noexcept
{
    // A control that arrives as NaN or infinity keeps its previous value, so it can never reach the
    // filters or the smoothers.
    const RealtimeControls before = controls;
    controls.peakReduction = finiteOr (newControls.peakReduction, controls.peakReduction);
    controls.gain = finiteOr (newControls.gain, controls.gain);
    controls.hfEmphasis = finiteOr (newControls.hfEmphasis, controls.hfEmphasis);
    controls.mix = finiteOr (newControls.mix, controls.mix);
    controls.limit = newControls.limit;
    controls.bypassed = newControls.bypassed;

    if (controls.peakReduction != before.peakReduction || controls.gain != before.gain
        || controls.mix != before.mix || controls.limit != before.limit)
        controlTargetsChanged();

    const double h = controls.hfEmphasis;
    if (h == lastEmphasis)
        return;

    lastEmphasis = h;
    designEmphasis (h);
}

// The emphasis shelf lifts the lows by |depth| below its corner, the return shelf takes them back above
// its pole, so the band between them drives the detector less than the highs. Histories survive.
void RealtimeDSP::designEmphasis (double h) noexcept
{
    auto& s = state;
    const double depth = emphasisLowShelfDepthDb (h);

    if (std::abs (depth) <= emphasisPassThroughDepthDb)
    {
        setCoefficients (s.emphasis, FirstOrderSection {});
        setCoefficients (s.emphasisReturn, FirstOrderSection {});
        s.emphasisPassesThrough = true;
        return;
    }

    // Passing through, the pair was skipped; its histories would have held the sub shelf's last output.
    if (s.emphasisPassesThrough)
    {
        for (auto* section : { &s.emphasis, &s.emphasisReturn })
            for (int ch = 0; ch < 2; ++ch)
                section->x1[ch] = section->y1[ch] = s.detectorSubShelf.y1[ch];
        s.emphasisPassesThrough = false;
    }

    const double corner = std::exp (emphasisCornerSlope * h + emphasisCornerOffset);
    setCoefficients (s.emphasis, designed (sampleRate, &FirstOrderSection::designShelf, corner, decibelsToGain (depth)));
    setCoefficients (s.emphasisReturn, designed (sampleRate, &FirstOrderSection::designShelf, emphasisReturnPoleHz (h),
                                                 decibelsToGain (-depth)));
}

FirstOrderSection RealtimeDSP::sectionOf (const engine::StereoSectionState& s, int ch) const noexcept
{
    FirstOrderSection section;
    section.sampleRate = sampleRate;
    section.b0 = s.b0[ch];
    section.b1 = s.b1[ch];
    section.a1 = s.a1[ch];
    section.x1 = s.x1[ch];
    section.y1 = s.y1[ch];
    return section;
}

double RealtimeDSP::compressDrive (double levelDb, double peakReduction) noexcept
{
    return LevelerModel::compressDrive (levelDb, peakReduction);
}

double RealtimeDSP::limitDrive (double levelDb, double peakReduction) noexcept
{
    return LevelerModel::limitDrive (levelDb, peakReduction);
}

void RealtimeDSP::processSample (const double* in, double* out, const double* /*key*/, int /*numKeyChannels*/) noexcept
{
    if (controls.bypassed)
    {
        for (int ch = 0; ch < state.numChannels; ++ch)
            out[ch] = in[ch];
        state.cellGainDb = 0.0;
        if (state.gainTally != nullptr)
            state.gainTally->add (0.0);
        return;
    }
    engineCopy->processFrame (state, in, out);
}

void RealtimeDSP::process (float* const* audio, int numFrames, const float* const* /*key*/, int /*numKeyChannels*/) noexcept
{
    if (numFrames <= 0)
        return;

    // Bypassed, the block already holds its output.
    if (controls.bypassed)
    {
        state.cellGainDb = 0.0;
        if (state.gainTally != nullptr)
            for (int i = 0; i < numFrames; ++i)
                state.gainTally->add (0.0);
        return;
    }
    engineCopy->processBlock (state, audio, numFrames);
}

} // namespace brenn
