#pragma once

#include "leveler/LevelerConstants.h"

namespace brenn
{

// The optical cell as the model of the leveler: six parallel followers chasing the drive (dB, 0 or
// negative), each with its own attack and release, mixed with fixed weights. Some time constants depend
// on how deep the cell works, which gives fast recovery from short peaks and slow recovery after long,
// heavy leveling. Written straight from its maths with the standard library; the engine answers to it.
class OptoCellModel
{
public:
    static constexpr int numBranches = constants::numBranches;

    void prepare (double sampleRate) noexcept;

    // Advances the cell one frame towards drive (dB) and returns the gain change it applies (dB).
    double process (double drive) noexcept;

    double getLevel() const noexcept { return level; }
    double getBranch (int k) const noexcept { return branch[k]; }
    double getAttackCoeff (int k) const noexcept { return attackCoeff[k]; }

private:
    void updateSlowAttacks() noexcept;

    double sampleRate = constants::defaultSampleRate;
    double branch[numBranches] {};
    double attackCoeff[numBranches] {};
    double releaseCoeff[numBranches] {};
    constants::ReleaseSource releaseSource[numBranches] {};
    double level = 0.0;
    int recalcCountdown = 1;
};

} // namespace brenn
