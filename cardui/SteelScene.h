#pragma once

#include "cardui/MeterScene.h"

namespace cardui
{

// A bright pastel day: a rainbow sky with clouds, bubbles, hearts and a meadow of flowers. The meter
// has slotted screws and rosy cheeks.
class SteelScene : public MeterScene
{
public:
    void paint (juce::Graphics& g, const Geo& geo) const override;
    void paintFixings (juce::Graphics& g, const Geo& geo, float screwY) const override;
    bool isDark() const noexcept override { return false; }

    void bubble (juce::Graphics& g, juce::Point<float> centre, float radius, float phase) const;
    void flower (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, float phase) const;
    void heart (juce::Graphics& g, juce::Point<float> centre, float size, juce::Colour colour, float phase) const;
};

} // namespace cardui
