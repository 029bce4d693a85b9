#pragma once

namespace brenn::reference
{

// The optical cell written straight from its maths with the standard library's exp and pow: six
// parallel followers chasing the drive, mixed with fixed weights. The product's cell must agree with it.
class ReferenceOptoCell
{
public:
    static constexpr int numBranches = 6;

    void prepare (double sampleRate) noexcept;
    double process (double drive) noexcept;

    double getLevel() const noexcept { return level; }
    double getBranch (int k) const noexcept { return branch[k]; }
    double getAttackCoeff (int k) const noexcept { return attackCoeff[k]; }

private:
    void updateSlowAttacks() noexcept;

    double sampleRate = 48000.0;
    double branch[numBranches] {};
    double attackCoeff[numBranches] {};
    double releaseCoeff[numBranches] {};
    int releaseSource[numBranches] {};
    double level = 0.0;
    int recalcCountdown = 1;
};

} // namespace brenn::reference
