#include "leveler/RealtimeDSP.h"

#include "leveler/EmphasisCurves.h"
#include "leveler/FastMath.h"
#include "leveler/HotPath.h"
#include "leveler/OnePole.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace brenn
{

namespace
{
    constexpr double silenceFloor = 1.0e-10;
    constexpr double envelopeRestThreshold = 1.0e-12;
    constexpr double peakToLevel = 1.5707963267948966;   // π/2: the detector reads a sine's peak as its level
    constexpr double levelOffsetDb = 0.665;
    constexpr double controlActiveAbove = 0.3;           // peak reduction does nothing at or below 3 of 10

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
    emphasisPassesThrough = true;
    detectorLowShelf.setCoefficients (designed ([] (auto& s) { s.designShelf (317.0, 0.7079457843841379); }));
    detectorMidShelf.setCoefficients (designed ([] (auto& s) { s.designShelf (2739.2, 0.9262964507772893); }));
    detectorSubShelf.setCoefficients (designed ([] (auto& s) { s.designShelf (3.0, 2.51188643150958); }));
    outputHighPass.setCoefficients (designed ([] (auto& s) { s.designHighPass (6.68); }));

    for (auto* section : { &emphasis, &emphasisReturn, &detectorLowShelf, &detectorMidShelf,
                           &detectorSubShelf, &outputHighPass })
        section->clearHistory();

    cell.prepare (sampleRate);

    envelopeReleaseCoeff = onePoleCoeff (0.0002, sampleRate);
    envelopeAttack.prepare (sampleRate);
    quadLanes = hotPathHasWideVectors();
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
    runs[0].holdsSettledControls = false;
    runs[1].holdsSettledControls = false;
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
        emphasisPassesThrough = true;
        return;
    }

    // Passing through, the pair was skipped; its histories would have held the sub shelf's last output.
    if (emphasisPassesThrough)
    {
        for (auto* section : { &emphasis, &emphasisReturn })
        {
            section->x1 = detectorSubShelf.y1;
            section->y1 = detectorSubShelf.y1;
        }
        emphasisPassesThrough = false;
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
inline double RealtimeDSP::detect (Pair in, bool emphasisOn, DetectorSections& sections) const noexcept
{
    Pair s = in;
    s = sections.lowShelf.process (s);
    s = sections.midShelf.process (s);
    s = sections.subShelf.process (s);
    if (emphasisOn)
    {
        s = sections.emphasis.process (s);
        s = sections.emphasisReturn.process (s);
    }
    return larger (abs (s));
}

// The envelope after one more frame of the detector's peak. The attack speeds up with the overshoot r
// (dB): τ = 3 ms / (1 + r³), 3 ms for a tiny overshoot, about 0.11 ms at 6 dB; the release takes 0.2 ms.
inline double RealtimeDSP::followEnvelope (double previous, double peak, double inversePeak) const noexcept
{
    if (previous <= envelopeRestThreshold)
        return peak;
    if (peak > previous)
        return envelopeAttack.next (previous, peak, inversePeak);
    return previous + (peak - previous) * envelopeReleaseCoeff;
}

// Step 1, frame after frame: the input made safe, the smoothed controls and the detector's peak. A NaN
// or infinite sample is heard as silence: let into the filters, the envelope or the cell it would stay
// there for good. Finite audio passes untouched.
inline void RealtimeDSP::detectFrame (Run& r, int i, Pair raw, bool writeControls, bool emphasisOn, DetectorSections& sections) noexcept
{
    const Pair in = finiteOrZero (raw);
    r.in[i] = in;

    if (writeControls)
    {
        smoothControls();
        r.active[i] = controlActive ? 1.0 : 0.0;
        r.threshold[i] = kneeCurve.threshold;
        r.factor[i] = kneeCurve.factor;
        r.makeup[i] = makeupSmoothed;
        r.mix[i] = mixClamped;
    }

    r.peak[i] = detect (in, emphasisOn, sections);
}

// Step 2, each frame on its own, two or four frames at a time: the detector level, the gain computer's
// drive and the cell's dynamic releases for that drive. A run whose length is not a multiple of that
// works up to three slots past its end, which the arrays always have. Several short loops rather than
// one long one: each frame's work is a long chain, and short loops let many frames' chains run at once.
void RealtimeDSP::driveRun (Run& r) noexcept
{
    if (quadLanes)
        driveRunIn<Quad> (r);
    else
        driveRunIn<Pair> (r);
}

template <typename Lanes>
void RealtimeDSP::driveRunIn (Run& r) noexcept
{
    constexpr int lanes = sizeof (Lanes) / sizeof (double);
    static_assert (runLength % lanes == 0, "runs are worked a whole number of lanes at a time");

    // Peak reduction at or below 3 on every frame: the drive is 0 and the releases keep their length.
    if (! r.anyActive)
    {
        const auto atRest = cell.dynamicReleasesFor (0.0);
        for (int i = 0; i < r.length; ++i)
        {
            r.drive[i] = 0.0;
            r.fastRelease[i] = atRest.fast;
            r.slowRelease[i] = atRest.slow;
        }
        return;
    }

    for (int i = 0; i < r.length; i += lanes)
    {
        const Lanes detected = Lanes::load (r.envelope + i);
        const Lanes levelDb = decibelsPerNeper * fastmath::log (atLeast (Lanes::both (silenceFloor), detected * peakToLevel))
                             + levelOffsetDb;
        levelDb.store (r.drive + i);   // the level, until the next loop turns it into the drive
    }

    for (int i = 0; i < r.length; i += lanes)
    {
        const Lanes levelDb = Lanes::load (r.drive + i);
        const Lanes x = levelDb - Lanes::load (r.threshold + i);
        const Lanes drive = Lanes::load (r.factor + i) * (x + sqrt (x * x + kneeCurve.knee));
        whereGreater (Lanes::load (r.active + i), Lanes::zero(), drive, Lanes::zero()).store (r.drive + i);
    }

    // The releases' common factor, parked in slowRelease until the next loop replaces it.
    for (int i = 0; i < r.length; i += lanes)
        cell.releaseSpeedUp (Lanes::load (r.drive + i)).store (r.slowRelease + i);

    for (int i = 0; i < r.length; i += lanes)
    {
        Lanes fast, slow;
        cell.dynamicReleasesFor (Lanes::load (r.drive + i), Lanes::load (r.slowRelease + i), fast, slow);
        fast.store (r.fastRelease + i);
        slow.store (r.slowRelease + i);
    }
}

// 1 / peak for the envelope's attack, worked out ahead, several frames at a time. In the envelope's
// loop a division would start only once a mispredicted attack had been fetched again, and then the
// frame would wait for it. The attack needs it only above the envelope's rest threshold; the floor
// keeps the others finite.
template <typename Lanes>
void RealtimeDSP::inversePeaksOf (Run& r) noexcept
{
    constexpr int lanes = sizeof (Lanes) / sizeof (double);
    constexpr double tiniestPeak = 1.0e-300;
    for (int i = 0; i < r.length; i += lanes)
        (Lanes::both (1.0) / atLeast (Lanes::both (tiniestPeak), Lanes::load (r.peak + i))).store (r.inversePeak + i);
}

// The cell's gains, from its gain changes in dB, two or four frames at a time.
template <typename Lanes>
void RealtimeDSP::cellGainsOf (Run& r) noexcept
{
    constexpr int lanes = sizeof (Lanes) / sizeof (double);
    for (int i = 0; i < r.length; i += lanes)
        fastmath::exp (Lanes::load (r.cellGainDb + i) * nepersPerDecibel).store (r.cellGain + i);
}

// Step 3, frame after frame: the cell.
inline void RealtimeDSP::cellFrame (Run& r, int i, OptoCellDSP::Working& cellInRun) const noexcept
{
    r.cellGainDb[i] = cell.advance (cellInRun, r.drive[i], { r.fastRelease[i], r.slowRelease[i] });
}

// Step 4: the cell's gain (worked out several frames at a time beforehand) applied, the output high-pass
// (only while peak reduction is above 3), the make-up gain and the mix.
template <typename SettledActiveAndWet>
inline Pair RealtimeDSP::outputFrame (const Run& r, int i, SettledActiveAndWet settledActiveAndWet, StereoSection& highPass) noexcept
{
    const Pair in = r.in[i];

    Pair wet = r.cellGain[i] * in;
    if (settledActiveAndWet)
        return r.makeup[i] * highPass.process (wet);   // the mix at 1 leaves the wet signal alone

    if (r.active[i] > 0.0)
        wet = highPass.process (wet);
    else
        highPass.clearHistory();

    wet = r.makeup[i] * wet;
    const double m = r.mix[i];
    return (1.0 - m) * in + m * wet;
}

// Whether step 1 has to write the smoothed controls into this run, and the note that it need not next
// time: once the smoothers have settled and a whole run holds their values, the run keeps them.
inline bool RealtimeDSP::runNeedsControls (const Run& r) const noexcept
{
    return ! r.holdsSettledControls;
}

inline void RealtimeDSP::noteControlsWritten (Run& r, bool settledBefore) noexcept
{
    r.holdsSettledControls = settledBefore && r.length == runLength;
    r.anyActive = std::any_of (r.active, r.active + r.length, [] (double a) { return a > 0.0; });
}

// The frames of a block go through the steps run by run. After the detector has been through a run,
// its envelope follows frame after frame while step 3 works through the run before it: the envelope
// and the cell are two chains of frames that do not wait for each other, so the processor keeps both
// going at once. Step 4 for the previous run and step 2 for the current one follow. Every frame meets
// every step in the same order as it would alone; only frames of different runs interleave.
template <typename Input, typename Output>
void RealtimeDSP::processRuns (Input input, Output output, int numFrames) noexcept
{
    Run* current = &runs[0];
    Run* previous = nullptr;
    int start = 0;
    int previousStart = 0;

    while (start < numFrames || previous != nullptr)
    {
        current->length = std::min (runLength, numFrames - start);
        const int length = current->length;
        const int previousLength = previous != nullptr ? previous->length : 0;
        const bool writeControls = runNeedsControls (*current);
        const bool settledBefore = smoothersSettled;

        DetectorSections sections { detectorLowShelf, detectorMidShelf, detectorSubShelf, emphasis, emphasisReturn };
        // The two choices that hold for the whole run are made once, outside the frame loop.
        const auto detectRun = [&] (auto controlsToWrite, auto emphasisOn)
        {
            for (int i = 0; i < length; ++i)
                detectFrame (*current, i, input (start + i), controlsToWrite, emphasisOn, sections);
        };
        const bool emphasisOn = ! emphasisPassesThrough;
        if (writeControls)
            emphasisOn ? detectRun (std::true_type {}, std::true_type {}) : detectRun (std::true_type {}, std::false_type {});
        else
            emphasisOn ? detectRun (std::false_type {}, std::true_type {}) : detectRun (std::false_type {}, std::false_type {});
        detectorLowShelf = sections.lowShelf;
        detectorMidShelf = sections.midShelf;
        detectorSubShelf = sections.subShelf;
        emphasis = sections.emphasis;
        emphasisReturn = sections.emphasisReturn;

        if (quadLanes)
            inversePeaksOf<Quad> (*current);
        else
            inversePeaksOf<Pair> (*current);

        // The envelope is carried in a local through the run: it is the chain everything waits on, and a
        // local need not go back to memory between frames. Its loop holds nothing else of this run, so a
        // wrongly guessed attack or release throws little work away.
        double detected = envelope;
        OptoCellDSP::Working cellInRun = cell.working();
        const auto envelopeFrame = [&] (int i)
        {
            detected = followEnvelope (detected, current->peak[i], current->inversePeak[i]);
            current->envelope[i] = detected;
        };
        const int both = std::min (length, previousLength);
        for (int i = 0; i < both; ++i)
        {
            envelopeFrame (i);
            cellFrame (*previous, i, cellInRun);
        }
        for (int i = both; i < length; ++i)
            envelopeFrame (i);
        for (int i = both; i < previousLength; ++i)
            cellFrame (*previous, i, cellInRun);
        cell.keep (cellInRun);

        // The previous run's output: its cell gains several frames at a time, then frame by frame.
        if (previous != nullptr)
        {
            if (quadLanes)
                cellGainsOf<Quad> (*previous);
            else
                cellGainsOf<Pair> (*previous);

            StereoSection highPass = outputHighPass;
            // A run that holds the settled controls has the same ones on every frame. In the usual case,
            // leveling and fully wet, the output's choices are made once for the whole run.
            const auto outputRun = [&] (auto settledActiveAndWet)
            {
                for (int i = 0; i < previousLength; ++i)
                    output (previousStart + i, outputFrame (*previous, i, settledActiveAndWet, highPass));
            };
            if (previous->holdsSettledControls && previous->active[0] > 0.0 && previous->mix[0] == 1.0)
                outputRun (std::true_type {});
            else
                outputRun (std::false_type {});
            outputHighPass = highPass;
        }

        envelope = detected;
        if (previous != nullptr)
            cellGainDb = previous->cellGainDb[previousLength - 1];

        previous = nullptr;
        if (length > 0)
        {
            if (writeControls)
                noteControlsWritten (*current, settledBefore);
            driveRun (*current);
            previous = current;
            previousStart = start;
            current = current == &runs[0] ? &runs[1] : &runs[0];
            start += length;
        }
    }
}

BRENN_HOT_PATH
void RealtimeDSP::processFrameInCopies (const double* in, double* out) noexcept
{
    if (controls.bypassed)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            out[ch] = in[ch];
        cellGainDb = 0.0;
        return;
    }

    // A mono chain runs its second channel on silence, which leaves that channel's state at zero.
    const bool stereo = numChannels == 2;
    processRuns ([in, stereo] (int) { return Pair::of (in[0], stereo ? in[1] : 0.0); },
                 [out, stereo] (int, Pair result)
                 {
                     out[0] = result.first();
                     if (stereo)
                         out[1] = result.second();
                 },
                 1);
}

BRENN_HOT_PATH
void RealtimeDSP::processBlockInCopies (float* const* audio, int numFrames) noexcept
{
    if (numFrames <= 0)
        return;

    // Bypassed, the block already holds its output.
    if (controls.bypassed)
    {
        cellGainDb = 0.0;
        return;
    }

    float* const left = audio[0];
    if (numChannels == 2)
    {
        float* const right = audio[1];
        processRuns ([left, right] (int i) { return Pair::of (left[i], right[i]); },
                     [left, right] (int i, Pair result)
                     {
                         left[i] = (float) result.first();
                         right[i] = (float) result.second();
                     },
                     numFrames);
    }
    else
    {
        processRuns ([left] (int i) { return Pair::of (left[i], 0.0); },
                     [left] (int i, Pair result) { left[i] = (float) result.first(); },
                     numFrames);
    }
}

void RealtimeDSP::processSample (const double* in, double* out) noexcept
{
    processFrameInCopies (in, out);
}

void RealtimeDSP::process (float* const* audio, int numFrames) noexcept
{
    processBlockInCopies (audio, numFrames);
}

} // namespace brenn
