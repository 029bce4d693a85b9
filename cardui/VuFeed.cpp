/*
 * Turns each audio block's reading into a needle position. needleDrive picks a drive from the mode
 * and power state. block then steps a spring-damper toward drive over full scale in small fixed
 * substeps, with hard stops that bounce, and publishes the result atomically.
 */
#include "cardui/VuFeed.h"

#include <cmath>

namespace cardui
{

namespace
{
    // The ratio of RMS to mean absolute value for a sine, so a sine's mean absolute reading
    // becomes its RMS.
    constexpr double sineRmsPerMeanAbs = 1.1107207345;
    constexpr double fullScale = 1.4125;          // +3 VU: a drive of 1 (0 VU) sits at 0.708
    constexpr double maxSubstepSeconds = 0.0005;
    constexpr double stiffness = 183.6025;        // natural frequency 13.55 rad/s
    constexpr double damping = -22.0323;          // damping ratio 0.813
    constexpr double lowStop = -0.035;
    constexpr double highStop = 1.07;
    constexpr double rebound = -0.15;

    double needleDrive (MeterMode mode, bool powered, double gainDb, double meanAbs) noexcept
    {
        if (! powered)
            return 0.0;

        switch (mode)
        {
            // The dB gain as a linear amplitude: -6 dB gives about 0.501, which block divides by
            // fullScale for a target near 0.355.
            case MeterMode::GainReduction: return std::pow (10.0, gainDb / 20.0);
            case MeterMode::Output:        return meanAbs * sineRmsPerMeanAbs / zeroVuReference (mode);
            case MeterMode::Off:           break;
        }

        return 0.0;
    }
}

void VuFeed::block (MeterMode newMode, bool powered, double gainDb, double meanAbs, int numSamples) noexcept
{
    // A reading that is not a number (audio that was NaN, say) counts as no reading, so the needle
    // never leaves the scale for good.
    if (! std::isfinite (gainDb))
        gainDb = 0.0;
    if (! std::isfinite (meanAbs))
        meanAbs = 0.0;

    const double drive = needleDrive (newMode, powered, gainDb, meanAbs);
    const double target = drive / fullScale;

    const double blockSeconds = numSamples / sampleRate;
    // Example: a 512-sample block at 48000 Hz lasts 0.01067 s, giving ceil(21.3) = 22 substeps of
    // about 0.000485 s. A zero or negative length gives none.
    const int substeps = blockSeconds > 0.0 ? (int) std::ceil (blockSeconds / maxSubstepSeconds) : 0;
    const double dt = substeps > 0 ? blockSeconds / substeps : 0.0;

    double x = position;
    double v = velocity;

    for (int i = 0; i < substeps; ++i)
    {
        const double a = (target - x) * stiffness + v * damping;
        // Velocity is updated first, and the new velocity then moves the position.
        v = v + a * dt;
        x = x + v * dt;

        if (x < lowStop)
        {
            x = lowStop;
            // At a stop the position is pinned, and the velocity is reversed and cut to 15
            // percent, giving a small bounce.
            v = v * rebound;
        }
        else if (x > highStop)
        {
            x = highStop;
            v = v * rebound;
        }
    }

    // With no substeps the stored state is left alone, and needle republishes the old position.
    if (substeps > 0)
    {
        position = x;
        velocity = v;
    }

    needle.store ((float) x);
    gainReductionDb.store (powered ? (float) gainDb : 0.0f);
    mode.store (newMode);
    active.store (newMode != MeterMode::Off && powered);
}

} // namespace cardui
