/*
 * Models the optical cell as six one-pole followers that chase the same drive in dB, each with its
 * own attack and release, summed with fixed weights into the level. Branches 4 and 5 recompute
 * their attacks from the current level every 32 frames. The dynamic releases of branches 2 to 5
 * shorten as the drive deepens. prepare must run first: it zeroes all state and makes the first
 * process call recompute the slow attacks.
 */
#include "ReferenceOptoCell.h"

#include "leveler/OnePole.h"

#include <algorithm>
#include <cmath>

namespace brenn::reference
{

namespace
{
    // These sum to 1, so a drive held long enough brings the level to the drive itself.
    constexpr double weights[ReferenceOptoCell::numBranches] { 0.12, 0.115, 0.345, 0.3, 0.09, 0.03 };

    constexpr int fixedRelease = -1;
    constexpr int fastDynamicRelease = 0;
    constexpr int slowDynamicRelease = 1;

    constexpr int framesBetweenSlowAttackUpdates = 32;
}

void ReferenceOptoCell::prepare (double fs) noexcept
{
    sampleRate = fs;

    const double attackTaus[numBranches] { 0.000113, 0.000113, 0.000113, 0.000954, 0.06011, 5.3567 };
    const double releaseTaus[numBranches] { 0.000113, 0.00363, 0.1419, 0.1419, 0.5, 0.5 };
    const int sources[numBranches] { fixedRelease, fixedRelease, fastDynamicRelease,
                                     fastDynamicRelease, slowDynamicRelease, slowDynamicRelease };

    for (int k = 0; k < numBranches; ++k)
    {
        attackCoeff[k] = onePoleCoeff (attackTaus[k], sampleRate);
        releaseCoeff[k] = onePoleCoeff (releaseTaus[k], sampleRate);
        releaseSource[k] = sources[k];
        branch[k] = 0.0;
    }

    level = 0.0;
    recalcCountdown = 0;
}

void ReferenceOptoCell::updateSlowAttacks() noexcept
{
    const double l = level;

    const double t4 = 0.8651 * l + 60.11;
    // At level -20, 0.8651·(−20) + 60.11 ≈ 42.8 ms, inside the 20–80 ms clamp; branch 5 gives
    // 5356.7·e^(−2.599) ≈ 399 ms, inside 150–6000 ms.
    const double tau4 = t4 < 20.0 ? 0.02 : std::min (t4, 80.0) / 1000.0;
    attackCoeff[4] = onePoleCoeff (tau4, sampleRate);

    const double t5 = 5356.7 * std::exp (0.12994 * l);
    const double tau5 = t5 < 150.0 ? 0.15 : std::min (t5, 6000.0) / 1000.0;
    attackCoeff[5] = onePoleCoeff (tau5, sampleRate);
}

double ReferenceOptoCell::process (double drive) noexcept
{
    const int n = recalcCountdown;
    recalcCountdown = n - 1;
    if (n <= 1)
    {
        recalcCountdown = framesBetweenSlowAttackUpdates;
        updateSlowAttacks();
    }

    const double depth = drive < 0.0 ? -drive : 0.0;
    // At a depth of 9.2 dB the scale is 0.5, halving the dynamic releases to about 71 and 250 ms.
    const double releaseScale = depth > 0.0 ? 1.0 / (1.0 + std::pow (depth / 9.2, 0.48)) : 1.0;
    const double fast = onePoleCoeff (0.1419 * releaseScale, sampleRate);
    const double slow = onePoleCoeff (0.5 * releaseScale, sampleRate);

    for (int k = 0; k < numBranches; ++k)
    {
        double& s = branch[k];
        double coeff;
        // A drive below the branch means more reduction, so the branch attacks; otherwise it
        // releases.
        if (s > drive)
            coeff = attackCoeff[k];
        else if (releaseSource[k] < 0)
            coeff = releaseCoeff[k];
        else
            coeff = releaseSource[k] == fastDynamicRelease ? fast : slow;

        s = s + (drive - s) * coeff;
    }

    double sum = 0.0;
    for (int k = 0; k < numBranches; ++k)
        sum += weights[k] * branch[k];

    level = sum;
    return level;
}

} // namespace brenn::reference
