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
    double advance (double drive, DynamicReleases releases) noexcept;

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
    bool atRest() const noexcept;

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

inline double OptoCellDSP::advance (double drive, DynamicReleases releases) noexcept
{
    constexpr int framesBetweenSlowAttackUpdates = 32;
    constexpr double weights[numBranches] { 0.12, 0.115, 0.345, 0.3, 0.09, 0.03 };

    const int n = recalcCountdown;
    recalcCountdown = n - 1;
    if (n <= 1)
    {
        recalcCountdown = framesBetweenSlowAttackUpdates;
        updateSlowAttacks();
    }

    // Nothing asked of a cell that is fully at rest: every branch would stay exactly where it is.
    if (isZero (drive) && atRest())
    {
        level = 0.0;
        return level;
    }

    // Branches 0 to 3 four at a time, 4 and 5 two at a time. A branch above the drive is asked for
    // more reduction and attacks; one at or below it releases: branches 0 and 1 with fixed
    // coefficients, 2 and 3 with the fast dynamic release, 4 and 5 with the slow one.
    const Quad target = Quad::both (drive);
    const Quad first = Quad::load (branch);
    const Quad firstRelease = lowOfAHighOfB (Quad::load (releaseCoeff), Quad::both (releases.fast));
    const Quad firstNext = first + (target - first) * whereGreater (first, target, Quad::load (attackCoeff), firstRelease);
    firstNext.store (branch);

    const Pair slowTarget = target.low();
    const Pair slow = Pair::load (branch + 4);
    const Pair slowNext = slow + (slowTarget - slow) * whereGreater (slow, slowTarget, Pair::load (attackCoeff + 4),
                                                                      Pair::both (releases.slow));
    slowNext.store (branch + 4);

    // Summed as (w0·s0 + w2·s2 + w4·s4) + (w1·s1 + w3·s3 + w5·s5).
    const Quad weightedFirst = Quad::load (weights) * firstNext;
    const Pair weighted = (weightedFirst.low() + weightedFirst.high()) + Pair::load (weights + 4) * slowNext;
    level = sum (weighted);
    return level;
}

inline bool OptoCellDSP::atRest() const noexcept
{
    for (double s : branch)
        if (! isZero (s))
            return false;
    return true;
}

} // namespace brenn
