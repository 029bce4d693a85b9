#include "leveler/model/OptoCellModel.h"

#include "leveler/OnePole.h"

#include <algorithm>
#include <cmath>

namespace brenn
{

using namespace constants;

void OptoCellModel::prepare (double fs) noexcept
{
    sampleRate = fs;

    for (int k = 0; k < numBranches; ++k)
    {
        attackCoeff[k] = onePoleCoeff (branchAttackTaus[k], sampleRate);
        releaseCoeff[k] = onePoleCoeff (branchReleaseTaus[k], sampleRate);
        releaseSource[k] = branchReleaseSources[k];
        branch[k] = 0.0;
    }

    level = 0.0;
    recalcCountdown = 0;
}

// The two slow branches charge faster the deeper the cell has been working (more negative level).
void OptoCellModel::updateSlowAttacks() noexcept
{
    const double l = level;

    const double t4 = branch4AttackMsSlope * l + branch4AttackMsOffset;
    const double tau4 = t4 < branch4AttackMinMs ? branch4AttackMinMs / 1000.0 : std::min (t4, branch4AttackMaxMs) / 1000.0;
    attackCoeff[4] = onePoleCoeff (tau4, sampleRate);

    const double t5 = branch5AttackMsScale * std::exp (branch5AttackMsRate * l);
    const double tau5 = t5 < branch5AttackMinMs ? branch5AttackMinMs / 1000.0 : std::min (t5, branch5AttackMaxMs) / 1000.0;
    attackCoeff[5] = onePoleCoeff (tau5, sampleRate);
}

double OptoCellModel::process (double drive) noexcept
{
    const int n = recalcCountdown;
    recalcCountdown = n - 1;
    if (n <= 1)
    {
        recalcCountdown = framesBetweenSlowAttackUpdates;
        updateSlowAttacks();
    }

    // A cell still lit recovers faster: the dynamic releases shorten with the depth asked for.
    const double depth = drive < 0.0 ? -drive : 0.0;
    const double releaseScale = depth > 0.0
                                    ? 1.0 / (1.0 + std::pow (depth / releaseDepthReference, releaseDepthExponent))
                                    : 1.0;
    const double fast = onePoleCoeff (fastReleaseTau * releaseScale, sampleRate);
    const double slow = onePoleCoeff (slowReleaseTau * releaseScale, sampleRate);

    // A branch above the drive is asked for more reduction and attacks; one at or below it releases.
    for (int k = 0; k < numBranches; ++k)
    {
        double& s = branch[k];
        double coeff = attackCoeff[k];
        if (! (s > drive))
        {
            switch (releaseSource[k])
            {
                case ReleaseSource::fixed:       coeff = releaseCoeff[k]; break;
                case ReleaseSource::fastDynamic: coeff = fast; break;
                case ReleaseSource::slowDynamic: coeff = slow; break;
            }
        }

        s = s + (drive - s) * coeff;
    }

    double sum = 0.0;
    for (int k = 0; k < numBranches; ++k)
        sum += branchWeights[k] * branch[k];

    level = sum;
    return level;
}

} // namespace brenn
