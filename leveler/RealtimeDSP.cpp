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

    void clearHistory (engine::StereoBiquadState& s, int ch) noexcept
    {
        s.x1[ch] = s.x2[ch] = s.y1[ch] = s.y2[ch] = 0.0;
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

    for (int ch = 0; ch < 2; ++ch)
        clearHistory (s.detectorHighPass, ch);
    designDetectorHighPass (controls.detectorHighPassHz, true);
    s.channelsUnlinked = controls.dualMono && s.numChannels == 2;
    s.keyListen = controls.keyListen;
    secondDetectorChannelHeard = s.numChannels == 2;

    prepareEnvelopeAttack (s.envelopeAttack, sampleRate);
    s.envelopeReleaseCoeff = onePoleCoeff (envelopeReleaseTau, sampleRate);

    // Both sides alike: unlinked, each channel has an envelope and a cell of its own.
    for (int side = 0; side < 2; ++side)
    {
        s.envelope[side] = 0.0;
        auto& cell = s.cell[side];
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
    }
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

    const double highPassHz = finiteOr (newControls.detectorHighPassHz, before.detectorHighPassHz);
    controls.detectorHighPassHz = highPassHz > 0.0 ? highPassHz : 0.0;
    if (controls.detectorHighPassHz != before.detectorHighPassHz)
        designDetectorHighPass (controls.detectorHighPassHz, before.detectorHighPassHz > 0.0);

    controls.dualMono = newControls.dualMono;
    const bool unlinked = controls.dualMono && state.numChannels == 2;
    if (unlinked != state.channelsUnlinked)
        relink (unlinked);

    controls.keyListen = newControls.keyListen;
    state.keyListen = controls.keyListen;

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

// Off, the high-pass is skipped and its history goes stale; switched on, it starts from silence rather
// than from a signal long gone. A new corner keeps the history, as a turned knob would.
void RealtimeDSP::designDetectorHighPass (double hz, bool wasOn) noexcept
{
    auto& s = state;
    s.detectorHighPassOn = hz > 0.0;
    if (! s.detectorHighPassOn)
        return;

    SecondOrderSection design;
    design.sampleRate = sampleRate;
    design.designButterworthHighPass (hz);
    for (int ch = 0; ch < 2; ++ch)
    {
        s.detectorHighPass.b0[ch] = design.b0;
        s.detectorHighPass.b1[ch] = design.b1;
        s.detectorHighPass.b2[ch] = design.b2;
        s.detectorHighPass.a1[ch] = design.a1;
        s.detectorHighPass.a2[ch] = design.a2;
        if (! wasOn)
            clearHistory (s.detectorHighPass, ch);
    }
}

// Unlinking, the right channel's envelope and cell start where the linked ones were, so neither
// channel's gain jumps. Linking again, the linked chain goes on from the deeper of the two, as the
// maximum of both channels would have driven it at least that deep.
void RealtimeDSP::relink (bool unlinked) noexcept
{
    auto& s = state;
    s.channelsUnlinked = unlinked;
    if (unlinked)
    {
        s.envelope[1] = s.envelope[0];
        s.cell[1] = s.cell[0];
    }
    else if (s.cell[1].level < s.cell[0].level)
    {
        s.envelope[0] = s.envelope[1];
        s.cell[0] = s.cell[1];
    }
}

// A mono chain's second detector channel hears only a key. When the key goes, the channel's filters
// are cleared: left ringing, they would go on feeding the link by maximum with a signal no longer there.
void RealtimeDSP::restSecondDetectorChannelUnlessHeard (const void* key, int numKeyChannels) noexcept
{
    const bool heard = state.numChannels == 2 || (key != nullptr && numKeyChannels > 0);
    if (secondDetectorChannelHeard && ! heard)
    {
        auto& s = state;
        for (auto* section : { &s.detectorLowShelf, &s.detectorMidShelf, &s.detectorSubShelf, &s.emphasis,
                               &s.emphasisReturn })
            section->x1[1] = section->y1[1] = 0.0;
        clearHistory (s.detectorHighPass, 1);
    }
    secondDetectorChannelHeard = heard;
}

SecondOrderSection RealtimeDSP::getDetectorHighPass (int ch) const noexcept
{
    const auto& h = state.detectorHighPass;
    SecondOrderSection section;
    section.sampleRate = sampleRate;
    section.b0 = h.b0[ch];
    section.b1 = h.b1[ch];
    section.b2 = h.b2[ch];
    section.a1 = h.a1[ch];
    section.a2 = h.a2[ch];
    section.x1 = h.x1[ch];
    section.x2 = h.x2[ch];
    section.y1 = h.y1[ch];
    section.y2 = h.y2[ch];
    return section;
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

void RealtimeDSP::processSample (const double* in, double* out, const double* key, int numKeyChannels) noexcept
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
    restSecondDetectorChannelUnlessHeard (key, numKeyChannels);
    engineCopy->processFrame (state, in, out, key, numKeyChannels);
}

void RealtimeDSP::process (float* const* audio, int numFrames, const float* const* key, int numKeyChannels) noexcept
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
    restSecondDetectorChannelUnlessHeard (key, numKeyChannels);
    engineCopy->processBlock (state, audio, numFrames, key, numKeyChannels);
}

} // namespace brenn
