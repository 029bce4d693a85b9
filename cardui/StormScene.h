#pragma once

#include "cardui/MeterScene.h"

namespace cardui
{

// A thunderstorm at night: rain, lit clouds, two cartoon bolts and two ghosts peering out of the sky.
// The meter's screws are lightning discs.
class StormScene : public MeterScene
{
public:
    void paint (juce::Graphics& g, const Geo& geo) const override;
    void paintFixings (juce::Graphics& g, const Geo& geo, float screwY) const override;
    bool isDark() const noexcept override { return true; }

    // The outline of a zig-zag bolt from top to tip, `width` wide; the seed jitters its corners.
    static juce::Path cartoonBolt (juce::Point<float> top, juce::Point<float> tip, float width, bool mirrored, float seed);
    void bolt (juce::Graphics& g, const juce::Path& shape, float glow, float phase) const;
    void impact (juce::Graphics& g, juce::Point<float> centre, float size, float phase) const;
    void stormCloud (juce::Graphics& g, juce::Point<float> centre, float size, bool lit, float seed, bool detail) const;
    void ghostAura (juce::Graphics& g, juce::Point<float> centre, float radius, float alpha) const;
    void ghostTail (juce::Graphics& g, juce::Point<float> top, float length, float width, float sway, float phase) const;
    void ghostEye (juce::Graphics& g, juce::Point<float> centre, float rx, float ry, float look, float tilt, float phase) const;
    void ghostGrin (juce::Graphics& g, juce::Point<float> centre, float size, float phase) const;
};

} // namespace cardui
