#pragma once

#include "cardui/MeterMode.h"

// The meter parameter's three choices, "Off", "Gain Reduction" and "Output", as the modes the card's
// meter knows. Everything that turns the parameter into a meter mode goes through here.
inline cardui::MeterMode meterModeForChoice (float choiceIndex) noexcept
{
    if (choiceIndex < 0.5f)
        return cardui::MeterMode::Off;

    return choiceIndex >= 1.5f ? cardui::MeterMode::Output : cardui::MeterMode::GainReduction;
}
