#include "leveler/RealtimeDSP.h"

#include "leveler/EmphasisCurves.h"
#include "leveler/FastMath.h"
#include "leveler/OnePole.h"

#include <algorithm>
#include <cmath>

namespace brenn
{

namespace
{
    constexpr double silenceFloor = 1.0e-10;
    constexpr double envelopeRestThreshold = 1.0e-12;
    constexpr double peakToLevel = 1.5707963267948966;   // π/2: the detector reads a sine's peak as its level
    constexpr double levelOffsetDb = 0.665;
    constexpr double controlActiveAbove = 0.3;           // peak reduction does nothing at or below 3 of 10
    constexpr double envelopeAttackTau = 0.003;

    constexpr double decibelsPerNeper = 8.6858896380650366;      // 20 / ln 10
    constexpr double nepersPerDecibel = 0.11512925464970229;     // ln 10 / 20

    double finiteOr (double value, double fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }
}

void RealtimeDSP::prepare (double newSampleRate, int channels) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    numChannels = channels >= 2 ? 2 : 1;

    const auto designed = [this] (auto design)
    {
        FirstOrderSection s;
        s.sampleRate = sampleRate;
        design (s);
        return s;
    };

    emphasis.makePassThrough();
    emphasisReturn.makePassThrough();
    detectorLowShelf.setCoefficients (designed ([] (auto& s) { s.designShelf (317.0, 0.7079457843841379); }));
    detectorMidShelf.setCoefficients (designed ([] (auto& s) { s.designShelf (2739.2, 0.9262964507772893); }));
    detectorSubShelf.setCoefficients (designed ([] (auto& s) { s.designShelf (3.0, 2.51188643150958); }));
    outputHighPass.setCoefficients (designed ([] (auto& s) { s.designHighPass (6.68); }));

    for (auto* section : { &emphasis, &emphasisReturn, &detectorLowShelf, &detectorMidShelf,
                           &detectorSubShelf, &outputHighPass })
        section->clearHistory();

    cell.prepare (sampleRate);

    envelopeReleaseCoeff = onePoleCoeff (0.0002, sampleRate);
    envelopeAttackRate = 1.0 / (envelopeAttackTau * sampleRate);
    smoothingCoeff = onePoleCoeff (0.02, sampleRate);

    envelope = 0.0;
    peakReductionSmoothed = -1.0;
    makeupSmoothed = -1.0;
    mixSmoothed = -1.0;
    lastEmphasis = -1.0;
    cellGainDb = 0.0;
    targetsChanged();
}

void RealtimeDSP::targetsChanged() noexcept
{
    makeupTarget = controls.gain > 0.0 ? decibelsToGain (48.8416 * controls.gain - 22.6551) : 0.0;
    smoothersSettled = false;
}

void RealtimeDSP::setControls (const RealtimeControls& newControls) noexcept
{
    // A control that arrives as NaN or infinity keeps its previous value, so it can never reach the
    // filters or the smoothers.
    controls.peakReduction = finiteOr (newControls.peakReduction, controls.peakReduction);
    controls.gain = finiteOr (newControls.gain, controls.gain);
    controls.hfEmphasis = finiteOr (newControls.hfEmphasis, controls.hfEmphasis);
    controls.mix = finiteOr (newControls.mix, controls.mix);
    controls.limit = newControls.limit;
    controls.bypassed = newControls.bypassed;

    targetsChanged();

    const double h = controls.hfEmphasis;
    if (h == lastEmphasis)
        return;

    lastEmphasis = h;
    designEmphasis (h);
}

// The emphasis shelf lifts the lows by |depth| below fc, the return shelf takes them back above p, so
// the band between them drives the detector less than the highs. Histories survive a redesign.
void RealtimeDSP::designEmphasis (double h) noexcept
{
    const double depth = emphasisLowShelfDepthDb (h);

    if (std::abs (depth) <= 1.0e-9)
    {
        emphasis.makePassThrough();
        emphasisReturn.makePassThrough();
        return;
    }

    const double u = decibelsToGain (depth);
    const double corner = std::exp (0.1691 * h + 8.35044);
    const double returnPole = emphasisReturnPoleHz (h);
    const double returnGain = decibelsToGain (-depth);

    FirstOrderSection shelf, returnShelf;
    shelf.sampleRate = returnShelf.sampleRate = sampleRate;
    shelf.designShelf (corner, u);
    returnShelf.designShelf (returnPole, returnGain);
    emphasis.setCoefficients (shelf);
    emphasisReturn.setCoefficients (returnShelf);
}

RealtimeDSP::KneeCurve RealtimeDSP::KneeCurve::compress (double p) noexcept
{
    return { 58.4532 * p * p - 129.1978 * p + 28.506, -0.38818320064406475, 5.54272849 };
}

RealtimeDSP::KneeCurve RealtimeDSP::KneeCurve::limit (double p) noexcept
{
    const double slope = 0.31826 - 0.27501 * p;
    const double factor = slope < 0.01 ? -0.495 : -0.5 * (1.0 - std::min (slope, 1.0));
    return { 68.044 * p * p - 141.0137 * p + 32.6171, factor, 8.83694529 };
}

double RealtimeDSP::KneeCurve::drive (double levelDb) const noexcept
{
    const double x = levelDb - threshold;
    return factor * (x + std::sqrt (x * x + knee));
}

double RealtimeDSP::compressDrive (double levelDb, double p) noexcept
{
    return KneeCurve::compress (p).drive (levelDb);
}

double RealtimeDSP::limitDrive (double levelDb, double p) noexcept
{
    return KneeCurve::limit (p).drive (levelDb);
}

// The three smoothers, and what follows from their values. Once a step leaves all three where they
// were, further steps towards the same targets cannot move them either, so until the next block's
// controls arrive there is nothing to do.
void RealtimeDSP::smoothControls() noexcept
{
    if (smoothersSettled)
        return;

    const auto follow = [this] (double& smoothed, double target)
    {
        const double before = smoothed;
        if (smoothed < 0.0)
            smoothed = target;
        else
            smoothed = smoothed + (target - smoothed) * smoothingCoeff;
        return smoothed == before;
    };

    const bool peakReductionHeld = follow (peakReductionSmoothed, controls.peakReduction);
    const bool makeupHeld = follow (makeupSmoothed, makeupTarget);
    const bool mixHeld = follow (mixSmoothed, controls.mix);
    smoothersSettled = peakReductionHeld && makeupHeld && mixHeld;

    const double p = peakReductionSmoothed;
    controlActive = p > controlActiveAbove;
    kneeCurve = controls.limit ? KneeCurve::limit (p) : KneeCurve::compress (p);
    mixClamped = std::clamp (mixSmoothed, 0.0, 1.0);
}

// Rectified detector signal, the channels linked by their maximum.
double RealtimeDSP::detect (Pair in) noexcept
{
    Pair s = in;
    s = detectorLowShelf.process (s);
    s = detectorMidShelf.process (s);
    s = detectorSubShelf.process (s);
    s = emphasis.process (s);
    s = emphasisReturn.process (s);
    return larger (abs (s));
}

// The attack speeds up with the overshoot r (dB): τ = 3 ms / (1 + r³), 3 ms for a tiny overshoot,
// about 0.11 ms at 6 dB.
void RealtimeDSP::followEnvelope (double peak) noexcept
{
    if (envelope <= envelopeRestThreshold)
    {
        envelope = peak;
    }
    else if (peak > envelope)
    {
        const double r = 0.5 * decibelsPerNeper * fastmath::log (peak / envelope);
        const double coeff = 1.0 - fastmath::exp (-(1.0 + r * r * r) * envelopeAttackRate);
        envelope = envelope + (peak - envelope) * coeff;
    }
    else
    {
        envelope = envelope + (peak - envelope) * envelopeReleaseCoeff;
    }
}

double RealtimeDSP::levelDb() const noexcept
{
    return decibelsPerNeper * fastmath::log (std::max (silenceFloor, envelope * peakToLevel)) + levelOffsetDb;
}

double RealtimeDSP::gainComputerDrive() const noexcept
{
    return controlActive ? kneeCurve.drive (levelDb()) : 0.0;
}

Pair RealtimeDSP::output (Pair in, double cellGain) noexcept
{
    Pair wet = cellGain * in;
    if (controlActive)
        wet = outputHighPass.process (wet);
    else
        outputHighPass.clearHistory();

    wet = makeupSmoothed * wet;
    return (1.0 - mixClamped) * in + mixClamped * wet;
}

// A NaN or infinite sample is heard as silence: let into the filters, the envelope or the cell it
// would stay there for good. Finite audio passes untouched.
inline Pair RealtimeDSP::processFrame (Pair rawIn) noexcept
{
    const Pair in = finiteOrZero (rawIn);

    smoothControls();
    followEnvelope (detect (in));

    cellGainDb = cell.process (gainComputerDrive());
    const double cellGain = fastmath::exp (cellGainDb * nepersPerDecibel);

    return output (in, cellGain);
}

void RealtimeDSP::processSample (const double* in, double* out) noexcept
{
    if (controls.bypassed)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] = in[ch];
        cellGainDb = 0.0;
        return;
    }

    // A mono chain runs its second channel on silence, which leaves that channel's state at zero.
    const Pair result = processFrame (Pair::of (in[0], numChannels == 2 ? in[1] : 0.0));
    out[0] = result.first();
    if (numChannels == 2)
        out[1] = result.second();
}

template <int channels>
void RealtimeDSP::processFrames (float* const* audio, int numFrames) noexcept
{
    float* const left = audio[0];
    float* const right = audio[channels - 1];

    for (int i = 0; i < numFrames; ++i)
    {
        const Pair result = processFrame (Pair::of (left[i], channels == 2 ? right[i] : 0.0f));
        left[i] = (float) result.first();
        if (channels == 2)
            right[i] = (float) result.second();
    }
}

void RealtimeDSP::process (float* const* audio, int numFrames) noexcept
{
    if (numFrames <= 0)
        return;

    // Bypassed, the block already holds its output.
    if (controls.bypassed)
    {
        cellGainDb = 0.0;
        return;
    }

    if (numChannels == 2)
        processFrames<2> (audio, numFrames);
    else
        processFrames<1> (audio, numFrames);
}

} // namespace brenn
