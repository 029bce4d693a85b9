/*
 * Maps the emphasis control onto the shelf depth and the return pole by straight-line
 * interpolation between nine evenly spaced nodes that both curves share; each public function only
 * supplies its own node values.
 */
#include "leveler/EmphasisCurves.h"

namespace brenn
{

namespace
{
    constexpr int numNodes = 9;
    constexpr double kNodeV[numNodes] { 0.0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0 };

    double interpolate (const double (&y)[numNodes], double v) noexcept
    {
        // Written so that NaN falls through to the last node instead of reading past the table.
        const double clamped = v > 0.0 ? (v < 1.0 ? v : 1.0) : (v <= 0.0 ? 0.0 : 1.0);

        // Finds the first node at or above the clamped value, starting from 1 so that k - 1 is a
        // node; v = 0.3 stops at k = 3, giving a pole of 26.73 + 5.34 · 0.4 ≈ 28.87 Hz.
        int k = 1;
        while (k < numNodes - 1 && ! (clamped <= kNodeV[k]))
            ++k;

        return y[k - 1] + (y[k] - y[k - 1]) * (clamped - kNodeV[k - 1]) / (kNodeV[k] - kNodeV[k - 1]);
    }
}

double emphasisLowShelfDepthDb (double v) noexcept
{
    constexpr double kNodeDepth[numNodes] { -18.01, -17.88, -17.81, -17.92, -17.95, -17.55, -15.86, -10.98, 0.0 };
    return interpolate (kNodeDepth, v);
}

double emphasisReturnPoleHz (double v) noexcept
{
    constexpr double kNodePole[numNodes] { 21.77, 23.9, 26.73, 32.07, 39.33, 50.27, 72.3, 124.73, 1000.0 };
    return interpolate (kNodePole, v);
}

} // namespace brenn
