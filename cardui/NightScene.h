#pragma once

#include "cardui/MeterScene.h"

namespace cardui
{

// A clear night: stars, ribbons of aurora and a crescent moon over a dark rise. The meter's screws
// are gold rings.
class NightScene : public MeterScene
{
public:
    void paint (juce::Graphics& g, const Geo& geo) const override;
    void paintFixings (juce::Graphics& g, const Geo& geo, float screwY) const override;
    bool isDark() const noexcept override { return true; }
};

} // namespace cardui
