#include "leveler/OptoCellDSP.h"

#include "leveler/OnePole.h"

#include <cmath>

namespace brenn
{

void OptoCellDSP::prepare (double fs) noexcept
{
    constexpr double fastReleaseTau = 0.1419;
    constexpr double slowReleaseTau = 0.5;

    sampleRate = fs;

    // Entries 2 to 5 of releaseCoeff hold the dynamic releases at full length (no depth).
    const double attackTaus[numBranches] { 0.000113, 0.000113, 0.000113, 0.000954, 0.06011, 5.3567 };
    const double releaseTaus[numBranches] { 0.000113, 0.00363, fastReleaseTau, fastReleaseTau,
                                            slowReleaseTau, slowReleaseTau };

    for (int k = 0; k < numBranches; ++k)
    {
        attackCoeff[k] = onePoleCoeff (attackTaus[k], sampleRate);
        releaseCoeff[k] = onePoleCoeff (releaseTaus[k], sampleRate);
        branch[k] = 0.0;
    }

    depthScale = std::pow (9.2, -0.48);
    fastReleaseRate = 1.0 / (fastReleaseTau * sampleRate);
    slowReleaseRate = 1.0 / (slowReleaseTau * sampleRate);

    level = 0.0;
    recalcCountdown = 0;

    // The slow attacks as the first frame's update will find them, computed the same way.
    updateSlowAttacks();
}

// The two slow branches charge faster the deeper the cell has been working (more negative level).
Pair OptoCellDSP::slowAttacksFor (double l) const noexcept
{
    const double t4 = 0.8651 * l + 60.11;
    const double tau4 = t4 < 20.0 ? 0.02 : std::min (t4, 80.0) / 1000.0;

    const double t5 = 5356.7 * fastmath::exp (0.12994 * l);
    const double tau5 = t5 < 150.0 ? 0.15 : std::min (t5, 6000.0) / 1000.0;

    return Pair::of (fastmath::oneMinusExpNeg (1.0 / (tau4 * sampleRate)), fastmath::oneMinusExpNeg (1.0 / (tau5 * sampleRate)));
}

void OptoCellDSP::updateSlowAttacks() noexcept
{
    slowAttacksFor (level).store (attackCoeff + 4);
}

} // namespace brenn
