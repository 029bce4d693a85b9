#pragma once

#include "leveler/FastMath.h"
#include "leveler/FixedPower.h"
#include "leveler/Pair.h"
#include "leveler/Quad.h"

#include <algorithm>

namespace brenn
{

// The optical gain cell: six parallel first-order followers chasing the drive (dB, 0 or negative),
// each with its own attack and release, mixed with fixed weights. Some time constants depend on how
// deep the cell works, which gives fast recovery from short peaks and slow recovery after long,
// heavy leveling. One cell per chain; the channels share it.
class OptoCellDSP
{
public:
    static constexpr int numBranches = 6;

    // The coefficients of the two dynamic releases for one frame's drive.
    struct DynamicReleases
    {
        double fast = 0.0;
        double slow = 0.0;
    };

    void prepare (double sampleRate) noexcept;

    // Advances the cell one frame towards drive (dB) and returns the gain change it applies (dB).
    double process (double drive) noexcept { return advance (drive, dynamicReleasesFor (drive)); }

    // The same in two steps, so that a run of frames can work out its releases, which depend on
    // nothing but each frame's drive, ahead of the branches, which depend on the frame before. The
    // releases come for one drive (double) or for two frames' drives at once (Pair).
    template <typename Value>
    void dynamicReleasesFor (Value drive, Value& fast, Value& slow) const noexcept;

    // The same split once more: the factor 1 + (depth/9.2)^0.48 by which the releases speed up, then
    // the coefficients from it.
    template <typename Value>
    Value releaseSpeedUp (Value drive) const noexcept;
    template <typename Value>
    void dynamicReleasesFor (Value drive, Value speedUp, Value& fast, Value& slow) const noexcept;
    double advance (double drive, DynamicReleases releases) noexcept
    {
        Working w = working();
        const double l = advance (w, drive, releases);
        keep (w);
        return l;
    }

    // What changes from frame to frame, taken out into a local for a run of frames so that the
    // compiler can keep it in registers instead of sending it through memory on every frame; put back
    // with keep() at the end of the run.
    struct Working
    {
        Quad first;        // branches 0 to 3
        Pair slow;         // branches 4 and 5
        Pair slowAttack;   // their attack coefficients, recomputed every 32 frames
        double level;
        int countdown;
    };

    Working working() const noexcept
    {
        return { Quad::load (branch), Pair::load (branch + 4), Pair::load (attackCoeff + 4), level, recalcCountdown };
    }

    void keep (const Working& w) noexcept
    {
        w.first.store (branch);
        w.slow.store (branch + 4);
        w.slowAttack.store (attackCoeff + 4);
        level = w.level;
        recalcCountdown = w.countdown;
    }

    double advance (Working& w, double drive, DynamicReleases releases) const noexcept;

    DynamicReleases dynamicReleasesFor (double drive) const noexcept
    {
        DynamicReleases r;
        dynamicReleasesFor (drive, r.fast, r.slow);
        return r;
    }

    double getLevel() const noexcept { return level; }
    double getBranch (int k) const noexcept { return branch[k]; }
    double getAttackCoeff (int k) const noexcept { return attackCoeff[k]; }

private:
    void updateSlowAttacks() noexcept;
    Pair slowAttacksFor (double cellLevel) const noexcept;

    static constexpr fastmath::FixedPower depthPower { 0.48L };   // depth^0.48

    double sampleRate = 48000.0;
    double branch[numBranches] {};
    double attackCoeff[numBranches] {};
    double releaseCoeff[numBranches] {};
    double level = 0.0;
    int recalcCountdown = 1;

    // 1 / (τ·fs) of the two dynamic releases at full length, so that a release shortened by the
    // depth needs no division: its coefficient is 1 - e^(-(1 + (depth/9.2)^0.48) · rate).
    double depthScale = 0.0;   // 9.2^-0.48: (depth/9.2)^0.48 as depth^0.48 times this, without a division,
                               // which would queue behind the knee's square roots
    double fastReleaseRate = 0.0;
    double slowReleaseRate = 0.0;
};

// A cell that is still lit recovers faster: the dynamic releases shorten with the depth asked for, by
// the factor 1 / (1 + (depth/9.2)^0.48). At depth 0 they keep their full length.
template <typename Value>
Value OptoCellDSP::releaseSpeedUp (Value drive) const noexcept
{
    // Below this depth (dB) (depth/9.2)^0.48 is under 1e-140 and changes no coefficient.
    constexpr double negligibleDepth = 1.0e-300;
    const Value depth = atLeast (uniform<Value> (negligibleDepth), 0.0 - drive);
    return 1.0 + depthPower (depth) * depthScale;
}

template <typename Value>
void OptoCellDSP::dynamicReleasesFor (Value drive, Value speedUp, Value& fast, Value& slow) const noexcept
{
    using namespace fastmath;
    const Value fastArgument = speedUp * fastReleaseRate;
    const Value slowArgument = speedUp * slowReleaseRate;
    Value fastCoeff, slowCoeff;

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
    const Value zero = uniform<Value> (0.0);
    fast = whereGreater (zero, drive, fastCoeff, uniform<Value> (releaseCoeff[2]));
    slow = whereGreater (zero, drive, slowCoeff, uniform<Value> (releaseCoeff[4]));
}

template <typename Value>
void OptoCellDSP::dynamicReleasesFor (Value drive, Value& fast, Value& slow) const noexcept
{
    dynamicReleasesFor (drive, releaseSpeedUp (drive), fast, slow);
}

inline double OptoCellDSP::advance (Working& w, double drive, DynamicReleases releases) const noexcept
{
    constexpr int framesBetweenSlowAttackUpdates = 32;
    constexpr double weights[numBranches] { 0.12, 0.115, 0.345, 0.3, 0.09, 0.03 };

    const int n = w.countdown;
    w.countdown = n - 1;
    if (n <= 1)
    {
        w.countdown = framesBetweenSlowAttackUpdates;
        w.slowAttack = slowAttacksFor (w.level);
    }

    // Nothing asked of a cell that is fully at rest: every branch would stay exactly where it is.
    if (isZero (drive) && allZero (w.first) && allZero (w.slow))
    {
        w.level = 0.0;
        return 0.0;
    }

    // Branches 0 to 3 four at a time, 4 and 5 two at a time. A branch above the drive is asked for
    // more reduction and attacks; one at or below it releases: branches 0 and 1 with fixed
    // coefficients, 2 and 3 with the fast dynamic release, 4 and 5 with the slow one.
    const Quad target = Quad::both (drive);
    const Quad firstRelease = lowOfAHighOfB (Quad::load (releaseCoeff), Quad::both (releases.fast));
    w.first = w.first + (target - w.first) * whereGreater (w.first, target, Quad::load (attackCoeff), firstRelease);

    const Pair slowTarget = target.low();
    w.slow = w.slow + (slowTarget - w.slow) * whereGreater (w.slow, slowTarget, w.slowAttack, Pair::both (releases.slow));

    // Summed as (w0·s0 + w2·s2 + w4·s4) + (w1·s1 + w3·s3 + w5·s5).
    const Quad weightedFirst = Quad::load (weights) * w.first;
    const Pair weighted = (weightedFirst.low() + weightedFirst.high()) + Pair::load (weights + 4) * w.slow;
    w.level = sum (weighted);
    return w.level;
}

} // namespace brenn
