// The leveler's engine: the chain of model/LevelerModel.cpp, step for step, made fast. It is compiled
// once per instruction set, each time in a source file of its own (engine/copies/) that names the copy's
// namespace in BRENN_ENGINE_COPY; everything here and in the engine headers it includes lands in that
// namespace, so a copy built for AVX2 never lends a function to the copy for any x86-64 processor.
// The library picks one copy for the processor when it loads (EngineCopies.cpp), and RealtimeDSP calls
// it through a plain function pointer.
//
// Where its speed comes from:
// - exp, log and the cell's depth power come from short tables (engine/FastMath.h, FixedPower.h), the
//   envelope's attack from prepared cubics (EnvelopeAttackCurve.h);
// - both channels of a frame go through the filters together, as one stereo pair;
// - frames are taken in runs of 64, step by step: the steps that need the frame before (the detector's
//   filters, the envelope, the cell, the output high-pass) go frame by frame, the ones that do not (the
//   level, the gain computer, the cell's releases, its gain) go as many frames at a time as one vector
//   instruction holds in the copy;
// - the envelope of one run and the cell of the run before it share one loop: they are two chains of
//   frames that do not wait for each other, so the processor keeps both going at once;
// - what the smoothed controls imply is worked out only while they still move;
// - the detector's options (its high-pass, unlinked channels, a key, listening to it) take a path of
//   their own, the same steps compiled a second time, so the chain without them pays nothing for them.
// Every frame meets every step in the model's order; only frames of different runs interleave.

#include "leveler/LevelerConstants.h"
#include "leveler/engine/ChainState.h"
#include "leveler/engine/EnvelopeAttackCurve.h"
#include "leveler/engine/FastMath.h"
#include "leveler/engine/FixedPower.h"
#include "leveler/engine/Lanes.h"

namespace brenn::BRENN_ENGINE_COPY
{

namespace
{
    using namespace constants;
    using engine::CellState;
    using engine::ChainState;
    using engine::ControlSmoothing;
    using engine::Leveling;
    using engine::Run;
    using engine::RunOptions;
    using engine::runLength;
    using engine::StereoBiquadState;
    using engine::StereoSectionState;

    constexpr double decibelsPerNeper = 8.6858896380650366;      // 20 / ln 10
    constexpr double nepersPerDecibel = 0.11512925464970229;     // ln 10 / 20

    // A buffer's values for consecutive frames of a run, as many as one vector instruction holds in this
    // copy: four where it has AVX, two otherwise. The steps that do not wait on the frame before take
    // them this many at a time.
   #if defined(__AVX__)
    using FrameLanes = Doubles4;
   #else
    using FrameLanes = Doubles2;
   #endif
    constexpr int framesAtOnce = Lanes<FrameLanes>::count;

    // For the short steps called from both sides of unlinked channels: with two callers the compilers
    // would put them out of line, and the linked chain would pay for the calls.
   #define BRENN_ENGINE_INLINE inline __attribute__ ((always_inline))
    static_assert (runLength % framesAtOnce == 0, "runs are worked a whole number of lanes at a time");

    // ---- The detector's and the output's filters ------------------------------------------------------

    // A first-order section for both channels, held in registers through a run: a history written on one
    // frame and read on the next then never makes the frame wait on a round trip through memory.
    struct StereoSection
    {
        StereoPair b0, b1, a1, x1, y1;

        static StereoSection from (const StereoSectionState& s) noexcept
        {
            return { load<StereoPair> (s.b0), load<StereoPair> (s.b1), load<StereoPair> (s.a1),
                     load<StereoPair> (s.x1), load<StereoPair> (s.y1) };
        }

        void keepHistoryIn (StereoSectionState& s) const noexcept
        {
            store (s.x1, x1);
            store (s.y1, y1);
        }

        StereoPair process (StereoPair x) noexcept
        {
            const StereoPair y = b0 * x + b1 * x1 - a1 * y1;
            x1 = x;
            y1 = y;
            return y;
        }

        void clearHistory() noexcept { x1 = y1 = splat<StereoPair> (0.0); }
    };

    RunOptions& optionsOf (ChainState& s, const Run& r) noexcept { return s.runOptions[&r == &s.runs[0] ? 0 : 1]; }

    // From the peak to the gain, side 0 is the linked chain's (or the left channel's), side 1 the right's.
    template <int side>
    Leveling& levelingOf (ChainState& s, Run& r) noexcept
    {
        if constexpr (side == 0)
            return r.leveling;
        else
            return optionsOf (s, r).right;
    }

    struct DetectorSections
    {
        StereoSection lowShelf, midShelf, subShelf, emphasis, emphasisReturn;

        static DetectorSections from (const ChainState& s) noexcept
        {
            return { StereoSection::from (s.detectorLowShelf), StereoSection::from (s.detectorMidShelf),
                     StereoSection::from (s.detectorSubShelf), StereoSection::from (s.emphasis),
                     StereoSection::from (s.emphasisReturn) };
        }

        void keepHistoryIn (ChainState& s) const noexcept
        {
            lowShelf.keepHistoryIn (s.detectorLowShelf);
            midShelf.keepHistoryIn (s.detectorMidShelf);
            subShelf.keepHistoryIn (s.detectorSubShelf);
            emphasis.keepHistoryIn (s.emphasis);
            emphasisReturn.keepHistoryIn (s.emphasisReturn);
        }
    };

    // The detector's high-pass, a second-order section for both channels, held in registers as above.
    struct StereoBiquad
    {
        StereoPair b0, b1, b2, a1, a2, x1, x2, y1, y2;

        static StereoBiquad from (const StereoBiquadState& s) noexcept
        {
            return { load<StereoPair> (s.b0), load<StereoPair> (s.b1), load<StereoPair> (s.b2),
                     load<StereoPair> (s.a1), load<StereoPair> (s.a2), load<StereoPair> (s.x1),
                     load<StereoPair> (s.x2), load<StereoPair> (s.y1), load<StereoPair> (s.y2) };
        }

        void keepHistoryIn (StereoBiquadState& s) const noexcept
        {
            store (s.x1, x1);
            store (s.x2, x2);
            store (s.y1, y1);
            store (s.y2, y2);
        }

        StereoPair process (StereoPair x) noexcept
        {
            const StereoPair y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // Rectified detector signal of both channels. At emphasis 1 the pair passes the signal unchanged and
    // is skipped.
    template <bool emphasisOn>
    StereoPair detect (StereoPair in, DetectorSections& s) noexcept
    {
        StereoPair x = s.lowShelf.process (in);
        x = s.midShelf.process (x);
        x = s.subShelf.process (x);
        if (emphasisOn)
        {
            x = s.emphasis.process (x);
            x = s.emphasisReturn.process (x);
        }
        return abs (x);
    }

    // ---- Controls ------------------------------------------------------------------------------------

    // The three smoothers, and what follows from their values. Once a step leaves all three where they
    // were, further steps towards the same targets cannot move them either, so until the next block's
    // controls arrive there is nothing to do.
    void smoothControls (ControlSmoothing& c) noexcept
    {
        if (c.settled)
            return;

        const auto follow = [k = c.coeff] (double& smoothed, double target)
        {
            const double before = smoothed;
            smoothed = smoothed < 0.0 ? target : smoothed + (target - smoothed) * k;
            return smoothed == before;
        };
        const bool peakReductionHeld = follow (c.peakReduction, c.peakReductionTarget);
        const bool makeupHeld = follow (c.makeup, c.makeupTarget);
        const bool mixHeld = follow (c.mix, c.mixTarget);
        c.settled = peakReductionHeld && makeupHeld && mixHeld;

        const double p = c.peakReduction;
        c.active = p > controlActiveAbove;
        if (c.limit)
        {
            const double slope = limitSlopeAt0 + limitSlopePerP * p;
            c.kneeThreshold = limitThresholdA * p * p + limitThresholdB * p + limitThresholdC;
            c.kneeFactor = slope < limitSlopeFloor ? limitFactorAtFloor : -0.5 * (1.0 - (slope > 1.0 ? 1.0 : slope));
            c.kneeWidth = limitKnee;
        }
        else
        {
            c.kneeThreshold = compressThresholdA * p * p + compressThresholdB * p + compressThresholdC;
            c.kneeFactor = compressFactor;
            c.kneeWidth = compressKnee;
        }
        c.mixClamped = c.mix < 0.0 ? 0.0 : (c.mix > 1.0 ? 1.0 : c.mix);
    }

    void writeFrameControls (Run& r, int i, const ControlSmoothing& c) noexcept
    {
        r.active[i] = c.active ? 1.0 : 0.0;
        r.kneeThreshold[i] = c.kneeThreshold;
        r.kneeFactor[i] = c.kneeFactor;
        r.makeup[i] = c.makeup;
        r.mix[i] = c.mixClamped;
    }

    // Once the smoothers have settled and a whole run holds their values, the run keeps them and the
    // detector's step need not write them again.
    void noteControlsWritten (Run& r, const ControlSmoothing& c, bool settledBefore) noexcept
    {
        r.holdsSettledControls = settledBefore && r.length == runLength;
        r.kneeWidth = c.kneeWidth;
        const int length = r.length;
        int i = 0;
        while (i < length && ! (r.active[i] > 0.0))
            ++i;
        r.anyActive = i < length;
    }

    // ---- The optical cell ----------------------------------------------------------------------------

    inline constexpr fastmath::FixedPower depthPower { releaseDepthExponent };

    // The cell's branches go in two groups, 0 to 3 and 4 and 5, as their releases fall.
    static_assert (branchReleaseSources[0] == ReleaseSource::fixed && branchReleaseSources[1] == ReleaseSource::fixed
                       && branchReleaseSources[2] == ReleaseSource::fastDynamic
                       && branchReleaseSources[3] == ReleaseSource::fastDynamic
                       && branchReleaseSources[4] == ReleaseSource::slowDynamic
                       && branchReleaseSources[5] == ReleaseSource::slowDynamic,
                   "the engine's cell takes branches 0 and 1 as fixed, 2 and 3 as fast, 4 and 5 as slow releases");

    // What changes in the cell from frame to frame, in registers through a run.
    struct CellInRun
    {
        Doubles4 firstFour;             // branches 0 to 3
        Doubles2 slowTwo;               // branches 4 and 5
        Doubles2 slowAttack;            // their attack coefficients, worked out every 32 frames
        double level;
        int countdown;
    };

    CellInRun cellInRunFrom (const CellState& c) noexcept
    {
        return { load<Doubles4> (c.branch), load<Doubles2> (c.branch + 4), load<Doubles2> (c.attackCoeff + 4), c.level, c.recalcCountdown };
    }

    void keepCell (CellState& c, const CellInRun& w) noexcept
    {
        store (c.branch, w.firstFour);
        store (c.branch + 4, w.slowTwo);
        store (c.attackCoeff + 4, w.slowAttack);
        c.level = w.level;
        c.recalcCountdown = w.countdown;
    }

    // The two slow branches charge faster the deeper the cell has been working (more negative level).
    Doubles2 slowAttacksFor (const CellState& c, double level) noexcept
    {
        const double t4 = branch4AttackMsSlope * level + branch4AttackMsOffset;
        const double tau4 = t4 < branch4AttackMinMs ? branch4AttackMinMs / 1000.0
                                                    : (t4 < branch4AttackMaxMs ? t4 : branch4AttackMaxMs) / 1000.0;
        const double t5 = branch5AttackMsScale * fastmath::exp (branch5AttackMsRate * level);
        const double tau5 = t5 < branch5AttackMinMs ? branch5AttackMinMs / 1000.0
                                                    : (t5 < branch5AttackMaxMs ? t5 : branch5AttackMaxMs) / 1000.0;
        return Doubles2 { fastmath::oneMinusExpNeg (1.0 / (tau4 * c.sampleRate)),
                          fastmath::oneMinusExpNeg (1.0 / (tau5 * c.sampleRate)) };
    }

    // A cell that is still lit recovers faster: the dynamic releases shorten with the depth asked for, by
    // the factor 1 / (1 + (depth/9.2)^0.48). This is 1 + (depth/9.2)^0.48, for a lane of frames' drives.
    BRENN_ENGINE_INLINE FrameLanes releaseSpeedUp (const CellState& c, FrameLanes drive) noexcept
    {
        // Below this depth (dB) (depth/9.2)^0.48 is under 1e-140 and changes no coefficient.
        constexpr double negligibleDepth = 1.0e-300;
        const FrameLanes depth = atLeast (splat<FrameLanes> (negligibleDepth), 0.0 - drive);
        return 1.0 + depthPower (depth) * c.depthScale;
    }

    BRENN_ENGINE_INLINE void dynamicReleases (const CellState& c, FrameLanes drive, FrameLanes speedUp, FrameLanes& fast, FrameLanes& slow) noexcept
    {
        using namespace fastmath;
        const FrameLanes fastArgument = speedUp * c.fastReleaseRate;
        const FrameLanes slowArgument = speedUp * c.slowReleaseRate;
        FrameLanes fastCoeff, slowCoeff;

        // The slow release's argument is the smaller, so one look tells whether both go by the series.
        if (allBelow (fastArgument, oneMinusExpNegBySeriesBelow))
        {
            fastCoeff = oneMinusExpNegBySeries (fastArgument);
            slowCoeff = oneMinusExpNegBySeries (slowArgument);
        }
        else
        {
            fastCoeff = oneMinusExpNeg (fastArgument);
            slowCoeff = oneMinusExpNeg (slowArgument);
        }

        // Some depth (the drive below 0) shortens the releases; none leaves them at full length.
        const FrameLanes zero = splat<FrameLanes> (0.0);
        fast = whereGreater (zero, drive, fastCoeff, splat<FrameLanes> (c.releaseCoeff[2]));
        slow = whereGreater (zero, drive, slowCoeff, splat<FrameLanes> (c.releaseCoeff[4]));
    }

    // The cell one frame on towards drive; its gain change in dB.
    inline double advanceCell (const CellState& c, CellInRun& w, double drive, double fastRelease, double slowRelease) noexcept
    {
        const int n = w.countdown;
        w.countdown = n - 1;
        if (n <= 1)
        {
            w.countdown = framesBetweenSlowAttackUpdates;
            w.slowAttack = slowAttacksFor (c, w.level);
        }

        // Nothing asked of a cell that is fully at rest: every branch would stay exactly where it is.
        if (isZero (drive) && allZero (w.firstFour) && allZero (w.slowTwo))
        {
            w.level = 0.0;
            return 0.0;
        }

        // A branch above the drive is asked for more reduction and attacks; one at or below it releases:
        // branches 0 and 1 with fixed coefficients, 2 and 3 with the fast dynamic release, 4 and 5 with
        // the slow one.
        const Doubles4 target = splat<Doubles4> (drive);
        const Doubles4 firstRelease = lowOfAHighOfB (load<Doubles4> (c.releaseCoeff), splat<Doubles4> (fastRelease));
        w.firstFour = w.firstFour + (target - w.firstFour) * whereGreater (w.firstFour, target, load<Doubles4> (c.attackCoeff), firstRelease);

        const Doubles2 slowTarget = splat<Doubles2> (drive);
        w.slowTwo = w.slowTwo + (slowTarget - w.slowTwo) * whereGreater (w.slowTwo, slowTarget, w.slowAttack, splat<Doubles2> (slowRelease));

        // Summed as (w0·s0 + w2·s2 + w4·s4) + (w1·s1 + w3·s3 + w5·s5).
        const Doubles4 weightedFirst = load<Doubles4> (branchWeights) * w.firstFour;
        const Doubles2 weighted = (lowHalf (weightedFirst) + highHalf (weightedFirst)) + load<Doubles2> (branchWeights + 4) * w.slowTwo;
        w.level = weighted[0] + weighted[1];
        return w.level;
    }

    // ---- The steps of a run --------------------------------------------------------------------------

    // Step 1, frame after frame: the input made safe, the smoothed controls and the detector's peak. A NaN
    // or infinite sample is heard as silence; finite audio passes untouched. The two choices that hold
    // for the whole run are made once, outside the frame loop.
    template <bool writeControls, bool emphasisOn, typename Input>
    void detectRun (ChainState& s, Run& r, Input input, int start) noexcept
    {
        DetectorSections sections = DetectorSections::from (s);
        const int length = r.length;   // a local: the run's stores cannot move it
        for (int i = 0; i < length; ++i)
        {
            const StereoPair in = finiteOrZero (input (start + i));
            store (r.input[i], in);

            if (writeControls)
            {
                smoothControls (s.smoothing);
                writeFrameControls (r, i, s.smoothing);
            }

            r.leveling.peak[i] = larger (detect<emphasisOn> (in, sections));   // linked by their maximum
        }
        sections.keepHistoryIn (s);
    }

    // Step 1 with the detector's options: the detector hears what heard gives for the frame (the input,
    // or the key in its place), through the high-pass when it is on; linked, it rectifies the channels
    // to their maximum, unlinked each channel to its own envelope. Listening, what the detector hears
    // after the high-pass is kept for the output, its channels' mean for a mono chain hearing two.
    template <bool writeControls, bool emphasisOn, typename Input, typename Heard>
    void detectRunWithOptions (ChainState& s, Run& r, Input input, Heard heard, int start, bool listenedToMono) noexcept
    {
        DetectorSections sections = DetectorSections::from (s);
        StereoBiquad highPass = StereoBiquad::from (s.detectorHighPass);
        const bool highPassOn = s.detectorHighPassOn, unlinked = s.channelsUnlinked, listening = s.keyListen;
        RunOptions& options = optionsOf (s, r);
        const int length = r.length;
        for (int i = 0; i < length; ++i)
        {
            const StereoPair in = finiteOrZero (input (start + i));
            store (r.input[i], in);

            if (writeControls)
            {
                smoothControls (s.smoothing);
                writeFrameControls (r, i, s.smoothing);
            }

            StereoPair x = finiteOrZero (heard (start + i, in));
            if (highPassOn)
                x = highPass.process (x);
            if (listening)
                store (options.listened[i], listenedToMono ? splat<StereoPair> (0.5 * (x[0] + x[1])) : x);

            const StereoPair rectified = detect<emphasisOn> (x, sections);
            if (unlinked)
            {
                r.leveling.peak[i] = rectified[0];
                options.right.peak[i] = rectified[1];
            }
            else
            {
                r.leveling.peak[i] = larger (rectified);
            }
        }
        sections.keepHistoryIn (s);
        highPass.keepHistoryIn (s.detectorHighPass);
    }

    // 1 / peak for the envelope's attack, worked out ahead. In the envelope's loop a division would start
    // only once a mispredicted attack had been fetched again, and then the frame would wait for it. The
    // attack needs it only above the envelope's rest threshold; the floor keeps the others finite.
    BRENN_ENGINE_INLINE void inversePeaksOf (Leveling& r, int length) noexcept
    {
        constexpr double tiniestPeak = 1.0e-300;
        for (int i = 0; i < length; i += framesAtOnce)
            store (r.inversePeak + i, 1.0 / atLeast (splat<FrameLanes> (tiniestPeak), load<FrameLanes> (r.peak + i)));
    }

    // The envelope after one more frame of the detector's peak: attack as prepared, release 0.2 ms.
    inline double followEnvelope (const ChainState& s, double previous, double peak, double inversePeak) noexcept
    {
        if (previous <= envelopeRestThreshold)
            return peak;
        if (peak > previous)
            return envelopeAttack (s.envelopeAttack, previous, peak, inversePeak);
        return previous + (peak - previous) * s.envelopeReleaseCoeff;
    }

    // Steps 2 and 3, frame after frame in one loop: the envelope through this run, the cell through the
    // run before it. Both are carried in locals; the loop holds nothing else, so a wrongly guessed attack
    // or release throws little work away.
    // side picks the envelope and the cell: 0 linked or left, 1 right.
    template <int side>
    void envelopeAndCell (ChainState& s, Run& currentRun, Run* previousRun) noexcept
    {
        const CellState& cellState = s.cell[side];
        double envelope = s.envelope[side];
        CellInRun cell = cellInRunFrom (cellState);
        Leveling& current = levelingOf<side> (s, currentRun);
        Leveling* previous = previousRun != nullptr ? &levelingOf<side> (s, *previousRun) : nullptr;
        const int envelopeFrames = currentRun.length;
        const int cellFrames = previousRun != nullptr ? previousRun->length : 0;

        const auto envelopeFrame = [&] (int i)
        {
            envelope = followEnvelope (s, envelope, current.peak[i], current.inversePeak[i]);
            current.envelope[i] = envelope;
        };
        const auto cellFrame = [&] (int i)
        {
            previous->cellGainDb[i] = advanceCell (cellState, cell, previous->drive[i], previous->fastRelease[i], previous->slowRelease[i]);
        };

        const int both = envelopeFrames < cellFrames ? envelopeFrames : cellFrames;
        for (int i = 0; i < both; ++i)
        {
            envelopeFrame (i);
            cellFrame (i);
        }
        for (int i = both; i < envelopeFrames; ++i)
            envelopeFrame (i);
        for (int i = both; i < cellFrames; ++i)
            cellFrame (i);

        s.envelope[side] = envelope;
        keepCell (s.cell[side], cell);
    }

    // Unlinked, both channels' envelopes and cells go through one loop: four chains of frames that do
    // not wait for each other, where a loop for each channel would keep only two going at once. Each
    // channel's frames meet exactly the steps of envelopeAndCell.
    void envelopeAndCellUnlinked (ChainState& s, Run& currentRun, Run* previousRun) noexcept
    {
        const CellState& leftState = s.cell[0];
        const CellState& rightState = s.cell[1];
        double leftEnvelope = s.envelope[0], rightEnvelope = s.envelope[1];
        CellInRun leftCell = cellInRunFrom (leftState), rightCell = cellInRunFrom (rightState);
        Leveling& leftNow = levelingOf<0> (s, currentRun);
        Leveling& rightNow = levelingOf<1> (s, currentRun);
        Leveling* leftBefore = previousRun != nullptr ? &levelingOf<0> (s, *previousRun) : nullptr;
        Leveling* rightBefore = previousRun != nullptr ? &levelingOf<1> (s, *previousRun) : nullptr;
        const int envelopeFrames = currentRun.length;
        const int cellFrames = previousRun != nullptr ? previousRun->length : 0;

        const auto envelopeFrame = [&s] (double& envelope, Leveling& now, int i)
        {
            envelope = followEnvelope (s, envelope, now.peak[i], now.inversePeak[i]);
            now.envelope[i] = envelope;
        };
        const auto cellFrame = [] (const CellState& state, CellInRun& cell, Leveling& before, int i)
        {
            before.cellGainDb[i] = advanceCell (state, cell, before.drive[i], before.fastRelease[i], before.slowRelease[i]);
        };

        const int both = envelopeFrames < cellFrames ? envelopeFrames : cellFrames;
        for (int i = 0; i < both; ++i)
        {
            envelopeFrame (leftEnvelope, leftNow, i);
            envelopeFrame (rightEnvelope, rightNow, i);
            cellFrame (leftState, leftCell, *leftBefore, i);
            cellFrame (rightState, rightCell, *rightBefore, i);
        }
        for (int i = both; i < envelopeFrames; ++i)
        {
            envelopeFrame (leftEnvelope, leftNow, i);
            envelopeFrame (rightEnvelope, rightNow, i);
        }
        for (int i = both; i < cellFrames; ++i)
        {
            cellFrame (leftState, leftCell, *leftBefore, i);
            cellFrame (rightState, rightCell, *rightBefore, i);
        }

        s.envelope[0] = leftEnvelope;
        s.envelope[1] = rightEnvelope;
        keepCell (s.cell[0], leftCell);
        keepCell (s.cell[1], rightCell);
    }

    // Step 4, a lane of frames at a time: the detector level, the gain computer's drive and the cell's
    // dynamic releases for that drive. A run whose length is not a whole number of lanes works a few slots
    // past its end, which the buffers always have. Several short loops rather than one long one: each frame's
    // work is a long chain, and short loops let many frames' chains run at once.
    template <int side>
    void driveRun (ChainState& s, Run& run) noexcept
    {
        const int length = run.length;
        const CellState& cell = s.cell[side];
        Leveling& r = levelingOf<side> (s, run);

        // Peak reduction at or below 3 on every frame: the drive is 0 and the releases keep their length.
        if (! run.anyActive)
        {
            for (int i = 0; i < length; ++i)
            {
                r.drive[i] = 0.0;
                r.fastRelease[i] = cell.releaseCoeff[2];
                r.slowRelease[i] = cell.releaseCoeff[4];
            }
            return;
        }

        for (int i = 0; i < length; i += framesAtOnce)
        {
            const FrameLanes level = atLeast (splat<FrameLanes> (silenceFloor), load<FrameLanes> (r.envelope + i) * peakToLevel);
            store (r.levelDb + i, decibelsPerNeper * fastmath::log (level) + levelOffsetDb);
        }

        for (int i = 0; i < length; i += framesAtOnce)
        {
            const FrameLanes x = load<FrameLanes> (r.levelDb + i) - load<FrameLanes> (run.kneeThreshold + i);
            const FrameLanes drive = load<FrameLanes> (run.kneeFactor + i) * (x + sqrt (x * x + run.kneeWidth));
            store (r.drive + i, whereGreater (load<FrameLanes> (run.active + i), splat<FrameLanes> (0.0), drive, splat<FrameLanes> (0.0)));
        }

        for (int i = 0; i < length; i += framesAtOnce)
            store (r.releaseSpeedUp + i, releaseSpeedUp (cell, load<FrameLanes> (r.drive + i)));

        for (int i = 0; i < length; i += framesAtOnce)
        {
            FrameLanes fast, slow;
            dynamicReleases (cell, load<FrameLanes> (r.drive + i), load<FrameLanes> (r.releaseSpeedUp + i), fast, slow);
            store (r.fastRelease + i, fast);
            store (r.slowRelease + i, slow);
        }
    }

    // Step 5: the cell's gains, a lane of frames at a time, then frame by frame the gain applied, the output
    // high-pass (only while peak reduction is above 3), the make-up gain and the mix.
    BRENN_ENGINE_INLINE void cellGainsOf (Leveling& r, int length) noexcept
    {
        for (int i = 0; i < length; i += framesAtOnce)
            store (r.cellGain + i, fastmath::exp (load<FrameLanes> (r.cellGainDb + i) * nepersPerDecibel));
    }

    template <bool settledActiveAndWet>
    inline StereoPair outputFrame (const Run& r, int i, StereoPair cellGain, StereoSection& highPass) noexcept
    {
        const StereoPair in = load<StereoPair> (r.input[i]);
        StereoPair wet = cellGain * in;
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

    template <typename Output>
    void outputRun (ChainState& s, const Run& r, Output output, int start) noexcept
    {
        StereoSection highPass = StereoSection::from (s.outputHighPass);
        const int length = r.length;
        const double* cellGain = r.leveling.cellGain;
        // A run that holds the settled controls has the same ones on every frame. In the usual case,
        // leveling and fully wet, the output's choices are made once for the whole run.
        if (r.holdsSettledControls && r.active[0] > 0.0 && r.mix[0] == 1.0)
        {
            for (int i = 0; i < length; ++i)
                output (start + i, outputFrame<true> (r, i, splat<StereoPair> (cellGain[i]), highPass));
        }
        else
        {
            for (int i = 0; i < length; ++i)
                output (start + i, outputFrame<false> (r, i, splat<StereoPair> (cellGain[i]), highPass));
        }
        highPass.keepHistoryIn (s.outputHighPass);
    }

    // Step 5 with the detector's options: unlinked, each channel takes its own cell's gain; listening, the
    // output is what the detector heard, while the output's high-pass runs on underneath, so that
    // coming back from listening meets a settled filter.
    template <typename Output>
    void outputRunWithOptions (ChainState& s, const Run& r, Output output, int start) noexcept
    {
        StereoSection highPass = StereoSection::from (s.outputHighPass);
        const int length = r.length;
        const RunOptions& options = optionsOf (s, r);
        const double* left = r.leveling.cellGain;
        const double* right = s.channelsUnlinked ? options.right.cellGain : left;
        const bool listening = s.keyListen;
        const bool settledActiveAndWet = r.holdsSettledControls && r.active[0] > 0.0 && r.mix[0] == 1.0;
        for (int i = 0; i < length; ++i)
        {
            const StereoPair cellGain { left[i], right[i] };
            const StereoPair out = settledActiveAndWet ? outputFrame<true> (r, i, cellGain, highPass)
                                                       : outputFrame<false> (r, i, cellGain, highPass);
            output (start + i, listening ? load<StereoPair> (options.listened[i]) : out);
        }
        highPass.keepHistoryIn (s.outputHighPass);
    }

    // ---- The runs of a block -------------------------------------------------------------------------

    template <typename Input>
    void detectRunAsControlsNeed (ChainState& s, Run& r, Input input, int start) noexcept
    {
        const bool writeControls = ! r.holdsSettledControls;
        const bool settledBefore = s.smoothing.settled;
        const bool emphasisOn = ! s.emphasisPassesThrough;

        if (writeControls)
            emphasisOn ? detectRun<true, true> (s, r, input, start) : detectRun<true, false> (s, r, input, start);
        else
            emphasisOn ? detectRun<false, true> (s, r, input, start) : detectRun<false, false> (s, r, input, start);

        if (writeControls && r.length > 0)
            noteControlsWritten (r, s.smoothing, settledBefore);
    }

    template <typename Input, typename Heard>
    void detectRunWithOptionsAsControlsNeed (ChainState& s, Run& r, Input input, Heard heard, int start, bool listenedToMono) noexcept
    {
        const bool writeControls = ! r.holdsSettledControls;
        const bool settledBefore = s.smoothing.settled;
        const bool emphasisOn = ! s.emphasisPassesThrough;

        if (writeControls)
            emphasisOn ? detectRunWithOptions<true, true> (s, r, input, heard, start, listenedToMono)
                       : detectRunWithOptions<true, false> (s, r, input, heard, start, listenedToMono);
        else
            emphasisOn ? detectRunWithOptions<false, true> (s, r, input, heard, start, listenedToMono)
                       : detectRunWithOptions<false, false> (s, r, input, heard, start, listenedToMono);

        if (writeControls && r.length > 0)
            noteControlsWritten (r, s.smoothing, settledBefore);
    }

    // Without a key the detector hears the input itself.
    struct HearsTheInput
    {
        StereoPair operator() (int, StereoPair in) const noexcept { return in; }
    };

    // The frames of a block go through the steps run by run. A run is detected (step 1); its envelope
    // then follows while the cell works through the run before it (steps 2 and 3); that earlier run's
    // output is written (step 5); then this run's drive and releases are worked out (step 4), ready for
    // its cell on the next time round. After the last run, one more time round finishes it.
    //
    // withOptions false is the chain without the detector's options, compiled without a trace of them;
    // true is the same steps, hearing what heard gives, with one envelope, drive and cell for each
    // channel while they are unlinked, and the detector's signal on the output while it is listened to.
    template <bool withOptions, typename Input, typename Output, typename Heard = HearsTheInput>
    void processRuns (ChainState& s, Input input, Output output, int numFrames, Heard heard = {},
                      bool listenedToMono = false) noexcept
    {
        Run* current = &s.runs[0];
        Run* previous = nullptr;   // driven, waiting for its cell and output
        int start = 0, previousStart = 0;
        const bool unlinked = withOptions && s.channelsUnlinked;

        while (start < numFrames || previous != nullptr)
        {
            current->length = numFrames - start < runLength ? numFrames - start : runLength;

            if constexpr (withOptions)
                detectRunWithOptionsAsControlsNeed (s, *current, input, heard, start, listenedToMono);
            else
                detectRunAsControlsNeed (s, *current, input, start);
            inversePeaksOf (current->leveling, current->length);
            if (unlinked)
            {
                inversePeaksOf (optionsOf (s, *current).right, current->length);
                envelopeAndCellUnlinked (s, *current, previous);
            }
            else
            {
                envelopeAndCell<0> (s, *current, previous);
            }

            if (previous != nullptr)
            {
                const int length = previous->length;
                cellGainsOf (previous->leveling, length);
                if (unlinked)
                    cellGainsOf (optionsOf (s, *previous).right, length);

                // Unlinked, the gain reported is the deeper of the two channels'.
                const double* left = previous->leveling.cellGainDb;
                const double* right = optionsOf (s, *previous).right.cellGainDb;
                const auto reportedGainDb = [left, right, unlinked] (int i)
                { return unlinked && right[i] < left[i] ? right[i] : left[i]; };
                if (s.gainTally != nullptr)
                    for (int i = 0; i < length; ++i)
                        s.gainTally->add (reportedGainDb (i));

                if constexpr (withOptions)
                    outputRunWithOptions (s, *previous, output, previousStart);
                else
                    outputRun (s, *previous, output, previousStart);
                s.cellGainDb = reportedGainDb (length - 1);
            }

            previous = nullptr;
            if (current->length > 0)
            {
                driveRun<0> (s, *current);
                if (unlinked)
                    driveRun<1> (s, *current);
                previous = current;
                previousStart = start;
                start += current->length;
                current = current == &s.runs[0] ? &s.runs[1] : &s.runs[0];
            }
        }
    }

    bool needsOptions (const ChainState& s, const void* key, int numKeyChannels) noexcept
    {
        return s.detectorHighPassOn || s.channelsUnlinked || s.keyListen || (key != nullptr && numKeyChannels > 0);
    }

    // A key feeds both detector channels: its first channel the left, its second (or its only) the right.
    // A mono chain links the two by their maximum, and listening hears their mean.
    __attribute__ ((noinline, flatten)) void processFrameWithOptions (ChainState& s, const double* in, double* out,
                                                                      const double* key, int numKeyChannels) noexcept
    {
        const bool stereo = s.numChannels == 2;
        const StereoPair input { in[0], stereo ? in[1] : 0.0 };
        const bool keyed = key != nullptr && numKeyChannels > 0;
        const StereoPair heard = keyed ? StereoPair { key[0], key[numKeyChannels >= 2 ? 1 : 0] } : input;
        processRuns<true> (s, [input] (int) { return input; },
                           [out, stereo] (int, StereoPair result)
                           {
                               out[0] = result[0];
                               if (stereo)
                                   out[1] = result[1];
                           },
                           1, [heard] (int, StereoPair) { return heard; }, keyed && ! stereo);
    }

    template <typename Input, typename Output>
    void processBlockWithOptions (ChainState& s, Input input, Output output, int numFrames, const float* const* key,
                                  int numKeyChannels, bool stereo) noexcept
    {
        if (key == nullptr || numKeyChannels < 1)
        {
            processRuns<true> (s, input, output, numFrames);
            return;
        }
        const float* const keyLeft = key[0];
        const float* const keyRight = key[numKeyChannels >= 2 ? 1 : 0];
        processRuns<true> (s, input, output, numFrames,
                           [keyLeft, keyRight] (int i, StereoPair) { return StereoPair { keyLeft[i], keyRight[i] }; },
                           ! stereo);
    }
}

// A mono chain runs its second channel on silence, which leaves that channel's state at zero. One frame
// is a run of one, so the steps' calls would weigh on it: they are all inlined here (flatten).
__attribute__ ((flatten)) void processFrame (ChainState& s, const double* in, double* out, const double* key,
                                             int numKeyChannels) noexcept
{
    if (needsOptions (s, key, numKeyChannels))
    {
        processFrameWithOptions (s, in, out, key, numKeyChannels);
        return;
    }

    const bool stereo = s.numChannels == 2;
    processRuns<false> (s, [in, stereo] (int) { return StereoPair { in[0], stereo ? in[1] : 0.0 }; },
                        [out, stereo] (int, StereoPair result)
                        {
                            out[0] = result[0];
                            if (stereo)
                                out[1] = result[1];
                        },
                        1);
}

void processBlock (ChainState& s, float* const* audio, int numFrames, const float* const* key, int numKeyChannels) noexcept
{
    if (numFrames <= 0)
        return;

    const bool withOptions = needsOptions (s, key, numKeyChannels);
    float* const left = audio[0];
    if (s.numChannels == 2)
    {
        float* const right = audio[1];
        const auto input = [left, right] (int i) { return StereoPair { left[i], right[i] }; };
        const auto output = [left, right] (int i, StereoPair result)
        {
            left[i] = (float) result[0];
            right[i] = (float) result[1];
        };
        if (withOptions)
            processBlockWithOptions (s, input, output, numFrames, key, numKeyChannels, true);
        else
            processRuns<false> (s, input, output, numFrames);
    }
    else
    {
        const auto input = [left] (int i) { return StereoPair { left[i], 0.0 }; };
        const auto output = [left] (int i, StereoPair result) { left[i] = (float) result[0]; };
        if (withOptions)
            processBlockWithOptions (s, input, output, numFrames, key, numKeyChannels, false);
        else
            processRuns<false> (s, input, output, numFrames);
    }
}

} // namespace brenn::BRENN_ENGINE_COPY

#undef BRENN_ENGINE_INLINE
