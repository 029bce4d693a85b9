#pragma once

namespace brenn
{

// The detector high-pass corners a user can choose, in Hz, lowest first. The processor offers "Off"
// and then these, so their order is also the saved choice's order: append, never reorder.
inline constexpr double detectorHighPassCornersHz[] { 60.0, 90.0, 120.0, 150.0, 200.0 };
inline constexpr int numDetectorHighPassCorners = sizeof (detectorHighPassCornersHz) / sizeof (detectorHighPassCornersHz[0]);

} // namespace brenn
