#pragma once

namespace brenn
{

// The high-frequency emphasis control (0 = most emphasis, 1 = none) as two measured curves: the depth
// of the detector's emphasis shelf in dB and the corner of its return shelf in Hz. Both interpolate
// linearly between nine nodes; values outside 0 to 1 are clamped.
double emphasisLowShelfDepthDb (double v) noexcept;
double emphasisReturnPoleHz (double v) noexcept;

} // namespace brenn
