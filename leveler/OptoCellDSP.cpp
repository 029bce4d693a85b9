#include "leveler/OptoCellDSP.h"

#include "leveler/FastMath.h"
#include "leveler/OnePole.h"
#include "leveler/Pair.h"

#include <algorithm>
#include <cmath>

namespace brenn
{

namespace
{
    constexpr double weights[OptoCellDSP::numBranches] { 0.12, 0.115, 0.345, 0.3, 0.09, 0.03 };

    constexpr int framesBetweenSlowAttackUpdates = 32;

    constexpr double fastReleaseTau = 0.1419;
    constexpr double slowReleaseTau = 0.5;
    constexpr double releaseDepthScaleDb = 9.2;
    constexpr double releaseDepthExponent = 0.48;

    static_assert (OptoCellDSP::numBranches % 2 == 0, "the branches are worked in pairs");

    // Below this depth (dB) (depth / 9.2)^0.48 is under 1e-140 and changes no release coefficient.
    constexpr double negligibleDepth = 1.0e-300;
}

void OptoCellDSP::prepare (double fs) noexcept
{
    sampleRate = fs;

    // Branches 0 and 1 release with fixed coefficients, 2 and 3 with the fast dynamic release, 4 and
    // 5 with the slow one; entries 2 to 5 of releaseCoeff hold those at full length (no depth).
    const double attackTaus[numBranches] { 0.000113, 0.000113, 0.000113, 0.000954, 0.06011, 5.3567 };
    const double releaseTaus[numBranches] { 0.000113, 0.00363, fastReleaseTau, fastReleaseTau,
                                            slowReleaseTau, slowReleaseTau };

    for (int k = 0; k < numBranches; ++k)
    {
        attackCoeff[k] = onePoleCoeff (attackTaus[k], sampleRate);
        releaseCoeff[k] = onePoleCoeff (releaseTaus[k], sampleRate);
        branch[k] = 0.0;
    }

    fastReleaseRate = 1.0 / (fastReleaseTau * sampleRate);
    slowReleaseRate = 1.0 / (slowReleaseTau * sampleRate);

    level = 0.0;
    recalcCountdown = 0;
}

// The two slow branches charge faster the deeper the cell has been working (more negative level).
void OptoCellDSP::updateSlowAttacks() noexcept
{
    const double l = level;

    const double t4 = 0.8651 * l + 60.11;
    const double tau4 = t4 < 20.0 ? 0.02 : std::min (t4, 80.0) / 1000.0;
    attackCoeff[4] = onePoleCoeff (tau4, sampleRate);

    const double t5 = 5356.7 * std::exp (0.12994 * l);
    const double tau5 = t5 < 150.0 ? 0.15 : std::min (t5, 6000.0) / 1000.0;
    attackCoeff[5] = onePoleCoeff (tau5, sampleRate);
}

bool OptoCellDSP::atRest() const noexcept
{
    for (double s : branch)
        if (s != 0.0)
            return false;
    return true;
}

double OptoCellDSP::process (double drive) noexcept
{
    const int n = recalcCountdown;
    recalcCountdown = n - 1;
    if (n <= 1)
    {
        recalcCountdown = framesBetweenSlowAttackUpdates;
        updateSlowAttacks();
    }

    // Nothing asked of a cell that is fully at rest: every branch would stay exactly where it is.
    if (drive == 0.0 && atRest())
    {
        level = 0.0;
        return level;
    }

    // A cell that is still lit recovers faster: the dynamic releases shorten with the depth asked
    // for, by the factor 1 / (1 + (depth/9.2)^0.48). At depth 0 they keep their full length.
    const double depth = drive < 0.0 ? -drive : 0.0;
    double fast = releaseCoeff[2];
    double slow = releaseCoeff[4];
    if (depth > 0.0)
    {
        const double relativeDepth = std::max (depth, negligibleDepth) / releaseDepthScaleDb;
        const double speedUp = 1.0 + fastmath::exp (releaseDepthExponent * fastmath::log (relativeDepth));
        fast = fastmath::oneMinusExpNeg (speedUp * fastReleaseRate);
        slow = fastmath::oneMinusExpNeg (speedUp * slowReleaseRate);
    }

    const double release[numBranches] { releaseCoeff[0], releaseCoeff[1], fast, fast, slow, slow };

    // Two branches at a time. A branch above the drive is asked for more reduction and attacks; one at
    // or below it releases.
    const Pair target = Pair::both (drive);
    Pair weighted = Pair::zero();
    for (int k = 0; k < numBranches; k += 2)
    {
        const Pair s = Pair::load (branch + k);
        const Pair coeff = whereGreater (s, target, Pair::load (attackCoeff + k), Pair::load (release + k));
        const Pair next = s + (target - s) * coeff;
        next.store (branch + k);
        weighted = weighted + Pair::load (weights + k) * next;
    }
    const double sum = brenn::sum (weighted);

    level = sum;
    return level;
}

} // namespace brenn
