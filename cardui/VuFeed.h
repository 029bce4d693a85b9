#pragma once

#include "cardui/MeterMode.h"

#include <atomic>

namespace cardui
{

// The meter's hand-off from the audio thread to the editor. The audio thread calls block() once per
// block; it integrates the needle's spring-and-damper ballistics and publishes four atomic values that
// the editor's timers read. position and velocity belong to the audio thread alone.
class VuFeed
{
public:
    // meanAbs is the block's mean absolute output; only the Output mode reads it.
    void block (MeterMode mode, bool powered, double gainDb, double meanAbs, int numSamples) noexcept;

    double position = 0.0;                    // full-scale units: 0 rest stop, 1 full scale (+3 VU)
    double velocity = 0.0;                    // full-scale units per second
    std::atomic<float> needle { 0.0f };
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<MeterMode> mode { MeterMode::GainReduction };
    std::atomic<bool> active { true };
    double sampleRate = 48000.0;
};

} // namespace cardui
