#include "cardui/VuView.h"

#include <cmath>

namespace cardui
{

VuView::Geo VuView::Geo::from (juce::Rectangle<int> localBounds) noexcept
{
    const auto x = (float) localBounds.getX();
    const auto y = (float) localBounds.getY();
    const auto w = (float) localBounds.getWidth();
    const auto h = (float) localBounds.getHeight();
    const auto cx = w * 0.5f + x;

    Geo geo;
    geo.bounds = { x, y, w, h };
    geo.groundY = 0.83f * h + y;

    // The housing's bottom edge sits 5 above the ground; a view too flat for that gets no housing
    // height at all rather than a negative one.
    const auto housingTop = y + 0.06f * h;
    geo.housing = { cx - 0.33f * w, housingTop, 0.66f * w, juce::jmax (0.0f, (geo.groundY - 5.0f) - housingTop) };

    // 14 of housing on each side of the window, 13 above and 23 below.
    const auto& housing = geo.housing;
    geo.window = { housing.getX() + 14.0f,
                   housing.getY() + 13.0f,
                   juce::jmax (0.0f, housing.getWidth() - 28.0f),
                   juce::jmax (0.0f, juce::jmax (0.0f, housing.getHeight() - 26.0f) - 10.0f) };

    geo.pivot = { geo.window.getX() + 0.5f * geo.window.getWidth(), geo.window.getY() + geo.window.getHeight() + 1.0f };
    geo.radius = 0.74f * geo.window.getHeight();
    return geo;
}

float VuView::needleAngle (float position) noexcept
{
    return (float) (-(double) halfSweep + 2.0 * (double) halfSweep * (double) position);
}

double VuView::scalePosition (double dB) noexcept
{
    return std::pow (10.0, dB / 20.0) / 1.4125;
}

float VuView::scaleAngle (double dB) noexcept
{
    return needleAngle ((float) scalePosition (dB));
}

} // namespace cardui
