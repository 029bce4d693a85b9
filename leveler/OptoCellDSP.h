#pragma once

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

    void prepare (double sampleRate) noexcept;

    // Advances the cell one frame towards drive (dB) and returns the gain change it applies (dB).
    double process (double drive) noexcept;

    double getLevel() const noexcept { return level; }
    double getBranch (int k) const noexcept { return branch[k]; }
    double getAttackCoeff (int k) const noexcept { return attackCoeff[k]; }

private:
    void updateSlowAttacks() noexcept;
    bool atRest() const noexcept;

    double sampleRate = 48000.0;
    double branch[numBranches] {};
    double attackCoeff[numBranches] {};
    double releaseCoeff[numBranches] {};
    double level = 0.0;
    int recalcCountdown = 1;

    // 1 / (τ·fs) of the two dynamic releases at full length, so that a release shortened by the
    // depth needs no division: its coefficient is 1 - e^(-(1 + (depth/9.2)^0.48) · rate).
    double fastReleaseRate = 0.0;
    double slowReleaseRate = 0.0;
};

} // namespace brenn
